#include "logdata/channels/BuiltinChannels.h"

#include "core/diag/Exception.h"
#include "logdata/channels/LogFormatting.h"
#include "logdata/source/LogDataSource.h"
#include "logdata/source/MathInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace zel {

namespace {

constexpr double kNanosPerSecondReal = 1e9;

// Zeroes every output of the request, whole capacities.
void zeroOutputs(SampleRequest& request)
{
    if (request.raw && request.rawLength)
        std::memset(request.raw, 0, request.rawLength);
    if (request.times && request.timesCapacity)
        std::memset(request.times, 0, request.timesCapacity * sizeof(int64_t));
    if (request.samples && request.samplesCapacity)
        std::memset(static_cast<void*>(request.samples), 0, request.samplesCapacity * sizeof(TypedSample));
    if (request.entries && request.entriesBytes)
        std::memset(request.entries, 0, request.entriesBytes);
}

uint64_t availableFrom(uint64_t start, uint64_t count)
{
    return start < count ? count - start : 0;
}

void writeTimes(SampleRequest& request, uint64_t n, const FixedRateClock& clock)
{
    if (!request.times || !request.timesCapacity)
        return;
    for (uint64_t k = 0; k < n; ++k)
        request.times[k] = clock.timeAtIndex(request.start + k);
}

bool wantsSamples(const SampleRequest& request)
{
    return request.samples && request.samplesCapacity;
}

uint64_t countOf(const LogChannelInfoPtr& info)
{
    return static_cast<uint64_t>(std::max<int64_t>(info->sampleCount(), 0));
}

// The index of the lap at t: the last lap starting at or before t, 0 before the first lap. Laps are in time order.
size_t lapIndexAt(const std::vector<LapRecord>& laps, int64_t t)
{
    const auto after = std::upper_bound(laps.begin(), laps.end(), t,
                                        [](int64_t time, const LapRecord& lap) { return time < lap.start; });
    return after == laps.begin() ? 0 : static_cast<size_t>(after - laps.begin() - 1);
}

LogChannelInfoPtr proxyInfo(const LogChannelPtr& target)
{
    if (!target)
        throw quor::Exception(quor::translate(L"A proxy channel needs a target channel."));
    LogChannelInfoPtr info = target->info()->cloneBare();
    info->setFlag(FlagProxy, true);
    return info;
}

LogDataSource* sourceOf(const LogChannelPtr& target)
{
    return target ? target->dataSource() : nullptr;
}

} // namespace

// ---- formatters ----

quor::String TimeFormatter::format(double seconds) const
{
    if (!std::isfinite(seconds))
        return formatReal(seconds);
    return formatSplitTime(splitTime(std::llround(seconds * kNanosPerSecondReal)), 3);
}

quor::String LapFormatter::format(double lap) const
{
    if (!std::isfinite(lap))
        return formatReal(lap);
    return quor::numberToString(static_cast<long>(std::llround(lap)), 10);
}

// ---- NullChannel ----

NullChannel::NullChannel(LogChannelInfoPtr info) : LogChannel(std::move(info), nullptr), m_clock()
{
    const LogChannelInfoPtr description = this->info();
    const LogRate rate = description->timeBase();
    if (rate.kind == LogRate::Variable)
        throw quor::Exception(quor::translate(L"NullChannel: Cannot be a variable rate channel."));
    m_clock = FixedRateClock::fromRate(rate, countOf(description));
}

uint64_t NullChannel::readSamples(SampleRequest& request, uint64_t& nextIndex)
{
    zeroOutputs(request);
    const uint64_t n = requestLimit(request, availableFrom(request.start, m_clock.count));
    writeTimes(request, n, m_clock);
    nextIndex = request.start + n;
    return n;
}

bool NullChannel::indexAtTime(int64_t time, uint64_t& index)
{
    return m_clock.indexAtTime(time, index);
}

int64_t NullChannel::timeAtIndex(uint64_t index)
{
    return m_clock.timeAtIndex(index);
}

bool NullChannel::hasData()
{
    return m_clock.count != 0;
}

bool NullChannel::onChannelChanged(LogChannel&)
{
    return false;
}

int64_t NullChannel::duration()
{
    return m_clock.duration();
}

bool NullChannel::sourceRange(int64_t* first, int64_t* last)
{
    if (first)
        *first = 0;
    if (last)
        *last = 0;
    return true;
}

