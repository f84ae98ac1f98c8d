// Range conversion in the background (only the latest answer counts, a dead converter hears nothing) and the
// boundary times of trace requests, by time and through the distance channel, never decreasing.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "logdata/channels/TimedChannelReader.h"
#include "views/layers/Layer.h"
#include "views/logview/Axis.h"
#include "views/logview/RangeConversion.h"
#include "views/tests/layers/LayersTestLogs.h"
#include "views/traces/LogTraceRequest.h"
#include "views/traces/TracePlotPool.h"

using namespace zel;
using zel::test::layers::LoadedLogs;

namespace {

constexpr int64_t kConvSecond = 1'000'000'000;
constexpr int64_t kConvMs = 1'000'000;

class RangeConversionLogs : public testing::Test {
protected:
    void SetUp() override
    {
        if (!quor::test::haveGui())
            GTEST_SKIP() << "log files publish through the GUI thread's event loop";
        m_logs = std::make_unique<LoadedLogs>();
    }
    void TearDown() override { m_logs.reset(); }

    LayerPtr layerOf(const LogFilePtr& log, int32_t lap)
    {
        LayerPtr layer(new Layer(log.get(), lap));
        layer->refreshLapRange();
        return layer;
    }

    // A 10-second log whose distance climbs to 200 m at 4 s, runs back to 150 m at 5 s and climbs to 400 m.
    LogFilePtr openBackwardsLog()
    {
        zel::test::QloTestFile file;
        file.addChannel(zel::test::layers::rateChannel("s0", u"Speed", u"", 1000, [](uint64_t) { return 1.0f; }));
        file.addChannel(zel::test::layers::rateChannel("s1", u"Distance", u"m", 1000, [](uint64_t i) {
            const float x = static_cast<float>(i);
            return i < 400 ? 0.5f * x : i < 500 ? 200.0f - 0.5f * (x - 400) : 150.0f + 0.5f * (x - 500);
        }));
        const auto path = m_logs->folder / "backwards.qlo";
        file.write(path);
        LogFilePtr log = m_logs->model->openLogFile(quor::String::fromMultiByte(quor::CP_UTF8, path.string()));
        log->open();
        quor::test::pumpUntil([&] { return log->isLoaded() && log->distanceChannel(); });
        return log;
    }

    static LogTraceRequest requestFor(const LogFilePtr& log, int32_t kind, double start, double end, int64_t n)
    {
        LogTraceRequest request;
        request.pointCount = n;
        request.range.kind = kind;
        request.range.timeStart = static_cast<int64_t>(start);
        request.range.timeEnd = static_cast<int64_t>(end);
        request.range.distanceStart = start;
        request.range.distanceEnd = end;
        request.logFile = log;
        return request;
    }

    std::unique_ptr<LoadedLogs> m_logs;
};

} // namespace

TEST_F(RangeConversionLogs, RangeAsyncKeepsOnlyTheLatestAnswer)
{
    const LogFilePtr log = m_logs->open(true);
    // Logs convert while they are in use by the project's layers.
    m_logs->model->layers().setMainLayer(log.get(), -1);
    const LayerPtr layer = layerOf(log, -1);
    RangeAsync range;
    std::vector<RangeVariant> answers;
    range.setConverted([&](RangeAsync& source, const RangeVariant& converted) {
        EXPECT_EQ(&source, &range);
        answers.push_back(converted);
    });

    ASSERT_TRUE(range.requestConversion(TimeRange{1 * kConvSecond, 2 * kConvSecond}, layer.get()));
    ASSERT_TRUE(range.requestConversion(DistanceRange{300, 400}, layer.get()));
    EXPECT_EQ(range.timeRange(), (TimeRange{1 * kConvSecond, 2 * kConvSecond})) << "stored at once in its form";
    EXPECT_EQ(range.distanceRange(), (DistanceRange{300, 400}));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return !range.isPending(); }));
    quor::test::pumpFor(std::chrono::milliseconds(50));

    // 0.5 m per 10 ms: 300 m at 6 s, 400 m at 8 s. The first request's answer never arrives.
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(kindOf(answers[0]), kAxisTime);
    const TimeRange converted = std::get<TimeRange>(answers[0]);
    EXPECT_NEAR(static_cast<double>(converted.start), 6e9, 2e7);
    EXPECT_NEAR(static_cast<double>(converted.end), 8e9, 2e7);
    EXPECT_EQ(range.timeRange(), converted);
    EXPECT_EQ(range.range(kAxisDistance), RangeVariant(DistanceRange{300, 400}));

    // A time range from the start of lap 2 (4.5 s, 225 m): distances from there.
    const LayerPtr lap = layerOf(log, 2);
    answers.clear();
    ASSERT_TRUE(range.requestConversion(TimeRange{5 * kConvSecond, 6 * kConvSecond}, lap.get()));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return !answers.empty(); }));
    EXPECT_NEAR(range.distanceRange().start, 25, 0.5);
    EXPECT_NEAR(range.distanceRange().end, 75, 0.5);
}

