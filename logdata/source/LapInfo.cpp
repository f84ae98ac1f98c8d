// The equality of lap records and the look-ups of a lap table.
#include "logdata/source/LapInfo.h"

#include <algorithm>

namespace zel {

namespace {

// Doubles compare equal only by value: a NaN never equals anything.
bool sameDouble(double a, double b)
{
    return a == b;
}

} // namespace

bool operator==(const LapRecord& a, const LapRecord& b)
{
    if (a.lapTime != b.lapTime || a.start != b.start || a.end != b.end || a.number != b.number ||
        !sameDouble(a.value, b.value) || a.splits != b.splits || a.pairs.size() != b.pairs.size())
        return false;
    for (size_t i = 0; i < a.pairs.size(); ++i) {
        if (!sameDouble(a.pairs[i].first, b.pairs[i].first) || a.pairs[i].second != b.pairs[i].second)
            return false;
    }
    return true;
}

int64_t LogDataLapInfo::lapAt(int64_t t) const
{
    if (laps.empty())
        return -1;
    // Laps are in time order: the last one starting at or before t.
    const auto after = std::upper_bound(laps.begin(), laps.end(), t,
                                        [](int64_t time, const LapRecord& lap) { return time < lap.start; });
    return after == laps.begin() ? 0 : static_cast<int64_t>(after - laps.begin()) - 1;
}

bool LogDataLapInfo::sameLaps(const LogDataLapInfo& other) const
{
    return laps.size() == other.laps.size() && std::equal(laps.begin(), laps.end(), other.laps.begin());
}

const LapEntry* LapInformation::firstOwnEntry() const
{
    if (!valid)
        return nullptr;
    const auto own =
        std::find_if(entries.begin(), entries.end(), [](const LapEntry& e) { return e.reference.empty(); });
    return own == entries.end() ? nullptr : &*own;
}

} // namespace zel
