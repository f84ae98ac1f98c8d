// Trace plotting over a log of 10 channels × 10,000,000 samples (half fixed-rate, half irregular): the plotting
// workers against one thread that reads every sample through the channels' block reads into per-column minimum and
// maximum, and the log view's trace panel painting the plots its loader delivers on the GUI thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagpng.h>

#include "bench/support/BenchToolkit.h"
#include "core/objects/MessageDelegate.h"
#include "core/objects/MessageDelegateServer.h"
#include "core/text/CodePage.h"
#include "logdata/channels/LogChannel.h"
#include "logdata/source/LogDataSource.h"
#include "logdata/source/LogDataSourceFactory.h"
#include "logdata/source/LogFile.h"
#include "logdata/source/LogFileType.h"
#include "units/colour/ThemeColourSettings.h"
#include "units/palette/Palette.h"
#include "views/layers/Layers.h"
#include "views/layers/LogContext.h"
#include "views/layers/LogFileModel.h"
#include "views/logview/LogViewLoader.h"
#include "views/logview/TraceLayerData.h"
#include "views/traces/LogLane.h"
#include "views/traces/LogTraceAsync.h"
#include "views/traces/LogTracePanel.h"
#include "views/traces/TracePanelHost.h"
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
    BenchChannel(uint64_t count, bool fixed, int number)
        : LogChannel(makeInfo(count, fixed, number), nullptr), m_count(count)
    {
    }

    static zel::LogChannelInfoPtr makeInfo(uint64_t count, bool fixed, int number)
    {
        zel::LogChannelInfoPtr info = zel::LogChannelInfo::create();
        info->setName(quor::String::Format(L"%ls%d", fixed ? L"fixed" : L"irregular", number));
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
        zel::LogChannelPtr channel(new BenchChannel(count, c % 2 == 0, c));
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

// ---- through the log view's loader and the real trace panel on the GUI thread ----

constexpr int kMargin = 60;
constexpr int kLaneHeight = 96;    // plots of 80 rows
constexpr double kValueTop = 1500; // above every generated value

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Resident memory of the process (MB).
double residentMegabytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1e6;
}

// The data source of a generated log: its channels are the generated ones, made before the load and found by name.
class BenchSource : public zel::LogDataSource {
public:
    BenchSource(zel::LogDataSourceHost* host, const Log& log, uint64_t count)
        : LogDataSource(host), m_log(log), m_count(count)
    {
        setLimitsQueue(nullptr);
    }

    bool isStreamed() override { return false; }
    quor::String notes() override { return {}; }
    quor::String metaNotes() override { return {}; }
    void setNotes(const quor::String&) override {}
    void setMetaNotes(const quor::String&) override {}
    void setLoggerVersion(const quor::String&) override {}
    void setLoggerSerial(const quor::String&) override {}
    bool save(quor::String*, const quor::String&) override { return false; }
    void storeChannelInfo(const zel::LogChannelInfoPtr&) override {}
    uint64_t readSamples(uint64_t channel, zel::SampleRequest& request, uint64_t& nextIndex) override
    {
        return m_log.channels.at(channel)->readSamples(request, nextIndex);
    }
    bool indexAtTime(uint64_t channel, int64_t time, uint64_t& index) override
    {
        return m_log.channels.at(channel)->indexAtTime(time, index);
    }
    int64_t timeAtIndex(uint64_t channel, uint64_t index) override
    {
        return m_log.channels.at(channel)->timeAtIndex(index);
    }
    bool channelExtent(const zel::LogChannel&, int64_t*, int64_t*) override { return false; }
    void channelDuration(int64_t& time, const zel::LogChannel&) override { time = logEnd(m_count); }
    bool copyToDocument(void*) override { return false; }
    void* createSetup() override { return nullptr; }
    bool exportLog(const quor::String&, const std::vector<quor::String>&) override { return false; }
    quor::String sourceName() override { return L"generated"; }
    void fileInfo(zel::LogFileInfoRecord& record) override
    {
        record.channelCount = m_log.channels.size();
        record.endTime = logEnd(m_count);
    }
    void channelInfoAt(zel::LogChannelInfoPtr& info, uint64_t index) override
    {
        info = m_log.channels.at(index)->info();
    }
    void storedMathsAt(zel::LogChannelInfoPtr&, uint64_t) override {}
    void activeChanged(bool) override {}
    void keepDataLoadedChanged(bool) override {}

protected:
    bool openImpl(const quor::String&, quor::String*, ChannelsStateImpl& state) override
    {
        state.recordedChannels = m_log.channels;
        rebuildIndexes(state);
        return true;
    }
    void closeImpl() override {}

private:
    const Log& m_log;
    uint64_t m_count;
};

