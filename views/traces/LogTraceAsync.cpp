#include "views/traces/LogTraceAsync.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>

#include "core/diag/Logger.h"
#include "logdata/channels/ChannelSampleReader.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zel {

namespace {

int64_t steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The nice value of the plotting threads: below the GUI thread, which takes their results and paints them while
// they work.
constexpr int kPlotThreadNice = 5;

void lowerPlotThreadPriority()
{
    // Best effort: lowering the calling thread's priority is always allowed.
    const id_t tid = static_cast<id_t>(::syscall(SYS_gettid));
    const int current = ::getpriority(PRIO_PROCESS, tid);
    ::setpriority(PRIO_PROCESS, tid, std::max(current, kPlotThreadNice));
}

// One value for every time: decided on the channel's time base, else by its sample count.
bool hasSingleValue(LogChannel& channel)
{
    const LogChannelInfoPtr info = channel.info();
    if (!info)
        return false;
    const uint8_t kind = info->timeBase().kind;
    if (kind == LogRate::Constant)
        return true;
    if (kind == LogRate::Variable)
        return false;
    return info->sampleCount() < 2;
}

} // namespace

struct LogTraceAsync::Plot {
    const LogTraceRequest& request;
    const LogTraceFuturePtr& future;
    const std::atomic<int32_t>* abort = nullptr;
    std::vector<TracePoint>& work;
    std::vector<SampleValue>& peak;
    ILogTraceOwner* owner = nullptr;
    const TraceClock* clock = nullptr;
    size_t capacity = 0;
    size_t written = 0;
    size_t columns = 0;
    uint64_t sampleCount = 0;

    bool stopped() const
    {
        return (future && future->isCancelled()) || (abort && abort->load(std::memory_order_relaxed) != 0);
    }
    void put(uint32_t column, double value)
    {
        if (written < capacity)
            work[written++] = TracePoint{column, value};
    }
    int64_t now() const { return clock && *clock ? (*clock)() : steadyMilliseconds(); }
};

LogTraceAsync::LogTraceAsync(ILogTraceOwner* owner, TraceClock clock) : m_owner(owner), m_clock(std::move(clock))
{
}

LogTraceAsync::~LogTraceAsync()
{
    // A thread still running is stopped here, before the members it uses go.
    stop();
}

void LogTraceAsync::assign(const LogTraceRequest& request, const LogTraceFuturePtr& future)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_incoming = request;
        m_pending = future;
        m_busy = true;
    }
    m_wake.notify_all();
}

bool LogTraceAsync::isBusy() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_busy;
}

void LogTraceAsync::takeResult(LogTraceData& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    out.points = m_result.points;
    out.sampleCount = m_result.sampleCount;
}

void LogTraceAsync::onStop()
{
    LogTraceFuturePtr dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropped = std::move(m_pending);
        m_incoming = LogTraceRequest();
        m_abort.store(1, std::memory_order_relaxed);
    }
    m_wake.notify_all();
}

void LogTraceAsync::run()
{
    quor::Thread::setName(L"trace plot");
    lowerPlotThreadPriority();
    while (isRunning()) {
        bool taken = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_pending) {
                m_busy = false;
                m_wake.wait(lock, [this] { return m_pending || !isRunning(); });
            }
            if (!isRunning())
                return;
            if (m_pending) {
                m_active = std::move(m_incoming);
                m_incoming = LogTraceRequest();
                m_active.logFile = nullptr;
                m_current = std::move(m_pending);
                m_pending = nullptr;
                m_abort.store(0, std::memory_order_relaxed);
                taken = true;
            }
        }
        if (!taken)
            continue;
        plot();
        LogTraceFuturePtr future;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_busy = m_pending != nullptr;
            future = std::move(m_current);
            m_current = nullptr;
        }
        // The request holds the channel: a finished plot keeps nothing of the log alive.
        m_active = LogTraceRequest();
        // The owner marks the ticket done once it holds the points, so that a done ticket's points can always be
        // taken; without one (or when stopping) the ticket is marked here.
        if (isRunning() && m_owner)
            m_owner->finishTrace(*this, future);
        else if (future)
            future->markDone();
    }
}

