// Trace plotting over a log of 10 channels × 10,000,000 samples (half fixed-rate, half irregular): the plotting
// workers against one thread that reads every sample through the channels' block reads into per-column minimum and
// maximum.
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
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/pen.h>
#include <wx/region.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "bench/support/BenchToolkit.h"
#include "core/objects/MessageDelegate.h"
#include "core/objects/MessageDelegateServer.h"
#include "logdata/channels/LogChannel.h"
#include "logdata/source/LogFile.h"
#include "views/logview/LanePainter.h"
#include "views/logview/LogViewLoader.h"
#include "views/logview/TraceLayerData.h"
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

// ---- through the log view's loader to the lanes' picture on the GUI thread ----

constexpr int kLaneHeight = 80;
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

// Ten lanes of one trace each, drawn into a picture as the trace panel draws its base bitmap, and a window that
// paints only its damaged rectangles from that picture and the cursor line on top, as the panel does.
class PlotWindow : public wxWindow {
public:
    explicit PlotWindow(wxWindow* parent)
        : wxWindow(parent, wxID_ANY, wxPoint(0, 0), wxSize(int(kColumns), kChannels * kLaneHeight)),
          m_picture(int(kColumns), kChannels * kLaneHeight, 24)
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &PlotWindow::onPaint, this);
    }

    // Every lane's trace into the picture: background, the points mapped to rows, the anti-aliased line.
    void paintPicture(const std::vector<zel::LogTraceData>& traces)
    {
        zel::LaneCanvas& canvas = zel::LaneCanvas::shared();
        const wxRect all(m_picture.GetSize());
        if (!canvas.attach(m_picture, all))
            return;
        canvas.blendRect(all, quor::Rgba8{255, 255, 255, 255});
        for (size_t k = 0; k < traces.size(); ++k) {
            const std::vector<zel::TracePoint>& points = traces[k].points;
            m_rows.resize(points.size());
            for (size_t i = 0; i < points.size(); ++i)
                m_rows[i] =
                    zel::TracePoint{points[i].column, zel::valueToRow(points[i].value, kLaneHeight - 1, 0, kValueTop)};
            canvas.setArea(wxRect(0, int(k) * kLaneHeight, int(kColumns), kLaneHeight));
            canvas.setLine(1.0, quor::Rgba8{uint8_t(40 * k), 0, uint8_t(255 - 20 * k), 255});
            zel::TraceLineSource source;
            source.points = m_rows.data();
            source.count = m_rows.size();
            source.upperLimit = kLaneHeight + 100;
            canvas.drawTraceLine(source, wxPoint(0, int(k) * kLaneHeight));
        }
        canvas.detach();
    }
    // The traces the window shows: their picture is drawn again at the next paint, as the trace panel redraws its
    // base bitmap once for any number of arrivals before a paint.
    void showTraces(const std::vector<zel::LogTraceData>* traces)
    {
        m_traces = traces;
        m_pictureDirty = true;
        Refresh(false);
    }
    // Refreshes the rectangle and returns once the window has painted it.
    void paintNow(wxEventLoopBase& loop, const wxRect& rect)
    {
        const int before = m_paints;
        RefreshRect(rect, false);
        Update();
        while (m_paints == before) {
            // Blocks as the toolkit's loop does until something arrives: a posted call wakes it.
            if (!loop.Pending() && !wxTheApp->HasPendingEvents())
                loop.DispatchTimeout(1);
            while (loop.Pending())
                loop.Dispatch();
            wxTheApp->ProcessPendingEvents();
        }
    }
    // Moves the cursor line by refreshing the 3-pixel strips of the old and the new column.
    void moveCursor(wxEventLoopBase& loop, int column)
    {
        const int old = m_cursor;
        m_cursor = column;
        if (old >= 0)
            RefreshRect(wxRect(old - 1, 0, 3, GetClientSize().y), false);
        paintNow(loop, wxRect(column - 1, 0, 3, GetClientSize().y));
    }
    int paints() const { return m_paints; }
    // With TELVIO_SHOTS set, the picture goes to /work/shots/bench22-<name>.png (to look at what was timed).
    void savePicture(const char* name) const
    {
        if (!std::getenv("TELVIO_SHOTS"))
            return;
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        m_picture.ConvertToImage().SaveFile(wxString::Format("/work/shots/bench22-%s.png", name), wxBITMAP_TYPE_PNG);
    }