// A project's context of one log file model with its logs, and the palette; no channels model (the traces have
// their own colours and value ranges).
class BenchContext : public zel::LogContext {
public:
    BenchContext() : m_model(new zel::LogFileModel), m_ranges(m_model.get()) { m_palette.setChannelCount(8); }
    void addEventHandler(quor::GuardedObject* handler) override { m_model->addEventHandler(handler); }
    void removeEventHandler(quor::GuardedObject* handler) override { m_model->removeEventHandler(handler); }
    zel::Ranges* ranges() override { return &m_ranges; }
    zel::LogFileModel* logFileModel() override { return m_model.get(); }
    zel::ChannelsModel* channelsModel() override { return nullptr; }
    zel::Palette* palette() override { return &m_palette; }
    zel::SnapSettings* snapSettings() override { return nullptr; }
    void editPalette() override {}
    void setModified() override {}

private:
    quor::RCPtr<zel::LogFileModel> m_model;
    zel::Ranges m_ranges;
    zel::Palette m_palette;
};

// The log view as the trace panel sees it: a frame, the context, the view's loader, a view range and a cursor column
// the benchmarks set.
class BenchHost : public zel::TracePanelHost {
public:
    BenchHost(wxWindow* frame, zel::LogContext* context, zel::ITraceLoader* loader)
        : m_frame(frame), m_context(context), m_loader(loader)
    {
        options.showLegends = false;
        options.showMarkers = false;
    }
    wxWindow* hostWindow() override { return m_frame; }
    zel::LogContext* logContext() override { return m_context; }
    zel::ITraceLoader* traceLoader() override { return m_loader; }
    const zel::TraceViewOptions& traceViewOptions() const override { return options; }
    zel::RangeVariant viewRange() override { return range; }
    int cursorColumn(int) override { return cursor; }

    zel::TraceViewOptions options;
    zel::RangeVariant range = zel::TimeRange{0, 1};
    int cursor = -1;

private:
    wxWindow* m_frame;
    zel::LogContext* m_context;
    zel::ITraceLoader* m_loader;
};

// Blocks as the toolkit's loop does until something arrives (a posted call wakes it), then runs what is there.
void dispatchOnce(wxEventLoopBase& loop)
{
    if (!loop.Pending() && !wxTheApp->HasPendingEvents())
        loop.DispatchTimeout(1);
    while (loop.Pending())
        loop.Dispatch();
    wxTheApp->ProcessPendingEvents();
}

// A log view's trace panel with 10 lanes of one trace each, 2,000 columns wide, over the view's loader; the logs
// are opened through the log file model as a log is, and the panel shows one of them at a time. Every call the
// loader posts to the GUI thread is timed from its posting to its run.
class PanelRig {
public:
    PanelRig() : m_loop(quor::bench::startToolkit("bench_Trace"))
    {
        m_themes = std::make_unique<ThemeColourSettings>(themeNameSystem());
        zel::installLogDataSourceMaker(zel::FileTypeStf, [this](zel::LogDataSourceHost* host) {
            return zel::LogDataSourcePtr(new BenchSource(host, *m_opening, m_openingCount));
        });
        m_frame = new wxFrame(nullptr, wxID_ANY, L"traces", wxPoint(0, 0),
                              wxSize(kMargin + int(kColumns) + 60, kChannels * kLaneHeight + 60));
        m_longestWait = std::make_shared<std::atomic<int64_t>>(0);
        m_loader.setPoster([wait = m_longestWait](std::function<void()> call) {
            const int64_t posted = nowNs();
            auto timed = [wait, posted, call = std::move(call)] {
                const int64_t waited = nowNs() - posted;
                int64_t longest = wait->load();
                while (waited > longest && !wait->compare_exchange_weak(longest, waited)) {
                }
                call();
            };
            quor::MessageDelegateServer::instance().post(new quor::MessageDelegate0<std::function<void()>>(timed));
        });
        m_host = std::make_unique<BenchHost>(m_frame, &m_context, &m_loader);
        panel = new zel::LogTracePanel(m_host.get(), kMargin);
        panel->SetSize(0, 0, kMargin + int(kColumns), kChannels * kLaneHeight);
        m_loader.tracesDone().connect([this] { panel->plotResultsArrived(); });
        m_loader.traceProgress().connect([this](const zel::LogTraceFuturePtr&) { panel->plotResultsArrived(); });
        m_loader.start();
        m_frame->Show();
    }

