// The trace panel over a generated log with the plotting pool: traces drawn in their colours at the rows their
// signal gives, gaps left empty, the loading text only while plots are pending, the cursor line refreshed as two
// thin strips, and the lane list and its layout.
#include "views/traces/LogTracePanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/image.h>

#include "core/text/CodePage.h"
#include "logdata/tests/support/QloTestWriter.h"
#include "units/tests/support/ThemeTestSupport.h"
#include "views/layers/Layers.h"
#include "views/tests/traces/TraceTestSupport.h"

namespace trace_panel_test {

using namespace zel;
using zel::test::qloChannelXml;
using zel::test::QloTestBlock;
using zel::test::QloTestChannel;
using zel::test::QloTestFile;
using zel::test::layers::floatBits;
using zel::test::traces::PoolTraceLoader;
using zel::test::traces::TestPanelHost;
using zel::test::traces::TraceContext;

constexpr int kRecords = 1000; // 10 s at 100 samples a second
constexpr int kLateStart = 300;

double waveValue(int i)
{
    return 50 + 40 * std::sin(2 * std::numbers::pi * i / 500.0);
}
double lateValue(int i)
{
    return 20 + 0.05 * i;
}

// A float channel of records first to kRecords - 1 at 100 a second: at a fixed rate from the start, or with a
// time (tick) per record when it starts later.
QloTestChannel floatChannel(const std::string& stem, const std::u16string& name, int first, double (*value)(int))
{
    QloTestChannel channel;
    channel.stem = stem;
    channel.valueType = quorcom::Var::Float;
    channel.offsetWidth = first == 0 ? 0 : 2;
    channel.tickDenominator = 100;
    channel.description = qloChannelXml(u"SRC", {{name, u"", -1, u""}});
    QloTestBlock block;
    for (int i = first; i < kRecords; ++i)
        block.records.push_back({uint64_t(i), floatBits(float(value(i)))});
    channel.blocks.push_back(block);
    return channel;
}

// A context with one loaded 10-second log: "Wave" from the start, "Late" from 3 s on.
class PanelContext : public TraceContext {
public:
    LogFilePtr openWaveLog()
    {
        const std::filesystem::path path = m_logs.folder / "wave.qlo";
        QloTestFile file;
        file.addChannel(floatChannel("s0", u"Wave", 0, waveValue));
        file.addChannel(floatChannel("s1", u"Late", kLateStart, lateValue));
        file.write(path);
        LogFilePtr log = m_logs.model->openLogFile(quor::String::fromMultiByte(quor::CP_UTF8, path.string()));
        log->open();
        quor::test::pumpUntil([&] { return log->isLoaded(); });
        layers().setMainLayer(log.get(), -1);
        m_channels = std::make_unique<ChannelsModel>(this);
        return log;
    }
};

LogTraceInfoConfig traceConfig(const quor::String& name, quor::Rgba8 colour)
{
    LogTraceInfoConfig config;
    config.channelName = name;
    config.autoMinMax = false;
    config.userMinimum = 0;
    config.userMaximum = 100;
    config.colourOverride = true;
    config.userColour = quor::gui::wx::SmartColour(colour);
    return config;
}

// Whether the pixel is the colour laid over the background at a coverage of at least minimum: anti-aliased strokes
// cover their pixels partly.
bool covered(const wxImage& image, int x, int y, quor::Rgba8 c, quor::Rgba8 background, double minimum)
{
    const double p[3] = {double(image.GetRed(x, y)) - background.red, double(image.GetGreen(x, y)) - background.green,
                         double(image.GetBlue(x, y)) - background.blue};
    const double d[3] = {double(c.red) - background.red, double(c.green) - background.green,
                         double(c.blue) - background.blue};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double t = (p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / dd;
    double residual = 0;
    for (int i = 0; i < 3; ++i)
        residual = std::max(residual, std::abs(p[i] - t * d[i]));
    return t >= minimum && residual <= 24;
}

bool near(const wxImage& image, int x, int y, quor::Rgba8 c, int tolerance)
{
    return std::abs(image.GetRed(x, y) - c.red) <= tolerance && std::abs(image.GetGreen(x, y) - c.green) <= tolerance &&
           std::abs(image.GetBlue(x, y) - c.blue) <= tolerance;
}

class TracePanelFixture : public testing::Test {
protected:
    void SetUp() override
    {
        if (!quor::test::haveGui())
            GTEST_SKIP() << "the panel is a window";
        quor::test::sharedThemes();
        context = std::make_unique<PanelContext>();
        loader = std::make_unique<PoolTraceLoader>();
        host = std::make_unique<TestPanelHost>(context.get(), loader.get());
        panel = new LogTracePanel(host.get(), 60);
        panel->SetSize(0, 0, 600, 400);
        loader->arrived.connect(panel, [this] { panel->plotResultsArrived(); });
    }
    void TearDown() override
    {
        if (loader)
            loader->shutdown();
        host.reset();
        loader.reset();
        log.reset();
        context.reset();
    }

    wxImage renderPanel()
    {
        wxBitmap bitmap(panel->GetClientSize().x, panel->GetClientSize().y, 24);
        wxMemoryDC dc(bitmap);
        panel->render(dc);
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }

    std::unique_ptr<PanelContext> context;
    std::unique_ptr<PoolTraceLoader> loader;
    std::unique_ptr<TestPanelHost> host;
    LogTracePanel* panel = nullptr;
    LogFilePtr log;
};

TEST_F(TracePanelFixture, TracesInTheirColoursAtTheRowsOfTheirSignal)
{
    log = context->openWaveLog();
    host->frame->Show();
    const quor::Rgba8 red{255, 0, 0, 255};
    const quor::Rgba8 blue{0, 0, 255, 255};
    LogLane* waveLane = panel->addLane();
    waveLane->addTrace(traceConfig(L"Wave", red));
    LogLane* lateLane = panel->addLane();
    lateLane->addTrace(traceConfig(L"Late", blue));
    host->options.showLegends = false;
    host->options.highlightNonPrimary = false;
    panel->redraw();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return panel->allPlotsDone(); }));
    const wxImage image = renderPanel();
    EXPECT_FALSE(waveLane->showedLoadingText());
    EXPECT_FALSE(lateLane->showedLoadingText());
    image.SaveFile(L"/work/shots/t22-panel-traces.png", wxBITMAP_TYPE_PNG);

    const quor::Rgba8 background = panel->backgroundColour().value();
    struct Trace {
        LogLane* lane;
        quor::Rgba8 colour;
        double (*value)(int);
        int from;
    } traces[] = {{waveLane, red, waveValue, 0}, {lateLane, blue, lateValue, kLateStart}};
    for (const Trace& t : traces) {
        const wxRect plot = t.lane->plotRect();
        const int width = plot.width;
        const double h = plot.height - 1;
        const std::vector<int64_t> bounds = timeBoundaries(0, 10'000'000'000, width);
        auto rowOf = [&](double v) { return plot.y + int(std::floor(h - h / 100.0 * v)); };
        int checked = 0;
        int gaps = 0;
        for (int c = 0; c < width; ++c) {
            // The samples of the column: 10 ms apart.
            const int first = int((bounds[size_t(c)] + 9'999'999) / 10'000'000);
            const int last = std::min(int((bounds[size_t(c) + 1] - 1) / 10'000'000), kRecords - 1);
            const int x = plot.x + c;
            if (last < t.from) {
                // A gap: nothing of this trace in the column.
                for (int y = plot.y; y < plot.GetBottom(); ++y)
                    ASSERT_FALSE(covered(image, x, y, t.colour, background, 0.1)) << "gap column " << c << " row " << y;
                ++gaps;
                continue;
            }
            double lo = 1e9;
            double hi = -1e9;
            for (int i = std::max(first, t.from); i <= last; ++i) {
                lo = std::min(lo, t.value(i));
                hi = std::max(hi, t.value(i));
            }
            // The polyline ends at the centre of the last column's pixel, which it covers only faintly.
            if (lo > hi || c == width - 1)
                continue;
            bool found = false;
            for (int y = rowOf(hi) - 2; y <= rowOf(lo) + 2 && !found; ++y)
                found = y >= 0 && y < image.GetHeight() && covered(image, x, y, t.colour, background, 0.2);
            EXPECT_TRUE(found) << "column " << c << " rows " << rowOf(hi) << " to " << rowOf(lo);
            ++checked;
        }
        EXPECT_GT(checked, width / 2);
        if (t.from > 0)
            EXPECT_GT(gaps, width / 4);
    }

    // Where a stroke covers a whole pixel, the pixel is the trace's own colour: (255, 0, 0) for red.
    const wxRect plot = waveLane->plotRect();
    int pureRed = 0;
    for (int y = plot.y; y <= plot.GetBottom(); ++y) {
        for (int x = plot.x; x < plot.GetRight(); ++x)
            pureRed += near(image, x, y, red, 0) ? 1 : 0;
    }
    EXPECT_GT(pureRed, plot.width / 4);
}

