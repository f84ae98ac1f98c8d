// The state of one loaded log file: its data source, its loading and worker thread, the state that thread derives
// (distance map, channel names, cursor values, laps) and the notifications it hands to the GUI thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/objects/GuardedObject.h"
#include "core/objects/RCPtr.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "core/threads/EventHandlerList.h"
#include "logdata/source/LogDataFuture.h"
#include "logdata/source/LogFile.h"
#include "units/units/UnitID.h"

namespace quor::units {
class UnitsModel;
}

namespace zel {

class TimedChannelReader;
struct GuardedDistanceReader;
class ChannelSampleReader;
class ChannelSampleReader;

// A pooled range request of a log file: the input range and base time, the converted range and the future the
// requester holds. Reused after it returns to the pool.
struct LogDataBlock {
    enum class State { Free, Pending, Running, Completed, Delivering, Delivered };

    LogDataFuture future;
    LogDataRange input;
    int64_t baseTime = 0;
    LogDataRange result;
    State state = State::Free;
    // Set when the last holder lets go while the completion runs; the dispatch pools the block afterwards.
    bool returnAfterDelivery = false;
};

// The file's re-entrant lock with its one condition variable. The owner thread and the depth are kept so that a
// wait gives up every level the waiting thread holds and takes them back afterwards.
class LogFileLock {
public:
    class Guard {
    public:
        explicit Guard(LogFileLock& lock) : m_lock(lock) { m_lock.enter(); }
        ~Guard() { m_lock.leave(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        LogFileLock& m_lock;
    };

    void enter();
    void leave();
    bool isHeldByCurrentThread() const;
    int32_t depth() const { return m_depth; }
    // Waits (the caller holds the lock) until woken or until the time-out passes; answers false on a time-out.
    bool wait();
    bool waitFor(std::chrono::milliseconds timeout);
    // Wakes every waiter (any thread, with or without the lock).
    void wakeAll() { m_condition.notify_all(); }

private:
    template <class WaitFunction> bool waitReleasing(WaitFunction&& waitFunction);

    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::atomic<uint32_t> m_owner{0};
    int32_t m_depth = 0;
};

class LogFileImpl : public quor::GuardedObject, public LogDataFutureOwner {
public:
    static constexpr const wchar_t* GlobalLayerPath = L"zel:/global_layer";
    static constexpr std::chrono::milliseconds WorkerWait{2000};

    LogFileImpl(LogFile& owner, MathInfoProvider* context, LogFilePtr globalFile);
    void clearMathInfoContext();
    ~LogFileImpl() override;
    LogFileImpl(const LogFileImpl&) = delete;
    LogFileImpl& operator=(const LogFileImpl&) = delete;
    virtual void reserved() {}

    // ---- host face ----
    void getMathInfo(MathInfoPtr& info);
    void notifyChannelListChanged();
    void notifyChannelChanged(LogChannel* channel);
    void notifyBaseUnitsChanged();
    void notifyLimitsChanged();
    void notifyPeakDataChanged(LogChannel* channel);
    void currentMathInfo(MathInfoPtr& info);
    void lapInfo(LogDataLapInfoPtr& laps);
    quor::String filePath();
    void threadOpenQin(EcuDefinitionPtr& definition, const EcuIdentity& identity);

    // ---- lifecycle ----
    void open();
    void openGlobal();
    void close();
    void setBackgroundLoading(bool background) { m_backgroundLoading = background; }
    void setFileName(const quor::String& path);
    bool save(quor::String* error, const quor::String& path);
    void startThread();
    void stop();
    void joinThread();

    // ---- state ----
    bool isLoaded() const;
    bool isGlobalFile() const { return m_isGlobalFile; }
    quor::String displayName();
    quor::String errorText();
    bool isStreamed();
    LogFileInfoRecord fileInfo();
    bool isActive();
    void setActive(bool active);
    LogDataSourcePtr dataSource();
    const LogFilePtr& globalFile() const { return m_globalFile; }
    bool isRunning() const { return m_running.load(std::memory_order_acquire); }
    bool busyPass() const { return m_busyPass.load(std::memory_order_acquire); }

    // ---- settings ----
    int32_t sourceSetting();
    void setSourceSetting(uint8_t kind);
    void setFileActivation(bool enabled);
    void setPeakData(bool enabled);

    // ---- channels ----
    LogChannelPtr findChannel(const quor::String& name);
    void allChannels(std::vector<LogChannelPtr>& channels);
    void allChannelInfos(std::vector<LogChannelInfoPtr>& infos);
    void channelNames(std::vector<quor::String>& names);
    quor::EventHandlerList& handlers() { return m_handlers; }

