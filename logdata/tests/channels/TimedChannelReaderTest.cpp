#include "logdata/channels/TimedChannelReader.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "logdata/tests/support/MemoryChannel.h"

using zel::LayerAlignment;
using zel::TimedChannelReader;
using zel::test::MemoryChannel;

namespace {

// 1000 samples from 1000 ns, 10 ns apart; the distance grows by 2 per sample, in the given unit.
quor::RCPtr<MemoryChannel> distanceChannel(const wchar_t* unit = L"m", bool withIndex = true)
{
    std::vector<int64_t> times;
    std::vector<double> values;
    for (int i = 0; i < 1000; ++i) {
        times.push_back(1000 + i * 10);
        values.push_back(i * 2.0);
    }
    auto channel = MemoryChannel::ofDoubles(times, values);
    channel->info()->setUnits(quor::units::UnitID(unit, L"distance"));
    if (withIndex) {
        // The index a data source would build: every 64th sample's value.
        std::vector<zel::LogChannel::ValueIndexEntry> index;
        for (uint64_t i = 0; i < 1000; i += 64)
            index.push_back({quorcom::Var::fromDouble(double(i) * 2.0), i});
        channel->setValueIndex(index);
    }
    return channel;
}

} // namespace

TEST(TimedChannelReaderTest, ValueAtTime)
{
    TimedChannelReader reader;
    EXPECT_EQ(reader.valueAtTime(5000), 0.0); // no channel
    reader.setChannel(distanceChannel());
    struct Row {
        int64_t time;
        double expected;
    } rows[] = {
        {1000, 0},   {1010, 2},     {1015, 3},     {5000, 800}, {5003, 800.6},
        {1500, 100}, {10990, 1998}, {99999, 1998}, {999, 0},    {-50, 0},
    };
    for (const Row& row : rows)
        EXPECT_DOUBLE_EQ(reader.valueAtTime(row.time), row.expected) << row.time;

    // Kilometres are read as metres.
    TimedChannelReader km;
    km.setChannel(distanceChannel(L"km"));
    EXPECT_DOUBLE_EQ(km.valueAtTime(1010), 2000.0);

    auto detached = distanceChannel();
    TimedChannelReader onDetached;
    onDetached.setChannel(detached);
    detached->setDetached(true);
    EXPECT_EQ(onDetached.valueAtTime(1010), 0.0);
}

TEST(TimedChannelReaderTest, TimeAtValue)
{
    struct Row {
        double value;
        int64_t plain;
        int64_t interpolated;
    } rows[] = {
        {0, 1000, 1000},      {2, 1010, 1010},      {3, 1010, 1015},   {1000, 6000, 6000},
        {1001, 6000, 6005},   {1500.5, 8500, 8502}, {-7, 1000, 1000},  {1998, 10990, 10990},
        {5000, 10990, 10990}, {129.0, 1640, 1645},  {128, 1640, 1640}, {1.0, 1000, 1005},
    };
    for (bool withIndex : {true, false}) {
        auto channel = distanceChannel(L"m", withIndex);
        TimedChannelReader kept; // keeps its position between the rows
        kept.setChannel(channel);
        for (const Row& row : rows) {
            TimedChannelReader fresh;
            fresh.setChannel(channel);
            for (TimedChannelReader* reader : {&kept, &fresh}) {
                EXPECT_EQ(reader->timeAtValue(row.value), row.plain) << row.value << " index " << withIndex;
                EXPECT_EQ(reader->interpolatedTimeAtValue(row.value), row.interpolated)
                    << row.value << " index " << withIndex;
            }
        }
    }

    // In kilometres: values sought in metres.
    TimedChannelReader km;
    km.setChannel(distanceChannel(L"km"));
    EXPECT_EQ(km.interpolatedTimeAtValue(3000), 1015);

    TimedChannelReader none;
    EXPECT_EQ(none.interpolatedTimeAtValue(10), 0);
}

TEST(TimedChannelReaderTest, SearchStartsFromTheValueIndex)
{
    auto channel = distanceChannel();
    TimedChannelReader reader;
    reader.setChannel(channel);
    EXPECT_EQ(reader.rawIndexFor(1900), 896u);
    EXPECT_EQ(reader.interpolatedTimeAtValue(1901), 10505);
    ASSERT_FALSE(channel->firstStarts.empty());
    EXPECT_EQ(channel->firstStarts.front(), 896u); // no scan from the first sample
    EXPECT_LE(channel->reads, 1);

    TimedChannelReader km;
    km.setChannel(distanceChannel(L"km"));
    EXPECT_EQ(km.rawIndexFor(1900000), 896u); // metres back into kilometres for the index
}

TEST(TimedChannelReaderTest, ReferenceValueIsCachedUntilRebound)
{
    auto channel = distanceChannel();
    TimedChannelReader reader;
    reader.setChannel(channel);
    const LayerAlignment alignment{2000, 500, 7.5}; // distance at 2500 ns = 300 m
    EXPECT_DOUBLE_EQ(reader.referenceValue(alignment), 307.5);
    EXPECT_DOUBLE_EQ(reader.relativeValueAtTime(3000, alignment), 400 - 307.5);
    EXPECT_EQ(reader.timeAtRelativeValue(92.5, alignment), 3000);

    // Changed samples: the same alignment still answers from the cache, another one computes.
    for (auto& sample : channel->samples())
        sample = zel::TypedSample::fromDouble(sample.toDouble() + 100);
    reader.setChannel(nullptr);
    reader.setChannel(channel);
    const LayerAlignment other{2000, 500, 0};
    EXPECT_DOUBLE_EQ(reader.referenceValue(other), 400.0);
    EXPECT_DOUBLE_EQ(reader.referenceValue(other), 400.0);

    TimedChannelReader cached;
    cached.setChannel(distanceChannel());
    EXPECT_DOUBLE_EQ(cached.referenceValue(other), 300.0);
    cached.valueReader().setChannel(channel); // reads elsewhere now, but the answer is cached
    EXPECT_DOUBLE_EQ(cached.referenceValue(other), 300.0);
    cached.setChannel(channel); // rebinding forgets it even for an equal alignment
    EXPECT_DOUBLE_EQ(cached.referenceValue(other), 400.0);
}

TEST(TimedChannelReaderTest, AlignedTime)
{
    TimedChannelReader reader;
    reader.setChannel(distanceChannel());
    EXPECT_EQ(reader.alignedTime(3000, LayerAlignment{0, 250, 0}), 3250);
    // Distance at 3000 + 20 ns is 404 m; 404 + 10 m is reached at 3070 ns.
    EXPECT_EQ(reader.alignedTime(3000, LayerAlignment{0, 20, 10}), 3070);
    EXPECT_EQ(reader.alignedTime(4000, LayerAlignment{0, 20, 10}), 4070);
}

TEST(TimedChannelReaderTest, SwapExchangesBindings)
{
    auto a = distanceChannel();
    TimedChannelReader first;
    first.setChannel(a);
    first.setCounter(7);
    TimedChannelReader second;
    first.swap(second);
    EXPECT_FALSE(first.channel());
    EXPECT_EQ(second.channel().get(), a.get());
    EXPECT_EQ(second.counter(), 7u);
    EXPECT_DOUBLE_EQ(second.valueAtTime(1010), 2.0);
}