TEST_F(TracePanelFixture, AlarmsSelectionLimitLinesAndTheLegend)
{
    log = context->openWaveLog();
    host->frame->Show();
    LogLane* lane = panel->addLane();
    lane->addTrace(traceConfig(L"Wave", quor::Rgba8{255, 0, 0, 255}));
    ChannelLimits alarms;
    alarms.max = {true, 80, 0};
    context->m_channels->setAlarms(L"Wave", alarms);
    context->setSelection(TimeRange{2'000'000'000, 4'000'000'000});
    host->options.highlightNonPrimary = false;
    host->cursor = 150;
    panel->redraw();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return panel->allPlotsDone(); }));
    panel->repaintCanvas();
    const wxImage image = renderPanel();
    image.SaveFile(L"/work/shots/t22-panel-decorations.png", wxBITMAP_TYPE_PNG);

    const wxRect plot = lane->plotRect();
    const quor::Rgba8 background = panel->backgroundColour().value();
    auto columnOf = [&](double seconds) { return plot.x + int(seconds / 10.0 * plot.width); };
    auto tinted = [&](int x, int y) {
        return image.GetRed(x, y) != background.red || image.GetGreen(x, y) != background.green ||
               image.GetBlue(x, y) != background.blue;
    };
    // A row near the bottom that the wave (10 to 90 over 0 to 100) never reaches.
    const int freeRow = plot.GetBottom() - 3;
    int selected = 0;
    int plain = 0;
    for (int x = columnOf(2.2); x < columnOf(3.8); ++x)
        selected += tinted(x, freeRow) ? 1 : 0;
    for (int x = columnOf(4.2); x < columnOf(4.8); ++x)
        plain += tinted(x, freeRow) ? 1 : 0;
    EXPECT_GT(selected, (columnOf(3.8) - columnOf(2.2)) * 9 / 10) << "the selection band";
    EXPECT_LT(plain, (columnOf(4.8) - columnOf(4.2)) / 4) << "outside the selection only grid lines";
    // The wave is above 80 around 1.25 s: its columns are tinted over the whole height; around 3.75 s it is not.
    EXPECT_TRUE(tinted(columnOf(1.25), freeRow) && tinted(columnOf(1.25), plot.y + 2));
    EXPECT_FALSE(tinted(columnOf(4.5) + 1, plot.y + 2) && tinted(columnOf(4.5) + 2, plot.y + 2));
    // The limit line at 80 crosses the plot.
    const double h = plot.height - 1;
    const int limitRow = plot.y + int(std::lround(h - h / 100.0 * 80));
    EXPECT_TRUE(tinted(columnOf(4.5) + 1, limitRow) && tinted(columnOf(4.5) + 2, limitRow));

    // The legend: one entry at the plot's right, named after the channel.
    ASSERT_EQ(lane->legendEntries().size(), 1u);
    const LogLegendEntry& entry = lane->legendEntries()[0];
    EXPECT_EQ(entry.channelName, L"Wave");
    EXPECT_TRUE(plot.Contains(entry.hitRect)) << "the legend box lies inside the plot";
    EXPECT_GT(entry.hitRect.x, plot.x + plot.width / 2);
    EXPECT_EQ(panel->legendEntryAt(panel->ClientToScreen(entry.hitRect.GetPosition() + wxPoint(3, 3))), &entry);
    EXPECT_EQ(panel->legendEntryAt(panel->ClientToScreen(wxPoint(plot.x + 3, plot.y + 3))), nullptr);
}

