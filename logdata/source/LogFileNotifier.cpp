#include "logdata/source/LogFileNotifier.h"

#include <algorithm>
#include <utility>

#include "core/objects/MessageDelegate.h"
#include "core/objects/MessageDelegateServer.h"
#include "logdata/source/LogFileChannels.h"
#include "logdata/source/LogFileCursor.h"
#include "logdata/source/LogFileDistance.h"
#include "logdata/source/LogFileEvents.h"
#include "logdata/source/LogFileImpl.h"
#include "logdata/source/LogFileRequests.h"

namespace zel {

namespace {

template <class T> bool appendOnce(std::vector<T>& list, const T& item)
{
    if (std::find(list.begin(), list.end(), item) != list.end())
        return false;
    list.push_back(item);
    return true;
}

} // namespace

LogFileNotifier::LogFileNotifier(LogFileImpl& file) : m_file(file)
{
}

LogFileNotifier::~LogFileNotifier() = default;

void LogFileNotifier::notifyChannelChanged(LogChannel* channel)
{
    if (!channel)
        return;
    {
        LogFileLock::Guard lock(m_file.lock());
        appendOnce(m_changedChannels, LogChannelPtr(channel));
        m_file.distance().channelChanged(channel);
        m_file.lock().wakeAll();
    }
    post();
}

void LogFileNotifier::notifyBaseUnitsChanged()
{
    bool first = false;
    {
        LogFileLock::Guard lock(m_file.lock());
        first = !std::exchange(m_baseUnitsPending, true);
    }
    if (first)
        post();
}

void LogFileNotifier::notifyLimitsChanged()
{
    bool first = false;
    {
        LogFileLock::Guard lock(m_file.lock());
        first = !std::exchange(m_limitsPending, true);
        m_file.lock().wakeAll();
    }
    if (first)
        post();
}

void LogFileNotifier::notifyPeakDataChanged(LogChannel* channel)
{
    if (!channel)
        return;
    bool added = false;
    {
        LogFileLock::Guard lock(m_file.lock());
        added = appendOnce(m_peakChannels, LogChannelPtr(channel));
    }
    if (added)
        post();
}

void LogFileNotifier::takePendingChannels(std::vector<LogChannelPtr>& changed, std::vector<LogChannelPtr>& peaks)
{
    changed.swap(m_changedChannels);
    peaks.swap(m_peakChannels);
}

bool LogFileNotifier::anythingPending() const
{
    return m_cursorDataPending || m_lapDataPending || m_limitsPending || m_loadedPending ||
           !m_changedChannels.empty() || !m_peakChannels.empty() || m_baseUnitsPending || m_channelNamesPending == 1 ||
           m_distanceScalePending || m_file.requests().hasCompletedRequests();
}

void LogFileNotifier::post()
{
    if (m_busy.load(std::memory_order_acquire) != 0)
        return;
    bool post = false;
    {
        LogFileLock::Guard lock(m_file.lock());
        if (!m_notifyPosted) {
            m_notifyPosted = anythingPending();
            post = m_notifyPosted;
        }
    }
    if (!post)
        return;
    quor::GuardedPtr<LogFileNotifier> self(this);
    quor::MessageDelegateServer::instance().post(new quor::MessageDelegate0([self]() {
        if (LogFileNotifier* notifier = self.get())
            notifier->dispatch();
    }));
}

void LogFileNotifier::dispatch()
{
    bool cursorData = false;
    bool lapData = false;
    bool channelNames = false;
    bool baseUnits = false;
    bool limits = false;
    bool loaded = false;
    bool distanceScale = false;
    {
        LogFileLock::Guard lock(m_file.lock());
        m_notifyPosted = false;
        m_dispatchCount.fetch_add(1, std::memory_order_relaxed);
        cursorData = std::exchange(m_cursorDataPending, false);
        if (cursorData)
            m_file.cursor().publishToGui();
        lapData = std::exchange(m_lapDataPending, false);
        channelNames = m_channelNamesPending.exchange(0) == 1;
        if (channelNames)
            m_file.channels().publishNames();
        baseUnits = std::exchange(m_baseUnitsPending, false);
        limits = std::exchange(m_limitsPending, false);
        loaded = std::exchange(m_loadedPending, false);
        distanceScale = std::exchange(m_distanceScalePending, false);
        m_changedChannelsGui.swap(m_changedChannels);
        m_changedChannels.clear();
        m_peakChannelsGui.swap(m_peakChannels);
        m_peakChannels.clear();
    }
    LogFile* file = &m_file.owner();
    // Slots may drop the last outside reference to the file: it lives until this dispatch ends.
    const LogFilePtr keep = file->refCount() > 0 ? LogFilePtr(file) : LogFilePtr();

    if (loaded) {
        LogFileError result;
        result.success = m_file.loadSucceeded();
        if (!result.success) {
            result.message = m_file.errorText();
            if (result.message.empty())
                result.message = quor::translate(L"Failed to load.");
        }
        loadFinished.emit(result, keep);
        deliver(events::LogLoaded{file, result.success, result.message});
    }
    if (distanceScale) {
        distanceScaleChanged.emit(file);
        deliver(events::DistanceScaleChanged{file});
    }
    if (cursorData) {
        cursorDataChanged.emit(file);
        deliver(events::CursorData{file});
    }
    if (lapData) {
        lapDataChanged.emit(file);
        deliver(events::LapDataChanged{file});
    }
    const bool anyChannelChanged = !m_changedChannelsGui.empty();
    std::vector<LogChannelPtr> changed;
    changed.swap(m_changedChannelsGui);
    for (const LogChannelPtr& channel : changed) {
        channelChanged.emit(channel.get());
        deliver(events::ChannelChanged{file, channel.get()});
    }
    std::vector<LogChannelPtr> peaks;
    peaks.swap(m_peakChannelsGui);
    for (const LogChannelPtr& channel : peaks) {
        peakDataChanged.emit(channel.get());
        deliver(events::PeakDataChanged{file, channel.get()});
    }
    if (baseUnits) {
        baseUnitsChanged.emit(file);
        deliver(events::BaseUnitsChanged{file});
    }
    if (channelNames || anyChannelChanged) {
        channelsChanged.emit(file);
        deliver(events::ChannelsChanged{file});
    }
    m_file.requests().dispatchCompletedRequests();
    if (limits) {
        limitsChanged.emit();
        deliver(events::LimitsChanged{file});
    }
}

} // namespace zel
