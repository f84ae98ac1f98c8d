// The trace panel's input in a log view over a loaded 10-second log: selection edges dragged and moved, auto-scroll
// past the plot's edges, the lane splitter, the view box's edges, a layer's offset, legend hover and click, the
// right-drag on a lane's slider, lap keys, dropped names, and keys and drags with the real mouse and keyboard.
#include "views/logview/LogViewInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "core/threads/TickSource.h"
#include "gui/grid/ZoomScrollBar.h"
#include "gui/wx/DragEventHandler.h"
#include "gui/wx/ZoomScrollBar2.h"
#include "units/tests/support/ThemeTestSupport.h"
#include "views/layers/Layer.h"
#include "views/logview/LogViewImpl.h"
#include "views/logview/LogViewPanel.h"
#include "views/tests/traces/TraceTestSupport.h"
#include "views/traces/LogLane.h"
#include "views/traces/LogTracePanel.h"

namespace log_view_input_test {

using namespace zel;
namespace gw = quor::gui::wx;

constexpr int64_t kSecond = 1'000'000'000;

// A context whose views hear the ranges' events, with a record of the channels selected through it.
class InputContext : public test::traces::TraceContext,
                     public quor::GuardedObject,
                     public quor::EventHandler<events::ChannelSelected> {
public:
    InputContext() { m_logs.model->addEventHandler(this); }
    ~InputContext() override { m_logs.model->removeEventHandler(this); }
    void addEventHandler(quor::GuardedObject* handler) override
    {
        TraceContext::addEventHandler(handler);
        m_ranges.addEventHandler(handler);
    }
    void removeEventHandler(quor::GuardedObject* handler) override
    {
        TraceContext::removeEventHandler(handler);
        m_ranges.removeEventHandler(handler);
    }
    void handle(const events::ChannelSelected& event) override
    {
        if (event.channelName)
            selected = *event.channelName;
    }
    quor::String selected;
};

// A clock the test advances.
class StepTicks : public quor::TickSource {
public:
    uint32_t tickMs() override { return now; }
    uint32_t timeOfDayMs() override { return now; }
    uint32_t now = 1000;
};

enum Modifier { kNone = 0, kShift = 1, kCtrl = 2 };

class LogViewInputFixture : public testing::Test {
protected:
    void SetUp() override
    {
        if (!quor::test::haveGui())
            GTEST_SKIP() << "the view is a window";
        quor::test::sharedThemes();
        frame = new wxFrame(nullptr, wxID_ANY, L"log view input", wxPoint(10, 10), wxSize(900, 500));
        view = new LogView(frame);
        frame->Show();
        frame->Layout();
        context = std::make_unique<InputContext>();
        log = context->m_logs.open(true);
        context->layers().setMainLayer(log.get(), -1);
        context->m_channels = std::make_unique<ChannelsModel>(context.get());
        view->setLogContext(context.get());
        impl().setTrackGlobalViewRange(false);
        impl().zoomAll();
        panel()->addLane();
        panel()->addLane();
        panel()->addLane();
        quor::test::pumpFor(std::chrono::milliseconds(20));
    }
    void TearDown() override
    {
        gw::endDrag();
        if (frame)
            impl().input()->setTickSource(quor::TickSource::system());
        delete frame;
        quor::test::pumpFor(std::chrono::milliseconds(10));
        context.reset();
    }

    LogViewImpl& impl() { return view->impl(); }
    LogTracePanel* panel() { return impl().tracePanel(); }
    LogViewInput* input() { return impl().input(); }
    TimeRange viewTime() { return std::get<TimeRange>(impl().currentViewRange()); }
    TimeRange selection() { return std::get<TimeRange>(context->selectionRange(kPlotTime)); }
    double pixelTime() { return double(viewTime().end - viewTime().start) / double(impl().rulerWidth()); }
    // The panel column of a time of the view, and a point there in the middle of the first lane.
    int columnOf(double seconds)
    {
        const TimeRange v = viewTime();
        return panel()->margin() + int(std::lround((seconds * double(kSecond) - double(v.start)) /
                                                   double(v.end - v.start) * double(impl().rulerWidth())));
    }
    wxPoint at(double seconds) { return wxPoint(columnOf(seconds), laneMiddle()); }
    int laneMiddle() { return panel()->lane(0)->plotRect().y + panel()->lane(0)->plotRect().height / 2; }
    void setCursorAt(double seconds)
    {
        impl().setCursor(LogCursor{true, kTimeValid, int64_t(seconds * double(kSecond)), 0});
    }

