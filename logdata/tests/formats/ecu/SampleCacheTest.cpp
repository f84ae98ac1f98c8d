#include "logdata/formats/ecu/SampleCache.h"
#include "logdata/formats/ecu/CommsTempFiles.h"
#include "logdata/formats/ecu/DiskBufferedChannel.h"

#include "core/io/FileInfo.h"
#include "core/io/FileOperations.h"
#include "core/io/PathText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

using Cache = SampleCache<double>;

std::vector<double> iota(size_t count, double start)
{
    std::vector<double> values(count);
    std::iota(values.begin(), values.end(), start);
    return values;
}

TEST(SampleCache, BlockSizesPerElementType)
{
    EXPECT_EQ(SampleCache<SampleValue>::kElementsPerBlock, 131072u);
    EXPECT_EQ(SampleCache<double>::kElementsPerBlock, 131072u);
    EXPECT_EQ(SampleCache<TypedSampleValue>::kElementsPerBlock, 116508u);
    EXPECT_EQ(SampleCache<MachineValueRecord>::kElementsPerBlock, 43690u);
}

TEST(SampleCache, ResizeChoosesMemoryUpToOneMebibyte)
{
    Cache cache;
    cache.resize(131072);
    EXPECT_FALSE(cache.isFileBacked());
    cache.resize(131073);
    EXPECT_TRUE(cache.isFileBacked());
    cache.clear();
    EXPECT_FALSE(cache.isFileBacked());
}

TEST(SampleCache, RangesMergeAndReadsStopAtTheirEnd)
{
    Cache cache;
    cache.writeOne(5, 5);
    cache.writeOne(7, 7);
    ASSERT_EQ(cache.ranges().size(), 2u);
    cache.writeOne(6, 6);
    ASSERT_EQ(cache.ranges().size(), 1u);
    EXPECT_EQ(cache.ranges()[0].start, 5u);
    EXPECT_EQ(cache.ranges()[0].count, 3u);

    Cache other;
    const auto five = iota(5, 0);
    other.writeRange(0, five.data(), 5);
    double out[10];
    EXPECT_EQ(other.readRange(3, out, 10), 2u);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], 4);
    EXPECT_EQ(other.available(4), 1u);
    EXPECT_EQ(other.available(5), 0u);
    EXPECT_FALSE(other.readOne(5).has_value());

    // A write spanning several ranges absorbs them all.
    Cache spans;
    spans.writeOne(10, 1);
    spans.writeOne(20, 2);
    spans.writeOne(30, 3);
    const auto many = iota(25, 100);
    spans.writeRange(8, many.data(), many.size());
    ASSERT_EQ(spans.ranges().size(), 1u);
    EXPECT_EQ(spans.ranges()[0].start, 8u);
    EXPECT_EQ(spans.ranges()[0].count, 25u);
}

TEST(SampleCache, LastCachedBelow)
{
    Cache cache;
    cache.writeOne(3, 0);
    cache.writeOne(4, 0);
    cache.writeOne(10, 0);
    struct Row {
        int64_t i;
        int64_t expected;
    } rows[] = {{0, -1}, {3, -1}, {4, 3}, {5, 4}, {9, 4}, {10, 4}, {11, 10}, {50, 10}};
    for (const Row& row : rows)
        EXPECT_EQ(cache.lastCachedBelow(row.i), row.expected) << "i=" << row.i;
}

// Writes in chunks that straddle block boundaries and reads back in other chunks, in memory and in the file.
TEST(SampleCache, ReadBackEqualsWrittenAcrossBlocks)
{
    struct Row {
        const char* name;
        uint64_t reserve; // elements passed to resize first (0: none)
        bool fileBacked;
    } rows[] = {{"memory", 0, false}, {"memory-sized", 1000, false}, {"file", 400000, true}};
    constexpr uint64_t kPerBlock = Cache::kElementsPerBlock;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Cache cache;
        if (row.reserve)
            cache.resize(row.reserve);
        EXPECT_EQ(cache.isFileBacked(), row.fileBacked);
        const auto values = iota(3 * kPerBlock + 17, 1.0);
        // Out of order, overlapping chunks crossing block edges.
        cache.writeRange(kPerBlock - 5, values.data() + kPerBlock - 5, kPerBlock + 10);
        cache.writeRange(0, values.data(), kPerBlock - 5);
        cache.writeRange(2 * kPerBlock + 3, values.data() + 2 * kPerBlock + 3, kPerBlock + 14);
        cache.writeRange(2 * kPerBlock - 100, values.data() + 2 * kPerBlock - 100, 200);
        ASSERT_EQ(cache.ranges().size(), 1u);
        EXPECT_EQ(cache.available(0), values.size());

        std::vector<double> out(values.size(), -1);
        uint64_t at = 0;
        while (at < values.size())
            at += cache.readRange(at, out.data() + at, 7777);
        EXPECT_EQ(out, values);
        EXPECT_EQ(cache.readOne(kPerBlock).value(), values[kPerBlock]);
    }
}

