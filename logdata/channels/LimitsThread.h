#pragma once

#include "core/objects/RCObject.h"
#include "core/objects/RCPtr.h"
#include "core/threads/Thread.h"
#include "logdata/channels/DecimalsDetector.h"
#include "logdata/channels/LimitsChannel.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace zel {

class LimitsQueue;

// One pending or running limits computation, made by the limits queue for one channel.
class LimitThreadTask : public quor::RCObject {
public:
    explicit LimitThreadTask(quor::RCPtr<LimitsChannel> channel);

    const quor::RCPtr<LimitsChannel>& channel() const { return m_channel; }
    // "Calculate Limits: <channel name>".
    const quor::String& title() const { return m_title; }
    // Progress in thousandths, -1 before the job started.
    int32_t progress() const { return m_progress.load(std::memory_order_relaxed); }
    void setProgress(int32_t perMille) { m_progress.store(perMille, std::memory_order_relaxed); }

    // Running statistics of the job over the raw values.
    struct Statistics {
        uint64_t count = 0;
        double mean = 0;
        double squaredDeviations = 0;
        double standardDeviation = 0;
        DecimalsDetector decimals;
    };
    Statistics& statistics() { return m_statistics; }

private:
    quor::RCPtr<LimitsChannel> m_channel;
    quor::String m_title;
    std::atomic<int32_t> m_progress{-1};
    Statistics m_statistics;
};

// A worker of the limits queue: computes one channel's limits, statistics, decimals and peak envelope in a single
// pass at a time, then asks the queue for the next channel.
class LimitsThread : public quor::Thread {
public:
    // The progress value of a finished job.
    static constexpr int32_t ProgressComplete = 1000;

    explicit LimitsThread(LimitsQueue* queue);
    // Stops the thread, wakes and joins it and releases its job.
    ~LimitsThread() override;

    // The queue calls these, holding its own lock (then this thread's mutex).
    void startJob(quor::RCPtr<LimitThreadTask> job);
    // Abandons the current job: the job stops within one block and publishes nothing more.
    void cancelJob();
    // Whether the thread holds or still runs a job for the channel (a cancelled job until it has returned).
    bool hasJobFor(const LimitsChannel* channel);
    bool isBusy();
    bool hasPriorityJob();
    // Wakes the thread.
    void wake();

    // Widens a degenerate range {minimum, maximum} in place, so that axes never collapse to one value.
    static void widenRange(double& minimum, double& maximum);
    // The number of samples per peak entry (0 = no peak data) and the entry count for n samples.
    static void peakDataSize(uint64_t n, uint64_t& samplesPerEntry, uint64_t& entries);

protected:
    void run() override;
    void onStop() override { wake(); }

private:
    void runJob(LimitThreadTask& task);
    bool cancelled() const { return m_cancel.load(std::memory_order_acquire) != 0; }

    LimitsQueue* m_queue;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    quor::RCPtr<LimitThreadTask> m_job;
    // The channel whose job the thread is working on, until that job has returned and let the channel go: a
    // cancelled job still counts as running until then, so its owner can wait for it before freeing what the
    // channel reads through.
    const LimitsChannel* m_runningChannel = nullptr;
    std::atomic<int32_t> m_cancel{0};
    bool m_busy = false;
    int64_t m_lastPublication = 0; // microseconds of a steady clock
};

} // namespace zel
