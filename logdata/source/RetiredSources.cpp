#include "logdata/source/RetiredSources.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "logdata/channels/LimitsQueue.h"
#include "logdata/source/LogDataSource.h"

namespace zel {

namespace {

// A data source whose channels are still held outside it. Channels point at their source without holding it, so
// the source stays here until nothing outside its own channel snapshot holds any of them.
struct RetiredSource {
    LogDataSourcePtr source;
    LogDataSource::ChannelsState state;
    std::map<const LogChannel*, int> inside; // references the snapshot itself holds, per channel

    explicit RetiredSource(LogDataSourcePtr retired) : source(std::move(retired)), state(source->channelsState())
    {
        const auto count = [this](const LogChannelPtr& channel) {
            if (channel)
                ++inside[channel.get()];
        };
        for (const auto* list :
             {&state->allChannels, &state->internalChannels, &state->recordedChannels, &state->derivedChannels,
              &state->storedMathsChannels, &state->mathsGroupA, &state->mathsGroupB, &state->mathsGroupC,
              &state->proxyChannels, &state->attachedChannels}) {
            for (const LogChannelPtr& channel : *list)
                count(channel);
        }
        for (const auto& entry : state->byName)
            count(entry.second);
        for (const auto& entry : state->byId)
            count(entry.second);
        count(state->distanceChannel);
        count(state->calculatedDistance);
        count(state->timeBaseChannel);
    }

    bool heldOutside() const
    {
        for (const auto& [channel, references] : inside) {
            if (channel->refCount() > references)
                return true;
        }
        return false;
    }
};

// The retired sources still held, released by later retirements once free, and at exit after the limits threads
// have stopped.
class RetiredSources {
public:
    static RetiredSources& instance()
    {
        LimitsQueue::instance(); // constructed first, so destroyed after this list
        static RetiredSources retired;
        return retired;
    }

    ~RetiredSources()
    {
        LimitsQueue::instance().stopAll();
        m_sources.clear();
    }

    void park(std::unique_ptr<RetiredSource> source)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sources.push_back(std::move(source));
    }

    // Releases every parked source whose channels nobody holds any more.
    void sweep()
    {
        std::vector<std::unique_ptr<RetiredSource>> released;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto it = m_sources.begin(); it != m_sources.end();) {
                if ((*it)->heldOutside()) {
                    ++it;
                } else {
                    released.push_back(std::move(*it));
                    it = m_sources.erase(it);
                }
            }
        }
    }

    size_t size()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sources.size();
    }

private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<RetiredSource>> m_sources;
};

} // namespace

void retireSource(LogDataSourcePtr& source)
{
    if (!source) {
        RetiredSources::instance().sweep();
        return;
    }
    // Limits threads read through the source's channels. The channels are detached, so their jobs end at the next
    // block; queued and running jobs (cancelled ones included, until they have returned) are waited for.
    LimitsQueue& queue = LimitsQueue::instance();
    auto retired = std::make_unique<RetiredSource>(std::move(source));
    const LogDataSource::ChannelsState& state = retired->state;
    for (const LogChannelPtr& channel : state->allChannels)
        channel->setDetached(true);
    for (;;) {
        const std::vector<const LimitsChannel*> pending = queue.pendingChannels();
        bool busy = false;
        for (const LogChannelPtr& channel : state->allChannels) {
            if (queue.isRunning(channel.get()) ||
                std::find(pending.begin(), pending.end(), channel.get()) != pending.end()) {
                busy = true;
                // Hands queued jobs to free threads; a detached channel's job ends at once.
                queue.promote(channel.get());
                break;
            }
        }
        if (!busy)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A finished job's task may still hold its channel for a moment. Channels held longer (by views) keep the
    // source parked instead.
    for (int round = 0; round < 200 && retired->heldOutside(); ++round)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (retired->heldOutside()) {
        retired->source->detachHost();
        RetiredSources::instance().park(std::move(retired));
    }
    retired.reset();
    RetiredSources::instance().sweep();
}

size_t parkedSourceCount()
{
    RetiredSources::instance().sweep();
    return RetiredSources::instance().size();
}

} // namespace zel
