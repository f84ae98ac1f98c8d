// Events bound by the program's own window classes reach the handlers they are meant for: a view's context menu
// reaches its own override, and a scrolled panel re-sends a bar's scroll events as window scroll events, except the
// final "changed" one.
#include "dock/AppPanel.h"
#include "gui/layout/ScrolledWindow.h"

#include <gtest/gtest.h>

#include <vector>

#include <wx/frame.h>

namespace {

class MenuCountingView : public AppPanel {
public:
    explicit MenuCountingView(wxWindow* parent) : AppPanel(parent) {}
    void serialize(quor::Archive&) override {}
    void showContextMenu(wxContextMenuEvent&) override { ++menus; }

    int menus = 0;
};

class EventTablesScrolledPanel : public quor::gui::wx::ScrolledWindowPanel {
public:
    explicit EventTablesScrolledPanel(wxWindow* parent) { createPanel(parent, 0, quor::String(L"scrolled")); }
};

} // namespace

TEST(EventTables, ContextMenuOverAViewReachesTheViewsOwnOverride)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "events");
    auto* view = new MenuCountingView(frame);
    wxContextMenuEvent event(wxEVT_CONTEXT_MENU, view->GetId(), wxPoint(5, 5));
    event.SetEventObject(view);
    view->ProcessWindowEvent(event);
    EXPECT_EQ(view->menus, 1);
    frame->Destroy();
}

TEST(EventTables, ScrolledPanelResendsBarScrollsAsWindowScrollsButNotChanged)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "events");
    auto* panel = new EventTablesScrolledPanel(frame);
    struct Seen {
        wxEventType type;
        int position;
        int orientation;
    };
    std::vector<Seen> seen;
    const wxEventTypeTag<wxScrollWinEvent> windowTypes[] = {
        wxEVT_SCROLLWIN_TOP,    wxEVT_SCROLLWIN_BOTTOM,   wxEVT_SCROLLWIN_LINEUP,     wxEVT_SCROLLWIN_LINEDOWN,
        wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE,
    };
    for (const auto& type : windowTypes) {
        panel->Bind(type, [&seen](wxScrollWinEvent& event) {
            seen.push_back({event.GetEventType(), event.GetPosition(), event.GetOrientation()});
        });
    }
    struct Case {
        wxEventType bar;
        wxEventType window; // wxEVT_NULL: nothing is re-sent
    };
    const Case cases[] = {
        {wxEVT_SCROLL_TOP, wxEVT_SCROLLWIN_TOP},
        {wxEVT_SCROLL_BOTTOM, wxEVT_SCROLLWIN_BOTTOM},
        {wxEVT_SCROLL_LINEUP, wxEVT_SCROLLWIN_LINEUP},
        {wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLLWIN_LINEDOWN},
        {wxEVT_SCROLL_PAGEUP, wxEVT_SCROLLWIN_PAGEUP},
        {wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLLWIN_PAGEDOWN},
        {wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLLWIN_THUMBTRACK},
        {wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLLWIN_THUMBRELEASE},
        {wxEVT_SCROLL_CHANGED, wxEVT_NULL},
    };
    for (const Case& c : cases) {
        seen.clear();
        wxScrollEvent event(c.bar, wxID_ANY, 37, wxVERTICAL);
        event.SetEventObject(panel);
        panel->ProcessWindowEvent(event);
        if (c.window == wxEVT_NULL) {
            EXPECT_TRUE(seen.empty());
            EXPECT_TRUE(event.GetSkipped());
            continue;
        }
        ASSERT_EQ(seen.size(), 1u) << c.bar;
        EXPECT_EQ(seen[0].type, c.window);
        EXPECT_EQ(seen[0].position, 37);
        EXPECT_EQ(seen[0].orientation, wxVERTICAL);
    }
    frame->Destroy();
}