    static void fill(wxMouseEvent& event, wxPoint point, int modifiers, bool left)
    {
        event.SetPosition(point);
        event.SetShiftDown((modifiers & kShift) != 0);
        event.SetControlDown((modifiers & kCtrl) != 0);
        event.SetLeftDown(left);
    }
    void mouse(wxEventType type, wxPoint point, int modifiers = kNone)
    {
        wxMouseEvent event(type);
        fill(event, point, modifiers, type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK);
        event.SetEventObject(panel());
        panel()->ProcessWindowEvent(event);
    }
    // A mouse event for the running drag, at a panel point, through the window the drag machine listens on.
    void dragEvent(wxEventType type, wxPoint point, int modifiers, bool right = false)
    {
        wxWindow* window = gw::DragEventHandler::instance().window();
        ASSERT_NE(window, nullptr) << "no drag runs";
        wxMouseEvent event(type);
        fill(event, window->ScreenToClient(panel()->ClientToScreen(point)), modifiers, !right && type == wxEVT_MOTION);
        event.SetRightDown(right && type == wxEVT_MOTION);
        event.SetEventObject(window);
        window->ProcessWindowEvent(event);
    }
    // Press, the move that starts the drag, moves through the points, release at the last.
    void drag(wxPoint from, std::initializer_list<wxPoint> to, int modifiers = kNone)
    {
        mouse(wxEVT_LEFT_DOWN, from, modifiers);
        ASSERT_TRUE(gw::DragEventHandler::instance().isActive());
        dragEvent(wxEVT_MOTION, from, modifiers);
        wxPoint last = from;
        for (const wxPoint& p : to) {
            dragEvent(wxEVT_MOTION, p, modifiers);
            last = p;
        }
        dragEvent(wxEVT_LEFT_UP, last, modifiers);
        EXPECT_FALSE(gw::DragEventHandler::instance().isActive());
    }

    wxFrame* frame = nullptr;
    LogView* view = nullptr;
    std::unique_ptr<InputContext> context;
    LogFilePtr log;
};

TEST_F(LogViewInputFixture, SelectionEdgesAndTheCursorLineFollowTheDrag)
{
    // Every case starts from the selection 2 to 4 s and the cursor at 7 s in a view of 0 to 10 s.
    struct Case {
        const char* what;
        double press;
        int modifiers;
        double to;
        double start, end; // the selection afterwards; start == end: none
        int mode;          // the edge mode at the end
    } cases[] = {
        {"the start edge", 2, kNone, 1, 1, 4, LogViewInput::kDragStart},
        {"the end edge", 4, kNone, 6, 2, 6, LogViewInput::kDragEnd},
        {"the start edge past the end", 2, kNone, 5, 4, 5, LogViewInput::kDragEnd},
        {"the end edge past the start", 4, kNone, 1, 1, 2, LogViewInput::kDragStart},
        {"inside with Ctrl moves it whole", 3, kCtrl, 4.5, 3.5, 5.5, LogViewInput::kMoveSelection},
        {"inside without Ctrl starts afresh", 3, kNone, 5, 0, 0, LogViewInput::kNewSelection},
        {"the cursor line selects from it", 7, kNone, 9, 7, 9, LogViewInput::kNewSelection},
        {"elsewhere only moves the cursor", 8.5, kNone, 9.5, 0, 0, LogViewInput::kNewSelection},
        {"Shift spans the old cursor", 5, kShift, 5.5, 5.5, 7, LogViewInput::kNewSelection},
    };
    const double tolerance = 2.5 * pixelTime();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        context->setSelection(TimeRange{2 * kSecond, 4 * kSecond});
        setCursorAt(7);
        // The hover decides the mode and the mouse cursor before the press.
        mouse(wxEVT_MOTION, at(c.press), c.modifiers);
        drag(at(c.press), {at(c.to)}, c.modifiers);
        EXPECT_EQ(input()->edgeMode(), c.mode);
        const TimeRange s = selection();
        if (c.start == c.end) {
            EXPECT_EQ(s.end - s.start, 0) << s.start << " " << s.end;
        } else {
            EXPECT_NEAR(double(s.start), c.start * kSecond, tolerance);
            EXPECT_NEAR(double(s.end), c.end * kSecond, tolerance);
        }
        EXPECT_NEAR(double(impl().cursor().time), c.to * kSecond, tolerance) << "the cursor follows the mouse";
    }

