// The abstract reader of one log file format. A loaded log file owns one data source; the source owns the log's
// channels through an immutable snapshot of its channel state, publishes its markers and laps the same way, and
// answers the channels' sample requests by channel index under its reader/writer lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "core/objects/AtomicRCPtr.h"
#include "core/objects/RCObject.h"
#include "core/objects/RCPtr.h"
#include "core/text/DateTime.h"
#include "core/text/String.h"
#include "core/threads/RwMutex.h"
#include "core/value/Uuid.h"
#include "logdata/channels/LogChannel.h"
#include "logdata/channels/LogChannelInfo.h"
#include "logdata/source/ChannelsState.h"
#include "logdata/source/DistanceSettings.h"
#include "logdata/source/LapInfo.h"
#include "logdata/source/LayerAlignment.h"
#include "logdata/source/LogDataSourceHost.h"
#include "logdata/source/LogFileInfoRecord.h"
#include "logdata/source/Marker.h"
#include "logdata/source/MathInfo.h"

namespace quor::units {
class UnitSystem;
class UnitsModel;
} // namespace quor::units

namespace zel {

class LimitsQueue;

class LogDataSource : public quor::RCObject {
public:
    // The channel snapshot (ChannelsState.h), named here as the formats and their callers know it.
    using ChannelsStateImpl = zel::ChannelsStateImpl;
    using ChannelsState = zel::ChannelsState;

    explicit LogDataSource(LogDataSourceHost* host);
    ~LogDataSource() override;
    LogDataSource(const LogDataSource&) = delete;
    LogDataSource& operator=(const LogDataSource&) = delete;

    // ---- the operations of a format, in slot order ----
    virtual void abort();
    virtual bool isStreamed() = 0;
    virtual quor::String notes() = 0;
    virtual quor::String metaNotes() = 0;
    virtual void setNotes(const quor::String& text) = 0;
    virtual void setMetaNotes(const quor::String& xml) = 0;
    virtual void setLoggerVersion(const quor::String& text) = 0;
    virtual void setLoggerSerial(const quor::String& text) = 0;
    virtual bool save(quor::String* error, const quor::String& fileName) = 0;
    virtual void storeChannelInfo(const LogChannelInfoPtr& info) = 0;
    virtual uint64_t readSamples(uint64_t channelIndex, SampleRequest& request, uint64_t& nextIndex) = 0;
    virtual bool indexAtTime(uint64_t channelIndex, int64_t time, uint64_t& index) = 0;
    virtual int64_t timeAtIndex(uint64_t channelIndex, uint64_t index) = 0;
    virtual bool channelExtent(const LogChannel& channel, int64_t* first, int64_t* last) = 0;
    virtual void channelDuration(int64_t& time, const LogChannel& channel) = 0;
    virtual void channelChanged(LogChannel& channel);
    virtual void channelUnitsChanged(LogChannel& channel);
    virtual void limitsChanged(LogChannel& channel);
    virtual void peakDataChanged(LogChannel& channel);
    virtual void prioritizeLimits(LogChannel& channel);
    virtual bool copyToDocument(void* document) = 0;
    virtual void* createSetup() = 0;
    virtual bool exportLog(const quor::String& target, const std::vector<quor::String>& channels) = 0;
    virtual quor::String sourceName() = 0;
    virtual void queueLimits(LogChannel& channel);
    virtual void cancelLimits(LogChannel& channel);
    virtual bool limitsPending();
    // The "logged" date of the notes metadata; null when there is none.
    virtual quor::DateTime loggedDate();
    // The logged date, else the notes' "created" date, else the file's last-write time (local time), else null.
    virtual quor::DateTime logDate();
    virtual bool statusQuery30() { return false; }
    virtual bool statusQuery31() { return false; }
    virtual bool statusQuery32() { return false; }
    virtual bool statusQuery33() { return false; }
    virtual bool loadCalibration() { return false; }
    virtual bool saveAs(const quor::String& fileName, quor::String* error);
    virtual std::vector<quor::String> listQuery() { return {}; }
    virtual void* accessControl() { return nullptr; }

protected:
    // Called by open under the write lock; fills state (buildChannels, rebuildIndexes) and the markers.
    virtual bool openImpl(const quor::String& fileName, quor::String* error, ChannelsStateImpl& state) = 0;
    // Called by close under the write lock.
    virtual void closeImpl() = 0;

public:
    virtual void fileInfo(LogFileInfoRecord& record) = 0;
    virtual void channelInfoAt(LogChannelInfoPtr& info, uint64_t index) = 0;
    virtual void storedMathsAt(LogChannelInfoPtr& info, uint64_t index) = 0;
    virtual void activeChanged(bool active);
    virtual void keepDataLoadedChanged(bool keep);

