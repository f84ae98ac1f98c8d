// The loading and worker thread of a log file: it loads the file (type detection, the choice and opening of the
// data source, the first computations) and then stays as the file's worker, one pass at a time, until it is told
// to stop.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "core/objects/RCPtr.h"
#include "core/text/String.h"

namespace zel {

class LogDataSource;
class LogFileImpl;

class LogFileThread {
public:
    // How long an idle worker sleeps before it looks again without being woken.
    static constexpr std::chrono::milliseconds kWorkerWait{2000};

    explicit LogFileThread(LogFileImpl& file);
    // The owner stops and joins the thread first.
    ~LogFileThread();
    LogFileThread(const LogFileThread&) = delete;
    LogFileThread& operator=(const LogFileThread&) = delete;

    // Starts the thread. Throws quor::Exception "LogFile thread is already running" while a thread exists (until
    // join, also after its body ended).
    void start();
    // Clears the running flag, wakes the worker and aborts the attached source and the one being opened.
    void stop();
    void join();
    // Whether a thread exists (the file's lock held).
    bool exists() const { return bool(m_thread); }
    bool isRunning() const { return m_running.load(std::memory_order_acquire); }
    // Whether the last worker pass did work (or left limits pending).
    bool busyPass() const { return m_busyPass.load(std::memory_order_acquire); }
    // A background load runs under a lowered scheduling policy until the file is loaded.
    void setBackgroundLoading(bool background) { m_backgroundLoading = background; }
    // The system id of the thread once it has started (0 before), for diagnostics and tests.
    int systemThreadId() const { return m_systemThreadId.load(std::memory_order_acquire); }

private:
    void run();
    bool load();
    void workStep();
    bool syncMainThreadGrantAccess(void* acl, const quor::String& path, const quor::String& right);

    LogFileImpl& m_file;
    std::unique_ptr<std::thread> m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_busyPass{false};
    std::atomic<bool> m_backgroundLoading{false};
    std::atomic<int> m_systemThreadId{0};
    quor::RCPtr<LogDataSource> m_loadingSource; // the source being opened, so that stop can abort it (file's lock)
};

} // namespace zel
