// The channel state of a data source: building it from the channel descriptions, rebuilding its indexes, and the
// changes made to it after open (attached channels, maths groups, distance channel, layers). Every change copies
// the published snapshot under the write lock, edits the copy and publishes it; channels are called only after the
// write lock is released (their locks come before the data source's).
#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "logdata/channels/BuiltinChannels.h"
#include "logdata/source/LogDataSource.h"

namespace zel {

namespace {

constexpr uint32_t kFlagCalculated = 1u << 5;
constexpr uint32_t kFlagCalculatedA = 1u << 18;
constexpr uint32_t kFlagCalculatedB = 1u << 19;

// Whether a rate lets a recorded channel be read: periodic kinds with a period, constant or variable ones.
bool usableRate(const LogRate& rate)
{
    switch (rate.kind) {
    case LogRate::Periodic:
    case LogRate::Burst:
    case LogRate::PeriodicVariant:
        return rate.numerator != 0;
    case LogRate::Constant:
    case LogRate::Variable:
        return true;
    default:
        return false;
    }
}

// Whether a description up the base chain (not the description itself) is a maths description. A chain that
// loops stops at the repeated description.
bool derivesFromMaths(const LogChannelInfo& info)
{
    std::vector<const LogChannelInfo*> seen{&info};
    for (LogChannelInfoPtr base = info.base(); base; base = base->base()) {
        if (std::find(seen.begin(), seen.end(), base.get()) != seen.end())
            return false;
        if (base->isMaths())
            return true;
        seen.push_back(base.get());
    }
    return false;
}

// The period a channel offers as time base: attached, enabled, not internal (the internal channels run at the
// resolution found here, so they cannot take part in finding it), periodic with a period; else 0.
int64_t timeBasePeriod(const LogChannel& channel, const LogChannelInfo* info)
{
    if (!info || channel.isDetached() || !info->hasFlag(FlagEnabled) || info->hasFlag(FlagInternal))
        return 0;
    const LogRate rate = info->timeBase();
    if (rate.kind != LogRate::Periodic || rate.numerator == 0)
        return 0;
    return std::max<int64_t>(rate.periodNanoseconds(), 0);
}

bool contains(const std::vector<LogChannelPtr>& channels, const LogChannel* channel)
{
    return std::any_of(channels.begin(), channels.end(),
                       [channel](const LogChannelPtr& entry) { return entry.get() == channel; });
}

// The unit a channel's expression names for it: its own unit when its units name a unit or a quantity, else the
// configured fallback.
quor::String unitTextOf(const LogChannel& channel, const quor::String& fallback)
{
    const LogChannelInfoPtr info = channel.info();
    if (info && (!info->units().unit.empty() || !info->units().quantity.empty()))
        return info->units().unit;
    return fallback;
}

// 'name'[unit][rad] for a GPS coordinate.
quor::String coordinateText(const LogChannel& channel, const quor::String& fallback)
{
    const quor::String unit = unitTextOf(channel, fallback);
    quor::String text = L"'" + channel.name() + L"'";
    if (!unit.empty())
        text += L"[" + unit + L"]";
    if (unit != L"rad")
        text += L"[rad]";
    return text;
}

} // namespace

bool isHiddenChannelName(const quor::String& name)
{
    return !name.empty() && name[0] == L'~';
}

// ---- snapshot reads ----

LogChannelPtr LogDataSource::channelByName(const quor::String& name) const
{
    const ChannelsState state = channelsState();
    const auto found = state->byName.find(name);
    return found == state->byName.end() ? LogChannelPtr() : found->second;
}

LogChannelPtr LogDataSource::channelById(const quor::Uuid& id) const
{
    const ChannelsState state = channelsState();
    const auto found = state->byId.find(id);
    return found == state->byId.end() ? LogChannelPtr() : found->second;
}

quor::String LogDataSource::findChannelName(const std::vector<quor::String>& candidates) const
{
    const ChannelsState state = channelsState();
    for (const quor::String& candidate : candidates) {
        for (const quor::String& name : state->names) {
            if (name.CmpNoCase(candidate) == 0)
                return name;
        }
    }
    return quor::String();
}

LogChannelPtr LogDataSource::findChannel(const std::vector<quor::String>& candidates) const
{
    const quor::String name = findChannelName(candidates);
    return name.empty() ? LogChannelPtr() : channelByName(name);
}

LogChannelPtr LogDataSource::distanceChannel() const
{
    return channelsState()->distanceChannel;
}

LogChannelPtr LogDataSource::timeBaseChannel() const
{
    return channelsState()->timeBaseChannel;
}

int64_t LogDataSource::timeResolution() const
{
    return channelsState()->timeResolution;
}

void LogDataSource::channelNames(std::vector<quor::String>& names) const
{
    names = channelsState()->names;
}

void LogDataSource::appendChannels(std::vector<LogChannelPtr>& channels) const
{
    const ChannelsState state = channelsState();
    channels.reserve(channels.size() + state->byName.size());
    for (const auto& entry : state->byName)
        channels.push_back(entry.second);
}

void LogDataSource::appendChannelInfos(std::vector<LogChannelInfoPtr>& infos) const
{
    const ChannelsState state = channelsState();
    infos.reserve(infos.size() + state->byName.size());
    for (const auto& entry : state->byName)
        infos.push_back(entry.second->info());
}

void LogDataSource::notifyLapsChanged()
{
    const ChannelsState state = channelsState();
    for (const LogChannelPtr& channel : state->allChannels)
        channel->onLapsChanged();
}

// ---- building ----

void LogDataSource::buildChannels(LogDataSource& source, ChannelsStateImpl& state)
{
    state.proxyChannels.clear();
    state.internalChannels.clear();
    state.recordedChannels.clear();
    state.storedMathsChannels.clear();
    state.derivedChannels.clear();
    state.byName.clear();
    state.byId.clear();
    state.timeBaseChannel = nullptr;

    state.internalChannels.push_back(LogChannelPtr(new InternalChannelTime(&source, state.timeResolution)));
    state.internalChannels.push_back(LogChannelPtr(new InternalChannelLapTime(&source, state.timeResolution)));
    state.internalChannels.push_back(LogChannelPtr(new InternalChannelLap(&source, state.timeResolution)));

    LogFileInfoRecord record;
    source.fileInfo(record);
    MathChannelFactory* const factory = MathChannelFactory::installed();

    for (uint64_t i = 0; i < record.channelCount; ++i) {
        LogChannelInfoPtr info;
        source.channelInfoAt(info, i);
        if (!info)
            continue;
        LogChannelPtr channel;
        if (info->isMaths()) {
            // Without a maths factory a log has no maths channels.
            if (factory)
                channel = factory->createMathChannel(info, &source);
            if (channel)
                state.storedMathsChannels.push_back(channel);
        } else if (derivesFromMaths(*info)) {
            channel = new DerivedMathChannel(&source, info);
            state.derivedChannels.push_back(channel);
        } else {
            const LogRate rate = info->timeBase();
            if (info->sampleCount() != 0 && usableRate(rate)) {
                if (rate.kind == LogRate::Periodic)
                    channel = new LogDataChannelFixedRate(&source, info, i);
                else
                    channel = new LogDataChannel(&source, info, i);
                state.recordedChannels.push_back(channel);
            }
        }
        if (channel && info->zeroIndex() >= 0)
            state.proxyChannels.push_back(LogChannelPtr(new LogChannelProxy(channel)));
    }

    if (!factory)
        return;
    for (uint64_t j = 0; j < record.mathsCount; ++j) {
        LogChannelInfoPtr info;
        source.storedMathsAt(info, j);
        if (!info)
            continue;
        if (LogChannelPtr channel = factory->createMathChannel(info, &source))
            state.storedMathsChannels.push_back(channel);
    }
}

void LogDataSource::rebuildIndexes(ChannelsStateImpl& state)
{
    std::vector<LogChannelPtr>& all = state.allChannels;
    all.clear();
    const size_t total = state.proxyChannels.size() + state.mathsGroupC.size() + state.mathsGroupB.size() +
                         state.internalChannels.size() + state.recordedChannels.size() +
                         state.storedMathsChannels.size() + state.derivedChannels.size() + 1 +
                         state.mathsGroupA.size() + state.attachedChannels.size();
    all.reserve(total);
    auto append = [&all](const std::vector<LogChannelPtr>& list) { all.insert(all.end(), list.begin(), list.end()); };
    append(state.proxyChannels);
    append(state.mathsGroupC);
    append(state.mathsGroupB);
    append(state.internalChannels);
    append(state.recordedChannels);
    append(state.storedMathsChannels);
    append(state.derivedChannels);
    if (state.calculatedDistance)
        all.push_back(state.calculatedDistance);
    append(state.mathsGroupA);
    append(state.attachedChannels);

    state.names.clear();
    state.byName.clear();
    state.byId.clear();

    // One description read per channel: its name, and its period when it may be the time base (0 when not).
    std::unordered_map<const LogChannel*, int64_t> periods;
    periods.reserve(all.size());
    for (const LogChannelPtr& channel : all) {
        const LogChannelInfoPtr info = channel->info();
        state.byName.emplace(info ? info->name() : quor::String(), channel); // the first channel with a name wins
        const quor::String alias = LogChannel::aliasNameOf(channel->identity());
        if (!alias.empty())
            state.byName[alias] = channel;
        periods[channel.get()] = timeBasePeriod(*channel, info.get());
    }

    // Sorted without regard to case; each name is folded once so the sort compares prepared keys.
    std::vector<std::pair<quor::String, const quor::String*>> folded;
    folded.reserve(state.byName.size());
    for (const auto& entry : state.byName)
        folded.emplace_back(entry.first.Lower(), &entry.first);
    std::stable_sort(folded.begin(), folded.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    state.names.reserve(folded.size());
    for (const auto& entry : folded)
        state.names.push_back(*entry.second);

    for (const LogChannelPtr& channel : all)
        state.byId[channel->identity()] = channel; // the last channel with an identity wins

    // In name-index order: the first candidate, replaced only by a strictly shorter period.
    LogChannelPtr timeBase;
    int64_t resolution = 1000000;
    for (const auto& entry : state.byName) {
        const int64_t period = periods[entry.second.get()];
        if (period > 0 && (!timeBase || period < resolution)) {
            timeBase = entry.second;
            resolution = period;
        }
    }
    state.timeBaseChannel = timeBase;
    state.timeResolution = resolution;
}

void LogDataSource::linkBaseChannels()
{
    const ChannelsState state = channelsState();
    std::map<quor::Uuid, LogChannel*> firstByIdentity;
    for (const LogChannelPtr& channel : state->allChannels)
        firstByIdentity.emplace(channel->identity(), channel.get());
    for (const LogChannelPtr& channel : state->allChannels) {
        const LogChannelInfoPtr info = channel->info();
        const LogChannelInfoPtr base = info ? info->base() : nullptr;
        if (!base || base->identifier().isNull())
            continue;
        const auto found = firstByIdentity.find(base->identifier());
        if (found != firstByIdentity.end() && found->second != channel.get())
            channel->rederiveFrom(*found->second);
    }
}

void LogDataSource::refreshProxies()
{
    const ChannelsState state = channelsState();
    for (const LogChannelPtr& proxy : state->proxyChannels)
        proxy->notifyDataChanged();
}

// ---- changes ----

void LogDataSource::attachChannel(const LogChannelPtr& channel)
{
    if (!channel)
        return;
    {
        quor::RwMutex::WriteGuard guard(m_lock);
        const ChannelsState current = m_channelsState.load();
        if (contains(current->attachedChannels, channel.get()))
            return;
        const ChannelsState copy(new ChannelsStateImpl(*current));
        copy->attachedChannels.push_back(channel);
        rebuildIndexes(*copy);
        publishChannelsState(copy);
    }
    if (LogDataSourceHost* owner = host())
        owner->notifyChannelListChanged();
}

void LogDataSource::detachChannel(const LogChannelPtr& channel)
{
    if (!channel)
        return;
    channel->setDetached(true);
    {
        quor::RwMutex::WriteGuard guard(m_lock);
        const ChannelsState current = m_channelsState.load();
        if (!contains(current->attachedChannels, channel.get()))
            return;
        const ChannelsState copy(new ChannelsStateImpl(*current));
        auto& attached = copy->attachedChannels;
        attached.erase(std::remove(attached.begin(), attached.end(), channel), attached.end());
        rebuildIndexes(*copy);
        publishChannelsState(copy);
    }
    if (LogDataSourceHost* owner = host())
        owner->notifyChannelListChanged();
}

bool LogDataSource::updateMathsGroupA(const MathLibrary& library, const MathInfoPtr& info)
{
    return updateMathsGroup(library, info, &ChannelsStateImpl::mathsGroupA);
}

bool LogDataSource::updateMathsGroupB(const MathLibrary& library, const MathInfoPtr& info)
{
    return updateMathsGroup(library, info, &ChannelsStateImpl::mathsGroupB);
}

bool LogDataSource::updateMathsGroupC(const MathLibrary& library, const MathInfoPtr& info)
{
    return updateMathsGroup(library, info, &ChannelsStateImpl::mathsGroupC);
}

bool LogDataSource::updateMathsGroup(const MathLibrary& library, const MathInfoPtr& info,
                                     std::vector<LogChannelPtr> ChannelsStateImpl::*group)
{
    // Built on a snapshot outside the lock: updating a channel takes that channel's lock.
    const ChannelsState snapshot = channelsState();
    const std::vector<LogChannelPtr>& existing = (*snapshot).*group;
    std::map<quor::Uuid, LogChannelPtr> existingById;
    for (const LogChannelPtr& channel : existing)
        existingById.emplace(channel->identity(), channel);

    MathChannelFactory* const factory = MathChannelFactory::installed();
    const bool globalLayer = m_globalLayer != 0;
    std::vector<LogChannelPtr> next;
    std::set<const LogChannel*> kept;
    bool changed = false;

    for (const LogChannelInfoPtr& description : library.channels()) {
        if (!description)
            continue;
        const LogChannelInfoPtr copy = description->clone();
        bool usesLayers = false;
        if (factory) {
            if (copy->hasFlag(FlagAdjustment))
                factory->generateAdjustmentExpression(*copy);
            usesLayers = factory->usesLayers(copy, info);
        }
        // The global layer takes only the maths that uses layers, every other source only the rest.
        if (usesLayers != globalLayer)
            continue;
        const auto found = existingById.find(copy->identifier());
        LogChannelPtr channel = found == existingById.end() ? LogChannelPtr() : found->second;
        if (channel && factory && factory->updateMathChannel(*channel, copy))
            changed = true;
        if (!copy->hasFlag(FlagEnabled))
            continue;
        if (!channel && factory) {
            channel = factory->createMathChannel(copy, this);
            if (channel)
                changed = true;
        }
        if (channel && kept.insert(channel.get()).second)
            next.push_back(channel);
    }
    for (const LogChannelPtr& channel : existing) {
        if (!kept.count(channel.get())) {
            channel->setDetached(true);
            changed = true;
        }
    }
    if (!changed)
        return false;

    ChannelsState published;
    {
        quor::RwMutex::WriteGuard guard(m_lock);
        const ChannelsState copy(new ChannelsStateImpl(*m_channelsState.load()));
        (*copy).*group = next;
        rebuildIndexes(*copy);
        publishChannelsState(copy);
        published = copy;
    }
    for (const LogChannelPtr& channel : next) {
        channel->setLayerRefs(published->layers, published->layersGeneration);
        channel->prepare();
    }
    return true;
}

LogChannelPtr LogDataSource::selectDistanceChannel(const DistanceSettings& settings)
{
    MathChannelFactory* const factory = MathChannelFactory::installed();
    // A maths channel "Calculated Distance" over the expression; none without a maths factory.
    auto makeCalculated = [this, factory](const quor::String& expression) -> LogChannelPtr {
        if (!factory)
            return nullptr;
        const LogChannelInfoPtr info = LogChannelInfo::create();
        info->setName(L"Calculated Distance");
        info->setFlag(FlagMaths | kFlagCalculated | kFlagCalculatedA | kFlagCalculatedB, true);
        info->setScript(expression);
        info->setUnits(quor::units::UnitID(L"m", L"distance"));
        info->setInterpolation(1);
        info->setDeclaredInterpolation(1);
        return factory->createMathChannel(info, this);
    };

    LogChannelPtr distance;
    LogChannelPtr calculated;
    if (settings.useDistanceChannel) {
        distance = findChannel(settings.distanceNames);
        if (distance) {
            distance->setUnits(quor::units::UnitID(settings.distanceUnit, L"distance"));
            distance->markUnitsConfigured();
        }
    }
    if (!distance && settings.useSpeedChannel) {
        if (const LogChannelPtr speed = findChannel(settings.speedNames)) {
            const quor::String unit = unitTextOf(*speed, settings.speedUnit);
            quor::String expression = L"integrate('" + speed->name();
            expression += unit.empty() ? quor::String(L"'") : L"'[" + unit + L"]";
            if (unit != L"m/s")
                expression += L"[m/s]";
            expression += L")";
            calculated = makeCalculated(expression);
            distance = calculated;
        }
    }
    if (!distance && settings.useGps) {
        const LogChannelPtr first = findChannel(settings.gpsFirstNames);
        const LogChannelPtr second = findChannel(settings.gpsSecondNames);
        const LogChannelPtr valid = findChannel(settings.gpsValidNames);
        if (first && second) {
            quor::String expression = L"integrate_sum(";
            if (valid)
                expression += L"if(prev('" + valid->name() + L"'),";
            expression += L"gps_haversine_delta(" + coordinateText(*second, settings.gpsUnit) + L"," +
                          coordinateText(*first, settings.gpsUnit) + L",1000)";
            if (valid)
                expression += L",0)";
            expression += L")";
            calculated = makeCalculated(expression);
            distance = calculated;
        }
    }
    if (distance && !distance->hasData() && !distance->isStale())
        distance = nullptr;
    if (distance != calculated)
        calculated = nullptr;

    LogChannelPtr previous;
    ChannelsState published;
    {
        quor::RwMutex::WriteGuard guard(m_lock);
        const ChannelsState current = m_channelsState.load();
        if (current->distanceChannel && current->calculatedDistance && calculated) {
            const LogChannelInfoPtr oldInfo = current->distanceChannel->info();
            const LogChannelInfoPtr newInfo = calculated->info();
            if (oldInfo && newInfo && oldInfo->script() == newInfo->script())
                return current->distanceChannel; // same expression: keep the existing calculated channel
        }
        previous = current->distanceChannel;
        const ChannelsState copy(new ChannelsStateImpl(*current));
        copy->distanceChannel = distance;
        if (copy->calculatedDistance && copy->calculatedDistance != calculated)
            copy->calculatedDistance->setDetached(true);
        copy->calculatedDistance = calculated;
        rebuildIndexes(*copy);
        publishChannelsState(copy);
        published = copy;
    }
    if (distance)
        distance->prepare();
    if (previous) {
        for (const LogChannelPtr& channel : published->allChannels)
            channel->onChannelChanged(*previous);
    }
    return distance;
}

void LogDataSource::setLayers(const std::vector<LayerReference>& layers, int32_t generation)
{
    ChannelsState published;
    {
        quor::RwMutex::WriteGuard guard(m_lock);
        const ChannelsState copy(new ChannelsStateImpl(*m_channelsState.load()));
        copy->layers = layers;
        copy->layersGeneration = generation;
        publishChannelsState(copy);
        published = copy;
    }
    for (const LogChannelPtr& channel : published->allChannels)
        channel->setLayerRefs(layers, generation);
}

} // namespace zel