    // ---- opening, closing, activity ----
    bool open(const quor::String& fileName, quor::String* error);
    void close();
    bool isOpen();
    void fileInfoLocked(LogFileInfoRecord& record);
    bool setLapMarkerKind(uint8_t kind);
    uint8_t lapMarkerKind();
    bool lapMarkerKindUnchanged();
    void setActivateOnDemand(bool onDemand);
    void setKeepDataLoaded(bool keep);
    void setActive(bool requested);
    bool isActive() const { return m_active.load(std::memory_order_acquire); }
    bool isAborted() const { return m_aborted.load(std::memory_order_acquire); }
    void prepareChannels();
    void queueAllLimits();
    void detachAllChannels();

    // ---- host forwarding (neutral answers without a host) ----
    LogDataSourceHost* host() const { return m_host.load(std::memory_order_acquire); }
    // Forgets the owner: a source that outlives its log file (its channels still held elsewhere) calls nobody.
    void detachHost() { m_host.store(nullptr, std::memory_order_release); }
    MathInfoPtr buildMathInfo();
    MathInfoPtr mathInfo();
    // The units the log's maths information converts with; the built-in units without one.
    std::shared_ptr<const quor::units::UnitsModel> unitSystem();
    LogDataLapInfoPtr currentLapInfo();
    // The start and end of lap index (-1: the whole log).
    std::pair<int64_t, int64_t> lapTimeRange(int64_t lapIndex);
    quor::String filePath();
    EcuDefinitionPtr findEcuDefinition(const EcuIdentity& identity);

    // ---- channel state ----
    ChannelsState channelsState() const { return m_channelsState.load(); }
    LogChannelPtr channelByName(const quor::String& name) const;
    LogChannelPtr channelById(const quor::Uuid& id) const;
    quor::String findChannelName(const std::vector<quor::String>& candidates) const;
    LogChannelPtr findChannel(const std::vector<quor::String>& candidates) const;
    LogChannelPtr distanceChannel() const;
    LogChannelPtr timeBaseChannel() const;
    int64_t timeResolution() const;
    void channelNames(std::vector<quor::String>& names) const;
    void appendChannels(std::vector<LogChannelPtr>& channels) const;
    void appendChannelInfos(std::vector<LogChannelInfoPtr>& infos) const;
    void notifyLapsChanged();
    void attachChannel(const LogChannelPtr& channel);
    void detachChannel(const LogChannelPtr& channel);
    bool updateMathsGroupA(const MathLibrary& library, const MathInfoPtr& info);
    bool updateMathsGroupB(const MathLibrary& library, const MathInfoPtr& info);
    bool updateMathsGroupC(const MathLibrary& library, const MathInfoPtr& info);
    LogChannelPtr selectDistanceChannel(const DistanceSettings& settings);
    void setLayers(const std::vector<LayerReference>& layers, int32_t generation);

