#include "logdata/source/LogFileImpl.h"

#include "core/diag/Exception.h"
#include "core/objects/MessageDelegate.h"
#include "core/objects/MessageDelegateServer.h"
#include "logdata/channels/TimedChannelReader.h"
#include "logdata/source/LapBuilder.h"
#include "logdata/source/LogDataSource.h"
#include "logdata/source/LogFileChannels.h"
#include "logdata/source/LogFileCursor.h"
#include "logdata/source/LogFileDistance.h"
#include "logdata/source/LogFileEvents.h"
#include "logdata/source/LogFileMarkers.h"
#include "logdata/source/LogFileMaths.h"
#include "logdata/source/LogFileNotifier.h"
#include "logdata/source/LogFileRequests.h"
#include "logdata/source/LogFileThread.h"
#include "logdata/source/RetiredSources.h"

namespace zel {

namespace {

// The last component of a path ("/" or "\" separated).
quor::String lastComponent(const quor::String& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    return slash == quor::String::npos ? path : path.mid(slash + 1);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Construction and destruction

LogFileImpl::LogFileImpl(LogFile& owner, MathInfoProvider* context, LogFilePtr globalFile)
    : m_owner(owner), m_globalFile(std::move(globalFile))
{
    m_isGlobalFile = !m_globalFile;
    m_notifier = std::make_unique<LogFileNotifier>(*this);
    m_channels = std::make_unique<LogFileChannels>(*this);
    m_maths = std::make_unique<LogFileMaths>(*this, context);
    m_distance = std::make_unique<LogFileDistance>(*this);
    m_cursor = std::make_unique<LogFileCursor>(*this);
    m_requests = std::make_unique<LogFileRequests>(*this);
    m_markers = std::make_unique<LogFileMarkers>(*this);
    m_thread = std::make_unique<LogFileThread>(*this);
}

LogFileImpl::~LogFileImpl()
{
    m_thread->stop();
    m_thread->join();
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_lock);
        source = std::move(m_source);
    }
    if (source)
        source->close();
    releaseChannelReferences();
    retireSource(source);
}

bool LogFileImpl::isRunning() const
{
    return m_thread->isRunning();
}

// ---------------------------------------------------------------------------------------------------------------
// Host face

void LogFileImpl::lapInfo(LogDataLapInfoPtr& laps)
{
    const LogDataSourcePtr source = loadedSource();
    laps = source ? source->lapInfo() : LogDataLapInfoPtr();
}

LapInformation LogFileImpl::lapInformation()
{
    LogDataSourcePtr source;
    bool settled = false;
    {
        LogFileLock::Guard lock(m_lock);
        if (!attachedAndLoaded())
            return {};
        source = m_source;
        settled = !m_cursor->lapsDirty() && !m_distance->isDirty();
    }
    const LogDataLapInfoPtr table = source->lapInfo();
    if (!table)
        return {};
    const LogChannelPtr distance = m_distance->channel();
    const uint32_t generation = distance ? distance->generation() : 0;
    {
        LogFileLock::Guard lock(m_lock);
        if (m_lapInformationTable == table && m_lapInformationChannel == distance &&
            m_lapInformationGeneration == generation) {
            LapInformation copy = m_lapInformation;
            copy.valid = settled;
            return copy;
        }
    }
    // The distances are read outside the file's lock: a channel read takes the channel's own lock.
    TimedChannelReader reader;
    reader.setChannel(distance);
    LapInformation taken = lapInformationOf(*table, [&reader](int64_t time) { return reader.valueAtTime(time); });
    {
        LogFileLock::Guard lock(m_lock);
        m_lapInformation = taken;
        m_lapInformationTable = table;
        m_lapInformationChannel = distance;
        m_lapInformationGeneration = generation;
    }
    taken.valid = settled;
    return taken;
}

quor::String LogFileImpl::filePath()
{
    LogFileLock::Guard lock(m_lock);
    return m_filePath;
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
// Lifecycle

void LogFileImpl::releaseChannelReferences()
{
    // Only while no thread runs: the worker's readers are its own.
    m_cursor->releaseReaders();
    m_distance->release();
    std::vector<LogChannelPtr> changed;
    std::vector<LogChannelPtr> peaks;
    LogChannelPtr lapDistance;
    LogDataLapInfoPtr lapTable;
    LogFileLock::Guard lock(m_lock);
    m_notifier->takePendingChannels(changed, peaks);
    lapDistance = std::move(m_lapInformationChannel);
    lapTable = std::move(m_lapInformationTable);
    m_lapInformation = LapInformation();
}

void LogFileImpl::open()
{
    LogDataSourcePtr previous;
    {
        LogFileLock::Guard lock(m_lock);
        if (m_thread->exists())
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
    m_thread->start();
}

void LogFileImpl::openGlobal()
{
    m_thread->stop();
    m_thread->join();
    LogDataSourcePtr previous;
    {
        LogFileLock::Guard lock(m_lock);
        m_isGlobalFile = true;
        m_loaded = 0;
        m_filePath = kGlobalLayerPath;
        m_displayName = kGlobalLayerPath;
        m_openedPath = kGlobalLayerPath;
        previous = std::move(m_source);
        m_active = true;
        m_thread->setBackgroundLoading(false);
        m_workerError.clear();
        m_guiError.clear();
    }
    if (previous)
        previous->close();
    releaseChannelReferences();
    retireSource(previous);
    m_thread->start();
}

void LogFileImpl::close()
{
    m_thread->stop();
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_lock);
        source = m_source;
        // A load that finished but whose notice has not been delivered yet is reported as cut short by the close.
        if (m_notifier->isLoadedPending() && m_loaded.load() != 0 && m_workerError.empty())
            m_workerError = quor::translate(L"Aborted loading");
        m_loaded = 0;
        m_active = false;
    }
    m_thread->stop();
    m_thread->join();
    if (source)
        source->close();
    m_notifier->dispatch();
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
        m_notifier->deliver(events::LogFileRenamed{&m_owner, oldPath});
}

bool LogFileImpl::save(quor::String* error, const quor::String& path)
{
    const LogDataSourcePtr source = loadedSource();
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
// The load

bool LogFileImpl::fileActivation()
{
    LogFileLock::Guard lock(m_lock);
    return m_fileActivation;
}

void LogFileImpl::attachSource(const LogDataSourcePtr& source)
{
    LogFileLock::Guard lock(m_lock);
    source->setActivateOnDemand(m_fileActivation);
    source->setKeepDataLoaded(m_peakData);
    m_source = source;
    m_active = source->isActive();
    m_fileInfoWorker = LogFileInfoRecord();
    source->fileInfoLocked(m_fileInfoWorker);
    m_cursor->markLapsDirty();
    m_maths->setTakesFileMaths(m_fileInfoWorker.flag != 0);
}

void LogFileImpl::finishLoad(bool success, quor::String error)
{
    {
        LogFileLock::Guard lock(m_lock);
        // A close that stopped the thread after the load decided it succeeded has cleared `loaded` already; the
        // load must not set it again behind it.
        if (success && !isRunning()) {
            success = false;
            if (error.empty())
                error = quor::translate(L"Aborted loading");
        }
        m_loaded = success ? 1 : 0;
        m_workerError = std::move(error);
        m_notifier->setLoadedPending();
    }
    m_notifier->post();
}

// ---------------------------------------------------------------------------------------------------------------
// State

bool LogFileImpl::attachedAndLoaded() const
{
    return m_source && m_loaded.load() != 0;
}

LogDataSourcePtr LogFileImpl::loadedSource()
{
    LogFileLock::Guard lock(m_lock);
    return attachedAndLoaded() ? m_source : LogDataSourcePtr();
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
    m_lock.wakeAll();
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
        m_cursor->markLapsDirty();
        m_lock.wakeAll();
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

} // namespace zel
