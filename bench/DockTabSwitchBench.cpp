// Activating each of 50 views of one docked window in a shown frame, against showing each of 50 plain panels in
// turn in the same place (the previous one hidden, the parent laid out).
#include "bench/support/BenchToolkit.h"
#include "dock/AppPanel.h"
#include "dock/DockPanel.h"
#include "dock/DockedWindow.h"
#include "dock/RegisterDockClasses.h"
#include "gui/wx/App.h"

#include <benchmark/benchmark.h>

#include <vector>

#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

namespace {

constexpr int kViews = 50;

wxEventLoopBase& benchLoop()
{
    static bool s_docking = [] {
        registerDockClasses();
        return true;
    }();
    (void)s_docking;
    return quor::bench::startToolkit("bench_DockTabSwitch");
}

void pump()
{
    quor::bench::pumpEvents(benchLoop(), 20);
}

class BenchView : public AppPanel {
public:
    explicit BenchView(wxWindow* parent) : AppPanel(parent) {}
    void serialize(quor::Archive& archive) override { serializeBase(archive); }
};

// A main panel that docks what is added Inside as its root.
class BenchMainPanel : public MainDockPanel {
public:
    explicit BenchMainPanel(wxWindow* parent) : MainDockPanel(parent, 0) {}
    wxWindow* hostWindow() override { return this; }
    bool dockAt(IDragDockSource& source, DockComponent* target, DockPosition position) override
    {
        std::vector<DockComponent*> components;
        source.draggedComponents(components);
        if (target != this || position != DockPosition::Inside || components.empty() || !components.front())
            return false;
        takeChild(DockComponentRef(components.front()));
        return true;
    }
};

struct ShownFrame {
    ShownFrame()
    {
        benchLoop();
        frame = new wxFrame(nullptr, wxID_ANY, "tabs", wxPoint(20, 20), wxSize(800, 600));
        sizer = new wxBoxSizer(wxVERTICAL);
        frame->SetSizer(sizer);
        wxTheApp->SetTopWindow(frame);
    }
    ~ShownFrame()
    {
        frame->Destroy();
        pump();
    }
    void show()
    {
        frame->Layout();
        frame->Show();
        pump();
    }

    wxFrame* frame = nullptr;
    wxBoxSizer* sizer = nullptr;
};

void BM_DockTabSwitch50(benchmark::State& state)
{
    ShownFrame shown;
    auto* main = new BenchMainPanel(shown.frame);
    shown.sizer->Add(main, 1, wxEXPAND);
    std::vector<wxWindow*> views;
    DockedWindow* docked = nullptr;
    for (int i = 0; i < kViews; ++i) {
        auto* view = new BenchView(main);
        views.push_back(view);
        if (!docked) {
            docked = new DockedWindow(view, wxString::Format("View %d", i), {}, 0);
            main->add(DockComponentRef(docked), DockPosition::Inside);
        } else {
            docked->addWindow(
                DockedWindowInfoRef(new DockedWindowInfo(view, wxString::Format("View %d", i), {}, 0, wxSize(-1, -1))));
        }
    }
    shown.show();
    for (auto _ : state) {
        for (wxWindow* view : views)
            docked->activateWindow(view);
        // What an activation leaves for after its event (the keyboard focus) runs here.
        wxTheApp->ProcessPendingEvents();
    }
}
BENCHMARK(BM_DockTabSwitch50)->Unit(benchmark::kMicrosecond);

// 50 plain panels shown in turn in one place, the previous one hidden; with focus, each shown panel also takes the
// keyboard focus at once (what GTK's focus change alone costs).
void plainShowHide(benchmark::State& state, bool focus)
{
    ShownFrame shown;
    auto* host = new wxPanel(shown.frame);
    shown.sizer->Add(host, 1, wxEXPAND);
    auto* hostSizer = new wxBoxSizer(wxVERTICAL);
    host->SetSizer(hostSizer);
    std::vector<wxWindow*> panels;
    for (int i = 0; i < kViews; ++i) {
        auto* panel = new wxPanel(host);
        hostSizer->Add(panel, 1, wxEXPAND);
        panel->Show(i == 0);
        panels.push_back(panel);
    }
    shown.show();
    wxWindow* visible = panels.front();
    for (auto _ : state) {
        for (wxWindow* panel : panels) {
            if (panel == visible)
                continue;
            panel->Show();
            if (focus)
                panel->SetFocus();
            visible->Hide();
            visible = panel;
            host->Layout();
        }
        wxTheApp->ProcessPendingEvents();
    }
}

void BM_PlainShowHide50(benchmark::State& state)
{
    plainShowHide(state, false);
}
BENCHMARK(BM_PlainShowHide50)->Unit(benchmark::kMicrosecond);

void BM_PlainShowHideFocus50(benchmark::State& state)
{
    plainShowHide(state, true);
}
BENCHMARK(BM_PlainShowHideFocus50)->Unit(benchmark::kMicrosecond);

} // namespace
