// The strip of laps: boxes built from the main log's lap table over a time or distance axis, hit tests and hover,
// clicks and double clicks, the menu's commands, the edges of the view-range box, and what paint puts where.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "gui/wx/DpiScale.h"
#include "gui/wx/DragEventHandler.h"
#include "gui/wx/MenuPopup.h"
#include "tools/testmain/TestSupport.h"
#include "views/layers/Layer.h"
#include "views/layers/Layers.h"
#include "views/layers/LogContext.h"
#include "views/logview/SegmentStrip.h"
#include "views/tests/layers/LayersTestLogs.h"

using namespace zel;

namespace {

constexpr int64_t kStripSecond = 1'000'000'000;
constexpr int kStripWidth = 620;
constexpr int kStripHeight = 24;
constexpr int kStripLeft = 10;
constexpr int kStripRight = 10;

// A context over a model and its ranges; subscribers hear both.
class StripContext : public LogContext {
public:
    StripContext() : m_ranges(m_logs.model.get()) {}
    void addEventHandler(quor::GuardedObject* handler) override
    {
        m_logs.model->addEventHandler(handler);
        m_ranges.addEventHandler(handler);
    }
    void removeEventHandler(quor::GuardedObject* handler) override
    {
        m_logs.model->removeEventHandler(handler);
        m_ranges.removeEventHandler(handler);
    }
    Ranges* ranges() override { return &m_ranges; }
    LogFileModel* logFileModel() override { return m_logs.model.get(); }
    ChannelsModel* channelsModel() override { return nullptr; }
    Palette* palette() override { return nullptr; }
    SnapSettings* snapSettings() override { return nullptr; }
    void editPalette() override {}
    void setModified() override {}

    zel::test::layers::LoadedLogs m_logs;
    Ranges m_ranges;
};

// The pointer of ruler drags stays where it is in tests.
class StripStillPointer : public RulerPointer {
public:
    void hide(wxWindow&) override {}
    void restore(wxWindow&) override {}
    bool canWarp() const override { return false; }
    void warp(wxWindow&, const wxPoint&) override {}
};

// A frame holding one strip of the given flags, 620 × 24 with 10-pixel margins, over a loaded log of five laps
// (0–2, 2–4.5, 4.5–6, 6–9 and 9–10 s) as main layer.
class StripFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!quor::test::haveGui())
            GTEST_SKIP() << "the strip is a window";
        m_log = m_context.m_logs.open(true);
        m_context.layers().setMainLayer(m_log.get(), -1);
    }
    void TearDown() override
    {
        dropFrame();
        quor::test::pumpFor(std::chrono::milliseconds(10));
    }

    // The strip leaves the context at once; the frame goes with the next idle time, after the context.
    void dropFrame()
    {
        if (!m_frame)
            return;
        m_strip->setLogContext(nullptr);
        m_frame->Destroy();
        m_frame = nullptr;
        m_strip = nullptr;
    }

    SegmentStrip& makeStrip(int flags, RangeVariant view = TimeRange{0, 10 * kStripSecond})
    {
        dropFrame();
        m_frame = new wxFrame(nullptr, wxID_ANY, L"strip", wxPoint(20, 20), wxSize(700, 100));
        // A holder takes the frame's client area, so the strip keeps the size given to it.
        auto* holder = new wxPanel(m_frame);
        m_strip = new SegmentStrip(holder, flags);
        m_strip->SetSize(0, 0, kStripWidth, kStripHeight);
        m_strip->setPointer(std::make_unique<StripStillPointer>());
        m_frame->Show();
        m_strip->setMargins(kStripLeft, kStripRight);
        m_strip->setRanges(view, view);
        m_strip->setLogContext(&m_context);
        m_strip->rebuild();
        return *m_strip;
    }

    void sendMouse(wxEventType type, int x, int y)
    {
        wxMouseEvent event(type);
        event.m_x = x;
        event.m_y = y;
        event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK;
        event.SetEventObject(m_strip);
        m_strip->ProcessWindowEvent(event);
    }

    // The middle of the lap box of that lap.
    wxPoint lapCentre(int lap) const
    {
        for (const SegmentStrip::Item& item : m_strip->laps())
            if (item.lapIndex == lap)
                return wxPoint((std::max(item.x0, kStripLeft) + std::min(item.x1, kStripWidth - kStripRight)) / 2,
                               kStripHeight / 2);
        ADD_FAILURE() << "no box of lap " << lap;
        return {};
    }

    wxImage render() { return m_strip->renderBitmap().ConvertToImage(); }

    StripContext m_context;
    LogFilePtr m_log;
    wxFrame* m_frame = nullptr;
    SegmentStrip* m_strip = nullptr;
};

