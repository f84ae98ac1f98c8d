#include "logdata/source/LogFileThread.h"

#include <exception>
#include <utility>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include "core/diag/Exception.h"
#include "core/objects/ScopeGuard.h"
#include "core/threads/Thread.h"
#include "logdata/source/BackgroundPriority.h"
#include "logdata/source/LogDataSource.h"
#include "logdata/source/LogDataSourceFactory.h"
#include "logdata/source/LogDataSourceGlobal.h"
#include "logdata/source/LogFileChannels.h"
#include "logdata/source/LogFileCursor.h"
#include "logdata/source/LogFileDistance.h"
#include "logdata/source/LogFileImpl.h"
#include "logdata/source/LogFileMarkers.h"
#include "logdata/source/LogFileMaths.h"
#include "logdata/source/LogFileNotifier.h"
#include "logdata/source/LogFileRequests.h"
#include "logdata/source/LogFileType.h"
#include "logdata/source/RetiredSources.h"

namespace zel {

namespace {

quor::String lastPathComponent(const quor::String& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    return slash == quor::String::npos ? path : path.mid(slash + 1);
}

} // namespace

LogFileThread::LogFileThread(LogFileImpl& file) : m_file(file)
{
}

LogFileThread::~LogFileThread() = default;

// ---------------------------------------------------------------------------------------------------------------
// Starting and stopping

void LogFileThread::start()
{
    LogFileLock::Guard lock(m_file.lock());
    if (m_thread)
        throw quor::Exception(L"LogFile thread is already running");
    m_running = true;
    auto notStarted = quor::onScopeFailure([this]() { m_running = false; });
    m_thread = std::make_unique<std::thread>([this]() { run(); });
}

void LogFileThread::stop()
{
    m_running = false;
    LogDataSourcePtr source;
    LogDataSourcePtr loading;
    {
        LogFileLock::Guard lock(m_file.lock());
        m_file.lock().wakeAll();
        source = m_file.sourceLocked();
        loading = m_loadingSource;
    }
    if (source)
        source->abort();
    if (loading && loading != source)
        loading->abort();
}

void LogFileThread::join()
{
    std::unique_ptr<std::thread> thread;
    {
        LogFileLock::Guard lock(m_file.lock());
        thread = std::move(m_thread);
    }
    if (thread && thread->joinable())
        thread->join();
}

// ---------------------------------------------------------------------------------------------------------------
// The thread body

void LogFileThread::run()
{
    m_systemThreadId = static_cast<int>(::syscall(SYS_gettid));
    quor::Thread::setName(m_file.globalFile() ? L"LogFile Thread" : L"Global Layer Thread");
    if (!load())
        return;
    while (isRunning())
        workStep();
}

bool LogFileThread::load()
{
    bool success = false;
    quor::String error;
    bool failedByException = false;
    const quor::String path = m_file.filePath();
    LogDataSourcePtr source;
    try {
        auto busy = m_file.notifier().holdNotifications();
        // A background load yields to other work until the file is loaded; the worker then runs as before.
        BackgroundPriority priority;
        if (m_backgroundLoading)
            priority.lower();
        const bool activation = m_file.fileActivation();

        if (path == LogFileImpl::kGlobalLayerPath) {
            source = LogDataSourcePtr(new LogDataSourceGlobal(&m_file.owner()));
        } else {
            quor::Thread::setName(quor::String(L"LogFile Thread: ") + lastPathComponent(path));
            const int code = detectLogFileType(path);
            source = createLogDataSource(code, &m_file.owner());
            if (!source)
                error = quor::translate(L"Unrecognised file type for '%1'").arg(path).str();
        }

        if (source) {
            {
                LogFileLock::Guard lock(m_file.lock());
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
            const int32_t lapMarkerKind = m_file.sourceSetting();
            if (lapMarkerKind != -1)
                source->setLapMarkerKind(uint8_t(lapMarkerKind));
            m_file.attachSource(source);
            m_file.markers().applyPendingMarkers();
            m_file.maths().pushFileMaths();
            m_file.maths().pushModelMathsFirst();
            m_file.distance().rebuild();
            source->prepareChannels();
            m_file.channels().rebuildNames();
            priority.restore();
            success = bool(m_file.dataSource());
            if (success) {
                // The load counts as loaded for the channel walk before the flag is published.
                std::vector<LogChannelPtr> channels;
                source->appendChannels(channels);
                if (const LogFilePtr& global = m_file.globalFile()) {
                    LogDataSourcePtr globalSource = global->dataSource();
                    if (globalSource && global->isLoaded())
                        globalSource->appendChannels(channels);
                }
                for (const LogChannelPtr& channel : channels)
                    channel->loadLimitsCache();
            }
        } else if (source) {
            source->close();
        }
        {
            LogFileLock::Guard lock(m_file.lock());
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
            LogFileLock::Guard lock(m_file.lock());
            m_loadingSource.reset();
            attached = m_file.sourceLocked() == source;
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
    m_file.finishLoad(success, std::move(error));
    return success;
}

bool LogFileThread::syncMainThreadGrantAccess(void* acl, const quor::String& path, const quor::String& right)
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

void LogFileThread::workStep()
{
    LogFileLock& fileLock = m_file.lock();
    LogFileDistance& distance = m_file.distance();
    LogFileCursor& cursor = m_file.cursor();
    LogFileMaths& maths = m_file.maths();
    LogFileRequests& requests = m_file.requests();

    bool distanceChannelChanged = false;
    bool distanceDue = false;
    bool cursorDue = false;
    bool lapsDue = false;
    LogFileMaths::DuePushes mathsDue;
    bool channelListDue = false;
    bool active = false;
    LogDataBlock* request = nullptr;
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(fileLock);
        if (!m_file.sourceLocked())
            return;
        distance.checkGeneration();
        distanceChannelChanged = distance.takeChannelChanged();
        const bool work = distance.isDirty() || cursor.isDirty() || cursor.lapsDirty() || maths.duePushes().any() ||
                          m_file.channels().isListDirty() || distanceChannelChanged ||
                          m_file.channels().isRebuildNeeded();
        active = m_file.isActiveLocked();
        if (!work || !active) {
            if (!requests.hasPendingRequests() || !m_file.isActiveLocked()) {
                if (isRunning())
                    fileLock.waitFor(kWorkerWait);
            }
            if (!isRunning() || !m_file.sourceLocked())
                return;
            active = m_file.isActiveLocked();
            request = requests.takeRequest();
        }
        distanceDue = distance.isDirty();
        cursorDue = cursor.isDirty();
        lapsDue = cursor.lapsDirty();
        mathsDue = maths.duePushes();
        channelListDue = m_file.channels().isListDirty();
        if (mathsDue.any() && !distance.hasChannel())
            distanceDue = true;
        if (active) {
            // An inactive file keeps every request flag (the channel list too) for the pass that runs them.
            m_file.channels().takeListDirty();
            cursor.beginPass(cursorDue);
        }
        source = m_file.sourceLocked();
    }

    if (distanceChannelChanged) {
        distance.clearCache();
        {
            LogFileLock::Guard lock(fileLock);
            distance.markDirty();
        }
        distance.rebuild();
    }
    if (!active) {
        if (request)
            requests.finishRangeRequest(request, false);
        m_busyPass = false;
        return;
    }

    bool didWork = false;
    if (mathsDue.any() || distanceDue) {
        auto busy = m_file.notifier().holdNotifications();
        if (mathsDue.file && isRunning()) {
            maths.pushFileMaths();
            cursorDue = distanceDue = true;
        }
        if (mathsDue.modelFirst && isRunning()) {
            maths.pushModelMathsFirst();
            cursorDue = distanceDue = true;
        }
        if (mathsDue.modelSecond && isRunning()) {
            maths.pushModelMathsSecond();
            cursorDue = distanceDue = true;
        }
        if (distanceDue)
            distance.rebuild();
        m_file.channels().requestRebuild();
        didWork = true;
    }
    if (channelListDue || m_file.channels().isRebuildNeeded()) {
        source->prepareChannels();
        m_file.channels().rebuildNames();
        for (int i = 0; i < 100; ++i) {
            bool again = false;
            {
                LogFileLock::Guard lock(fileLock);
                again = m_file.channels().takeListDirty();
            }
            if (!again)
                continue;
            source->prepareChannels();
            m_file.channels().rebuildNames();
        }
        didWork = true;
    }
    if (cursorDue) {
        // A cursor job made due by a maths push runs in this pass; it is no longer waiting in the flags.
        LogFileLock::Guard lock(fileLock);
        cursor.claimCursorJob();
    }
    if (cursorDue) {
        if (isRunning()) {
            cursor.computeCursorData();
        } else {
            LogFileLock::Guard lock(fileLock);
            cursor.cancelCursorJob();
        }
    }
    if (lapsDue && isRunning())
        cursor.computeLaps();
    if (request)
        requests.finishRangeRequest(request, isRunning());

    const bool answer = didWork || lapsDue || source->limitsPending();
    if (isRunning())
        m_file.notifier().post();
    m_busyPass = answer;
}

} // namespace zel
