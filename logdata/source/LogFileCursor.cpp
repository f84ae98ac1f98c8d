#include "logdata/source/LogFileCursor.h"

#include <utility>

#include "logdata/channels/ChannelSampleReader.h"
#include "logdata/source/LapBuilder.h"
#include "logdata/source/LogDataSource.h"
#include "logdata/source/LogFileChannels.h"
#include "logdata/source/LogFileDistance.h"
#include "logdata/source/LogFileImpl.h"
#include "logdata/source/LogFileNotifier.h"

namespace zel {

namespace {

// Description flag that makes every layer of a file show the value of its first layer.
constexpr uint32_t kFlagSameForAllLayers = 0x40;
constexpr uint32_t kFlagCursorA = 0x2;

} // namespace

LogFileCursor::LogFileCursor(LogFileImpl& file) : m_file(file)
{
}

LogFileCursor::~LogFileCursor() = default;

// ---------------------------------------------------------------------------------------------------------------
// GUI thread

void LogFileCursor::setCursor(const CursorRequest& request, bool force)
{
    LogFileLock::Guard lock(m_file.lock());
    const bool changed = !(request == m_request);
    m_request = request;
    if (changed || force) {
        m_cursorDirty = true;
        m_file.lock().wakeAll();
    }
}

void LogFileCursor::setLayerEntries(const std::vector<LayerEntry>& entries)
{
    std::vector<LayerEntry> kept;
    int64_t mainStart = 0;
    for (const LayerEntry& entry : entries) {
        if (entry.logFile.get() != &m_file.owner())
            continue;
        if (entry.layerIndex == 0)
            mainStart = entry.rangeStart;
        kept.push_back(entry);
    }
    LogFileLock::Guard lock(m_file.lock());
    m_layerEntries = std::move(kept);
    m_mainRangeStart = mainStart;
    m_layerEntriesChanged = true;
    m_cursorDirty = true;
    m_file.lock().wakeAll();
}

void LogFileCursor::refreshLapStarts()
{
    const LogDataSourcePtr source = m_file.loadedSource();
    if (!source)
        return;
    const LogDataLapInfoPtr laps = source->lapInfo();
    LogFileLock::Guard lock(m_file.lock());
    for (LayerEntry& entry : m_layerEntries) {
        const bool inside = laps && entry.lapIndex >= 0 && size_t(entry.lapIndex) < laps->laps.size();
        entry.lapStart = inside ? laps->laps[size_t(entry.lapIndex)].start : 0;
    }
    m_layerEntriesChanged = true;
    m_cursorDirty = true;
    m_file.lock().wakeAll();
}

void LogFileCursor::requestCursorData()
{
    LogFileLock::Guard lock(m_file.lock());
    m_cursorDirty = true;
    m_file.lock().wakeAll();
}

bool LogFileCursor::isCursorDataCurrent()
{
    LogFileLock::Guard lock(m_file.lock());
    return !m_cursorDirty && !m_jobInProgress;
}

void LogFileCursor::cursorData(CursorData& data, bool* current)
{
    LogFileLock::Guard lock(m_file.lock());
    data = m_result;
    if (current)
        *current = !m_cursorDirty && !m_jobInProgress;
}

void LogFileCursor::setSegments(const std::vector<SegmentDefinition>& segments)
{
    LogFileLock::Guard lock(m_file.lock());
    if (segments == m_segments)
        return;
    m_segments = segments;
    m_lapsDirty = true;
    m_file.lock().wakeAll();
}

// ---------------------------------------------------------------------------------------------------------------
// The file's lock held

void LogFileCursor::beginPass(bool cursorDue)
{
    m_cursorDirty = false;
    m_lapsDirty = false;
    if (cursorDue)
        m_jobInProgress = true;
}

void LogFileCursor::claimCursorJob()
{
    if (m_cursorDirty) {
        m_cursorDirty = false;
        m_jobInProgress = true;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Worker thread

void LogFileCursor::releaseReaders()
{
    ReaderMap readers;
    LogFileLock::Guard lock(m_file.lock());
    readers.swap(m_channelReaders);
}

void LogFileCursor::computeCursorData()
{
    CursorRequest request;
    int64_t mainRangeStart = 0;
    std::vector<quor::String> names;
    LogDataSourcePtr source;
    bool readersStale = false;
    {
        LogFileLock::Guard lock(m_file.lock());
        request = m_request;
        mainRangeStart = m_mainRangeStart;
        if (m_layerEntriesChanged) {
            m_layerEntriesWorker = m_layerEntries;
            m_layerEntriesChanged = false;
        }
        names = m_file.channels().workerNames();
        source = m_file.sourceLocked();
        readersStale = std::exchange(m_readersStale, false);
    }
    if (readersStale)
        m_channelReaders.clear();

    LogFileDistance& distance = m_file.distance();
    CursorData result;
    if (!m_layerEntriesWorker.empty()) {
        if (request.byTime) {
            result.resultTime = request.time;
            result.resultDistance = distance.distanceAt(request.time) - distance.distanceAt(mainRangeStart);
        } else {
            result.resultTime = distance.timeAtDistance(distance.distanceAt(mainRangeStart) + request.distance);
            result.resultDistance = request.distance;
        }
        const LogDataLapInfoPtr laps = source ? source->lapInfo() : LogDataLapInfoPtr();

        result.records.reserve(m_layerEntriesWorker.size());
        for (const LayerEntry& entry : m_layerEntriesWorker) {
            CursorRecord record;
            record.layerIndex = entry.layerIndex;
            record.logFile = entry.logFile;
            const double u = distance.cachedDistanceAt(entry.lapStart);
            record.lapStartDistance = u;
            record.values.resize(names.size());
            int64_t t = 0;
            double reached = 0;
            if (request.byTime) {
                t = request.time + entry.alignShift;
                if (entry.userDistanceOffset != 0)
                    t += distance.timeAtDistance(entry.userDistanceOffset + u) - entry.lapStart;
                t += entry.userTimeOffset;
                record.time = t;
                record.timeFromLapStart = t - entry.lapStart;
                reached = distance.distanceAt(t);
                record.distanceFromLapStart = reached - u;
            } else {
                record.distanceFromLapStart = request.distance;
                double w = 0;
                if (entry.userTimeOffset != 0)
                    w = distance.distanceAt(entry.lapStart + entry.userTimeOffset) + entry.userDistanceOffset +
                        request.distance;
                else
                    w = request.distance + u + entry.userDistanceOffset;
                t = distance.timeAtDistance(w);
                record.time = t;
                record.timeFromLapStart = t - entry.lapStart;
                reached = w;
            }
            record.lapStart = entry.lapStart;
            record.distanceInLap = 0;
            if (laps && !laps->laps.empty() && t <= laps->laps.back().end) {
                const int64_t lap = laps->lapAt(t);
                if (lap >= 0)
                    record.distanceInLap = reached - distance.cachedDistanceAt(laps->laps[size_t(lap)].start);
            }
            result.records.push_back(std::move(record));
        }

        for (size_t n = 0; n < names.size(); ++n) {
            const LogChannelPtr channel = m_file.channels().findChannel(names[n]);
            for (size_t r = 0; r < result.records.size(); ++r) {
                CursorChannelValue& value = result.records[r].values[n];
                value.name = names[n];
                if (!channel)
                    continue;
                const LogChannelInfoPtr info = channel->info();
                if (r > 0 && info->hasFlag(kFlagSameForAllLayers)) {
                    value = result.records[0].values[n];
                    continue;
                }
                auto& reader = m_channelReaders[channel.get()];
                if (!reader)
                    reader = std::make_unique<ChannelSampleReader>(channel, ChannelSampleReader::DefaultBlockSize);
                const int64_t t = result.records[r].time;
                if (reader->seek(t)) {
                    value.time[0] = reader->time();
                    value.value[0] = reader->doubleValue();
                    if (reader->next()) {
                        value.time[1] = reader->time();
                        value.value[1] = reader->doubleValue();
                    } else {
                        value.time[1] = value.time[0];
                        value.value[1] = value.value[0];
                    }
                } else if (reader->hasSample()) {
                    value.time[0] = value.time[1] = reader->time();
                    value.value[0] = value.value[1] = reader->doubleValue();
                }
                // The reader delivers engineering values; the raw pair is their inverse through the description.
                value.raw[0] = info->toRaw(value.value[0]);
                value.raw[1] = info->toRaw(value.value[1]);
                int32_t decimals = info->decimals();
                if (decimals <= 0)
                    decimals = info->cachedDecimals();
                value.decimals = decimals;
                value.flagBit1 = info->hasFlag(kFlagCursorA);
                value.flagBit6 = info->hasFlag(kFlagSameForAllLayers);
            }
        }
    }

    LogFileLock::Guard lock(m_file.lock());
    m_jobInProgress = false;
    m_file.notifier().setCursorDataPending();
    m_result = std::move(result);
}

void LogFileCursor::computeLaps()
{
    std::vector<SegmentDefinition> segments;
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_file.lock());
        m_segmentsWorker = m_segments;
        segments = m_segmentsWorker;
        source = m_file.sourceLocked();
    }
    if (!source)
        return;
    LogFileDistance& distance = m_file.distance();
    LogFileInfoRecord info;
    source->fileInfoLocked(info);
    LogDataLapInfoPtr table = buildLapTable(source->markerInfo(), info, source->lapMarkerKind());
    if (table && !segments.empty()) {
        for (LapRecord& lap : table->laps) {
            const double startDistance = distance.cachedDistanceAt(lap.start);
            lap.pairs.clear();
            for (const SegmentDefinition& segment : segments)
                lap.pairs.emplace_back(segment.splitDistance,
                                       distance.timeAtDistance(startDistance + segment.splitDistance));
        }
    }
    source->installLapInfo(table);
    LogFileLock::Guard lock(m_file.lock());
    m_file.notifier().setLapDataPending();
}

} // namespace zel
