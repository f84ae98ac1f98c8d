#include "core/threads/Thread.h"
#include "core/text/String.h"
#include "core/threads/FolderSizeThread.h"
#include "platform/crash/CrashReporter.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
constexpr auto deadlockGuard = 10s; // only guards against a hang; never a timing expectation

// A body that waits until it is told to stop, recording what it saw.
class WaitingThread : public quor::Thread {
public:
    ~WaitingThread() override { stop(); }

    std::atomic<int> runs{0};
    std::atomic<int> stops{0};
    std::atomic<bool> started{false};
    std::string name;
    quor::String nameToSet = L"Test Thread";

protected:
    void run() override
    {
        quor::Thread::setName(nameToSet);
        char buffer[64] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        name = buffer;
        ++runs;
        std::unique_lock<std::mutex> lock(m_mutex);
        started = true;
        m_condition.notify_all();
        m_condition.wait(lock, [this] { return !isRunning(); });
    }
    void onStop() override
    {
        ++stops;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_condition.notify_all();
    }

public:
    bool waitStarted()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_condition.wait_for(lock, deadlockGuard, [this] { return started.load(); });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
};

TEST(ThreadTest, StartStopAndRestart)
{
    WaitingThread thread;
    EXPECT_FALSE(thread.isRunning());
    thread.stop(); // never started: returns at once
    EXPECT_FALSE(thread.isRunning());
    const int stopsBefore = thread.stops;

    thread.start();
    ASSERT_TRUE(thread.waitStarted());
    EXPECT_TRUE(thread.isRunning());

    // A second start stops (calling onStop) and joins the first run before starting another.
    thread.started = false;
    thread.start();
    ASSERT_TRUE(thread.waitStarted());
    EXPECT_EQ(thread.runs, 2);
    EXPECT_EQ(thread.stops, stopsBefore + 1);
    EXPECT_TRUE(thread.isRunning());

    thread.stop();
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(thread.stops, stopsBefore + 2);
    thread.join(); // nothing left to join
}

TEST(ThreadTest, NamesAreCutToFifteenBytesAtCharacterBoundaries)
{
    const struct {
        const wchar_t* name;
        const char* expected;
    } cases[] = {
        {L"LogFile Thread", "LogFile Thread"},
        {L"Global Layer Thread", "Global Layer Th"},
        {L"123456789012345", "123456789012345"},
        // A two-byte character is not split at the fifteenth byte.
        {L"12345678901234\u00e4x", "12345678901234"},
        {L"\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4",
         "\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4"},
    };
    for (const auto& c : cases) {
        WaitingThread thread;
        thread.nameToSet = c.name;
        thread.start();
        ASSERT_TRUE(thread.waitStarted());
        thread.stop();
        EXPECT_EQ(thread.name, c.expected) << quor::String(c.name).utf8_str().data();
    }
}

// What the thread procedure does around the body, in order, seen from the thread itself.
std::mutex s_traceMutex;
std::vector<std::string> s_trace;
void trace(const std::string& step)
{
    std::lock_guard<std::mutex> lock(s_traceMutex);
    s_trace.push_back(step);
}

class TracingThread : public quor::Thread {
public:
    ~TracingThread() override { stop(); }
    std::atomic<bool> runningSeenByRelease{true};

protected:
    void run() override { trace("run"); }
};

TracingThread* s_tracingThread = nullptr;

TEST(ThreadTest, BodyRunsBetweenCrashReporterRegistrationAndDataRelease)
{
    quor::platform::CrashReporter::setHooks({[] {
                                                 trace("install");
                                                 return true;
                                             },
                                             [] { trace("uninstall"); }});
    quor::Thread::setThreadDataRelease([] {
        trace("release");
        s_tracingThread->runningSeenByRelease = s_tracingThread->isRunning();
    });
    {
        std::lock_guard<std::mutex> lock(s_traceMutex);
        s_trace.clear();
    }

    TracingThread thread;
    s_tracingThread = &thread;
    thread.start();
    thread.join();

    quor::platform::CrashReporter::setHooks({});
    quor::Thread::setThreadDataRelease(nullptr);
    s_tracingThread = nullptr;

    EXPECT_EQ(s_trace, (std::vector<std::string>{"install", "run", "release", "uninstall"}));
    EXPECT_FALSE(thread.runningSeenByRelease); // the flag is cleared as soon as the body returns
    EXPECT_FALSE(thread.isRunning());
}