private:
    void onPaint(wxPaintEvent&)
    {
        wxPaintDC dc(this);
        if (m_pictureDirty && m_traces) {
            m_pictureDirty = false;
            paintPicture(*m_traces);
        }
        wxMemoryDC source;
        source.SelectObjectAsSource(m_picture);
        for (wxRegionIterator it(GetUpdateRegion()); it; ++it) {
            const wxRect r = it.GetRect();
            dc.Blit(r.x, r.y, r.width, r.height, &source, r.x, r.y, wxCOPY, false);
        }
        if (m_cursor >= 0) {
            dc.SetPen(*wxRED_PEN);
            dc.DrawLine(m_cursor, 0, m_cursor, GetClientSize().y);
        }
        ++m_paints;
    }

    wxBitmap m_picture;
    const std::vector<zel::LogTraceData>* m_traces = nullptr;
    bool m_pictureDirty = false;
    std::vector<zel::TracePoint> m_rows;
    int m_cursor = -1;
    int m_paints = 0;
};

// The frame of the plot window, shown once for the whole run.
PlotWindow& plotWindow()
{
    static PlotWindow* s_window = [] {
        wxEventLoopBase& loop = quor::bench::startToolkit("bench_Trace");
        auto* frame = new wxFrame(nullptr, wxID_ANY, L"traces", wxPoint(0, 0),
                                  wxSize(int(kColumns) + 40, kChannels * kLaneHeight + 60));
        auto* window = new PlotWindow(frame);
        frame->Show();
        const int64_t deadline = nowNs() + 5'000'000'000;
        while (window->paints() == 0 && nowNs() < deadline)
            quor::bench::pumpEvents(loop, 1);
        return window;
    }();
    return *s_window;
}

// The log view's loader plots the 10 traces over [start, start + span], 2,000 columns wide. On the GUI thread, as
// the trace panel does, every finished trace is taken and every arrival (final or partial) repaints the picture
// with what is held; the time ends when the picture with all 10 final traces is on the screen. Every call the
// loader posts is timed from its posting to its run: the longest such wait is reported (ms).
void paintAll(benchmark::State& state, const Log& log, int64_t start, int64_t span, bool usePeak,
              const char* shot = nullptr)
{
    wxEventLoopBase& loop = quor::bench::startToolkit("bench_Trace");
    PlotWindow& window = plotWindow();
    // Shared with the posted calls: one may still be queued when the benchmark ends.
    auto longestWait = std::make_shared<std::atomic<int64_t>>(0);
    zel::LogViewAsync loader;
    loader.setPoster([longestWait](std::function<void()> call) {
        const int64_t posted = nowNs();
        auto timed = [longestWait, posted, call = std::move(call)] {
            const int64_t waited = nowNs() - posted;
            int64_t longest = longestWait->load();
            while (waited > longest && !longestWait->compare_exchange_weak(longest, waited)) {
            }
            call();
        };
        quor::MessageDelegateServer::instance().post(new quor::MessageDelegate0<std::function<void()>>(timed));
    });
    const zel::LogFilePtr file(new zel::LogFile(nullptr, nullptr));
    std::vector<zel::LogTraceFuturePtr> futures;
    std::vector<zel::LogTraceData> traces(log.channels.size());
    int taken = 0;
    bool dirty = false;
    uint64_t points = 0;
    loader.tracesDone().connect([&] {
        for (size_t k = 0; k < futures.size(); ++k) {
            if (!futures[k] || !futures[k]->isDone())
                continue;
            if (loader.takeResults(futures[k], traces[k])) {
                points += traces[k].points.size();
                ++taken;
                futures[k] = nullptr;
                dirty = true;
            }
        }
    });
    loader.traceProgress().connect([&](const zel::LogTraceFuturePtr& future) {
        for (size_t k = 0; k < futures.size(); ++k)
            if (futures[k] == future) {
                loader.partialResults(future, traces[k]);
                dirty = true;
            }
    });
    loader.start();
    const wxRect all(window.GetClientSize());
    for (auto _ : state) {
        taken = 0;
        futures.clear();
        for (zel::LogTraceData& trace : traces)
            trace.clear();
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
            // Blocks as the toolkit's loop does until something arrives: a posted call wakes it.
            if (!loop.Pending() && !wxTheApp->HasPendingEvents())
                loop.DispatchTimeout(1);
            while (loop.Pending())
                loop.Dispatch();
            wxTheApp->ProcessPendingEvents();
            if (dirty && taken < kChannels) {
                dirty = false;
                window.showTraces(&traces);
            }
        }
        window.showTraces(&traces);
        window.paintNow(loop, all);
    }
    if (shot)
        window.savePicture(shot);
    window.showTraces(nullptr);
    state.counters["points"] = double(points) / double(state.iterations());
    state.counters["cores"] = double(std::thread::hardware_concurrency());
    state.counters["gui_wait_max_ms"] = double(longestWait->load()) / 1e6;
    state.counters["rss_mb"] = residentMegabytes();
}

