// The worker thread that reduces one trace request to the points a lane draws: per pixel column the smallest and
// largest value of the channel's samples, at most 5 × N points for N columns.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "core/threads/Thread.h"
#include "views/traces/LogTraceRequest.h"
#include "views/traces/TracePoint.h"

namespace zel {

class ChannelSampleReader;
class LogTraceAsync;

// What a worker tells its owner. Both calls come on the worker's thread with none of the worker's locks held.
class ILogTraceOwner {
public:
    virtual ~ILogTraceOwner() = default;
    // A snapshot of a long plot's points so far.
    virtual void postPartialTrace(const LogTraceFuturePtr& future, const LogTraceData& snapshot) = 0;
    // The plot of future ended (its result, possibly empty, is taken with takeResult). The owner marks the ticket
    // done once it has handed the result over.
    virtual void finishTrace(LogTraceAsync& worker, const LogTraceFuturePtr& future) = 0;
};

// Milliseconds of a monotonic clock; tests inject their own.
using TraceClock = std::function<int64_t()>;

class LogTraceAsync : public quor::Thread {
public:
    static constexpr size_t kBlockSize = 2048;
    static constexpr size_t kPeakBatch = 1024;
    static constexpr int64_t kPartialIntervalMs = 1000;

    // owner may be null (results are then only taken with takeResult); an empty clock is the steady clock.
    explicit LogTraceAsync(ILogTraceOwner* owner, TraceClock clock = {});
    ~LogTraceAsync() override;

    // Hands a request to the worker (replacing one still pending) and wakes it.
    void assign(const LogTraceRequest& request, const LogTraceFuturePtr& future);
    bool isBusy() const;
    // A copy of the last result.
    void takeResult(LogTraceData& out) const;

    // The whole plot on the calling thread, for owners that need no thread: the request's points into result.
    // Answers false for a cancelled request.
    static bool plotNow(const LogTraceRequest& request, LogTraceData& result, const LogTraceFuturePtr& future = {});

protected:
    void run() override;
    // Ends a running plot after its current column and drops a pending request.
    void onStop() override;

private:
    // The plot of one request; the state a plot needs besides the worker's own.
    struct Plot;

    void plot();
    static bool plotChannel(Plot& plot);
    static void plotSingleValue(Plot& plot, ChannelSampleReader& reader);
    static bool plotFromPeakData(Plot& plot, ChannelSampleReader& reader);
    static void plotFromSamples(Plot& plot, ChannelSampleReader& reader);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    LogTraceRequest m_incoming;
    LogTraceRequest m_active;
    LogTraceFuturePtr m_pending;
    LogTraceFuturePtr m_current;
    std::atomic<int32_t> m_abort{0};
    LogTraceData m_result;
    std::vector<TracePoint> m_work;
    bool m_busy = false;
    ILogTraceOwner* m_owner;
    TraceClock m_clock;
    std::vector<SampleValue> m_peak;
};

} // namespace zel
