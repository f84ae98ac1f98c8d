// The re-entrant lock of a log file, shared by the file and its collaborators, with its one condition variable.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace zel {

// The file's re-entrant lock with its one condition variable. The owner thread and the depth are kept so that a
// wait gives up every level the waiting thread holds and takes them back afterwards.
class LogFileLock {
public:
    class Guard {
    public:
        explicit Guard(LogFileLock& lock) : m_lock(lock) { m_lock.enter(); }
        ~Guard() { m_lock.leave(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        LogFileLock& m_lock;
    };

    void enter();
    void leave();
    bool isHeldByCurrentThread() const;
    int32_t depth() const { return m_depth; }
    // Waits (the caller holds the lock) until woken or until the time-out passes; answers false on a time-out.
    bool wait();
    bool waitFor(std::chrono::milliseconds timeout);
    // Wakes every waiter (any thread, with or without the lock).
    void wakeAll() { m_condition.notify_all(); }

private:
    template <class WaitFunction> bool waitReleasing(WaitFunction&& waitFunction);

    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::atomic<uint32_t> m_owner{0};
    int32_t m_depth = 0;
};

} // namespace zel
