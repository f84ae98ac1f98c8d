#include "views/traces/LogTraceAsync.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "logdata/tests/support/MemoryChannel.h"
#include "views/traces/TracePlotPool.h"

using zel::LogTraceAsync;
using zel::LogTraceData;
using zel::LogTraceFuturePtr;
using zel::LogTraceRequest;
using zel::TracePlotPool;
using zel::TracePoint;
using zel::TypedSample;
using zel::test::MemoryChannel;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A channel of count samples period ns apart from first, valued value(i), computed on demand: counts the samples
// it hands out, can sleep per read and fail its reads.
class GeneratedChannel : public zel::LogChannel {
public:
    GeneratedChannel(uint64_t count, int64_t period, int64_t first = 0)
        : LogChannel(makeInfo(count), nullptr), m_count(count), m_period(period), m_first(first)
    {
    }
    static zel::LogChannelInfoPtr makeInfo(uint64_t count)
    {
        zel::LogChannelInfoPtr info = zel::LogChannelInfo::create();
        info->setName(L"generated");
        info->setRawType(quorcom::Var::Double);
        info->setRate(zel::LogRate{zel::LogRate::Variable, 1, 1});
        info->setSampleCount(int64_t(count));
        return info;
    }
    static double value(uint64_t i) { return double(i % 1000) - 500.0 * double((i / 1000) % 2); }

    uint64_t readSamples(zel::SampleRequest& request, uint64_t& nextIndex) override
    {
        if (failReads)
            throw std::runtime_error("read failed");
        if (delay.count() > 0)
            std::this_thread::sleep_for(delay);
        nextIndex = request.start;
        if (request.start >= m_count)
            return 0;
        const uint64_t n = requestLimit(request, m_count - request.start);
        for (uint64_t k = 0; k < n; ++k) {
            const uint64_t i = request.start + k;
            if (request.times && request.timesCapacity)
                request.times[k] = timeAtIndex(i);
            if (request.samples && request.samplesCapacity)
                request.samples[k] = TypedSample::fromDouble(value(i));
        }
        samplesRead += n;
        nextIndex = request.start + n;
        return n;
    }
    bool indexAtTime(int64_t time, uint64_t& index) override
    {
        if (time < m_first || m_count == 0)
            return false;
        index = std::min<uint64_t>(uint64_t((time - m_first) / m_period), m_count - 1);
        while (index > 0 && timeAtIndex(index) > time)
            --index;
        return timeAtIndex(index) <= time;
    }
    // With a jitter, sample i lies up to jitter - 1 ns after its regular time.
    int64_t timeAtIndex(uint64_t index) override
    {
        const int64_t shift = jitter > 0 ? int64_t((index * 2654435761u) % uint64_t(jitter)) : 0;
        return m_first + int64_t(index) * m_period + shift;
    }
    bool hasData() override { return m_count > 0; }
    bool onChannelChanged(zel::LogChannel&) override { return false; }
    int64_t duration() override { return m_first + int64_t(m_count) * m_period; }
    bool sourceRange(int64_t*, int64_t*) override { return false; }
    bool isComputed() override { return false; }

    int64_t jitter = 0;
    std::atomic<uint64_t> samplesRead{0};
    std::atomic<bool> failReads{false};
    std::chrono::microseconds delay{0};

private:
    uint64_t m_count;
    int64_t m_period;
    int64_t m_first;
};

LogTraceRequest requestFor(zel::LogChannelPtr channel, std::vector<int64_t> boundaries, bool usePeak = false)
{
    LogTraceRequest request;
    request.pointCount = int64_t(boundaries.size()) - 1;
    request.boundaryTimes = std::move(boundaries);
    request.channel = std::move(channel);
    request.usePeakData = usePeak;
    return request;
}

