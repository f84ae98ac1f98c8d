#include "logdata/channels/FixedRateClock.h"

#include <limits>
#include <numeric>

namespace zel {

namespace {

constexpr uint64_t kNanosPerSecond = 1000000000;
constexpr uint64_t kMaxTime = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

int64_t saturatedTime(unsigned __int128 nanos)
{
    return nanos > kMaxTime ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(nanos);
}

} // namespace

FixedRateClock FixedRateClock::fromRate(const LogRate& rate, uint64_t count)
{
    FixedRateClock clock;
    clock.count = count;
    const bool periodic =
        rate.kind == LogRate::Periodic || rate.kind == LogRate::Burst || rate.kind == LogRate::PeriodicVariant;
    if (!periodic || rate.numerator <= 0 || rate.denominator <= 0)
        return clock;
    // numerator / denominator seconds = numerator × 10^9 / denominator nanoseconds, reduced.
    uint64_t numerator = static_cast<uint64_t>(rate.numerator);
    uint64_t denominator = static_cast<uint64_t>(rate.denominator);
    const uint64_t common = std::gcd(numerator, denominator);
    numerator /= common;
    denominator /= common;
    const uint64_t scale = std::gcd(kNanosPerSecond, denominator);
    denominator /= scale;
    const unsigned __int128 wide = static_cast<unsigned __int128>(numerator) * (kNanosPerSecond / scale);
    if (wide / denominator > kMaxTime) {
        clock.tickNumerator = kMaxTime;
        clock.tickDenominator = 1;
    } else if (wide > kMaxTime) {
        // The fraction's terms do not fit although the tick does: the tick to within a nanosecond.
        clock.tickNumerator = static_cast<uint64_t>(wide / denominator);
        clock.tickDenominator = 1;
    } else {
        clock.tickNumerator = static_cast<uint64_t>(wide);
        clock.tickDenominator = denominator;
    }
    return clock;
}

int64_t FixedRateClock::period() const
{
    return static_cast<int64_t>(tickNumerator / tickDenominator);
}

bool FixedRateClock::indexAtTime(int64_t time, uint64_t& index) const
{
    if (time < 0 || count == 0)
        return false;
    if (tickNumerator == 0) {
        index = 0; // every sample stands at time 0
        return true;
    }
    // The last i with ⌊i × N / D⌋ <= time, that is i × N < (time + 1) × D: ⌊((time + 1) × D − 1) / N⌋. Both factors
    // are below 2^64, so the product fits in 128 bits.
    const unsigned __int128 bound =
        static_cast<unsigned __int128>(static_cast<uint64_t>(time) + 1) * tickDenominator - 1;
    const unsigned __int128 i = bound / tickNumerator;
    if (i >= count)
        return false;
    index = static_cast<uint64_t>(i);
    return true;
}

int64_t FixedRateClock::timeAtIndex(uint64_t index) const
{
    if (tickDenominator == 1) {
        uint64_t product;
        if (__builtin_mul_overflow(index, tickNumerator, &product))
            return std::numeric_limits<int64_t>::max();
        return saturatedTime(product);
    }
    return saturatedTime(static_cast<unsigned __int128>(index) * tickNumerator / tickDenominator);
}

} // namespace zel