    // Hover shapes: the I-beam over the cursor line and over an edge, the arrow elsewhere; Ctrl over the inside of
    // the selection shows the left-right arrows while it is held.
    context->setSelection(TimeRange{2 * kSecond, 4 * kSecond});
    setCursorAt(7);
    const struct {
        double x;
        wxStockCursor shape;
    } hovers[] = {{7, wxCURSOR_IBEAM}, {2, wxCURSOR_IBEAM}, {4, wxCURSOR_IBEAM}, {5.5, wxCURSOR_ARROW}};
    for (const auto& h : hovers) {
        mouse(wxEVT_MOTION, at(h.x));
        EXPECT_EQ(input()->cursorShape(), h.shape) << h.x;
    }
    mouse(wxEVT_MOTION, at(3));
    EXPECT_EQ(input()->edgeMode(), LogViewInput::kMoveSelection);
    wxKeyEvent ctrl(wxEVT_KEY_DOWN);
    ctrl.m_keyCode = WXK_CONTROL;
    ctrl.SetControlDown(true);
    panel()->ProcessWindowEvent(ctrl);
    EXPECT_EQ(input()->cursorShape(), wxCURSOR_SIZEWE);
    wxKeyEvent up(wxEVT_KEY_UP);
    up.m_keyCode = WXK_CONTROL;
    panel()->ProcessWindowEvent(up);
    EXPECT_EQ(input()->cursorShape(), wxCURSOR_NONE);
}

TEST_F(LogViewInputFixture, DraggingPastThePlotScrollsAfterHalfASecond)
{
    StepTicks ticks;
    input()->setTickSource(ticks);
    impl().setViewRange(TimeRange{2 * kSecond, 4 * kSecond});
    setCursorAt(3);
    const int width = panel()->GetClientSize().x;
    const double pixel = pixelTime();

    mouse(wxEVT_LEFT_DOWN, at(3));
    dragEvent(wxEVT_MOTION, at(3), kNone);
    // The speed is the distance outside the plot: left of the margin, right of the client area, else none.
    const struct {
        int x, speed;
    } speeds[] = {{width + 20, 20}, {panel()->margin() - 15, -15}, {width / 2, 0}, {width + 20, 20}};
    for (const auto& s : speeds) {
        dragEvent(wxEVT_MOTION, wxPoint(s.x, laneMiddle()), kNone);
        EXPECT_EQ(input()->autoScrollSpeed(), s.speed) << s.x;
        EXPECT_EQ(input()->isAutoScrolling(), s.speed != 0);
    }
    EXPECT_EQ(selection(), (TimeRange{3 * kSecond, 4 * kSecond})) << "the cursor stops at the view's end";

    // Ticks: nothing for 500 ms, then the elapsed milliseconds / 100 × speed pixels, at most 600 ms' worth.
    const struct {
        uint32_t advance;
        double pixels;
    } steps[] = {{300, 0}, {199, 0}, {101, 1.01 * 20}, {40, 0.4 * 20}, {5000, 6 * 20}};
    for (const auto& s : steps) {
        const TimeRange before = viewTime();
        ticks.now += s.advance;
        input()->autoScrollTick();
        const TimeRange after = viewTime();
        EXPECT_NEAR(double(after.start - before.start), s.pixels * pixel, 2.0) << s.advance;
        EXPECT_EQ(after.end - after.start, before.end - before.start);
        EXPECT_EQ(selection().end, after.end) << "the selection follows to the view's end";
        EXPECT_EQ(selection().start, 3 * kSecond);
    }
    dragEvent(wxEVT_LEFT_UP, wxPoint(width + 20, laneMiddle()), kNone);
    EXPECT_FALSE(input()->isAutoScrolling());
    EXPECT_EQ(input()->autoScrollSpeed(), 0);
}

