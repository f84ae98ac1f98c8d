#include "views/logview/LogViewLoader.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "core/diag/Logger.h"
#include "core/objects/MessageDelegate.h"
#include "core/objects/MessageDelegateServer.h"
#include "logdata/channels/TimedChannelReader.h"
#include "logdata/source/LogDataSource.h"
#include "views/logview/RangeConversion.h"
#include "views/traces/TracePlotPool.h"

namespace zel {

namespace {

size_t loaderSlotCount(size_t workers)
{
    if (workers > 0)
        return workers;
    const int hardware = int(std::thread::hardware_concurrency());
    return hardware > 0 ? size_t(2 * hardware) : 2;
}

// Drops every request of the list whose ticket is cancelled; their tickets become done.
template <class Request> void dropCancelled(std::list<Request>& requests)
{
    for (auto it = requests.begin(); it != requests.end();) {
        if (it->future && it->future->isCancelled()) {
            it->future->markDone();
            it = requests.erase(it);
        } else {
            ++it;
        }
    }
}

// Whether nobody but the queue holds the ticket of a finished request.
bool isAbandoned(const LogTraceFuturePtr& future)
{
    return !future || future->refCount() <= 1;
}

// The N + 1 boundary times of a distance range through a reader of the distance channel, relative to alignment.
std::vector<int64_t> distanceTimes(TimedChannelReader& reader, const DistanceRange& range, int64_t columns,
                                   const LayerAlignment& alignment)
{
    return distanceBoundaries(range.start, range.end, columns,
                              [&](double d) { return reader.timeAtRelativeValue(d, alignment); });
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

LogViewAsync::LogViewAsync(size_t workers, TraceClock clock)
    : m_clock(std::move(clock)), m_alive(std::make_shared<LogViewAsync*>(this))
{
    m_slots.resize(loaderSlotCount(workers));
}

LogViewAsync::~LogViewAsync()
{
    std::vector<std::unique_ptr<LogTraceAsync>> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        workers.swap(m_slots);
    }
    for (auto& worker : workers)
        if (worker)
            worker->requestStop();
    for (auto& worker : workers)
        if (worker)
            worker->stop();
    stop();
    workers.clear();
    cancelAll();
    // Posted calls still queued find the loader gone (they run on the GUI thread, as this does).
    m_alive.reset();
}

void LogViewAsync::onStop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& worker : m_slots)
            if (worker)
                worker->requestStop();
    }
    m_wake.notify_all();
}

size_t LogViewAsync::startedWorkers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return size_t(std::count_if(m_slots.begin(), m_slots.end(), [](const auto& worker) { return bool(worker); }));
}

LogViewAsync::QueueSizes LogViewAsync::traceQueueSizes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return QueueSizes{m_waiting.size() + m_preparing.size(), m_working.size(), m_finished.size()};
}

LogTraceFuturePtr LogViewAsync::requestTrace(const LogTraceRequest& request)
{
    LogTraceFuturePtr future(new LogTraceFuture);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_waiting.push_back(request);
        m_waiting.back().future = future;
    }
    m_wake.notify_all();
    return future;
}

LogTraceFuturePtr LogViewAsync::requestMarkers(const MarkerRequest& request)
{
    LogTraceFuturePtr future(new LogTraceFuture);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_markersWaiting.push_back(request);
        m_markersWaiting.back().future = future;
    }
    m_wake.notify_all();
    return future;
}

void LogViewAsync::partialResults(const LogTraceFuturePtr& future, LogTraceData& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const LogTraceRequest& request : m_working)
        if (request.future == future) {
            out = request.result;
            return;
        }
}

bool LogViewAsync::takeResults(const LogTraceFuturePtr& future, LogTraceData& out)
{
    bool found = false;
    std::list<LogTraceRequest> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_finished.begin(); it != m_finished.end();) {
            auto next = std::next(it);
            if (future && it->future == future) {
                std::swap(out.points, it->result.points);
                out.sampleCount = it->result.sampleCount;
                dropped.splice(dropped.end(), m_finished, it);
                found = true;
            } else if (isAbandoned(it->future)) {
                dropped.splice(dropped.end(), m_finished, it);
            }
            it = next;
        }
    }
    return found;
}

bool LogViewAsync::takeMarkers(const LogTraceFuturePtr& current, std::vector<ViewMarker>& out)
{
    bool found = false;
    std::list<MarkerRequest> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_markersFinished.begin(); it != m_markersFinished.end();) {
            auto next = std::next(it);
            if (current && it->future == current) {
                std::swap(out, it->markers);
                dropped.splice(dropped.end(), m_markersFinished, it);
                found = true;
            } else if (isAbandoned(it->future)) {
                dropped.splice(dropped.end(), m_markersFinished, it);
            }
            it = next;
        }
    }
    return found;
}

