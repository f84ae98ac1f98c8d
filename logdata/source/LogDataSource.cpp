#include "logdata/source/LogDataSource.h"

#include <exception>

#include "core/io/FileInfo.h"
#include "core/objects/ScopeGuard.h"
#include "core/xml/Dom.h"
#include "logdata/channels/LimitsQueue.h"
#include "units/units/BuiltInUnits.h"

namespace zel {

namespace {

// The date of a notes entry ("5 Jan 2024, 09:05") in a notes XML text; null when absent or unreadable.
quor::DateTime notesDate(const quor::String& xml, const wchar_t* path)
{
    if (xml.empty())
        return {};
    quor::Dom dom;
    if (!dom.parse(xml).ok)
        return {};
    const quor::DomElement* entry = quor::DomComposite::findElementByPath(dom.documentRoot(), path);
    if (!entry)
        return {};
    bool ok = false;
    const quor::DateTime date = quor::parseDayMonthYear(entry->attribute(L"value"), ok);
    return ok ? date : quor::DateTime();
}

// A file time as local date and time; null for 0 or a time that cannot be broken down.
quor::DateTime localDateTime(quor::FileTime fileTime)
{
    if (fileTime == 0)
        return {};
    const quor::SystemTime local = quor::systemTimeUtcToLocal(quor::fileTimeToSystemTime(fileTime));
    if (local.year == 0)
        return {};
    try {
        return quor::fromFields(local.year, local.month, local.day, local.hour, local.minute, local.second,
                                local.milliseconds);
    } catch (const std::exception&) {
        return {};
    }
}

// Fills a monotonic channel's value index: none below 64 samples, count / 64 entries up to 65599 samples, else
// 1024; one entry every count / entries samples from the first.
void buildValueIndex(LogChannel& channel, std::vector<LogChannel::ValueIndexEntry>& index)
{
    const LogChannelInfoPtr info = channel.info();
    const int64_t count = info ? info->sampleCount() : 0;
    if (count < 64)
        return;
    const uint64_t entries = count <= 65599 ? uint64_t(count) / 64 : 1024;
    const uint64_t step = uint64_t(count) / entries;
    index.reserve(entries);
    for (uint64_t i = 0; i < entries; ++i) {
        int64_t time = 0;
        TypedSample sample;
        SampleRequest request;
        request.start = i * step;
        request.times = &time;
        request.timesCapacity = 1;
        request.samples = &sample;
        request.samplesCapacity = 1;
        request.maxCount = 1;
        request.expectedType = info->rawType();
        uint64_t next = 0;
        if (channel.readSamples(request, next) == 0)
            break;
        index.push_back({sample.toVar(), request.start});
    }
}

} // namespace

LogDataSource::LogDataSource(LogDataSourceHost* host)
    : m_host(host), m_channelsState(ChannelsState(new ChannelsStateImpl)), m_limitsQueue(&LimitsQueue::instance())
{
}

LogDataSource::~LogDataSource() = default;

// ---- base behaviour of the format operations ----

void LogDataSource::abort()
{
    const ChannelsState state = channelsState();
    for (const LogChannelPtr& channel : state->allChannels)
        channel->setDetached(true);
    m_aborted.store(true, std::memory_order_release);
}

void LogDataSource::channelChanged(LogChannel& channel)
{
    const ChannelsState state = channelsState();
    for (const LogChannelPtr& other : state->allChannels)
        other->onChannelChanged(channel);
    if (LogDataSourceHost* owner = host())
        owner->notifyChannelChanged(&channel);
}

void LogDataSource::channelUnitsChanged(LogChannel& channel)
{
    const ChannelsState state = channelsState();
    for (const LogChannelPtr& other : state->allChannels)
        other->onChannelChanged(channel);
    if (LogDataSourceHost* owner = host())
        owner->notifyBaseUnitsChanged();
}

void LogDataSource::limitsChanged(LogChannel&)
{
    if (LogDataSourceHost* owner = host())
        owner->notifyLimitsChanged();
}

void LogDataSource::peakDataChanged(LogChannel& channel)
{
    if (LogDataSourceHost* owner = host())
        owner->notifyPeakDataChanged(&channel);
}

void LogDataSource::prioritizeLimits(LogChannel& channel)
{
    if (m_limitsQueue)
        m_limitsQueue->promote(&channel);
}

void LogDataSource::queueLimits(LogChannel& channel)
{
    quor::RwMutex::WriteGuard guard(m_lock);
    if (m_limitsQueue && limitsAllowed())
        m_limitsQueue->add(LogChannelPtr(&channel));
}

void LogDataSource::cancelLimits(LogChannel& channel)
{
    quor::RwMutex::WriteGuard guard(m_lock);
    if (m_limitsQueue)
        m_limitsQueue->remove(&channel);
}

bool LogDataSource::limitsPending()
{
    const ChannelsState state = channelsState();
    for (const auto& entry : state->byName) {
        const LogChannelInfoPtr info = entry.second->info();
        if (info && info->dataRange().minimum >= info->dataRange().maximum)
            return true;
    }
    return false;
}

quor::DateTime LogDataSource::loggedDate()
{
    return notesDate(metaNotes(), L"notes/main/dates/logged");
}

quor::DateTime LogDataSource::logDate()
{
    const quor::String xml = metaNotes();
    quor::DateTime date = notesDate(xml, L"notes/main/dates/logged");
    if (date.isNull())
        date = notesDate(xml, L"notes/main/dates/created");
    if (!date.isNull())
        return date;
    quor::String name;
    {
        quor::RwMutex::ReadGuard guard(m_lock);
        name = m_fileName;
    }
    quor::FileInfo info;
    if (name.empty() || !quor::getFileInfo(name, info))
        return {};
    return localDateTime(info.lastWriteTime);
}

bool LogDataSource::saveAs(const quor::String& fileName, quor::String* error)
{
    return save(error, fileName);
}

void LogDataSource::activeChanged(bool)
{
}

void LogDataSource::keepDataLoadedChanged(bool)
{
}

// ---- opening, closing, activity ----

bool LogDataSource::open(const quor::String& fileName, quor::String* error)
{
    {
        quor::RwMutex::WriteGuard guard(m_lock);
        if (m_isOpen) {
            if (error)
                *error = quor::translate(L"File is already open.");
            return false;
        }
        m_isOpen = true;
        const ChannelsState copy(new ChannelsStateImpl(*m_channelsState.load()));
        bool opened = false;
        {
            const auto closedOnFailure = quor::onScopeFailure([this]() { m_isOpen = false; });
            opened = openImpl(fileName, error, *copy);
        }
        if (!opened) {
            m_isOpen = false;
            return false;
        }
        publishChannelsState(copy);
        m_fileName = fileName;
    }
    linkBaseChannels();
    refreshProxies();
    queueAllLimits();
    return true;
}

void LogDataSource::close()
{
    ChannelsState closed;
    {
        quor::RwMutex::WriteGuard guard(m_lock);
        m_isOpen = false;
        const ChannelsState copy(new ChannelsStateImpl(*m_channelsState.load()));
        for (const LogChannelPtr& channel : copy->allChannels)
            channel->setDetached(true);
        copy->layers.clear();
        publishChannelsState(copy);
        closeImpl();
        closed = m_channelsState.load();
    }
    for (const LogChannelPtr& channel : closed->allChannels)
        channel->resetEvaluation();
    setActive(false);
}

bool LogDataSource::isOpen()
{
    quor::RwMutex::ReadGuard guard(m_lock);
    return m_isOpen;
}

void LogDataSource::fileInfoLocked(LogFileInfoRecord& record)
{
    quor::RwMutex::ReadGuard guard(m_lock);
    fileInfo(record);
}

bool LogDataSource::setLapMarkerKind(uint8_t kind)
{
    quor::RwMutex::WriteGuard guard(m_lock);
    const bool changed = m_lapMarkerKind != kind;
    m_lapMarkerKind = kind;
    return changed;
}

uint8_t LogDataSource::lapMarkerKind()
{
    quor::RwMutex::ReadGuard guard(m_lock);
    return m_lapMarkerKind;
}

bool LogDataSource::lapMarkerKindUnchanged()
{
    quor::RwMutex::ReadGuard guard(m_lock);
    return m_lapMarkerKind == m_savedLapMarkerKind;
}

void LogDataSource::setActivateOnDemand(bool onDemand)
{
    quor::RwMutex::WriteGuard guard(m_lock);
    m_activateOnDemand = onDemand;
}

void LogDataSource::setKeepDataLoaded(bool keep)
{
    quor::RwMutex::WriteGuard guard(m_lock);
    m_keepDataLoaded = keep;
    keepDataLoadedChanged(keep);
}

bool LogDataSource::limitsAllowed() const
{
    return (m_active.load(std::memory_order_acquire) || !m_activateOnDemand) && m_isOpen;
}

void LogDataSource::setActive(bool requested)
{
    bool changed = false;
    bool nowActive = false;
    ChannelsState state;
    {
        quor::RwMutex::WriteGuard guard(m_lock);
        bool effective = m_activateOnDemand ? requested : true;
        const bool previous = m_active.load(std::memory_order_acquire);
        if (effective != previous) {
            if (m_aborted.load(std::memory_order_acquire))
                effective = false;
            m_active.exchange(effective, std::memory_order_acq_rel);
            state = m_channelsState.load();
            changed = effective != previous;
            nowActive = effective;
        }
    }
    if (!changed)
        return;
    activeChanged(nowActive);
    if (nowActive) {
        prepareChannels();
        for (const LogChannelPtr& channel : state->allChannels)
            queueLimits(*channel);
    } else {
        for (const LogChannelPtr& channel : state->allChannels) {
            cancelLimits(*channel);
            channel->clearCache();
        }
    }
}

void LogDataSource::prepareChannels()
{
    {
        quor::RwMutex::ReadGuard guard(m_lock);
        if (!m_active.load(std::memory_order_acquire) && m_activateOnDemand)
            return;
    }
    const ChannelsState state = channelsState();
    for (const LogChannelPtr& channel : state->allChannels)
        channel->prepare();
    for (const LogChannelPtr& channel : state->allChannels)
        channel->isStale();
    if (const LogChannelPtr& distance = state->distanceChannel) {
        distance->requestLimitsSoon();
        distance->calculateLimitsNow();
        std::vector<LogChannel::ValueIndexEntry> index;
        buildValueIndex(*distance, index);
        distance->setValueIndex(index);
    }
}

void LogDataSource::queueAllLimits()
{
    quor::RwMutex::WriteGuard guard(m_lock);
    if (!m_limitsQueue || !limitsAllowed())
        return;
    const ChannelsState state = m_channelsState.load();
    for (const LogChannelPtr& channel : state->allChannels)
        m_limitsQueue->add(channel);
}

void LogDataSource::detachAllChannels()
{
    const ChannelsState state = channelsState();
    for (const LogChannelPtr& channel : state->allChannels)
        channel->setDetached(true);
}

void LogDataSource::publishChannelsState(ChannelsState state)
{
    m_channelsState.store(std::move(state));
}

// ---- host forwarding ----

MathInfoPtr LogDataSource::buildMathInfo()
{
    MathInfoPtr info;
    if (LogDataSourceHost* owner = host())
        owner->getMathInfo(info);
    return info;
}

MathInfoPtr LogDataSource::mathInfo()
{
    MathInfoPtr info;
    if (LogDataSourceHost* owner = host())
        owner->currentMathInfo(info);
    return info;
}

std::shared_ptr<const quor::units::UnitsModel> LogDataSource::unitSystem()
{
    MathInfoPtr info = mathInfo();
    if (info && info->units)
        return info->units;
    // The built-in table lives for the whole process.
    return std::shared_ptr<const quor::units::UnitsModel>(&quor::units::builtInUnits(),
                                                          [](const quor::units::UnitsModel*) {});
}

LogDataLapInfoPtr LogDataSource::currentLapInfo()
{
    LogDataSourceHost* owner = host();
    if (!owner)
        return m_lapInfo.load();
    LogDataLapInfoPtr laps;
    owner->lapInfo(laps);
    return laps;
}

quor::String LogDataSource::filePath()
{
    LogDataSourceHost* owner = host();
    return owner ? owner->filePath() : quor::String();
}

EcuDefinitionPtr LogDataSource::findEcuDefinition(const EcuIdentity& identity)
{
    EcuDefinitionPtr definition;
    if (LogDataSourceHost* owner = host())
        owner->openQin(definition, identity);
    return definition;
}

} // namespace zel