bool NullChannel::isComputed()
{
    return false;
}

// ---- InternalChannel ----

InternalChannel::InternalChannel(LogChannelInfoPtr info, LogDataSource* source) : LogChannel(std::move(info), source)
{
}

bool InternalChannel::hasData()
{
    return info()->sampleCount() != 0;
}

bool InternalChannel::onChannelChanged(LogChannel&)
{
    return false;
}

int64_t InternalChannel::duration()
{
    return dataSource() ? dataSource()->lapTimeRange(-1).second : 0;
}

bool InternalChannel::sourceRange(int64_t*, int64_t*)
{
    return false;
}

InternalChannelFixedRate::InternalChannelFixedRate(LogChannelInfoPtr info, LogDataSource* source)
    : InternalChannel(std::move(info), source), m_clock()
{
    const LogChannelInfoPtr description = this->info();
    m_clock = FixedRateClock::fromRate(description->timeBase(), countOf(description));
}

bool InternalChannelFixedRate::indexAtTime(int64_t time, uint64_t& index)
{
    return m_clock.indexAtTime(time, index);
}

int64_t InternalChannelFixedRate::timeAtIndex(uint64_t index)
{
    return m_clock.timeAtIndex(index);
}

int64_t InternalChannelFixedRate::duration()
{
    return m_clock.duration();
}

bool InternalChannelFixedRate::isComputed()
{
    return false;
}

LogChannelInfoPtr InternalChannelFixedRate::makeInfo(LogDataSource* source, const quor::String& name, int64_t period)
{
    period = std::max<int64_t>(period, 0);
    LogChannelInfoPtr info = LogChannelInfo::create();
    info->setName(name);
    info->setFlag(FlagInternal, true);
    info->setRawType(quorcom::Var::Double);
    info->ensureSensorInfo();
    info->setRate(LogRate{period != 0 ? LogRate::Periodic : LogRate::Off, period, 1000000000});
    int64_t count = 0;
    if (source && period != 0) {
        LogFileInfoRecord record;
        source->fileInfo(record);
        count = std::max<int64_t>(record.endTime, 0) / period;
    }
    info->setSampleCount(count);
    if (name == L":Lap") {
        info->setFormatter(quor::RCPtr<ValueFormatter>(new LapFormatter()));
        info->setDecimals(0); // lap numbers are whole: the decimal places the description answers are 0
    } else {
        info->setFormatter(quor::RCPtr<ValueFormatter>(new TimeFormatter()));
    }
    info->setFormatText(quor::String());
    return info;
}

InternalChannelTime::InternalChannelTime(LogDataSource* source, int64_t period)
    : InternalChannelFixedRate(makeInfo(source, L":Time", period), source)
{
}

uint64_t InternalChannelTime::readSamples(SampleRequest& request, uint64_t& nextIndex)
{
    const uint64_t n = requestLimit(request, availableFrom(request.start, m_clock.count));
    writeTimes(request, n, m_clock);
    if (wantsSamples(request)) {
        for (uint64_t k = 0; k < n; ++k)
            request.samples[k] =
                TypedSample::fromDouble(double(m_clock.timeAtIndex(request.start + k)) / kNanosPerSecondReal);
    }
    nextIndex = request.start + n;
    return n;
}

InternalChannelLap::InternalChannelLap(LogDataSource* source, int64_t period)
    : InternalChannelFixedRate(makeInfo(source, L":Lap", period), source)
{
}

uint64_t InternalChannelLap::readSamples(SampleRequest& request, uint64_t& nextIndex)
{
    const uint64_t n = requestLimit(request, availableFrom(request.start, m_clock.count));
    writeTimes(request, n, m_clock);
    if (wantsSamples(request) && n > 0) {
        const LogDataLapInfoPtr lapInfo = dataSource() ? dataSource()->currentLapInfo() : LogDataLapInfoPtr();
        if (!lapInfo || lapInfo->laps.empty()) {
            for (uint64_t k = 0; k < n; ++k)
                request.samples[k] = TypedSample::fromInteger(quorcom::Var::Int32, -1);
        } else {
            const std::vector<LapRecord>& laps = lapInfo->laps;
            size_t lap = lapIndexAt(laps, m_clock.timeAtIndex(request.start));
            for (uint64_t k = 0; k < n; ++k) {
                const int64_t t = m_clock.timeAtIndex(request.start + k);
                while (lap + 1 < laps.size() && laps[lap + 1].start <= t)
                    ++lap;
                request.samples[k] = TypedSample::fromInteger(quorcom::Var::Int32, static_cast<int64_t>(lap));
            }
        }
    }
    nextIndex = request.start + n;
    return n;
}

