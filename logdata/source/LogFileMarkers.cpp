#include "logdata/source/LogFileMarkers.h"

#include <algorithm>

#include "logdata/source/LogDataSource.h"
#include "logdata/source/LogFileCursor.h"
#include "logdata/source/LogFileEvents.h"
#include "logdata/source/LogFileImpl.h"
#include "logdata/source/LogFileNotifier.h"

namespace zel {

namespace {

// The marker kind whose edits change the laps.
constexpr uint8_t kLapBeaconMarkerKind = 255;

} // namespace

LogFileMarkers::LogFileMarkers(LogFileImpl& file) : m_file(file)
{
}

LogFileMarkers::~LogFileMarkers() = default;

void LogFileMarkers::edited(bool lapsInvolved)
{
    if (lapsInvolved) {
        LogFileLock::Guard lock(m_file.lock());
        m_file.cursor().markLapsDirty();
        m_file.lock().wakeAll();
    }
    LogFile* file = &m_file.owner();
    m_file.notifier().markersChanged.emit(file);
    m_file.notifier().deliver(events::MarkersChanged{file});
}

void LogFileMarkers::addMarker(const Marker& marker)
{
    const LogDataSourcePtr source = m_file.loadedSource();
    if (!source)
        return;
    source->addMarker(marker);
    edited(marker.kind == kLapBeaconMarkerKind);
}

void LogFileMarkers::addMarkers(const std::vector<Marker>& markers)
{
    const LogDataSourcePtr source = m_file.loadedSource();
    if (!source)
        return;
    source->addMarkers(markers);
    edited(std::any_of(markers.begin(), markers.end(), [](const Marker& m) { return m.kind == kLapBeaconMarkerKind; }));
}

void LogFileMarkers::changeMarker(const Marker& before, const Marker& after)
{
    const LogDataSourcePtr source = m_file.loadedSource();
    if (!source)
        return;
    source->changeMarker(before, after);
    edited(before.kind == kLapBeaconMarkerKind || after.kind == kLapBeaconMarkerKind);
}

void LogFileMarkers::removeMarker(const Marker& marker)
{
    const LogDataSourcePtr source = m_file.loadedSource();
    if (!source)
        return;
    source->removeMarker(marker);
    edited(marker.kind == kLapBeaconMarkerKind);
}

void LogFileMarkers::setMarkers(const std::vector<Marker>& markers)
{
    const LogDataSourcePtr source = m_file.loadedSource();
    if (!source)
        return;
    source->setMarkers(markers);
    edited(true);
}

void LogFileMarkers::restoreMarkers()
{
    const LogDataSourcePtr source = m_file.loadedSource();
    if (!source)
        return;
    source->restoreMarkers();
    edited(true);
}

bool LogFileMarkers::clearLapOffsets()
{
    const LogDataSourcePtr source = m_file.loadedSource();
    if (!source)
        return false;
    const bool cleared = source->clearLapOffsets();
    if (cleared) {
        {
            LogFileLock::Guard lock(m_file.lock());
            m_file.cursor().markLapsDirty();
            m_file.lock().wakeAll();
        }
        m_file.cursor().refreshLapStarts();
        LogFile* file = &m_file.owner();
        m_file.notifier().offsetsChanged.emit(file);
        m_file.notifier().deliver(events::OffsetsChanged{file});
    }
    return cleared;
}

void LogFileMarkers::notifyOffsetsChanged()
{
    m_file.notifier().deliver(events::OffsetsChanged{&m_file.owner()});
}

void LogFileMarkers::setPendingMarkers(const std::vector<Marker>& markers, int32_t mode)
{
    LogFileLock::Guard lock(m_file.lock());
    m_pendingMarkers = markers;
    m_pendingMarkerMode = mode;
    m_markersPending = true;
}

void LogFileMarkers::applyPendingMarkers()
{
    std::vector<Marker> pending;
    int32_t mode = 0;
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_file.lock());
        if (!m_markersPending)
            return;
        pending.swap(m_pendingMarkers);
        mode = m_pendingMarkerMode;
        m_markersPending = false;
        source = m_file.sourceLocked();
    }
    if (!source)
        return;
    if (mode > 0) {
        source->setMarkers(pending);
        return;
    }
    std::vector<Marker> merged;
    if (const LogDataMarkerInfoPtr current = source->markerInfo())
        merged.assign(current->markers.begin(), current->markers.end());
    for (const Marker& wanted : pending) {
        for (Marker& marker : merged) {
            if (marker.kind == wanted.kind && marker.time == wanted.time && marker.id == wanted.id) {
                marker.enabled = wanted.enabled;
                marker.visible = wanted.visible;
                marker.excluded = wanted.excluded;
                break;
            }
        }
    }
    source->setMarkers(merged);
}

} // namespace zel
