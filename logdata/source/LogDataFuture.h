// A view's handle on a block of log data that its log file loads in the background: ready and abandoned flags, a
// completion callback, the block's result ranges, and the hand-back to the log file when the last holder lets go.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <variant>

#include "core/objects/GuardedObject.h"
#include "core/objects/GuardedPtr.h"

namespace zel {

class LogDataFuture;
// The pooled record of the log file that holds a future and its request's data (LogDataBlock.h).
struct LogDataBlock;

// A range of a log by time (nanoseconds) or by distance (metres).
struct LogTimeRange {
    int64_t start = 0;
    int64_t end = 0;
    friend bool operator==(const LogTimeRange&, const LogTimeRange&) = default;
};
struct LogDistanceRange {
    double start = 0;
    double end = 0;
    friend bool operator==(const LogDistanceRange&, const LogDistanceRange&) = default;
};
// Empty (monostate) when there is no range.
using LogDataRange = std::variant<std::monostate, LogTimeRange, LogDistanceRange>;

// What a future asks of the log file that issued it. The log file implements it.
class LogDataFutureOwner {
public:
    virtual ~LogDataFutureOwner() = default;
    // False while the future is not ready; otherwise copies the two ranges of its block under the owner's lock
    // (empty ranges when it holds no block) and answers true.
    virtual bool futureResult(const LogDataFuture& future, LogDataRange& first, LogDataRange& second) = 0;
    // The future's last holder let go: the owner marks it abandoned and, under its lock, returns the block to its
    // pool and clears the future's block.
    virtual void returnFuture(LogDataFuture& future) = 0;
};

class LogDataFuture : public quor::GuardedObject {
public:
    using Completion = std::function<void(LogDataFuture*)>;

    LogDataFuture() = default;
    ~LogDataFuture() override;
    LogDataFuture(const LogDataFuture&) = delete;
    LogDataFuture& operator=(const LogDataFuture&) = delete;

    // Prepares the future for a new request: binds the owner (ownerGuard tells whether it is still alive), stores
    // the block and the completion, clears both flags. Answers the previous abandoned value.
    uint32_t reset(LogDataBlock* block, LogDataFutureOwner* owner, quor::GuardedPtr<quor::GuardedObject> ownerGuard,
                   Completion completion);

    // Atomic exchanges; answer the previous value.
    uint32_t setReady() { return m_ready.exchange(1, std::memory_order_acq_rel); }
    bool isReady() const { return m_ready.load(std::memory_order_acquire) != 0; }
    uint32_t abandon() { return m_abandoned.exchange(1, std::memory_order_acq_rel); }
    bool isAbandoned() const { return m_abandoned.load(std::memory_order_acquire) != 0; }

    // Calls the completion with this future unless it is empty or the future was abandoned.
    void notifyCompleted();
    // The two ranges of the loaded block; false while not ready or once the owner is gone.
    bool result(LogDataRange& first, LogDataRange& second) const;

    // One more holder.
    void addUser() { m_users.fetch_add(1, std::memory_order_acq_rel); }
    // One holder less; the last one hands the future back to its owner while the owner lives.
    void release();
    uint32_t users() const { return m_users.load(std::memory_order_acquire); }

    // The owner's side: the pooled block and the owner's queue entry.
    LogDataBlock* block() const { return m_block; }
    void setBlock(LogDataBlock* block) { m_block = block; }
    void* queueEntry() const { return m_queueEntry; }
    void setQueueEntry(void* entry) { m_queueEntry = entry; }
    LogDataFutureOwner* owner() const { return m_ownerGuard.isAlive() ? m_owner : nullptr; }
    uint64_t word() const { return m_word; }
    void setWord(uint64_t value) { m_word = value; }

private:
    Completion m_completion;
    std::atomic<uint32_t> m_ready{0};
    std::atomic<uint32_t> m_abandoned{0};
    LogDataBlock* m_block = nullptr;
    quor::GuardedPtr<quor::GuardedObject> m_ownerGuard;
    LogDataFutureOwner* m_owner = nullptr;
    void* m_queueEntry = nullptr;
    std::atomic<uint32_t> m_users{0};
    uint64_t m_word = 0;
};

// A holder of a future: counts as one user while the future lives and releases that user when destroyed. The
// guarded pointer inside never dangles, so a future destroyed with its pool is simply not released.
class LogDataFuturePtr {
public:
    LogDataFuturePtr() = default;
    // Adopts one user of future that the caller has already counted (the owner counts the first user when it
    // hands the future out).
    explicit LogDataFuturePtr(LogDataFuture* future) : m_future(future) {}
    static LogDataFuturePtr adding(LogDataFuture* future);
    LogDataFuturePtr(const LogDataFuturePtr& other);
    LogDataFuturePtr(LogDataFuturePtr&& other) noexcept = default;
    LogDataFuturePtr& operator=(const LogDataFuturePtr& other);
    LogDataFuturePtr& operator=(LogDataFuturePtr&& other) noexcept;
    ~LogDataFuturePtr();

    LogDataFuture* get() const { return m_future.get(); }
    LogDataFuture* operator->() const { return m_future.get(); }
    explicit operator bool() const { return m_future.get() != nullptr; }
    void reset();

private:
    quor::GuardedPtr<LogDataFuture> m_future;
};

} // namespace zel
