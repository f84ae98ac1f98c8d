// The background loader of one log view: a dispatcher thread that fills the boundary times of trace requests and
// hands them to plotting workers, places the log's markers along the view, and keeps the results until the GUI
// thread takes them; and the GUI-side holder of a view's one outstanding marker request.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "core/objects/GuardedObject.h"
#include "core/objects/Signal.h"
#include "core/threads/Thread.h"
#include "logdata/source/LogFile.h"
#include "logdata/source/Marker.h"
#include "views/layers/LogTypes.h"
#include "views/logview/TraceLayerData.h"
#include "views/traces/LogTraceAsync.h"
#include "views/traces/LogTraceRequest.h"

namespace zel {

// One marker placed along a view: the marker, the view segment (pixel column) it falls in (-1 before the range, the
// key after it) and its distance from the request's reference time.
struct ViewMarker {
    Marker marker;
    int64_t segment = 0;
    double distance = 0;
};

// A request for the markers of a log over a range: key segments, the range, the reference time of distances.
struct MarkerRequest {
    uint64_t key = 0;
    RangeVariant range = TimeRange{};
    int64_t referenceTime = 0;
    std::vector<int64_t> boundaryTimes;
    LogFilePtr logFile;
    // The log's distance channel, taken on the GUI thread (null without one).
    LogChannelPtr distanceChannel;
    LogTraceFuturePtr future;
    std::vector<ViewMarker> markers;
};

class LogViewAsync : public quor::Thread, public ILogTraceOwner, public ITraceLoader {
public:
    // workers 0 = twice the hardware threads (at least 2). An empty clock is the workers' steady clock.
    explicit LogViewAsync(size_t workers = 0, TraceClock clock = {});
    // Stops every worker and the dispatcher and joins them all.
    ~LogViewAsync() override;

    // ---- GUI thread ----
    // Queues a copy of the request and answers its new ticket.
    LogTraceFuturePtr requestTrace(const LogTraceRequest& request) override;
    LogTraceFuturePtr requestMarkers(const MarkerRequest& request);
    // The points so far of the running request of the ticket; nothing when it is not running.
    void partialResults(const LogTraceFuturePtr& future, LogTraceData& out) override;
    // The final points of the ticket's request (exchanged into out); finished requests nobody else holds a ticket to
    // are dropped on the way. Answers whether the ticket's request was found.
    bool takeResults(const LogTraceFuturePtr& future, LogTraceData& out) override;
    bool takeFinished(const LogTraceFuturePtr& future, LogTraceData& out) { return takeResults(future, out); }
    // The markers of the finished request whose ticket is current; finished requests nobody holds are dropped.
    bool takeMarkers(const LogTraceFuturePtr& current, std::vector<ViewMarker>& out);

    // Posted to the GUI thread: a trace finished; markers finished; a trace published partial points.
    quor::Signal<>& tracesDone() { return m_tracesDone; }
    quor::Signal<>& markersDone() { return m_markersDone; }
    quor::Signal<const LogTraceFuturePtr&>& traceProgress() { return m_traceProgress; }

    // Cancels every waiting and running request and drops the waiting and finished ones with their references to
    // channels and logs (a log being closed must not be kept alive by a view's queue).
    void cancelAll();

    size_t workerSlots() const { return m_slots.size(); }
    size_t startedWorkers() const;
    // Requests in each trace queue (waiting, with a worker, finished), for tests and diagnostics.
    struct QueueSizes {
        size_t waiting = 0;
        size_t working = 0;
        size_t finished = 0;
    };
    QueueSizes traceQueueSizes() const;

    // ---- worker threads ----
    void postPartialTrace(const LogTraceFuturePtr& future, const LogTraceData& snapshot) override;
    void finishTrace(LogTraceAsync& worker, const LogTraceFuturePtr& future) override;

    // How the loader posts to the GUI thread; the default posts through the application's delegate queue (and
    // drops the call without one). Tests and benchmarks may install their own before start().
    using Poster = std::function<void(std::function<void()>)>;
    void setPoster(Poster poster) { m_poster = std::move(poster); }

protected:
    void run() override;
    void onStop() override;

private:
    bool allWorkersBusyLocked() const;
    void prepareTrace();
    void plotMarkers(MarkerRequest& request);
    void post(std::function<void()> call);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    TraceClock m_clock;
    std::vector<std::unique_ptr<LogTraceAsync>> m_slots;
    std::list<LogTraceRequest> m_waiting;
    std::list<LogTraceRequest> m_preparing;
    std::list<LogTraceRequest> m_working;
    std::list<LogTraceRequest> m_finished;
    std::list<MarkerRequest> m_markersWaiting;
    std::list<MarkerRequest> m_markersWorking;
    std::list<MarkerRequest> m_markersFinished;
    quor::Signal<> m_tracesDone;
    quor::Signal<> m_markersDone;
    quor::Signal<const LogTraceFuturePtr&> m_traceProgress;
    Poster m_poster;
    // Tells posted calls whether this loader still exists.
    std::shared_ptr<LogViewAsync*> m_alive;
};

// The one outstanding marker request of a view, on the GUI thread: the markers of the current range once its
// request has finished, and those of the range before it.
class MarkerLoader {
public:
    explicit MarkerLoader(LogViewAsync* owner);
    // Cancels the outstanding request.
    ~MarkerLoader();
    MarkerLoader(const MarkerLoader&) = delete;
    MarkerLoader& operator=(const MarkerLoader&) = delete;

    // Asks for the markers of the log over the range unless key and range equal the current ones (force asks
    // again). The request before it is cancelled.
    void request(const LogFilePtr& logFile, const RangeVariant& range, uint64_t key, int64_t referenceTime, bool force);
    // Takes the finished request's markers as the current ones.
    void collect();
    // collect, then a copy of the current markers.
    void markers(std::vector<ViewMarker>& out);
    void clear() { m_current.clear(); }

    const LogTraceFuturePtr& currentFuture() const { return m_future; }
    const std::vector<ViewMarker>& previousMarkers() const { return m_previous; }
    const RangeVariant& currentRange() const { return m_range; }

private:
    LogTraceFuturePtr m_future;
    uint64_t m_key = 0;
    RangeVariant m_range = TimeRange{};
    std::vector<ViewMarker> m_current;
    RangeVariant m_previousRange = TimeRange{};
    std::vector<ViewMarker> m_previous;
    LogViewAsync* m_owner;
};

} // namespace zel
