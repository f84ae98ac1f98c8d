// Lanes and their traces: the workspace form and its damaged values, channels added and removed, the vertical range
// with zoom and fit, and the change notification of configuration edits.
#include "views/traces/LogLane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/archive/ArchiveXml.h"
#include "core/tests/support/CapturedLog.h"
#include "gui/grid/ZoomScrollBar.h"
#include "views/layers/Layers.h"
#include "views/tests/traces/TraceTestSupport.h"
#include "views/traces/LogTracePanel.h"

namespace log_lane_test {

using namespace zel;
using quor::String;
using zel::test::traces::ManualTraceLoader;
using zel::test::traces::TestPanelHost;
using zel::test::traces::TraceContext;

class LogLaneFixture : public testing::Test {
protected:
    void SetUp() override
    {
        if (!quor::test::haveGui())
            GTEST_SKIP() << "lanes live in a trace panel";
        context = std::make_unique<TraceContext>();
        log = context->m_logs.open(false);
        context->layers().setMainLayer(log.get(), -1);
        context->m_channels = std::make_unique<ChannelsModel>(context.get());
        ASSERT_TRUE(zel::test::traces::waitForSteadyKey(context->layers().layerAt(0), L"Speed"));
        host = std::make_unique<TestPanelHost>(context.get(), &loader);
        panel = new LogTracePanel(host.get(), 40);
        panel->SetSize(0, 0, 400, 300);
        lane = panel->addLane();
    }
    void TearDown() override
    {
        host.reset();
        log.reset();
        context.reset();
    }

    String save(LogLane& from)
    {
        quor::ArchiveXml writing(quor::Archive::Saving);
        writing.beginElement(L"lane");
        from.serialize(writing);
        writing.endElement();
        String xml;
        writing.toString(xml);
        return xml;
    }
    void load(LogLane& into, const String& xml)
    {
        quor::ArchiveXml reading(quor::Archive::Loading);
        reading.fromString(xml);
        ASSERT_TRUE(reading.beginElement(L"lane")) << xml;
        into.serialize(reading);
        reading.endElement();
    }