TEST_F(LogViewInputFixture, TheSplitterSharesTwoLanesWithinATenthAndANinetieth)
{
    LogLane* upper = panel()->lane(0);
    LogLane* lower = panel()->lane(1);
    const struct {
        int dy;
        double upperShare; // of the two lanes' proportions; negative: computed from the heights
    } cases[] = {{1000, 0.9}, {-1000, 0.1}, {20, -1}, {0, -1}};
    for (const auto& c : cases) {
        for (size_t i = 0; i < 3; ++i)
            panel()->lane(i)->setLayoutProportion(1);
        panel()->layout();
        const int boundary = lower->laneRect().y;
        const wxPoint grip(panel()->margin() + 100, boundary);
        ASSERT_EQ(panel()->splitterIndexAt(grip), 0);
        const int h0 = upper->laneRect().height;
        const int h1 = lower->laneRect().height;
        const int modified = context->modified;
        mouse(wxEVT_MOTION, grip);
        EXPECT_EQ(input()->cursorShape(), wxCURSOR_SIZENS);
        drag(grip, {grip + wxPoint(0, c.dy)});
        const double share = c.upperShare >= 0 ? c.upperShare : double(h0 + c.dy) / double(h0 + h1);
        EXPECT_NEAR(upper->layoutProportion(), 2 * share, 1e-9) << c.dy;
        EXPECT_NEAR(lower->layoutProportion(), 2 - 2 * share, 1e-9) << c.dy;
        EXPECT_DOUBLE_EQ(panel()->lane(2)->layoutProportion(), 1);
        EXPECT_NEAR(upper->laneRect().height, share * (h0 + h1), 2.0) << "laid out again";
        EXPECT_GT(context->modified, modified) << "the project is modified";
        EXPECT_EQ(input()->splitterIndex(), -1);
    }
}

TEST_F(LogViewInputFixture, TheViewBoxEdgesSetTheSharedRange)
{
    impl().setShowViewBox(true);
    context->setViewRange(TimeRange{2 * kSecond, 4 * kSecond});
    ASSERT_EQ(viewTime(), (TimeRange{0, std::get<TimeRange>(impl().fullRange()).end}))
        << "the view keeps its own range";
    const double tolerance = 2.5 * pixelTime();
    enum Expect { kAt, kShortOfRight, kRightOfLeft };
    const struct {
        double grab;
        int edge;
        double to;
        Expect expect;
        double start, end;
    } cases[] = {
        {2, 0, 1, kAt, 1, 4},
        {4, 1, 6, kAt, 1, 6},
        {1, 0, 7, kShortOfRight, 0, 0},  // the left edge stops two pixels short of the right one
        {6, 1, 0.5, kRightOfLeft, 0, 0}, // the right edge stops one pixel right of the left one
    };
    for (const auto& c : cases) {
        mouse(wxEVT_MOTION, at(c.grab) + wxPoint(1, 0));
        ASSERT_EQ(input()->viewBoxEdge(), c.edge) << c.grab;
        EXPECT_EQ(input()->cursorShape(), wxCURSOR_SIZEWE);
        const TimeRange before = std::get<TimeRange>(context->viewRange(kPlotTime));
        const int64_t cursor = impl().cursor().time;
        drag(at(c.grab), {at(c.to)});
        const TimeRange shared = std::get<TimeRange>(context->viewRange(kPlotTime));
        EXPECT_EQ(impl().cursor().time, cursor) << "an edge drag leaves the cursor";
        EXPECT_EQ(viewTime().start, 0) << "and the view's own range";
        switch (c.expect) {
        case kAt:
            EXPECT_NEAR(double(shared.start), c.start * kSecond, tolerance);
            EXPECT_NEAR(double(shared.end), c.end * kSecond, tolerance);
            break;
        case kShortOfRight:
            EXPECT_EQ(shared.end, before.end);
            EXPECT_NEAR(double(shared.end - shared.start), 2 * pixelTime(), pixelTime());
            break;
        case kRightOfLeft:
            EXPECT_EQ(shared.start, before.start);
            EXPECT_NEAR(double(shared.end - shared.start), pixelTime(), pixelTime());
            EXPECT_GT(shared.end, shared.start);
            break;
        }
    }
    // Away from the edges the standard cursor returns; with the box hidden there are no edges.
    context->setViewRange(TimeRange{2 * kSecond, 4 * kSecond});
    mouse(wxEVT_MOTION, at(3));
    EXPECT_EQ(input()->viewBoxEdge(), -1);
    impl().setShowViewBox(false);
    mouse(wxEVT_MOTION, at(2));
    EXPECT_EQ(input()->viewBoxEdge(), -1);

    // With TELVIO_SHOTS set: a picture of the panel with a trace, a selection and the view box.
    if (const char* folder = std::getenv("TELVIO_SHOTS")) {
        impl().setShowViewBox(true);
        panel()->lane(0)->addChannel(L"Speed");
        panel()->lane(1)->addChannel(L"Distance");
        context->setSelection(TimeRange{5 * kSecond, 6 * kSecond});
        quor::test::pumpUntil([&] { return panel()->allPlotsDone(); });
        wxBitmap bitmap(panel()->GetClientSize().x, panel()->GetClientSize().y, 24);
        {
            wxMemoryDC dc(bitmap);
            panel()->render(dc);
        }
        bitmap.ConvertToImage().SaveFile((std::filesystem::path(folder) / "input22-viewbox.png").string(),
                                         wxBITMAP_TYPE_PNG);
    }
}