TEST_F(TracePanelFixture, TheLoadingTextShowsOnlyWhilePlotsArePending)
{
    log = context->openWaveLog();
    // The log's background work would otherwise supersede the manual request below with a second one.
    ASSERT_TRUE(zel::test::traces::waitForSteadyKey(context->layers().layerAt(0), L"Wave"));
    zel::test::traces::ManualTraceLoader manual;
    TestPanelHost manualHost(context.get(), &manual);
    auto* manualPanel = new LogTracePanel(&manualHost, 60);
    manualPanel->SetSize(0, 0, 600, 400);
    LogLane* lane = manualPanel->addLane();
    lane->addTrace(traceConfig(L"Wave", quor::Rgba8{255, 0, 0, 255}));
    manualPanel->redraw();
    ASSERT_EQ(manual.entries.size(), 1u);

    wxBitmap bitmap(600, 400, 24);
    wxMemoryDC dc(bitmap);
    manualPanel->render(dc);
    EXPECT_TRUE(lane->showedLoadingText());
    EXPECT_FALSE(manualPanel->allPlotsDone());

    // Partial points: something to draw, the text goes.
    manual.publish(0, {TracePoint{0, 10}, TracePoint{1, 20}});
    manualPanel->repaintCanvas();
    manualPanel->render(dc);
    EXPECT_FALSE(lane->showedLoadingText());
    EXPECT_FALSE(manualPanel->allPlotsDone());

    manual.finish(0, {TracePoint{0, 10}});
    manualPanel->repaintCanvas();
    manualPanel->render(dc);
    EXPECT_FALSE(lane->showedLoadingText());
    EXPECT_TRUE(manualPanel->allPlotsDone());
    dc.SelectObject(wxNullBitmap);
}

