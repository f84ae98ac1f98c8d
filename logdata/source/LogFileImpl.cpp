#include "logdata/source/LogFileImpl.h"

#include <algorithm>

#include "core/diag/Exception.h"
#include "core/objects/MessageDelegate.h"
#include "core/objects/MessageDelegateServer.h"
#include "core/threads/CriticalSection.h"
#include "logdata/channels/ChannelSampleReader.h"
#include "logdata/channels/GuardedDistanceReader.h"
#include "logdata/channels/TimedChannelReader.h"
#include "logdata/source/LogFileEvents.h"
#include "units/units/BuiltInUnits.h"
#include "units/units/UnitsModel.h"

namespace zel {

namespace {

// The last component of a path ("/" or "\" separated).
quor::String lastComponent(const quor::String& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    return slash == quor::String::npos ? path : path.mid(slash + 1);
}

template <class T> bool appendOnce(std::vector<T>& list, const T& item)
{
    if (std::find(list.begin(), list.end(), item) != list.end())
        return false;
    list.push_back(item);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// LogFileLock

void LogFileLock::enter()
{
    const uint32_t self = quor::CriticalSection::currentThreadId();
    if (m_owner.load(std::memory_order_relaxed) == self) {
        ++m_depth;
        return;
    }
    m_mutex.lock();
    m_owner.store(self, std::memory_order_relaxed);
    m_depth = 1;
}

void LogFileLock::leave()
{
    if (--m_depth == 0) {
        m_owner.store(0, std::memory_order_relaxed);
        m_mutex.unlock();
    }
}

bool LogFileLock::isHeldByCurrentThread() const
{
    return m_owner.load(std::memory_order_relaxed) == quor::CriticalSection::currentThreadId();
}

template <class WaitFunction> bool LogFileLock::waitReleasing(WaitFunction&& waitFunction)
{
    const uint32_t self = m_owner.load(std::memory_order_relaxed);
    const int32_t depth = m_depth;
    m_depth = 0;
    m_owner.store(0, std::memory_order_relaxed);
    std::unique_lock<std::mutex> lock(m_mutex, std::adopt_lock);
    const bool woken = waitFunction(lock);
    lock.release();
    m_owner.store(self, std::memory_order_relaxed);
    m_depth = depth;
    return woken;
}

bool LogFileLock::wait()
{
    return waitReleasing([this](std::unique_lock<std::mutex>& lock) {
        m_condition.wait(lock);
        return true;
    });
}

bool LogFileLock::waitFor(std::chrono::milliseconds timeout)
{
    return waitReleasing([this, timeout](std::unique_lock<std::mutex>& lock) {
        return m_condition.wait_for(lock, timeout) == std::cv_status::no_timeout;
    });
}

// ---------------------------------------------------------------------------------------------------------------
// Construction and destruction

LogFileImpl::LogFileImpl(LogFile& owner, MathInfoProvider* context, LogFilePtr globalFile)
    : m_owner(owner), m_context(context),
      m_units(std::make_shared<quor::units::UnitsModel>(quor::units::builtInUnits())),
      m_globalFile(std::move(globalFile)), m_distanceReader(std::make_unique<TimedChannelReader>()),
      m_guardedReader(std::make_unique<GuardedDistanceReader>()), m_distanceUnit(L"m", L"distance")
{
    m_isGlobalFile = !m_globalFile;
    m_channelNamesPending = 1;
    m_channelRebuildNeeded = 1;
    m_cursorDataPending = true;
    m_lapDataPending = true;
    m_layerEntriesChanged = true;
    m_distanceMapDirty = true;
    growRequestPool();
    if (m_context) {
        quor::GuardedPtr<LogFileImpl> self(this);
        m_contextConnection = m_context->mathInfoChangedSignal().connect(this, [self]() {
            LogFileImpl* impl = self.get();
            if (!impl)
                return;
            {
                LogFileLock::Guard lock(impl->m_lock);
                impl->m_mathInfoDirty = true;
            }
            impl->mathInfoChanged.emit();
            std::vector<LogChannelPtr> channels;
            impl->allChannels(channels);
            for (const LogChannelPtr& channel : channels)
                channel->refreshProgram();
        });
    }
}

LogFileImpl::~LogFileImpl()
{
    stop();
    joinThread();
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_lock);
        source = std::move(m_source);
        m_loadingSource.reset();
    }
    if (source)
        source->close();
    releaseChannelReferences();
    retireSource(source);
    m_contextConnection.disconnect();
}

// ---------------------------------------------------------------------------------------------------------------
// Host face

void LogFileImpl::notifyChannelListChanged()
{
    LogFileLock::Guard lock(m_lock);
    m_channelListDirty = true;
    wakeWorker();
}

void LogFileImpl::notifyChannelChanged(LogChannel* channel)
{
    if (!channel)
        return;
    {
        LogFileLock::Guard lock(m_lock);
        appendOnce(m_changedChannels, LogChannelPtr(channel));
        if (m_distanceChannel && m_distanceChannel.get() == channel) {
            m_distanceChannelChanged = true;
            m_distanceScalePending = true;
        }
        wakeWorker();
    }
    postNotify();
}

void LogFileImpl::notifyBaseUnitsChanged()
{
    bool first = false;
    {
        LogFileLock::Guard lock(m_lock);
        first = !m_baseUnitsPending;
        m_baseUnitsPending = true;
    }
    if (first)
        postNotify();
}

void LogFileImpl::notifyLimitsChanged()
{
    bool first = false;
    {
        LogFileLock::Guard lock(m_lock);
        first = !m_limitsPending;
        m_limitsPending = true;
        wakeWorker();
    }
    if (first)
        postNotify();
}

void LogFileImpl::notifyPeakDataChanged(LogChannel* channel)
{
    if (!channel)
        return;
    bool added = false;
    {
        LogFileLock::Guard lock(m_lock);
        added = appendOnce(m_peakChannels, LogChannelPtr(channel));
    }
    if (added)
        postNotify();
}

void LogFileImpl::currentMathInfo(MathInfoPtr& info)
{
    {
        LogFileLock::Guard lock(m_lock);
        if (m_mathInfo) {
            info = m_mathInfo;
            return;
        }
    }
    getMathInfo(info);
}

void LogFileImpl::lapInfo(LogDataLapInfoPtr& laps)
{
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_lock);
        if (attachedAndLoaded())
            source = m_source;
    }
    laps = source ? source->lapInfo() : LogDataLapInfoPtr();
}

