// The loading and worker thread of a log file: starting and stopping it, the load (type detection, the choice of
// the data source, the access check, the first computations) and one pass of the worker loop.
#include "logdata/source/LogFileImpl.h"

#include <algorithm>
#include <exception>
#include <map>
#include <mutex>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/diag/Exception.h"
#include "core/threads/Thread.h"
#include "logdata/channels/LimitsQueue.h"
#include "logdata/source/LogDataSourceGlobal.h"
#include "logdata/source/LogDataSourceQlo.h"
#include "logdata/source/LogFileType.h"

namespace zel {

namespace {

constexpr int BelowNormalNice = 10;

// Lowers or restores the calling thread's priority. Restoring needs a privilege the process may lack; the
// priority then stays lowered, which only slows the thread.
void setThreadBelowNormal(bool below)
{
    const id_t tid = static_cast<id_t>(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, tid, below ? BelowNormalNice : 0);
}

quor::String lastPathComponent(const quor::String& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    return slash == quor::String::npos ? path : path.mid(slash + 1);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Starting and stopping

void LogFileImpl::startThread()
{
    LogFileLock::Guard lock(m_lock);
    if (m_thread)
        throw quor::Exception(L"LogFile thread is already running");
    m_running = true;
    try {
        m_thread = std::make_unique<std::thread>([this]() { threadRun(); });
    } catch (...) {
        m_running = false;
        throw;
    }
}

void LogFileImpl::stop()
{
    m_running = false;
    LogDataSourcePtr source;
    LogDataSourcePtr loading;
    {
        LogFileLock::Guard lock(m_lock);
        m_lock.wakeAll();
        source = m_source;
        loading = m_loadingSource;
    }
    if (source)
        source->abort();
    if (loading && loading != source)
        loading->abort();
}

void LogFileImpl::joinThread()
{
    std::unique_ptr<std::thread> thread;
    {
        LogFileLock::Guard lock(m_lock);
        thread = std::move(m_thread);
    }
    if (thread && thread->joinable())
        thread->join();
}

// ---------------------------------------------------------------------------------------------------------------
// The thread body

void LogFileImpl::threadRun()
{
    quor::Thread::setName(m_globalFile ? L"LogFile Thread" : L"Global Layer Thread");
    if (!threadLoad())
        return;
    while (isRunning())
        workStep();
}

LogDataSourcePtr LogFileImpl::createSource(int typeCode)
{
    LogDataSourceHost* host = &m_owner;
    switch (typeCode) {
    case FileTypeQlo:
    case FileTypeQloKaz:
    case FileTypeQloTovpc:
        return LogDataSourcePtr(new LogDataSourceQlo(host));
    default:
        // Own log documents, ITLog files and logger log documents have no data source in this build; every other
        // code is not a log.
        return nullptr;
    }
}

namespace {

// A data source whose channels are still held outside it. Channels point at their source without holding it, so
// the source stays here until nothing outside its own channel snapshot holds any of them.
struct RetiredSource {
    LogDataSourcePtr source;
    LogDataSource::ChannelsState state;
    std::map<const LogChannel*, int> inside; // references the snapshot itself holds, per channel

    explicit RetiredSource(LogDataSourcePtr retired) : source(std::move(retired)), state(source->channelsState())
    {
        const auto count = [this](const LogChannelPtr& channel) {
            if (channel)
                ++inside[channel.get()];
        };
        for (const auto* list :
             {&state->allChannels, &state->internalChannels, &state->recordedChannels, &state->derivedChannels,
              &state->storedMathsChannels, &state->mathsGroupA, &state->mathsGroupB, &state->mathsGroupC,
              &state->proxyChannels, &state->attachedChannels}) {
            for (const LogChannelPtr& channel : *list)
                count(channel);
        }
        for (const auto& entry : state->byName)
            count(entry.second);
        for (const auto& entry : state->byId)
            count(entry.second);
        count(state->distanceChannel);
        count(state->calculatedDistance);
        count(state->timeBaseChannel);
    }

    bool heldOutside() const
    {
        for (const auto& [channel, references] : inside) {
            if (channel->refCount() > references)
                return true;
        }
        return false;
    }
};

// The retired sources still held, released by later retirements once free, and at exit after the limits threads
// have stopped.
class RetiredSources {
public:
    static RetiredSources& instance()
    {
        LimitsQueue::instance(); // constructed first, so destroyed after this list
        static RetiredSources retired;
        return retired;
    }

    ~RetiredSources()
    {
        LimitsQueue::instance().stopAll();
        m_sources.clear();
    }

    void park(std::unique_ptr<RetiredSource> source)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sources.push_back(std::move(source));
    }

    // Releases every parked source whose channels nobody holds any more.
    void sweep()
    {
        std::vector<std::unique_ptr<RetiredSource>> released;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto it = m_sources.begin(); it != m_sources.end();) {
                if ((*it)->heldOutside()) {
                    ++it;
                } else {
                    released.push_back(std::move(*it));
                    it = m_sources.erase(it);
                }
            }
        }
    }

    size_t size()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sources.size();
    }

private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<RetiredSource>> m_sources;
};

} // namespace

