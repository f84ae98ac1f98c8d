// The vectorised decoding of runs of records: every offset width and value size it takes, every run length around
// its windows, exact values and times, nothing written past the run and (under the sanitizers) nothing read past it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "logdata/channels/LogChannel.h"
#include "logdata/formats/compound/QloVectorRuns.h"

namespace {

using zel::TypedSample;

TEST(QloVectorTypedRun, EveryLayoutAndRunLengthDecodesLikeThePlainLoop)
{
    constexpr unsigned kOffsetWidths[] = {0, 1, 2, 3, 4};
    constexpr unsigned kValueSizes[] = {1, 2, 3, 4, 8};
    // A time base past 32 bits and the largest tick the vectorised loops take, so that the products need all 64 bits;
    // and a small tick.
    constexpr uint64_t kBaseTime = (uint64_t{1} << 40) + 7;
    constexpr uint64_t kPerTicks[] = {0xFFFFFFFFu, 3};
    constexpr uint32_t kMaxRun = 80;
    constexpr uint8_t kType = 0x5A;
    constexpr uint8_t kUntouched = 0xEE;

    uint32_t seed = 12345;
    const auto nextByte = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<uint8_t>(seed >> 16);
    };
    for (unsigned width : kOffsetWidths) {
        for (unsigned size : kValueSizes) {
            const zel::QloTypedRunLoop run = zel::qloVectorTypedRun(width, size);
            if (!run)
                GTEST_SKIP() << "no vectorised loops on this processor";
            const unsigned recordSize = width + size;
            for (uint64_t perTick : kPerTicks) {
                for (uint32_t n = 0; n <= kMaxRun; ++n) {
                    SCOPED_TRACE("offset width " + std::to_string(width) + ", value size " + std::to_string(size) +
                                 ", tick " + std::to_string(perTick) + ", " + std::to_string(n) + " records");
                    // Exactly the run's bytes on the heap, so that a read past them is caught.
                    const auto records = std::make_unique<uint8_t[]>(size_t{n} * recordSize + 1);
                    for (size_t i = 0; i < size_t{n} * recordSize; ++i)
                        records[i] = nextByte();
                    std::vector<TypedSample> samples(n + 4);
                    std::vector<int64_t> times(n + 4);
                    std::memset(static_cast<void*>(samples.data()), kUntouched, samples.size() * sizeof(TypedSample));
                    std::memset(times.data(), kUntouched, times.size() * sizeof(int64_t));

                    run(records.get(), n, kType, kBaseTime, perTick, samples.data(), times.data());

                    for (uint32_t k = 0; k < n; ++k) {
                        const uint8_t* record = records.get() + size_t{k} * recordSize;
                        uint64_t offset = 0, value = 0, bits;
                        std::memcpy(&offset, record, width);
                        std::memcpy(&value, record + width, size);
                        std::memcpy(&bits, samples[k].bytes, sizeof bits);
                        const uint64_t tick = width == 0 ? k : offset;
                        ASSERT_EQ(samples[k].type, kType) << "record " << k;
                        ASSERT_EQ(bits, value) << "record " << k;
                        ASSERT_EQ(static_cast<uint64_t>(times[k]), kBaseTime + tick * perTick) << "record " << k;
                    }
                    const auto* sampleBytes = reinterpret_cast<const uint8_t*>(samples.data() + n);
                    const auto* timeBytes = reinterpret_cast<const uint8_t*>(times.data() + n);
                    for (size_t i = 0; i < 4 * sizeof(TypedSample); ++i)
                        ASSERT_EQ(sampleBytes[i], kUntouched) << "sample byte " << i << " after the run";
                    for (size_t i = 0; i < 4 * sizeof(int64_t); ++i)
                        ASSERT_EQ(timeBytes[i], kUntouched) << "time byte " << i << " after the run";
                }
            }
        }
    }
}

TEST(QloVectorTypedRun, OnlyTheLayoutsItVectorisesHaveALoop)
{
    EXPECT_EQ(zel::qloVectorTypedRun(8, 4), nullptr);
    EXPECT_EQ(zel::qloVectorTypedRun(2, 5), nullptr);
    EXPECT_EQ(zel::qloVectorTypedRun(2, 0), nullptr);
}

} // namespace
