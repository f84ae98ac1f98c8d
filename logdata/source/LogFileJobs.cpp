// The jobs of a log file's worker: the distance map, the channel-name list, the cursor values, the lap and segment
// table, the maths pushes into the data source and the markers restored at load. Each job reads its inputs and
// publishes its result under the file's lock and computes outside it.
#include "logdata/source/LogFileImpl.h"

#include <cmath>

#include "logdata/channels/ChannelSampleReader.h"
#include "logdata/channels/GuardedDistanceReader.h"
#include "logdata/channels/TimedChannelReader.h"
#include "logdata/source/LapBuilder.h"

namespace zel {

namespace {

// Description flag that makes every layer of a file show the value of its first layer.
constexpr uint32_t FlagSameForAllLayers = 0x40;
constexpr uint32_t FlagCursorA = 0x2;

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Distance conversions (worker thread)

double LogFileImpl::distanceAt(int64_t time)
{
    return m_distanceReader->valueAtTime(time);
}

double LogFileImpl::cachedDistanceAt(int64_t time)
{
    const auto found = m_distanceCache.find(time);
    if (found != m_distanceCache.end())
        return found->second;
    const double distance = distanceAt(time);
    m_distanceCache.emplace(time, distance);
    return distance;
}

int64_t LogFileImpl::timeAtDistance(double distance)
{
    return m_distanceReader->interpolatedTimeAtValue(distance);
}

void LogFileImpl::rebuildDistanceMap()
{
    LogChannelPtr current;
    uint32_t currentGeneration = 0;
    DistanceSettings settings;
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_lock);
        current = m_distanceReader->channel();
        currentGeneration = m_distanceGeneration;
        settings = m_distanceSettings;
        source = m_source;
    }
    if (!source)
        return;
    LogChannelPtr channel = source->selectDistanceChannel(settings);
    const uint32_t generation = channel ? channel->generation() : 0;
    if (channel == current && generation == currentGeneration) {
        LogFileLock::Guard lock(m_lock);
        m_distanceMapDirty = false;
        return;
    }
    m_distanceCache.clear();
    auto reader = std::make_unique<TimedChannelReader>();
    reader->setChannel(channel);
    auto copy = std::make_unique<TimedChannelReader>();
    copy->setChannel(channel);
    std::map<LogChannel*, std::unique_ptr<ChannelSampleReader>> oldReaders;
    {
        LogFileLock::Guard lock(m_lock);
        m_distanceGeneration = generation;
        m_distanceReader.swap(reader);
        swapConversion(*m_guardedReader, *copy);
        m_distanceChannel = channel;
        oldReaders.swap(m_channelReaders);
        m_distanceMapDirty = false;
        m_channelRebuildNeeded = 1;
        m_cursorDirty = true;
        m_lapsDirty = true;
        m_distanceScalePending = true;
    }
    postNotify();
}

// ---------------------------------------------------------------------------------------------------------------
// Channel names

void LogFileImpl::rebuildChannelNames()
{
    {
        LogFileLock::Guard lock(m_lock);
        std::vector<quor::String> names;
        if (m_source)
            m_source->channelNames(names);
        if (m_globalFile) {
            std::vector<quor::String> globalNames;
            if (LogDataSourcePtr global = m_globalFile->impl().dataSource())
                global->channelNames(globalNames);
            for (const quor::String& name : globalNames) {
                if (std::find(names.begin(), names.end(), name) == names.end())
                    names.push_back(name);
            }
        }
        m_channelNamesWorker = std::move(names);
        m_channelRebuildNeeded = 0;
        m_channelNamesPending = 1;
        m_mathInfoDirty = true;
        m_channelReadersStale = true;
        m_cursorDirty = true;
    }
    postNotify();
}

// ---------------------------------------------------------------------------------------------------------------
// Cursor values

