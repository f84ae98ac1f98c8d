// The cursor and lap computations of a log file: where the cursor stands and which layers show the file (set on
// the GUI thread), the cursor values and the lap table with its segment times that the worker computes from them,
// and the copy of the values the GUI thread reads.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "logdata/source/CursorData.h"
#include "logdata/source/LapInfo.h"

namespace zel {

class ChannelSampleReader;
class LogChannel;
class LogFileImpl;

class LogFileCursor {
public:
    // The worker's readers of the channels it shows at the cursor.
    using ReaderMap = std::map<LogChannel*, std::unique_ptr<ChannelSampleReader>>;

    explicit LogFileCursor(LogFileImpl& file);
    ~LogFileCursor();
    LogFileCursor(const LogFileCursor&) = delete;
    LogFileCursor& operator=(const LogFileCursor&) = delete;

    // ---- GUI thread ----
    void setCursor(const CursorRequest& request, bool force);
    // Keeps the entries of this file; the main layer's range start becomes the base of distance requests.
    void setLayerEntries(const std::vector<LayerEntry>& entries);
    // The lap starts of the layer entries from the current lap table.
    void refreshLapStarts();
    void requestCursorData();
    bool isCursorDataCurrent();
    const CursorData& guiCursorData() const { return m_gui; }
    void setSegments(const std::vector<SegmentDefinition>& segments);

    // ---- any thread ----
    // A copy of the published cursor values; current tells whether no computation is due or running.
    void cursorData(CursorData& data, bool* current);

    // ---- worker thread ----
    void computeCursorData();
    // Builds the lap table from the source's markers, fills the segment times and installs it.
    void computeLaps();
    // Drops the channel readers (no thread may run).
    void releaseReaders();

    // ---- the file's lock held ----
    bool isDirty() const { return m_cursorDirty; }
    bool lapsDirty() const { return m_lapsDirty; }
    void markDirty() { m_cursorDirty = true; }
    void markLapsDirty() { m_lapsDirty = true; }
    // A worker pass takes the due computations: both flags clear, a due cursor computation counts as running.
    void beginPass(bool cursorDue);
    // A cursor computation made due during the pass runs in it: it leaves the flags and counts as running.
    void claimCursorJob();
    // A cursor computation the pass does not run after all.
    void cancelCursorJob() { m_jobInProgress = false; }
    // The channel names changed: the readers are rebuilt by the next computation.
    void markReadersStale() { m_readersStale = true; }
    // Hands the worker's readers over; the caller releases them outside the lock.
    void takeChannelReaders(ReaderMap& readers) { readers.swap(m_channelReaders); }
    // The dispatch hands the last result to the GUI thread.
    void publishToGui() { m_gui = m_result; }

private:
    LogFileImpl& m_file;

    CursorRequest m_request;
    std::vector<LayerEntry> m_layerEntries;
    std::vector<LayerEntry> m_layerEntriesWorker;
    bool m_layerEntriesChanged = true;
    int64_t m_mainRangeStart = 0;
    bool m_cursorDirty = false;
    bool m_jobInProgress = false;
    CursorData m_result;
    CursorData m_gui;

    bool m_lapsDirty = false;
    std::vector<SegmentDefinition> m_segments;
    std::vector<SegmentDefinition> m_segmentsWorker;

    ReaderMap m_channelReaders; // worker thread only
    bool m_readersStale = false;
};

} // namespace zel
