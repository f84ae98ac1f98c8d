#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace quor {

// The system's re-entrant lock: the holding thread may enter again; it records the holding thread's id and its
// nesting depth. Always taken through the scoped CriticalSection::Lock.
class CriticalSection {
public:
    // Enters the section on construction and leaves it on destruction, also when an exception passes.
    class Lock {
    public:
        explicit Lock(CriticalSection& section) : m_section(section) { m_section.enter(); }
        ~Lock() { m_section.leave(); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        CriticalSection& m_section;
    };

    CriticalSection() = default;
    ~CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // Waits while another thread holds the section, then adds one to the depth and records the caller as owner.
    void enter();
    // Subtracts one from the depth (clearing the owner at 0) and leaves the section.
    void leave();

    // Id of the thread inside (its kernel thread id), 0 when none.
    uint32_t ownerThread() const { return m_ownerThread.load(std::memory_order_relaxed); }
    // Nesting depth of the holding thread.
    int32_t depth() const { return m_depth.load(std::memory_order_relaxed); }
    // True when the calling thread holds the section.
    bool isHeldByCurrentThread() const { return ownerThread() == currentThreadId(); }

    // The calling thread's kernel thread id (never 0).
    static uint32_t currentThreadId();

private:
    std::recursive_mutex m_section;
    std::atomic<uint32_t> m_ownerThread{0};
    std::atomic<int32_t> m_depth{0};
};

} // namespace quor