wxColour stripPixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// The colour a fill of c mixed towards black by t gives.
wxColour stripDarker(const wxColour& c, double t)
{
    auto channel = [t](unsigned char x) { return static_cast<unsigned char>(static_cast<int>(x - x * t)); };
    return wxColour(channel(c.Red()), channel(c.Green()), channel(c.Blue()));
}

std::string stripText(const wxColour& c)
{
    return std::to_string(c.Red()) + "," + std::to_string(c.Green()) + "," + std::to_string(c.Blue());
}

} // namespace

TEST(SegmentStrip, ShortLabels)
{
    const std::pair<const wchar_t*, const wchar_t*> rows[] = {
        {L"Lap 12", L"L12"}, {L"Out", L"O"},       {L"In", L"I"},
        {L"", L""},          {L"Lap 3a45", L"L3"}, {L"9 lives", L"9"},
        {L"T", L"T"},        {L"S1", L"S1"},       {L"Sector 7 b9", L"S7"},
    };
    for (const auto& [label, expected] : rows)
        EXPECT_EQ(SegmentStrip::shortLabelOf(label), expected) << quor::String(label);
}

TEST(SegmentStrip, LabelsThatDoNotFit)
{
    if (!quor::test::haveGui())
        GTEST_SKIP() << "text is measured with the toolkit";
    wxBitmap bitmap(10, 10, 24);
    wxMemoryDC dc(bitmap);
    dc.SetFont(*wxNORMAL_FONT);
    SegmentStrip::Item item;
    item.label = L"Lap 12";
    item.shortLabel = SegmentStrip::shortLabelOf(item.label);
    const int full = dc.GetTextExtent(item.label).x;
    const int brief = dc.GetTextExtent(item.shortLabel).x;
    ASSERT_LT(brief, full);
    const std::pair<int, const wchar_t*> rows[] = {
        {full + 5, L"Lap 12"}, {full + 4, L"L12"}, {brief + 4, L"L12"}, {brief + 3, L""}, {0, L""},
    };
    for (const auto& [width, expected] : rows)
        EXPECT_EQ(SegmentStrip::fittedLabel(dc, item, width), expected) << width;
}