TEST_F(TracePanelFixture, TheCursorLineRefreshesTwoThinStripsFromTheCachedPicture)
{
    LogLane* lane = panel->addLane();
    host->cursor = 100;
    wxImage image = renderPanel();
    const wxRect plot = lane->plotRect();
    const quor::Rgba8 cursor = quor::gui::wx::SmartColour::parse(L"Preferences/GraphCursor").value();
    EXPECT_TRUE(near(image, 60 + 100, plot.y + 20, cursor, 0));
    EXPECT_EQ(panel->cursorColumnDrawn(), 100);

    host->cursor = 300;
    panel->updateCursor();
    const std::vector<wxRect>& strips = panel->lastCursorRefresh();
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ(strips[0], wxRect(60 + 99, 0, 3, 400));
    EXPECT_EQ(strips[1], wxRect(60 + 299, 0, 3, 400));
    EXPECT_FALSE(panel->isBaseDirty()) << "a cursor move never redraws the base picture";
    image = renderPanel();
    EXPECT_FALSE(near(image, 60 + 100, plot.y + 20, cursor, 0));
    EXPECT_TRUE(near(image, 60 + 300, plot.y + 20, cursor, 0));

    // A cursor outside the view draws nothing and only the old strip is refreshed.
    host->cursor = 1000;
    panel->updateCursor();
    ASSERT_EQ(panel->lastCursorRefresh().size(), 1u);
    image = renderPanel();
    EXPECT_FALSE(near(image, 60 + 300, plot.y + 20, cursor, 0));
}