InternalChannelLapTime::InternalChannelLapTime(LogDataSource* source, int64_t period)
    : InternalChannelFixedRate(makeInfo(source, L":LapTime", period), source)
{
}

uint64_t InternalChannelLapTime::readSamples(SampleRequest& request, uint64_t& nextIndex)
{
    const uint64_t n = requestLimit(request, availableFrom(request.start, m_clock.count));
    writeTimes(request, n, m_clock);
    if (wantsSamples(request) && n > 0) {
        const LogDataLapInfoPtr lapInfo = dataSource() ? dataSource()->currentLapInfo() : LogDataLapInfoPtr();
        if (!lapInfo) {
            for (uint64_t k = 0; k < n; ++k)
                request.samples[k] =
                    TypedSample::fromDouble(double(m_clock.timeAtIndex(request.start + k)) / kNanosPerSecondReal);
        } else if (lapInfo->laps.empty()) {
            for (uint64_t k = 0; k < n; ++k)
                request.samples[k] = TypedSample::fromDouble(0.0);
        } else {
            const std::vector<LapRecord>& laps = lapInfo->laps;
            size_t lap = lapIndexAt(laps, m_clock.timeAtIndex(request.start));
            for (uint64_t k = 0; k < n; ++k) {
                const int64_t t = m_clock.timeAtIndex(request.start + k);
                while (lap + 1 < laps.size() && laps[lap + 1].start <= t)
                    ++lap;
                // Before the first lap, lap is 0 and the value negative.
                request.samples[k] = TypedSample::fromDouble((double(t) - double(laps[lap].start)) / kNanosPerSecondReal);
            }
        }
    }
    nextIndex = request.start + n;
    return n;
}

// ---- LogDataChannel ----

LogDataChannel::LogDataChannel(LogDataSource* source, LogChannelInfoPtr info, uint64_t channelIndex)
    : LogChannel(std::move(info), source), m_channelIndex(channelIndex)
{
}

uint64_t LogDataChannel::readSamples(SampleRequest& request, uint64_t& nextIndex)
{
    if (!dataSource()) {
        nextIndex = request.start;
        return 0;
    }
    return dataSource()->readSamples(m_channelIndex, request, nextIndex);
}

bool LogDataChannel::indexAtTime(int64_t time, uint64_t& index)
{
    return dataSource() && dataSource()->indexAtTime(m_channelIndex, time, index);
}

int64_t LogDataChannel::timeAtIndex(uint64_t index)
{
    return dataSource() ? dataSource()->timeAtIndex(m_channelIndex, index) : 0;
}

bool LogDataChannel::hasData()
{
    return info()->sampleCount() != 0;
}

bool LogDataChannel::onChannelChanged(LogChannel&)
{
    return false;
}

int64_t LogDataChannel::duration()
{
    int64_t time = 0;
    if (dataSource())
        dataSource()->channelDuration(time, *this);
    return time;
}

bool LogDataChannel::sourceRange(int64_t* first, int64_t* last)
{
    return dataSource() && dataSource()->channelExtent(*this, first, last);
}

bool LogDataChannel::isComputed()
{
    return false;
}

LogDataChannelFixedRate::LogDataChannelFixedRate(LogDataSource* source, LogChannelInfoPtr info, uint64_t channelIndex)
    : LogDataChannel(source, std::move(info), channelIndex), m_clock()
{
    const LogChannelInfoPtr description = this->info();
    const LogRate rate = description->timeBase();
    if (rate.kind == LogRate::Variable)
        throw quor::Exception(quor::translate(L"LogDataChannelFixedRate: Variable rate channel."));
    m_clock = FixedRateClock::fromRate(rate, countOf(description));
}

bool LogDataChannelFixedRate::indexAtTime(int64_t time, uint64_t& index)
{
    return m_clock.indexAtTime(time, index);
}

int64_t LogDataChannelFixedRate::timeAtIndex(uint64_t index)
{
    return m_clock.timeAtIndex(index);
}

int64_t LogDataChannelFixedRate::duration()
{
    return m_clock.duration();
}

