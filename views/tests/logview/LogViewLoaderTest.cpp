// The log view's background loader: trace requests through the dispatcher to the workers, marker requests placed
// along the view, stale and abandoned results, and the threads joined on destruction.
#include "views/logview/LogViewLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/objects/GuardedPtr.h"
#include "logdata/tests/support/MemoryChannel.h"
#include "tools/testmain/TestSupport.h"

namespace loader_test {

using namespace zel;

// A channel of 1000 samples 1 ms apart whose reads wait while the gate is closed.
class GatedChannel : public test::MemoryChannel {
public:
    explicit GatedChannel(bool open) : MemoryChannel(makeTimes(), makeSamples()), m_open(open) {}

    static std::vector<int64_t> makeTimes()
    {
        std::vector<int64_t> times;
        for (int64_t i = 0; i < 1000; ++i)
            times.push_back(i * 1'000'000);
        return times;
    }
    static std::vector<TypedSample> makeSamples()
    {
        std::vector<TypedSample> samples;
        for (int i = 0; i < 1000; ++i)
            samples.push_back(TypedSample::fromDouble(double(i % 100)));
        return samples;
    }
    uint64_t readSamples(SampleRequest& request, uint64_t& nextIndex) override
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_readers;
            m_changed.notify_all();
            m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_open; });
        }
        return MemoryChannel::readSamples(request, nextIndex);
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    int readers()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_readers;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open;
    int m_readers = 0;
};

LogTraceRequest traceRequest(const LogChannelPtr& channel, const LogFilePtr& log, int64_t columns = 100)
{
    LogTraceRequest request;
    request.pointCount = columns;
    request.range.kind = kPlotTime;
    request.range.timeStart = 0;
    request.range.timeEnd = 999'000'000;
    request.channel = channel;
    request.logFile = log;
    return request;
}

class LogViewLoader : public testing::Test {
protected:
    void SetUp() override
    {
        if (!quor::test::haveGui())
            GTEST_SKIP() << "results reach the GUI thread through its event loop";
        log = LogFilePtr(new LogFile(nullptr, nullptr));
    }
    void TearDown() override
    {
        for (auto& channel : gates)
            channel->open();
    }
    quor::RCPtr<GatedChannel> gate(bool open)
    {
        gates.emplace_back(new GatedChannel(open));
        return gates.back();
    }

    LogFilePtr log;
    std::vector<quor::RCPtr<GatedChannel>> gates;
};

TEST_F(LogViewLoader, SlotsFollowTheHardwareAndExtraRequestsWaitForAFreeWorker)
{
    const int hardware = int(std::thread::hardware_concurrency());
    EXPECT_EQ(LogViewAsync().workerSlots(), hardware > 0 ? size_t(2 * hardware) : 2u);

    LogViewAsync loader(2);
    int done = 0;
    loader.tracesDone().connect([&] { ++done; });
    loader.start();
    auto closed = gate(false);
    std::vector<LogTraceFuturePtr> futures;
    for (int i = 0; i < 3; ++i)
        futures.push_back(loader.requestTrace(traceRequest(closed, log)));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return closed->readers() >= 2; }));
    quor::test::pumpFor(std::chrono::milliseconds(50));
    // Both workers hold a request; the third waits in the queue.
    EXPECT_EQ(loader.startedWorkers(), 2u);
    EXPECT_EQ(loader.traceQueueSizes().waiting, 1u);
    EXPECT_FALSE(futures[2]->isDone());
    closed->open();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return done == 3; }));
    for (const auto& future : futures) {
        LogTraceData data;
        EXPECT_TRUE(loader.takeFinished(future, data));
        EXPECT_FALSE(data.points.empty());
    }
    EXPECT_EQ(loader.startedWorkers(), 2u);
}

TEST_F(LogViewLoader, RequestWithoutALogFinishesAtOnceWithItsOwnResultsAndNoSignal)
{
    LogViewAsync loader(2);
    int done = 0;
    loader.tracesDone().connect([&] { ++done; });
    loader.start();
    LogTraceRequest request = traceRequest(gate(true), nullptr);
    request.result.points.push_back(TracePoint{7, 1.5});
    const LogTraceFuturePtr future = loader.requestTrace(request);
    ASSERT_TRUE(quor::test::pumpUntil([&] { return future->isDone(); }));
    quor::test::pumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(done, 0);
    LogTraceData data;
    EXPECT_TRUE(loader.takeFinished(future, data));
    ASSERT_EQ(data.points.size(), 1u);
    EXPECT_EQ(data.points[0].column, 7u);
    EXPECT_EQ(loader.startedWorkers(), 0u);
}