quor::String LogFileImpl::filePath()
{
    LogFileLock::Guard lock(m_lock);
    return m_filePath;
}

// ---------------------------------------------------------------------------------------------------------------
// Maths information

void LogFileImpl::buildMathInfoOnGuiThread(MathInfoPtr& info)
{
    if (m_mathInfoDirty) {
        MathInfoPtr built;
        MathInfoPtr contextInfo;
        if (m_context)
            m_context->getMathInfo(contextInfo);
        if (contextInfo) {
            built = MathInfoPtr(new MathInfo(*contextInfo));
            built->channels.clear();
        } else {
            built = MathInfoPtr(new MathInfo());
            built->units = m_units;
        }
        allChannelInfos(built->channels);
        {
            LogFileLock::Guard lock(m_lock);
            m_mathInfo = built;
            m_mathInfoRequested = false;
            m_lock.wakeAll();
        }
        m_mathInfoDirty = false;
        info = built;
        return;
    }
    LogFileLock::Guard lock(m_lock);
    info = m_mathInfo;
    m_mathInfoRequested = false;
    m_lock.wakeAll();
}

void LogFileImpl::getMathInfo(MathInfoPtr& info)
{
    if (quor::isMainThread()) {
        buildMathInfoOnGuiThread(info);
        return;
    }
    info.reset();
    LogFileLock::Guard lock(m_lock);
    while (isRunning() && !m_mathInfo) {
        if (!m_mathInfoRequested) {
            m_mathInfoRequested = true;
            quor::GuardedPtr<LogFileImpl> self(this);
            quor::MessageDelegateServer::instance().post(new quor::MessageDelegate0([self]() {
                if (LogFileImpl* impl = self.get()) {
                    MathInfoPtr unused;
                    impl->getMathInfo(unused);
                }
            }));
        }
        m_lock.wait();
    }
    if (!isRunning())
        return;
    info = m_mathInfo;
}

