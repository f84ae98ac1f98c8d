#include "logdata/channels/LogRate.h"

namespace zel {

int64_t LogRate::periodNanoseconds() const
{
    if (kind != Periodic && kind != Burst && kind != PeriodicVariant)
        return 0;
    constexpr int64_t nanoPerSecond = 1000000000;
    if (numerator == 0 || denominator <= 0)
        return 0;
    if (denominator == nanoPerSecond)
        return numerator;
    if (denominator > nanoPerSecond)
        return numerator / (denominator / nanoPerSecond);
    return numerator * (nanoPerSecond / denominator);
}

} // namespace zel