TEST_F(LogViewInputFixture, ADragWithAnOffsetLayerMovesItsOffsetAndTheCursor)
{
    Layer* layer = context->layers().mainLayer();
    ASSERT_NE(layer, nullptr);
    context->layers().setOffsetLayer(layer);
    const LayerOffset start = layer->offset();
    const double span = double(viewTime().end - viewTime().start);
    const int width = panel()->plotWidth();
    mouse(wxEVT_LEFT_DOWN, at(5));
    EXPECT_TRUE(input()->isOffsetDrag());
    dragEvent(wxEVT_MOTION, at(5), kNone);
    for (int dx : {-50, 30}) {
        dragEvent(wxEVT_MOTION, at(5) + wxPoint(dx, 0), kNone);
        EXPECT_EQ(layer->offset().time, start.time + std::llround(double(-dx) / double(width) * span)) << dx;
        EXPECT_NEAR(double(impl().cursor().time), 5.0 * kSecond + dx * pixelTime(), 1.5 * pixelTime());
    }
    dragEvent(wxEVT_LEFT_UP, at(5) + wxPoint(30, 0), kNone);
    EXPECT_FALSE(input()->isOffsetDrag());
    EXPECT_EQ(selection().end - selection().start, 0) << "an offset drag selects nothing";
}

TEST_F(LogViewInputFixture, LegendEntriesAnswerHoverAndClick)
{
    LogLane* lane = panel()->lane(0);
    ASSERT_TRUE(lane->addChannel(L"Speed"));
    {
        wxBitmap bitmap(panel()->GetClientSize().x, panel()->GetClientSize().y, 24);
        wxMemoryDC dc(bitmap);
        panel()->render(dc);
    }
    ASSERT_EQ(lane->legendEntries().size(), 1u);
    const wxRect hit = lane->legendEntries()[0].hitRect;
    const wxPoint over(hit.x + hit.width / 2, hit.y + hit.height / 2);
    int menus = 0;
    wxPoint menuAt;
    view->Bind(wxEVT_CONTEXT_MENU, [&](wxContextMenuEvent& event) {
        ++menus;
        menuAt = event.GetPosition();
    });

    mouse(wxEVT_MOTION, over);
    EXPECT_EQ(input()->hoveredLegendChannel(), L"Speed");
    EXPECT_EQ(input()->cursorShape(), wxCURSOR_ARROW);
    const int64_t cursor = impl().cursor().time;
    mouse(wxEVT_LEFT_DOWN, over);
    EXPECT_EQ(context->selected, L"Speed");
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(menuAt, panel()->ClientToScreen(over));
    EXPECT_EQ(impl().cursor().time, cursor) << "a legend click leaves the cursor";
    EXPECT_FALSE(gw::DragEventHandler::instance().isActive());

    // Off the entry, and leaving the window, clear the hover.
    mouse(wxEVT_MOTION, over - wxPoint(0, hit.height + 10));
    EXPECT_TRUE(input()->hoveredLegendChannel().empty());
    mouse(wxEVT_MOTION, over);
    EXPECT_EQ(input()->hoveredLegendChannel(), L"Speed");
    mouse(wxEVT_LEAVE_WINDOW, over);
    EXPECT_TRUE(input()->hoveredLegendChannel().empty());
    EXPECT_EQ(lane->hoveredLegendEntry(), nullptr);
}