void LogTraceAsync::plot()
{
    Plot plot{m_active, m_current, &m_abort, m_work, m_peak, m_owner, &m_clock};
    bool produced = false;
    try {
        produced = plotChannel(plot);
    } catch (const std::exception& error) {
        // A read error ends the plot with an empty result; whoever waits for it is told it is done.
        if (quor::logging::Logger* logger = quor::logging::globalLogger())
            logger->log(quor::logging::Level::Warning, "Trace plot failed: ", error.what());
        produced = false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (produced) {
        m_work.resize(plot.written);
        m_result.points.swap(m_work);
        m_result.sampleCount = plot.sampleCount;
    } else {
        m_result.clear();
    }
}

bool LogTraceAsync::plotNow(const LogTraceRequest& request, LogTraceData& result, const LogTraceFuturePtr& future)
{
    std::vector<TracePoint> work;
    std::vector<SampleValue> peak;
    Plot plot{request, future, nullptr, work, peak, nullptr, nullptr};
    result.clear();
    if (!plotChannel(plot))
        return false;
    work.resize(plot.written);
    result.points.swap(work);
    result.sampleCount = plot.sampleCount;
    return true;
}

bool LogTraceAsync::plotChannel(Plot& plot)
{
    const LogChannelPtr channel = plot.request.channel;
    const std::vector<int64_t>& boundaries = plot.request.boundaryTimes;
    if (boundaries.empty() || !channel)
        return false;
    const int64_t n = std::max<int64_t>(plot.request.pointCount, 0);
    plot.columns = size_t(std::min<uint64_t>(uint64_t(n), boundaries.size() - 1));
    plot.capacity = size_t(n) * 5;
    if (plot.work.size() < plot.capacity)
        plot.work.resize(plot.capacity);
    plot.written = 0;
    plot.sampleCount = 0;
    ChannelSampleReader reader(channel, kBlockSize);
    if (hasSingleValue(*channel))
        plotSingleValue(plot, reader);
    else if (!plot.request.usePeakData || !plotFromPeakData(plot, reader))
        plotFromSamples(plot, reader);
    return !plot.stopped();
}

void LogTraceAsync::plotSingleValue(Plot& plot, ChannelSampleReader& reader)
{
    if (!reader.loadLast())
        return;
    const double v = reader.doubleValue();
    plot.sampleCount = 1;
    for (size_t i = 0; i < plot.columns && !plot.stopped(); ++i) {
        plot.put(uint32_t(i), v);
        if (std::isnan(v))
            plot.put(uint32_t(i), v);
    }
}

bool LogTraceAsync::plotFromPeakData(Plot& plot, ChannelSampleReader& reader)
{
    LogChannel& channel = *plot.request.channel;
    const uint64_t interval = channel.peakDataSize();
    if (interval == 0 || plot.columns == 0)
        return false;
    const std::vector<int64_t>& boundaries = plot.request.boundaryTimes;
    const uint64_t lead = reader.hasLeadingSample() ? 1 : 0;
    const uint64_t count = reader.sampleCount() - lead;
    if (count == 0)
        return false;
    // Channel indices of the first and the last boundary.
    const int64_t firstIndex = reader.indexAtTime(boundaries.front());
    const uint64_t d = uint64_t(std::max<int64_t>(firstIndex, int64_t(lead)) - int64_t(lead));
    const int64_t lastTime = boundaries[plot.columns];
    uint64_t c = count;
    if (lastTime <= channel.timeAtIndex(count - 1))
        c = uint64_t(std::max<int64_t>(reader.indexAtTime(lastTime), int64_t(lead)) - int64_t(lead));
    if (c <= d || (c - d) / interval < uint64_t(plot.request.pointCount))
        return false;

    // Entries hold raw values: the description's sensor scaling makes them engineering values, and the reader's
    // own gain and offset (1 and 0 here) follow.
    const double gain = reader.sensorGain();
    const double offset = reader.sensorOffset();
    std::vector<SampleValue>& buffer = plot.peak;
    if (buffer.size() < kPeakBatch)
        buffer.resize(kPeakBatch);
    uint64_t entry = d / interval;
    uint64_t bufferStart = entry;
    size_t held = channel.readPeakEntries(entry, buffer.data(), kPeakBatch);
    if (held == 0)
        return false;
    auto entryAt = [&](uint64_t k) -> const SampleValue* {
        if (k < bufferStart || k >= bufferStart + held) {
            bufferStart = k;
            held = channel.readPeakEntries(k, buffer.data(), kPeakBatch);
            if (held == 0)
                return nullptr;
        }
        return &buffer[size_t(k - bufferStart)];
    };
    auto entryTime = [&](uint64_t k) { return channel.timeAtIndex(k * interval); };
    auto bounds = [](const SampleValue& value, double& minimum, double& maximum) {
        minimum = double(value.lowFloat()) - double(value.highFloat());
        maximum = double(value.lowFloat()) + double(value.highFloat());
    };

    const SampleValue* current = entryAt(entry);
    // The bounds of the current entry, kept apart from the buffer, which a read past the last entry may overwrite.
    double currentMin = 0, currentMax = 0;
    bounds(*current, currentMin, currentMax);
    double lastMin = currentMin, lastMax = currentMax;
    int64_t currentTime = entryTime(entry);
    // The last entry's samples reach up to the last sample: the columns up to its time still show that entry.
    const int64_t lastSampleTime = channel.timeAtIndex(count - 1);
    double pLo = 0, pHi = 0;
    bool exhausted = false;
    for (size_t i = 0; i < plot.columns && !plot.stopped(); ++i) {
        const int64_t end = boundaries[i + 1];
        double minimum = lastMin, maximum = lastMax;
        if (exhausted) {
            if (boundaries[i] > lastSampleTime)
                break;
            minimum = currentMin;
            maximum = currentMax;
        } else if (currentTime <= end) {
            minimum = currentMin;
            maximum = currentMax;
            for (;;) {
                const SampleValue* next = entryAt(entry + 1);
                if (!next || (entry + 1) * interval >= count) {
                    exhausted = true;
                    break;
                }
                const int64_t nextTime = entryTime(entry + 1);
                ++entry;
                current = next;
                bounds(*current, currentMin, currentMax);
                currentTime = nextTime;
                if (nextTime >= end)
                    break;
                minimum = std::min(minimum, currentMin);
                maximum = std::max(maximum, currentMax);
                if (plot.stopped())
                    break;
            }
            lastMin = minimum;
            lastMax = maximum;
        }
        const double lo = gain * minimum + offset;
        const double hi = gain * maximum + offset;
        const bool differ = lo != hi || std::isnan(lo) || std::isnan(hi);
        if (i > 0) {
            const uint32_t previous = uint32_t(i - 1);
            if (pLo != pHi || std::isnan(pLo) || std::isnan(pHi)) {
                if (pLo > hi)
                    plot.put(previous, pLo);
                else if (lo > pHi)
                    plot.put(previous, pHi);
                else if (lo == hi)
                    plot.put(previous, lo);
            } else if (differ) {
                plot.put(uint32_t(i), pHi);
            }
        }
        plot.put(uint32_t(i), lo);
        if (differ)
            plot.put(uint32_t(i), hi);
        pLo = lo;
        pHi = hi;
    }
    plot.sampleCount = 0;
    return true;
}

void LogTraceAsync::plotFromSamples(Plot& plot, ChannelSampleReader& reader)
{
    const std::vector<int64_t>& boundaries = plot.request.boundaryTimes;
    const size_t columns = plot.columns;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Before the channel's first sample there is nothing to draw (the leading NaN sample of a late channel reads
    // as a gap as well).
    const int64_t first = reader.firstTime();
    bool seeked = reader.seek(boundaries.front());
    double held = seeked ? reader.doubleValue() : 0;
    const int32_t interpolation = reader.interpolationMode();
    uint64_t advanced = 0;
    uint64_t duplicates = 0;
    int64_t lastPartial = plot.now();

    size_t i = 0;
    for (; i < columns && boundaries[i + 1] <= first && !plot.stopped(); ++i) {
        plot.put(uint32_t(i), nan);
        plot.put(uint32_t(i), nan);
    }
    for (; i < columns; ++i) {
        if (plot.stopped())
            return;
        const int64_t start = boundaries[i];
        const int64_t end = boundaries[i + 1];
        if (!seeked) {
            seeked = reader.seek(end);
            if (!seeked)
                continue;
            held = reader.doubleValue();
        }
        double firstValue = held;
        double minimum = held, maximum = held;
        int64_t c = 0;
        bool several = false;
        if (reader.hasSample()) {
            c = reader.time();
            firstValue = c <= end ? reader.doubleValue() : held;
            minimum = maximum = held = firstValue;
            if (c < end) {
                while (reader.next()) {
                    const int64_t t = reader.time();
                    if (t >= end)
                        break;
                    ++advanced;
                    if (t == c)
                        ++duplicates;
                    else
                        several = true;
                    const double v = reader.doubleValue();
                    held = v;
                    // A NaN sample (a gap, or the leading sample of a late channel) gives way to the first value.
                    if (v < minimum || std::isnan(minimum))
                        minimum = v;
                    if (v > maximum || std::isnan(maximum))
                        maximum = v;
                    if ((advanced & 1023) == 0 && plot.stopped())
                        return;
                }
                if (reader.hasSample())
                    ++advanced;
            }
        } else {
            minimum = maximum = firstValue = held;
        }
        const bool inside = start <= c && c < end;
        uint32_t column = uint32_t(i);
        if (!several && inside)
            column |= TracePoint::kSingleSampleFlag;
        if (!several && !inside && interpolation != 0) {
            const double v = reader.doubleValueAt(start);
            firstValue = held = minimum = maximum = v;
            // valueAt leaves the reader on the sample after start, the first one at or after end here.
        }
        double lo = minimum, hi = maximum;
        if (lo > hi)
            std::swap(lo, hi);
        double firstPoint = lo, secondPoint = hi;
        if (firstValue > held)
            std::swap(firstPoint, secondPoint);
        plot.put(column, firstPoint);
        if (firstPoint != secondPoint || std::isnan(firstPoint) || std::isnan(secondPoint))
            plot.put(column, secondPoint);

        const int64_t now = plot.now();
        if (plot.owner && now - lastPartial > kPartialIntervalMs) {
            LogTraceData snapshot;
            snapshot.points.assign(plot.work.begin(), plot.work.begin() + ptrdiff_t(plot.written));
            snapshot.sampleCount = advanced - duplicates;
            plot.owner->postPartialTrace(plot.future, snapshot);
            lastPartial = now;
        }
    }
    constexpr uint64_t kMaxCount = 4294967295u;
    plot.sampleCount = advanced > kMaxCount ? kMaxCount : advanced - duplicates;
}

} // namespace zel