void BM_TracePaint(benchmark::State& state)
{
    const bool usePeak = state.range(0) != 0;
    paintAll(state, bigLog(usePeak), 0, logEnd(kSamples), usePeak, usePeak ? "whole" : nullptr);
}
BENCHMARK(BM_TracePaint)->ArgName("peak")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TracePaintZoom(benchmark::State& state)
{
    paintAll(state, bigLog(false), kZoomStart, 10000 * kPeriod, false, "zoom");
}
BENCHMARK(BM_TracePaintZoom)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TracePaintZoomShortLog(benchmark::State& state)
{
    static const Log shortLog = makeLog(kSamples / 10, false);
    paintAll(state, shortLog, kZoomStart, 10000 * kPeriod, false);
}
BENCHMARK(BM_TracePaintZoomShortLog)->Unit(benchmark::kMillisecond)->UseRealTime();

// The final points of the 10 traces of the whole log, plotted once.
const std::vector<zel::LogTraceData>& wholeLogTraces()
{
    static const std::vector<zel::LogTraceData> s_traces = [] {
        const Log& log = bigLog(true);
        std::vector<zel::LogTraceData> traces(log.channels.size());
        for (size_t k = 0; k < log.channels.size(); ++k) {
            zel::LogTraceRequest request;
            request.pointCount = kColumns;
            request.boundaryTimes = zel::timeBoundaries(0, logEnd(kSamples), kColumns);
            request.channel = log.channels[k];
            request.usePeakData = true;
            zel::LogTraceAsync::plotNow(request, traces[k]);
        }
        return traces;
    }();
    return s_traces;
}

// A repaint of the view without new points: every lane's trace drawn again into the picture, the picture shown.
void BM_TraceRepaint(benchmark::State& state)
{
    wxEventLoopBase& loop = quor::bench::startToolkit("bench_Trace");
    PlotWindow& window = plotWindow();
    const std::vector<zel::LogTraceData>& traces = wholeLogTraces();
    const wxRect all(window.GetClientSize());
    for (auto _ : state) {
        window.showTraces(&traces);
        window.paintNow(loop, all);
    }
    window.showTraces(nullptr);
}
BENCHMARK(BM_TraceRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// A cursor move over the same view: the strips of the old and the new line painted from the picture.
void BM_CursorMove(benchmark::State& state)
{
    wxEventLoopBase& loop = quor::bench::startToolkit("bench_Trace");
    PlotWindow& window = plotWindow();
    window.showTraces(&wholeLogTraces());
    window.paintNow(loop, wxRect(window.GetClientSize()));
    int column = 100;
    for (auto _ : state) {
        column = column >= int(kColumns) - 100 ? 100 : column + 7;
        window.moveCursor(loop, column);
    }
}
BENCHMARK(BM_CursorMove)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
