#include "core/threads/Thread.h"

#include "core/text/String.h"
#include "platform/crash/CrashReporter.h"

#include <pthread.h>

#include <cassert>
#include <string>
#include <system_error>

namespace quor {
namespace {

std::atomic<Thread::ThreadDataRelease> s_threadDataRelease{nullptr};

// The longest prefix of a UTF-8 text that fits in maxBytes without splitting a character.
std::string utf8Prefix(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    size_t end = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the character that would be cut.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace

Thread::~Thread()
{
    clearRunning();
    join();
}

void Thread::start()
{
    if (m_running.exchange(false, std::memory_order_acq_rel))
        onStop();
    join();

    std::lock_guard<std::mutex> lock(m_threadMutex);
    m_running.store(true, std::memory_order_release);
    try {
        m_thread = std::thread(&Thread::threadProcedure, this);
    } catch (const std::system_error&) {
        // Nothing runs, so the flag must not claim otherwise.
        m_running.store(false, std::memory_order_release);
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
}

void Thread::stop()
{
    requestStop();
    join();
}

void Thread::requestStop()
{
    clearRunning();
    onStop();
}

void Thread::join()
{
    std::lock_guard<std::mutex> lock(m_threadMutex);
    if (!m_thread.joinable())
        return;
    m_thread.join();
    m_thread = std::thread();
    clearRunning();
}

void Thread::setName(const String& name)
{
    const std::string utf8 = utf8Prefix(std::string(name.utf8_str()), 15);
    pthread_setname_np(pthread_self(), utf8.c_str());
}

void Thread::setThreadDataRelease(ThreadDataRelease release) noexcept
{
    s_threadDataRelease.store(release, std::memory_order_release);
}

void Thread::threadProcedure(Thread* self)
{
    platform::CrashReporter::installIntoCurrentThread();
    // An exception escaping the body is not caught here: it ends the process through the crash handler.
    self->run();
    self->clearRunning();
    if (ThreadDataRelease release = s_threadDataRelease.load(std::memory_order_acquire))
        release();
    platform::CrashReporter::uninstallFromCurrentThread();
}

// ---- RunnableThread ----

RunnableThread::~RunnableThread()
{
    dropJobs();
    clearRunning();
    onStop();
    join();
    waitIdle();
    dropJobs();
}

void RunnableThread::start()
{
    // The work loop runs while accepting is 1, so it is set again only once the previous loop has been joined.
    if (isRunning())
        requestStop();
    join();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_accepting.store(1);
    }
    Thread::start();
}

void RunnableThread::enqueue(Job* job)
{
    assert(job);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_spareNodes.empty()) {
            m_jobs.push_back(job);
        } else {
            m_spareNodes.front() = job;
            m_jobs.splice(m_jobs.end(), m_spareNodes, m_spareNodes.begin());
        }
    }
    // All waiters: waitIdle() callers share the condition with the work loop.
    m_condition.notify_all();
}

void RunnableThread::clear()
{
    dropJobs();
}

void RunnableThread::dropJobs()
{
    std::list<Job*> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropped.swap(m_jobs);
    }
    for (Job* job : dropped)
        if (job->autoDelete())
            delete job;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_spareNodes.splice(m_spareNodes.end(), dropped);
}

void RunnableThread::waitIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_condition.wait(lock, [this] { return m_active.load() == 0; });
}

void RunnableThread::onStop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_accepting.store(0);
    }
    m_condition.notify_all();
}

void RunnableThread::run()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_active.fetch_add(1);
    }
    while (m_accepting.load() == 1) {
        Job* job = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_accepting.load() == 1 && m_jobs.empty())
                m_condition.wait(lock);
            if (m_accepting.load() == 1 && !m_jobs.empty()) {
                job = m_jobs.front();
                m_spareNodes.splice(m_spareNodes.begin(), m_jobs, m_jobs.begin());
            }
        }
        if (!job)
            continue;
        Executor* executor = job->executor().get();
        if (executor && executor->accepts(*job))
            executor->execute(*job);
        else
            job->run();
        if (job->autoDelete())
            delete job;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_active.fetch_sub(1);
    }
    m_condition.notify_all();
}

} // namespace quor
