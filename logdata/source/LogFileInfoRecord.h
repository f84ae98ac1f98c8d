// The summary a data source gives of its log: counts, end time, lap marker kind and maths flag.
#pragma once

#include <cstdint>

namespace zel {

// Filled by fileInfo. Callers prepare it with zeros, lapMarkerKind 255 and flag 1.
struct LogFileInfoRecord {
    uint64_t channelCount = 0;
    uint64_t mathsCount = 0;
    int64_t endTime = 0; // nanoseconds
    uint8_t lapMarkerKind = 255;
    uint8_t flag = 1;
};

} // namespace zel