void LogFileImpl::threadOpenQin(EcuDefinitionPtr& definition, const EcuIdentity& identity)
{
    definition.reset();
    // The waiting thread's state lives in a shared record, so a delegate that runs after the wait ended (or after
    // the file has gone) never writes into a dead frame.
    struct Request {
        EcuDefinitionPtr result;
        bool done = false;
        EcuIdentity identity;
    };
    auto request = std::make_shared<Request>();
    request->identity = identity;
    quor::GuardedPtr<LogFileImpl> self(this);
    quor::MessageDelegateServer::instance().post(new quor::MessageDelegate0([self, request]() {
        LogFileImpl* impl = self.get();
        if (!impl || !impl->isRunning())
            return;
        // No installed-definition catalogue exists in this build: a look-up finds nothing.
        EcuDefinitionPtr found;
        LogFileLock::Guard lock(impl->m_lock);
        request->result = found;
        request->done = true;
        impl->m_lock.wakeAll();
    }));
    LogFileLock::Guard lock(m_lock);
    while (!request->done && isRunning())
        m_lock.wait();
    if (!request->done)
        throw quor::OperationAbortedException();
    definition = request->result;
}

// ---------------------------------------------------------------------------------------------------------------
// Notifications

bool LogFileImpl::anythingPending() const
{
    return m_cursorDataPending || m_lapDataPending || m_limitsPending || m_loadedPending ||
           !m_changedChannels.empty() || !m_peakChannels.empty() || m_baseUnitsPending || m_channelNamesPending == 1 ||
           m_distanceScalePending || !m_completedRequests.empty();
}

void LogFileImpl::postNotify()
{
    if (m_busy.load(std::memory_order_acquire) != 0)
        return;
    bool post = false;
    {
        LogFileLock::Guard lock(m_lock);
        if (!m_notifyPosted) {
            m_notifyPosted = anythingPending();
            post = m_notifyPosted;
        }
    }
    if (!post)
        return;
    quor::GuardedPtr<LogFileImpl> self(this);
    quor::MessageDelegateServer::instance().post(new quor::MessageDelegate0([self]() {
        if (LogFileImpl* impl = self.get())
            impl->dispatch();
    }));
}