void LogViewAsync::cancelAll()
{
    std::list<LogTraceRequest> traces;
    std::list<MarkerRequest> markers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (LogTraceRequest& request : m_working)
            if (request.future)
                request.future->cancel();
        for (MarkerRequest& request : m_markersWorking)
            if (request.future)
                request.future->cancel();
        traces.splice(traces.end(), m_waiting);
        traces.splice(traces.end(), m_finished);
        markers.splice(markers.end(), m_markersWaiting);
        markers.splice(markers.end(), m_markersFinished);
    }
    for (LogTraceRequest& request : traces)
        if (request.future) {
            request.future->cancel();
            request.future->markDone();
        }
    for (MarkerRequest& request : markers)
        if (request.future) {
            request.future->cancel();
            request.future->markDone();
        }
}

bool LogViewAsync::allWorkersBusyLocked() const
{
    for (const auto& worker : m_slots)
        if (!worker || !worker->isBusy())
            return false;
    return true;
}

void LogViewAsync::run()
{
    quor::Thread::setName(L"log view loader");
    while (isRunning()) {
        bool haveTrace = false;
        std::list<MarkerRequest> marker;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if ((m_waiting.empty() || allWorkersBusyLocked()) && m_markersWaiting.empty())
                m_wake.wait(lock);
            if (!isRunning())
                return;
            dropCancelled(m_waiting);
            dropCancelled(m_markersWaiting);
            if (!m_waiting.empty() && !allWorkersBusyLocked()) {
                m_preparing.splice(m_preparing.end(), m_waiting, m_waiting.begin());
                haveTrace = true;
            }
            if (!m_markersWaiting.empty()) {
                m_markersWorking.splice(m_markersWorking.end(), m_markersWaiting, m_markersWaiting.begin());
                marker.push_back(m_markersWorking.front());
            }
        }
        if (haveTrace)
            prepareTrace();
        if (marker.empty())
            continue;
        plotMarkers(marker.front());
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The working entry stands for the request while it runs (cancelAll cancels it there).
            m_markersWorking.clear();
            marker.front().future->markDone();
            marker.front().logFile = nullptr;
            marker.front().distanceChannel = nullptr;
            m_markersFinished.splice(m_markersFinished.end(), marker);
        }
        post([this] { m_markersDone.emit(); });
    }
}

void LogViewAsync::prepareTrace()
{
    std::list<LogTraceRequest> item;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_preparing.empty())
            return;
        item.splice(item.end(), m_preparing, m_preparing.begin());
    }
    LogTraceRequest& request = item.front();
    if (!request.logFile) {
        std::lock_guard<std::mutex> lock(m_mutex);
        request.future->markDone();
        request.channel = nullptr;
        m_finished.splice(m_finished.end(), item);
        return;
    }
    try {
        TimedChannelReader distance;
        fillBoundaryTimes(request, distance);
    } catch (const std::exception& error) {
        // A read error leaves no boundary times: the worker ends the plot empty.
        if (quor::logging::Logger* logger = quor::logging::globalLogger())
            logger->log(quor::logging::Level::Warning, "Trace boundaries failed: ", error.what());
        request.boundaryTimes.clear();
    }
    LogTraceAsync* worker = nullptr;
    LogTraceRequest job;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& slot : m_slots) {
            if (!slot) {
                slot = std::make_unique<LogTraceAsync>(this, m_clock);
                slot->start();
                worker = slot.get();
                break;
            }
            if (!slot->isBusy()) {
                worker = slot.get();
                break;
            }
        }
        if (!worker) {
            m_waiting.splice(m_waiting.begin(), item);
            return;
        }
        // The request is among the working ones before the worker has it: a quick plot's finishTrace must find
        // it there, or its result would be lost and its ticket left done with nothing to take. The worker gets
        // the channel, the log and the boundary times; the queue keeps none of them.
        job.pointCount = request.pointCount;
        job.usePeakData = request.usePeakData;
        job.future = request.future;
        job.channel.swap(request.channel);
        job.logFile.swap(request.logFile);
        job.boundaryTimes.swap(request.boundaryTimes);
        m_working.splice(m_working.end(), item);
    }
    worker->assign(job, job.future);
}