TEST_F(LogViewInputFixture, RightDragMovesTheLaneSliderAndCtrlWheelZoomsIt)
{
    LogLane* lane = panel()->lane(1);
    gw::ZoomScrollBar* slider = lane->slider();
    ASSERT_NE(slider, nullptr);
    slider->setRange(0.5, 0.2);
    const int length = slider->trackLength();
    ASSERT_GT(length, 0);
    const wxPoint press(columnOf(5), lane->plotRect().y + lane->plotRect().height / 2);
    int menus = 0;
    view->Bind(wxEVT_CONTEXT_MENU, [&](wxContextMenuEvent&) { ++menus; });

    wxMouseEvent down(wxEVT_RIGHT_DOWN);
    down.SetPosition(press);
    down.SetRightDown(true);
    panel()->ProcessWindowEvent(down);
    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetPosition(press + wxPoint(0, -5));
    motion.SetRightDown(true);
    panel()->ProcessWindowEvent(motion);
    ASSERT_TRUE(gw::DragEventHandler::instance().isActive());
    dragEvent(wxEVT_MOTION, press + wxPoint(0, -5), kNone, true);
    const TimeRange before = viewTime();
    dragEvent(wxEVT_MOTION, press + wxPoint(-40, -20), kNone, true);
    EXPECT_NEAR(slider->position(), 0.2 + 20.0 / (double(length) / 0.5), 1e-9);
    EXPECT_DOUBLE_EQ(lane->voffset(), slider->position()) << "the lane follows its slider";
    EXPECT_EQ(viewTime(), before) << "the whole log is in view: the pan has nowhere to go";
    dragEvent(wxEVT_MOTION, press + wxPoint(-40, 200), kNone, true);
    dragEvent(wxEVT_RIGHT_UP, press + wxPoint(-40, 200), kNone, true);
    EXPECT_FALSE(input()->isPanning());
    EXPECT_DOUBLE_EQ(slider->position(), 0.0) << "clamped";

    // After the pan, a menu asked for by the keyboard reaches the view at once.
    wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, panel()->GetId(), wxDefaultPosition);
    menu.SetEventObject(panel());
    panel()->ProcessWindowEvent(menu);
    EXPECT_EQ(menus, 1);
    EXPECT_FALSE(input()->holdsContextMenu());

    // Ctrl and one notch forward: the slider's zoom shrinks by 1 - 0.125, and the lane follows.
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetPosition(press);
    wheel.SetControlDown(true);
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    panel()->ProcessWindowEvent(wheel);
    EXPECT_DOUBLE_EQ(slider->zoom(), 0.5 * 0.875);
    EXPECT_DOUBLE_EQ(lane->vzoom(), slider->zoom());
}

TEST_F(LogViewInputFixture, HomeAndEndGoToLapAndDataBounds)
{
    // Laps end at 2, 4.5, 6, 9 s and at the end of the data.
    const double last = double(std::get<TimeRange>(impl().fullRange()).end) / kSecond;
    const struct {
        double from;
        int key;
        int modifiers;
        double to;
    } cases[] = {
        {0, WXK_HOME, kNone, 0},  {3, WXK_HOME, kNone, 2},   {2, WXK_HOME, kNone, 0}, {3, WXK_END, kNone, 4.5},
        {4.5, WXK_END, kNone, 6}, {7, WXK_END, kCtrl, last}, {7, WXK_HOME, kCtrl, 0}, {9.5, WXK_END, kNone, last},
    };
    for (const auto& c : cases) {
        setCursorAt(c.from);
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = c.key;
        key.SetControlDown((c.modifiers & kCtrl) != 0);
        panel()->ProcessWindowEvent(key);
        EXPECT_NEAR(double(impl().cursor().time) / kSecond, c.to, 0.011) << c.from << " key " << c.key;
    }
    // Shift: from the anchor (the last unshifted position) to the new one.
    setCursorAt(3);
    wxKeyEvent right(wxEVT_KEY_DOWN);
    right.m_keyCode = WXK_RIGHT;
    panel()->ProcessWindowEvent(right);
    const int64_t anchor = impl().cursor().time;
    wxKeyEvent end(wxEVT_KEY_DOWN);
    end.m_keyCode = WXK_END;
    end.SetShiftDown(true);
    panel()->ProcessWindowEvent(end);
    EXPECT_EQ(selection().start, anchor);
    EXPECT_NEAR(double(selection().end) / kSecond, 4.5, 0.011);
}