TEST_F(TracePanelFixture, LaneListAndLayout)
{
    int posted = 0;
    panel->lanesChanged().connect([&] { ++posted; });
    LogLane* a = panel->addLane();
    LogLane* c = panel->addLane();
    LogLane* b = panel->insertLaneBefore(c);
    c->setLayoutProportion(2);
    panel->layout();
    ASSERT_EQ(panel->laneCount(), 3u);
    EXPECT_EQ(panel->laneIndex(b), 1);
    struct Band {
        LogLane* lane;
        int top, height;
    } bands[] = {{a, 0, 100}, {b, 100, 100}, {c, 200, 200}};
    for (const Band& band : bands) {
        EXPECT_EQ(band.lane->laneRect(), wxRect(0, band.top, 600, band.height));
        EXPECT_EQ(band.lane->plotRect(), wxRect(60, band.top + 8, 540, band.height - 16));
    }
    EXPECT_EQ(panel->plotWidth(), 540);

    // Hit tests: plot rectangles, the gaps between them, the splitters.
    EXPECT_EQ(panel->laneAt(wxPoint(100, 150)), b);
    EXPECT_EQ(panel->laneAt(wxPoint(100, 102)), nullptr) << "in the gap";
    EXPECT_EQ(panel->insertionIndexAt(wxPoint(100, 3)), 0);
    EXPECT_EQ(panel->insertionIndexAt(wxPoint(100, 100)), 1);
    EXPECT_EQ(panel->insertionIndexAt(wxPoint(100, 150)), 3);
    EXPECT_EQ(panel->splitterIndexAt(wxPoint(100, 200)), 1);
    EXPECT_EQ(panel->splitterIndexAt(wxPoint(100, 150)), -1);
    EXPECT_EQ(panel->laneIndexAt(wxPoint(100, 500)), -1) << "outside the client area";

    // A lane 10 pixels high has a plot rectangle of zero height.
    a->setRect(wxRect(0, 0, 600, 10), 60);
    EXPECT_EQ(a->plotRect().height, 0);

    // Removing every lane leaves one new empty lane; the list changes are posted, not emitted.
    ASSERT_TRUE(quor::test::pumpUntil([&] { return posted == 3; }));
    const int before = posted;
    panel->removeLane(a);
    panel->removeLane(b);
    panel->removeLane(c);
    EXPECT_EQ(posted, before);
    ASSERT_EQ(panel->laneCount(), 1u);
    EXPECT_NE(panel->lane(0), nullptr);
    EXPECT_EQ(panel->lane(0)->traceCount(), 0u);
    quor::test::pumpUntil([&] { return posted >= before + 3; });
    EXPECT_EQ(posted, before + 3);
    EXPECT_GE(host->changes, 3);
}

