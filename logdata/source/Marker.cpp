// The order and equality of markers.
#include "logdata/source/Marker.h"

namespace zel {

namespace {

// -1, 0 or 1 in the manner of compare.
template <class T> int compareValues(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareMarkers(const Marker& a, const Marker& b)
{
    if (int c = compareValues(a.time, b.time))
        return c;
    if (int c = compareValues(a.id, b.id))
        return c;
    if (int c = compareValues(a.kind, b.kind))
        return c;
    if (int c = compareValues(a.enabled, b.enabled))
        return c;
    if (int c = compareValues(a.visible, b.visible))
        return c;
    if (int c = compareValues(a.excluded, b.excluded))
        return c;
    if (int c = compareValues(a.value, b.value))
        return c;
    if (int c = compareValues(a.number, b.number))
        return c;
    if (int c = a.name.compare(b.name))
        return c < 0 ? -1 : 1;
    if (int c = a.comment.compare(b.comment))
        return c < 0 ? -1 : 1;
    return 0;
}

} // namespace

Marker::Marker(uint32_t markerId, int64_t markerTime) : id(markerId), time(markerTime), uuid(true)
{
}

bool operator<(const Marker& a, const Marker& b)
{
    return compareMarkers(a, b) < 0;
}

bool operator==(const Marker& a, const Marker& b)
{
    return compareMarkers(a, b) == 0;
}

} // namespace zel