// Points as (column with flag, value) pairs; NaN compares equal to NaN.
bool samePoints(const std::vector<TracePoint>& a, const std::vector<TracePoint>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].column != b[i].column)
            return false;
        if (!(a[i].value == b[i].value || (std::isnan(a[i].value) && std::isnan(b[i].value))))
            return false;
    }
    return true;
}

std::string describe(const std::vector<TracePoint>& points)
{
    std::string text;
    for (const TracePoint& p : points)
        text += "(" + std::to_string(p.columnIndex()) + (p.isSingleSample() ? "*" : "") + ", " +
                std::to_string(p.value) + ") ";
    return text;
}

constexpr uint32_t kFlag = TracePoint::kSingleSampleFlag;

// Collects what a pool delivers.
struct Deliveries {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<LogTraceFuturePtr, LogTraceData>> finals;
    std::vector<std::pair<LogTraceFuturePtr, LogTraceData>> partials;

    TracePlotPool::Delivery receiver()
    {
        return [this](const LogTraceFuturePtr& future, const LogTraceData& data, bool final) {
            std::lock_guard<std::mutex> lock(mutex);
            (final ? finals : partials).emplace_back(future, data);
            changed.notify_all();
        };
    }
    bool waitForFinals(size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return finals.size() >= n; });
    }
};

bool waitDone(const LogTraceFuturePtr& future)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!future->isDone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return future->isDone();
}

} // namespace

TEST(LogTraceAsync, SamplePathColumns)
{
    // Columns [0,50) and [50,100) lie before the first sample; [100,300) is flat; [300,400) falls; [400,500) holds
    // two samples of one time; [500,600) one sample; [600,700) none (held); [700,800) ends on a sample; [800,1000)
    // holds the last sample.
    auto channel = MemoryChannel::ofDoubles({100, 200, 300, 350, 400, 400, 550, 800}, {5, 5, 9, 1, 2, 4, 7, 3});
    LogTraceData result;
    ASSERT_TRUE(LogTraceAsync::plotNow(requestFor(channel, {0, 50, 100, 300, 400, 500, 600, 700, 800, 1000}), result));
    const std::vector<TracePoint> expected{
        {0, kNaN},      {0, kNaN},      {1, kNaN},      {1, kNaN}, {2, 5}, {3, 9},         {3, 1},
        {4 | kFlag, 2}, {4 | kFlag, 4}, {5 | kFlag, 7}, {6, 7},    {7, 3}, {8 | kFlag, 3},
    };
    EXPECT_TRUE(samePoints(result.points, expected)) << describe(result.points);
    // Samples stepped over after the first seek (from the leading NaN sample at time 0), less the duplicate.
    EXPECT_EQ(result.sampleCount, 7u);

    // With interpolation, a column without samples shows the value at its start.
    channel->setInterpolation(1);
    ASSERT_TRUE(LogTraceAsync::plotNow(requestFor(channel, {550, 650, 700}), result));
    ASSERT_EQ(result.points.size(), 2u) << describe(result.points);
    EXPECT_EQ(result.points[0].column, 0u | kFlag);
    EXPECT_EQ(result.points[1].column, 1u);
    EXPECT_DOUBLE_EQ(result.points[1].value, 7 + (3 - 7) * (650.0 - 550) / 250);
}

