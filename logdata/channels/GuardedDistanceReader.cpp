#include "logdata/channels/GuardedDistanceReader.h"

#include <algorithm>

namespace zel {

std::pair<int64_t, int64_t> convertRange(GuardedDistanceReader& guarded, std::pair<int64_t, int64_t> range,
                                         const LayerAlignment& alignment)
{
    std::lock_guard<std::mutex> lock(guarded.mutex);
    const int64_t a = guarded.reader.alignedTime(range.first, alignment);
    const int64_t b = guarded.reader.alignedTime(range.second, alignment);
    return {std::min(a, b), std::max(a, b)};
}

void swapConversion(GuardedDistanceReader& guarded, TimedChannelReader& other)
{
    std::lock_guard<std::mutex> lock(guarded.mutex);
    guarded.reader.swap(other);
}

} // namespace zel