void LogFileImpl::dispatch()
{
    bool cursorData = false;
    bool lapData = false;
    bool channelNames = false;
    bool baseUnits = false;
    bool limits = false;
    bool loaded = false;
    bool distanceScale = false;
    {
        LogFileLock::Guard lock(m_lock);
        m_notifyPosted = false;
        m_dispatchCount.fetch_add(1, std::memory_order_relaxed);
        cursorData = std::exchange(m_cursorDataPending, false);
        if (cursorData)
            m_cursorGui = m_cursorResult;
        lapData = std::exchange(m_lapDataPending, false);
        channelNames = m_channelNamesPending.exchange(0) == 1;
        if (channelNames)
            m_channelNamesGui = m_channelNamesWorker;
        baseUnits = std::exchange(m_baseUnitsPending, false);
        limits = std::exchange(m_limitsPending, false);
        loaded = std::exchange(m_loadedPending, false);
        distanceScale = std::exchange(m_distanceScalePending, false);
        m_changedChannelsGui.swap(m_changedChannels);
        m_changedChannels.clear();
        m_peakChannelsGui.swap(m_peakChannels);
        m_peakChannels.clear();
    }
    LogFile* file = &m_owner;
    // Slots may drop the last outside reference to the file: it lives until this dispatch ends.
    const LogFilePtr keep = file->refCount() > 0 ? LogFilePtr(file) : LogFilePtr();

    if (loaded) {
        LogFileError result;
        result.success = m_loaded.load() != 0;
        if (!result.success) {
            result.message = errorText();
            if (result.message.empty())
                result.message = quor::translate(L"Failed to load.");
        }
        loadFinished.emit(result, keep);
        deliver(events::LogLoaded{file, result.success, result.message});
    }
    if (distanceScale) {
        distanceScaleChanged.emit(file);
        deliver(events::DistanceScaleChanged{file});
    }
    if (cursorData) {
        cursorDataChanged.emit(file);
        deliver(events::CursorData{file});
    }
    if (lapData) {
        lapDataChanged.emit(file);
        deliver(events::LapDataChanged{file});
    }
    const bool anyChannelChanged = !m_changedChannelsGui.empty();
    std::vector<LogChannelPtr> changed;
    changed.swap(m_changedChannelsGui);
    for (const LogChannelPtr& channel : changed) {
        channelChanged.emit(channel.get());
        deliver(events::ChannelChanged{file, channel.get()});
    }
    std::vector<LogChannelPtr> peaks;
    peaks.swap(m_peakChannelsGui);
    for (const LogChannelPtr& channel : peaks) {
        peakDataChanged.emit(channel.get());
        deliver(events::PeakDataChanged{file, channel.get()});
    }
    if (baseUnits) {
        baseUnitsChanged.emit(file);
        deliver(events::BaseUnitsChanged{file});
    }
    if (channelNames || anyChannelChanged) {
        channelsChanged.emit(file);
        deliver(events::ChannelsChanged{file});
    }
    dispatchCompletedRequests();
    if (limits) {
        limitsChanged.emit();
        deliver(events::LimitsChanged{file});
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Lifecycle

void LogFileImpl::releaseChannelReferences()
{
    // Only while no thread runs: the worker's readers are its own.
    std::map<LogChannel*, std::unique_ptr<ChannelSampleReader>> readers;
    auto reader = std::make_unique<TimedChannelReader>();
    auto guarded = std::make_unique<TimedChannelReader>();
    LogChannelPtr distance;
    std::vector<LogChannelPtr> changed;
    std::vector<LogChannelPtr> peaks;
    {
        LogFileLock::Guard lock(m_lock);
        readers.swap(m_channelReaders);
        m_distanceReader.swap(reader);
        swapConversion(*m_guardedReader, *guarded);
        distance = std::move(m_distanceChannel);
        m_distanceGeneration = 0;
        m_distanceMapDirty = true;
        m_distanceCache.clear();
        changed.swap(m_changedChannels);
        peaks.swap(m_peakChannels);
    }
}

void LogFileImpl::open()
{
    LogDataSourcePtr previous;
    {
        LogFileLock::Guard lock(m_lock);
        if (m_thread)
            throw quor::Exception(L"LogFile::open: thread is already running");
        if (m_filePath.empty())
            throw quor::Exception(L"LogFile::open: filename not set");
        m_isGlobalFile = false;
        m_loaded = 0;
        m_openedPath = m_filePath;
        previous = std::move(m_source);
        m_active = false;
        m_workerError.clear();
        m_guiError.clear();
    }
    releaseChannelReferences();
    retireSource(previous);
    startThread();
}

void LogFileImpl::openGlobal()
{
    stop();
    joinThread();
    LogDataSourcePtr previous;
    {
        LogFileLock::Guard lock(m_lock);
        m_isGlobalFile = true;
        m_loaded = 0;
        m_filePath = GlobalLayerPath;
        m_displayName = GlobalLayerPath;
        m_openedPath = GlobalLayerPath;
        previous = std::move(m_source);
        m_active = true;
        m_backgroundLoading = false;
        m_workerError.clear();
        m_guiError.clear();
    }
    if (previous)
        previous->close();
    releaseChannelReferences();
    retireSource(previous);
    startThread();
}

void LogFileImpl::close()
{
    stop();
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_lock);
        source = m_source;
        // A load that finished but whose notice has not been delivered yet is reported as cut short by the close.
        if (m_loadedPending && m_loaded.load() != 0 && m_workerError.empty())
            m_workerError = quor::translate(L"Aborted loading");
        m_loaded = 0;
        m_active = false;
    }
    stop();
    joinThread();
    if (source)
        source->close();
    dispatch();
}