void LogFileImpl::retireSource(LogDataSourcePtr& source)
{
    if (!source) {
        RetiredSources::instance().sweep();
        return;
    }
    // Limits threads read through the source's channels. The channels are detached, so their jobs end at the next
    // block; queued and running jobs (cancelled ones included, until they have returned) are waited for.
    LimitsQueue& queue = LimitsQueue::instance();
    auto retired = std::make_unique<RetiredSource>(std::move(source));
    const LogDataSource::ChannelsState& state = retired->state;
    for (const LogChannelPtr& channel : state->allChannels)
        channel->setDetached(true);
    for (;;) {
        const std::vector<const LimitsChannel*> pending = queue.pendingChannels();
        bool busy = false;
        for (const LogChannelPtr& channel : state->allChannels) {
            if (queue.isRunning(channel.get()) ||
                std::find(pending.begin(), pending.end(), channel.get()) != pending.end()) {
                busy = true;
                // Hands queued jobs to free threads; a detached channel's job ends at once.
                queue.promote(channel.get());
                break;
            }
        }
        if (!busy)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A finished job's task may still hold its channel for a moment. Channels held longer (by views) keep the
    // source parked instead.
    for (int round = 0; round < 200 && retired->heldOutside(); ++round)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (retired->heldOutside()) {
        retired->source->detachHost();
        RetiredSources::instance().park(std::move(retired));
    }
    retired.reset();
    RetiredSources::instance().sweep();
}

size_t LogFileImpl::parkedSourceCount()
{
    RetiredSources::instance().sweep();
    return RetiredSources::instance().size();
}

bool LogFileImpl::threadLoad()
{
    bool success = false;
    quor::String error;
    bool failedByException = false;
    quor::String path;
    {
        LogFileLock::Guard lock(m_lock);
        path = m_filePath;
    }
    LogDataSourcePtr source;
    try {
        BusyScope busy(m_busy);
        setThreadBelowNormal(m_backgroundLoading);
        bool activation = true;
        {
            LogFileLock::Guard lock(m_lock);
            activation = m_fileActivation;
        }

        if (path == GlobalLayerPath) {
            source = LogDataSourcePtr(new LogDataSourceGlobal(&m_owner));
        } else {
            quor::Thread::setName(quor::String(L"LogFile Thread: ") + lastPathComponent(path));
            const int code = detectLogFileType(path);
            source = createSource(code);
            if (!source)
                error = quor::translate(L"Unrecognised file type for '%1'").arg(path).str();
        }

        if (source) {
            {
                LogFileLock::Guard lock(m_lock);
                m_loadingSource = source;
            }
            source->setActivateOnDemand(activation);
            source->setKeepDataLoaded(true);
            quor::String openError;
            if (!isRunning() || !source->open(path, &openError)) {
                error = openError;
                source->close();
                retireSource(source);
            } else if (void* acl = source->accessControl()) {
                // Sources with an access list answer an access interface; none exists in this build.
                if (!syncMainThreadGrantAccess(acl, path, L"view_log")) {
                    source->close();
                    retireSource(source);
                    error = quor::translate(L"Access denied");
                }
            }
        }

        if (source && isRunning()) {
            int32_t lapMarkerKind = -1;
            {
                LogFileLock::Guard lock(m_lock);
                lapMarkerKind = m_sourceSetting;
            }
            if (lapMarkerKind != -1)
                source->setLapMarkerKind(uint8_t(lapMarkerKind));
            {
                LogFileLock::Guard lock(m_lock);
                source->setActivateOnDemand(m_fileActivation);
                source->setKeepDataLoaded(m_peakData);
                m_source = source;
                m_active = source->isActive();
                m_fileInfoWorker = LogFileInfoRecord();
                source->fileInfoLocked(m_fileInfoWorker);
                m_lapsDirty = true;
                m_takesFileMaths = m_fileInfoWorker.flag != 0;
            }
            applyPendingMarkers();
            pushFileMaths();
            pushModelMathsFirst();
            rebuildDistanceMap();
            source->prepareChannels();
            rebuildChannelNames();
            setThreadBelowNormal(false);
            {
                LogFileLock::Guard lock(m_lock);
                success = bool(m_source);
            }
            if (success) {
                // The load counts as loaded for the channel walk before the flag is published.
                std::vector<LogChannelPtr> channels;
                source->appendChannels(channels);
                if (m_globalFile) {
                    LogDataSourcePtr global = m_globalFile->impl().dataSource();
                    if (global && m_globalFile->isLoaded())
                        global->appendChannels(channels);
                }
                for (const LogChannelPtr& channel : channels)
                    channel->loadLimitsCache();
            }
        } else if (source) {
            source->close();
        }
        {
            LogFileLock::Guard lock(m_lock);
            m_loadingSource.reset();
        }
        if (!success)
            retireSource(source);
    } catch (const quor::Exception& e) {
        error = e.message();
        failedByException = true;
    } catch (const std::exception& e) {
        error = quor::String::fromMultiByte(65001, e.what());
        failedByException = true;
    }
    if (failedByException) {
        bool attached = false;
        {
            LogFileLock::Guard lock(m_lock);
            m_loadingSource.reset();
            attached = m_source == source;
        }
        if (source && !attached) {
            source->close();
            retireSource(source);
        }
        source.reset();
        success = false;
    } else if (!success) {
        if (!isRunning())
            error = quor::translate(L"Aborted loading");
        else if (error.empty())
            error = quor::translate(L"Failed to load file");
    }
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
        m_workerError = error;
        m_loadedPending = true;
    }
    postNotify();
    return success;
}

