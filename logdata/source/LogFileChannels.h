// The channels of a log file: look-ups through its data source and then the global file's, and the list of channel
// names the worker rebuilds when the source's channels change and the GUI thread reads after the next dispatch.
#pragma once

#include <atomic>
#include <utility>
#include <vector>

#include "core/text/String.h"
#include "logdata/channels/LogChannel.h"
#include "logdata/channels/LogChannelInfo.h"

namespace zel {

class LogFileImpl;

class LogFileChannels {
public:
    explicit LogFileChannels(LogFileImpl& file);
    ~LogFileChannels();
    LogFileChannels(const LogFileChannels&) = delete;
    LogFileChannels& operator=(const LogFileChannels&) = delete;

    // ---- any thread; nothing before the file is loaded ----
    // The channel of the source by name, else the global file's.
    LogChannelPtr findChannel(const quor::String& name);
    // The source's channels, then those of the loaded global file.
    void allChannels(std::vector<LogChannelPtr>& channels);
    void allChannelInfos(std::vector<LogChannelInfoPtr>& infos);
    // The source's channel list changed: the worker rebuilds the names.
    void notifyChannelListChanged();
    // Asks the worker for a new channel-name list.
    void requestRebuild() { m_rebuildNeeded = 1; }

    // ---- GUI thread ----
    // The names the last dispatch published.
    void channelNames(std::vector<quor::String>& names) { names = m_namesGui; }

    // ---- worker thread ----
    // The source's names, then those of the global file it lacks; posted to the GUI thread.
    void rebuildNames();

    // ---- the file's lock held ----
    const std::vector<quor::String>& workerNames() const { return m_namesWorker; }
    bool isListDirty() const { return m_listDirty; }
    // Clears the channel-list request; answers whether it was set.
    bool takeListDirty() { return std::exchange(m_listDirty, false); }
    bool isRebuildNeeded() const { return m_rebuildNeeded == 1; }
    // The dispatch hands the worker's names to the GUI thread.
    void publishNames() { m_namesGui = m_namesWorker; }

private:
    LogFileImpl& m_file;
    std::vector<quor::String> m_namesWorker;
    std::vector<quor::String> m_namesGui;
    bool m_listDirty = false;
    std::atomic<int> m_rebuildNeeded{1};
};

} // namespace zel