    // Opens the log (once) and shows it in 10 lanes, one trace per channel, over [start, start + span].
    void show(const Log& log, uint64_t count, int64_t start, int64_t span)
    {
        zel::LogFilePtr& file = m_files[&log];
        if (!file) {
            const std::string path = "/tmp/wait22-bench-" + std::to_string(m_files.size()) + ".stf";
            if (FILE* f = std::fopen(path.c_str(), "wb")) {
                std::fputs("generated log", f);
                std::fclose(f);
            }
            m_opening = &log;
            m_openingCount = count;
            file = m_context.logFileModel()->openLogFile(quor::String::fromMultiByte(quor::CP_UTF8, path));
            file->open();
            const int64_t deadline = nowNs() + 10'000'000'000;
            while (!file->isLoaded() && nowNs() < deadline)
                quor::bench::pumpEvents(m_loop, 1);
            std::remove(path.c_str());
            if (!file->isLoaded() || !file->findChannel(log.channels[0]->name())) {
                std::fprintf(stderr, "the generated log did not load: %ls\n",
                             static_cast<const wchar_t*>(file->errorText().c_str()));
                std::exit(1);
            }
        }
        m_host->range = zel::TimeRange{start, start + span};
        if (m_shown != file.get()) {
            m_shown = file.get();
            m_context.layers().setMainLayer(file.get(), -1);
            panel->clearLanes();
            for (int c = 0; c < kChannels; ++c) {
                zel::LogLane* lane = panel->addLane();
                zel::LogTraceInfoConfig config;
                config.channelName = log.channels[size_t(c)]->name();
                config.autoMinMax = false;
                config.userMinimum = 0;
                config.userMaximum = kValueTop;
                config.colourOverride = true;
                config.userColour =
                    quor::gui::wx::SmartColour(quor::Rgba8{uint8_t(40 * c), 0, uint8_t(255 - 20 * c), 255});
                lane->addTrace(config);
            }
        }
        // The frame fitted its only child to its client area before the lanes' sliders came.
        panel->SetSize(0, 0, kMargin + int(kColumns), kChannels * kLaneHeight);
        if (panel->plotWidth() != int(kColumns)) {
            std::fprintf(stderr, "the plot is %d columns wide, not %d\n", panel->plotWidth(), int(kColumns));
            std::exit(1);
        }
        waitUntilPainted();
    }
    // New plot states for every trace (as when a log is opened): the time ends when the picture with every final
    // plot has been painted.
    void plotAgain()
    {
        panel->refreshLayers();
        waitUntilPainted();
    }
    void waitUntilPainted()
    {
        for (;;) {
            dispatchOnce(m_loop);
            if (panel->allPlotsDone() && !panel->isBaseDirty() && !panel->hasStaleLanes())
                break;
        }
        // The last drawing of the lanes happened in a paint; what it drew beyond the damaged region comes next.
        const int before = panel->paintCount();
        panel->Update();
        if (panel->paintCount() == before)
            dispatchOnce(m_loop);
    }
    // Refreshes the rectangles (none: the whole panel) and returns once the panel has painted.
    void paintNow(const wxRect* rect = nullptr)
    {
        const int before = panel->paintCount();
        if (rect)
            panel->RefreshRect(*rect, false);
        else
            panel->Refresh(false);
        panel->Update();
        while (panel->paintCount() == before)
            dispatchOnce(m_loop);
    }
    void moveCursor(int column)
    {
        const int before = panel->paintCount();
        m_host->cursor = column;
        panel->updateCursor();
        panel->Update();
        while (panel->paintCount() == before)
            dispatchOnce(m_loop);
    }
    void resetLongestWait() { m_longestWait->store(0); }
    double longestWaitMs() const { return double(m_longestWait->load()) / 1e6; }
    // With TELVIO_SHOTS set, the panel's picture goes to /work/shots/wait22-bench-<name>.png.
    void savePicture(const char* name)
    {
        if (!std::getenv("TELVIO_SHOTS"))
            return;
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        wxBitmap bitmap(panel->GetClientSize().x, panel->GetClientSize().y, 24);
        {
            wxMemoryDC dc(bitmap);
            panel->render(dc);
        }
        bitmap.ConvertToImage().SaveFile(wxString::Format("/work/shots/wait22-bench-%s.png", name), wxBITMAP_TYPE_PNG);
    }

