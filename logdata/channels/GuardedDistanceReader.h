// The distance reader a log file shares with other threads: one timed reader behind a mutex, replaced whole when
// the log's distance channel changes.
#pragma once

#include <cstdint>
#include <mutex>
#include <utility>

#include "logdata/channels/TimedChannelReader.h"

namespace zel {

struct GuardedDistanceReader {
    std::mutex mutex;
    TimedChannelReader reader;
};

// Both ends of a time range through the reader's aligned conversion, answered as (low, high).
std::pair<int64_t, int64_t> convertRange(GuardedDistanceReader& guarded, std::pair<int64_t, int64_t> range,
                                         const LayerAlignment& alignment);
// Exchanges the guarded reader's state with other under the mutex.
void swapConversion(GuardedDistanceReader& guarded, TimedChannelReader& other);

} // namespace zel
