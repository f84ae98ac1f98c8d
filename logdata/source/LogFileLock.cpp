#include "logdata/source/LogFileLock.h"

#include "core/threads/CriticalSection.h"

namespace zel {

void LogFileLock::enter()
{
    const uint32_t self = quor::CriticalSection::currentThreadId();
    if (m_owner.load(std::memory_order_relaxed) == self) {
        ++m_depth;
        return;
    }
    m_mutex.lock();
    m_owner.store(self, std::memory_order_relaxed);
    m_depth = 1;
}

void LogFileLock::leave()
{
    if (--m_depth == 0) {
        m_owner.store(0, std::memory_order_relaxed);
        m_mutex.unlock();
    }
}

bool LogFileLock::isHeldByCurrentThread() const
{
    return m_owner.load(std::memory_order_relaxed) == quor::CriticalSection::currentThreadId();
}

template <class WaitFunction> bool LogFileLock::waitReleasing(WaitFunction&& waitFunction)
{
    const uint32_t self = m_owner.load(std::memory_order_relaxed);
    const int32_t depth = m_depth;
    m_depth = 0;
    m_owner.store(0, std::memory_order_relaxed);
    std::unique_lock<std::mutex> lock(m_mutex, std::adopt_lock);
    const bool woken = waitFunction(lock);
    lock.release();
    m_owner.store(self, std::memory_order_relaxed);
    m_depth = depth;
    return woken;
}

bool LogFileLock::wait()
{
    return waitReleasing([this](std::unique_lock<std::mutex>& lock) {
        m_condition.wait(lock);
        return true;
    });
}

bool LogFileLock::waitFor(std::chrono::milliseconds timeout)
{
    return waitReleasing([this, timeout](std::unique_lock<std::mutex>& lock) {
        return m_condition.wait_for(lock, timeout) == std::cv_status::no_timeout;
    });
}

} // namespace zel