    // ---- markers and laps ----
    LogDataMarkerInfoPtr markerInfo() const { return m_markerInfo.load(); }
    LogDataLapInfoPtr lapInfo() const { return m_lapInfo.load(); }
    void installMarkerInfo(LogDataMarkerInfoPtr markers);
    // Publishes a lap table unless it equals the current one; tells the channels when it changed.
    bool installLapInfo(LogDataLapInfoPtr laps);
    // Marker edits from the GUI thread.
    // Each edits a copy of the current marker list, keeps it in marker order and publishes it.
    // addMarker inserts after the markers equal to it; addMarkers merges (an existing marker comes before an equal
    // new one) and drops duplicates.
    void addMarker(const Marker& marker);
    void addMarkers(const std::vector<Marker>& markers);
    // Overwrites the marker equal to before with after and re-sorts; false (nothing published) when before is
    // not there.
    bool changeMarker(const Marker& before, const Marker& after);
    // False and nothing published when the marker is not there.
    bool removeMarker(const Marker& marker);
    void setMarkers(const std::vector<Marker>& markers);
    // Back to the markers as they stand in the file.
    void restoreMarkers();
    // Whether the current markers equal the saved ones.
    bool markersUnchanged() const;
    // Publishes a copy of the laps with every time and distance offset 0; false when none had an offset.
    bool clearLapOffsets();
    const std::deque<Marker>& savedMarkers() const { return m_savedMarkers; }

    quor::RwMutex& lock() { return m_lock; }
    // The queue that computes the channels' limits (the process-wide one unless set; null schedules nothing).
    void setLimitsQueue(LimitsQueue* queue) { m_limitsQueue = queue; }
    const quor::String& fileName() const { return m_fileName; }

    // ---- building the channel state (subclasses' openImpl) ----
    static void buildChannels(LogDataSource& source, ChannelsStateImpl& state);
    static void rebuildIndexes(ChannelsStateImpl& state);
    void linkBaseChannels();
    void refreshProxies();

protected:
    // Publishes state (write lock held by the caller).
    void publishChannelsState(ChannelsState state);
    std::deque<Marker>& savedMarkersRef() { return m_savedMarkers; }
    // The queueing rule of limits: (active or not activated on demand) and open. Read or write lock held.
    bool limitsAllowed() const;
    // For a subclass's openImpl (write lock held): a source that is active only on demand starts inactive.
    void deactivateForLoad()
    {
        if (m_activateOnDemand)
            m_active.store(false, std::memory_order_release);
    }
    uint8_t m_lapMarkerKind = 255;
    uint8_t m_savedLapMarkerKind = 255;
    int32_t m_globalLayer = 0;

private:
    // Holds the write lock unless the calling thread already holds it (a subclass publishing from openImpl).
    class WriteScope {
    public:
        explicit WriteScope(quor::RwMutex& mutex);
        ~WriteScope();
        WriteScope(const WriteScope&) = delete;
        WriteScope& operator=(const WriteScope&) = delete;
        bool ownsLock() const { return m_owns; }

    private:
        quor::RwMutex& m_mutex;
        bool m_owns;
    };

    bool updateMathsGroup(const MathLibrary& library, const MathInfoPtr& info,
                          std::vector<LogChannelPtr> ChannelsStateImpl::*group);
    // Publishes markers under the write scope (sorted by the caller).
    void publishMarkers(std::deque<Marker> markers);
    LogDataMarkerInfoPtr currentMarkers() const;

    std::atomic<LogDataSourceHost*> m_host;
    quor::AtomicRCPtr<LogDataLapInfo> m_lapInfo;
    quor::AtomicRCPtr<LogDataMarkerInfo> m_markerInfo;
    std::deque<Marker> m_savedMarkers;
    mutable quor::RwMutex m_lock;
    bool m_activateOnDemand = true;
    bool m_keepDataLoaded = true;
    std::atomic<bool> m_active{true};
    bool m_isOpen = false;
    quor::AtomicRCPtr<ChannelsStateImpl> m_channelsState;
    std::atomic<bool> m_aborted{false};
    quor::String m_fileName;
    LimitsQueue* m_limitsQueue;
};
using LogDataSourcePtr = quor::RCPtr<LogDataSource>;

// The hidden-name rule: a channel whose name begins with "~" is left out of name lists.
bool isHiddenChannelName(const quor::String& name);

} // namespace zel