    ManualTraceLoader loader;
    std::unique_ptr<TraceContext> context;
    LogFilePtr log;
    std::unique_ptr<TestPanelHost> host;
    LogTracePanel* panel = nullptr;
    LogLane* lane = nullptr;
};

TEST_F(LogLaneFixture, WorkspaceFormRoundTrips)
{
    LogTraceInfoConfig laneConfig;
    laneConfig.vzoom = 0.5;
    laneConfig.voffset = 0.25;
    laneConfig.showLegend = false;
    laneConfig.showLayerLegend = false;
    laneConfig.showDeltaLegend = true;
    laneConfig.multiAxis = false;
    laneConfig.autoMinMax = false;
    laneConfig.userMinimum = -5;
    laneConfig.userMaximum = 12.5;
    lane->applyConfig(laneConfig);
    lane->setLayoutProportion(2.5);
    LogTraceInfoConfig speed;
    speed.channelName = L"Speed";
    speed.autoMinMax = false;
    speed.userMinimum = 1;
    speed.userMaximum = 99;
    speed.percentMul = 50;
    speed.percentOffset = 25;
    speed.drawAlarms = false;
    speed.drawAxis = false;
    speed.axisColumn = 2;
    speed.colourOverride = true;
    speed.userColour = quor::gui::wx::SmartColour(quor::Rgba8{255, 0, 0, 255});
    lane->addTrace(speed);
    LogTraceInfoConfig distance;
    distance.channelName = L"Distance";
    lane->addTrace(distance);

    const String xml = save(*lane);
    LogLane* back = panel->addLane();
    load(*back, xml);
    EXPECT_EQ(back->layoutProportion(), 2.5);
    EXPECT_EQ(back->vzoom(), 0.5);
    EXPECT_EQ(back->voffset(), 0.25);
    ASSERT_NE(back->slider(), nullptr);
    EXPECT_EQ(back->slider()->zoom(), 0.5) << "the slider takes the stored zoom";
    EXPECT_FALSE(back->showLegend());
    EXPECT_FALSE(back->showLayerLegend());
    EXPECT_TRUE(back->showDeltaLegend());
    EXPECT_FALSE(back->multiAxis());
    EXPECT_FALSE(back->autoMinMax());
    EXPECT_EQ(back->userMinimum(), -5);
    EXPECT_EQ(back->userMaximum(), 12.5);
    ASSERT_EQ(back->traceCount(), 2u);
    const LogTraceInfoConfig& read = back->traceAt(0)->config();
    EXPECT_EQ(read.channelName, L"Speed");
    EXPECT_EQ(read.nodeKind, 0);
    EXPECT_FALSE(read.autoMinMax);
    EXPECT_EQ(read.userMinimum, 1);
    EXPECT_EQ(read.userMaximum, 99);
    EXPECT_EQ(read.percentMul, 50);
    EXPECT_EQ(read.percentOffset, 25);
    EXPECT_FALSE(read.drawAlarms);
    EXPECT_TRUE(read.drawAlarmBounds);
    EXPECT_FALSE(read.drawAxis);
    EXPECT_EQ(read.axisColumn, 2);
    EXPECT_TRUE(read.colourOverride);
    EXPECT_EQ(read.userColour.value(), (quor::Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(read.ownerLane.get(), back);
    EXPECT_EQ(read.ownerTrace.get(), back->traceAt(0));
    EXPECT_EQ(back->traceAt(1)->config().channelName, L"Distance");
    EXPECT_EQ(back->traceAt(0)->layerPlotCount(), 1u) << "one plot state per layer";
    EXPECT_EQ(save(*back), xml);
}

TEST_F(LogLaneFixture, DamagedValuesReadAsDefaultsWithAWarning)
{
    struct Case {
        const wchar_t* xml;
        const char* key;
        double proportion, vzoom, voffset, userMinimum, userMaximum, percentMul;
    } cases[] = {
        {L"<layout_proportion>0</layout_proportion>", "layout_proportion", 1, 1, 0, 0, 1, 100},
        {L"<layout_proportion>-2</layout_proportion>", "layout_proportion", 1, 1, 0, 0, 1, 100},
        {L"<layout_proportion>nan</layout_proportion>", "layout_proportion", 1, 1, 0, 0, 1, 100},
        {L"<vzoom>0</vzoom><voffset>0.5</voffset>", "vzoom", 1, 1, 0.5, 0, 1, 100},
        {L"<vzoom>-1</vzoom>", "vzoom", 1, 1, 0, 0, 1, 100},
        {L"<vzoom>inf</vzoom>", "vzoom", 1, 1, 0, 0, 1, 100},
        {L"<voffset>nan</voffset>", "voffset", 1, 1, 0, 0, 1, 100},
        {L"<voffset>3</voffset>", "voffset", 1, 1, 0, 0, 1, 100},
        {L"<user_minimum>nan</user_minimum><user_maximum>7</user_maximum>", "user_minimum", 1, 1, 0, 0, 7, 100},
        {L"<trace><channel>Speed</channel><percent_mul>nan</percent_mul></trace>", "percent_mul", 1, 1, 0, 0, 1, 100},
    };
    for (const Case& c : cases) {
        quor::test::CapturedLog captured;
        LogLane* damaged = panel->addLane();
        load(*damaged, String(L"<lane>") + c.xml + L"</lane>");
        EXPECT_EQ(damaged->layoutProportion(), c.proportion) << c.key;
        EXPECT_EQ(damaged->vzoom(), c.vzoom) << c.key;
        EXPECT_EQ(damaged->voffset(), c.voffset) << c.key;
        EXPECT_EQ(damaged->userMinimum(), c.userMinimum) << c.key;
        EXPECT_EQ(damaged->userMaximum(), c.userMaximum) << c.key;
        if (damaged->traceCount() > 0) {
            EXPECT_EQ(damaged->traceAt(0)->config().percentMul, c.percentMul) << c.key;
        }
        size_t warnings = 0;
        for (const std::string& line : captured.levelTexts()) {
            if (line.find(c.key) != std::string::npos)
                ++warnings;
        }
        EXPECT_EQ(warnings, 1u) << c.key;
    }
}

TEST_F(LogLaneFixture, StoredTracesOfUnknownOrMissingChannels)
{
    quor::test::CapturedLog captured;
    LogLane* read = panel->addLane();
    load(*read, L"<lane><trace><channel>Nope</channel></trace><trace><minimum>3</minimum></trace>"
                L"<trace><channel>Speed</channel></trace></lane>");
    ASSERT_EQ(read->traceCount(), 2u) << "the trace without a channel is dropped";
    EXPECT_EQ(read->traceAt(0)->config().channelName, L"Nope") << "kept for a log that may have it";
    EXPECT_EQ(read->traceAt(1)->config().channelName, L"Speed");
    std::vector<std::string> warnings;
    for (const std::string& line : captured.levelTexts()) {
        if (line.find("Log view") != std::string::npos)
            warnings.push_back(line);
    }
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("Nope"), std::string::npos);
    EXPECT_NE(warnings[1].find("without a channel"), std::string::npos);
}

TEST_F(LogLaneFixture, ChannelsAddedAndRemoved)
{
    EXPECT_TRUE(lane->addChannel(L"Speed"));
    EXPECT_FALSE(lane->addChannel(L"Speed")) << "already shown";
    EXPECT_FALSE(lane->addChannel(L"NoSuchChannel")) << "not in the channels model";
    EXPECT_TRUE(lane->addChannel(L"Distance"));
    ASSERT_EQ(lane->traceCount(), 2u);
    EXPECT_EQ(lane->traceIndex(lane->traceAt(1)), 1);
    EXPECT_EQ(lane->traceIndex(nullptr), -1);

    std::vector<String> names{L"Distance"};
    lane->channelNames(names);
    EXPECT_EQ(names, (std::vector<String>{L"Distance", L"Speed"}));
    EXPECT_TRUE(lane->renameChannel(L"Speed", L"Pace"));
    EXPECT_FALSE(lane->renameChannel(L"Speed", L"Pace"));
    EXPECT_TRUE(lane->hasChannelName(L"Pace"));

    const int changes = host->changes;
    lane->removeChannel(L"NoSuchChannel");
    EXPECT_EQ(host->changes, changes) << "nothing removed, no change signal";
    lane->keepOnlyChannel(L"Distance");
    EXPECT_EQ(lane->traceCount(), 1u);
    EXPECT_EQ(host->changes, changes + 1);
    lane->keepOnlyChannel(L"NotShown");
    EXPECT_EQ(lane->traceCount(), 0u) << "every trace of another channel goes";
}

TEST_F(LogLaneFixture, ZoomFitAndChangeNotification)
{
    // The visible part is vzoom of the span, starting (1 - voffset) of the rest above the minimum.
    LogTraceInfoConfig config;
    config.autoMinMax = false;
    config.userMinimum = 0;
    config.userMaximum = 100;
    config.vzoom = 0.25;
    config.voffset = 1;
    int laneSignals = 0;
    panel->laneChanged().connect([&](LogLane*) { ++laneSignals; });
    lane->applyConfig(config);
    EXPECT_EQ(laneSignals, 1) << "one notification for the whole configuration";
    double lo = 0;
    double hi = 0;
    EXPECT_DOUBLE_EQ(lane->visibleRange(lo, hi), 75);
    EXPECT_DOUBLE_EQ(lo, 0);
    EXPECT_DOUBLE_EQ(hi, 25);

    // A double click on the slider away from zoom 1 resets it.
    lane->onSliderDoubleClick();
    EXPECT_EQ(lane->vzoom(), 1);

    // Fitting to data that spans the base range: zoom 1, position 0. Fitting to [25, 75]: zoom 0.5, position 0.5.
    LogTraceInfoConfig trace;
    trace.channelName = L"Speed";
    lane->addTrace(trace);
    lane->setRect(wxRect(0, 0, 400, 300), 40);
    lane->requestPlots();
    ASSERT_FALSE(loader.entries.empty());
    loader.finish(loader.entries.size() - 1,
                  {TracePoint{makeColumnWord(0, false), 0}, TracePoint{makeColumnWord(1, false), 100}});
    lane->fitToData();
    EXPECT_EQ(lane->vzoom(), 1);
    EXPECT_EQ(lane->voffset(), 0);

    lane->setRect(wxRect(0, 0, 401, 300), 40);
    lane->requestPlots();
    loader.finish(loader.entries.size() - 1,
                  {TracePoint{makeColumnWord(0, false), 25}, TracePoint{makeColumnWord(1, false), 75}});
    lane->onSliderDoubleClick();
    EXPECT_DOUBLE_EQ(lane->vzoom(), 0.5) << "at zoom 1 a double click fits";
    EXPECT_DOUBLE_EQ(lane->voffset(), 0.5);
    EXPECT_DOUBLE_EQ(lane->visibleRange(lo, hi), 50);
    EXPECT_DOUBLE_EQ(lo, 25);
    EXPECT_DOUBLE_EQ(hi, 75);
}

TEST_F(LogLaneFixture, AppliedSettingsAreLimitedAsTheSliderLimitsThem)
{
    // With a slider and without one (a lane outside any panel), the same results.
    LogLanePtr detached(new LogLane(nullptr));
    ASSERT_EQ(detached->slider(), nullptr);
    const double nan = std::nan("");
    const struct {
        const char* name;
        double vzoom, voffset, userMinimum, userMaximum;
        double expectZoom, expectOffset, expectMinimum, expectMaximum;
    } table[] = {
        {"plain", 0.5, 0.25, -2, 8, 0.5, 0.25, -2, 8},
        {"zoom above 1", 3, 0.5, 0, 1, 1, 0.5, 0, 1},
        {"offset outside", 0.5, -1, 0, 1, 0.5, 0, 0, 1},
        {"NaN zoom keeps both", nan, 0.5, 0, 1, 0.4, 0.6, 0, 1},
        {"NaN bound keeps that bound", 0.4, 0.6, nan, 5, 0.4, 0.6, 1, 5},
    };
    for (LogLane* target : {lane, detached.get()}) {
        for (const auto& row : table) {
            // A known state first.
            LogTraceInfoConfig start;
            start.vzoom = 0.4;
            start.voffset = 0.6;
            start.autoMinMax = false;
            start.userMinimum = 1;
            start.userMaximum = 2;
            target->applyConfig(start);
            LogTraceInfoConfig config = start;
            config.vzoom = row.vzoom;
            config.voffset = row.voffset;
            config.userMinimum = row.userMinimum;
            config.userMaximum = row.userMaximum;
            target->applyConfig(config);
            const std::string where = std::string(row.name) + (target->slider() ? " (slider)" : " (no slider)");
            EXPECT_DOUBLE_EQ(target->vzoom(), row.expectZoom) << where;
            EXPECT_DOUBLE_EQ(target->voffset(), row.expectOffset) << where;
            EXPECT_EQ(target->userMinimum(), row.expectMinimum) << where;
            EXPECT_EQ(target->userMaximum(), row.expectMaximum) << where;
        }
    }
}

TEST_F(LogLaneFixture, TraceColourPrecedence)
{
    LogTraceInfoConfig config;
    config.channelName = L"Speed";
    config.userColour = quor::gui::wx::SmartColour(quor::Rgba8{1, 2, 3, 255});
    LogTrace* trace = lane->addTrace(config);
    ChannelsModel& channels = *context->m_channels;
    Layers& layers = context->layers();

    // Neither a global channel colour nor an own colour: the main layer's colour for the trace's position.
    EXPECT_EQ(trace->colour(0, 0), layers.colourValue(0, 0, &context->m_palette));
    EXPECT_EQ(trace->colour(2, 0), layers.colourValue(2, 0, &context->m_palette));

    // The trace's own colour.
    config.colourOverride = true;
    trace->setConfig(config);
    EXPECT_EQ(trace->colour(0, 0), (quor::Rgba8{1, 2, 3, 255}));
    EXPECT_EQ(trace->smartColour(0).value(), (quor::Rgba8{1, 2, 3, 255}));

    // The channel's global colour wins over both.
    channels.setChannelColour(L"Speed", quor::gui::wx::SmartColour(quor::Rgba8{200, 100, 50, 255}));
    channels.setColourOverride(L"Speed", true);
    trace->refreshChannelColour();
    EXPECT_TRUE(trace->config().channelHasColour);
    EXPECT_EQ(trace->colour(0, 0), (quor::Rgba8{200, 100, 50, 255}));
    channels.setColourOverride(L"Speed", false);
    trace->refreshChannelColour();
    EXPECT_EQ(trace->colour(0, 0), (quor::Rgba8{1, 2, 3, 255}));
}

} // namespace log_lane_test
