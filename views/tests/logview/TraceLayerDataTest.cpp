// The plot state of one trace on one layer over a loaded log, with a loader the test answers: when it asks again,
// what it shows while a new plot loads, which results it takes, and its value range and alarm columns.
#include "views/logview/TraceLayerData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "views/layers/ChannelProperties.h"
#include "views/layers/Layer.h"
#include "views/layers/Layers.h"
#include "views/tests/traces/TraceTestSupport.h"

namespace trace_layer_data_test {

using namespace zel;
using zel::test::traces::ManualTraceLoader;
using zel::test::traces::TraceContext;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TracePoint pt(int32_t column, double value, bool sample = false)
{
    return TracePoint{makeColumnWord(column, sample), value};
}

// Columns 0 to n - 1 valued by their column.
std::vector<TracePoint> ramp(int n)
{
    std::vector<TracePoint> points;
    for (int i = 0; i < n; ++i)
        points.push_back(pt(i, double(i)));
    return points;
}

class TraceLayerDataFixture : public testing::Test {
protected:
    void SetUp() override
    {
        if (!quor::test::haveGui())
            GTEST_SKIP() << "log files publish through the GUI thread's event loop";
        context = std::make_unique<TraceContext>();
        log = context->m_logs.open(false);
        context->layers().setMainLayer(log.get(), -1);
        ASSERT_TRUE(zel::test::traces::waitForSteadyKey(context->layers().layerAt(0), L"Speed"));
        data = std::make_unique<TraceLayerData>(&loader, context->layers().layerAt(0));
    }
    void TearDown() override
    {
        data.reset();
        log.reset();
        context.reset();
    }

    // Rows of a plot 100 high over [0, 100]: row = 100 - value.
    std::vector<TracePoint> rows(int width, const RangeVariant& range)
    {
        std::vector<TracePoint> out;
        complete = data->points(L"Speed", 100, width, out, 0, 100, range);
        return out;
    }

