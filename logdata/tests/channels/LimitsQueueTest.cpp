#include "logdata/channels/LimitsQueue.h"

#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace {

using namespace zel;
using quor::test::pumpUntil;

// Opens and closes the readers of the channels that share it: a closed gate holds every block read.
class Gate {
public:
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_condition.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_condition.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_open = false;
};

// A channel of generated samples that records what the limits job publishes.
class FakeChannel : public LimitsChannel {
public:
    FakeChannel(uint64_t count, uint32_t flags, std::function<double(uint64_t)> value, Gate* gate = nullptr)
        : m_count(count), m_flags(flags), m_value(std::move(value)), m_gate(gate)
    {
    }

    quor::String limitsChannelName() const override { return L"fake"; }
    uint32_t limitsFlags() const override { return m_flags; }
    void configuredRange(double& minimum, double& maximum) const override
    {
        minimum = 5;
        maximum = 5;
    }
    bool isDetached() const override { return m_detached; }
    bool isStale() override { return false; }
    bool prepareForLimits() override { return true; }
    std::unique_ptr<LimitsBlockReader> openLimitsReader(size_t blockSize) override
    {
        ++m_started;
        return std::make_unique<Reader>(*this, blockSize);
    }
    bool setLimits(const double range[2], double mean, double stdDev, int32_t decimals, bool withDataRange) override
    {
        std::lock_guard lock(m_mutex);
        m_range[0] = range[0];
        m_range[1] = range[1];
        m_mean = mean;
        m_stdDev = stdDev;
        m_decimals = decimals;
        if (withDataRange)
            ++m_finalPublications;
        ++m_publications;
        return true;
    }
    void swapPeakData(std::unique_ptr<PeakData>& peak) override
    {
        std::lock_guard lock(m_mutex);
        m_peak.swap(peak);
        ++m_swaps;
    }
    void writeLimitsCache() override { ++m_cacheWrites; }

    struct Reader : LimitsBlockReader {
        Reader(FakeChannel& channel, size_t blockSize) : channel(channel), blockSize(blockSize) {}
        uint64_t sampleCount() const override { return channel.m_count; }
        double gain() const override { return 2; }
        double offset() const override { return 1; }
        size_t nextBlock(std::vector<double>& values) override
        {
            if (channel.m_gate)
                channel.m_gate->wait();
            const size_t n = static_cast<size_t>(std::min<uint64_t>(blockSize, channel.m_count - at));
            values.resize(n);
            for (size_t k = 0; k < n; ++k)
                values[k] = channel.m_value(at + k);
            at += n;
            return n;
        }
        FakeChannel& channel;
        size_t blockSize;
        uint64_t at = 0;
    };

    uint64_t m_count;
    uint32_t m_flags;
    std::function<double(uint64_t)> m_value;
    Gate* m_gate;
    std::atomic<bool> m_detached{false};
    std::atomic<int> m_started{0};
    std::atomic<int> m_swaps{0};
    std::atomic<int> m_cacheWrites{0};
    std::atomic<int> m_finalPublications{0};
    std::atomic<int> m_publications{0};
    std::mutex m_mutex;
    double m_range[2] = {0, 0};
    double m_mean = 0;
    double m_stdDev = 0;
    int32_t m_decimals = 0;
    std::unique_ptr<PeakData> m_peak;
};

using ChannelPtr = quor::RCPtr<FakeChannel>;

ChannelPtr makeChannel(uint64_t count, uint32_t flags, std::function<double(uint64_t)> value, Gate* gate = nullptr)
{
    return ChannelPtr(new FakeChannel(count, flags, std::move(value), gate));
}

double constant(uint64_t)
{
    return 0.25;
}

TEST(LimitsThreadTest, PeakDataSize)
{
    struct Row {
        uint64_t n, perEntry, entries;
    } rows[] = {{0, 0, 0},         {8183, 0, 0},       {8184, 8, 1024},     {16367, 8, 2046},
                {16368, 16, 1024}, {100000, 64, 1563}, {1000000, 256, 3907}};
    for (const Row& row : rows) {
        uint64_t perEntry = 0, entries = 0;
        LimitsThread::peakDataSize(row.n, perEntry, entries);
        EXPECT_EQ(perEntry, row.perEntry) << "n=" << row.n;
        EXPECT_EQ(entries, row.entries) << "n=" << row.n;
    }
}

TEST(LimitsThreadTest, WidenRange)
{
    struct Row {
        double minimum, maximum, expectedMin, expectedMax;
    } rows[] = {{3, 3, 2, 4}, {-3, -3, -4, -2}, {0.5, 0.5, 0, 1.5}, {0, 0, 0, 1}, {-0.5, -0.5, -1.5, 0}, {1, 2, 1, 2}};
    for (const Row& row : rows) {
        double a = row.minimum, b = row.maximum;
        LimitsThread::widenRange(a, b);
        EXPECT_EQ(a, row.expectedMin) << row.minimum;
        EXPECT_EQ(b, row.expectedMax) << row.minimum;
    }
}

