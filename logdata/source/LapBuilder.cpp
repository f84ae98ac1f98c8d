#include "logdata/source/LapBuilder.h"

#include <algorithm>

namespace zel {

bool isLapMarkerCandidate(const Marker& marker)
{
    return marker.enabled != 0 && marker.excluded == 0;
}

namespace {

LapRecord makeLap(int64_t start, int64_t end, std::vector<int64_t>&& splits)
{
    LapRecord lap;
    lap.start = start;
    lap.end = end;
    lap.lapTime = end - start;
    lap.splits = std::move(splits);
    return lap;
}

// Walks markers that are already in time order.
template <class Markers>
std::vector<LapRecord> lapsInOrder(const Markers& markers, uint8_t lapMarkerKind, int64_t duration)
{
    std::vector<LapRecord> laps;
    std::vector<int64_t> pending;
    int64_t lapStart = 0;
    for (const Marker& m : markers) {
        if (!isLapMarkerCandidate(m))
            continue;
        if (m.kind != lapMarkerKind) {
            pending.push_back(m.time);
            continue;
        }
        laps.push_back(makeLap(lapStart, m.time, std::move(pending)));
        pending.clear();
        lapStart = m.time;
    }
    // The end of the log closes the last lap; the splits after the last lap marker lie inside it.
    laps.push_back(makeLap(lapStart, duration, std::move(pending)));
    return laps;
}

} // namespace

std::vector<LapRecord> buildLapRecords(const std::deque<Marker>& markers, uint8_t lapMarkerKind, int64_t duration)
{
    auto byTime = [](const Marker& a, const Marker& b) { return a.time < b.time; };
    if (std::is_sorted(markers.begin(), markers.end(), byTime))
        return lapsInOrder(markers, lapMarkerKind, duration);
    // Published snapshots are sorted; a list that is not is walked in time order all the same.
    std::vector<Marker> sorted(markers.begin(), markers.end());
    std::stable_sort(sorted.begin(), sorted.end(), byTime);
    return lapsInOrder(sorted, lapMarkerKind, duration);
}

LogDataLapInfoPtr buildLapTable(const std::deque<Marker>& markers, const LogFileInfoRecord& fileInfo,
                                uint8_t lapMarkerKind)
{
    LogDataLapInfoPtr table(new LogDataLapInfo);
    table->endTime = fileInfo.endTime;
    table->laps = buildLapRecords(markers, lapMarkerKind, fileInfo.endTime);
    return table;
}

LapInformation lapInformationOf(const LogDataLapInfo& table, const std::function<double(int64_t)>& distanceAt)
{
    LapInformation info;
    info.endTime = table.endTime;
    info.generation = table.generation;
    info.entries.reserve(table.laps.size());
    for (const LapRecord& lap : table.laps) {
        LapEntry entry;
        entry.time = lap.start;
        entry.distance = distanceAt(lap.start);
        info.entries.push_back(std::move(entry));
    }
    return info;
}

LogDataLapInfoPtr buildLapTable(const LogDataMarkerInfoPtr& markers, const LogFileInfoRecord& fileInfo,
                                uint8_t lapMarkerKind)
{
    static const std::deque<Marker> none;
    return buildLapTable(markers ? markers->markers : none, fileInfo, lapMarkerKind);
}

} // namespace zel
