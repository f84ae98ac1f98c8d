#include "logdata/channels/LimitsQueue.h"

#include <algorithm>
#include <thread>

namespace zel {

LimitsQueue::LimitsQueue(int hardwareThreads) : m_slots(hardwareThreads > 0 ? 2 * size_t(hardwareThreads) : 2)
{
}

LimitsQueue::~LimitsQueue()
{
    stopAll();
}

LimitsQueue& LimitsQueue::instance()
{
    static LimitsQueue queue(static_cast<int>(std::thread::hardware_concurrency()));
    return queue;
}

bool LimitsQueue::isPriority(const Job& job)
{
    return (job->channel()->limitsFlags() & FlagLimitsPriority) != 0;
}

void LimitsQueue::add(const quor::RCPtr<LimitsChannel>& channel)
{
    quor::CriticalSection::Lock lock(m_lock);
    if (!m_enabled || !channel)
        return;
    const LimitsChannel* target = channel.get();
    m_pending.remove_if([target](const Job& job) { return job->channel().get() == target; });
    Job job(new LimitThreadTask(channel));
    if (isPriority(job))
        m_pending.push_front(job);
    else
        m_pending.push_back(job);
    cancelRunning(target);
    dispatch();
}

void LimitsQueue::promote(const LimitsChannel* channel)
{
    quor::CriticalSection::Lock lock(m_lock);
    if (!m_enabled)
        return;
    const auto found = std::find_if(m_pending.begin(), m_pending.end(),
                                    [channel](const Job& job) { return job->channel().get() == channel; });
    if (found != m_pending.end() && found != m_pending.begin())
        m_pending.splice(m_pending.begin(), m_pending, found);
    dispatch();
}

void LimitsQueue::remove(const LimitsChannel* channel)
{
    quor::CriticalSection::Lock lock(m_lock);
    if (!m_enabled)
        return;
    m_pending.remove_if([channel](const Job& job) { return job->channel().get() == channel; });
    cancelRunning(channel);
    dispatch();
}

void LimitsQueue::jobFinished()
{
    quor::CriticalSection::Lock lock(m_lock);
    if (m_enabled)
        dispatch();
}

void LimitsQueue::stopAll()
{
    std::vector<std::unique_ptr<LimitsThread>> threads;
    {
        quor::CriticalSection::Lock lock(m_lock);
        m_enabled = false;
        m_pending.clear();
        for (auto& slot : m_slots) {
            if (slot) {
                slot->requestStop();
                threads.push_back(std::move(slot));
            }
        }
    }
    // Joined outside the queue lock: a thread finishing its job calls back into the queue.
    threads.clear();
}

void LimitsQueue::cancelRunning(const LimitsChannel* channel)
{
    for (auto& thread : m_slots) {
        if (thread && thread->hasJobFor(channel))
            thread->cancelJob();
    }
}

void LimitsQueue::dispatch()
{
    if (!m_enabled || m_pending.empty())
        return;
    while (!m_pending.empty() && isDetached(m_pending.front()))
        m_pending.pop_front();
    if (m_pending.empty())
        return;
    if (!isPriority(m_pending.front())) {
        for (auto& thread : m_slots) {
            if (thread && thread->hasPriorityJob())
                return; // normal jobs wait while a priority job runs
        }
    }
    for (size_t round = 0; round < m_slots.size() && !m_pending.empty(); ++round) {
        LimitsThread* chosen = nullptr;
        for (auto& slot : m_slots) {
            if (!slot) {
                slot = std::make_unique<LimitsThread>(this);
                slot->start();
                chosen = slot.get();
                break;
            }
            if (!slot->isBusy())
                chosen = slot.get();
        }
        if (!chosen)
            return;
        while (!m_pending.empty() && isDetached(m_pending.front()))
            m_pending.pop_front();
        if (m_pending.empty())
            return;
        Job job = m_pending.front();
        m_pending.pop_front();
        chosen->startJob(std::move(job));
    }
}

size_t LimitsQueue::threadCount()
{
    quor::CriticalSection::Lock lock(m_lock);
    return static_cast<size_t>(std::count_if(m_slots.begin(), m_slots.end(), [](const auto& slot) { return !!slot; }));
}

std::vector<const LimitsChannel*> LimitsQueue::pendingChannels()
{
    quor::CriticalSection::Lock lock(m_lock);
    std::vector<const LimitsChannel*> channels;
    for (const Job& job : m_pending)
        channels.push_back(job->channel().get());
    return channels;
}

bool LimitsQueue::isRunning(const LimitsChannel* channel)
{
    quor::CriticalSection::Lock lock(m_lock);
    for (auto& thread : m_slots) {
        if (thread && thread->hasJobFor(channel))
            return true;
    }
    return false;
}

} // namespace zel
