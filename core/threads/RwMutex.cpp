#include "core/threads/RwMutex.h"

#include <cassert>

namespace quor {

RwMutexRecursiveLockException::RwMutexRecursiveLockException(uint32_t threadId)
    : Exception(String(L"Recursive lock of RwMutex in thread 0x%0").argHex(threadId).str()), m_threadId(threadId)
{
}

void RwMutex::checkRecursion(uint32_t threadId) const
{
    for (const auto& holder : m_holders)
        if (holder.load(std::memory_order_acquire) == threadId)
            throw RwMutexRecursiveLockException(threadId);
}

void RwMutex::claimHolder(uint32_t threadId)
{
    // A count is held, so at most 31 other entries are in use and a scan finds a free one unless another thread
    // claims it first; then the scan starts again.
    for (;;) {
        for (auto& holder : m_holders) {
            uint32_t expected = 0;
            if (holder.load(std::memory_order_relaxed) == 0 &&
                holder.compare_exchange_strong(expected, threadId, std::memory_order_acq_rel))
                return;
        }
    }
}

bool RwMutex::releaseHolder(uint32_t threadId)
{
    // Only the thread itself writes its id into an entry or clears it, so a plain load finds the entry and a store
    // frees it: no locked operation on the entries other readers hold (which would also stall on their cache lines).
    for (auto& holder : m_holders) {
        if (holder.load(std::memory_order_relaxed) == threadId) {
            holder.store(0, std::memory_order_release);
            return true;
        }
    }
    return false;
}

void RwMutex::acquireAllCounts()
{
    for (int i = 0; i < maxReaders; ++i)
        m_counts.acquire();
}

void RwMutex::lockRead()
{
    const uint32_t self = CriticalSection::currentThreadId();
    checkRecursion(self);
    m_counts.acquire();
    claimHolder(self);
}

void RwMutex::unlockRead()
{
    // Releasing a count that was never taken would break the 32-count limit for everyone.
    const bool held = releaseHolder(CriticalSection::currentThreadId());
    assert(held && "RwMutex::unlockRead without a lock");
    if (held)
        m_counts.release();
}

void RwMutex::lockWrite()
{
    const uint32_t self = CriticalSection::currentThreadId();
    checkRecursion(self);
    m_writers.enter();
    acquireAllCounts();
    claimHolder(self);
}

void RwMutex::unlockWrite()
{
    const bool writer = m_writers.isHeldByCurrentThread() && releaseHolder(CriticalSection::currentThreadId());
    assert(writer && "RwMutex::unlockWrite without the write lock");
    if (!writer)
        return;
    m_counts.release(maxReaders);
    m_writers.leave();
}

void RwMutex::upgradeToWrite()
{
    const uint32_t self = CriticalSection::currentThreadId();
    // The writer upgrading again would wait for its own counts forever.
    if (m_writers.isHeldByCurrentThread())
        throw RwMutexRecursiveLockException(self);
    if (!releaseHolder(self))
        throw InternalException(String(L"RwMutex::upgradeToWrite without a read lock"));
    m_counts.release();
    m_writers.enter();
    acquireAllCounts();
    claimHolder(self);
}

} // namespace quor
