#include "logdata/channels/LimitsThread.h"

#include "core/diag/Logger.h"
#include "logdata/channels/LimitsQueue.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>

namespace zel {

namespace {

// Intermediate limits are published at most this often after the first publication.
constexpr int64_t PublishIntervalMicros = 6000000;
// The nice value of a below-normal thread.
constexpr int BelowNormalNice = 5;

int64_t nowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void lowerPriority()
{
    // Best effort: lowering the calling thread's priority is always allowed.
    const pid_t tid = static_cast<pid_t>(::syscall(SYS_gettid));
    const int current = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), std::max(current, BelowNormalNice));
}

// The raw range scaled by the reader, ordered and widened.
void convertRange(double minimum, double maximum, double gain, double offset, double range[2])
{
    double a = minimum * gain + offset;
    double b = maximum * gain + offset;
    if (b < a)
        std::swap(a, b);
    LimitsThread::widenRange(a, b);
    range[0] = a;
    range[1] = b;
}

} // namespace

LimitThreadTask::LimitThreadTask(quor::RCPtr<LimitsChannel> channel)
    : m_channel(std::move(channel)),
      m_title(quor::translate(L"Calculate Limits: %0").arg(m_channel->limitsChannelName()).str())
{
}

LimitsThread::LimitsThread(LimitsQueue* queue) : m_queue(queue), m_lastPublication(nowMicros())
{
}

LimitsThread::~LimitsThread()
{
    stop();
    std::lock_guard lock(m_mutex);
    m_job.reset();
}

void LimitsThread::startJob(quor::RCPtr<LimitThreadTask> job)
{
    std::lock_guard lock(m_mutex);
    m_job = std::move(job);
    m_cancel.store(0, std::memory_order_release);
    m_busy = true;
    m_condition.notify_all();
}

void LimitsThread::cancelJob()
{
    std::lock_guard lock(m_mutex);
    if (m_job) {
        m_cancel.store(1, std::memory_order_release);
        m_job.reset();
        m_condition.notify_all();
    }
}

bool LimitsThread::hasJobFor(const LimitsChannel* channel)
{
    std::lock_guard lock(m_mutex);
    return (m_job && m_job->channel().get() == channel) || (channel && m_runningChannel == channel);
}

bool LimitsThread::isBusy()
{
    std::lock_guard lock(m_mutex);
    return m_busy;
}

bool LimitsThread::hasPriorityJob()
{
    std::lock_guard lock(m_mutex);
    return m_job && (m_job->channel()->limitsFlags() & FlagLimitsPriority) != 0;
}

void LimitsThread::wake()
{
    std::lock_guard lock(m_mutex);
    m_condition.notify_all();
}

void LimitsThread::widenRange(double& minimum, double& maximum)
{
    if (maximum > minimum || std::isnan(minimum) || std::isnan(maximum))
        return;
    if (std::fabs(minimum) >= 1) {
        minimum -= 1;
        maximum += 1;
    } else if (minimum >= 0) {
        minimum = 0;
        maximum += 1;
    } else {
        minimum -= 1;
        maximum = 0;
    }
}

void LimitsThread::peakDataSize(uint64_t n, uint64_t& samplesPerEntry, uint64_t& entries)
{
    uint64_t s = 256;
    uint64_t e = n / s + 1;
    while (e < 1024) {
        if (s < 16) {
            s = 0;
            break;
        }
        s /= 2;
        e = n / s + 1;
    }
    samplesPerEntry = s;
    entries = s > 0 ? e : 0;
}

void LimitsThread::run()
{
    quor::Thread::setName(L"Limits Thread");
    lowerPriority();
    while (isRunning()) {
        quor::RCPtr<LimitThreadTask> job;
        {
            std::unique_lock lock(m_mutex);
            if (!m_job && isRunning()) {
                m_busy = false;
                m_condition.wait(lock);
            }
            if (m_job && !cancelled()) {
                job = m_job;
                m_runningChannel = job->channel().get();
                m_busy = true;
            }
        }
        if (job && isRunning()) {
            try {
                runJob(*job);
            } catch (const std::exception& e) {
                // The log's file went away or a read failed: this job ends, the thread stays usable.
                if (quor::logging::Logger* logger = quor::logging::globalLogger())
                    logger->log(quor::logging::Level::Warning, "Limits job ended: ", e.what());
            }
        }
        if (job) {
            // The channel is let go before the job stops counting as running.
            job.reset();
            std::lock_guard lock(m_mutex);
            m_runningChannel = nullptr;
        }
        if (isRunning()) {
            {
                std::lock_guard lock(m_mutex);
                m_job.reset();
                m_busy = false;
            }
            if (m_queue)
                m_queue->jobFinished();
        }
    }
}