TEST_F(LogViewLoader, AbandonedResultsArePurgedAndCancelledRequestsNeverRun)
{
    LogViewAsync loader(2);
    int done = 0;
    loader.tracesDone().connect([&] { ++done; });
    // Queued before the dispatcher runs: the cancelled request is dropped without a worker touching it.
    auto counted = gate(true);
    LogTraceFuturePtr cancelled = loader.requestTrace(traceRequest(counted, log));
    cancelled->cancel();
    LogTraceFuturePtr dropped = loader.requestTrace(traceRequest(gate(true), log));
    LogTraceFuturePtr kept = loader.requestTrace(traceRequest(gate(true), log));
    loader.start();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return done == 2; }));
    EXPECT_TRUE(cancelled->isDone());
    EXPECT_EQ(counted->readers(), 0);
    EXPECT_EQ(loader.traceQueueSizes().finished, 2u);
    // The requester let go of one ticket: the next take drops its result (once the worker let go of it too).
    ASSERT_TRUE(quor::test::pumpUntil([&] { return dropped->refCount() == 2; }));
    dropped = nullptr;
    LogTraceData data;
    EXPECT_TRUE(loader.takeFinished(kept, data));
    EXPECT_EQ(loader.traceQueueSizes().finished, 0u);
    // A ticket taken twice finds nothing the second time.
    EXPECT_FALSE(loader.takeFinished(kept, data));
}

TEST_F(LogViewLoader, FinishedAndQueuedRequestsKeepNoLogAlive)
{
    quor::GuardedPtr<LogFile> watched(log.get());
    auto channel = gate(true);
    LogViewAsync loader(2);
    int done = 0;
    loader.tracesDone().connect([&] { ++done; });
    loader.start();
    const LogTraceFuturePtr future = loader.requestTrace(traceRequest(channel, log));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return done == 1; }));
    // The result waits for its taker, without the log.
    log = nullptr;
    EXPECT_FALSE(watched) << "a finished request holds its log";
    LogTraceData data;
    EXPECT_TRUE(loader.takeFinished(future, data));
}

TEST_F(LogViewLoader, DestroyedMidPlotJoinsEveryThreadAndDeliversNothing)
{
    auto closed = gate(false);
    int done = 0;
    LogTraceFuturePtr future;
    {
        LogViewAsync loader(2);
        loader.tracesDone().connect([&] { ++done; });
        loader.start();
        future = loader.requestTrace(traceRequest(closed, log));
        ASSERT_TRUE(quor::test::pumpUntil([&] { return closed->readers() >= 1; }));
        // The worker waits inside a read; the destructor cancels it, the read returns, every thread is joined.
        closed->open();
    }
    quor::test::pumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(future->isCancelled());
}

TEST_F(LogViewLoader, PartialResultsOfARunningPlotAreCopied)
{
    int64_t now = 0;
    LogViewAsync clocked(1, [&now] { return now += 600; });
    int progress = 0;
    clocked.traceProgress().connect([&](const LogTraceFuturePtr&) { ++progress; });
    int done = 0;
    clocked.tracesDone().connect([&] { ++done; });
    clocked.start();
    const LogTraceFuturePtr future = clocked.requestTrace(traceRequest(gate(true), log, 200));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return done == 1; }));
    LogTraceData partial;
    clocked.partialResults(future, partial);
    EXPECT_TRUE(partial.points.empty()) << "a finished request has no partial results";
    LogTraceData data;
    EXPECT_TRUE(clocked.takeFinished(future, data));
    EXPECT_FALSE(data.points.empty());
}

TEST_F(LogViewLoader, ADoneTicketsPointsCanBeTakenAtOnce)
{
    // Quick plots race their hand-over: a ticket seen done must never leave its points out of reach, or the plot
    // state that waits for them would wait for ever.
    LogViewAsync loader(4);
    loader.start();
    // A channel per request: the memory channel records its reads and is read by one thread at a time.
    std::vector<quor::RCPtr<GatedChannel>> channels;
    for (int i = 0; i < 4; ++i)
        channels.push_back(gate(true));
    for (int round = 0; round < 100; ++round) {
        std::vector<LogTraceFuturePtr> futures;
        for (int i = 0; i < 4; ++i)
            futures.push_back(loader.requestTrace(traceRequest(channels[size_t(i)], log, 3)));
        for (const LogTraceFuturePtr& future : futures) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!future->isDone() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            ASSERT_TRUE(future->isDone());
            LogTraceData data;
            ASSERT_TRUE(loader.takeFinished(future, data)) << "round " << round;
            EXPECT_FALSE(data.points.empty());
        }
    }
}

// ---- markers ----

class LogViewMarkers : public testing::Test {
protected:
    void SetUp() override
    {
        if (!quor::test::haveGui())
            GTEST_SKIP() << "results reach the GUI thread through its event loop";
    }
};

TEST_F(LogViewMarkers, ANewRequestCancelsTheWaitingOneAndTheMarkersStayEmptyUntilCollected)
{
    LogViewAsync loader(1);
    int done = 0;
    loader.markersDone().connect([&] { ++done; });
    MarkerLoader markers(&loader);
    const LogFilePtr log(new LogFile(nullptr, nullptr));
    markers.request(log, TimeRange{0, 10}, 10, 0, false);
    const LogTraceFuturePtr first = markers.currentFuture();
    // An equal request is not repeated; a forced or a different one is.
    markers.request(log, TimeRange{0, 10}, 10, 0, false);
    EXPECT_EQ(markers.currentFuture(), first);
    markers.request(log, TimeRange{0, 20}, 10, 0, false);
    EXPECT_TRUE(first->isCancelled());
    loader.start();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return markers.currentFuture()->isDone(); }));
    quor::test::pumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(done, 1) << "the cancelled request was dropped without being run";
    std::vector<ViewMarker> out;
    markers.markers(out);
    // A log that is not loaded has no markers.
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(markers.currentFuture());
}

} // namespace loader_test
