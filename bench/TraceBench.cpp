// Trace plotting over a log of 10 channels × 10,000,000 samples (half fixed-rate, half irregular): the plotting
// workers against one thread that reads every sample through the channels' block reads into per-column minimum and
// maximum.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>

#include "bench/support/BenchToolkit.h"
#include "core/objects/MessageDelegate.h"
#include "core/objects/MessageDelegateServer.h"
#include "logdata/channels/LogChannel.h"
#include "logdata/source/LogFile.h"
#include "views/logview/LogViewLoader.h"
#include "views/traces/LogTraceAsync.h"
#include "views/traces/TracePlotPool.h"

namespace {

constexpr uint64_t kSamples = 10000000;
constexpr int kChannels = 10;
constexpr int64_t kPeriod = 1000000; // 1 ms
constexpr int64_t kColumns = 2000;

// Samples computed on demand (a log held in memory would take gigabytes): a saw tooth with a slow wave. Irregular
// channels jitter their times by up to a third of the period.
class BenchChannel : public zel::LogChannel {
public:
    BenchChannel(uint64_t count, bool fixed) : LogChannel(makeInfo(count, fixed), nullptr), m_count(count) {}

    static zel::LogChannelInfoPtr makeInfo(uint64_t count, bool fixed)
    {
        zel::LogChannelInfoPtr info = zel::LogChannelInfo::create();
        info->setName(fixed ? L"fixed" : L"irregular");
        info->setRawType(quorcom::Var::Double);
        info->setRate(fixed ? zel::LogRate{zel::LogRate::Periodic, kPeriod, 1000000000}
                            : zel::LogRate{zel::LogRate::Variable, 1, 1});
        info->setSampleCount(int64_t(count));
        return info;
    }
    static double valueAt(uint64_t i) { return double(i % 997) + double((i / 100000) % 50) * 10.0; }
    static int64_t timeOf(uint64_t i) { return int64_t(i) * kPeriod + int64_t((i * 2654435761u) % 300000); }