// ---- RunnableThread ----

std::atomic<int> s_jobsAlive{0};

class RecordingJob : public quor::RunnableThread::Job {
public:
    RecordingJob(std::vector<int>& log, int id, bool autoDelete = true) : Job(autoDelete), m_log(log), m_id(id)
    {
        ++s_jobsAlive;
    }
    ~RecordingJob() override { --s_jobsAlive; }
    void run() override { m_log.push_back(m_id); }

private:
    std::vector<int>& m_log;
    int m_id;
};

// Blocks the work loop until released, so that jobs queue up behind it.
class GateJob : public quor::RunnableThread::Job {
public:
    GateJob() : Job(false) {}
    void run() override
    {
        entered.set_value();
        released.get_future().wait();
    }
    std::promise<void> entered;
    std::promise<void> released;
};

class SignalJob : public quor::RunnableThread::Job {
public:
    explicit SignalJob(std::promise<void>& done) : Job(true), m_done(done) {}
    void run() override { m_done.set_value(); }

private:
    std::promise<void>& m_done;
};

TEST(RunnableThreadTest, RunsJobsOldestFirstAndDeletesAutoDeleteJobs)
{
    std::vector<int> log;
    RecordingJob kept(log, 99, false);
    {
        quor::RunnableThread worker;
        for (int id = 1; id <= 5; ++id)
            worker.enqueue(new RecordingJob(log, id));
        worker.enqueue(&kept);
        std::promise<void> done;
        worker.enqueue(new SignalJob(done));
        worker.start(); // jobs queued before the start run too
        ASSERT_EQ(done.get_future().wait_for(deadlockGuard), std::future_status::ready);
        worker.stop();
    }
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4, 5, 99}));
    EXPECT_EQ(s_jobsAlive, 1); // only the caller-owned job
}

TEST(RunnableThreadTest, ExecutorRunsTheJobsItAccepts)
{
    struct Executor : quor::RunnableThread::Executor {
        std::vector<int> executed;
        bool accepts(quor::RunnableThread::Job& job) override { return acceptAll; }
        void execute(quor::RunnableThread::Job& job) override { executed.push_back(int(executed.size())); }
        bool acceptAll = true;
    };
    auto executor = std::make_shared<Executor>();
    std::vector<int> log;
    quor::RunnableThread worker;
    worker.start();

    auto* accepted = new RecordingJob(log, 1);
    accepted->setExecutor(executor);
    worker.enqueue(accepted);
    std::promise<void> first;
    worker.enqueue(new SignalJob(first));
    ASSERT_EQ(first.get_future().wait_for(deadlockGuard), std::future_status::ready);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(executor->executed.size(), 1u);

    executor->acceptAll = false;
    auto* refused = new RecordingJob(log, 2);
    refused->setExecutor(executor);
    worker.enqueue(refused);
    std::promise<void> second;
    worker.enqueue(new SignalJob(second));
    ASSERT_EQ(second.get_future().wait_for(deadlockGuard), std::future_status::ready);
    EXPECT_EQ(log, std::vector<int>{2});
    EXPECT_EQ(executor->executed.size(), 1u);
    worker.stop();
    EXPECT_EQ(s_jobsAlive, 0);
}

TEST(RunnableThreadTest, ClearAndDestructionDropWaitingJobs)
{
    std::vector<int> log;
    GateJob gate;
    {
        quor::RunnableThread worker;
        worker.start();
        worker.enqueue(&gate);
        gate.entered.get_future().wait();
        worker.enqueue(new RecordingJob(log, 1));
        worker.enqueue(new RecordingJob(log, 2));
        worker.clear(); // the running gate job is not affected
        EXPECT_EQ(s_jobsAlive, 0);

        worker.enqueue(new RecordingJob(log, 3)); // still waiting when the worker is destroyed
        gate.released.set_value();
    }
    // Job 3 either ran before the destructor stopped the loop or was dropped; either way nothing is left alive.
    EXPECT_TRUE(log.empty() || log == std::vector<int>{3});
    EXPECT_EQ(s_jobsAlive, 0);
}

