#include "logdata/channels/FixedRateClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using zel::FixedRateClock;
using zel::LogRate;

namespace {

constexpr int64_t kMaxTime = std::numeric_limits<int64_t>::max();
constexpr int64_t kOneSecond = 1000000000;

// ⌊index × numerator × 10^9 / denominator⌋ nanoseconds, held at the end of the signed range.
int64_t exactTime(uint64_t index, int64_t numerator, int64_t denominator)
{
    const unsigned __int128 tickTimesDenominator = static_cast<unsigned __int128>(numerator) * kOneSecond;
    unsigned __int128 product;
    if (__builtin_mul_overflow(static_cast<unsigned __int128>(index), tickTimesDenominator, &product))
        return kMaxTime;
    const unsigned __int128 nanos = product / static_cast<uint64_t>(denominator);
    return nanos > static_cast<unsigned __int128>(kMaxTime) ? kMaxTime : static_cast<int64_t>(nanos);
}

} // namespace

TEST(LogRate, PeriodInNanosecondsSaturates)
{
    const struct {
        LogRate rate;
        int64_t period;
    } rows[] = {
        {{LogRate::Periodic, 1, 100}, 10000000},
        {{LogRate::Periodic, 1, 1024}, 976562}, // integer steps: 10^9 / 1024 truncated first
        {{LogRate::Periodic, 0xFFFFFFFF, 400}, 0xFFFFFFFFll * 2500000},
        {{LogRate::Periodic, int64_t(1) << 40, 1}, kMaxTime},
        {{LogRate::Burst, -(int64_t(1) << 40), 1}, std::numeric_limits<int64_t>::min()},
        {{LogRate::PeriodicVariant, kMaxTime, 1}, kMaxTime},
        {{LogRate::Periodic, kMaxTime, kOneSecond}, kMaxTime},
        {{LogRate::Periodic, 9223372036, 1}, 9223372036 * kOneSecond}, // the last whole second that fits
        {{LogRate::Periodic, 9223372037, 1}, kMaxTime},
        {{LogRate::Periodic, 0, 1}, 0},
        {{LogRate::Periodic, 1, 0}, 0},
        {{LogRate::Variable, int64_t(1) << 40, 1}, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.rate.periodNanoseconds(), row.period) << row.rate.numerator << "/" << row.rate.denominator;
}

TEST(FixedRateClock, TickIsTheExactPeriod)
{
    const struct {
        LogRate rate;
        uint64_t numerator;
        uint64_t denominator;
    } rows[] = {
        {{LogRate::Periodic, 1, 100}, 10000000, 1},
        {{LogRate::Periodic, 1, 1024}, 1953125, 2},
        {{LogRate::Periodic, 3, 2000000000}, 3, 2},
        {{LogRate::Burst, 20, 44100}, 200000000, 441},
        {{LogRate::Periodic, 0xFFFFFFFF, 400}, 0xFFFFFFFFull * 2500000, 1},
        // Longer than the nanosecond range: held at its end.
        {{LogRate::Periodic, int64_t(1) << 40, 1}, uint64_t(kMaxTime), 1},
        {{LogRate::PeriodicVariant, kMaxTime, 3}, uint64_t(kMaxTime), 1},
        // No tick: other kinds, and periods that are not positive.
        {{LogRate::Variable, 1, 100}, 0, 1},
        {{LogRate::Off, 1, 100}, 0, 1},
        {{LogRate::Periodic, 0, 100}, 0, 1},
        {{LogRate::Periodic, -1, 100}, 0, 1},
        {{LogRate::Periodic, 1, -100}, 0, 1},
    };
    for (const auto& row : rows) {
        const FixedRateClock clock = FixedRateClock::fromRate(row.rate, 10);
        EXPECT_EQ(clock.tickNumerator, row.numerator) << row.rate.numerator << "/" << row.rate.denominator;
        EXPECT_EQ(clock.tickDenominator, row.denominator) << row.rate.numerator << "/" << row.rate.denominator;
        EXPECT_EQ(clock.count, 10u);
    }
}

// Ticks of centuries from a damaged or crafted file: times and durations hold at the end of the range, and every
// time still finds the last sample at or before it.
TEST(FixedRateClock, ExtremeTicksSaturate)
{
    const LogRate rates[] = {{LogRate::Periodic, int64_t(1) << 40, 1}, {LogRate::Periodic, 0xFFFFFFFF, 400}};
    const uint64_t counts[] = {1, 2, 859, 860, uint64_t(1) << 32, std::numeric_limits<uint64_t>::max()};
    const uint64_t indexes[] = {0, 1, 2, 858, 859, 860, uint64_t(1) << 32, std::numeric_limits<uint64_t>::max()};
    for (const LogRate& rate : rates) {
        for (uint64_t count : counts) {
            SCOPED_TRACE(testing::Message() << rate.numerator << "/" << rate.denominator << " count " << count);
            const FixedRateClock clock = FixedRateClock::fromRate(rate, count);
            for (uint64_t index : indexes)
                EXPECT_EQ(clock.timeAtIndex(index), exactTime(index, rate.numerator, rate.denominator)) << index;
            EXPECT_EQ(clock.duration(), exactTime(count, rate.numerator, rate.denominator));
            EXPECT_GT(clock.period(), 0);

            // The last tick at or before t on the clock's tick before saturation, found by walking the ticks; a time
            // past the last sample finds none.
            for (int64_t t : {int64_t(0), int64_t(1), clock.period() - 1, clock.period(), kMaxTime - 1, kMaxTime}) {
                uint64_t last = 0;
                while (last < 2000 &&
                       static_cast<unsigned __int128>(last + 1) * clock.tickNumerator / clock.tickDenominator <=
                           static_cast<unsigned __int128>(t))
                    ++last;
                uint64_t index = 12345;
                EXPECT_EQ(clock.indexAtTime(t, index), last < count) << t;
                if (last < count) {
                    EXPECT_EQ(index, last) << t;
                }
            }
            uint64_t index = 0;
            EXPECT_FALSE(clock.indexAtTime(-1, index));
            EXPECT_FALSE(clock.indexAtTime(std::numeric_limits<int64_t>::min(), index));
        }
    }
}

// A tick that is not a whole number of microseconds (or nanoseconds) puts most samples between two whole
// nanoseconds; the time of each sample is rounded down, and that time leads back to the sample itself.
TEST(FixedRateClock, EverySampleTimeLeadsBackToItsSample)
{
    constexpr uint64_t kCount = 5000;
    const LogRate rates[] = {
        {LogRate::Periodic, 1, 1024},
        {LogRate::Periodic, 3, 1024},
        {LogRate::Periodic, 1, 3},
        {LogRate::Periodic, 1, 44100},
        {LogRate::Periodic, 7, 3000},
        {LogRate::Burst, 1, 999999999},
        {LogRate::Periodic, 3, 2000000000}, // 1.5 ns
        {LogRate::Periodic, 1, 100},
        {LogRate::Periodic, 1, 1000}, // whole ticks
        {LogRate::PeriodicVariant, 1, 1000000000},
    };
    for (const LogRate& rate : rates) {
        SCOPED_TRACE(testing::Message() << rate.numerator << "/" << rate.denominator);
        const FixedRateClock clock = FixedRateClock::fromRate(rate, kCount);
        int failures = 0;
        for (uint64_t i = 0; i < kCount && failures < 5; ++i) {
            // The sample's time leads to the sample, the nanosecond before it to the sample before.
            const int64_t time = clock.timeAtIndex(i);
            uint64_t back = kCount;
            uint64_t before = kCount;
            const bool sound = time == exactTime(i, rate.numerator, rate.denominator) &&
                               clock.indexAtTime(time, back) && back == i &&
                               (i == 0 || (clock.indexAtTime(time - 1, before) && before == i - 1));
            if (!sound) {
                ++failures;
                ADD_FAILURE() << "sample " << i << " at " << time << " ns leads to " << back << ", before it to "
                              << before;
            }
        }
        uint64_t index = 0;
        EXPECT_FALSE(clock.indexAtTime(clock.duration(), index));
        EXPECT_TRUE(clock.indexAtTime(clock.duration() - 1, index));
        EXPECT_EQ(index, kCount - 1);
    }
}

TEST(FixedRateClock, WholeTicksDivideAndShorterTicksShareTimes)
{
    // A whole tick: index = time / tick.
    const FixedRateClock wholeTick = FixedRateClock::fromRate({LogRate::Periodic, 1, 100}, 5);
    const struct {
        int64_t time;
        bool found;
        uint64_t index;
    } rows[] = {{0, true, 0},        {9999999, true, 0},   {10000000, true, 1},
                {49999999, true, 4}, {50000000, false, 0}, {-1, false, 0}};
    for (const auto& row : rows) {
        uint64_t index = 99;
        EXPECT_EQ(wholeTick.indexAtTime(row.time, index), row.found) << row.time;
        if (row.found) {
            EXPECT_EQ(index, row.index) << row.time;
        }
    }

    // A third of a nanosecond: samples 0 to 2 share time 0, and a time finds the last of those sharing it.
    const FixedRateClock third = FixedRateClock::fromRate({LogRate::Periodic, 1, 3000000000}, 10);
    EXPECT_EQ(third.timeAtIndex(2), 0);
    EXPECT_EQ(third.timeAtIndex(3), 1);
    uint64_t index = 0;
    ASSERT_TRUE(third.indexAtTime(0, index));
    EXPECT_EQ(index, 2u);
    ASSERT_TRUE(third.indexAtTime(2, index));
    EXPECT_EQ(index, 8u);
    EXPECT_FALSE(third.indexAtTime(4, index)); // sample 12 would be there; there are 10

    // No tick: every sample stands at time 0 and any time finds the first.
    const FixedRateClock none = FixedRateClock::fromRate({LogRate::Variable, 1, 1}, 3);
    EXPECT_EQ(none.timeAtIndex(2), 0);
    EXPECT_EQ(none.duration(), 0);
    ASSERT_TRUE(none.indexAtTime(kMaxTime, index));
    EXPECT_EQ(index, 0u);
    EXPECT_FALSE(FixedRateClock::fromRate({LogRate::Periodic, 1, 100}, 0).indexAtTime(0, index));
}
