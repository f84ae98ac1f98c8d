// The request of one trace plot and the counted ticket with which its requester follows it.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/objects/RCObject.h"
#include "core/objects/RCPtr.h"
#include "logdata/channels/LogChannel.h"
#include "logdata/source/LayerAlignment.h"
#include "logdata/source/LogFile.h"
#include "views/traces/TracePoint.h"

namespace zel {

// The ticket of one plot: done once its final result (possibly empty) is there, cancelled by the requester when a
// newer request replaces it. Neither flag is ever cleared.
class LogTraceFuture : public quor::RCObject {
public:
    bool isDone() const { return m_done.load(std::memory_order_acquire) != 0; }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire) != 0; }
    void cancel() { m_cancelled.store(1, std::memory_order_release); }
    // Answers whether the flag was already set.
    bool markDone() { return m_done.exchange(1, std::memory_order_acq_rel) != 0; }

private:
    std::atomic<int32_t> m_done{0};
    std::atomic<int32_t> m_cancelled{0};
};

using LogTraceFuturePtr = quor::RCPtr<LogTraceFuture>;

// The part of a log a trace shows: a time range (kind 0, nanoseconds) or a distance range (kind 1, metres).
struct TraceRange {
    int32_t kind = 0;
    int64_t timeStart = 0;
    int64_t timeEnd = 0;
    double distanceStart = 0;
    double distanceEnd = 0;
};

// One plot request: N columns over the range, the channel and the log that holds it. The owner of the workers fills
// the N + 1 boundary times from the range; column i covers [boundary i, boundary i + 1).
struct LogTraceRequest {
    int64_t pointCount = 0;
    TraceRange range;
    // The layer's lap start relative to the main layer's, and the layer's alignment.
    int64_t lapStart = 0;
    LayerAlignment alignment;
    std::vector<int64_t> boundaryTimes;
    LogChannelPtr channel;
    LogFilePtr logFile;
    bool usePeakData = true;
    LogTraceFuturePtr future;
    LogTraceData result;
};

} // namespace zel