TEST_F(TracePanelFixture, FlashOfAShownChannelOnly)
{
    log = context->openWaveLog();
    host->frame->Show();
    LogLane* lane = panel->addLane();
    lane->addTrace(traceConfig(L"Wave", quor::Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(panel->flashPhase(), 1) << "no flash running";
    panel->flashChannel(L"Wave");
    EXPECT_EQ(panel->flashChannelName(), L"Wave");
    EXPECT_GE(panel->flashPhase(), 0);
    EXPECT_LT(panel->flashPhase(), 1);
    // A channel that no lane shows stops the running flash.
    panel->flashChannel(L"Late");
    EXPECT_TRUE(panel->flashChannelName().empty());
    EXPECT_EQ(panel->flashPhase(), 1);
    // A flash ends by itself after 1.25 seconds.
    panel->flashChannel(L"Wave");
    EXPECT_TRUE(quor::test::pumpUntil([&] { return panel->flashChannelName().empty(); }));
}

// Points of a plot 540 columns wide, in values of 0 to 100.
std::vector<TracePoint> plotOf(double (*value)(int))
{
    std::vector<TracePoint> points;
    for (int c = 0; c < 540; ++c)
        points.push_back(TracePoint{makeColumnWord(c, false), value(c)});
    return points;
}

TEST_F(TracePanelFixture, ArrivalsRedrawOnlyTheLanesWhosePlotsChangedAndTheFinalPictureIsComplete)
{
    log = context->openWaveLog();
    for (const wchar_t* name : {L"Wave", L"Late"})
        ASSERT_TRUE(zel::test::traces::waitForSteadyKey(context->layers().layerAt(0), name));
    zel::test::traces::ManualTraceLoader manual;
    TestPanelHost manualHost(context.get(), &manual);
    manualHost.options.showLegends = false;
    manualHost.options.highlightNonPrimary = false;
    auto* manualPanel = new LogTracePanel(&manualHost, 60);
    manualPanel->SetSize(0, 0, 600, 360);
    const quor::Rgba8 colours[] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {0, 160, 0, 255}};
    const wchar_t* const names[] = {L"Wave", L"Late", L"Wave"};
    std::vector<LogLane*> lanes;
    for (int i = 0; i < 3; ++i) {
        lanes.push_back(manualPanel->addLane());
        lanes.back()->addTrace(traceConfig(names[i], colours[i]));
    }
    manualHost.frame->Show();
    manualPanel->redraw();
    ASSERT_EQ(manual.entries.size(), 3u);
    ASSERT_EQ(manualPanel->plotWidth(), 540);

    wxBitmap bitmap(600, 360, 24);
    auto render = [&] {
        wxMemoryDC dc(bitmap);
        manualPanel->render(dc);
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    };
    auto paints = [&] {
        std::vector<int> counts;
        for (LogLane* lane : lanes)
            counts.push_back(lane->pixelPaints());
        return counts;
    };
    // Taken before the drawing: the time since the panel's last drawing is then at most the time since this.
    const auto drawn = std::chrono::steady_clock::now();
    render();
    std::vector<int> expected = paints();

    // The first lane's plot ends: only its lane is drawn again, after the arrival interval (the whole picture is
    // never marked out of date by an arrival).
    manual.finish(0, plotOf([](int c) { return 10 + 80.0 * c / 539; }));
    manualPanel->plotResultsArrived();
    EXPECT_FALSE(manualPanel->isBaseDirty());
    EXPECT_TRUE(manualPanel->hasStaleLanes());
    if (std::chrono::steady_clock::now() - drawn < std::chrono::milliseconds(LogTracePanel::kArrivalIntervalMs - 10))
        EXPECT_TRUE(manualPanel->arrivalsWaiting()) << "an arrival right after a drawing waits for the interval";
    ASSERT_TRUE(quor::test::pumpUntil([&] { return !manualPanel->hasStaleLanes(); })) << "drawn by the panel's paint";
    ++expected[0];
    EXPECT_EQ(paints(), expected);

    // Partial points of the second lane change it; the same points handed out again do not.
    manual.publish(1, plotOf([](int c) { return c < 200 ? 50.0 : std::nan(""); }));
    manualPanel->plotResultsArrived();
    EXPECT_TRUE(lanes[1]->needsPaint());
    EXPECT_FALSE(lanes[0]->needsPaint());
    EXPECT_FALSE(lanes[2]->needsPaint());
    render();
    ++expected[1];
    EXPECT_EQ(paints(), expected);
    manualPanel->plotResultsArrived();
    EXPECT_FALSE(manualPanel->hasStaleLanes()) << "the same partial points again";

    // The last plots end: drawn at once, without waiting for the interval.
    manual.finish(1, plotOf([](int c) { return c < 300 ? 50.0 : std::nan(""); }));
    manual.finish(2, plotOf([](int c) { return 50 + 40 * std::sin(c / 40.0); }));
    manualPanel->plotResultsArrived();
    EXPECT_TRUE(manualPanel->allPlotsDone());
    EXPECT_FALSE(manualPanel->arrivalsWaiting()) << "the picture with the last plot comes at once";
    ASSERT_TRUE(quor::test::pumpUntil([&] { return !manualPanel->hasStaleLanes(); }));
    ++expected[1];
    ++expected[2];
    EXPECT_EQ(paints(), expected);

    // The picture built lane by lane is the picture drawn whole, and each lane shows its trace without the loading
    // text.
    const wxImage pieces = render();
    EXPECT_EQ(paints(), expected) << "nothing left to draw";
    manualPanel->repaintCanvas();
    const wxImage whole = render();
    int differing = 0;
    for (int y = 0; y < 360; ++y) {
        for (int x = 0; x < 600; ++x) {
            differing += pieces.GetRed(x, y) != whole.GetRed(x, y) || pieces.GetGreen(x, y) != whole.GetGreen(x, y) ||
                         pieces.GetBlue(x, y) != whole.GetBlue(x, y);
        }
    }
    EXPECT_EQ(differing, 0);
    const quor::Rgba8 background = manualPanel->backgroundColour().value();
    for (size_t i = 0; i < lanes.size(); ++i) {
        EXPECT_FALSE(lanes[i]->showedLoadingText());
        const wxRect plot = lanes[i]->plotRect();
        int columns = 0;
        for (int x = plot.x; x < plot.GetRight(); ++x) {
            bool found = false;
            for (int y = plot.y; y <= plot.GetBottom() && !found; ++y)
                found = covered(pieces, x, y, colours[i], background, 0.5);
            columns += found ? 1 : 0;
        }
        // The second trace has points in its first 300 columns only.
        EXPECT_GT(columns, i == 1 ? 250 : 500) << "lane " << i;
        if (i == 1)
            EXPECT_LT(columns, 310);
    }
    pieces.SaveFile(L"/work/shots/wait22-panel-arrivals.png", wxBITMAP_TYPE_PNG);
}

} // namespace trace_panel_test
