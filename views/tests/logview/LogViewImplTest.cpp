// The log view engine in its panel: the view range and zoom with and without a context, the cursor from the ruler,
// markers and their colours, the options and the workspace record with corrupt values.
#include "views/logview/LogViewImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "core/archive/ArchiveXml.h"
#include "core/diag/Logger.h"
#include "gui/grid/ZoomScrollBar.h"
#include "gui/wx/DragEventHandler.h"
#include "gui/wx/ZoomScrollBar2.h"
#include "views/layers/Layer.h"
#include "views/layers/SnapSettings.h"
#include "views/logview/LaneTree.h"
#include "views/logview/LogViewInput.h"
#include "views/logview/LogViewPanel.h"
#include "views/logview/Ruler.h"
#include "views/tests/traces/TraceTestSupport.h"
#include "views/traces/LogLane.h"
#include "views/traces/LogTracePanel.h"

namespace log_view_impl_test {

using namespace zel;
using quor::String;

// A context whose views also hear the ranges' events, as the project's do.
class ViewContext : public test::traces::TraceContext {
public:
    void addEventHandler(quor::GuardedObject* handler) override
    {
        TraceContext::addEventHandler(handler);
        m_ranges.addEventHandler(handler);
        ++subscribed;
    }
    void removeEventHandler(quor::GuardedObject* handler) override
    {
        TraceContext::removeEventHandler(handler);
        m_ranges.removeEventHandler(handler);
        --subscribed;
    }
    SnapSettings* snapSettings() override { return snap; }
    int subscribed = 0;
    SnapSettings* snap = nullptr;
};

class LogViewEngine : public testing::Test {
protected:
    void SetUp() override
    {
        if (!quor::test::haveGui())
            GTEST_SKIP() << "the view is a window";
        frame = new wxFrame(nullptr, wxID_ANY, L"log view", wxPoint(10, 10), wxSize(900, 500));
        view = new LogView(frame);
        frame->Show();
        frame->Layout();
        quor::test::pumpFor(std::chrono::milliseconds(20));
    }
    void TearDown() override
    {
        delete frame;
        quor::test::pumpFor(std::chrono::milliseconds(10));
        context.reset();
    }
    LogViewImpl& impl() { return view->impl(); }
    // Binds a context with one loaded 10-second log as the main layer.
    void bindLoadedLog()
    {
        context = std::make_unique<ViewContext>();
        log = context->m_logs.open(true);
        context->layers().setMainLayer(log.get(), -1);
        context->m_channels = std::make_unique<ChannelsModel>(context.get());
        view->setLogContext(context.get());
        impl().zoomAll();
    }
    String save()
    {
        quor::ArchiveXml writing(quor::Archive::Saving);
        writing.beginElement(L"view");
        view->serialize(writing);
        writing.endElement();
        String xml;
        writing.toString(xml);
        return xml;
    }
    void load(const String& xml)
    {
        quor::ArchiveXml reading(quor::Archive::Loading);
        reading.fromString(xml);
        ASSERT_TRUE(reading.beginElement(L"view")) << xml;
        view->serialize(reading);
        reading.endElement();
    }

