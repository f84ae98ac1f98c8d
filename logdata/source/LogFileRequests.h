// The range requests of a log file: a pool of request records, the queue the worker takes them from, the
// conversion it runs and the completions the GUI thread delivers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "core/objects/GuardedObject.h"
#include "logdata/source/LogDataBlock.h"
#include "logdata/source/LogDataFuture.h"

namespace zel {

class LogFileImpl;

class LogFileRequests : public quor::GuardedObject, public LogDataFutureOwner {
public:
    explicit LogFileRequests(LogFileImpl& file);
    ~LogFileRequests() override;
    LogFileRequests(const LogFileRequests&) = delete;
    LogFileRequests& operator=(const LogFileRequests&) = delete;

    // Queues the conversion of a time range into distances from baseTime (or of a distance range from the
    // distance at baseTime into times); the completion runs on the GUI thread unless the future was let go.
    LogDataFuturePtr requestRange(const LogDataRange& input, int64_t baseTime, LogDataFuture::Completion callback);
    bool futureResult(const LogDataFuture& future, LogDataRange& first, LogDataRange& second) override;
    void returnFuture(LogDataFuture& future) override;
    // Pool size and queue lengths (for diagnostics and tests).
    size_t freeRequestCount();
    size_t pendingRequestCount();

    // ---- worker thread ----
    // Converts the request unless its future was let go and queues its completion; a request not run (the file
    // is inactive or stopping) goes back to the head of the queue.
    void finishRangeRequest(LogDataBlock* block, bool run);

    // ---- GUI thread ----
    // Calls the completions of the converted requests and pools the records let go.
    void dispatchCompletedRequests();

    // ---- the file's lock held ----
    bool hasPendingRequests() const { return !m_pendingRequests.empty(); }
    bool hasCompletedRequests() const { return !m_completedRequests.empty(); }
    // The oldest pending request, now running; null when none waits.
    LogDataBlock* takeRequest();

private:
    void growRequestPool();
    void poolBlock(LogDataBlock* block);
    LogDataRange convertRange(const LogDataRange& input, int64_t baseTime);

    LogFileImpl& m_file;
    std::deque<std::unique_ptr<LogDataBlock>> m_requestStorage;
    std::deque<LogDataBlock*> m_freeRequests;
    std::deque<LogDataBlock*> m_pendingRequests;
    std::deque<LogDataBlock*> m_completedRequests;
};

} // namespace zel