TEST(LogTraceAsync, IrregularChannelDrawsEveryColumnUpToTheLast)
{
    // Irregular times around block ends; views that end on the last sample, just after it, inside the data and
    // past its end. Every column from the first sample on gets a point.
    for (uint64_t count : {uint64_t(2047), uint64_t(2048), uint64_t(2049), uint64_t(3 * 2048 + 1), uint64_t(10000)}) {
        quor::RCPtr<GeneratedChannel> channel(new GeneratedChannel(count, 1000));
        channel->jitter = 300;
        const int64_t last = channel->timeAtIndex(count - 1);
        for (int64_t end : {last, last + 1, last / 2, last + 5000, int64_t(count) * 1000}) {
            for (int64_t columns : {int64_t(7), int64_t(2000)}) {
                LogTraceData result;
                ASSERT_TRUE(LogTraceAsync::plotNow(requestFor(channel, zel::timeBoundaries(0, end, columns)), result));
                const std::vector<int64_t> boundaries = zel::timeBoundaries(0, end, columns);
                std::vector<int> seen(size_t(columns), 0);
                for (const TracePoint& p : result.points) {
                    ASSERT_LT(p.columnIndex(), uint32_t(columns));
                    ++seen[p.columnIndex()];
                    // Columns after the last sample repeat its value.
                    if (boundaries[p.columnIndex()] > last)
                        EXPECT_EQ(p.value, GeneratedChannel::value(count - 1)) << count << ", column " << p.column;
                }
                for (int64_t c = 0; c < columns; ++c)
                    EXPECT_GT(seen[size_t(c)], 0)
                        << count << " samples, view end " << end << ", column " << c << " of " << columns;
            }
        }
    }
}

namespace {

// What an owner sees of a worker's ticket when the worker says a plot ended.
class TraceTicketOwner : public zel::ILogTraceOwner {
public:
    void postPartialTrace(const LogTraceFuturePtr&, const LogTraceData&) override {}
    void finishTrace(LogTraceAsync& worker, const LogTraceFuturePtr& future) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        doneBeforeHandOver = doneBeforeHandOver || future->isDone();
        worker.takeResult(result);
        future->markDone();
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool doneBeforeHandOver = false;
    LogTraceData result;
};

} // namespace

TEST(LogTraceAsync, TicketIsDoneOnlyOnceItsPointsAreHandedOver)
{
    auto channel = MemoryChannel::ofDoubles({0, 10, 20}, {1, 2, 3});
    {
        TraceTicketOwner owner;
        LogTraceAsync worker(&owner);
        worker.start();
        LogTraceFuturePtr future(new zel::LogTraceFuture);
        worker.assign(requestFor(channel, {0, 10, 20, 30}), future);
        std::unique_lock<std::mutex> lock(owner.mutex);
        ASSERT_TRUE(owner.changed.wait_for(lock, std::chrono::seconds(20), [&] { return future->isDone(); }));
        EXPECT_FALSE(owner.doneBeforeHandOver);
        EXPECT_EQ(owner.result.points.size(), 3u);
    }
    // Through the pool: the ticket is not yet done while its points are being delivered, and done after.
    std::atomic<int> doneAtDelivery{0};
    std::atomic<int> delivered{0};
    TracePlotPool pool(
        [&](const LogTraceFuturePtr& future, const LogTraceData&, bool final) {
            if (!final)
                return;
            doneAtDelivery += future->isDone() ? 1 : 0;
            ++delivered;
        },
        2);
    // Read by both workers at once: a generated channel records nothing.
    quor::RCPtr<GeneratedChannel> shared(new GeneratedChannel(3, 10));
    std::vector<LogTraceFuturePtr> futures;
    for (int i = 0; i < 20; ++i)
        futures.push_back(pool.request(requestFor(shared, {0, 10, 20, 30})));
    for (const LogTraceFuturePtr& future : futures)
        ASSERT_TRUE(waitDone(future));
    EXPECT_EQ(delivered.load(), 20);
    EXPECT_EQ(doneAtDelivery.load(), 0);
}

