// How a data source publishes, edits and compares its markers and laps: each change copies the published list,
// edits the copy and publishes it under the write lock.
#include <algorithm>

#include "logdata/source/LogDataSource.h"

namespace zel {

LogDataSource::WriteScope::WriteScope(quor::RwMutex& mutex)
    : m_mutex(mutex), m_owns(!mutex.writers().isHeldByCurrentThread())
{
    if (m_owns)
        m_mutex.lockWrite();
}

LogDataSource::WriteScope::~WriteScope()
{
    if (m_owns)
        m_mutex.unlockWrite();
}

void LogDataSource::installMarkerInfo(LogDataMarkerInfoPtr markers)
{
    WriteScope scope(m_lock);
    m_markerInfo.store(std::move(markers));
}

bool LogDataSource::installLapInfo(LogDataLapInfoPtr laps)
{
    bool notify = false;
    {
        WriteScope scope(m_lock);
        const LogDataLapInfoPtr current = m_lapInfo.load();
        if (!laps && !current)
            return false;
        if (laps && current && laps->endTime == current->endTime && laps->sameLaps(*current))
            return false;
        if (laps)
            laps->generation = current ? current->generation + 1 : 0;
        m_lapInfo.store(std::move(laps));
        // Inside a caller's write lock (a subclass's openImpl) the channels may not be called: their locks come
        // before ours. Channels made afterwards see the new laps anyway.
        notify = scope.ownsLock();
    }
    if (notify)
        notifyLapsChanged();
    return true;
}

LogDataMarkerInfoPtr LogDataSource::currentMarkers() const
{
    return m_markerInfo.load();
}

void LogDataSource::publishMarkers(std::deque<Marker> markers)
{
    LogDataMarkerInfoPtr info(new LogDataMarkerInfo);
    info->markers = std::move(markers);
    m_markerInfo.store(std::move(info));
}

namespace {

std::deque<Marker> copyOf(const LogDataMarkerInfoPtr& info)
{
    return info ? info->markers : std::deque<Marker>();
}

} // namespace

void LogDataSource::addMarker(const Marker& marker)
{
    WriteScope scope(m_lock);
    std::deque<Marker> markers = copyOf(currentMarkers());
    markers.insert(std::upper_bound(markers.begin(), markers.end(), marker), marker);
    publishMarkers(std::move(markers));
}

void LogDataSource::addMarkers(const std::vector<Marker>& added)
{
    std::vector<Marker> sorted(added);
    std::stable_sort(sorted.begin(), sorted.end());
    WriteScope scope(m_lock);
    const LogDataMarkerInfoPtr current = currentMarkers();
    std::deque<Marker> markers;
    if (current) // merge takes from the first range on equal order: the existing marker comes first
        std::merge(current->markers.begin(), current->markers.end(), sorted.begin(), sorted.end(),
                   std::back_inserter(markers));
    else
        markers.assign(sorted.begin(), sorted.end());
    markers.erase(std::unique(markers.begin(), markers.end()), markers.end());
    publishMarkers(std::move(markers));
}

bool LogDataSource::changeMarker(const Marker& before, const Marker& after)
{
    WriteScope scope(m_lock);
    const LogDataMarkerInfoPtr current = currentMarkers();
    if (!current)
        return false;
    const auto found = std::lower_bound(current->markers.begin(), current->markers.end(), before);
    if (found == current->markers.end() || !(*found == before))
        return false;
    std::deque<Marker> markers(current->markers);
    markers.erase(markers.begin() + (found - current->markers.begin()));
    // The changed marker may order elsewhere: re-insert it so the list stays sorted.
    markers.insert(std::upper_bound(markers.begin(), markers.end(), after), after);
    publishMarkers(std::move(markers));
    return true;
}

bool LogDataSource::removeMarker(const Marker& marker)
{
    WriteScope scope(m_lock);
    const LogDataMarkerInfoPtr current = currentMarkers();
    if (!current)
        return false;
    const auto found = std::lower_bound(current->markers.begin(), current->markers.end(), marker);
    if (found == current->markers.end() || !(*found == marker))
        return false;
    std::deque<Marker> markers(current->markers);
    markers.erase(markers.begin() + (found - current->markers.begin()));
    publishMarkers(std::move(markers));
    return true;
}

void LogDataSource::setMarkers(const std::vector<Marker>& given)
{
    std::deque<Marker> markers(given.begin(), given.end());
    std::stable_sort(markers.begin(), markers.end());
    WriteScope scope(m_lock);
    publishMarkers(std::move(markers));
}

void LogDataSource::restoreMarkers()
{
    WriteScope scope(m_lock);
    std::deque<Marker> markers(m_savedMarkers);
    std::stable_sort(markers.begin(), markers.end());
    publishMarkers(std::move(markers));
}

bool LogDataSource::markersUnchanged() const
{
    quor::RwMutex::ReadGuard guard(m_lock);
    const LogDataMarkerInfoPtr current = currentMarkers();
    const size_t count = current ? current->markers.size() : 0;
    return count == m_savedMarkers.size() &&
           (count == 0 || std::equal(m_savedMarkers.begin(), m_savedMarkers.end(), current->markers.begin()));
}

bool LogDataSource::clearLapOffsets()
{
    {
        quor::RwMutex::WriteGuard guard(m_lock);
        const LogDataLapInfoPtr current = m_lapInfo.load();
        if (!current)
            return false;
        const bool anyOffset = std::any_of(current->laps.begin(), current->laps.end(),
                                           [](const LapRecord& lap) { return lap.number != 0 || lap.value != 0; });
        if (!anyOffset)
            return false;
        LogDataLapInfoPtr cleared(new LogDataLapInfo);
        cleared->laps = current->laps;
        for (LapRecord& lap : cleared->laps) {
            lap.number = 0;
            lap.value = 0;
        }
        cleared->endTime = current->endTime;
        cleared->generation = current->generation + 1;
        m_lapInfo.store(std::move(cleared));
    }
    notifyLapsChanged();
    return true;
}

std::pair<int64_t, int64_t> LogDataSource::lapTimeRange(int64_t lapIndex)
{
    const LogDataLapInfoPtr laps = currentLapInfo();
    if (!laps)
        return {0, 0};
    if (lapIndex == -1)
        return {0, laps->endTime};
    if (lapIndex < 0 || static_cast<uint64_t>(lapIndex) >= laps->laps.size())
        return {0, 0};
    const LapRecord& lap = laps->laps[static_cast<size_t>(lapIndex)];
    return {std::min(lap.start, lap.end), std::max(lap.start, lap.end)};
}

} // namespace zel