// ---- DerivedMathChannel ----

DerivedMathChannel::DerivedMathChannel(LogDataSource* source, LogChannelInfoPtr info)
    : LogChannel(std::move(info), source)
{
    std::unordered_set<const LogChannelInfo*> seen;
    for (LogChannelInfoPtr current = this->info()->base(); current && seen.insert(current.get()).second;
         current = current->base()) {
        if (current->isMaths()) {
            m_parentId = current->identifier();
            break;
        }
    }
}

LogChannelPtr DerivedMathChannel::parent() const
{
    if (!dataSource() || m_parentId.isNull())
        return nullptr;
    LogChannelPtr channel = dataSource()->channelById(m_parentId);
    return channel.get() == this ? nullptr : channel;
}

uint64_t DerivedMathChannel::readSamples(SampleRequest& request, uint64_t& nextIndex)
{
    if (const LogChannelPtr channel = parent())
        return channel->readSamples(request, nextIndex);
    nextIndex = request.start;
    return 0;
}

bool DerivedMathChannel::indexAtTime(int64_t time, uint64_t& index)
{
    const LogChannelPtr channel = parent();
    return channel && channel->indexAtTime(time, index);
}

int64_t DerivedMathChannel::timeAtIndex(uint64_t index)
{
    const LogChannelPtr channel = parent();
    return channel ? channel->timeAtIndex(index) : 0;
}

bool DerivedMathChannel::hasData()
{
    const LogChannelPtr channel = parent();
    return channel && channel->hasData();
}

bool DerivedMathChannel::onChannelChanged(LogChannel& other)
{
    const LogChannelInfoPtr base = info()->base();
    if (!base || !(other.identity() == base->identifier()) || &other == this)
        return false;
    {
        ChannelLock lock(*this);
        const LogChannelInfoPtr from = other.info();
        LogChannelInfoPtr copy = info()->clone();
        copy->setRate(from->rate());
        copy->setSampleCount(from->sampleCount());
        copy->setConfiguredRange(from->configuredRange());
        copy->setFlag(FlagAutoRange, from->hasFlag(FlagAutoRange));
        publishInfo(std::move(copy));
    }
    if (dataSource())
        dataSource()->channelChanged(*this);
    return true;
}

int64_t DerivedMathChannel::duration()
{
    const LogChannelPtr channel = parent();
    return channel ? channel->duration() : 0;
}

bool DerivedMathChannel::sourceRange(int64_t*, int64_t*)
{
    return false;
}

bool DerivedMathChannel::isComputed()
{
    return true;
}

// ---- LogChannelProxy ----

LogChannelProxy::LogChannelProxy(const LogChannelPtr& target)
    : LogChannel(proxyInfo(target), sourceOf(target)), m_target(target)
{
}

LogChannelProxy::~LogChannelProxy()
{
    m_override.reset();
    m_target.reset();
}

LogChannelPtr LogChannelProxy::overrideChannel() const
{
    ChannelLock lock(*this);
    return m_override;
}

LogChannelPtr LogChannelProxy::effectiveChannel() const
{
    ChannelLock lock(*this);
    return m_override ? m_override : m_target;
}

uint64_t LogChannelProxy::readSamples(SampleRequest& request, uint64_t& nextIndex)
{
    const LogChannelPtr channel = effectiveChannel();
    if (request.expectedType != channel->info()->rawType()) {
        nextIndex = request.start;
        return 0;
    }
    return channel->readSamples(request, nextIndex);
}

bool LogChannelProxy::indexAtTime(int64_t time, uint64_t& index)
{
    return effectiveChannel()->indexAtTime(time, index);
}

int64_t LogChannelProxy::timeAtIndex(uint64_t index)
{
    return effectiveChannel()->timeAtIndex(index);
}

bool LogChannelProxy::hasData()
{
    return m_target->hasData();
}

bool LogChannelProxy::onChannelChanged(LogChannel& other)
{
    if (&other == this)
        return false;
    if (&other == effectiveChannel().get()) {
        recompute();
        {
            ChannelLock lock(*this);
            refreshDescription();
        }
        queueLimits();
    }
    return true;
}

int64_t LogChannelProxy::duration()
{
    return m_target->duration();
}

bool LogChannelProxy::sourceRange(int64_t* first, int64_t* last)
{
    return effectiveChannel()->sourceRange(first, last);
}