TEST(LogTraceAsync, ConstantAndDegenerateRequests)
{
    // A constant channel: one point per column, two for NaN.
    LogTraceData result;
    for (double v : {4.0, kNaN}) {
        auto constant = MemoryChannel::ofDoubles({0}, {v});
        ASSERT_TRUE(LogTraceAsync::plotNow(requestFor(constant, {0, 10, 20, 30}), result));
        EXPECT_EQ(result.points.size(), std::isnan(v) ? 6u : 3u);
        EXPECT_EQ(result.sampleCount, 1u);
    }

    auto channel = MemoryChannel::ofDoubles({0, 10, 20}, {1, 2, 3});
    struct Row {
        const char* what;
        int64_t n;
        std::vector<int64_t> boundaries;
        bool produced;
        size_t points;
    } rows[] = {
        {"no boundaries", 4, {}, false, 0},
        {"one boundary", 4, {5}, true, 0},
        {"no columns", 0, {0, 10, 20}, true, 0},
        {"negative columns", -3, {0, 10, 20}, true, 0},
        {"equal boundaries", 3, {10, 10, 10, 10}, true, 3},
    };
    for (const Row& row : rows) {
        LogTraceRequest request = requestFor(channel, row.boundaries);
        request.pointCount = row.n;
        EXPECT_EQ(LogTraceAsync::plotNow(request, result), row.produced) << row.what;
        EXPECT_EQ(result.points.size(), row.points) << row.what << ": " << describe(result.points);
        EXPECT_LE(result.points.size(), size_t(std::max<int64_t>(row.n, 0)) * 5) << row.what;
    }
    LogTraceRequest noChannel = requestFor(nullptr, {0, 10});
    EXPECT_FALSE(LogTraceAsync::plotNow(noChannel, result));
}

TEST(LogTraceAsync, PeakDataWhenItGivesAnEntryPerColumn)
{
    // 64,000 samples 10 ns apart, peak entries of 64 samples: 1,000 entries.
    quor::RCPtr<GeneratedChannel> channel(new GeneratedChannel(64000, 10));
    auto peak = std::make_unique<zel::PeakData>();
    peak->samplesPerEntry = 64;
    peak->entries.resize(1000);
    for (uint64_t e = 0; e < 1000; ++e) {
        double lo = 1e9, hi = -1e9;
        for (uint64_t i = e * 64; i < e * 64 + 64; ++i) {
            lo = std::min(lo, GeneratedChannel::value(i));
            hi = std::max(hi, GeneratedChannel::value(i));
        }
        peak->entries.writeOne(e, SampleValue::fromFloats(float((lo + hi) / 2), float((hi - lo) / 2)));
    }
    channel->swapPeakData(peak);
    ASSERT_EQ(channel->peakDataSize(), 64u);

    for (int64_t columns : {1000, 1001, 400}) {
        LogTraceRequest request = requestFor(channel, zel::timeBoundaries(0, 640000, columns), /*usePeak*/ true);
        const uint64_t before = channel->samplesRead;
        LogTraceData result;
        ASSERT_TRUE(LogTraceAsync::plotNow(request, result));
        const bool fromPeak = columns <= 1000;
        EXPECT_EQ(channel->samplesRead == before, fromPeak) << columns;
        EXPECT_EQ(result.sampleCount == 0, fromPeak) << columns;
        EXPECT_LE(result.points.size(), size_t(columns) * 5);
        // Every column is drawn, and the values stay within the data's range.
        std::vector<bool> seen(size_t(columns), false);
        for (const TracePoint& p : result.points) {
            seen[p.columnIndex()] = true;
            EXPECT_GE(p.value, -500.0);
            EXPECT_LE(p.value, 999.0);
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true), columns) << columns;
    }
}