    uint64_t readSamples(zel::SampleRequest& request, uint64_t& nextIndex) override
    {
        nextIndex = request.start;
        if (request.start >= m_count)
            return 0;
        const uint64_t n = requestLimit(request, m_count - request.start);
        for (uint64_t k = 0; k < n; ++k) {
            const uint64_t i = request.start + k;
            if (request.times && request.timesCapacity)
                request.times[k] = timeOf(i);
            if (request.samples && request.samplesCapacity)
                request.samples[k] = zel::TypedSample::fromDouble(valueAt(i));
        }
        nextIndex = request.start + n;
        return n;
    }
    bool indexAtTime(int64_t time, uint64_t& index) override
    {
        if (time < 0 || m_count == 0)
            return false;
        uint64_t i = std::min<uint64_t>(uint64_t(time / kPeriod), m_count - 1);
        while (i > 0 && timeOf(i) > time)
            --i;
        index = i;
        return timeOf(i) <= time;
    }
    int64_t timeAtIndex(uint64_t index) override { return timeOf(index); }
    bool hasData() override { return m_count > 0; }
    bool onChannelChanged(zel::LogChannel&) override { return false; }
    int64_t duration() override { return int64_t(m_count) * kPeriod; }
    bool sourceRange(int64_t*, int64_t*) override { return false; }
    bool isComputed() override { return false; }

private:
    uint64_t m_count;
};

// The fixed-rate channels' times are index × period; the irregular ones' differ only by the jitter.
int64_t logEnd(uint64_t count)
{
    return int64_t(count) * kPeriod;
}

struct Log {
    std::vector<zel::LogChannelPtr> channels;
};

Log makeLog(uint64_t count, bool withPeak)
{
    Log log;
    for (int c = 0; c < kChannels; ++c) {
        zel::LogChannelPtr channel(new BenchChannel(count, c % 2 == 0));
        if (withPeak) {
            // Peak entries of 1,024 samples, computed from the generated values.
            constexpr uint64_t kInterval = 1024;
            auto peak = std::make_unique<zel::PeakData>();
            peak->samplesPerEntry = kInterval;
            const uint64_t entries = (count + kInterval - 1) / kInterval;
            peak->entries.resize(entries);
            for (uint64_t e = 0; e < entries; ++e) {
                double lo = std::numeric_limits<double>::max(), hi = -lo;
                for (uint64_t i = e * kInterval; i < std::min(count, (e + 1) * kInterval); ++i) {
                    lo = std::min(lo, BenchChannel::valueAt(i));
                    hi = std::max(hi, BenchChannel::valueAt(i));
                }
                peak->entries.writeOne(e, SampleValue::fromFloats(float((lo + hi) / 2), float((hi - lo) / 2)));
            }
            channel->swapPeakData(peak);
        }
        log.channels.push_back(channel);
    }
    return log;
}

const Log& bigLog(bool withPeak)
{
    static const Log plain = makeLog(kSamples, false);
    static const Log peaked = makeLog(kSamples, true);
    return withPeak ? peaked : plain;
}

// One thread, every sample of every channel through readSamples blocks of 2,048, into per-column min and max.
void BM_MinMaxPass(benchmark::State& state)
{
    const Log& log = bigLog(false);
    const int64_t end = logEnd(kSamples);
    std::vector<zel::TypedSample> samples(2048);
    std::vector<int64_t> times(2048);
    std::vector<double> minimum(kColumns), maximum(kColumns);
    for (auto _ : state) {
        for (const zel::LogChannelPtr& channel : log.channels) {
            std::fill(minimum.begin(), minimum.end(), std::numeric_limits<double>::max());
            std::fill(maximum.begin(), maximum.end(), -std::numeric_limits<double>::max());
            const bool fixed = channel->info()->rate().kind == zel::LogRate::Periodic;
            uint64_t start = 0;
            for (;;) {
                zel::SampleRequest request;
                request.start = start;
                request.samples = samples.data();
                request.samplesCapacity = samples.size();
                if (!fixed) {
                    request.times = times.data();
                    request.timesCapacity = times.size();
                }
                request.maxCount = samples.size();
                request.expectedType = quorcom::Var::Double;
                uint64_t next = 0;
                const uint64_t n = channel->readSamples(request, next);
                if (n == 0)
                    break;
                for (uint64_t k = 0; k < n; ++k) {
                    const int64_t t = fixed ? int64_t(start + k) * kPeriod : times[k];
                    const size_t column = size_t(std::min<int64_t>(t * kColumns / end, kColumns - 1));
                    const double v = samples[k].toDouble();
                    minimum[column] = std::min(minimum[column], v);
                    maximum[column] = std::max(maximum[column], v);
                }
                start += n;
            }
            benchmark::DoNotOptimize(minimum.data());
            benchmark::DoNotOptimize(maximum.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSamples) * kChannels);
}
BENCHMARK(BM_MinMaxPass)->Unit(benchmark::kMillisecond)->UseRealTime();

// Collects the final results of a round of requests.
struct Waiter {
    std::mutex mutex;
    std::condition_variable done;
    int finals = 0;
    uint64_t points = 0;
};

// The pool plots 10 traces over [start, start + span], 2,000 columns wide, until all are final.
void plotAll(benchmark::State& state, const Log& log, int64_t start, int64_t span, bool usePeak, size_t workers = 0)
{
    Waiter waiter;
    zel::TracePlotPool pool(
        [&waiter](const zel::LogTraceFuturePtr&, const zel::LogTraceData& data, bool final) {
            if (!final)
                return;
            std::lock_guard<std::mutex> lock(waiter.mutex);
            ++waiter.finals;
            waiter.points += data.points.size();
            waiter.done.notify_all();
        },
        workers);
    const std::vector<int64_t> boundaries = zel::timeBoundaries(start, start + span, kColumns);
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> lock(waiter.mutex);
            waiter.finals = 0;
        }
        for (const zel::LogChannelPtr& channel : log.channels) {
            zel::LogTraceRequest request;
            request.pointCount = kColumns;
            request.boundaryTimes = boundaries;
            request.channel = channel;
            request.usePeakData = usePeak;
            pool.request(std::move(request));
        }
        std::unique_lock<std::mutex> lock(waiter.mutex);
        waiter.done.wait(lock, [&] { return waiter.finals == kChannels; });
    }
    state.counters["points"] = double(waiter.points) / double(state.iterations());
    state.counters["cores"] = double(std::thread::hardware_concurrency());
}

