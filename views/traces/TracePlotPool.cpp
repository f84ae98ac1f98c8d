#include "views/traces/TracePlotPool.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace zel {

TracePlotPool::TracePlotPool(Delivery delivery, size_t workers, TraceClock clock)
    : m_delivery(std::move(delivery)), m_clock(std::move(clock)),
      m_slots(workers > 0 ? workers : std::max<size_t>(2, 2 * size_t(std::thread::hardware_concurrency())))
{
}

TracePlotPool::~TracePlotPool()
{
    shutdown();
}

size_t TracePlotPool::startedWorkers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_workers.size();
}

LogTraceFuturePtr TracePlotPool::request(LogTraceRequest request)
{
    LogTraceFuturePtr future(new LogTraceFuture);
    request.future = future;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopped) {
        future->cancel();
        future->markDone();
        return future;
    }
    m_waiting.push_back(std::move(request));
    dispatchLocked();
    return future;
}

void TracePlotPool::dispatchLocked()
{
    while (!m_waiting.empty() && !m_stopped) {
        LogTraceRequest& next = m_waiting.front();
        if (next.future->isCancelled()) {
            next.future->markDone();
            m_waiting.pop_front();
            continue;
        }
        LogTraceAsync* idle = nullptr;
        for (const auto& worker : m_workers) {
            if (!worker->isBusy()) {
                idle = worker.get();
                break;
            }
        }
        if (!idle && m_workers.size() < m_slots) {
            m_workers.push_back(std::make_unique<LogTraceAsync>(this, m_clock));
            m_workers.back()->start();
            idle = m_workers.back().get();
        }
        if (!idle)
            return;
        LogTraceFuturePtr future = next.future;
        idle->assign(next, future);
        m_running.push_back(future);
        m_waiting.pop_front();
    }
}

void TracePlotPool::postPartialTrace(const LogTraceFuturePtr& future, const LogTraceData& snapshot)
{
    if (future && !future->isCancelled() && m_delivery)
        m_delivery(future, snapshot, false);
}

void TracePlotPool::finishTrace(LogTraceAsync& worker, const LogTraceFuturePtr& future)
{
    if (future && !future->isCancelled() && m_delivery) {
        LogTraceData data;
        worker.takeResult(data);
        // A request cancelled meanwhile is dropped: a superseded result is never shown.
        if (!future->isCancelled())
            m_delivery(future, data, true);
    }
    // Done only now: whoever sees the ticket done has had its points delivered.
    if (future)
        future->markDone();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running.erase(std::remove(m_running.begin(), m_running.end(), future), m_running.end());
    dispatchLocked();
}

void TracePlotPool::cancelAll()
{
    std::deque<LogTraceRequest> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropped.swap(m_waiting);
        for (const LogTraceFuturePtr& future : m_running)
            future->cancel();
    }
    for (LogTraceRequest& request : dropped) {
        request.future->cancel();
        request.future->markDone();
    }
}

void TracePlotPool::shutdown()
{
    std::vector<std::unique_ptr<LogTraceAsync>> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopped)
            return;
        m_stopped = true;
        workers.swap(m_workers);
    }
    cancelAll();
    // Thread::stop clears the running flag, wakes the body and joins; the workers' finishTrace calls on this pool
    // are skipped once the flag is clear.
    for (auto& worker : workers)
        worker->stop();
    workers.clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const LogTraceFuturePtr& future : m_running)
        future->markDone();
    m_running.clear();
}

std::vector<int64_t> timeBoundaries(int64_t start, int64_t end, int64_t columns, int64_t offset)
{
    std::vector<int64_t> times;
    if (columns <= 0)
        return times;
    times.reserve(size_t(columns) + 1);
    const __int128 span = __int128(end) - start;
    for (int64_t i = 0; i <= columns; ++i)
        times.push_back(int64_t(start + span * i / columns) + offset);
    return times;
}

std::vector<int64_t> distanceBoundaries(double start, double end, int64_t columns,
                                        const std::function<int64_t(double)>& timeAtDistance)
{
    std::vector<int64_t> times;
    if (columns <= 0 || !timeAtDistance)
        return times;
    times.reserve(size_t(columns) + 1);
    for (int64_t i = 0; i <= columns; ++i) {
        const int64_t t = timeAtDistance(start + (end - start) * double(i) / double(columns));
        times.push_back(times.empty() ? t : std::max(t, times.back()));
    }
    return times;
}

} // namespace zel
