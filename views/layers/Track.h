// The project's track as the log file model keeps it: where its outline comes from (a bound log, or the log's
// name), its segments and outline, whether it was generated from its log, and a status text. The track map
// computes outlines; until it exists no track is calculated.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/objects/GuardedPtr.h"
#include "core/objects/RCObject.h"
#include "core/objects/RCPtr.h"
#include "core/text/String.h"
#include "logdata/source/LapInfo.h"

namespace zel {

class LogFile;

// The GPS lap beacon record the track map fills: two texts, two numbers and the beacon positions (latitude,
// longitude).
struct GpsLapBeacons {
    quor::String firstText;
    quor::String secondText;
    int64_t firstValue = 0;
    int64_t secondValue = 0;
    std::vector<std::pair<double, double>> positions;

    friend bool operator==(const GpsLapBeacons& a, const GpsLapBeacons& b) = default;
};

// What a track is computed from, copied into a calculation job.
struct TrackParameters {
    // Distance changes call for a new outline.
    bool usesDistance = false;
    GpsLapBeacons gpsLapBeacons;

    friend bool operator==(const TrackParameters& a, const TrackParameters& b) = default;
};

class Track : public quor::RCObject {
public:
    Track() = default;
    Track(const Track& other);
    Track& operator=(const Track& other);

    // Binds the log and takes its file path as the log name.
    void bind(LogFile* log);

    TrackParameters parameters;
    quor::GuardedPtr<LogFile> logFile;
    quor::String logName;
    std::vector<SegmentDefinition> segments;
    std::vector<std::pair<double, double>> outline;
    // Generated from its log (not loaded from a track file).
    bool automatic = false;
    quor::String statusText;
};

using TrackPtr = quor::RCPtr<Track>;

} // namespace zel