bool LogFileImpl::syncMainThreadGrantAccess(void* acl, const quor::String& path, const quor::String& right)
{
    // The access interface of protected documents comes with the own log document, which has no data source in
    // this build; no source answers an access interface, so nothing reaches this point yet.
    (void)acl;
    (void)path;
    (void)right;
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// One pass of the worker

void LogFileImpl::workStep()
{
    bool distanceChannelChanged = false;
    bool distanceDue = false;
    bool cursorDue = false;
    bool lapsDue = false;
    bool fileMathsDue = false;
    bool firstMathsDue = false;
    bool secondMathsDue = false;
    bool channelListDue = false;
    bool active = false;
    LogDataBlock* request = nullptr;
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_lock);
        if (!m_source)
            return;
        if (m_distanceChannel && m_distanceChannel->generation() != m_distanceGeneration)
            m_distanceMapDirty = true;
        distanceChannelChanged = std::exchange(m_distanceChannelChanged, false);
        const bool mathsFlag = m_fileMathsDirty || m_modelMathsFirstDirty || m_modelMathsSecondDirty;
        const bool work = m_distanceMapDirty || m_cursorDirty || m_lapsDirty || mathsFlag || m_channelListDirty ||
                          distanceChannelChanged || m_channelRebuildNeeded == 1;
        active = m_active;
        if (!work || !active) {
            if (m_pendingRequests.empty() || !m_active) {
                if (isRunning())
                    m_lock.waitFor(WorkerWait);
            }
            if (!isRunning() || !m_source)
                return;
            active = m_active;
            request = takeRequest();
        }
        distanceDue = m_distanceMapDirty;
        cursorDue = m_cursorDirty;
        lapsDue = m_lapsDirty;
        fileMathsDue = m_fileMathsDirty;
        firstMathsDue = m_modelMathsFirstDirty;
        secondMathsDue = m_modelMathsSecondDirty;
        channelListDue = m_channelListDirty;
        if ((fileMathsDue || firstMathsDue || secondMathsDue) && !m_distanceChannel)
            distanceDue = true;
        if (active) {
            // An inactive file keeps every request flag (the channel list too) for the pass that runs them.
            m_channelListDirty = false;
            m_cursorDirty = false;
            m_lapsDirty = false;
            if (cursorDue)
                m_cursorJobInProgress = true;
        }
        source = m_source;
    }

    if (distanceChannelChanged) {
        m_distanceCache.clear();
        {
            LogFileLock::Guard lock(m_lock);
            m_distanceMapDirty = true;
        }
        rebuildDistanceMap();
    }
    if (!active) {
        if (request)
            finishRangeRequest(request, false);
        m_busyPass = false;
        return;
    }

    bool didWork = false;
    if (fileMathsDue || firstMathsDue || secondMathsDue || distanceDue) {
        BusyScope busy(m_busy);
        if (fileMathsDue && isRunning()) {
            pushFileMaths();
            cursorDue = distanceDue = true;
        }
        if (firstMathsDue && isRunning()) {
            pushModelMathsFirst();
            cursorDue = distanceDue = true;
        }
        if (secondMathsDue && isRunning()) {
            pushModelMathsSecond();
            cursorDue = distanceDue = true;
        }
        if (distanceDue)
            rebuildDistanceMap();
        m_channelRebuildNeeded = 1;
        didWork = true;
    }
    if (channelListDue || m_channelRebuildNeeded == 1) {
        source->prepareChannels();
        rebuildChannelNames();
        for (int i = 0; i < 100; ++i) {
            bool again = false;
            {
                LogFileLock::Guard lock(m_lock);
                again = std::exchange(m_channelListDirty, false);
            }
            if (!again)
                continue;
            source->prepareChannels();
            rebuildChannelNames();
        }
        didWork = true;
    }
    {
        // A cursor job made due by a maths push runs in this pass; it is no longer waiting in the flags.
        LogFileLock::Guard lock(m_lock);
        if (cursorDue && m_cursorDirty) {
            m_cursorDirty = false;
            m_cursorJobInProgress = true;
        }
    }
    if (cursorDue) {
        if (isRunning()) {
            computeCursorData();
        } else {
            LogFileLock::Guard lock(m_lock);
            m_cursorJobInProgress = false;
        }
    }
    if (lapsDue && isRunning())
        computeLaps();
    if (request)
        finishRangeRequest(request, isRunning());

    const bool answer = didWork || lapsDue || source->limitsPending();
    if (isRunning())
        postNotify();
    m_busyPass = answer;
}

} // namespace zel