void LogFileImpl::setFileName(const quor::String& path)
{
    quor::String oldPath;
    {
        LogFileLock::Guard lock(m_lock);
        oldPath = m_filePath;
        m_filePath = path;
        m_displayName = lastComponent(path);
    }
    if (!oldPath.empty() && oldPath != path)
        deliver(events::LogFileRenamed{&m_owner, oldPath});
}

bool LogFileImpl::save(quor::String* error, const quor::String& path)
{
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_lock);
        if (attachedAndLoaded())
            source = m_source;
    }
    if (!source) {
        if (error)
            *error = quor::translate(L"Log file is not loaded");
        return false;
    }
    quor::String sourceError;
    if (!source->save(&sourceError, path)) {
        if (error)
            *error = sourceError;
        return false;
    }
    setFileName(path);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// State

bool LogFileImpl::attachedAndLoaded() const
{
    return m_source && m_loaded.load() != 0;
}

bool LogFileImpl::isLoaded() const
{
    LogFileLock::Guard lock(m_lock);
    return attachedAndLoaded();
}

quor::String LogFileImpl::displayName()
{
    LogFileLock::Guard lock(m_lock);
    return m_displayName;
}

quor::String LogFileImpl::errorText()
{
    if (m_guiError.empty()) {
        LogFileLock::Guard lock(m_lock);
        m_guiError = m_workerError;
    }
    return m_guiError;
}

bool LogFileImpl::isStreamed()
{
    LogFileLock::Guard lock(m_lock);
    return m_source ? m_source->isStreamed() : false;
}

LogFileInfoRecord LogFileImpl::fileInfo()
{
    if (!m_fileInfoGuiTaken) {
        LogFileLock::Guard lock(m_lock);
        if (m_source) {
            m_fileInfoGui = m_fileInfoWorker;
            m_fileInfoGuiTaken = true;
        }
    }
    return m_fileInfoGui;
}

bool LogFileImpl::isActive()
{
    LogFileLock::Guard lock(m_lock);
    return m_active;
}

void LogFileImpl::setActive(bool active)
{
    LogDataSourcePtr source = dataSource();
    if (!source)
        return;
    source->setActive(active);
    LogFileLock::Guard lock(m_lock);
    m_active = source->isActive();
    wakeWorker();
}

LogDataSourcePtr LogFileImpl::dataSource()
{
    LogFileLock::Guard lock(m_lock);
    return m_source;
}

// ---------------------------------------------------------------------------------------------------------------
// Settings

int32_t LogFileImpl::sourceSetting()
{
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_lock);
        if (!attachedAndLoaded())
            return m_sourceSetting;
        source = m_source;
    }
    return source->lapMarkerKind();
}

void LogFileImpl::setSourceSetting(uint8_t kind)
{
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_lock);
        m_sourceSetting = kind;
        if (attachedAndLoaded())
            source = m_source;
    }
    if (source && source->setLapMarkerKind(kind)) {
        LogFileLock::Guard lock(m_lock);
        m_lapsDirty = true;
        wakeWorker();
    }
}

void LogFileImpl::setFileActivation(bool enabled)
{
    LogFileLock::Guard lock(m_lock);
    m_fileActivation = enabled;
    if (m_source)
        m_source->setActivateOnDemand(enabled);
}

void LogFileImpl::setPeakData(bool enabled)
{
    LogFileLock::Guard lock(m_lock);
    m_peakData = enabled;
    if (m_source)
        m_source->setKeepDataLoaded(enabled);
}

// ---------------------------------------------------------------------------------------------------------------
// Channels

LogChannelPtr LogFileImpl::findChannel(const quor::String& name)
{
    LogFileLock::Guard lock(m_lock);
    if (attachedAndLoaded()) {
        if (LogChannelPtr channel = m_source->channelByName(name))
            return channel;
    }
    if (m_globalFile)
        return m_globalFile->findChannel(name);
    return nullptr;
}