    // ---- markers and offsets ----
    void addMarker(const Marker& marker);
    void addMarkers(const std::vector<Marker>& markers);
    void changeMarker(const Marker& before, const Marker& after);
    void removeMarker(const Marker& marker);
    void setMarkers(const std::vector<Marker>& markers);
    void restoreMarkers();
    bool clearLapOffsets();
    void notifyOffsetsChanged();
    void setPendingMarkers(const std::vector<Marker>& markers, int32_t mode);

    // ---- maths ----
    void setFileMaths(const MathLibrary& library);
    const MathLibrary& fileMaths() const { return m_fileMaths; }
    void addMathFunction(const MathFunction& function);
    void updateMathFunction(const MathFunction& function);
    void removeMathFunction(const quor::Uuid& id);
    void addMathChannel(const LogChannelInfoPtr& channel);
    void updateMathChannel(const LogChannelInfoPtr& channel);
    void removeMathChannel(const quor::Uuid& id);
    void setModelMathsFirst(const MathLibrary& library);
    void setModelMathsSecond(const MathLibrary& library);

    // ---- cursor, laps, distance ----
    void setDistanceSettings(const DistanceSettings& settings);
    LogChannelPtr distanceChannel();
    std::pair<double, double> distanceRange();
    // A reader over the distance channel delivering metres, blocks of 256 samples; false without one.
    bool distanceReader(ChannelSampleReader& reader);
    // Both ends of a time range through the shared distance reader's aligned conversion, (low, high).
    std::pair<int64_t, int64_t> timeRangeWithOffset(std::pair<int64_t, int64_t> range, const LayerAlignment& alignment);
    void setCursor(const CursorRequest& request, bool force);
    void setLayerEntries(const std::vector<LayerEntry>& entries);
    void refreshLapStarts();
    void requestCursorData();
    bool isCursorDataCurrent();
    void cursorData(CursorData& data, bool* current);
    const CursorData& guiCursorData() const { return m_cursorGui; }
    void setSegments(const std::vector<SegmentDefinition>& segments);

    // ---- range requests ----
    // Queues the conversion of a time range into distances from baseTime (or of a distance range from the
    // distance at baseTime into times); the completion runs on the GUI thread unless the future was let go.
    LogDataFuturePtr requestRange(const LogDataRange& input, int64_t baseTime, LogDataFuture::Completion callback);
    bool futureResult(const LogDataFuture& future, LogDataRange& first, LogDataRange& second) override;
    void returnFuture(LogDataFuture& future) override;
    // Pool size and queue lengths (for diagnostics and tests).
    size_t freeRequestCount();
    size_t pendingRequestCount();
    // Closed data sources kept because their channels are still held elsewhere (for diagnostics and tests).
    static size_t parkedSourceCount();

    // ---- notifications ----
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
    // How many dispatches ran (for diagnostics and tests).
    uint64_t dispatchCount() const { return m_dispatchCount.load(std::memory_order_relaxed); }
    // Posts one delegate to the GUI thread that dispatches everything pending (nothing while the busy counter is
    // raised or a delegate is already on its way).
    void postNotify();
    // Emits the pending signals and events (GUI thread).
    void dispatch();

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
    bool attachedAndLoaded() const;
    bool anythingPending() const;
    void wakeWorker() { m_lock.wakeAll(); }
    template <class Event> void deliver(const Event& event) { m_handlers.deliver(event); }
    void buildMathInfoOnGuiThread(MathInfoPtr& info);
    void notifyFunctionName(const quor::String& name);
    void markerEdited(bool lapsInvolved);

    // ---- the thread (LogFileThread.cpp) ----
    void threadRun();
    bool threadLoad();
    void workStep();
    LogDataSourcePtr createSource(int typeCode);
    // Releases a source that is closed or was never attached, once no limits job reads through its channels.
    static void retireSource(LogDataSourcePtr& source);
    // Drops the file's own references to the channels of its source (no thread may run).
    void releaseChannelReferences();
    bool syncMainThreadGrantAccess(void* acl, const quor::String& path, const quor::String& right);

    // ---- worker jobs (LogFileJobs.cpp) ----
    void rebuildDistanceMap();
    void rebuildChannelNames();
    void computeCursorData();
    void computeLaps();
    void pushFileMaths();
    void pushModelMathsFirst();
    void pushModelMathsSecond();
    void applyPendingMarkers();

