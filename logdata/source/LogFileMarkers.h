// The marker edits of a log file on the GUI thread, and the markers a project restores into the source at load.
#pragma once

#include <cstdint>
#include <vector>

#include "logdata/source/Marker.h"

namespace zel {

class LogFileImpl;

class LogFileMarkers {
public:
    explicit LogFileMarkers(LogFileImpl& file);
    ~LogFileMarkers();
    LogFileMarkers(const LogFileMarkers&) = delete;
    LogFileMarkers& operator=(const LogFileMarkers&) = delete;

    // ---- GUI thread; nothing happens before the file is loaded ----
    void addMarker(const Marker& marker);
    void addMarkers(const std::vector<Marker>& markers);
    void changeMarker(const Marker& before, const Marker& after);
    void removeMarker(const Marker& marker);
    void setMarkers(const std::vector<Marker>& markers);
    void restoreMarkers();
    bool clearLapOffsets();
    void notifyOffsetsChanged();
    // Before loading: markers to apply to the source once it is attached (mode 0 or less merges their flags into
    // the source's markers, above 0 replaces them).
    void setPendingMarkers(const std::vector<Marker>& markers, int32_t mode);

    // ---- worker thread ----
    // Applies the pending markers to the attached source.
    void applyPendingMarkers();

private:
    // Tells the subscribers; an edit of lap markers makes the laps due.
    void edited(bool lapsInvolved);

    LogFileImpl& m_file;
    std::vector<Marker> m_pendingMarkers;
    int32_t m_pendingMarkerMode = 0;
    bool m_markersPending = false;
};

} // namespace zel
