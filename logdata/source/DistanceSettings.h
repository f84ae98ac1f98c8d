// How a log finds its distance channel.
#pragma once

#include <vector>

#include "core/text/String.h"

namespace zel {

// How a log finds its distance channel: a recorded one by name, or one calculated from speed or GPS.
struct DistanceSettings {
    bool useDistanceChannel = true;
    std::vector<quor::String> distanceNames;
    bool useSpeedChannel = true;
    std::vector<quor::String> speedNames;
    bool useGps = true;
    std::vector<quor::String> gpsFirstNames;
    std::vector<quor::String> gpsSecondNames;
    std::vector<quor::String> gpsValidNames;
    quor::String distanceUnit;
    quor::String speedUnit;
    quor::String gpsUnit;

    friend bool operator==(const DistanceSettings& a, const DistanceSettings& b) = default;
};

} // namespace zel