TEST(SampleCache, ResizeKeepsCachedElementsWhenTheStoreChanges)
{
    Cache cache;
    const auto values = iota(1000, 0.5);
    cache.writeRange(10, values.data(), values.size());
    cache.resize(200000); // memory -> file
    ASSERT_TRUE(cache.isFileBacked());
    std::vector<double> out(values.size());
    ASSERT_EQ(cache.readRange(10, out.data(), out.size()), values.size());
    EXPECT_EQ(out, values);
    cache.resize(500); // file -> memory: elements at and beyond 500 are dropped
    ASSERT_FALSE(cache.isFileBacked());
    EXPECT_EQ(cache.available(10), 490u);
    ASSERT_EQ(cache.readRange(10, out.data(), 490), 490u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 490, values.begin()));
}

TEST(SampleCache, OtherElementTypesRoundTrip)
{
    SampleCache<TypedSampleValue> typed;
    std::vector<TypedSampleValue> in(200000);
    for (size_t i = 0; i < in.size(); ++i) {
        in[i].type = static_cast<uint8_t>(i);
        for (int k = 0; k < 8; ++k)
            in[i].bytes[k] = static_cast<uint8_t>(i >> k);
    }
    typed.writeRange(0, in.data(), in.size());
    std::vector<TypedSampleValue> out(in.size());
    ASSERT_EQ(typed.readRange(0, out.data(), out.size()), in.size());
    EXPECT_EQ(std::memcmp(in.data(), out.data(), in.size() * sizeof(TypedSampleValue)), 0);
}

TEST(SubsampledSampleCache, StoresEveryPowerOfTwoSample)
{
    SubsampledSampleCache view(2); // every 4th sample
    for (uint64_t i = 0; i < 20; ++i)
        view.put(i, double(i));
    EXPECT_EQ(view.get(8).value(), 8);
    EXPECT_FALSE(view.get(9).has_value());
    EXPECT_FALSE(view.get(24).has_value());
    struct Row {
        uint64_t i;
        int64_t expected;
    } rows[] = {{0, -1}, {1, 0}, {3, 0}, {4, 0}, {5, 4}, {8, 4}, {16, 12}, {17, 16}, {40, 16}, {41, 16}};
    for (const Row& row : rows)
        EXPECT_EQ(view.lastStoredBefore(row.i), row.expected) << "i=" << row.i;
}

TEST(DiskBufferedChannel, SpillsAtOneMebibyteAndWritesOutPastFourKibibytes)
{
    quor::String path;
    {
        quorcom::DiskBufferedChannel channel;
        channel.setSampleSize(1);
        uint8_t byte = 0;
        for (int i = 0; i < 1048574; ++i, ++byte)
            channel.append(&byte);
        EXPECT_TRUE(channel.filePath().empty());
        channel.append(&byte); // the 1,048,575th byte spills
        ++byte;
        ASSERT_FALSE(channel.filePath().empty());
        EXPECT_EQ(channel.bufferedBytes(), 0u);
        path = channel.filePath();
        EXPECT_TRUE(quor::startsWithText(path, quorcom::commsTempFolder()));
        for (int i = 0; i < 4096; ++i, ++byte)
            channel.append(&byte);
        EXPECT_EQ(channel.bufferedBytes(), 4096u);
        channel.append(&byte); // more than 4,095 buffered: written out first
        ++byte;
        EXPECT_EQ(channel.bufferedBytes(), 1u);
        EXPECT_EQ(channel.byteCount(), 1048575u + 4097u);
        channel.removeLast();
        channel.removeLast(); // this one comes out of the file
        EXPECT_EQ(channel.sampleCount(), 1048575u + 4095u);
        channel.finish();

        std::vector<uint8_t> bytes;
        quor::readFileBytes(path, bytes);
        ASSERT_EQ(bytes.size(), 1048575u + 4095u);
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] != static_cast<uint8_t>(i)) {
                ADD_FAILURE() << "byte " << i;
                break;
            }
        }
    }
    EXPECT_FALSE(quor::pathExists(path)); // destruction deletes the file
}

TEST(DiskBufferedChannel, SmallChannelsStayInMemory)
{
    quorcom::DiskBufferedChannel channel;
    channel.setSampleSize(4);
    const uint32_t value = 0x12345678;
    for (int i = 0; i < 10; ++i)
        channel.append(&value);
    channel.removeLast();
    EXPECT_EQ(channel.sampleCount(), 9u);
    EXPECT_EQ(channel.byteCount(), 36u);
    EXPECT_TRUE(channel.filePath().empty());
}

} // namespace