    // ---- range requests (LogFileRequests.cpp) ----
    void growRequestPool();
    void poolBlock(LogDataBlock* block);
    LogDataBlock* takeRequest();
    void finishRangeRequest(LogDataBlock* block, bool run);
    LogDataRange convertRange(const LogDataRange& input, int64_t baseTime);
    void dispatchCompletedRequests();
    double distanceAt(int64_t time);
    double cachedDistanceAt(int64_t time);
    int64_t timeAtDistance(double distance);

    LogFile& m_owner;
    mutable LogFileLock m_lock;

    // Run state.
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_busyPass{false};
    std::atomic<int> m_busy{0};
    std::atomic<int> m_loaded{0};
    bool m_isGlobalFile = false;
    bool m_backgroundLoading = false;
    bool m_active = true;

    // Texts.
    quor::String m_filePath;
    quor::String m_displayName;
    quor::String m_openedPath;
    quor::String m_workerError;
    quor::String m_guiError;

    // Data source and file information.
    LogDataSourcePtr m_source;
    LogDataSourcePtr m_loadingSource; // the source being opened, so that stop can abort it
    LogFileInfoRecord m_fileInfoWorker;
    LogFileInfoRecord m_fileInfoGui;
    bool m_fileInfoGuiTaken = false;
    bool m_takesFileMaths = true;
    bool m_fileActivation = true;
    bool m_peakData = true;
    int32_t m_sourceSetting = -1;

    quor::EventHandlerList m_handlers;

    // Pending notifications.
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
    bool m_notifyPosted = false;
    std::atomic<uint64_t> m_dispatchCount{0};

    // Maths.
    MathInfoProvider* m_context;
    quor::SignalConnection m_contextConnection;
    std::atomic<bool> m_mathInfoDirty{true};
    MathInfoPtr m_mathInfo;
    bool m_mathInfoRequested = false;
    std::shared_ptr<quor::units::UnitsModel> m_units;
    MathLibrary m_fileMaths;
    MathLibrary m_fileMathsWorker;
    MathLibrary m_modelMathsFirst;
    MathLibrary m_modelMathsSecond;
    bool m_fileMathsDirty = false;
    bool m_modelMathsFirstDirty = false;
    bool m_modelMathsSecondDirty = false;

    LogFilePtr m_globalFile;
    std::unique_ptr<std::thread> m_thread;

    // Worker request flags.
    bool m_distanceChannelChanged = false;
    bool m_distanceMapDirty = true;
    bool m_cursorDirty = false;
    bool m_lapsDirty = false;
    bool m_channelListDirty = false;
    std::atomic<int> m_channelRebuildNeeded{1};

    // Distance.
    DistanceSettings m_distanceSettings;
    LogChannelPtr m_distanceChannel;
    uint32_t m_distanceGeneration = 0;
    std::unique_ptr<TimedChannelReader> m_distanceReader; // worker thread only
    std::unique_ptr<GuardedDistanceReader> m_guardedReader; // any thread, under its own mutex
    std::map<int64_t, double> m_distanceCache; // worker thread only
    quor::units::UnitID m_distanceUnit;

    // Channel names and readers.
    std::vector<quor::String> m_channelNamesWorker;
    std::vector<quor::String> m_channelNamesGui;
    std::map<LogChannel*, std::unique_ptr<ChannelSampleReader>> m_channelReaders; // worker thread only
    bool m_channelReadersStale = false;

    // Cursor.
    CursorRequest m_cursorRequest;
    std::vector<LayerEntry> m_layerEntries;
    std::vector<LayerEntry> m_layerEntriesWorker;
    bool m_layerEntriesChanged = true;
    int64_t m_mainRangeStart = 0;
    CursorData m_cursorResult;
    CursorData m_cursorGui;
    bool m_cursorJobInProgress = false;

    // Laps.
    std::vector<SegmentDefinition> m_segments;
    std::vector<SegmentDefinition> m_segmentsWorker;

    // Range requests.
    std::deque<std::unique_ptr<LogDataBlock>> m_requestStorage;
    std::deque<LogDataBlock*> m_freeRequests;
    std::deque<LogDataBlock*> m_pendingRequests;
    std::deque<LogDataBlock*> m_completedRequests;

    // Pending markers.
    std::vector<Marker> m_pendingMarkers;
    int32_t m_pendingMarkerMode = 0;
    bool m_markersPending = false;
};

} // namespace zel
