// What a log file tells the GUI thread: the notices its worker and its data source raise wait as pending flags and
// channel lists under the file's lock, and one delegate posted to the GUI thread emits them as signals and events.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/objects/GuardedObject.h"
#include "core/objects/Signal.h"
#include "core/threads/EventHandlerList.h"
#include "logdata/channels/LogChannel.h"
#include "logdata/source/LogFile.h"

namespace zel {

class LogFileImpl;

class LogFileNotifier : public quor::GuardedObject {
public:
    explicit LogFileNotifier(LogFileImpl& file);
    ~LogFileNotifier() override;
    LogFileNotifier(const LogFileNotifier&) = delete;
    LogFileNotifier& operator=(const LogFileNotifier&) = delete;

    // Raises the busy counter for its lifetime: notifications are held back meanwhile (the load and the maths
    // pushes hold them this way and post when they end).
    class BusyScope {
    public:
        explicit BusyScope(std::atomic<int>& counter) : m_counter(counter) { m_counter.fetch_add(1); }
        ~BusyScope() { m_counter.fetch_sub(1); }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        std::atomic<int>& m_counter;
    };
    [[nodiscard]] BusyScope holdNotifications() { return BusyScope(m_busy); }

    // Posts one delegate to the GUI thread that dispatches everything pending (nothing while the busy counter is
    // raised or a delegate is already on its way).
    void post();
    // Emits the pending signals and events (GUI thread).
    void dispatch();
    // How many dispatches ran (for diagnostics and tests).
    uint64_t dispatchCount() const { return m_dispatchCount.load(std::memory_order_relaxed); }

    // ---- what the data source reports (any thread) ----
    // A channel's data changed; a change of the distance channel makes the distance map due.
    void notifyChannelChanged(LogChannel* channel);
    void notifyBaseUnitsChanged();
    void notifyLimitsChanged();
    void notifyPeakDataChanged(LogChannel* channel);

    quor::EventHandlerList& handlers() { return m_handlers; }
    template <class Event> void deliver(const Event& event) { m_handlers.deliver(event); }

    // ---- pending notices (the file's lock held) ----
    void setLoadedPending() { m_loadedPending = true; }
    bool isLoadedPending() const { return m_loadedPending; }
    void setCursorDataPending() { m_cursorDataPending = true; }
    void setLapDataPending() { m_lapDataPending = true; }
    void setDistanceScalePending() { m_distanceScalePending = true; }
    void setChannelNamesPending() { m_channelNamesPending = 1; }
    // Hands over the channels held for notices; the caller releases them outside the lock.
    void takePendingChannels(std::vector<LogChannelPtr>& changed, std::vector<LogChannelPtr>& peaks);

    // ---- signals ----
    quor::Signal<LogFileError, LogFilePtr> loadFinished;
    quor::Signal<LogFile*> distanceScaleChanged;
    quor::Signal<LogFile*> markersChanged;
    quor::Signal<LogFile*> cursorDataChanged;
    quor::Signal<LogFile*> lapDataChanged;
    quor::Signal<LogFile*> baseUnitsChanged;
    quor::Signal<LogFile*> channelsChanged;
    quor::Signal<LogFile*> offsetsChanged;
    quor::Signal<LogChannel*> channelChanged;
    quor::Signal<LogChannel*> peakDataChanged;
    quor::Signal<> limitsChanged;
    quor::Signal<> mathInfoChanged;

private:
    bool anythingPending() const;

    LogFileImpl& m_file;
    quor::EventHandlerList m_handlers;
    std::atomic<int> m_busy{0};
    bool m_notifyPosted = false;
    std::atomic<uint64_t> m_dispatchCount{0};

    bool m_loadedPending = false;
    bool m_cursorDataPending = true;
    bool m_lapDataPending = true;
    bool m_distanceScalePending = false;
    bool m_baseUnitsPending = false;
    bool m_limitsPending = false;
    std::atomic<int> m_channelNamesPending{1};
    // Counted, so that a channel dropped by its source before the dispatch is never emitted dangling.
    std::vector<LogChannelPtr> m_changedChannels;
    std::vector<LogChannelPtr> m_peakChannels;
    std::vector<LogChannelPtr> m_changedChannelsGui;
    std::vector<LogChannelPtr> m_peakChannelsGui;
};

} // namespace zel