TEST_F(RangeConversionLogs, RangeAsyncWithoutLogOrAfterDestruction)
{
    RangeAsync range;
    EXPECT_FALSE(range.requestConversion(DistanceRange{1, 2}, nullptr));
    EXPECT_EQ(range.distanceRange(), (DistanceRange{1, 2})) << "the given form is kept";
    EXPECT_FALSE(range.isPending());

    // A layer whose log object has gone.
    LayerPtr orphan;
    {
        LogFilePtr log = m_logs->open(false);
        orphan = layerOf(log, -1);
        m_logs->model->removeLogFile(log.get());
    }
    quor::test::pumpFor(std::chrono::milliseconds(20));
    ASSERT_EQ(orphan->logFile(), nullptr);
    EXPECT_FALSE(range.requestConversion(TimeRange{0, 1}, orphan.get()));

    // Destroyed while a conversion runs: the later completion does nothing.
    const LogFilePtr log = m_logs->open(false);
    m_logs->model->layers().setMainLayer(log.get(), -1);
    const LayerPtr layer = layerOf(log, -1);
    int calls = 0;
    auto doomed = std::make_unique<RangeAsync>();
    doomed->setConverted([&](RangeAsync&, const RangeVariant&) { ++calls; });
    ASSERT_TRUE(doomed->requestConversion(TimeRange{0, kConvSecond}, layer.get()));
    doomed.reset();
    // A later request of the same log is answered after the doomed one.
    RangeAsync later;
    int laterCalls = 0;
    later.setConverted([&](RangeAsync&, const RangeVariant&) { ++laterCalls; });
    ASSERT_TRUE(later.requestConversion(TimeRange{0, kConvSecond}, layer.get()));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return laterCalls == 1; }));
    EXPECT_EQ(calls, 0);
}

TEST_F(RangeConversionLogs, BoundaryTimesByTimeAndByDistance)
{
    const LogFilePtr log = m_logs->open(true);
    ASSERT_TRUE(quor::test::pumpUntil([&] { return bool(log->distanceChannel()); }));
    TimedChannelReader reader;

    // Time: even division, shifted by the lap start against the main layer and the user's time offset.
    LogTraceRequest byTime = requestFor(log, kAxisTime, 0, 100, 4);
    byTime.lapStart = 1000;
    byTime.alignment.timeOffset = 7;
    ASSERT_TRUE(fillBoundaryTimes(byTime, reader));
    EXPECT_EQ(byTime.boundaryTimes, (std::vector<int64_t>{1007, 1032, 1057, 1082, 1107}));

    // Distance: metres from the layer's aligned start through the distance channel (0.5 m per 10 ms).
    LogTraceRequest byDistance = requestFor(log, kAxisDistance, 0, 100, 4);
    ASSERT_TRUE(fillBoundaryTimes(byDistance, reader));
    ASSERT_EQ(byDistance.boundaryTimes.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(static_cast<double>(byDistance.boundaryTimes[i]), double(i) * 500 * kConvMs, 2 * kConvMs) << i;
    // From the start of lap 2 (4.5 s) with a distance offset of 10 m: 0 m is reached at 4.7 s.
    byDistance.alignment.start = 4500 * kConvMs;
    byDistance.alignment.distanceOffset = 10;
    ASSERT_TRUE(fillBoundaryTimes(byDistance, reader));
    EXPECT_NEAR(static_cast<double>(byDistance.boundaryTimes.front()), 4700.0 * kConvMs, 2 * kConvMs);
    EXPECT_NEAR(static_cast<double>(byDistance.boundaryTimes.back()), 6700.0 * kConvMs, 2 * kConvMs);

    // Nothing to fill: no columns, no log.
    LogTraceRequest none = requestFor(log, kAxisDistance, 0, 100, 0);
    EXPECT_FALSE(fillBoundaryTimes(none, reader));
    EXPECT_TRUE(none.boundaryTimes.empty());
    LogTraceRequest noLog = requestFor(nullptr, kAxisTime, 0, 100, 4);
    EXPECT_FALSE(fillBoundaryTimes(noLog, reader));
}

TEST_F(RangeConversionLogs, DistanceBoundariesNeverRunBackwards)
{
    const LogFilePtr log = openBackwardsLog();
    TimedChannelReader reader;
    // Each distance at the time it is first reached: 150 m at 3 s (not on the way back at 5 s), 250 m at 7 s.
    LogTraceRequest request = requestFor(log, kAxisDistance, 0, 300, 6);
    ASSERT_TRUE(fillBoundaryTimes(request, reader));
    const double expected[] = {0, 1, 2, 3, 4, 7, 8};
    ASSERT_EQ(request.boundaryTimes.size(), 7u);
    for (size_t i = 0; i < request.boundaryTimes.size(); ++i) {
        EXPECT_NEAR(static_cast<double>(request.boundaryTimes[i]), expected[i] * 1e9, 2e7) << i;
        if (i > 0)
            EXPECT_GE(request.boundaryTimes[i], request.boundaryTimes[i - 1]) << i;
    }

    // A log without a distance channel has no distance boundaries; time boundaries need none.
    zel::test::QloTestFile bare;
    bare.addChannel(zel::test::layers::rateChannel("s0", u"Speed", u"", 100, [](uint64_t) { return 1.0f; }));
    const auto path = m_logs->folder / "bare.qlo";
    bare.write(path);
    LogFilePtr plain = m_logs->model->openLogFile(quor::String::fromMultiByte(quor::CP_UTF8, path.string()));
    plain->open();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return plain->isLoaded(); }));
    LogTraceRequest byDistance = requestFor(plain, kAxisDistance, 0, 10, 4);
    EXPECT_FALSE(fillBoundaryTimes(byDistance, reader));
    EXPECT_TRUE(byDistance.boundaryTimes.empty());
    EXPECT_EQ(reader.channel(), nullptr) << "the reader lets the other log's channel go";
    LogTraceRequest byTime = requestFor(plain, kAxisTime, 0, 10, 2);
    EXPECT_TRUE(fillBoundaryTimes(byTime, reader));
    EXPECT_EQ(byTime.boundaryTimes, (std::vector<int64_t>{0, 5, 10}));
}
