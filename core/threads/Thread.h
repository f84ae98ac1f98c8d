// Worker threads: the base of every worker thread of the system and the core's job-queue thread.
//
// A quor::Thread wraps one operating-system thread with a start/stop/join protocol and a running flag that the
// body polls. Its body runs between the crash reporter's per-thread install and uninstall, and other subsystems'
// per-thread data is released on the thread right after the body returns. Owners stop and join a thread before
// destroying it.
#pragma once

#include "core/objects/GuardedObject.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace quor {

class String;

// Base of every worker thread: one operating-system thread, restartable, with a running flag the body loops on.
class Thread : public GuardedObject {
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    // Clears the running flag and joins; it does not call onStop(), so a derived class whose body waits must wake
    // it (or its owner must stop it) before this runs.
    ~Thread() override;

    // Stops and joins a previous run (calling onStop() if it was still running), sets the running flag and starts
    // a new thread that runs run(). Throws std::system_error (resource_unavailable_try_again) when the system
    // refuses to create the thread; the running flag is then cleared.
    virtual void start();
    // Clears the running flag, calls onStop(), then joins.
    void stop();
    // The same as stop(): clears the running flag, calls onStop() and waits for the body to return.
    void stopAndJoin() { stop(); }
    // Clears the running flag and calls onStop() without waiting.
    void requestStop();
    // Waits for the thread to finish and releases it; clears the running flag. Nothing happens without a thread.
    void join();
    // The running flag: set by start(), cleared by stop(), requestStop(), join() and when run() returns.
    bool isRunning() const noexcept { return m_running.load(std::memory_order_acquire); }

    // Names the calling thread for debuggers and system tools; the name is cut to the 15 bytes of UTF-8 the
    // system keeps, at a character boundary. Thread bodies call it first.
    static void setName(const String& name);

    // The function that frees the calling thread's per-thread data held by other subsystems (the maths
    // evaluation state); every worker thread calls it on itself right after its body returns. Null = nothing.
    using ThreadDataRelease = void (*)();
    static void setThreadDataRelease(ThreadDataRelease release) noexcept;

protected:
    // The thread body.
    virtual void run() = 0;
    // Wakes a body that waits, so that it notices the cleared running flag; nothing by default.
    virtual void onStop() {}

    // Clears the running flag only (for stop sequences that wake the body under their own lock).
    void clearRunning() noexcept { m_running.store(false, std::memory_order_release); }

private:
    static void threadProcedure(Thread* self);

    std::mutex m_threadMutex; // serialises start and join of the thread record
    std::thread m_thread;     // not joinable before the first start and after join
    std::atomic<bool> m_running{false};
};

// A worker thread that runs queued jobs one at a time, oldest first.
class RunnableThread : public Thread {
public:
    class Job;

    // Runs jobs on behalf of the queue when it accepts them (for example on another context).
    class Executor {
    public:
        virtual ~Executor() = default;
        virtual bool accepts(Job& job) = 0;
        virtual void execute(Job& job) = 0;
    };

    // One unit of work. An auto-delete job is deleted by the queue after it ran or when it is dropped; otherwise
    // the caller owns it and must keep it alive until it has run or was dropped.
    class Job {
    public:
        explicit Job(bool autoDelete = true) : m_autoDelete(autoDelete) {}
        virtual ~Job() = default;
        virtual void run() = 0;

        bool autoDelete() const noexcept { return m_autoDelete; }
        void setAutoDelete(bool autoDelete) noexcept { m_autoDelete = autoDelete; }
        const std::shared_ptr<Executor>& executor() const noexcept { return m_executor; }
        void setExecutor(std::shared_ptr<Executor> executor) { m_executor = std::move(executor); }

    private:
        bool m_autoDelete;
        std::shared_ptr<Executor> m_executor;
    };

    RunnableThread() = default;
    // Drops the waiting jobs, stops the work loop and joins.
    ~RunnableThread() override;

    void start() override;

    // Appends a job to the queue (not null); it runs after the jobs already waiting.
    void enqueue(Job* job);
    // Drops every waiting job (deleting the auto-delete ones); a job already running is not affected.
    void clear();
    // Waits until no thread is inside the work loop.
    void waitIdle();

protected:
    void run() override;
    void onStop() override;

private:
    void dropJobs();

    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::list<Job*> m_jobs;       // waiting jobs, oldest first
    std::list<Job*> m_spareNodes; // list nodes kept for reuse
    std::atomic<int32_t> m_accepting{0};
    std::atomic<int32_t> m_active{0};
};

} // namespace quor
