// A marker of a log and the marker list a data source publishes.
#pragma once

#include <cstdint>
#include <deque>

#include "core/objects/RCObject.h"
#include "core/objects/RCPtr.h"
#include "core/text/String.h"
#include "core/value/Uuid.h"

namespace zel {

// One marker of a log (id -1 when default-made). Markers order by time, then id, then the four flag bytes, the two
// numbers, name and comment; two markers are equal when neither comes first (the identifier takes no part).
struct Marker {
    uint32_t id = 0xFFFFFFFF;
    int64_t time = 0; // nanoseconds
    uint8_t kind = 0;
    uint8_t enabled = 1;
    uint8_t visible = 1;
    uint8_t excluded = 0;
    double value = 0;
    int64_t number = 0;
    quor::String name;
    quor::String comment;
    quor::Uuid uuid;

    Marker() = default;
    // The form the data sources build: the id and time, default flags, a new identifier.
    Marker(uint32_t markerId, int64_t markerTime);

    friend bool operator<(const Marker& a, const Marker& b);
    friend bool operator==(const Marker& a, const Marker& b);
};

// The marker list of a log as published: sorted, never changed after publication.
class LogDataMarkerInfo : public quor::RCObject {
public:
    std::deque<Marker> markers;
};
using LogDataMarkerInfoPtr = quor::RCPtr<LogDataMarkerInfo>;

} // namespace zel