void LogFileImpl::allChannels(std::vector<LogChannelPtr>& channels)
{
    channels.clear();
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_lock);
        if (!attachedAndLoaded())
            return;
        source = m_source;
    }
    source->appendChannels(channels);
    if (!m_globalFile)
        return;
    LogDataSourcePtr global = m_globalFile->impl().dataSource();
    if (global && m_globalFile->isLoaded())
        global->appendChannels(channels);
}

void LogFileImpl::allChannelInfos(std::vector<LogChannelInfoPtr>& infos)
{
    infos.clear();
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_lock);
        if (!attachedAndLoaded())
            return;
        source = m_source;
    }
    source->appendChannelInfos(infos);
    if (!m_globalFile)
        return;
    LogDataSourcePtr global = m_globalFile->impl().dataSource();
    if (global && m_globalFile->isLoaded())
        global->appendChannelInfos(infos);
}

void LogFileImpl::channelNames(std::vector<quor::String>& names)
{
    names = m_channelNamesGui;
}

// ---------------------------------------------------------------------------------------------------------------
// Markers and offsets

void LogFileImpl::markerEdited(bool lapsInvolved)
{
    if (lapsInvolved) {
        LogFileLock::Guard lock(m_lock);
        m_lapsDirty = true;
        wakeWorker();
    }
    markersChanged.emit(&m_owner);
    deliver(events::MarkersChanged{&m_owner});
}

void LogFileImpl::addMarker(const Marker& marker)
{
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_lock);
        if (!attachedAndLoaded())
            return;
        source = m_source;
    }
    source->addMarker(marker);
    markerEdited(marker.kind == 255);
}

void LogFileImpl::addMarkers(const std::vector<Marker>& markers)
{
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_lock);
        if (!attachedAndLoaded())
            return;
        source = m_source;
    }
    source->addMarkers(markers);
    markerEdited(std::any_of(markers.begin(), markers.end(), [](const Marker& m) { return m.kind == 255; }));
}

void LogFileImpl::changeMarker(const Marker& before, const Marker& after)
{
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_lock);
        if (!attachedAndLoaded())
            return;
        source = m_source;
    }
    source->changeMarker(before, after);
    markerEdited(before.kind == 255 || after.kind == 255);
}

void LogFileImpl::removeMarker(const Marker& marker)
{
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_lock);
        if (!attachedAndLoaded())
            return;
        source = m_source;
    }
    source->removeMarker(marker);
    markerEdited(marker.kind == 255);
}

void LogFileImpl::setMarkers(const std::vector<Marker>& markers)
{
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_lock);
        if (!attachedAndLoaded())
            return;
        source = m_source;
    }
    source->setMarkers(markers);
    markerEdited(true);
}

void LogFileImpl::restoreMarkers()
{
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_lock);
        if (!attachedAndLoaded())
            return;
        source = m_source;
    }
    source->restoreMarkers();
    markerEdited(true);
}

bool LogFileImpl::clearLapOffsets()
{
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_lock);
        if (!attachedAndLoaded())
            return false;
        source = m_source;
    }
    const bool cleared = source->clearLapOffsets();
    if (cleared) {
        {
            LogFileLock::Guard lock(m_lock);
            m_lapsDirty = true;
            wakeWorker();
        }
        refreshLapStarts();
        offsetsChanged.emit(&m_owner);
        deliver(events::OffsetsChanged{&m_owner});
    }
    return cleared;
}

void LogFileImpl::notifyOffsetsChanged()
{
    deliver(events::OffsetsChanged{&m_owner});
}

void LogFileImpl::setPendingMarkers(const std::vector<Marker>& markers, int32_t mode)
{
    LogFileLock::Guard lock(m_lock);
    m_pendingMarkers = markers;
    m_pendingMarkerMode = mode;
    m_markersPending = true;
}

// ---------------------------------------------------------------------------------------------------------------
// Maths libraries

void LogFileImpl::setFileMaths(const MathLibrary& library)
{
    m_fileMaths = library;
    LogFileLock::Guard lock(m_lock);
    m_fileMathsWorker = library;
    if (m_takesFileMaths) {
        m_fileMathsDirty = true;
        wakeWorker();
    }
}

