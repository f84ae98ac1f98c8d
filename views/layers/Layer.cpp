#include "views/layers/Layer.h"

#include <algorithm>

#include "logdata/source/LapInfo.h"
#include "logdata/source/LogFile.h"

namespace zel {

namespace {

LogDataLapInfoPtr layerLapTable(LogFile* log)
{
    LogDataLapInfoPtr laps;
    if (log)
        log->lapInfo(laps);
    return laps;
}

} // namespace

TimeRange logLapTimeRange(LogFile* log, int32_t lap)
{
    const LogDataLapInfoPtr laps = layerLapTable(log);
    if (!laps)
        return {};
    if (lap == -1)
        return {0, laps->endTime};
    if (lap < 0 || static_cast<size_t>(lap) >= laps->laps.size())
        return {};
    const LapRecord& record = laps->laps[static_cast<size_t>(lap)];
    return {std::min(record.start, record.end), std::max(record.start, record.end)};
}

int32_t logLapCount(LogFile* log)
{
    const LogDataLapInfoPtr laps = layerLapTable(log);
    return laps ? static_cast<int32_t>(laps->laps.size()) : 0;
}

Layer::Layer(LogFile* logFile, int32_t lap)
    : m_logFile(logFile), m_lap(lap), m_destroyed(std::make_shared<quor::Signal<Layer*>>()), m_id(true)
{
    refreshLapRange();
}

Layer::Layer(const Layer& other)
    : quor::RefCountedGuardedObject(other), m_logFile(other.m_logFile), m_lapRange(other.m_lapRange),
      m_lap(other.m_lap), m_mainLapStart(other.m_mainLapStart), m_lapStartToMain(other.m_lapStartToMain),
      m_shown(other.m_shown), m_offset(other.m_offset), m_destroyed(other.m_destroyed), m_setIndex(other.m_setIndex),
      m_id(true)
{
}

Layer& Layer::operator=(const Layer& other)
{
    if (this == &other)
        return *this;
    m_logFile = other.m_logFile;
    m_lapRange = other.m_lapRange;
    m_lap = other.m_lap;
    m_mainLapStart = other.m_mainLapStart;
    m_lapStartToMain = other.m_lapStartToMain;
    m_shown = other.m_shown;
    m_offset = other.m_offset;
    m_destroyed = other.m_destroyed;
    m_setIndex = other.m_setIndex;
    return *this;
}

Layer::~Layer()
{
    // The observers learn of the end while the layer is still whole. The signal is kept alive for the emission,
    // since an observer may drop the last other copy sharing it.
    if (const std::shared_ptr<quor::Signal<Layer*>> destroyed = m_destroyed)
        destroyed->emit(this);
    m_destroyed.reset();
    m_logFile.reset();
}

quor::String Layer::lapName() const
{
    const int32_t count = logLapCount(m_logFile.get());
    if (m_lap == -1 || count == 0)
        return L"All";
    if (m_lap < 0)
        return L"???";
    if (m_lap == 0)
        return L"Out";
    if (m_lap == count - 1)
        return L"In";
    return quor::String(L"Lap %0").arg(static_cast<int64_t>(m_lap)).str();
}

void Layer::refreshLapRange()
{
    if (LogFile* log = m_logFile.get())
        m_lapRange = logLapTimeRange(log, m_lap);
}

void Layer::alignTo(const Layer& main)
{
    refreshLapRange();
    if (&main == this) {
        m_mainLapStart = 0;
        m_lapStartToMain = 0;
        return;
    }
    m_mainLapStart = main.m_lapRange.start;
    m_lapStartToMain = m_lapRange.start - main.m_lapRange.start;
}

LayerAlignment Layer::alignment() const
{
    LayerAlignment alignment;
    LogFile* log = m_logFile.get();
    if (log && m_lap >= 0) {
        const LogDataLapInfoPtr laps = layerLapTable(log);
        if (laps && static_cast<size_t>(m_lap) < laps->laps.size())
            alignment.start = laps->laps[static_cast<size_t>(m_lap)].start;
    }
    alignment.timeOffset = m_offset.time;
    alignment.distanceOffset = m_offset.distance;
    return alignment;
}

void Layer::setOffset(const LayerOffset& offset)
{
    if (offset.time == m_offset.time && offset.distance == m_offset.distance)
        return;
    m_offset = offset;
    if (LogFile* log = m_logFile.get())
        log->notifyOffsetsChanged();
}

bool Layer::operator==(const Layer& other) const
{
    return m_logFile.get() == other.m_logFile.get() && m_lap == other.m_lap && m_offset.time == other.m_offset.time &&
           m_offset.distance == other.m_offset.distance;
}

} // namespace zel
