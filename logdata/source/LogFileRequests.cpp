// Range requests of a log file: a pool of request records, the queue the worker takes them from, the conversion it
// runs and the completions the GUI thread delivers.
#include "logdata/source/LogFileImpl.h"

#include <algorithm>

#include "logdata/channels/TimedChannelReader.h"

namespace zel {

namespace {

constexpr size_t RequestPoolStep = 64;

} // namespace

void LogFileImpl::growRequestPool()
{
    for (size_t i = 0; i < RequestPoolStep; ++i) {
        m_requestStorage.push_back(std::make_unique<LogDataBlock>());
        m_freeRequests.push_back(m_requestStorage.back().get());
    }
}

void LogFileImpl::poolBlock(LogDataBlock* block)
{
    block->state = LogDataBlock::State::Free;
    block->returnAfterDelivery = false;
    block->input = LogDataRange();
    block->result = LogDataRange();
    // Reused from the front, returned to the back: a record just let go is the last to be handed out again.
    m_freeRequests.push_back(block);
}

LogDataFuturePtr LogFileImpl::requestRange(const LogDataRange& input, int64_t baseTime,
                                           LogDataFuture::Completion callback)
{
    LogFileLock::Guard lock(m_lock);
    if (m_freeRequests.empty())
        growRequestPool();
    LogDataBlock* block = m_freeRequests.front();
    m_freeRequests.pop_front();
    block->input = input;
    block->baseTime = baseTime;
    block->result = LogDataRange();
    block->state = LogDataBlock::State::Pending;
    block->returnAfterDelivery = false;
    block->future.reset(block, this, quor::GuardedPtr<quor::GuardedObject>(this), std::move(callback));
    block->future.addUser();
    m_pendingRequests.push_back(block);
    wakeWorker();
    return LogDataFuturePtr(&block->future);
}

bool LogFileImpl::futureResult(const LogDataFuture& future, LogDataRange& first, LogDataRange& second)
{
    LogFileLock::Guard lock(m_lock);
    if (!future.isReady())
        return false;
    if (LogDataBlock* block = future.block()) {
        first = block->input;
        second = block->result;
    } else {
        first = LogDataRange();
        second = LogDataRange();
    }
    return true;
}

void LogFileImpl::returnFuture(LogDataFuture& future)
{
    future.abandon();
    LogFileLock::Guard lock(m_lock);
    LogDataBlock* block = future.block();
    if (!block)
        return;
    switch (block->state) {
    case LogDataBlock::State::Delivered:
        poolBlock(block);
        break;
    case LogDataBlock::State::Delivering:
        block->returnAfterDelivery = true;
        break;
    default:
        // Pending, running or completed: the worker and the dispatch see the abandoned flag and pool it without
        // computing or calling back.
        break;
    }
}

size_t LogFileImpl::freeRequestCount()
{
    LogFileLock::Guard lock(m_lock);
    return m_freeRequests.size();
}

size_t LogFileImpl::pendingRequestCount()
{
    LogFileLock::Guard lock(m_lock);
    return m_pendingRequests.size();
}

LogDataBlock* LogFileImpl::takeRequest()
{
    if (m_pendingRequests.empty())
        return nullptr;
    LogDataBlock* block = m_pendingRequests.front();
    m_pendingRequests.pop_front();
    block->state = LogDataBlock::State::Running;
    return block;
}

LogDataRange LogFileImpl::convertRange(const LogDataRange& input, int64_t baseTime)
{
    const double base = distanceAt(baseTime);
    if (const auto* times = std::get_if<LogTimeRange>(&input)) {
        const double a = distanceAt(times->start) - base;
        const double b = distanceAt(times->end) - base;
        return LogDistanceRange{std::min(a, b), std::max(a, b)};
    }
    if (const auto* distances = std::get_if<LogDistanceRange>(&input)) {
        const int64_t a = timeAtDistance(distances->start + base);
        const int64_t b = timeAtDistance(distances->end + base);
        return LogTimeRange{std::min(a, b), std::max(a, b)};
    }
    return LogDataRange();
}

void LogFileImpl::finishRangeRequest(LogDataBlock* block, bool run)
{
    if (!run) {
        // Not run in this pass (the file is inactive or stopping): back to the head of the queue.
        LogFileLock::Guard lock(m_lock);
        block->state = LogDataBlock::State::Pending;
        m_pendingRequests.push_front(block);
        return;
    }
    LogDataRange result;
    if (!block->future.isAbandoned())
        result = convertRange(block->input, block->baseTime);
    LogFileLock::Guard lock(m_lock);
    block->result = std::move(result);
    block->future.setReady();
    block->state = LogDataBlock::State::Completed;
    m_completedRequests.push_back(block);
}

void LogFileImpl::dispatchCompletedRequests()
{
    for (;;) {
        LogDataBlock* block = nullptr;
        {
            LogFileLock::Guard lock(m_lock);
            if (m_completedRequests.empty())
                return;
            block = m_completedRequests.front();
            m_completedRequests.pop_front();
            if (block->future.isAbandoned()) {
                poolBlock(block);
                continue;
            }
            block->state = LogDataBlock::State::Delivering;
        }
        quor::GuardedPtr<LogFileImpl> self(this);
        block->future.notifyCompleted();
        if (!self)
            return;
        LogFileLock::Guard lock(m_lock);
        if (block->returnAfterDelivery)
            poolBlock(block);
        else
            block->state = LogDataBlock::State::Delivered;
    }
}

} // namespace zel
