// The vectorised decoding of runs of records: every instruction set, offset width and value size it takes, run
// lengths around its windows and lines, outputs at every alignment, exact values and times, nothing written outside
// the run and (under the sanitizers) nothing read past it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "logdata/channels/LogChannel.h"
#include "logdata/formats/compound/QloVectorRuns.h"

namespace {

using zel::QloVectorSet;
using zel::TypedSample;

struct VectorRunCase {
    uint32_t records;
    unsigned sampleShift; // bytes past a 64-byte boundary of the first sample
    unsigned timeShift;   // times past a 64-byte boundary of the first time
};

TEST(QloVectorTypedRun, EveryLayoutRunLengthAndAlignmentDecodesLikeThePlainLoop)
{
    constexpr unsigned kOffsetWidths[] = {0, 1, 2, 3, 4};
    constexpr unsigned kValueSizes[] = {1, 2, 3, 4, 8};
    // A time base past 32 bits and the largest tick the vectorised loops take, so that the products need all 64 bits;
    // and a small tick.
    constexpr uint64_t kBaseTime = (uint64_t{1} << 40) + 7;
    constexpr uint64_t kPerTicks[] = {0xFFFFFFFFu, 3};
    constexpr uint8_t kType = 0x5A;
    constexpr uint8_t kUntouched = 0xEE;
    constexpr size_t kGuard = 80; // bytes checked on either side of each output

    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    // Every length up to a little more than a period of 64 samples, at every sample alignment; lengths of a few
    // periods with random alignments of both outputs; and runs long enough for the AVX-512 loop (from 1024 records),
    // at every sample alignment and with random lengths.
    std::vector<VectorRunCase> cases;
    for (uint32_t n = 0; n <= 80; ++n)
        cases.push_back({n, n % 64, n % 8});
    for (int i = 0; i < 16; ++i)
        cases.push_back({next() % 700, next() % 64, next() % 8});
    for (unsigned shift = 0; shift < 64; ++shift)
        cases.push_back({1024 + (shift * 37) % 130, shift, (shift * 5) % 8});
    for (int i = 0; i < 8; ++i)
        cases.push_back({1024 + next() % 1500, next() % 64, next() % 8});

    int sets = 0;
    for (QloVectorSet set : {QloVectorSet::Avx2, QloVectorSet::Avx512}) {
        if (!zel::qloVectorTypedRun(0, 1, set))
            continue;
        ++sets;
        for (unsigned width : kOffsetWidths) {
            for (unsigned size : kValueSizes) {
                const zel::QloTypedRunLoop run = zel::qloVectorTypedRun(width, size, set);
                ASSERT_NE(run, nullptr);
                const unsigned recordSize = width + size;
                for (uint64_t perTick : kPerTicks) {
                    for (const VectorRunCase& c : cases) {
                        const uint32_t n = c.records;
                        SCOPED_TRACE((set == QloVectorSet::Avx2 ? "AVX2" : "AVX-512") + std::string(", offset width ") +
                                     std::to_string(width) + ", value size " + std::to_string(size) + ", tick " +
                                     std::to_string(perTick) + ", " + std::to_string(n) + " records, shifts " +
                                     std::to_string(c.sampleShift) + "/" + std::to_string(c.timeShift));
                        // Exactly the run's bytes on the heap, so that a read past them is caught.
                        const auto records = std::make_unique<uint8_t[]>(size_t{n} * recordSize + 1);
                        for (size_t i = 0; i < size_t{n} * recordSize; ++i)
                            records[i] = static_cast<uint8_t>(next());
                        // Outputs placed at the case's alignments, with guard bytes around them.
                        const size_t sampleBytes = size_t{n} * sizeof(TypedSample);
                        const size_t timeBytes = size_t{n} * sizeof(int64_t);
                        std::vector<uint8_t> sampleArea(sampleBytes + 2 * kGuard + 128, kUntouched);
                        std::vector<uint8_t> timeArea(timeBytes + 2 * kGuard + 128, kUntouched);
                        const auto align = [](uint8_t* p, size_t shift) {
                            const auto address = reinterpret_cast<uintptr_t>(p) + kGuard;
                            return reinterpret_cast<uint8_t*>((address + 63) / 64 * 64 + shift);
                        };
                        uint8_t* sampleStart = align(sampleArea.data(), c.sampleShift);
                        uint8_t* timeStart = align(timeArea.data(), c.timeShift * sizeof(int64_t));
                        auto* samples = reinterpret_cast<TypedSample*>(sampleStart);
                        auto* times = reinterpret_cast<int64_t*>(timeStart);

                        run(records.get(), n, kType, kBaseTime, perTick, samples, times);

                        for (uint32_t k = 0; k < n; ++k) {
                            const uint8_t* record = records.get() + size_t{k} * recordSize;
                            uint64_t offset = 0, value = 0, bits, time;
                            std::memcpy(&offset, record, width);
                            std::memcpy(&value, record + width, size);
                            std::memcpy(&bits, samples[k].bytes, sizeof bits);
                            std::memcpy(&time, timeStart + size_t{k} * sizeof time, sizeof time);
                            const uint64_t tick = width == 0 ? k : offset;
                            ASSERT_EQ(samples[k].type, kType) << "record " << k;
                            ASSERT_EQ(bits, value) << "record " << k;
                            ASSERT_EQ(time, kBaseTime + tick * perTick) << "record " << k;
                        }
                        for (size_t i = 0; i < kGuard; ++i) {
                            ASSERT_EQ(sampleStart[sampleBytes + i], kUntouched) << "sample byte " << i << " after";
                            ASSERT_EQ(sampleStart[-1 - static_cast<ptrdiff_t>(i)], kUntouched) << "byte before";
                            ASSERT_EQ(timeStart[timeBytes + i], kUntouched) << "time byte " << i << " after";
                            ASSERT_EQ(timeStart[-1 - static_cast<ptrdiff_t>(i)], kUntouched) << "time byte before";
                        }
                    }
                }
            }
        }
    }
    if (sets == 0)
        GTEST_SKIP() << "no vectorised loops on this processor";
}

TEST(QloVectorTypedRun, OnlyTheLayoutsItVectorisesHaveALoop)
{
    for (QloVectorSet set : {QloVectorSet::Best, QloVectorSet::Avx2, QloVectorSet::Avx512}) {
        EXPECT_EQ(zel::qloVectorTypedRun(8, 4, set), nullptr);
        EXPECT_EQ(zel::qloVectorTypedRun(2, 5, set), nullptr);
        EXPECT_EQ(zel::qloVectorTypedRun(2, 0, set), nullptr);
    }
}

} // namespace