    wxFrame* frame = nullptr;
    LogView* view = nullptr;
    std::unique_ptr<ViewContext> context;
    LogFilePtr log;
};

TimeRange timeOf(const RangeVariant& range)
{
    return std::get<TimeRange>(range);
}

TEST_F(LogViewEngine, WithoutAContextTheViewKeepsWorking)
{
    EXPECT_EQ(impl().plotMode(), kPlotTime);
    EXPECT_EQ(timeOf(impl().fullRange()), (TimeRange{0, 1'000'000'000}));
    EXPECT_NE(impl().palette(), nullptr);
    impl().selectAll();
    impl().clearSelection();
    // Tracking the global range with no context to track: nothing changes.
    EXPECT_FALSE(impl().setViewRange(TimeRange{0, 500}));
    impl().zoomAll();
    EXPECT_EQ(timeOf(impl().currentViewRange()), (TimeRange{0, 0}));
    // The view's own range works without a context.
    impl().setTrackGlobalViewRange(false);
    impl().zoomAll();
    EXPECT_EQ(timeOf(impl().currentViewRange()), (TimeRange{0, 1'000'000'000}));
    EXPECT_EQ(impl().zoomBar()->total(), 2) << "the bar shows 0, 1, 2 without a context";
}

TEST_F(LogViewEngine, ZoomStopsAtTheMinimumSpanAndAtTheFullRange)
{
    impl().setTrackGlobalViewRange(false);
    impl().zoomAll();
    impl().setCursor(LogCursor{true, kTimeValid, 250'000'000, 0});
    for (int i = 0; i < 60; ++i)
        impl().zoomAbout(1.0, impl().cursor());
    const TimeRange tight = timeOf(impl().currentViewRange());
    EXPECT_EQ(tight.end - tight.start, kMinimumTimeSpan);
    EXPECT_NEAR(double(250'000'000 - tight.start) / double(kMinimumTimeSpan), 0.25, 0.02)
        << "the cursor keeps its fraction of the view";
    for (int i = 0; i < 60; ++i)
        impl().zoomAbout(-1.0, impl().cursor());
    EXPECT_EQ(timeOf(impl().currentViewRange()), timeOf(impl().fullRange()));

    // Panning past either end stops there with the span kept.
    impl().setViewRange(TimeRange{100'000'000, 300'000'000});
    impl().pan(1e6);
    EXPECT_EQ(timeOf(impl().currentViewRange()), (TimeRange{800'000'000, 1'000'000'000}));
    impl().pan(-1e6);
    EXPECT_EQ(timeOf(impl().currentViewRange()), (TimeRange{0, 200'000'000}));
}

TEST_F(LogViewEngine, RulerClicksClampToTheViewAndADragDownZoomsByE)
{
    impl().setTrackGlobalViewRange(false);
    impl().setViewRange(TimeRange{200'000'000, 600'000'000});
    impl().onAxisClick(AxisValue::fromTime(100));
    EXPECT_EQ(impl().cursor().time, 200'000'000);
    impl().onAxisClick(AxisValue::fromTime(900'000'000));
    EXPECT_EQ(impl().cursor().time, 600'000'000);

    const int width = impl().rulerWidth();
    impl().onAxisDrag(0, 100, width / 2, 0);
    const TimeRange in = timeOf(impl().currentViewRange());
    EXPECT_NEAR(double(in.end - in.start), 400e6 * std::exp(-1.0), 2.0);
    impl().onAxisDrag(0, -100, width / 2, 0);
    const TimeRange out = timeOf(impl().currentViewRange());
    EXPECT_NEAR(double(out.end - out.start), 400e6, 4.0);
}

TEST_F(LogViewEngine, MarkerColoursByType)
{
    const std::pair<uint8_t, MarkerColour> table[] = {
        {0, {255, 0, 0, 255}},     {1, {0, 0, 255, 255}},   {2, {0, 255, 0, 255}},
        {255, {0, 255, 255, 255}}, {3, {255, 0, 255, 255}}, {77, {255, 0, 255, 255}},
    };
    for (const auto& [type, colour] : table)
        EXPECT_EQ(markerColourOf(type), colour) << int(type);
}

TEST_F(LogViewEngine, BindingAndUnbindingMovesEverySubscription)
{
    context = std::make_unique<ViewContext>();
    view->setLogContext(context.get());
    // The engine and its segment strip.
    EXPECT_EQ(context->subscribed, 2);
    view->setLogContext(nullptr);
    EXPECT_EQ(context->subscribed, 0);
}

TEST_F(LogViewEngine, TrackingViewsFollowEachOtherAndTheZoomBar)
{
    bindLoadedLog();
    LogView* second = new LogView(frame);
    second->setLogContext(context.get());
    EXPECT_EQ(timeOf(impl().currentViewRange()), (TimeRange{0, 10'000'000'000}));
    impl().setViewRange(TimeRange{1'000'000'000, 3'000'000'000});
    EXPECT_EQ(timeOf(second->impl().currentViewRange()), (TimeRange{1'000'000'000, 3'000'000'000}));
    EXPECT_EQ(impl().zoomBar()->position(), 1'000'000'000);
    EXPECT_EQ(impl().zoomBar()->length(), 2'000'000'000);
    EXPECT_EQ(impl().zoomBar()->total(), 10'000'000'000);
    // A view with its own range keeps it.
    second->impl().setTrackGlobalViewRange(false);
    impl().setViewRange(TimeRange{2'000'000'000, 4'000'000'000});
    EXPECT_EQ(timeOf(second->impl().currentViewRange()), (TimeRange{1'000'000'000, 3'000'000'000}));
    // Double clicks on the bar: whole log, then main layer and back.
    impl().zoomAll();
    impl().onZoomBarDoubleClick();
    EXPECT_EQ(timeOf(impl().currentViewRange()), context->layers().mainLayer()->lapRange());
    impl().setViewRange(TimeRange{2'000'000'000, 4'000'000'000});
    impl().onZoomBarDoubleClick();
    EXPECT_EQ(timeOf(impl().currentViewRange()), (TimeRange{0, 10'000'000'000}));
}

TEST_F(LogViewEngine, TheCursorEchoIsIgnoredAndLapCursorsStayInTheLog)
{
    bindLoadedLog();
    int emitted = 0;
    impl().cursorChanged().connect([&](LogCursor&) { ++emitted; });
    impl().onAxisClick(AxisValue::fromTime(3'000'000'000));
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(context->cursor().time, 3'000'000'000);
    EXPECT_EQ(impl().cursor().time, 3'000'000'000);
    // Laps of the log end at 2, 4.5, 6, 9 and 10 s.
    EXPECT_EQ(impl().lapAtCursor(impl().cursor()), 1);
    EXPECT_EQ(impl().cursorAtLapStart(-1).time, 0);
    EXPECT_EQ(impl().cursorAtLapEnd(-1).time, 10'000'000'000);
    EXPECT_EQ(impl().cursorAtLapStart(99).time, 10'000'000'000);
    EXPECT_EQ(impl().cursorAtLapEnd(99).time, 10'000'000'000);
    EXPECT_EQ(impl().cursorAtLapStart(1).time, 2'000'000'000);
    // A cursor before the log is clamped to its start.
    EXPECT_EQ(impl().clampCursor(LogCursor{true, kTimeValid, -5, 0}).time, 0);
}

TEST_F(LogViewEngine, AStoredViewTakesZoomAndOffsetOrTheTrackedGlobalRange)
{
    bindLoadedLog();
    load(L"<?xml version=\"1.0\"?><view hzoom=\"0.25\" hoffset=\"0.5\" track_global_view_range=\"0\"/>");
    EXPECT_EQ(timeOf(impl().currentViewRange()), (TimeRange{3'750'000'000, 6'250'000'000}));
    EXPECT_FALSE(impl().options().trackGlobalViewRange);
    EXPECT_TRUE(impl().options().showLayers) << "a missing \"show_overlays\" keeps the default";

    // A view that tracks the global range shows the context's range, whatever range it stored.
    context->setViewRange(TimeRange{2'000'000'000, 3'000'000'000});
    load(L"<?xml version=\"1.0\"?><view hzoom=\"0.25\" hoffset=\"0.5\" range=\"5000000000,6000000000\" "
         L"track_global_view_range=\"1\"/>");
    EXPECT_TRUE(impl().options().trackGlobalViewRange);
    EXPECT_EQ(timeOf(impl().currentViewRange()), (TimeRange{2'000'000'000, 3'000'000'000}));
}

TEST_F(LogViewEngine, WorkspaceRecordRoundTripsAndCorruptValuesReadAsDefaults)
{
    bindLoadedLog();
    impl().setTrackGlobalViewRange(false);
    impl().setShowMarkers(false);
    impl().setShowLapStrip(false);
    impl().setMarginSize(70);
    impl().setViewRange(TimeRange{1'000'000'000, 2'000'000'000});
    ASSERT_GE(impl().laneCount(), 1u);
    impl().laneAt(0)->addChannel(L"Speed");
    const String xml = save();
    EXPECT_NE(xml.Find(L"range=\"1000000000,2000000000\""), wxNOT_FOUND) << xml;

    impl().setShowMarkers(true);
    impl().setShowLapStrip(true);
    impl().setViewRange(TimeRange{0, 10'000'000'000});
    load(xml);
    EXPECT_FALSE(impl().options().showMarkers);
    EXPECT_FALSE(impl().options().showLapStrip);
    EXPECT_EQ(impl().marginSize(), 70);
    EXPECT_EQ(timeOf(impl().currentViewRange()), (TimeRange{1'000'000'000, 2'000'000'000}));
    ASSERT_GE(impl().laneCount(), 1u);
    EXPECT_TRUE(impl().laneAt(0)->hasChannelName(L"Speed"));

    // NaN or negative zoom, a reversed range: the whole log is shown, each with a warning; nothing else is lost.
    const String corrupt[] = {
        L"<?xml version=\"1.0\"?><view hzoom=\"nan\" track_global_view_range=\"0\" show_legends=\"0\"/>",
        L"<?xml version=\"1.0\"?><view hzoom=\"-2\" track_global_view_range=\"0\" show_legends=\"0\"/>",
        L"<?xml version=\"1.0\"?><view range=\"9000000000,1000000000\" track_global_view_range=\"0\" "
        L"show_legends=\"0\"/>",
        L"<?xml version=\"1.0\"?><view range=\"junk\" hzoom=\"1\" track_global_view_range=\"0\" show_legends=\"0\"/>",
    };
    for (const String& text : corrupt) {
        impl().setShowLegends(true);
        impl().setViewRange(TimeRange{1'000'000'000, 2'000'000'000});
        load(text);
        EXPECT_EQ(timeOf(impl().currentViewRange()), (TimeRange{0, 10'000'000'000})) << text;
        EXPECT_FALSE(impl().options().showLegends) << text;
    }
}

TEST_F(LogViewEngine, DockedPresetTurnsTheSegmentRowOffAndLeavesTheLapRow)
{
    bindLoadedLog();
    impl().applyDockedPreset();
    EXPECT_FALSE(impl().options().trackGlobalViewRange);
    EXPECT_FALSE(impl().options().showSegmentStrip);
    EXPECT_TRUE(impl().options().showLapStrip);
    EXPECT_TRUE(impl().options().showViewBox);
    EXPECT_FALSE(impl().options().showLegends);
    EXPECT_FALSE(impl().options().showLayers);
    EXPECT_EQ(timeOf(impl().currentViewRange()), (TimeRange{0, 10'000'000'000}));
    EXPECT_GT(context->modified, 0);
}

TEST_F(LogViewEngine, MarkersOfTheViewReachTheRuler)
{
    bindLoadedLog();
    impl().reloadMarkers();
    ASSERT_TRUE(quor::test::pumpUntil([&] {
        impl().refreshMarkersFromQuery();
        return !impl().markers().empty();
    }));
    impl().ruler()->invalidateMarkers();
    impl().ruler()->rebuildMarkers();
    const auto& list = impl().ruler()->markerList();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().position.time(), 2'000'000'000);
    impl().setShowMarkers(false);
    impl().ruler()->rebuildMarkers();
    EXPECT_TRUE(impl().ruler()->markerList().empty());
}

} // namespace log_view_impl_test

namespace log_view_impl_test {

TEST_F(LogViewEngine, TheContextMenuWaitsForTheReleaseAndARightDragDropsIt)
{
    LogTracePanel* panel = impl().tracePanel();
    int menus = 0;
    view->Bind(wxEVT_CONTEXT_MENU, [&](wxContextMenuEvent&) { ++menus; });
    const auto send = [&](wxEventType type, wxPoint point) {
        wxMouseEvent event(type);
        event.SetPosition(point);
        event.m_rightDown = type != wxEVT_RIGHT_UP;
        event.SetEventObject(panel);
        panel->ProcessWindowEvent(event);
    };
    const auto menu = [&] {
        wxContextMenuEvent event(wxEVT_CONTEXT_MENU, panel->GetId(), panel->ClientToScreen(wxPoint(100, 50)));
        event.SetEventObject(panel);
        panel->ProcessWindowEvent(event);
    };
    // GTK's order: the press, the menu, the release. The menu reaches the view with the release.
    send(wxEVT_RIGHT_DOWN, wxPoint(100, 50));
    menu();
    EXPECT_EQ(menus, 0);
    EXPECT_TRUE(impl().input()->holdsContextMenu());
    send(wxEVT_RIGHT_UP, wxPoint(100, 50));
    EXPECT_EQ(menus, 1);
    EXPECT_FALSE(impl().input()->holdsContextMenu());
    // A press that starts a pan drops the held menu.
    send(wxEVT_RIGHT_DOWN, wxPoint(100, 50));
    menu();
    send(wxEVT_MOTION, wxPoint(120, 50));
    EXPECT_FALSE(impl().input()->holdsContextMenu());
    quor::gui::wx::endDrag();
    send(wxEVT_RIGHT_UP, wxPoint(120, 50));
    EXPECT_EQ(menus, 1);
}

TEST_F(LogViewEngine, KeysStepTheCursorWithAccelerationAndZoom)
{
    impl().setTrackGlobalViewRange(false);
    impl().zoomAll();
    impl().setCursor(LogCursor{true, kTimeValid, 500'000'000, 0});
    LogTracePanel* panel = impl().tracePanel();
    const auto key = [&](int code, wxEventType type = wxEVT_KEY_DOWN) {
        wxKeyEvent event(type);
        event.m_keyCode = code;
        panel->ProcessWindowEvent(event);
    };
    // Held Right: steps of 1 pixel until the acceleration passes 2 (×1.1 per repeat), never beyond 200.
    const double pixel = 1e9 / double(impl().rulerWidth());
    std::vector<int> steps;
    for (int i = 0; i < 9; ++i) {
        const int64_t before = impl().cursor().time;
        key(WXK_RIGHT);
        steps.push_back(int(std::lround(double(impl().cursor().time - before) / pixel)));
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 2, 2}));
    for (int i = 0; i < 100; ++i)
        key(WXK_RIGHT);
    EXPECT_DOUBLE_EQ(impl().input()->cursorKeyAcceleration(), 200.0);
    key(WXK_RIGHT, wxEVT_KEY_UP);
    EXPECT_DOUBLE_EQ(impl().input()->cursorKeyAcceleration(), 1.0);

    // "+" zooms in by e^-(0.2 × 0.125) about the cursor; "-" back out.
    impl().zoomAll();
    impl().setCursor(LogCursor{true, kTimeValid, 500'000'000, 0});
    key('+');
    const TimeRange in = timeOf(impl().currentViewRange());
    EXPECT_NEAR(double(in.end - in.start), 1e9 * std::exp(-0.025), 2.0);
    EXPECT_NEAR(double(in.start + (in.end - in.start) / 2), 5e8, 2.0);
    key('+', wxEVT_KEY_UP);
    key(WXK_ESCAPE);
}

} // namespace log_view_impl_test

namespace log_view_impl_test {

// One line per lane: its settings, then its traces' channels and percent bands.
String describeLanes(LogViewImpl& view)
{
    LaneTree tree;
    view.fillLaneTree(tree);
    String text;
    for (const LaneTreeNode& node : tree) {
        const LogTraceInfoConfig& l = node.lane;
        text += String::Format(L"zoom %g/%g legend %d%d%d multi %d auto %d user %g..%g:", l.vzoom, l.voffset,
                               l.showLegend, l.showLayerLegend, l.showDeltaLegend, l.multiAxis, l.autoMinMax,
                               l.userMinimum, l.userMaximum);
        for (const LogTraceInfoConfig& t : node.traces)
            text += L" " + t.channelName + String::Format(L"@%g", t.percentMul);
        text += L"\n";
    }
    return text;
}

TEST_F(LogViewEngine, ALaneTreeReusesLiveLanesOnceAndMakesTheRestNew)
{
    bindLoadedLog();
    impl().resetLanes();
    ASSERT_EQ(impl().laneCount(), 3u);
    impl().laneAt(0)->addChannel(L"Speed");
    impl().laneAt(1)->addChannel(L"Distance");
    LaneTree tree;
    impl().fillLaneTree(tree);
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree[0].lane.nodeKind, 1);
    ASSERT_EQ(tree[0].traces.size(), 1u);
    EXPECT_EQ(tree[0].traces[0].ownerTrace.get(), impl().laneAt(0)->traceAt(0));

    LogLane* first = impl().laneAt(0);
    LogLane* second = impl().laneAt(1);
    // The lane of the third node is deleted before the tree comes back (a dialog kept it while the user removed it).
    LaneTreeNode deleted = tree[2];
    deleted.lane.vzoom = 0.5;
    impl().tracePanel()->removeLane(impl().laneAt(2));
    ASSERT_EQ(deleted.lane.ownerLane.get(), nullptr);

    LaneTreeNode fresh;
    fresh.lane.showLegend = false;
    LogTraceInfoConfig speed;
    speed.channelName = L"Speed";
    speed.percentMul = 50;
    LogTraceInfoConfig unnamed;
    fresh.traces = {speed, unnamed};

    struct Row {
        LaneTreeNode node;
        LogLane* expectedLane; // null: a new lane
    };
    std::vector<Row> rows = {
        {tree[1], second},  // moved up, the same lane
        {tree[0], first},   // moved down, the same lane
        {tree[0], nullptr}, // the same lane a second time: a new one with the same settings and traces
        {deleted, nullptr}, // its lane is gone
        {fresh, nullptr},   // never had a lane; its unnamed trace is left out
    };
    rows[1].node.lane.autoMinMax = false;
    rows[1].node.lane.userMinimum = -3;
    rows[1].node.lane.userMaximum = 7;
    LaneTree edited;
    for (const Row& row : rows)
        edited.push_back(row.node);
    int lanesChanged = 0;
    impl().lanesChanged().connect([&] { ++lanesChanged; });
    impl().applyLaneTree(edited);

    EXPECT_EQ(lanesChanged, 1);
    ASSERT_EQ(impl().laneCount(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        LogLane* lane = impl().laneAt(i);
        ASSERT_NE(lane, nullptr) << i;
        if (rows[i].expectedLane) {
            EXPECT_EQ(lane, rows[i].expectedLane) << "row " << i;
        } else {
            for (size_t j = 0; j < rows.size(); ++j)
                EXPECT_TRUE(j == i || impl().laneAt(j) != lane) << "row " << i << " shares a lane with " << j;
        }
        EXPECT_EQ(lane->slider()->zoom(), lane->vzoom()) << "row " << i << ": the slider shows the zoom";
    }
    EXPECT_EQ(describeLanes(impl()), L"zoom 1/0 legend 110 multi 1 auto 1 user 0..1: Distance@100\n"
                                     L"zoom 1/0 legend 110 multi 1 auto 0 user -3..7: Speed@100\n"
                                     L"zoom 1/0 legend 110 multi 1 auto 1 user 0..1: Speed@100\n"
                                     L"zoom 0.5/0 legend 110 multi 1 auto 1 user 0..1:\n"
                                     L"zoom 1/0 legend 011 multi 1 auto 1 user 0..1: Speed@50\n");
    EXPECT_EQ(impl().laneAt(1)->traceAt(0)->config().ownerLane.get(), impl().laneAt(1));

    // What was applied is what the workspace keeps.
    const String applied = describeLanes(impl());
    const String xml = save();
    impl().resetLanes();
    load(xml);
    EXPECT_EQ(describeLanes(impl()), applied);
}

TEST_F(LogViewEngine, AnEmptyLaneTreeLeavesOneEmptyLaneAndAnotherViewsLaneIsNotTaken)
{
    bindLoadedLog();
    impl().applyLaneTree({});
    ASSERT_EQ(impl().laneCount(), 1u);
    EXPECT_EQ(impl().laneAt(0)->traceCount(), 0u);

    LogView* other = new LogView(frame);
    other->setLogContext(context.get());
    LaneTree theirs;
    other->impl().fillLaneTree(theirs);
    ASSERT_EQ(theirs.size(), 1u);
    LogLane* theirLane = other->impl().laneAt(0);
    impl().applyLaneTree(theirs);
    ASSERT_EQ(impl().laneCount(), 1u);
    EXPECT_NE(impl().laneAt(0), theirLane);
    EXPECT_EQ(impl().laneAt(0)->panel(), impl().tracePanel());
    EXPECT_EQ(other->impl().laneAt(0), theirLane) << "the other view keeps its lane";
}

TEST_F(LogViewEngine, APaletteChangeRedrawsTheTracesWhileBound)
{
    bindLoadedLog();
    LogTracePanel* panel = impl().tracePanel();
    const auto rendered = [&] {
        wxBitmap bitmap(panel->GetClientSize());
        wxMemoryDC dc(bitmap);
        panel->render(dc);
        return !panel->isBaseDirty();
    };
    ASSERT_TRUE(rendered());
    context->m_palette.setColour(0, 0, quor::gui::wx::SmartColour(quor::Rgba8{255, 0, 0, 255}));
    EXPECT_TRUE(panel->isBaseDirty());
    ASSERT_TRUE(rendered());
    view->setLogContext(nullptr);
    ASSERT_TRUE(rendered());
    context->m_palette.setColour(0, 0, quor::gui::wx::SmartColour(quor::Rgba8{0, 255, 0, 255}));
    EXPECT_FALSE(panel->isBaseDirty()) << "an unbound view no longer hears the palette";
}

TEST_F(LogViewEngine, LanesUnderScreenPointsAndUnExpand)
{
    bindLoadedLog();
    impl().resetLanes();
    frame->Layout();
    quor::test::pumpFor(std::chrono::milliseconds(20));
    LogTracePanel* panel = impl().tracePanel();
    for (size_t i = 0; i < impl().laneCount(); ++i) {
        LogLane* lane = impl().laneAt(i);
        const wxRect plot = lane->plotRect();
        ASSERT_FALSE(plot.IsEmpty());
        EXPECT_EQ(impl().laneAtScreenPoint(panel->ClientToScreen(plot.GetPosition() + plot.GetSize() / 2)), lane) << i;
    }
    EXPECT_EQ(impl().laneAtScreenPoint(panel->ClientToScreen(wxPoint(-5, 10))), nullptr);

    // Un-expand: zoom 1 in the lane and on its slider.
    LogLane* lane = impl().laneAt(1);
    lane->slider()->setRange(0.25, 0.5);
    ASSERT_EQ(lane->vzoom(), 0.25);
    impl().unexpandAllLanes();
    EXPECT_EQ(lane->vzoom(), 1.0);
    EXPECT_EQ(lane->slider()->zoom(), 1.0);
}

TEST_F(LogViewEngine, OnlyAChangedOptionMarksTheProjectModified)
{
    bindLoadedLog();
    using Setter = void (LogViewImpl::*)(bool);
    using Field = bool LogViewOptions::*;
    const std::tuple<const char*, Setter, Field> table[] = {
        {"track", &LogViewImpl::setTrackGlobalViewRange, &LogViewOptions::trackGlobalViewRange},
        {"view box", &LogViewImpl::setShowViewBox, &LogViewOptions::showViewBox},
        {"markers", &LogViewImpl::setShowMarkers, &LogViewOptions::showMarkers},
        {"legends", &LogViewImpl::setShowLegends, &LogViewOptions::showLegends},
        {"non-primary", &LogViewImpl::setHighlightNonPrimary, &LogViewOptions::highlightNonPrimary},
        {"sample points", &LogViewImpl::setShowSamplePoints, &LogViewOptions::showSamplePoints},
        {"lap strip", &LogViewImpl::setShowLapStrip, &LogViewOptions::showLapStrip},
        {"segment strip", &LogViewImpl::setShowSegmentStrip, &LogViewOptions::showSegmentStrip},
        {"layers", &LogViewImpl::setShowLayers, &LogViewOptions::showLayers},
    };
    for (const auto& [name, setter, field] : table) {
        const bool now = impl().options().*field;
        const int before = context->modified;
        (impl().*setter)(now);
        EXPECT_EQ(context->modified, before) << name << ": unchanged";
        (impl().*setter)(!now);
        EXPECT_EQ(impl().options().*field, !now) << name;
        EXPECT_EQ(context->modified, before + 1) << name << ": changed";
        (impl().*setter)(now);
    }
}

TEST_F(LogViewEngine, TheDistanceExtentCountsFromTheLogsFirstOwnLapOrTheMainLapsStart)
{
    bindLoadedLog();
    // "Distance" runs 0.5 m every 10 ms, 0 to 499.5 m; the first lap starts with the log at 0 m, laps 1 and 3 at
    // 100 m and 300 m. The whole log counts from its first own lap; a main layer showing one lap counts from that
    // lap's start, where the log file model measures the view's other distances from.
    const struct {
        int32_t lap;
        double start;
        double end;
    } rows[] = {{-1, 0, 499.5}, {1, -100, 399.5}, {3, -300, 199.5}};
    for (const auto& row : rows) {
        context->layers().setMainLayer(log.get(), row.lap);
        // The log's lap information settles in the background after the load.
        quor::test::pumpUntil([&] {
            return impl().lapInformation().valid && std::abs(impl().distanceExtent().end - row.end) < 0.01;
        });
        EXPECT_TRUE(impl().lapInformation().valid) << row.lap;
        EXPECT_EQ(impl().lapInformation().entries.size(), 5u) << row.lap;
        EXPECT_NEAR(impl().distanceExtent().start, row.start, 0.01) << row.lap;
        EXPECT_NEAR(impl().distanceExtent().end, row.end, 0.01) << row.lap;
    }
    // Screenshot: the ruler over the whole extent in distance mode, from 0 m.
    context->setPlotMode(kPlotDistance);
    impl().zoomAll();
    impl().ruler()->renderBitmap().ConvertToImage().SaveFile("/work/shots/dist22-distance-ruler.png",
                                                             wxBITMAP_TYPE_PNG);
}

TEST_F(LogViewEngine, TheDistanceOriginComesFromTheLapInformationOrTheMainLayersStart)
{
    bindLoadedLog();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return log->lapInformation().valid; }));
    const LapInformation own = log->lapInformation();
    ASSERT_EQ(own.entries.size(), 5u);
    const std::pair<double, double> range = log->distanceRange();
    ASSERT_NEAR(range.second, 499.5, 1e-3);
    // Where laps 1 and 3 start (2 s and 6 s): 100 m and 300 m, the origin when the lap information does not count.
    const double lap1 = context->distanceAtTime(2'000'000'000);
    const double lap3 = context->distanceAtTime(6'000'000'000);
    ASSERT_NEAR(lap1, 100, 1e-3);

    auto with = [&](bool valid, std::vector<const wchar_t*> references) {
        LapInformation info = own;
        info.valid = valid;
        for (size_t i = 0; i < references.size(); ++i)
            info.entries[i].reference = references[i];
        return info;
    };
    LapInformation beyond = own;
    beyond.entries[0].distance = 600;
    const struct {
        const char* what;
        LapInformation laps;
        double fallback;
        std::pair<double, double> range;
        DistanceRange expected;
    } rows[] = {
        {"the log's own laps: the first lap's start", own, lap1, range, {0, 499.5}},
        {"not valid: the main layer's start (lap 1)", with(false, {}), lap1, range, {-100, 399.5}},
        {"no own entry: the main layer's start (lap 3)",
         with(true, {L"a", L"b", L"c", L"d", L"e"}),
         lap3,
         range,
         {-300, 199.5}},
        {"the first own entry after two others (lap 2, 225 m)", with(true, {L"a", L"b"}), lap1, range, {-225, 274.5}},
        {"no distance channel", own, 0, {0, 0}, {0, 0}},
        {"an origin beyond the range gives an ordered extent", beyond, lap1, range, {-600, -100.5}},
        {"a non-finite origin counts as 0", with(false, {}), std::nan(""), range, {0, 499.5}},
    };
    for (const auto& row : rows) {
        const DistanceRange extent = distanceExtentOf(row.laps, row.fallback, row.range);
        EXPECT_NEAR(extent.start, row.expected.start, 0.01) << row.what;
        EXPECT_NEAR(extent.end, row.expected.end, 0.01) << row.what;
    }
}

TEST_F(LogViewEngine, ALogWithoutADistanceChannelHasAnEmptyExtent)
{
    const std::filesystem::path path = quor::test::makeTempFolder("extent") / "plain.qlo";
    {
        zel::test::QloTestFile file;
        file.addChannel(zel::test::layers::rateChannel("s0", u"Speed", u"", 1000,
                                                       [](uint64_t i) { return static_cast<float>(i % 100); }));
        file.setMarkers({{2000, 0, 0, u"Lap"}});
        file.write(path);
    }
    context = std::make_unique<ViewContext>();
    log = context->m_logs.model->openLogFile(quor::String::fromMultiByte(quor::CP_UTF8, path.string()));
    log->open();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return log->isLoaded(); }));
    context->layers().setMainLayer(log.get(), 1);
    context->m_channels = std::make_unique<ChannelsModel>(context.get());
    view->setLogContext(context.get());
    ASSERT_TRUE(quor::test::pumpUntil([&] { return log->lapInformation().valid; }));
    context->layers().setMainLayer(log.get(), -1);
    EXPECT_TRUE(impl().lapInformation().valid);
    EXPECT_EQ(impl().distanceExtent(), (DistanceRange{0, 0}));
}

TEST_F(LogViewEngine, OnePixelStepWithSnappingMovesOneSnapStep)
{
    bindLoadedLog();
    SnapSettings snap;
    context->snap = &snap;
    impl().setTrackGlobalViewRange(false);
    impl().zoomAll();
    const double pixel = 10e9 / double(impl().rulerWidth());
    for (const uint32_t divisor : {1u, 2u, 4u}) {
        snap.divisor = divisor;
        const int64_t step = int64_t(impl().snapStep());
        ASSERT_GT(double(step), pixel) << divisor << ": the snap step is wider than a pixel";
        impl().moveCursorTo(AxisValue::fromTime(4 * step));
        ASSERT_EQ(impl().cursor().time, 4 * step) << divisor;
        impl().stepCursorByPixels(1);
        EXPECT_EQ(impl().cursor().time, 5 * step) << divisor;
        impl().stepCursorByPixels(-1);
        EXPECT_EQ(impl().cursor().time, 4 * step) << divisor;
    }
    // Snapping off: a pixel's worth.
    snap.enabled = false;
    impl().moveCursorTo(AxisValue::fromTime(1'000'000'000));
    impl().stepCursorByPixels(1);
    EXPECT_NEAR(double(impl().cursor().time - 1'000'000'000), pixel, 1.0);
}

} // namespace log_view_impl_test

namespace log_view_impl_test {

// Pixels inside a rectangle of the image whose red (channel 0) or blue (channel 2) component stands out by more than
// 100 over the other two: the traces' anti-aliased edges count, the grey grid and background do not.
int countDominant(const wxImage& image, const wxRect& rect, int channel)
{
    int count = 0;
    for (int y = rect.y; y < rect.GetBottom() && y < image.GetHeight(); ++y)
        for (int x = rect.x; x < rect.GetRight() && x < image.GetWidth(); ++x) {
            const int rgb[] = {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
            if (rgb[channel] - std::max(rgb[(channel + 1) % 3], rgb[(channel + 2) % 3]) > 100)
                ++count;
        }
    return count;
}

TEST_F(LogViewEngine, AppliedLanesDrawTheirTracesInTheirOwnBands)
{
    bindLoadedLog();
    const auto coloured = [](const wchar_t* channel, quor::Rgba8 colour) {
        LogTraceInfoConfig trace;
        trace.channelName = channel;
        trace.colourOverride = true;
        trace.userColour = quor::gui::wx::SmartColour(colour);
        return trace;
    };
    LaneTree tree(3);
    tree[0].traces = {coloured(L"Speed", {255, 0, 0, 255})};
    tree[2].traces = {coloured(L"Distance", {0, 0, 255, 255})};
    // Red marker lines would cross every lane.
    impl().setShowMarkers(false);
    impl().applyLaneTree(tree);
    frame->Layout();
    LogTracePanel* panel = impl().tracePanel();
    wxBitmap bitmap(panel->GetClientSize());
    const auto render = [&] {
        wxMemoryDC dc(bitmap);
        panel->render(dc);
    };
    // The plots run on the view's workers; a loaded machine may take a while.
    ASSERT_TRUE(quor::test::pumpUntil(
        [&] {
            render();
            return panel->allPlotsDone();
        },
        std::chrono::milliseconds(20000)));
    render();
    // The base picture: lanes and traces without the (blue) cursor line.
    const wxImage image = panel->baseBitmap().ConvertToImage();
    constexpr int kRed = 0;
    constexpr int kBlue = 2;
    const wxRect bands[] = {impl().laneAt(0)->plotRect(), impl().laneAt(1)->plotRect(), impl().laneAt(2)->plotRect()};
    EXPECT_GT(countDominant(image, bands[0], kRed), 100);
    EXPECT_EQ(countDominant(image, bands[0], kBlue), 0);
    EXPECT_EQ(countDominant(image, bands[1], kRed) + countDominant(image, bands[1], kBlue), 0)
        << "the middle lane is empty";
    EXPECT_EQ(countDominant(image, bands[2], kRed), 0);
    EXPECT_GT(countDominant(image, bands[2], kBlue), 100);
    if (const char* folder = std::getenv("TELVIO_SHOTS")) {
        image.SaveFile((std::filesystem::path(folder) / "lanes22-lanetree-base.png").string(), wxBITMAP_TYPE_PNG);
        bitmap.ConvertToImage().SaveFile((std::filesystem::path(folder) / "lanes22-lanetree.png").string(),
                                         wxBITMAP_TYPE_PNG);
    }
}

} // namespace log_view_impl_test

namespace log_view_impl_test {

TEST_F(LogViewEngine, ZoomingAnEmptyViewAndCursorColumnsFarOutside)
{
    // Its own range, never set: [0, 0]. Zooming about a point of it gives the minimum span, not garbage.
    impl().setTrackGlobalViewRange(false);
    ASSERT_EQ(timeOf(impl().currentViewRange()), (TimeRange{0, 0}));
    impl().zoomAround(1.0, AxisValue::fromTime(0));
    const TimeRange zoomed = timeOf(impl().currentViewRange());
    EXPECT_EQ(zoomed.end - zoomed.start, kMinimumTimeSpan);
    EXPECT_GE(zoomed.start, 0);

    // A view 1 µs wide: the cursor's column, or -1 left of the view; far right it stays at the width.
    impl().setViewRange(TimeRange{0, 1000});
    const struct {
        int64_t time;
        int column;
    } table[] = {{0, 0}, {500, 400}, {999, 799}, {-1, -1}, {-9'000'000'000, -1}, {9'000'000'000, 800}};
    for (const auto& row : table) {
        impl().setCursor(LogCursor{true, kTimeValid, row.time, 0});
        EXPECT_EQ(impl().cursorColumn(800), row.column) << row.time;
    }
    // A ruler drag with the cursor far right of the view takes the cursor to the dragged column.
    impl().setCursor(LogCursor{true, kTimeValid, 9'000'000'000, 0});
    const int middle = impl().rulerWidth() / 2;
    impl().onAxisDrag(0, 0, middle, 0);
    EXPECT_EQ(impl().cursor().time, impl().valueAtPixel(middle).time());
}

} // namespace log_view_impl_test

namespace log_view_impl_test {

TEST_F(LogViewEngine, TheZoomBarCountsFromTheStartOfTheDistanceExtent)
{
    bindLoadedLog();
    // Lap 1 as the main layer: the extent runs from -100 m (the log's start) to 399.5 m.
    context->layers().setMainLayer(log.get(), 1);
    ASSERT_TRUE(quor::test::pumpUntil([&] { return impl().distanceExtent().start < -99.9; }));
    context->setPlotMode(kPlotDistance);
    ASSERT_EQ(impl().plotMode(), kPlotDistance);
    impl().setViewRange(DistanceRange{-100, 0});
    ASSERT_EQ(std::get<DistanceRange>(impl().currentViewRange()), (DistanceRange{-100, 0}));
    EXPECT_EQ(impl().zoomBar()->position(), 0) << "the view starts where the extent starts";
    EXPECT_EQ(impl().zoomBar()->length(), 100'000'000);
    EXPECT_NEAR(double(impl().zoomBar()->total()), 499.5e6, 1e4);
    // Moving the bar's thumb by 50 m moves the view by 50 m, from the extent's start.
    impl().onZoomBarPosition(50'000'000, 100'000'000);
    const DistanceRange moved = std::get<DistanceRange>(impl().currentViewRange());
    EXPECT_NEAR(moved.start, -50, 1e-6);
    EXPECT_NEAR(moved.end, 50, 1e-6);
}

} // namespace log_view_impl_test