void LogFileImpl::notifyFunctionName(const quor::String& name)
{
    std::vector<LogChannelPtr> channels;
    allChannels(channels);
    for (const LogChannelPtr& channel : channels)
        channel->onMathFunctionChanged(name);
}

void LogFileImpl::addMathFunction(const MathFunction& function)
{
    if (!m_fileMaths.addFunction(function))
        return;
    {
        LogFileLock::Guard lock(m_lock);
        m_fileMathsWorker.addFunction(function);
        if (m_takesFileMaths) {
            m_fileMathsDirty = true;
            wakeWorker();
        }
    }
    notifyFunctionName(function.name);
}

void LogFileImpl::updateMathFunction(const MathFunction& function)
{
    MathFunction previous;
    if (!m_fileMaths.updateFunction(function, &previous))
        return;
    {
        LogFileLock::Guard lock(m_lock);
        m_fileMathsWorker.updateFunction(function);
        if (m_takesFileMaths) {
            m_fileMathsDirty = true;
            wakeWorker();
        }
    }
    notifyFunctionName(previous.name);
    if (previous.name != function.name)
        notifyFunctionName(function.name);
}

void LogFileImpl::removeMathFunction(const quor::Uuid& id)
{
    MathFunction removed;
    if (!m_fileMaths.removeFunction(id, &removed))
        return;
    {
        LogFileLock::Guard lock(m_lock);
        m_fileMathsWorker.removeFunction(id);
        if (m_takesFileMaths) {
            m_fileMathsDirty = true;
            wakeWorker();
        }
    }
    notifyFunctionName(removed.name);
}

void LogFileImpl::addMathChannel(const LogChannelInfoPtr& channel)
{
    m_fileMaths.addChannel(channel);
    LogFileLock::Guard lock(m_lock);
    m_fileMathsWorker.addChannel(channel);
    if (m_takesFileMaths) {
        m_fileMathsDirty = true;
        wakeWorker();
    }
}

void LogFileImpl::updateMathChannel(const LogChannelInfoPtr& channel)
{
    m_fileMaths.updateChannel(channel);
    LogFileLock::Guard lock(m_lock);
    // The worker's copy drops its descriptions after each push: an update of one it no longer holds adds it.
    if (!m_fileMathsWorker.updateChannel(channel))
        m_fileMathsWorker.addChannel(channel);
    if (m_takesFileMaths) {
        m_fileMathsDirty = true;
        wakeWorker();
    }
}

void LogFileImpl::removeMathChannel(const quor::Uuid& id)
{
    m_fileMaths.removeChannel(id);
    LogFileLock::Guard lock(m_lock);
    m_fileMathsWorker.removeChannel(id);
    if (m_takesFileMaths) {
        m_fileMathsDirty = true;
        wakeWorker();
    }
}

void LogFileImpl::setModelMathsFirst(const MathLibrary& library)
{
    LogFileLock::Guard lock(m_lock);
    m_modelMathsFirst = library;
    m_modelMathsFirstDirty = true;
    wakeWorker();
}

void LogFileImpl::setModelMathsSecond(const MathLibrary& library)
{
    LogFileLock::Guard lock(m_lock);
    m_modelMathsSecond = library;
    m_modelMathsSecondDirty = true;
    wakeWorker();
}

// ---------------------------------------------------------------------------------------------------------------
// Cursor, laps, distance (requests from the GUI thread)

void LogFileImpl::setDistanceSettings(const DistanceSettings& settings)
{
    LogFileLock::Guard lock(m_lock);
    m_distanceSettings = settings;
    m_distanceMapDirty = true;
    wakeWorker();
}

LogChannelPtr LogFileImpl::distanceChannel()
{
    LogFileLock::Guard lock(m_lock);
    if (!attachedAndLoaded())
        return nullptr;
    return m_distanceChannel;
}

