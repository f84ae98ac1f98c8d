#pragma once

#include "core/objects/RCPtr.h"
#include "core/threads/CriticalSection.h"
#include "logdata/channels/LimitsChannel.h"
#include "logdata/channels/LimitsThread.h"

#include <list>
#include <memory>
#include <vector>

namespace zel {

// The process-wide scheduler of channel limits: keeps the pending channels in run order, owns a fixed set of limits
// threads (twice the hardware threads) and hands a channel to a thread whenever one is free. Channels of priority
// run beside anything; other channels wait while a priority channel is computed.
class LimitsQueue {
public:
    // The slot count is 2 * hardwareThreads, or 2 when that is not positive.
    explicit LimitsQueue(int hardwareThreads);
    // Stops every thread.
    ~LimitsQueue();
    LimitsQueue(const LimitsQueue&) = delete;
    LimitsQueue& operator=(const LimitsQueue&) = delete;

    // The one queue of the process (slots from the machine's hardware threads).
    static LimitsQueue& instance();

    // Schedules the channel (again): a pending job of it is replaced, a running one cancelled; the new job goes to
    // the front for a priority channel, else to the end.
    void add(const quor::RCPtr<LimitsChannel>& channel);
    // Moves the channel's pending job to the front.
    void promote(const LimitsChannel* channel);
    // Drops the channel's pending job and cancels its running one.
    void remove(const LimitsChannel* channel);
    // Called by a limits thread after each job.
    void jobFinished();
    // Stops and joins every thread; the queue schedules nothing afterwards.
    void stopAll();

    size_t slotCount() const { return m_slots.size(); }
    // For inspection: the number of threads created, the pending channels in run order, whether one is running.
    size_t threadCount();
    std::vector<const LimitsChannel*> pendingChannels();
    bool isRunning(const LimitsChannel* channel);

private:
    using Job = quor::RCPtr<LimitThreadTask>;

    void cancelRunning(const LimitsChannel* channel);
    void dispatch();
    static bool isPriority(const Job& job);
    static bool isDetached(const Job& job) { return job->channel()->isDetached(); }

    quor::CriticalSection m_lock;
    std::vector<std::unique_ptr<LimitsThread>> m_slots;
    std::list<Job> m_pending;
    bool m_enabled = true;
};

} // namespace zel