bool LogChannelProxy::isComputed()
{
    return m_target->isComputed();
}

void LogChannelProxy::notifyDataChanged()
{
    recompute();
    LogChannel::notifyDataChanged();
}

bool LogChannelProxy::loadLimitsCache()
{
    if (overrideChannel() || !m_target->loadLimitsCache())
        return false;
    // A cache load publishes the cached bounds as the display range and leaves the data range empty: take the
    // display range then, so that the proxy does not end up with the empty range.
    const LogChannelInfoPtr from = m_target->info();
    const ChannelRange& cached =
        from->dataRange().maximum > from->dataRange().minimum ? from->dataRange() : from->displayRange();
    const double range[2] = {cached.minimum, cached.maximum};
    setLimits(range, from->mean(), from->standardDeviation(), from->decimals(), true);
    return true;
}

uint64_t LogChannelProxy::currentKey() const
{
    return (uint64_t(m_target->descriptionVersion()) << 32) | descriptionVersion();
}

bool LogChannelProxy::recompute()
{
    const uint64_t key = currentKey();
    const LogChannelInfoPtr own = info();
    const LogChannelInfoPtr targetInfo = m_target->info();
    LogDataSource* source = dataSource();

    quor::String text;
    if (source && own->hasFlag(FlagZeroOffsetA) && own->hasFlag(FlagZeroOffsetB) && targetInfo->zeroIndex() >= 0 &&
        targetInfo->hasFlag(FlagZeroOffsetA)) {
        if (const LogChannelPtr zero = source->channelByName(quor::String(L"~Z:") + targetInfo->name())) {
            const quor::String zeroName = zero->name();
            text = quor::String(L"'") + m_target->aliasName() + L"' - if (is_valid('" + zeroName + L"'),'" + zeroName +
                   L"',0)";
        }
    }
    if (text.empty())
        return install(nullptr, key);

    {
        ChannelLock lock(*this);
        if (key != currentKey() || (m_override && m_override->expression() == text))
            return false;
    }
    // Without a maths subsystem there is no override: the proxy shows its target unchanged.
    MathChannelFactory* factory = MathChannelFactory::installed();
    if (!factory)
        return install(nullptr, key);

    LogChannelInfoPtr mathInfo = LogChannelInfo::create();
    mathInfo->setFlag(FlagMaths, true);
    mathInfo->setRawType(quorcom::Var::Double);
    mathInfo->ensureSensorInfo();
    mathInfo->setRate(LogRate{LogRate::Undefined, 1, 1});
    mathInfo->setName(aliasNameOf(mathInfo->identifier()));
    mathInfo->setFlag(FlagNotOverride, false);
    mathInfo->setScript(text);
    const LogChannelPtr channel = factory->createMathChannel(mathInfo, source);
    if (!channel)
        return install(nullptr, key);
    source->attachChannel(channel);
    channel->prepare();
    return install(channel, key);
}

bool LogChannelProxy::install(LogChannelPtr channel, uint64_t key)
{
    LogChannelPtr leftover;
    bool installed = false;
    {
        ChannelLock lock(*this);
        if (key != currentKey()) {
            leftover = std::move(channel); // made for descriptions that changed meanwhile
        } else if (!(channel == m_override)) {
            leftover = std::exchange(m_override, std::move(channel));
            refreshDescription();
            installed = true;
        }
    }
    if (leftover && dataSource())
        dataSource()->detachChannel(leftover);
    leftover.reset();
    if (installed)
        notifyDataChanged();
    return installed;
}

void LogChannelProxy::refreshDescription()
{
    const LogChannelPtr& effective = m_override ? m_override : m_target;
    const LogChannelInfoPtr from = effective->info();
    LogChannelInfoPtr copy = info()->clone();
    copy->copyRawFormat(*from);
    copy->setSampleCount(from->sampleCount());
    copy->setConfiguredRange(ChannelRange{});
    copy->setDisplayRange(ChannelRange{});
    copy->setDataRange(ChannelRange{});
    quor::RCPtr<LogSensorInfo> sensor;
    if (!m_override) {
        const LogChannelInfoPtr targetInfo = m_target->info();
        if (targetInfo->sensorInfo())
            sensor = targetInfo->sensorInfo()->clone();
    }
    copy->setSensorInfo(sensor);
    publishInfo(std::move(copy));
}

} // namespace zel