    zel::LogTracePanel* panel = nullptr;

private:
    wxEventLoopBase& m_loop;
    std::unique_ptr<ThemeColourSettings> m_themes;
    BenchContext m_context;
    zel::LogViewAsync m_loader;
    std::shared_ptr<std::atomic<int64_t>> m_longestWait;
    wxFrame* m_frame = nullptr;
    std::unique_ptr<BenchHost> m_host;
    std::map<const Log*, zel::LogFilePtr> m_files;
    const zel::LogFile* m_shown = nullptr;
    const Log* m_opening = nullptr;
    uint64_t m_openingCount = 0;
};

// Made once for the whole run; the toolkit ends with the process.
PanelRig& rig()
{
    static PanelRig* s_rig = new PanelRig;
    return *s_rig;
}

// The panel plots and paints its 10 traces over [start, start + span] from new plot states, until all 10 final
// traces are painted. Every arrival repaints the lanes whose plots changed (at most every 50 ms until the last).
void paintAll(benchmark::State& state, const Log& log, uint64_t count, int64_t start, int64_t span,
              const char* shot = nullptr)
{
    PanelRig& r = rig();
    r.show(log, count, start, span);
    r.resetLongestWait();
    for (auto _ : state)
        r.plotAgain();
    if (shot)
        r.savePicture(shot);
    uint64_t points = 0;
    for (size_t l = 0; l < r.panel->laneCount(); ++l)
        if (zel::LogTrace* trace = r.panel->lane(l)->traceAt(0))
            points += trace->layerPlot(0) ? trace->layerPlot(0)->current().points.size() : 0;
    state.counters["points"] = double(points);
    state.counters["cores"] = double(std::thread::hardware_concurrency());
    state.counters["gui_wait_max_ms"] = r.longestWaitMs();
    state.counters["rss_mb"] = residentMegabytes();
}

void BM_TracePaint(benchmark::State& state)
{
    const bool usePeak = state.range(0) != 0;
    paintAll(state, bigLog(usePeak), kSamples, 0, logEnd(kSamples), usePeak ? "whole-peak" : "whole");
}
BENCHMARK(BM_TracePaint)->ArgName("peak")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

const Log& shortLog()
{
    static const Log s_log = makeLog(kSamples / 10, false);
    return s_log;
}

void BM_TracePaintZoom(benchmark::State& state)
{
    paintAll(state, bigLog(false), kSamples, kZoomStart, 10000 * kPeriod, "zoom");
}
BENCHMARK(BM_TracePaintZoom)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TracePaintZoomShortLog(benchmark::State& state)
{
    paintAll(state, shortLog(), kSamples / 10, kZoomStart, 10000 * kPeriod);
}
BENCHMARK(BM_TracePaintZoomShortLog)->Unit(benchmark::kMillisecond)->UseRealTime();

// A repaint of the whole log's view without new points: every lane drawn again into the base picture, shown.
void BM_TraceRepaint(benchmark::State& state)
{
    PanelRig& r = rig();
    r.show(bigLog(true), kSamples, 0, logEnd(kSamples));
    for (auto _ : state) {
        r.panel->repaintCanvas();
        r.paintNow();
    }
}
BENCHMARK(BM_TraceRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// A cursor move over the same view: the strips of the old and the new line painted from the cached picture.
void BM_CursorMove(benchmark::State& state)
{
    PanelRig& r = rig();
    r.show(bigLog(true), kSamples, 0, logEnd(kSamples));
    int column = 100;
    for (auto _ : state) {
        column = column >= int(kColumns) - 100 ? 100 : column + 7;
        r.moveCursor(column);
    }
    r.moveCursor(-1);
}
BENCHMARK(BM_CursorMove)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
