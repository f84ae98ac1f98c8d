// Helpers of the docking layout tests: a shown frame holding a docking layout, docked windows made around small
// views, and the layout tree written as text ("H(A,V(B,C))": splitters by orientation, docked windows by the titles
// of their views).
#pragma once

#include "dock/DockSplitter.h"
#include "dock/DockedWindow.h"
#include "dock/MainDockPanelDocking.h"
#include "dock/tests/support/DockTestClasses.h"
#include "gui/tests/support/GuiTestWindows.h"

#include <string>

#include <wx/frame.h>
#include <wx/sizer.h>

namespace docking_test {

// The tree below the component as text.
inline std::string describe(DockComponent* component)
{
    if (!component)
        return "-";
    if (auto* splitter = dynamic_cast<DockSplitter*>(component)) {
        const char* kind = splitter->orientation() == DockSplitOrientation::Vertical ? "V(" : "H(";
        return kind + describe(splitter->first()) + "," + describe(splitter->second()) + ")";
    }
    if (auto* panel = dynamic_cast<DockPanel*>(component))
        return describe(panel->root());
    if (DockedWindow* window = component->asDockedWindow()) {
        std::string titles;
        for (const DockedWindowInfoRef& info : window->windows().infos())
            titles += (titles.empty() ? "" : "+") + info->title.ToStdString();
        return titles;
    }
    return "?";
}

// The number of sash windows in the window (children only).
inline int sashCount(wxWindow* window)
{
    int count = 0;
    for (wxWindow* child : window->GetChildren())
        count += dynamic_cast<DockSash*>(child) != nullptr;
    return count;
}

// A shown frame whose client area is one docking layout.
struct DockingFrame {
    explicit DockingFrame(const wxSize& size = wxSize(640, 480))
        : frame(new wxFrame(nullptr, wxID_ANY, "docking", wxPoint(40, 40), size))
    {
        panel = new MainDockPanelDocking(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        quor::test::pumpUntil([this] { return frame->IsShownOnScreen(); });
    }
    ~DockingFrame() { delete frame; }
    DockingFrame(const DockingFrame&) = delete;
    DockingFrame& operator=(const DockingFrame&) = delete;

    // A docked window around a new view of that title (not docked yet).
    DockedWindow* window(const char* title, const wxSize& best = wxSize(-1, -1))
    {
        auto* view = new dock_test::TestView(panel->hostWindow());
        view->note = quor::String(title);
        if (best != wxSize(-1, -1))
            view->SetInitialSize(best);
        return new DockedWindow(view, quor::String(title), {}, 0);
    }

    // Docks a new window of that title at the position of the target (null: the layout itself).
    DockedWindow* dock(const char* title, DockPosition position, DockComponent* target = nullptr)
    {
        DockedWindow* docked = window(title);
        panel->add(DockComponentRef(docked), position, target);
        return docked;
    }

    std::string tree() const { return describe(panel->root()); }

    wxFrame* frame;
    MainDockPanelDocking* panel;
};

} // namespace docking_test
