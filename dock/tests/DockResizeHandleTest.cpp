#include "dock/DockResizeHandle.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

namespace {

// A target that takes every rectangle it is given and records the flags.
class HandleTarget : public IDragResizable {
public:
    void resizeTo(int edges, const wxRect& screenRect) override
    {
        flags.push_back(edges);
        rect = screenRect;
    }
    wxRect resizeRect() override { return rect; }
    void endResize() override { ++ends; }
    bool beginMove(int, const wxPoint&) override
    {
        ++moves;
        return startsMove;
    }
    wxRect moveArea() override { return move; }

    wxRect rect{100, 100, 50, 40};
    wxRect move;
    std::vector<int> flags;
    int ends = 0;
    int moves = 0;
    bool startsMove = true;
};

void sendHandleMouse(wxWindow* window, wxEventType type, const wxPoint& point, bool alt = false)
{
    wxMouseEvent event(type);
    event.SetPosition(point);
    event.SetLeftDown(type == wxEVT_LEFT_DOWN || type == wxEVT_MOTION);
    event.SetAltDown(alt);
    event.SetEventObject(window);
    window->ProcessWindowEvent(event);
}

} // namespace

TEST(DragResizeTracker, EdgesKeepAOnePixelFloorAndAltMeansNoSnap)
{
    wxFrame frame(nullptr, wxID_ANY, "tracker", wxDefaultPosition, wxSize(300, 200));
    HandleTarget target;
    DragResizeTracker tracker(&frame, &target);
    struct Case {
        const char* name;
        wxPoint hover;
        wxPoint delta;
        bool alt;
        wxRect expected;
    };
    const Case cases[] = {
        {"left edge past the right edge", {2, 20}, {80, 0}, false, {149, 100, 1, 40}},
        {"right edge past the left edge", {48, 20}, {-80, 0}, false, {100, 100, 1, 40}},
        {"top edge down", {20, 2}, {0, 10}, false, {100, 110, 50, 30}},
        {"bottom-right corner", {48, 38}, {5, 6}, true, {100, 100, 55, 46}},
    };
    for (const Case& c : cases) {
        target.rect = wxRect(100, 100, 50, 40);
        target.flags.clear();
        tracker.updateHover(c.hover);
        wxMouseState state;
        state.SetAltDown(c.alt);
        tracker.applyDelta(c.delta, state);
        EXPECT_EQ(target.rect, c.expected) << c.name;
        ASSERT_EQ(target.flags.size(), 1u) << c.name;
        EXPECT_EQ((target.flags[0] & ResizeEdge::NoSnap) != 0, c.alt) << c.name;
    }
}

TEST(DragResizeTracker, APressInTheMoveAreaOfATargetThatMovesStartsNoResize)
{
    wxFrame frame(nullptr, wxID_ANY, "tracker", wxDefaultPosition, wxSize(300, 200));
    HandleTarget target;
    target.move = wxRect(11, 0, 10, 10);
    DragResizeTracker tracker(&frame, &target);
    frame.Bind(wxEVT_LEFT_DOWN, [&tracker](wxMouseEvent& event) { tracker.onMouse(event); });
    frame.Bind(wxEVT_MOTION, [&tracker](wxMouseEvent& event) { tracker.onMouse(event); });
    sendHandleMouse(&frame, wxEVT_MOTION, wxPoint(15, 5));
    EXPECT_EQ(tracker.edges(), ResizeEdge::Move);
    sendHandleMouse(&frame, wxEVT_LEFT_DOWN, wxPoint(15, 5));
    EXPECT_EQ(target.moves, 1);
    EXPECT_FALSE(tracker.isDragging());

    // An edge press captures and drags; the release (or a lost capture) ends the resize.
    sendHandleMouse(&frame, wxEVT_MOTION, wxPoint(48, 20));
    sendHandleMouse(&frame, wxEVT_LEFT_DOWN, wxPoint(48, 20));
    EXPECT_TRUE(tracker.isDragging());
    tracker.onCaptureLost();
    EXPECT_FALSE(tracker.isDragging());
    EXPECT_EQ(target.ends, 1);
    if (frame.HasCapture())
        frame.ReleaseMouse();
}

TEST(ResizeHandleWin, LiesAroundItsTargetAndANarrowTargetKeepsItsHandlesOutside)
{
    wxFrame frame(nullptr, wxID_ANY, "handles", wxDefaultPosition, wxSize(300, 200));
    HandleTarget target;
    auto* handles = new ResizeHandleWin(&frame, ResizeHandleWin::kWideMargin | ResizeHandleWin::kMoveHandle);
    handles->setTarget(&target);
    EXPECT_EQ(handles->GetRect(), wxRect(90, 90, 70, 60));
    EXPECT_TRUE(quor::gui::wx::isFeedbackWindow(handles));
    EXPECT_EQ(handles->GetName(), "ResizeHandleWin");
    // A frame of width 19 or less: the target is 1 pixel wide, 10 pixels inside the frame's left edge.
    EXPECT_EQ(handles->targetRectFor(wxRect(0, 0, 15, 50)), wxRect(10, 10, 1, 30));
    EXPECT_EQ(handles->targetRectFor(wxRect(0, 0, 70, 60)), wxRect(10, 10, 50, 40));
    // The shape holds the handles and the move handle, not the middle.
    const wxRegion region = handles->handleRegion(wxSize(70, 60));
    EXPECT_TRUE(region.Contains(5, 5) == wxInRegion);
    EXPECT_TRUE(region.Contains(15, 5) == wxInRegion);
    EXPECT_TRUE(region.Contains(0, 0) == wxOutRegion);
    EXPECT_TRUE(region.Contains(35, 30) == wxOutRegion);
    handles->Destroy();
}

TEST(ResizeHandleWin, DeleteRequestsCloseOnlyWhenSomeoneListens)
{
    wxFrame frame(nullptr, wxID_ANY, "handles", wxDefaultPosition, wxSize(300, 200));
    auto* handles = new ResizeHandleWin(&frame, 0);
    const auto press = [handles](int code) {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.SetEventObject(handles);
        handles->ProcessWindowEvent(key);
        return key.GetSkipped();
    };
    EXPECT_TRUE(press(WXK_DELETE)); // nobody listens: passed on
    int requests = 0;
    handles->deleteRequested.connect([&requests] { ++requests; });
    for (int code : {int(WXK_DELETE), int(WXK_BACK), int(WXK_NUMPAD_DELETE)})
        EXPECT_FALSE(press(code));
    EXPECT_TRUE(press('A'));
    EXPECT_EQ(requests, 3);
    handles->Destroy();
}
