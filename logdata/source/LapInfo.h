// The lap table of a log as a data source publishes it, and the segments that split its laps.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/objects/RCObject.h"
#include "core/objects/RCPtr.h"
#include "core/text/String.h"

namespace zel {

// One lap: its time (end - start), start and end (nanoseconds), and the split times inside it.
struct LapRecord {
    int64_t lapTime = 0;
    int64_t start = 0;
    int64_t end = 0;
    int64_t number = 0;
    double value = 0;
    std::vector<int64_t> splits;
    std::vector<std::pair<double, int64_t>> pairs;

    // NaN in value or a pair is never equal.
    friend bool operator==(const LapRecord& a, const LapRecord& b);
};

// The lap table of a log as published.
class LogDataLapInfo : public quor::RCObject {
public:
    std::vector<LapRecord> laps;
    int64_t endTime = 0;
    uint64_t generation = 0;

    // The index of the last lap whose start is at or before t; 0 when t precedes every lap, -1 without laps.
    int64_t lapAt(int64_t t) const;
    // The same laps (count and every lap equal); end time and generation are not compared.
    bool sameLaps(const LogDataLapInfo& other) const;
};
using LogDataLapInfoPtr = quor::RCPtr<LogDataLapInfo>;

// One entry of a log's lap information: where a lap begins (time, and distance through the log's distance channel
// in metres) and what the lap refers to: empty for a lap of the log itself, else the name of where it came from.
struct LapEntry {
    quor::String reference;
    int64_t time = 0;
    double distance = 0;
};

// A copy of a log's lap information as the log file hands it out: the end time and generation of the lap table it was
// taken from, one entry per lap, and whether it may be used (false while the log loads or its laps or distances are
// being rebuilt, and for a log that is not loaded).
struct LapInformation {
    int64_t endTime = 0;
    uint64_t generation = 0;
    std::vector<LapEntry> entries;
    bool valid = false;

    // The first entry of the log's own laps (empty reference) while valid; null otherwise.
    const LapEntry* firstOwnEntry() const;
};

// A segment of a lap: the distance from the lap's start where it ends.
struct SegmentDefinition {
    double splitDistance = 0;

    friend bool operator==(const SegmentDefinition& a, const SegmentDefinition& b) = default;
};

} // namespace zel