TEST(LimitsThreadTest, DecimalsDetector)
{
    const double nan = std::nan("");
    struct Row {
        const char* name;
        std::vector<double> values;
        int32_t expected;
    } rows[] = {
        {"integers", {1, 2, 300}, 0},
        {"one decimal", {0.5, 0.1, 7}, 1},
        {"most decimals win", {0.25, 1.125, 0.5}, 3},
        {"not finite ignored", {nan, HUGE_VAL, 2.5}, 1},
        {"tiny value gives up", {0.5, 1e-10}, -1},
        {"eight decimals exhaust the divisor", {0.12345678}, -1},
    };
    for (const Row& row : rows) {
        DecimalsDetector detector;
        for (double value : row.values)
            detector.feed(value);
        EXPECT_EQ(detector.decimals(), row.expected) << row.name;
    }
}

TEST(LimitsThreadTest, JobComputesLimitsStatisticsAndPeakData)
{
    LimitsQueue queue(1);
    // 100000 samples, a ramp with two decimals, one NaN and one infinity that do not count for the range.
    auto ramp = makeChannel(100000, FlagAutoRange, [](uint64_t i) {
        if (i == 500)
            return std::nan("");
        if (i == 600)
            return HUGE_VAL;
        return double(i % 1000) * 0.25;
    });
    // Constant with automatic range: widened around the value; no peak data below 8184 samples.
    auto flat = makeChannel(5000, FlagAutoRange, constant);
    // Configured range published at once, peak data still computed.
    auto fixed = makeChannel(8184, 0, [](uint64_t i) { return double(i); });
    queue.add(ramp);
    queue.add(flat);
    queue.add(fixed);
    ASSERT_TRUE(pumpUntil([&] { return ramp->m_swaps == 1 && flat->m_swaps == 1 && fixed->m_swaps == 1; }));
    queue.stopAll();

    EXPECT_EQ(ramp->m_range[0], 1); // 0 * 2 + 1
    EXPECT_EQ(ramp->m_range[1], 999 * 0.25 * 2 + 1);
    EXPECT_EQ(ramp->m_decimals, 2);
    EXPECT_EQ(ramp->m_finalPublications, 1);
    ASSERT_TRUE(ramp->m_peak);
    EXPECT_EQ(ramp->m_peak->samplesPerEntry, 64u);
    EXPECT_EQ(ramp->m_peak->entries.available(0), 1563u);
    const SampleValue first = ramp->m_peak->entries.readOne(0).value(); // samples 0..63: 0 .. 15.75
    EXPECT_FLOAT_EQ(first.lowFloat(), 7.875f);
    EXPECT_FLOAT_EQ(first.highFloat(), 7.875f);
    EXPECT_EQ(ramp->m_cacheWrites, 1);

    EXPECT_EQ(flat->m_range[0], 0.5); // 0.25 * 2 + 1 = 1.5, widened by one either side
    EXPECT_EQ(flat->m_range[1], 2.5);
    EXPECT_EQ(flat->m_mean, 0.25);
    EXPECT_EQ(flat->m_stdDev, 0);
    ASSERT_TRUE(flat->m_peak);
    EXPECT_EQ(flat->m_peak->samplesPerEntry, 0u);

    EXPECT_EQ(fixed->m_range[0], 10); // configured 5..5 scaled to 11, widened
    EXPECT_EQ(fixed->m_range[1], 12);
    ASSERT_TRUE(fixed->m_peak);
    EXPECT_EQ(fixed->m_peak->samplesPerEntry, 8u);
    EXPECT_EQ(fixed->m_peak->entries.available(0), 1024u);
    // 8184 = 1023 full entries + one empty last entry.
    const SampleValue last = fixed->m_peak->entries.readOne(1023).value();
    EXPECT_TRUE(std::isnan(last.lowFloat()));
    EXPECT_EQ(last.highFloat(), 0.0f);
    EXPECT_EQ(queue.threadCount(), 0u);
}

struct QueueFixture : ::testing::Test {
    Gate gate;
    LimitsQueue queue{4}; // 8 slots
    void TearDown() override
    {
        gate.open();
        queue.stopAll();
    }
    ChannelPtr blocked(uint32_t flags = FlagAutoRange) { return makeChannel(10000, flags, constant, &gate); }
};

