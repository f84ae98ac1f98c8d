#include "core/threads/CriticalSection.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace quor {

void CriticalSection::enter()
{
    m_section.lock();
    m_depth.store(m_depth.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    m_ownerThread.store(currentThreadId(), std::memory_order_relaxed);
}

void CriticalSection::leave()
{
    const int32_t depth = m_depth.load(std::memory_order_relaxed) - 1;
    m_depth.store(depth, std::memory_order_relaxed);
    if (depth == 0)
        m_ownerThread.store(0, std::memory_order_relaxed);
    m_section.unlock();
}

uint32_t CriticalSection::currentThreadId()
{
    thread_local const uint32_t id = static_cast<uint32_t>(::syscall(SYS_gettid));
    return id;
}

} // namespace quor