TEST(LogTraceAsync, PeakDataLastEntryReachesItsLastSample)
{
    // Entries of two samples; the last entry (samples at 60 and 200) starts in the first column, but its second
    // sample lies in the last one. Columns up to that sample show the entry; a column past it shows nothing.
    auto channel = MemoryChannel::ofDoubles({0, 10, 20, 30, 40, 50, 60, 200}, {1, 2, 3, 4, 5, 6, 7, 9});
    auto peak = std::make_unique<zel::PeakData>();
    peak->samplesPerEntry = 2;
    peak->entries.resize(4);
    for (uint64_t e = 0; e < 4; ++e) {
        const double lo = double(e * 2 + 1), hi = e == 3 ? 9.0 : lo + 1;
        peak->entries.writeOne(e, SampleValue::fromFloats(float((lo + hi) / 2), float((hi - lo) / 2)));
    }
    channel->swapPeakData(peak);
    LogTraceData result;
    ASSERT_TRUE(LogTraceAsync::plotNow(requestFor(channel, {0, 67, 134, 201, 268}, /*usePeak*/ true), result));
    EXPECT_EQ(result.sampleCount, 0u) << "drawn from the peak data";
    std::vector<double> lowest(4, kNaN), highest(4, kNaN);
    for (const TracePoint& p : result.points) {
        double& lo = lowest[p.columnIndex()];
        double& hi = highest[p.columnIndex()];
        lo = std::isnan(lo) ? p.value : std::min(lo, p.value);
        hi = std::isnan(hi) ? p.value : std::max(hi, p.value);
    }
    EXPECT_EQ(lowest[0], 1.0) << describe(result.points);
    EXPECT_EQ(highest[0], 9.0);
    for (size_t column : {size_t(1), size_t(2)}) {
        EXPECT_EQ(lowest[column], 7.0) << column << ": " << describe(result.points);
        EXPECT_EQ(highest[column], 9.0) << column;
    }
    EXPECT_TRUE(std::isnan(lowest[3])) << "past the last sample: " << describe(result.points);
}

TEST(LogTraceAsync, ReadsOnlyTheSamplesOfItsRange)
{
    quor::RCPtr<GeneratedChannel> channel(new GeneratedChannel(1000000, 10));
    for (int64_t k : {1, 500, 5000, 100000}) {
        const int64_t start = 400000 * 10;
        const uint64_t before = channel->samplesRead;
        LogTraceData result;
        ASSERT_TRUE(
            LogTraceAsync::plotNow(requestFor(channel, zel::timeBoundaries(start, start + k * 10, 2000)), result));
        EXPECT_LE(channel->samplesRead - before, uint64_t(k) + 2 * LogTraceAsync::kBlockSize) << k;
        EXPECT_LE(result.points.size(), 2000u * 5);
    }
}

TEST(LogTraceAsync, PoolDeliversAndDropsSupersededResults)
{
    Deliveries deliveries;
    quor::RCPtr<GeneratedChannel> slow(new GeneratedChannel(2000000, 10));
    slow->delay = std::chrono::microseconds(200);
    auto quick = MemoryChannel::ofDoubles({0, 10, 20}, {1, 2, 3});
    {
        TracePlotPool pool(deliveries.receiver(), 2);
        LogTraceFuturePtr first = pool.request(requestFor(slow, zel::timeBoundaries(0, 20000000, 100)));
        first->cancel(); // a newer request of the same trace replaces it
        LogTraceFuturePtr second = pool.request(requestFor(quick, {0, 10, 20, 30}));
        ASSERT_TRUE(waitDone(first));
        ASSERT_TRUE(waitDone(second));
        ASSERT_TRUE(deliveries.waitForFinals(1));
        std::lock_guard<std::mutex> lock(deliveries.mutex);
        ASSERT_EQ(deliveries.finals.size(), 1u);
        EXPECT_EQ(deliveries.finals[0].first, second);
        EXPECT_EQ(deliveries.finals[0].second.points.size(), 3u);
        for (const auto& partial : deliveries.partials)
            EXPECT_NE(partial.first, first);
    }
    // Cancelled in the middle of its plot: the plot ends after its current column, long before the end of the data.
    {
        TracePlotPool pool(deliveries.receiver(), 1);
        const uint64_t before = slow->samplesRead;
        LogTraceFuturePtr running = pool.request(requestFor(slow, zel::timeBoundaries(0, 20000000, 100)));
        while (slow->samplesRead == before)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        running->cancel();
        ASSERT_TRUE(waitDone(running));
        EXPECT_LT(slow->samplesRead - before, 1000000u);
        std::lock_guard<std::mutex> lock(deliveries.mutex);
        EXPECT_EQ(deliveries.finals.size(), 1u);
    }
    // Nothing of a finished or dropped request keeps the channels.
    EXPECT_EQ(slow->refCount(), 1);
    EXPECT_EQ(quick->refCount(), 1);
}

