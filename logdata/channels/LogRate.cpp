#include "logdata/channels/LogRate.h"

#include <limits>

namespace zel {

int64_t LogRate::periodNanoseconds() const
{
    if (kind != Periodic && kind != Burst && kind != PeriodicVariant)
        return 0;
    constexpr int64_t kNanosPerSecond = 1000000000;
    if (numerator == 0 || denominator <= 0)
        return 0;
    if (denominator == kNanosPerSecond)
        return numerator;
    if (denominator > kNanosPerSecond)
        return numerator / (denominator / kNanosPerSecond);
    // A period of centuries (a damaged or crafted rate) holds at the end of the range instead of wrapping.
    int64_t period;
    if (__builtin_mul_overflow(numerator, kNanosPerSecond / denominator, &period))
        return numerator > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return period;
}

} // namespace zel