TEST_F(LogViewInputFixture, DroppedNamesGoIntoTheLaneOrANewLaneInTheGap)
{
    const std::vector<quor::String> names{L"Speed", L"Distance", L"NoSuchChannel"};
    const size_t lanes = panel()->laneCount();
    // Below the last lane: one new lane with the two listed channels.
    ASSERT_TRUE(input()->dropNames(names, wxPoint(200, panel()->GetClientSize().y - 2)));
    ASSERT_EQ(panel()->laneCount(), lanes + 1);
    EXPECT_EQ(panel()->lane(lanes)->traceCount(), 2u);
    // Onto a lane: into it, a name it shows already is skipped.
    LogLane* first = panel()->lane(0);
    ASSERT_TRUE(input()->dropNames({L"Speed"}, at(5)));
    EXPECT_FALSE(input()->dropNames({L"Speed"}, at(5)));
    EXPECT_EQ(first->traceCount(), 1u);
    // Into the gap above the first lane: a new lane before it.
    ASSERT_TRUE(input()->dropNames({L"Distance"}, wxPoint(200, 1)));
    EXPECT_EQ(panel()->lane(1), first);
    EXPECT_EQ(panel()->lane(0)->traceCount(), 1u);
    EXPECT_EQ(panel()->laneCount(), lanes + 2);
}

TEST_F(LogViewInputFixture, TheRealMouseAndKeyboardReachThePanel)
{
    // Keys come through the panel's all-keys style: Right steps the cursor, Tab navigates from the panel; keys on
    // the zoom bar act as on the panel.
    setCursorAt(5);
    int navigations = 0;
    view->Bind(wxEVT_NAVIGATION_KEY,
               [&](wxNavigationKeyEvent& event) { navigations += event.GetEventObject() == panel() ? 1 : 0; });
    wxUIActionSimulator sim;
    const wxPoint centre = panel()->ClientToScreen(at(5) + wxPoint(40, 0));
    sim.MouseMove(centre);
    ASSERT_TRUE(quor::test::pumpUntil([&] { return wxGetMousePosition() == centre; }));
    panel()->SetFocus();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return wxWindow::FindFocus() == panel(); }));
    const int64_t before = impl().cursor().time;
    sim.Char(WXK_RIGHT);
    EXPECT_TRUE(quor::test::pumpUntil([&] { return impl().cursor().time > before; }));
    sim.Char(WXK_TAB);
    EXPECT_TRUE(quor::test::pumpUntil([&] { return navigations == 1; }));
    const int64_t onBar = impl().cursor().time;
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_LEFT;
    impl().zoomBar()->ProcessWindowEvent(key);
    EXPECT_LT(impl().cursor().time, onBar);

    // A drag from the cursor line with the real mouse selects from the old cursor to the release.
    setCursorAt(5);
    const wxPoint grab = panel()->ClientToScreen(at(5));
    sim.MouseMove(grab);
    ASSERT_TRUE(quor::test::pumpUntil([&] { return wxGetMousePosition() == grab; }));
    sim.MouseDown();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return gw::DragEventHandler::instance().isActive(); }));
    for (int step = 1; step <= 5; ++step) {
        sim.MouseMove(grab + wxPoint(20 * step, 0));
        quor::test::pumpUntil([&] { return wxGetMousePosition() == grab + wxPoint(20 * step, 0); });
        quor::test::pumpFor(std::chrono::milliseconds(5));
    }
    sim.MouseUp();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return !gw::DragEventHandler::instance().isActive(); }));
    EXPECT_NEAR(double(selection().start), 5.0 * kSecond, 1.5 * pixelTime());
    EXPECT_NEAR(double(selection().end), 5.0 * kSecond + 100 * pixelTime(), 2.5 * pixelTime());
}

} // namespace log_view_input_test