TEST_F(StripFixture, LapBoxesOverATimeAxis)
{
    // [1 s, 7 s]: laps 0 to 3 overlap it; lap 4 (9–10 s) does not.
    SegmentStrip& strip = makeStrip(SegmentStrip::ShowLaps, TimeRange{kStripSecond, 7 * kStripSecond});
    ASSERT_EQ(strip.laps().size(), 4u);
    EXPECT_TRUE(strip.segments().empty()) << "no segments without a track";
    const wchar_t* labels[] = {L"Out", L"Lap 1", L"Lap 2", L"Lap 3"};
    for (size_t i = 0; i < 4; ++i) {
        const SegmentStrip::Item& item = strip.laps()[i];
        EXPECT_EQ(item.lapIndex, int(i));
        EXPECT_EQ(item.label, labels[i]);
        EXPECT_EQ(item.shortLabel, SegmentStrip::shortLabelOf(labels[i]));
        EXPECT_EQ(item.x0, strip.pixelOfMarker(rangeStart(item.range)));
        EXPECT_EQ(item.x1, strip.pixelOfMarker(rangeEnd(item.range)));
    }
    EXPECT_EQ(strip.laps()[0].x0, -1) << "a lap that starts before the range starts at pixel -1";
    EXPECT_EQ(strip.laps()[3].x1, kStripWidth - kStripRight) << "one that ends after it at the right end";
    EXPECT_EQ(strip.laps()[1].range, RangeVariant(TimeRange{2 * kStripSecond, 4'500'000'000}));
    EXPECT_EQ(strip.mainLap(), -1);

    // Ranges touch as closed intervals: a view ending at 2 s still shows lap 1, which starts there.
    strip.setRanges(TimeRange{0, 2 * kStripSecond}, TimeRange{0, 2 * kStripSecond});
    strip.rebuild();
    ASSERT_EQ(strip.laps().size(), 2u);
    EXPECT_EQ(strip.laps()[1].lapIndex, 1);

    // A single lap as main layer is remembered at the rebuild.
    m_context.layers().setMainLayer(m_log.get(), 2);
    EXPECT_TRUE(strip.isRebuildNeeded()) << "a change of main layer rebuilds";
    strip.rebuild();
    EXPECT_EQ(strip.mainLap(), 2);
}

TEST_F(StripFixture, LapBoxesOverADistanceAxis)
{
    SegmentStrip& strip = makeStrip(SegmentStrip::ShowLaps, DistanceRange{0, 500});
    ASSERT_TRUE(quor::test::pumpUntil([&] { return m_context.mainDistanceRange().end > 0; }));
    strip.rebuild();
    ASSERT_EQ(strip.laps().size(), 5u);
    // 50 m a second: lap 1 runs from 100 m to 225 m.
    const auto& range = std::get<DistanceRange>(strip.laps()[1].range);
    EXPECT_NEAR(range.start, 100, 0.6);
    EXPECT_NEAR(range.end, 225, 0.6);
    EXPECT_EQ(strip.laps()[1].x0, strip.pixelOfMarker(AxisValue::fromDistance(range.start)));

    // [230 m, 280 m] lies inside lap 2 (225–300 m) only.
    strip.setRanges(DistanceRange{230, 280}, DistanceRange{230, 280});
    strip.rebuild();
    ASSERT_EQ(strip.laps().size(), 1u);
    EXPECT_EQ(strip.laps()[0].lapIndex, 2);
}

TEST_F(StripFixture, NothingToShowGivesEmptyRows)
{
    SegmentStrip& strip = makeStrip(SegmentStrip::ShowLaps);
    ASSERT_FALSE(strip.laps().empty());

    // No plotting width.
    strip.setMargins(400, 400);
    strip.rebuild();
    EXPECT_TRUE(strip.laps().empty());
    strip.setMargins(kStripLeft, kStripRight);

    // No main layer.
    m_context.layers().removeLogFile(m_log.get());
    strip.rebuild();
    EXPECT_TRUE(strip.laps().empty());
    m_context.layers().setMainLayer(m_log.get(), -1);
    strip.rebuild();
    EXPECT_EQ(strip.laps().size(), 5u);

    // No context; the menu, clicks and drags do nothing then.
    strip.setLogContext(nullptr);
    strip.rebuild();
    EXPECT_TRUE(strip.laps().empty());
    EXPECT_FALSE(strip.buildContextMenu());
    strip.setLogContext(&m_context);
    strip.rebuild();
    EXPECT_EQ(strip.laps().size(), 5u);

    // The context going away is forgotten.
    strip.handle(events::ContextDestroyed{});
    EXPECT_EQ(strip.logContext(), nullptr);
    strip.rebuild();
    EXPECT_TRUE(strip.laps().empty());
}

TEST_F(StripFixture, HitTestAndHover)
{
    SegmentStrip& strip = makeStrip(SegmentStrip::ShowLaps);
    const SegmentStrip::Item& lap1 = strip.laps()[1];
    const SegmentStrip::Item& lap4 = strip.laps()[4];
    struct Row {
        int x;
        int index;
    };
    const Row rows[] = {
        {kStripLeft - 1, -1}, {kStripLeft, 0},  {lap1.x0 - 1, 0},
        {lap1.x0, 1},         {lap1.x1 - 1, 1}, {lap1.x1, 2},
        {lap4.x1 - 1, 4},     {lap4.x1, -1},    {kStripWidth - kStripRight + 1, -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(strip.hitTest(strip.laps(), row.x), row.index) << "x = " << row.x;

    // Laps row only: it fills the height; y = h belongs to the (empty) segments row and hovers nothing.
    sendMouse(wxEVT_MOTION, lap1.x0 + 3, kStripHeight - 1);
    EXPECT_EQ(strip.hoverRow(), 0);
    EXPECT_EQ(strip.hoverIndex(), 1);
    sendMouse(wxEVT_MOTION, lap1.x0 + 3, kStripHeight);
    EXPECT_EQ(strip.hoverRow(), 1);
    EXPECT_EQ(strip.hoverIndex(), -1);
    // Outside the height: no row, index kept.
    sendMouse(wxEVT_MOTION, lap1.x0 + 3, 5);
    sendMouse(wxEVT_MOTION, lap1.x0 + 3, -1);
    EXPECT_EQ(strip.hoverRow(), -1);
    EXPECT_EQ(strip.hoverIndex(), 1);
    sendMouse(wxEVT_MOTION, lap1.x0 + 3, 5);
    sendMouse(wxEVT_LEAVE_WINDOW, lap1.x0 + 3, 5);
    EXPECT_EQ(strip.hoverRow(), -1);

    // Both rows: the lower half is the segments row.
    strip.setShowSegments(true);
    sendMouse(wxEVT_MOTION, lap1.x0 + 3, kStripHeight / 2 - 1);
    EXPECT_EQ(strip.hoverRow(), 0);
    sendMouse(wxEVT_MOTION, lap1.x0 + 3, kStripHeight / 2);
    EXPECT_EQ(strip.hoverRow(), 1);
    // Neither row.
    strip.setShowLaps(false);
    strip.setShowSegments(false);
    sendMouse(wxEVT_MOTION, lap1.x0 + 3, 5);
    EXPECT_EQ(strip.hoverRow(), -1);
}

TEST_F(StripFixture, MinimumHeightFollowsTheRows)
{
    SegmentStrip& strip = makeStrip(0);
    const int t = quor::gui::wx::DefaultTextHeight();
    EXPECT_EQ(strip.GetMinSize(), wxSize(1, 0));
    strip.setShowLaps(true);
    EXPECT_EQ(strip.GetMinSize(), wxSize(1, t + t / 6));
    strip.setShowSegments(true);
    EXPECT_EQ(strip.GetMinSize(), wxSize(1, 2 * (t + t / 6)));
    EXPECT_EQ(strip.flags(), SegmentStrip::ShowLaps | SegmentStrip::ShowSegments);
}

TEST_F(StripFixture, ClicksAndDoubleClicks)
{
    struct Case {
        int flags;
        std::vector<std::string> afterClick;
        std::vector<std::string> afterDoubleClick;
    };
    const Case cases[] = {
        {SegmentStrip::ShowLaps, {"range 1"}, {"range 1", "lap 1"}},
        // With PassClick a single click is the ruler's (its click signal), a double click still selects.
        {SegmentStrip::ShowLaps | SegmentStrip::PassClick, {"value"}, {"range 1", "lap 1"}},
    };
    for (const Case& c : cases) {
        SegmentStrip& strip = makeStrip(c.flags);
        std::vector<std::string> log;
        strip.rangeSelected.connect([&](RangeVariant& range) {
            log.push_back(std::get<TimeRange>(range) == TimeRange{2 * kStripSecond, 4'500'000'000} ? "range 1"
                                                                                                   : "range ?");
        });
        strip.lapActivated.connect([&](int lap) { log.push_back("lap " + std::to_string(lap)); });
        strip.valueClicked.connect([&](AxisValue&) { log.push_back("value"); });
        const wxPoint p = lapCentre(1);
        sendMouse(wxEVT_MOTION, p.x, p.y);
        sendMouse(wxEVT_LEFT_DOWN, p.x, p.y);
        quor::gui::wx::DragEventHandler::instance().end(true);
        EXPECT_EQ(log, c.afterClick) << c.flags;
        log.clear();
        sendMouse(wxEVT_LEFT_DCLICK, p.x, p.y);
        EXPECT_EQ(log, c.afterDoubleClick) << c.flags;

        // Between boxes (left margin) nothing is hovered: a double click does nothing.
        log.clear();
        sendMouse(wxEVT_MOTION, kStripLeft - 2, p.y);
        sendMouse(wxEVT_LEFT_DCLICK, kStripLeft - 2, p.y);
        EXPECT_TRUE(log.empty());
    }
}

TEST_F(StripFixture, MenuCommands)
{
    SegmentStrip& strip = makeStrip(57);
    const wxPoint p = lapCentre(3);
    sendMouse(wxEVT_MOTION, p.x, p.y);
    std::unique_ptr<quor::gui::wx::MenuPopup> menu = strip.buildContextMenu();
    ASSERT_TRUE(menu);
    std::vector<quor::String> texts;
    auto run = [&](const wchar_t* text) {
        for (wxMenuItem* item : menu->GetMenuItems())
            if (auto* ours = dynamic_cast<quor::gui::wx::MenuItem*>(item); ours && ours->GetItemLabelText() == text) {
                ASSERT_TRUE(ours->function());
                ours->function()();
                return;
            }
        ADD_FAILURE() << quor::String(text);
    };
    for (wxMenuItem* item : menu->GetMenuItems())
        if (!item->IsSeparator())
            texts.push_back(item->GetItemLabelText());
    EXPECT_EQ(texts, (std::vector<quor::String>{L"Lap 3", L"Set as Main Layer", L"Zoom", L"Select"}));

    const TimeRange lap3{6 * kStripSecond, 9 * kStripSecond};
    run(L"Zoom");
    EXPECT_EQ(m_context.viewRange(kPlotTime), RangeVariant(lap3));
    run(L"Select");
    EXPECT_EQ(m_context.selectionRange(kPlotTime), RangeVariant(lap3));
    run(L"Set as Main Layer");
    ASSERT_TRUE(m_context.layers().mainLayer());
    EXPECT_EQ(m_context.layers().mainLayer()->lap(), 3);

    // The menu outlives the strip's context: its commands then do nothing.
    strip.setLogContext(nullptr);
    run(L"Zoom");
    EXPECT_EQ(m_context.viewRange(kPlotTime), RangeVariant(lap3));
}

TEST_F(StripFixture, DraggingTheEdgesOfTheViewBox)
{
    SegmentStrip& strip = makeStrip(57);
    m_context.setViewRange(TimeRange{3 * kStripSecond, 5 * kStripSecond});
    render();
    const wxRect box = strip.viewBox();
    ASSERT_GT(box.width, 0);
    EXPECT_EQ(box.x, strip.pixelOfMarker(AxisValue::fromTime(3 * kStripSecond)));
    EXPECT_EQ(box.GetRight(), strip.pixelOfMarker(AxisValue::fromTime(5 * kStripSecond)));

    // The edge zones are 7 pixels wide around each edge.
    const int y = kStripHeight / 2;
    const std::pair<int, int> zones[] = {
        {box.x - 4, -1},         {box.x - 3, 0},          {box.x + 3, 0},           {box.x + 4, -1},
        {box.GetRight() - 3, 1}, {box.GetRight() + 3, 1}, {box.GetRight() + 4, -1},
    };
    for (const auto& [x, edge] : zones) {
        sendMouse(wxEVT_MOTION, x, y);
        EXPECT_EQ(strip.dragEdge(), edge) << "x = " << x;
    }

    auto dragTo = [&](int edge, int x) {
        sendMouse(wxEVT_MOTION, edge == 0 ? box.x : box.GetRight(), y);
        ASSERT_EQ(strip.dragEdge(), edge);
        quor::gui::wx::DragInfo info;
        info.position = strip.ClientToScreen(wxPoint(x, y));
        strip.onDragMove(info);
    };
    auto viewTime = [&] { return std::get<TimeRange>(m_context.viewRange(kPlotTime)); };
    const int64_t viewEnd = 5 * kStripSecond;

    // Left edge: the value of the pixel right of the mouse.
    dragTo(0, box.x - 50);
    EXPECT_EQ(viewTime(), (TimeRange{strip.valueAtPixel(box.x - 50 + 1 - kStripLeft).time(), viewEnd}));
    // It stops at the box's right edge pixel, however far right the mouse goes.
    render();
    const wxRect wide = strip.viewBox();
    sendMouse(wxEVT_MOTION, wide.x, y);
    quor::gui::wx::DragInfo info;
    info.position = strip.ClientToScreen(wxPoint(wide.GetRight() + 100, y));
    strip.onDragMove(info);
    EXPECT_EQ(viewTime().start, strip.valueAtPixel(wide.x + wide.width - 2 + 1 - kStripLeft).time());
    EXPECT_LE(viewTime().start, viewEnd);

    // Right edge: at least two pixels right of the box's left edge.
    m_context.setViewRange(TimeRange{3 * kStripSecond, 5 * kStripSecond});
    render();
    sendMouse(wxEVT_MOTION, strip.viewBox().GetRight(), y);
    ASSERT_EQ(strip.dragEdge(), 1);
    info.position = strip.ClientToScreen(wxPoint(0, y));
    strip.onDragMove(info);
    EXPECT_EQ(viewTime(), (TimeRange{3 * kStripSecond, strip.valueAtPixel(box.x + 1 + 1 - kStripLeft).time()}));
    EXPECT_GT(viewTime().end, viewTime().start);
}

TEST_F(StripFixture, PaintedColours)
{
    SegmentStrip& strip = makeStrip(SegmentStrip::ShowLaps | SegmentStrip::ShowCursor);
    const wxColour background = strip.effectiveBackgroundColour();
    // Columns just inside each box, clear of the centred labels.
    auto boxColumn = [&](int lap) { return std::max(strip.laps()[size_t(lap)].x0, kStripLeft) + 3; };
    const int y = kStripHeight - 4;

    // Whole log as main layer: every box has the background.
    wxImage image = render();
    for (int lap = 0; lap < 5; ++lap)
        EXPECT_EQ(stripText(stripPixel(image, boxColumn(lap), y)), stripText(background)) << lap;

    // One lap as main layer: the others are 5 % darker; the hovered box 10 %.
    m_context.layers().setMainLayer(m_log.get(), 1);
    const wxPoint hover = lapCentre(3);
    sendMouse(wxEVT_MOTION, hover.x, hover.y);
    image = render();
    EXPECT_EQ(stripText(stripPixel(image, boxColumn(1), y)), stripText(background));
    EXPECT_EQ(stripText(stripPixel(image, boxColumn(2), y)), stripText(stripDarker(background, 0.05)));
    EXPECT_EQ(stripText(stripPixel(image, boxColumn(3), y)), stripText(stripDarker(background, 0.1)));

    // Only the laps row: no separator across the middle.
    EXPECT_EQ(stripText(stripPixel(image, boxColumn(1), kStripHeight / 2)), stripText(background));

    // The cursor: a line at its pixel in the cursor colour, from top to bottom.
    LogCursor cursor;
    cursor.valid = kTimeValid;
    cursor.time = 5 * kStripSecond;
    m_context.setCursor(cursor);
    image = render();
    const int cx = strip.pixelOfMarker(AxisValue::fromTime(5 * kStripSecond));
    const wxColour cursorColour = quor::gui::wx::SmartColour::parse(L"Preferences/GraphCursor").toWxColour();
    for (int row : {1, kStripHeight / 2, kStripHeight - 2})
        EXPECT_EQ(stripText(stripPixel(image, cx, row)), stripText(cursorColour)) << row;
}

TEST_F(StripFixture, ViewBoxAndSelection)
{
    SegmentStrip& strip = makeStrip(57);
    m_context.layers().setMainLayer(m_log.get(), -1);
    const wxColour background = strip.effectiveBackgroundColour();
    m_context.setViewRange(TimeRange{3 * kStripSecond, 5 * kStripSecond});
    m_context.setSelectionTime(TimeRange{7'200'000'000, 8'000'000'000});
    const wxImage image = render();

    // The view box: a red outline, nothing filled.
    const wxRect box = strip.viewBox();
    ASSERT_GT(box.width, 2);
    const int y = kStripHeight - 4;
    EXPECT_EQ(stripText(stripPixel(image, box.x, y)), "170,0,0");
    EXPECT_EQ(stripText(stripPixel(image, box.GetRight(), y)), "170,0,0");
    EXPECT_EQ(stripText(stripPixel(image, box.x + 2, kStripHeight - 1)), "170,0,0");

    // The selection: columns blended with the highlight at 64 / 255; the column after it is not.
    const int s0 = strip.pixelOfMarker(AxisValue::fromTime(7'200'000'000));
    const int s1 = strip.pixelOfMarker(AxisValue::fromTime(8'000'000'000));
    const wxColour highlight = quor::gui::wx::SmartColour::parse(L"Preferences/GraphLaneHighlight").toWxColour();
    auto blend = [](int below, int over) { return (below * (255 - 64) + over * 64) / 255; };
    const wxColour expected(blend(background.Red(), highlight.Red()), blend(background.Green(), highlight.Green()),
                            blend(background.Blue(), highlight.Blue()));
    EXPECT_EQ(stripText(stripPixel(image, s0 + 2, y)), stripText(expected));
    EXPECT_EQ(stripText(stripPixel(image, s1 - 1, y)), stripText(expected));
    EXPECT_EQ(stripText(stripPixel(image, s1 + 1, y)), stripText(background));

    // With TELVIO_SHOTS set, pictures of this strip and of the log view's form (laps and segments rows, lap 2 as
    // main layer) go to that folder.
    if (const char* folder = std::getenv("TELVIO_SHOTS")) {
        image.SaveFile((std::filesystem::path(folder) / "g22-strip-lapstrip.png").string(), wxBITMAP_TYPE_PNG);
        m_context.layers().setMainLayer(m_log.get(), 2);
        SegmentStrip& view = makeStrip(SegmentStrip::ShowLaps | SegmentStrip::ShowSegments | SegmentStrip::PassClick,
                                       TimeRange{kStripSecond, 9 * kStripSecond});
        view.SetSize(0, 0, kStripWidth, 2 * kStripHeight);
        render().SaveFile((std::filesystem::path(folder) / "g22-strip-view.png").string(), wxBITMAP_TYPE_PNG);
    }
}

TEST_F(StripFixture, EdgeDragWithTheRealMouse)
{
    // Pressed on the left edge of the view box, the mouse leaves the edge's zone at once: the drag keeps moving that
    // edge until the release, and no ruler drag (hidden pointer, click signal) happens.
    SegmentStrip& strip = makeStrip(57);
    m_context.setViewRange(TimeRange{3 * kStripSecond, 5 * kStripSecond});
    render();
    const wxRect box = strip.viewBox();
    ASSERT_GT(box.width, 0);
    int clicks = 0;
    strip.valueClicked.connect([&](AxisValue&) { ++clicks; });
    quor::gui::wx::DragEventHandler& machine = quor::gui::wx::DragEventHandler::instance();

    wxUIActionSimulator input;
    const wxPoint press = strip.ClientToScreen(wxPoint(box.x, kStripHeight / 2));
    input.MouseMove(press);
    ASSERT_TRUE(quor::test::pumpUntil([&] { return wxGetMousePosition() == press && strip.dragEdge() == 0; }));
    input.MouseDown();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return machine.isDragging(&strip); }));
    for (int step = 1; step <= 8; ++step) {
        input.MouseMove(press - wxPoint(5 * step, 0));
        ASSERT_TRUE(quor::test::pumpUntil([&] { return wxGetMousePosition() == press - wxPoint(5 * step, 0); }));
        quor::test::pumpFor(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(quor::test::pumpUntil([&] {
        return std::get<TimeRange>(m_context.viewRange(kPlotTime)).start ==
               strip.valueAtPixel(box.x - 40 + 1 - kStripLeft).time();
    })) << std::get<TimeRange>(m_context.viewRange(kPlotTime)).start;
    EXPECT_EQ(strip.dragEdge(), 0) << "the edge stays taken while the drag runs";
    input.MouseUp();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return !machine.isActive(); }));
    EXPECT_EQ(std::get<TimeRange>(m_context.viewRange(kPlotTime)).end, 5 * kStripSecond);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(strip.isPointerHidden());
}
