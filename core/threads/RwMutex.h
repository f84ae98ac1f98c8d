// Reader/writer mutex: up to 32 threads read a shared structure at once while a writer gets it alone.
//
// A thread that locks the mutex again while it already holds it (as reader or writer) gets a
// RwMutexRecursiveLockException instead of a deadlock. There is no writer priority: a writer takes the 32 reader
// counts one by one and waits for the readers that got in before it.
#pragma once

#include "core/diag/Exception.h"
#include "core/threads/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <semaphore>

namespace quor {

// Raised when a thread locks a RwMutex it already holds: "Recursive lock of RwMutex in thread 0x0000ABCD".
class RwMutexRecursiveLockException : public Exception {
public:
    explicit RwMutexRecursiveLockException(uint32_t threadId);
    uint32_t threadId() const noexcept { return m_threadId; }

private:
    uint32_t m_threadId;
};

class RwMutex {
public:
    static constexpr int maxReaders = 32;

    RwMutex() = default;
    RwMutex(const RwMutex&) = delete;
    RwMutex& operator=(const RwMutex&) = delete;

    // Takes one of the 32 reader counts (waiting while all are taken).
    void lockRead();
    void unlockRead();
    // Enters the writers' section and takes all 32 counts, one at a time.
    void lockWrite();
    void unlockWrite();
    // Turns the calling thread's read lock into a write lock. The read lock is given up before the write lock is
    // taken, so another writer may run in between: callers re-check what they read.
    void upgradeToWrite();

    // The writers' section: its owner and depth are the writing thread's id and nesting depth.
    const CriticalSection& writers() const noexcept { return m_writers; }

    // Holds a read lock for its lifetime.
    class ReadGuard {
    public:
        explicit ReadGuard(RwMutex& mutex) : m_mutex(mutex) { m_mutex.lockRead(); }
        ~ReadGuard() { m_mutex.unlockRead(); }
        ReadGuard(const ReadGuard&) = delete;
        ReadGuard& operator=(const ReadGuard&) = delete;

    private:
        RwMutex& m_mutex;
    };

    // Holds a write lock for its lifetime.
    class WriteGuard {
    public:
        explicit WriteGuard(RwMutex& mutex) : m_mutex(mutex) { m_mutex.lockWrite(); }
        ~WriteGuard() { m_mutex.unlockWrite(); }
        WriteGuard(const WriteGuard&) = delete;
        WriteGuard& operator=(const WriteGuard&) = delete;

    private:
        RwMutex& m_mutex;
    };

    // Holds a read or a write lock and unlocks according to its mode, which upgrade() turns from read to write.
    class Guard {
    public:
        enum class Mode { Read, Write };

        Guard(RwMutex& mutex, Mode mode) : m_mutex(mutex), m_mode(mode)
        {
            if (m_mode == Mode::Write)
                m_mutex.lockWrite();
            else
                m_mutex.lockRead();
        }
        ~Guard()
        {
            if (m_mode == Mode::Write)
                m_mutex.unlockWrite();
            else
                m_mutex.unlockRead();
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

        // Upgrades a read lock to a write lock (nothing when already writing).
        void upgrade()
        {
            if (m_mode == Mode::Read) {
                m_mutex.upgradeToWrite();
                m_mode = Mode::Write;
            }
        }
        Mode mode() const noexcept { return m_mode; }

    private:
        RwMutex& m_mutex;
        Mode m_mode;
    };

private:
    // Throws RwMutexRecursiveLockException when the thread already holds the mutex.
    void checkRecursion(uint32_t threadId) const;
    void claimHolder(uint32_t threadId);
    // Clears the thread's entry; answers whether it had one.
    bool releaseHolder(uint32_t threadId);
    void acquireAllCounts();

    std::counting_semaphore<maxReaders> m_counts{maxReaders}; // one count per reader; a writer holds all of them
    CriticalSection m_writers;                                // serialises writers and upgrades
    std::atomic<uint32_t> m_holders[maxReaders] = {};         // ids of the threads holding the lock; 0 = free
};

} // namespace quor
