#include "logdata/source/LogFileRequests.h"

#include <algorithm>

#include "logdata/source/LogFileDistance.h"
#include "logdata/source/LogFileImpl.h"

namespace zel {

namespace {

constexpr size_t kRequestPoolStep = 64;

} // namespace

LogFileRequests::LogFileRequests(LogFileImpl& file) : m_file(file)
{
    growRequestPool();
}

LogFileRequests::~LogFileRequests() = default;

void LogFileRequests::growRequestPool()
{
    for (size_t i = 0; i < kRequestPoolStep; ++i) {
        m_requestStorage.push_back(std::make_unique<LogDataBlock>());
        m_freeRequests.push_back(m_requestStorage.back().get());
    }
}

void LogFileRequests::poolBlock(LogDataBlock* block)
{
    block->state = LogDataBlock::State::Free;
    block->returnAfterDelivery = false;
    block->input = LogDataRange();
    block->result = LogDataRange();
    // Reused from the front, returned to the back: a record just let go is the last to be handed out again.
    m_freeRequests.push_back(block);
}

LogDataFuturePtr LogFileRequests::requestRange(const LogDataRange& input, int64_t baseTime,
                                               LogDataFuture::Completion callback)
{
    LogFileLock::Guard lock(m_file.lock());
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
    m_file.lock().wakeAll();
    return LogDataFuturePtr(&block->future);
}

bool LogFileRequests::futureResult(const LogDataFuture& future, LogDataRange& first, LogDataRange& second)
{
    LogFileLock::Guard lock(m_file.lock());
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

void LogFileRequests::returnFuture(LogDataFuture& future)
{
    future.abandon();
    LogFileLock::Guard lock(m_file.lock());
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

size_t LogFileRequests::freeRequestCount()
{
    LogFileLock::Guard lock(m_file.lock());
    return m_freeRequests.size();
}

size_t LogFileRequests::pendingRequestCount()
{
    LogFileLock::Guard lock(m_file.lock());
    return m_pendingRequests.size();
}

LogDataBlock* LogFileRequests::takeRequest()
{
    if (m_pendingRequests.empty())
        return nullptr;
    LogDataBlock* block = m_pendingRequests.front();
    m_pendingRequests.pop_front();
    block->state = LogDataBlock::State::Running;
    return block;
}

LogDataRange LogFileRequests::convertRange(const LogDataRange& input, int64_t baseTime)
{
    LogFileDistance& distance = m_file.distance();
    const double base = distance.distanceAt(baseTime);
    if (const auto* times = std::get_if<LogTimeRange>(&input)) {
        const double a = distance.distanceAt(times->start) - base;
        const double b = distance.distanceAt(times->end) - base;
        return LogDistanceRange{std::min(a, b), std::max(a, b)};
    }
    if (const auto* distances = std::get_if<LogDistanceRange>(&input)) {
        const int64_t a = distance.timeAtDistance(distances->start + base);
        const int64_t b = distance.timeAtDistance(distances->end + base);
        return LogTimeRange{std::min(a, b), std::max(a, b)};
    }
    return LogDataRange();
}

void LogFileRequests::finishRangeRequest(LogDataBlock* block, bool run)
{
    if (!run) {
        // Not run in this pass (the file is inactive or stopping): back to the head of the queue.
        LogFileLock::Guard lock(m_file.lock());
        block->state = LogDataBlock::State::Pending;
        m_pendingRequests.push_front(block);
        return;
    }
    LogDataRange result;
    if (!block->future.isAbandoned())
        result = convertRange(block->input, block->baseTime);
    LogFileLock::Guard lock(m_file.lock());
    block->result = std::move(result);
    block->future.setReady();
    block->state = LogDataBlock::State::Completed;
    m_completedRequests.push_back(block);
}

void LogFileRequests::dispatchCompletedRequests()
{
    for (;;) {
        LogDataBlock* block = nullptr;
        {
            LogFileLock::Guard lock(m_file.lock());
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
        quor::GuardedPtr<LogFileRequests> self(this);
        block->future.notifyCompleted();
        if (!self)
            return;
        LogFileLock::Guard lock(m_file.lock());
        if (block->returnAfterDelivery)
            poolBlock(block);
        else
            block->state = LogDataBlock::State::Delivered;
    }
}

} // namespace zel