void LimitsThread::runJob(LimitThreadTask& task)
{
    LimitsChannel& channel = *task.channel();
    if (channel.isStale() && !channel.prepareForLimits())
        return;

    m_lastPublication = nowMicros();
    const uint32_t flags = channel.limitsFlags();
    const bool autoRange = (flags & FlagAutoRange) != 0;
    const bool priority = (flags & FlagLimitsPriority) != 0;
    std::unique_ptr<LimitsBlockReader> reader = channel.openLimitsReader(priority ? 1024 : 512);
    if (!reader)
        return;
    std::vector<double> block;
    size_t blockSize = reader->nextBlock(block);
    const uint64_t n = reader->sampleCount();
    if (n == 0)
        return;
    const double gain = reader->gain();
    const double offset = reader->offset();

    if (!autoRange) {
        double minimum = 0, maximum = 0, range[2];
        channel.configuredRange(minimum, maximum);
        convertRange(minimum, maximum, gain, offset, range);
        channel.setLimits(range, 0, 0, 0, true);
    }

    uint64_t samplesPerEntry = 0, entryCount = 0;
    peakDataSize(n, samplesPerEntry, entryCount);
    auto peak = std::make_unique<PeakData>();
    peak->samplesPerEntry = samplesPerEntry;
    if (samplesPerEntry > 0)
        peak->entries.resize(entryCount);
    if (samplesPerEntry == 0 && !autoRange) {
        channel.swapPeakData(peak);
        return;
    }

    LimitThreadTask::Statistics& stats = task.statistics();
    stats.count = 0;
    stats.mean = 0;
    stats.squaredDeviations = 0;
    stats.standardDeviation = 0;

    constexpr double inf = std::numeric_limits<double>::infinity();
    double minimum = inf, maximum = -inf; // finite data bounds so far
    double publishedMin = std::nan(""), publishedMax = std::nan("");
    bool published = false;
    double entryMin = inf, entryMax = -inf;
    uint64_t inEntry = 0, entryIndex = 0, done = 0;
    int32_t lastProgress = -1;

    auto storeEntry = [&] {
        SampleValue entry = SampleValue::fromFloats(std::nanf(""), 0.0f);
        if (entryMin <= entryMax) {
            const double half = (entryMax - entryMin) / 2;
            float halfRange = static_cast<float>(half);
            if (halfRange == 0.0f && entryMin != entryMax)
                halfRange = 1.1920929e-07f;
            entry = SampleValue::fromFloats(static_cast<float>(half + entryMin), halfRange);
        }
        peak->entries.writeOne(entryIndex++, entry);
        entryMin = inf;
        entryMax = -inf;
        inEntry = 0;
    };
    auto publish = [&](bool withDataRange) {
        double range[2];
        convertRange(minimum, maximum, gain, offset, range);
        const double deviation = stats.count ? std::sqrt(stats.squaredDeviations / double(stats.count)) : 0.0;
        stats.standardDeviation = deviation;
        channel.setLimits(range, stats.mean, deviation, stats.decimals.decimals(), withDataRange);
        publishedMin = minimum;
        publishedMax = maximum;
        published = true;
        m_lastPublication = nowMicros();
    };

    while (blockSize > 0 && isRunning() && !cancelled() && !channel.isDetached()) {
        for (size_t k = 0; k < blockSize; ++k) {
            const double value = block[k];
            const bool finite = std::isfinite(value);
            if (autoRange && finite) {
                minimum = std::min(minimum, value);
                maximum = std::max(maximum, value);
            }
            if (!std::isnan(value)) {
                ++stats.count;
                const double delta = value - stats.mean;
                stats.mean += delta / double(stats.count);
                stats.squaredDeviations += delta * (value - stats.mean);
            }
            stats.decimals.feed(value);
            if (samplesPerEntry > 0) {
                if (finite) {
                    entryMin = std::min(entryMin, value);
                    entryMax = std::max(entryMax, value);
                }
                if (++inEntry == samplesPerEntry && entryIndex < entryCount)
                    storeEntry();
            }
        }
        done += blockSize;
        blockSize = reader->nextBlock(block);

        const int32_t progress = static_cast<int32_t>(std::min<uint64_t>(done, n) * 1000 / n);
        if (progress != lastProgress) {
            task.setProgress(progress);
            lastProgress = progress;
        }

        if (autoRange && minimum <= maximum && (minimum != publishedMin || maximum != publishedMax) &&
            !channel.isDetached() && !channel.isStale()) {
            if (!published || nowMicros() - m_lastPublication > PublishIntervalMicros)
                publish(false);
        }
    }

    if (!isRunning() || cancelled() || channel.isDetached())
        return; // the peak record is discarded; intermediate publications stay

    if (samplesPerEntry > 0 && entryIndex < entryCount)
        storeEntry();
    if (!cancelled()) {
        if (autoRange && minimum <= maximum)
            publish(true);
        if (!channel.isStale()) {
            channel.swapPeakData(peak);
            channel.writeLimitsCache();
        }
    }
    task.setProgress(ProgressComplete);
}

} // namespace zel