TEST(LogTraceAsync, PartialResultsAfterASecond)
{
    Deliveries deliveries;
    // Every reading of the clock moves it 300 ms on: a partial result every fourth column.
    auto ticks = std::make_shared<std::atomic<int64_t>>(0);
    zel::TraceClock clock = [ticks] { return ticks->fetch_add(300); };
    quor::RCPtr<GeneratedChannel> channel(new GeneratedChannel(100000, 10));
    TracePlotPool pool(deliveries.receiver(), 1, clock);
    LogTraceFuturePtr future = pool.request(requestFor(channel, zel::timeBoundaries(0, 1000000, 40)));
    ASSERT_TRUE(deliveries.waitForFinals(1));
    std::lock_guard<std::mutex> lock(deliveries.mutex);
    ASSERT_GE(deliveries.partials.size(), 5u);
    const LogTraceData& final = deliveries.finals[0].second;
    size_t previous = 0;
    for (const auto& [partialFuture, partial] : deliveries.partials) {
        EXPECT_EQ(partialFuture, future);
        // Each snapshot is a growing prefix of the final points.
        EXPECT_GT(partial.points.size(), previous);
        previous = partial.points.size();
        ASSERT_LE(partial.points.size(), final.points.size());
        EXPECT_TRUE(samePoints(
            partial.points,
            std::vector<TracePoint>(final.points.begin(), final.points.begin() + ptrdiff_t(partial.points.size()))));
    }
}

TEST(LogTraceAsync, ReadErrorEndsAsAnEmptyDoneResult)
{
    Deliveries deliveries;
    quor::RCPtr<GeneratedChannel> channel(new GeneratedChannel(100000, 10));
    channel->failReads = true;
    TracePlotPool pool(deliveries.receiver(), 1);
    LogTraceFuturePtr future = pool.request(requestFor(channel, zel::timeBoundaries(0, 1000000, 40)));
    ASSERT_TRUE(waitDone(future));
    ASSERT_TRUE(deliveries.waitForFinals(1));
    std::lock_guard<std::mutex> lock(deliveries.mutex);
    EXPECT_TRUE(deliveries.finals[0].second.points.empty());
    EXPECT_EQ(deliveries.finals[0].second.sampleCount, 0u);
}

TEST(LogTraceAsync, ClosingMidPlotJoinsEveryWorker)
{
    Deliveries deliveries;
    quor::RCPtr<GeneratedChannel> channel(new GeneratedChannel(5000000, 10));
    channel->delay = std::chrono::microseconds(500);
    std::vector<LogTraceFuturePtr> futures;
    {
        TracePlotPool pool(deliveries.receiver(), 3);
        for (int i = 0; i < 6; ++i) // three run, three wait
            futures.push_back(pool.request(requestFor(channel, zel::timeBoundaries(0, 50000000, 2000))));
        while (channel->samplesRead == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(pool.startedWorkers(), 3u);
    }
    for (const LogTraceFuturePtr& future : futures)
        EXPECT_TRUE(future->isDone());
    EXPECT_TRUE(deliveries.finals.empty());
    EXPECT_EQ(channel->refCount(), 1);
}

TEST(LogTraceAsync, Boundaries)
{
    EXPECT_EQ(zel::timeBoundaries(0, 100, 4, 7), (std::vector<int64_t>{7, 32, 57, 82, 107}));
    EXPECT_TRUE(zel::timeBoundaries(0, 100, 0).empty());
    // A distance channel that runs backwards for a moment gives non-decreasing times.
    const std::vector<int64_t> times =
        zel::distanceBoundaries(0, 40, 4, [](double d) { return d == 20 ? int64_t(5) : int64_t(d); });
    EXPECT_EQ(times, (std::vector<int64_t>{0, 10, 10, 30, 40}));
}