    ManualTraceLoader loader;
    std::unique_ptr<TraceContext> context;
    LogFilePtr log;
    std::unique_ptr<TraceLayerData> data;
    bool complete = false;
};

TEST(TraceLayerData, ValueToRowAndColumnWords)
{
    struct Case {
        double value, height, minimum, maximum, row;
    } cases[] = {
        {0, 100, 0, 100, 100}, {100, 100, 0, 100, 0}, {25, 100, 0, 100, 75}, {5, 10, 10, 0, 5}, {-10, 100, 0, 50, 120},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(valueToRow(c.value, c.height, c.minimum, c.maximum), c.row) << c.value;
    EXPECT_TRUE(std::isnan(valueToRow(kNaN, 100, 0, 1)));

    for (int32_t column : {-5, -1, 0, 1, 1999, 0x3fffffff}) {
        for (bool sample : {false, true}) {
            const TracePoint p{makeColumnWord(column, sample), 0};
            EXPECT_EQ(signedColumn(p), column);
            EXPECT_EQ(p.isSingleSample(), sample);
        }
    }
}

TEST(TraceLayerData, ReprojectionOfThePreviousPicture)
{
    struct Case {
        const char* name;
        RangeVariant previous;
        int previousWidth;
        RangeVariant range;
        int width;
        bool valid;
        double scale, shift;
    } cases[] = {
        {"same range, wider", TimeRange{0, 2'000'000'000}, 100, TimeRange{0, 2'000'000'000}, 200, true, 2, 0},
        {"zoom in by two", TimeRange{0, 2'000'000'000}, 100, TimeRange{0, 1'000'000'000}, 100, true, 2, 0},
        {"pan right by half", TimeRange{0, 2'000'000'000}, 100, TimeRange{1'000'000'000, 3'000'000'000}, 100, true, 1,
         -50},
        {"distance zoom out", DistanceRange{100, 200}, 50, DistanceRange{0, 400}, 100, true, 0.5, 25},
        {"kinds differ", TimeRange{0, 1}, 100, DistanceRange{0, 1}, 100, false, 0, 0},
        {"no previous width", TimeRange{0, 1}, 0, TimeRange{0, 2}, 100, false, 0, 0},
        {"empty new range", TimeRange{0, 10}, 100, TimeRange{5, 5}, 100, false, 0, 0},
    };
    for (const Case& c : cases) {
        TraceLayerData::Snapshot previous;
        previous.range = c.previous;
        previous.pixelWidth = c.previousWidth;
        double scale = -1;
        double shift = -1;
        ASSERT_EQ(TraceLayerData::reprojection(previous, c.range, c.width, scale, shift), c.valid) << c.name;
        if (!c.valid)
            continue;
        EXPECT_DOUBLE_EQ(scale, c.scale) << c.name;
        EXPECT_DOUBLE_EQ(shift, c.shift) << c.name;
    }
}

TEST_F(TraceLayerDataFixture, AsksOnceAndAgainOnlyWhenTheKeyChanges)
{
    const RangeVariant range = TimeRange{0, 4'000'000'000};
    rows(200, range);
    ASSERT_EQ(loader.entries.size(), 1u);
    const LogTraceRequest& request = loader.entries[0].request;
    EXPECT_EQ(request.pointCount, 200);
    EXPECT_EQ(request.range.kind, kPlotTime);
    EXPECT_EQ(request.range.timeEnd, 4'000'000'000);
    EXPECT_EQ(request.lapStart, 0);
    EXPECT_TRUE(request.channel);
    EXPECT_EQ(request.logFile.get(), log.get());
    EXPECT_TRUE(request.usePeakData) << "the setting defaults to on";
    EXPECT_FALSE(complete);
    EXPECT_TRUE(data->isLoading());

    // Repaints with the same width and range ask nothing, before and after the result.
    rows(200, range);
    loader.finish(0, ramp(200), 400);
    std::vector<TracePoint> out = rows(200, range);
    rows(200, range);
    EXPECT_EQ(loader.entries.size(), 1u);
    EXPECT_TRUE(complete);
    EXPECT_FALSE(data->isLoading());
    EXPECT_EQ(data->sampleCount(), 400u);
    ASSERT_EQ(out.size(), 200u);
    EXPECT_DOUBLE_EQ(out[30].value, 70);

    // Width, range, a layer offset: each asks again, and the ticket it replaces is cancelled.
    rows(201, range);
    rows(201, TimeRange{0, 5'000'000'000});
    context->layers().layerAt(0)->setOffset(LayerOffset{1'000'000, 0});
    rows(201, TimeRange{0, 5'000'000'000});
    ASSERT_EQ(loader.entries.size(), 4u);
    EXPECT_TRUE(loader.entries[1].future->isCancelled());
    EXPECT_TRUE(loader.entries[2].future->isCancelled());
    EXPECT_FALSE(loader.entries[3].future->isCancelled());
    EXPECT_EQ(loader.entries[3].request.alignment.timeOffset, 1'000'000);

    // A channel the log does not have asks nothing and draws nothing.
    std::vector<TracePoint> none;
    TraceLayerData missing(&loader, context->layers().layerAt(0));
    EXPECT_TRUE(missing.points(L"NoSuchChannel", 100, 200, none, 0, 100, range));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(loader.entries.size(), 4u);
}

TEST_F(TraceLayerDataFixture, TheRevisionCountsChangesOfWhatIsDrawnOnly)
{
    // Each step: what happens, then whether the revision moved.
    const RangeVariant range = TimeRange{0, 4'000'000'000};
    std::vector<TracePoint> partial = ramp(50);
    struct Step {
        const char* name;
        std::function<void()> act;
        bool changes;
    } steps[] = {
        {"the first request", [&] { rows(200, range); }, true},
        {"a repaint of the same key", [&] { rows(200, range); }, false},
        {"a collection without news", [&] { data->collectResults(); }, false},
        {"partial points",
         [&] {
             loader.publish(0, partial);
             data->collectResults();
         },
         true},
        {"the same partial points again", [&] { data->collectResults(); }, false},
        {"the same points in a new copy",
         [&] {
             loader.publish(0, ramp(50));
             data->collectResults();
         },
         false},
        {"more partial points",
         [&] {
             loader.publish(0, ramp(80));
             data->collectResults();
         },
         true},
        {"the final points",
         [&] {
             loader.finish(0, ramp(200), 400);
             data->collectResults();
         },
         true},
        {"taken already", [&] { data->collectResults(); }, false},
        {"a wider plot", [&] { rows(240, range); }, true},
    };
    uint64_t before = data->revision();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(data->revision() != before, step.changes);
        before = data->revision();
    }
}

TEST_F(TraceLayerDataFixture, ZoomingInStretchesThePreviousPictureUntilTheNewOneArrives)
{
    const RangeVariant whole = TimeRange{0, 4'000'000'000};
    rows(100, whole);
    loader.finish(0, ramp(100));
    rows(100, whole);

    // Zoomed in by two on the first half: the old column c lands on 2c; columns at or past the width are dropped.
    const RangeVariant half = TimeRange{0, 2'000'000'000};
    std::vector<TracePoint> out = rows(100, half);
    EXPECT_FALSE(complete);
    ASSERT_EQ(out.size(), 50u);
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(signedColumn(out[i]), int32_t(2 * i));
        EXPECT_DOUBLE_EQ(out[i].value, 100.0 - double(i)) << "the old values, mapped";
    }

    // Partial points over the left part: the stretched old picture fills only the columns right of them.
    loader.publish(1, {pt(0, 10), pt(1, 10), pt(29, 10), pt(30, 10)});
    out = rows(100, half);
    ASSERT_GE(out.size(), 5u);
    EXPECT_EQ(signedColumn(out[3]), 30);
    EXPECT_EQ(signedColumn(out[4]), 32) << "the first old point right of column 30";
    for (size_t i = 4; i < out.size(); ++i)
        EXPECT_GT(signedColumn(out[i]), 30);

    // The final points replace everything.
    loader.finish(1, ramp(100));
    out = rows(100, half);
    EXPECT_TRUE(complete);
    EXPECT_EQ(out.size(), 100u);

    // Panning right by a quarter of the view shifts the previous picture left by 25 columns.
    out = rows(100, TimeRange{500'000'000, 2'500'000'000});
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(signedColumn(out[0]), 0);
    EXPECT_DOUBLE_EQ(out[0].value, 100.0 - 25.0);
}

TEST_F(TraceLayerDataFixture, ASupersededResultIsNeverShown)
{
    rows(100, TimeRange{0, 4'000'000'000});
    rows(100, TimeRange{0, 3'000'000'000});
    ASSERT_EQ(loader.entries.size(), 2u);
    EXPECT_TRUE(loader.entries[0].future->isCancelled());

    // The old request finishes late: nothing of it is taken or drawn.
    loader.publish(0, ramp(100));
    loader.finish(0, ramp(100));
    std::vector<TracePoint> out = rows(100, TimeRange{0, 3'000'000'000});
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(loader.taken, 0);

    // A ticket that says done before its points are handed over stays pending.
    loader.entries[1].future->markDone();
    out = rows(100, TimeRange{0, 3'000'000'000});
    EXPECT_FALSE(complete);
    EXPECT_TRUE(data->isLoading());
    loader.finish(1, {pt(0, 1)});
    out = rows(100, TimeRange{0, 3'000'000'000});
    EXPECT_TRUE(complete);
    ASSERT_EQ(out.size(), 1u);

    // Destroying the plot state cancels its pending ticket.
    rows(100, TimeRange{0, 1'000'000'000});
    const LogTraceFuturePtr last = loader.entries.back().future;
    data.reset();
    EXPECT_TRUE(last->isCancelled());
}

TEST_F(TraceLayerDataFixture, RowsOfGapsAndDegenerateRanges)
{
    const RangeVariant range = TimeRange{0, 1'000'000'000};
    rows(10, range);
    loader.finish(0, {pt(0, 5), pt(1, kNaN), pt(2, 7, true)});
    std::vector<TracePoint> out;
    // Minimum equal to maximum: every value maps to an infinite row, drawn at ±1,000,000.
    data->points(L"Speed", 100, 10, out, 6, 6, range);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].value, 1000000.0);
    EXPECT_TRUE(std::isnan(out[1].value));
    EXPECT_EQ(out[2].value, -1000000.0);
    EXPECT_TRUE(out[2].isSingleSample());
    // A reversed range draws upside down.
    data->points(L"Speed", 100, 10, out, 10, 0, range);
    EXPECT_DOUBLE_EQ(out[0].value, 50);
    EXPECT_DOUBLE_EQ(out[2].value, 70);
}

TEST_F(TraceLayerDataFixture, ValueRangeSkipsGapsAndRestartsAfterColumnMinusOne)
{
    struct Case {
        const char* name;
        std::vector<TracePoint> points;
        double minimum, maximum;
    } cases[] = {
        {"column -1 restarts", {pt(-1, 50), pt(0, 10), pt(1, 20)}, 10, 20},
        {"leading gap", {pt(0, kNaN), pt(1, 3), pt(2, -4)}, -4, 3},
        {"only gaps", {pt(0, kNaN)}, -99, 99},
        {"none", {}, -99, 99},
    };
    for (Case& c : cases) {
        TraceLayerData one(&loader, context->layers().layerAt(0));
        std::vector<TracePoint> out;
        one.points(L"Speed", 100, 10, out, 0, 1, TimeRange{0, 1'000'000'000});
        loader.finish(loader.entries.size() - 1, c.points);
        double minimum = -99;
        double maximum = 99;
        EXPECT_TRUE(one.valueRange(minimum, maximum)) << c.name;
        EXPECT_EQ(minimum, c.minimum) << c.name;
        EXPECT_EQ(maximum, c.maximum) << c.name;
    }
}

TEST_F(TraceLayerDataFixture, AlarmColumnsFromCurrentAndStretchedPoints)
{
    ChannelLimits limits;
    limits.max = {true, 5, 0};
    const RangeVariant whole = TimeRange{0, 1'000'000'000};
    std::vector<TracePoint> out;
    data->alarmColumns(L"Speed", 10, out, limits, whole);
    // Two points per column in column 3; columns 3, 4 and 6 break the upper limit.
    loader.finish(0, {pt(2, 1), pt(3, 2), pt(3, 9), pt(4, 6), pt(5, 5), pt(6, 7)});
    EXPECT_TRUE(data->alarmColumns(L"Speed", 10, out, limits, whole));
    std::vector<int32_t> columns;
    for (const TracePoint& p : out)
        columns.push_back(signedColumn(p));
    EXPECT_EQ(columns, (std::vector<int32_t>{3, 4, 6}));

    // Zoomed in by two before new points: neighbouring source columns in alarm fill the columns between them.
    EXPECT_FALSE(data->alarmColumns(L"Speed", 10, out, limits, TimeRange{0, 500'000'000}));
    columns.clear();
    for (const TracePoint& p : out)
        columns.push_back(signedColumn(p));
    EXPECT_EQ(columns, (std::vector<int32_t>{6, 7, 8, 12})) << "3 -> 6 and 4 -> 8 fill 7; 6 -> 12 stands alone";
}

} // namespace trace_layer_data_test