void LogFileImpl::computeCursorData()
{
    CursorRequest request;
    int64_t mainRangeStart = 0;
    std::vector<quor::String> names;
    LogDataSourcePtr source;
    bool readersStale = false;
    {
        LogFileLock::Guard lock(m_lock);
        request = m_cursorRequest;
        mainRangeStart = m_mainRangeStart;
        if (m_layerEntriesChanged) {
            m_layerEntriesWorker = m_layerEntries;
            m_layerEntriesChanged = false;
        }
        names = m_channelNamesWorker;
        source = m_source;
        readersStale = std::exchange(m_channelReadersStale, false);
    }
    if (readersStale)
        m_channelReaders.clear();

    CursorData result;
    if (!m_layerEntriesWorker.empty()) {
        if (request.byTime) {
            result.resultTime = request.time;
            result.resultDistance = distanceAt(request.time) - distanceAt(mainRangeStart);
        } else {
            result.resultTime = timeAtDistance(distanceAt(mainRangeStart) + request.distance);
            result.resultDistance = request.distance;
        }
        const LogDataLapInfoPtr laps = source ? source->lapInfo() : LogDataLapInfoPtr();

        result.records.reserve(m_layerEntriesWorker.size());
        for (const LayerEntry& entry : m_layerEntriesWorker) {
            CursorRecord record;
            record.layerIndex = entry.layerIndex;
            record.logFile = entry.logFile;
            const double u = cachedDistanceAt(entry.lapStart);
            record.lapStartDistance = u;
            record.values.resize(names.size());
            int64_t t = 0;
            double reached = 0;
            if (request.byTime) {
                t = request.time + entry.alignShift;
                if (entry.userDistanceOffset != 0)
                    t += timeAtDistance(entry.userDistanceOffset + u) - entry.lapStart;
                t += entry.userTimeOffset;
                record.time = t;
                record.timeFromLapStart = t - entry.lapStart;
                reached = distanceAt(t);
                record.distanceFromLapStart = reached - u;
            } else {
                record.distanceFromLapStart = request.distance;
                double w = 0;
                if (entry.userTimeOffset != 0)
                    w = distanceAt(entry.lapStart + entry.userTimeOffset) + entry.userDistanceOffset + request.distance;
                else
                    w = request.distance + u + entry.userDistanceOffset;
                t = timeAtDistance(w);
                record.time = t;
                record.timeFromLapStart = t - entry.lapStart;
                reached = w;
            }
            record.lapStart = entry.lapStart;
            record.distanceInLap = 0;
            if (laps && !laps->laps.empty() && t <= laps->laps.back().end) {
                const int64_t lap = laps->lapAt(t);
                if (lap >= 0)
                    record.distanceInLap = reached - cachedDistanceAt(laps->laps[size_t(lap)].start);
            }
            result.records.push_back(std::move(record));
        }

        for (size_t n = 0; n < names.size(); ++n) {
            const LogChannelPtr channel = findChannel(names[n]);
            for (size_t r = 0; r < result.records.size(); ++r) {
                CursorChannelValue& value = result.records[r].values[n];
                value.name = names[n];
                if (!channel)
                    continue;
                const LogChannelInfoPtr info = channel->info();
                if (r > 0 && info->hasFlag(FlagSameForAllLayers)) {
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
                value.flagBit1 = info->hasFlag(FlagCursorA);
                value.flagBit6 = info->hasFlag(FlagSameForAllLayers);
            }
        }
    }

    LogFileLock::Guard lock(m_lock);
    m_cursorJobInProgress = false;
    m_cursorDataPending = true;
    m_cursorResult = std::move(result);
}

// ---------------------------------------------------------------------------------------------------------------
// Laps and segments

void LogFileImpl::computeLaps()
{
    std::vector<SegmentDefinition> segments;
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_lock);
        m_segmentsWorker = m_segments;
        segments = m_segmentsWorker;
        source = m_source;
    }
    if (!source)
        return;
    LogFileInfoRecord info;
    source->fileInfoLocked(info);
    LogDataLapInfoPtr table = buildLapTable(source->markerInfo(), info, source->lapMarkerKind());
    if (table && !segments.empty()) {
        for (LapRecord& lap : table->laps) {
            const double startDistance = cachedDistanceAt(lap.start);
            lap.pairs.clear();
            for (const SegmentDefinition& segment : segments)
                lap.pairs.emplace_back(segment.splitDistance, timeAtDistance(startDistance + segment.splitDistance));
        }
    }
    source->installLapInfo(table);
    LogFileLock::Guard lock(m_lock);
    m_lapDataPending = true;
}

// ---------------------------------------------------------------------------------------------------------------
// Maths pushes

void LogFileImpl::pushFileMaths()
{
    MathLibrary library;
    bool takes = false;
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_lock);
        takes = m_takesFileMaths;
        if (takes)
            library = m_fileMathsWorker;
        m_fileMathsWorker.clearChannels();
        m_fileMathsDirty = false;
        source = m_source;
    }
    if (!takes || !source)
        return;
    MathInfoPtr info;
    if (!library.channels().empty())
        getMathInfo(info);
    if (source->updateMathsGroupA(library, info))
        m_channelRebuildNeeded = 1;
}

void LogFileImpl::pushModelMathsFirst()
{
    MathLibrary library;
    bool takes = false;
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_lock);
        takes = m_takesFileMaths;
        library = takes ? m_modelMathsFirst : m_modelMathsFirst.cloneDeep();
        m_modelMathsFirst.clearChannels();
        m_modelMathsFirstDirty = false;
        source = m_source;
    }
    if (!source)
        return;
    if (!takes) {
        // A file that keeps its own maths gets the model's channels without their expressions.
        for (const LogChannelInfoPtr& channel : library.channels()) {
            channel->setSourceText(quor::String());
            channel->setFlag(Flag17, false);
        }
    }
    MathInfoPtr info;
    if (!library.channels().empty())
        getMathInfo(info);
    if (source->updateMathsGroupB(library, info))
        m_channelRebuildNeeded = 1;
}

void LogFileImpl::pushModelMathsSecond()
{
    MathLibrary library;
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_lock);
        library = m_modelMathsSecond;
        m_modelMathsSecond.clearChannels();
        m_modelMathsSecondDirty = false;
        source = m_source;
    }
    if (!source)
        return;
    MathInfoPtr info;
    if (!library.channels().empty())
        getMathInfo(info);
    if (source->updateMathsGroupC(library, info))
        m_channelRebuildNeeded = 1;
}

// ---------------------------------------------------------------------------------------------------------------
// Markers restored at load

void LogFileImpl::applyPendingMarkers()
{
    std::vector<Marker> pending;
    int32_t mode = 0;
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_lock);
        if (!m_markersPending)
            return;
        pending.swap(m_pendingMarkers);
        mode = m_pendingMarkerMode;
        m_markersPending = false;
        source = m_source;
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