void BM_TracePlot(benchmark::State& state)
{
    const bool usePeak = state.range(0) != 0;
    plotAll(state, bigLog(usePeak), 0, logEnd(kSamples), usePeak);
}
BENCHMARK(BM_TracePlot)->ArgName("peak")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole log on one worker: the worker's cost per sample against the single-thread pass.
void BM_TracePlotOneWorker(benchmark::State& state)
{
    plotAll(state, bigLog(false), 0, logEnd(kSamples), false, 1);
}
BENCHMARK(BM_TracePlotOneWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10,000 samples per trace in view, from sample 500,000 (the same samples in both logs).
constexpr int64_t kZoomStart = 500000 * kPeriod;

void BM_TracePlotZoom(benchmark::State& state)
{
    plotAll(state, bigLog(false), kZoomStart, 10000 * kPeriod, false);
}
BENCHMARK(BM_TracePlotZoom)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same zoomed view on a log one tenth as long: the cost must not follow the log's length.
void BM_TracePlotZoomShortLog(benchmark::State& state)
{
    static const Log shortLog = makeLog(kSamples / 10, false);
    plotAll(state, shortLog, kZoomStart, 10000 * kPeriod, false);
}
BENCHMARK(BM_TracePlotZoomShortLog)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- through the log view's loader to the GUI thread ----

// The GUI thread's loop runs until every trace of a round has reached it and was taken. Every call the loader posts
// is timed from its posting to its run: the longest such wait of the benchmark is reported (ms).
struct GuiRound {
    std::atomic<int64_t> longestWaitNs{0};
};

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The log view's loader plots the 10 traces over [start, start + span], 2,000 columns wide; the GUI thread takes
// each trace's final points when told. The time ends when the last trace was taken on the GUI thread (the lanes'
// raster is not part of it).
void paintAll(benchmark::State& state, const Log& log, int64_t start, int64_t span, bool usePeak)
{
    wxEventLoopBase& loop = quor::bench::startToolkit("bench_Trace");
    GuiRound round;
    zel::LogViewAsync loader;
    loader.setPoster([&round](std::function<void()> call) {
        const int64_t posted = nowNs();
        auto timed = [&round, posted, call = std::move(call)] {
            const int64_t waited = nowNs() - posted;
            int64_t longest = round.longestWaitNs.load();
            while (waited > longest && !round.longestWaitNs.compare_exchange_weak(longest, waited)) {
            }
            call();
        };
        quor::MessageDelegateServer::instance().post(new quor::MessageDelegate0<std::function<void()>>(timed));
    });
    const zel::LogFilePtr file(new zel::LogFile(nullptr, nullptr));
    std::vector<zel::LogTraceFuturePtr> futures;
    int taken = 0;
    uint64_t points = 0;
    loader.tracesDone().connect([&] {
        for (zel::LogTraceFuturePtr& future : futures) {
            if (!future || !future->isDone())
                continue;
            zel::LogTraceData data;
            if (loader.takeResults(future, data)) {
                points += data.points.size();
                ++taken;
                future = nullptr;
            }
        }
    });
    loader.start();
    for (auto _ : state) {
        taken = 0;
        futures.clear();
        for (const zel::LogChannelPtr& channel : log.channels) {
            zel::LogTraceRequest request;
            request.pointCount = kColumns;
            request.range.kind = 0;
            request.range.timeStart = start;
            request.range.timeEnd = start + span;
            request.channel = channel;
            request.logFile = file;
            request.usePeakData = usePeak;
            futures.push_back(loader.requestTrace(request));
        }
        while (taken < kChannels) {
            while (loop.Pending())
                loop.Dispatch();
            wxTheApp->ProcessPendingEvents();
            std::this_thread::yield();
        }
    }
    state.counters["points"] = double(points) / double(state.iterations());
    state.counters["cores"] = double(std::thread::hardware_concurrency());
    state.counters["gui_wait_max_ms"] = double(round.longestWaitNs.load()) / 1e6;
}

void BM_TracePaint(benchmark::State& state)
{
    const bool usePeak = state.range(0) != 0;
    paintAll(state, bigLog(usePeak), 0, logEnd(kSamples), usePeak);
}
BENCHMARK(BM_TracePaint)->ArgName("peak")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TracePaintZoom(benchmark::State& state)
{
    paintAll(state, bigLog(false), kZoomStart, 10000 * kPeriod, false);
}
BENCHMARK(BM_TracePaintZoom)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TracePaintZoomShortLog(benchmark::State& state)
{
    static const Log shortLog = makeLog(kSamples / 10, false);
    paintAll(state, shortLog, kZoomStart, 10000 * kPeriod, false);
}
BENCHMARK(BM_TracePaintZoomShortLog)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