void LogViewAsync::plotMarkers(MarkerRequest& request)
{
    request.markers.clear();
    if (!request.logFile || !request.logFile->isLoaded())
        return;
    TimedChannelReader reader;
    if (request.distanceChannel)
        reader.setChannel(request.distanceChannel);
    const LayerAlignment reference{request.referenceTime, 0, 0};
    const int64_t key = int64_t(request.key);
    try {
        if (const TimeRange* time = std::get_if<TimeRange>(&request.range))
            request.boundaryTimes = timeBoundaries(time->start, time->end, key);
        else if (request.distanceChannel)
            request.boundaryTimes = distanceTimes(reader, std::get<DistanceRange>(request.range), key, reference);
        else
            request.boundaryTimes.clear();
        const std::vector<int64_t>& times = request.boundaryTimes;
        if (times.empty())
            return;
        const LogDataSourcePtr source = request.logFile->dataSource();
        const LogDataMarkerInfoPtr info = source ? source->markerInfo() : LogDataMarkerInfoPtr();
        if (!info)
            return;
        const int64_t n = std::min<int64_t>(int64_t(times.size()) - 1, key);
        int64_t segment = 0;
        for (const Marker& marker : info->markers) {
            if (request.future && request.future->isCancelled())
                return;
            int64_t index = 0;
            bool take = false;
            if (marker.time < times.front()) {
                index = -1;
                take = marker.kind == 255 && marker.enabled;
            } else {
                while (segment < n && marker.time >= times[size_t(segment) + 1])
                    ++segment;
                if (segment < n) {
                    index = segment;
                    take = marker.visible != 0;
                } else {
                    index = key;
                    take = marker.kind == 255 && marker.enabled;
                }
            }
            if (!take)
                continue;
            ViewMarker placed;
            placed.marker = marker;
            placed.segment = index;
            placed.distance = request.distanceChannel ? reader.relativeValueAtTime(marker.time, reference) : 0.0;
            request.markers.push_back(std::move(placed));
        }
    } catch (const std::exception& error) {
        if (quor::logging::Logger* logger = quor::logging::globalLogger())
            logger->log(quor::logging::Level::Warning, "Marker placement failed: ", error.what());
        request.markers.clear();
    }
}

void LogViewAsync::postPartialTrace(const LogTraceFuturePtr& future, const LogTraceData& snapshot)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = std::find_if(m_working.begin(), m_working.end(),
                               [&](const LogTraceRequest& request) { return request.future == future; });
        if (it == m_working.end())
            return;
        it->result = snapshot;
    }
    LogTraceFuturePtr kept = future;
    post([this, kept] { m_traceProgress.emit(kept); });
}

void LogViewAsync::finishTrace(LogTraceAsync& worker, const LogTraceFuturePtr& future)
{
    LogTraceData data;
    worker.takeResult(data);
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = std::find_if(m_working.begin(), m_working.end(),
                               [&](const LogTraceRequest& request) { return request.future == future; });
        if (it != m_working.end()) {
            std::swap(it->result.points, data.points);
            it->result.sampleCount = data.sampleCount;
            m_finished.splice(m_finished.end(), m_working, it);
            found = true;
        }
        if (future)
            future->markDone();
    }
    m_wake.notify_all();
    if (found)
        post([this] { m_tracesDone.emit(); });
}

void LogViewAsync::post(std::function<void()> call)
{
    std::weak_ptr<LogViewAsync*> alive = m_alive;
    auto guarded = [alive, call = std::move(call)] {
        if (alive.lock())
            call();
    };
    if (m_poster) {
        m_poster(std::move(guarded));
        return;
    }
    quor::MessageDelegateServer::instance().post(new quor::MessageDelegate0<std::function<void()>>(guarded));
}

// ---------------------------------------------------------------------------------------------------------------

MarkerLoader::MarkerLoader(LogViewAsync* owner) : m_owner(owner)
{
}

MarkerLoader::~MarkerLoader()
{
    if (m_future)
        m_future->cancel();
}

void MarkerLoader::request(const LogFilePtr& logFile, const RangeVariant& range, uint64_t key, int64_t referenceTime,
                           bool force)
{
    if (!force && key == m_key && range == m_range)
        return;
    if (!m_future || m_future->isDone()) {
        std::swap(m_previousRange, m_range);
        std::swap(m_previous, m_current);
    }
    m_key = key;
    m_range = range;
    m_current.clear();
    MarkerRequest request;
    request.key = key;
    request.range = range;
    request.referenceTime = referenceTime;
    request.logFile = logFile;
    if (logFile && logFile->isLoaded())
        request.distanceChannel = logFile->distanceChannel();
    if (m_future)
        m_future->cancel();
    m_future = m_owner ? m_owner->requestMarkers(request) : LogTraceFuturePtr();
}

void MarkerLoader::collect()
{
    if (!m_future || !m_future->isDone() || !m_owner)
        return;
    std::vector<ViewMarker> taken;
    m_owner->takeMarkers(m_future, taken);
    m_current.swap(taken);
    m_future = nullptr;
}

void MarkerLoader::markers(std::vector<ViewMarker>& out)
{
    collect();
    out = m_current;
}

} // namespace zel
