// The pool of plotting workers of one log view: takes trace requests, hands each to an idle worker (twice as many
// workers as hardware threads, at least 2, started when first needed) and delivers partial and final points.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "views/traces/LogTraceAsync.h"
#include "views/traces/LogTraceRequest.h"

namespace zel {

class TracePlotPool : public ILogTraceOwner {
public:
    // Called on a worker thread with a request's points: partial snapshots (final false) and the final result
    // (final true). Results of cancelled requests are never delivered. The receiver posts them to the GUI thread.
    using Delivery = std::function<void(const LogTraceFuturePtr& future, const LogTraceData& data, bool final)>;

    // workers 0 = twice the hardware threads (at least 2).
    TracePlotPool(Delivery delivery, size_t workers = 0, TraceClock clock = {});
    // Stops and joins every worker.
    ~TracePlotPool() override;
    TracePlotPool(const TracePlotPool&) = delete;
    TracePlotPool& operator=(const TracePlotPool&) = delete;

    // Queues a request whose boundary times are filled; answers its ticket.
    LogTraceFuturePtr request(LogTraceRequest request);
    // Cancels every queued and running request (their tickets become done with nothing delivered) and drops the
    // queued ones, with their references to channels and logs: what closing a log does before the log goes.
    void cancelAll();
    // Stops and joins every worker; later requests are cancelled at once.
    void shutdown();

    size_t workerSlots() const { return m_slots; }
    size_t startedWorkers() const;

    void postPartialTrace(const LogTraceFuturePtr& future, const LogTraceData& snapshot) override;
    void finishTrace(LogTraceAsync& worker, const LogTraceFuturePtr& future) override;

private:
    // Hands queued requests to idle workers (lock held).
    void dispatchLocked();

    Delivery m_delivery;
    TraceClock m_clock;
    size_t m_slots;
    mutable std::mutex m_mutex;
    bool m_stopped = false;
    std::deque<LogTraceRequest> m_waiting;
    std::vector<std::unique_ptr<LogTraceAsync>> m_workers;
    std::vector<LogTraceFuturePtr> m_running;
};

// The N + 1 boundary times of N columns over a time range [start, end]: boundary i = start + (end - start) × i / N,
// shifted by offset.
std::vector<int64_t> timeBoundaries(int64_t start, int64_t end, int64_t columns, int64_t offset = 0);
// The boundary times of N columns over a distance range: the columns' distances turned into times by
// timeAtDistance, then made non-decreasing (a distance channel that runs backwards for a moment must not give a
// boundary before its predecessor).
std::vector<int64_t> distanceBoundaries(double start, double end, int64_t columns,
                                        const std::function<int64_t(double)>& timeAtDistance);

} // namespace zel