bool LogFileImpl::distanceReader(ChannelSampleReader& reader)
{
    LogChannelPtr channel = distanceChannel();
    if (!channel)
        return false;
    ChannelSampleReader built(std::move(channel), 256);
    built.reset();
    built.setUnits(m_distanceUnit);
    reader.swap(built);
    return true;
}

std::pair<int64_t, int64_t> LogFileImpl::timeRangeWithOffset(std::pair<int64_t, int64_t> range,
                                                             const LayerAlignment& alignment)
{
    return zel::convertRange(*m_guardedReader, range, alignment);
}

std::pair<double, double> LogFileImpl::distanceRange()
{
    LogChannelPtr channel;
    {
        LogFileLock::Guard lock(m_lock);
        channel = m_distanceChannel;
    }
    if (!channel)
        return {0.0, 0.0};
    const LogChannelInfoPtr info = channel->info();
    double low = info->configuredRange().minimum;
    double high = info->configuredRange().maximum;
    MathInfoPtr mathInfo;
    getMathInfo(mathInfo);
    const std::shared_ptr<quor::units::UnitsModel> units = mathInfo && mathInfo->units ? mathInfo->units : m_units;
    double gain = 1.0;
    double offset = 0.0;
    if (units && units->getConversion(info->units(), m_distanceUnit, gain, offset) && (gain != 1.0 || offset != 0.0)) {
        low = low * gain + offset;
        high = high * gain + offset;
    }
    return {std::min(low, high), std::max(low, high)};
}

void LogFileImpl::setCursor(const CursorRequest& request, bool force)
{
    LogFileLock::Guard lock(m_lock);
    const bool changed = !(request == m_cursorRequest);
    m_cursorRequest = request;
    if (changed || force) {
        m_cursorDirty = true;
        wakeWorker();
    }
}

void LogFileImpl::setLayerEntries(const std::vector<LayerEntry>& entries)
{
    std::vector<LayerEntry> kept;
    int64_t mainStart = 0;
    for (const LayerEntry& entry : entries) {
        if (entry.logFile.get() != &m_owner)
            continue;
        if (entry.layerIndex == 0)
            mainStart = entry.rangeStart;
        kept.push_back(entry);
    }
    LogFileLock::Guard lock(m_lock);
    m_layerEntries = std::move(kept);
    m_mainRangeStart = mainStart;
    m_layerEntriesChanged = true;
    m_cursorDirty = true;
    wakeWorker();
}

void LogFileImpl::refreshLapStarts()
{
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_lock);
        if (!attachedAndLoaded())
            return;
        source = m_source;
    }
    const LogDataLapInfoPtr laps = source->lapInfo();
    LogFileLock::Guard lock(m_lock);
    for (LayerEntry& entry : m_layerEntries) {
        const bool inside = laps && entry.lapIndex >= 0 && size_t(entry.lapIndex) < laps->laps.size();
        entry.lapStart = inside ? laps->laps[size_t(entry.lapIndex)].start : 0;
    }
    m_layerEntriesChanged = true;
    m_cursorDirty = true;
    wakeWorker();
}

void LogFileImpl::requestCursorData()
{
    LogFileLock::Guard lock(m_lock);
    m_cursorDirty = true;
    wakeWorker();
}

bool LogFileImpl::isCursorDataCurrent()
{
    LogFileLock::Guard lock(m_lock);
    return !m_cursorDirty && !m_cursorJobInProgress;
}

void LogFileImpl::cursorData(CursorData& data, bool* current)
{
    LogFileLock::Guard lock(m_lock);
    data = m_cursorResult;
    if (current)
        *current = !m_cursorDirty && !m_cursorJobInProgress;
}

void LogFileImpl::setSegments(const std::vector<SegmentDefinition>& segments)
{
    LogFileLock::Guard lock(m_lock);
    if (segments == m_segments)
        return;
    m_segments = segments;
    m_lapsDirty = true;
    wakeWorker();
}

void LogFileImpl::clearMathInfoContext()
{
    m_contextConnection.disconnect();
    m_context = nullptr;
    m_mathInfoDirty = true;
}

} // namespace zel
