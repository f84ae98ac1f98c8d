// The cursor of a log file: where it stands, the layers that show the file, and the channel values at the cursor
// that the file's worker computes for each layer.
#pragma once

#include <cstdint>
#include <vector>

#include "core/objects/GuardedPtr.h"
#include "core/text/String.h"

namespace zel {

class LogFile;

// One layer that shows a log, as the layer list describes it. Times are nanoseconds.
struct LayerEntry {
    int32_t layerIndex = 0; // 0 = main layer
    int32_t lapIndex = 0;
    int64_t alignShift = 0; // the layer's range start minus the main layer's range start
    int64_t lapStart = 0;
    int64_t userTimeOffset = 0;
    double userDistanceOffset = 0;
    int64_t rangeStart = 0;
    quor::GuardedPtr<LogFile> logFile;
};

// Where the cursor stands: by time or by distance from the start of the main layer's range.
struct CursorRequest {
    bool byTime = true;
    int64_t time = 0;
    double distance = 0;

    friend bool operator==(const CursorRequest& a, const CursorRequest& b) = default;
};

// The value of one channel at the cursor: the sample before (index 0) and after (index 1) the cursor time.
struct CursorChannelValue {
    quor::String name;
    int64_t time[2] = {0, 0};
    double raw[2] = {0, 0};
    double value[2] = {0, 0};
    int32_t decimals = 4;
    bool flagBit1 = false; // description flag 0x2
    bool flagBit6 = false; // description flag 0x40: one value for every layer of the file
};

// The cursor values of one layer of the file.
struct CursorRecord {
    int32_t layerIndex = 0;
    double lapStartDistance = 0;
    double distanceFromLapStart = 0;
    double distanceInLap = 0;
    int64_t time = 0;
    int64_t timeFromLapStart = 0;
    int64_t lapStart = 0;
    std::vector<CursorChannelValue> values; // one per channel name, in name order
    quor::GuardedPtr<LogFile> logFile;
};

// The cursor values of the file: a header and one record per layer entry.
struct CursorData {
    int64_t resultTime = 0;
    double resultDistance = 0;
    std::vector<CursorRecord> records;
};

} // namespace zel