TEST(RunnableThreadTest, RestartContinuesWithTheWaitingJobs)
{
    std::vector<int> log;
    quor::RunnableThread worker;
    worker.start();
    worker.stop();
    worker.waitIdle();
    worker.enqueue(new RecordingJob(log, 1));
    std::promise<void> done;
    worker.enqueue(new SignalJob(done));
    worker.start();
    ASSERT_EQ(done.get_future().wait_for(deadlockGuard), std::future_status::ready);
    worker.stop();
    EXPECT_EQ(log, std::vector<int>{1});
}

// ---- FolderSizeThread ----

// A tick the test moves by hand: each read advances it by `step` milliseconds.
class SteppingTicks : public quor::TickSource {
public:
    explicit SteppingTicks(uint32_t step) : m_step(step) {}
    uint32_t tickMs() override { return m_tick.fetch_add(m_step); }
    uint32_t timeOfDayMs() override { return 0; }

private:
    uint32_t m_step;
    std::atomic<uint32_t> m_tick{0};
};

void writeFile(const std::filesystem::path& path, size_t bytes)
{
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

// Collects the reports of a FolderSizeThread (emitted on its worker thread).
struct ReportLog {
    std::mutex mutex;
    std::condition_variable condition;
    std::vector<quor::FolderSizeInfo> reports;

    void add(const quor::FolderSizeInfo& info)
    {
        std::lock_guard<std::mutex> lock(mutex);
        reports.push_back(info);
        condition.notify_all();
    }
    bool waitFor(const quor::String& folder, int64_t files)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return condition.wait_for(lock, deadlockGuard, [&] {
            return !reports.empty() && reports.back().folder == folder && reports.back().fileCount == files;
        });
    }
};

TEST(FolderSizeThreadTest, SumsAllFilesBelowTheFolder)
{
    const auto root = quor::test::makeTempFolder("size");
    std::filesystem::create_directories(root / "a" / "b");
    writeFile(root / "one", 10);
    writeFile(root / ".hidden", 5);
    writeFile(root / "a" / "two", 100);
    writeFile(root / "a" / "b" / "three", 1000);
    writeFile(root / "a" / "b" / "empty", 0);
    std::filesystem::create_directory_symlink(root / "a", root / "loop"); // not followed

    SteppingTicks ticks(0); // no progress reports: only the final one
    ReportLog log;
    quor::FolderSizeThread thread(ticks);
    thread.sizeChanged.connect([&](const quor::FolderSizeInfo& info) { log.add(info); });
    thread.start();
    const quor::String folder = quor::String::fromMultiByte(65001, root.string());
    thread.request(folder);
    ASSERT_TRUE(log.waitFor(folder, 5));
    thread.stop();

    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports.back().totalBytes, 1115u);

    // A folder that does not exist reports nothing found.
    thread.start();
    const quor::String missing = folder + L"/missing";
    thread.request(missing);
    ASSERT_TRUE(log.waitFor(missing, 0));
    EXPECT_EQ(log.reports.back().totalBytes, 0u);
}

TEST(FolderSizeThreadTest, NewRequestEndsTheRunningComputationAtItsNextReport)
{
    const auto first = quor::test::makeTempFolder("big");
    const auto second = quor::test::makeTempFolder("small");
    for (int i = 0; i < 6; ++i)
        writeFile(first / std::to_string(i), 1);
    writeFile(second / "x", 7);
    writeFile(second / "y", 8);
    auto toString = [](const std::filesystem::path& p) { return quor::String::fromMultiByte(65001, p.string()); };
    const quor::String firstFolder = toString(first);
    const quor::String secondFolder = toString(second);

    SteppingTicks ticks(500); // every file counted passes the 0.4 s mark
    ReportLog log;
    quor::FolderSizeThread thread(ticks);
    thread.sizeChanged.connect([&](const quor::FolderSizeInfo& info) {
        if (info.folder == firstFolder && info.fileCount == 1)
            thread.request(secondFolder);
        log.add(info);
    });
    thread.start();
    thread.request(firstFolder);
    ASSERT_TRUE(log.waitFor(secondFolder, 2));
    thread.stop();

    int firstReports = 0;
    for (const auto& report : log.reports)
        firstReports += report.folder == firstFolder;
    EXPECT_EQ(firstReports, 1);
    EXPECT_EQ(log.reports.back().totalBytes, 15u);
}

} // namespace