TEST_F(QueueFixture, StartsOneThreadPerSlotAndKeepsTheRestPending)
{
    EXPECT_EQ(queue.slotCount(), 8u);
    std::vector<ChannelPtr> channels;
    for (int i = 0; i < 10; ++i) {
        channels.push_back(blocked());
        queue.add(channels.back());
    }
    EXPECT_EQ(queue.threadCount(), 8u);
    const auto pending = queue.pendingChannels();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0], channels[8].get());
    EXPECT_EQ(pending[1], channels[9].get());
    gate.open();
    ASSERT_TRUE(pumpUntil([&] {
        return std::all_of(channels.begin(), channels.end(), [](const ChannelPtr& c) { return c->m_swaps == 1; });
    }));
    EXPECT_TRUE(queue.pendingChannels().empty());
    EXPECT_EQ(queue.threadCount(), 8u);
}

TEST_F(QueueFixture, OrderingPromotionReAddAndRemoval)
{
    LimitsQueue small(1); // 2 slots
    std::vector<ChannelPtr> busy{blocked(), blocked()};
    for (auto& c : busy)
        small.add(c);
    auto a = blocked(), b = blocked(), c = blocked(), p = blocked(FlagLimitsPriority);
    small.add(a);
    small.add(b);
    small.add(c);
    small.add(p); // priority: to the front
    using V = std::vector<const LimitsChannel*>;
    EXPECT_EQ(small.pendingChannels(), (V{p.get(), a.get(), b.get(), c.get()}));
    small.promote(c.get());
    EXPECT_EQ(small.pendingChannels(), (V{c.get(), p.get(), a.get(), b.get()}));
    small.promote(c.get()); // already first
    small.add(a);           // again: moved to the end, not duplicated
    EXPECT_EQ(small.pendingChannels(), (V{c.get(), p.get(), b.get(), a.get()}));
    small.remove(b.get());
    auto stranger = blocked();
    small.remove(stranger.get()); // neither pending nor running
    EXPECT_EQ(small.pendingChannels(), (V{c.get(), p.get(), a.get()}));
    // A detached channel at the front is dropped instead of run.
    c->m_detached = true;
    small.remove(stranger.get());
    EXPECT_EQ(small.pendingChannels(), (V{p.get(), a.get()}));
    gate.open();
    small.stopAll();
    EXPECT_EQ(small.threadCount(), 0u);
    EXPECT_EQ(c->m_started, 0);
}

TEST_F(QueueFixture, PriorityJobsRunBesideOthersAndHoldNormalOnes)
{
    auto normal = blocked();
    queue.add(normal);
    auto priority = blocked(FlagLimitsPriority | FlagAutoRange);
    queue.add(priority);
    EXPECT_TRUE(queue.isRunning(priority.get())); // started at once on a new thread
    auto waiting = blocked();
    queue.add(waiting);
    EXPECT_FALSE(queue.isRunning(waiting.get())); // free slots, but a priority job runs
    EXPECT_EQ(queue.pendingChannels().size(), 1u);
    gate.open();
    ASSERT_TRUE(pumpUntil([&] { return waiting->m_swaps == 1; }));
}

TEST_F(QueueFixture, CancellationAndRestart)
{
    auto removed = blocked();
    queue.add(removed);
    auto readded = blocked();
    queue.add(readded);
    ASSERT_TRUE(queue.isRunning(removed.get()));
    ASSERT_TRUE(pumpUntil([&] { return removed->m_started == 1 && readded->m_started == 1; }));
    queue.remove(removed.get());
    EXPECT_TRUE(queue.pendingChannels().empty());
    // A cancelled job counts as running until it has returned: its owner waits for that before freeing what the
    // channel reads through.
    EXPECT_TRUE(queue.isRunning(removed.get()));
    queue.add(readded); // its running job is cancelled and a new one starts
    EXPECT_TRUE(queue.isRunning(readded.get()));
    gate.open();
    ASSERT_TRUE(pumpUntil([&] { return readded->m_swaps == 1; }));
    ASSERT_TRUE(pumpUntil([&] { return !queue.isRunning(removed.get()); }));
    EXPECT_EQ(removed->refCount(), 1) << "the finished job let its channel go";
    // Let every job end, then check that the cancelled ones published no final result.
    queue.stopAll();
    EXPECT_EQ(readded->m_started, 2);
    EXPECT_EQ(readded->m_swaps, 1);
    EXPECT_EQ(readded->m_cacheWrites, 1);
    EXPECT_EQ(readded->m_finalPublications, 1);
    EXPECT_EQ(removed->m_swaps, 0);
    EXPECT_EQ(removed->m_cacheWrites, 0);
    EXPECT_EQ(removed->m_finalPublications, 0);
}

TEST_F(QueueFixture, StopAllWithRunningJobsLeavesNoThread)
{
    for (int i = 0; i < 3; ++i)
        queue.add(blocked());
    gate.open();
    queue.stopAll();
    EXPECT_EQ(queue.threadCount(), 0u);
    queue.add(blocked()); // nothing is scheduled after stopping
    EXPECT_EQ(queue.threadCount(), 0u);
    EXPECT_TRUE(queue.pendingChannels().empty());
}

} // namespace
