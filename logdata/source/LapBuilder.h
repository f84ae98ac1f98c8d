// Derives a log's lap table from its markers: markers of the lap marker kind close laps, every other marker that
// takes part marks a split inside the lap that the next lap marker (or the end of the log) closes.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "logdata/source/LapInfo.h"
#include "logdata/source/LogFileInfoRecord.h"
#include "logdata/source/Marker.h"

namespace zel {

// Whether a marker takes part in lap and split building: enabled for laps and not excluded.
bool isLapMarkerCandidate(const Marker& marker);

// The laps delimited by the markers (in marker order) whose kind is lapMarkerKind, up to the end of the log at
// duration. The first lap starts at 0, each further lap at the end of the one before it, and the last lap runs from
// the last lap marker to duration; without lap markers the whole log is one lap. The split times of a lap are the
// times of the taking-part markers of other kinds inside it. Lap time offsets, distance offsets and segments stay
// empty.
std::vector<LapRecord> buildLapRecords(const std::deque<Marker>& markers, uint8_t lapMarkerKind, int64_t duration);

// The lap table of a log: buildLapRecords over the markers up to the file information's end time, that end time, and
// generation 0 (the publisher numbers it).
LogDataLapInfoPtr buildLapTable(const std::deque<Marker>& markers, const LogFileInfoRecord& fileInfo,
                                uint8_t lapMarkerKind);
// The same over a published marker snapshot; a null snapshot counts as no markers.
LogDataLapInfoPtr buildLapTable(const LogDataMarkerInfoPtr& markers, const LogFileInfoRecord& fileInfo,
                                uint8_t lapMarkerKind);

// The lap information of a lap table: its end time and generation, and one entry per lap in order with the lap's
// start time, the distance distanceAt gives there and an empty reference (the laps are the log's own). Validity is
// the caller's to decide; it is left false.
LapInformation lapInformationOf(const LogDataLapInfo& table, const std::function<double(int64_t)>& distanceAt);

} // namespace zel
