// The shared handle of one log file opened into a project (or of the pseudo file that carries the global layer).
// Layers, views, reports and exports reach a log's channels, laps, markers, cursor values and state through it.
// The file loads on a thread of its own that stays as its worker; every signal and event is emitted on the GUI
// thread.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/objects/GuardedPtr.h"
#include "core/objects/RCPtr.h"
#include "core/objects/RefCountedGuardedObject.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "logdata/channels/LogChannel.h"
#include "logdata/channels/LogChannelInfo.h"
#include "logdata/source/LogDataFuture.h"
#include "logdata/source/LogDataSource.h"
#include "logdata/source/MathInfo.h"

namespace quor {
class GuardedObject;
}

namespace zel {

class ChannelSampleReader;

class LogFile;
class LogFileImpl;
using LogFilePtr = quor::RCPtr<LogFile>;

// The outcome of a load, as loadFinished reports it.
struct LogFileError {
    bool success = false;
    quor::String message;
};

// One layer that shows a log, as the layer list describes it. Times are nanoseconds.
struct LayerEntry {
    int32_t layerIndex = 0; // 0 = main layer
    int32_t lapIndex = 0;
    int64_t alignShift = 0; // the layer's range start minus the main layer's range start
    int64_t lapStart = 0;
    int64_t userTimeOffset = 0;
    double userDistanceOffset = 0;
    int64_t rangeStart = 0;
    quor::GuardedPtr<LogFile> logFile;
};

// Where the cursor stands: by time or by distance from the start of the main layer's range.
struct CursorRequest {
    bool byTime = true;
    int64_t time = 0;
    double distance = 0;

    friend bool operator==(const CursorRequest& a, const CursorRequest& b) = default;
};

// The value of one channel at the cursor: the sample before (index 0) and after (index 1) the cursor time.
struct CursorChannelValue {
    quor::String name;
    int64_t time[2] = {0, 0};
    double raw[2] = {0, 0};
    double value[2] = {0, 0};
    int32_t decimals = 4;
    bool flagBit1 = false; // description flag 0x2
    bool flagBit6 = false; // description flag 0x40: one value for every layer of the file
};

// The cursor values of one layer of the file.
struct CursorRecord {
    int32_t layerIndex = 0;
    double lapStartDistance = 0;
    double distanceFromLapStart = 0;
    double distanceInLap = 0;
    int64_t time = 0;
    int64_t timeFromLapStart = 0;
    int64_t lapStart = 0;
    std::vector<CursorChannelValue> values; // one per channel name, in name order
    quor::GuardedPtr<LogFile> logFile;
};

// The cursor values of the file: a header and one record per layer entry.
struct CursorData {
    int64_t resultTime = 0;
    double resultDistance = 0;
    std::vector<CursorRecord> records;
};

// A segment of a lap: the distance from the lap's start where it ends.
struct SegmentDefinition {
    double splitDistance = 0;

    friend bool operator==(const SegmentDefinition& a, const SegmentDefinition& b) = default;
};

class LogFile : public quor::RefCountedGuardedObject, public LogDataSourceHost {
public:
    // context: who gives this file's maths information (the log file model; may be null). globalFile: the file of
    // the global layer (null for the global file itself).
    LogFile(MathInfoProvider* context, LogFilePtr globalFile);
    ~LogFile() override;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // ---- the host face a data source calls ----
    void getMathInfo(MathInfoPtr& info) override;
    void collectLogFiles(std::vector<LogFile*>& files) override;
    quor::Signal<>& mathInfoChangedSignal() override;
    void notifyChannelListChanged() override;
    void notifyChannelChanged(LogChannel* channel) override;
    void notifyBaseUnitsChanged() override;
    void notifyLimitsChanged() override;
    void notifyPeakDataChanged(LogChannel* channel) override;
    void currentMathInfo(MathInfoPtr& info) override;
    void lapInfo(LogDataLapInfoPtr& laps) override;
    quor::String filePath() override;
    void openQin(EcuDefinitionPtr& definition, const EcuIdentity& identity) override;

    // ---- lifecycle (GUI thread) ----
    // Starts loading the file named by the file path. Throws quor::Exception while a thread exists or without a
    // path.
    void open();
    // Makes this file the global file and starts its thread.
    void openGlobal();
    // Stops and joins the thread, closes the source and dispatches what is pending.
    void close();
    void setBackgroundLoading(bool background);
    void setFileName(const quor::String& path);
    bool save(quor::String* error, const quor::String& path);

    // ---- state ----
    bool isLoaded() const;
    bool isGlobalFile() const;
    quor::String displayName() const;
    quor::String errorText();
    bool isStreamed();
    LogFileInfoRecord fileInfo();
    bool isActive();
    void setActive(bool active);
    // The attached data source (null before the load attached one).
    LogDataSourcePtr dataSource() const;
    const LogFilePtr& globalFile() const;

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
    void addEventHandler(quor::GuardedObject* handler);
    void removeEventHandler(quor::GuardedObject* handler);
    // Forgets the maths-information context (GUI thread): its owner is going away while the file may live on.
    void clearMathInfoContext();

    // ---- markers and offsets (GUI thread) ----
    void addMarker(const Marker& marker);
    void addMarkers(const std::vector<Marker>& markers);
    void changeMarker(const Marker& before, const Marker& after);
    void removeMarker(const Marker& marker);
    void setMarkers(const std::vector<Marker>& markers);
    void restoreMarkers();
    bool clearLapOffsets();
    void notifyOffsetsChanged();
    // Before loading: markers to apply to the source once it is attached (mode 0 or less merges their flags into
    // the source's markers, above 0 replaces them).
    void setPendingMarkers(const std::vector<Marker>& markers, int32_t mode);

    // ---- maths ----
    void setFileMaths(const MathLibrary& library);
    const MathLibrary& fileMaths() const;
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
    // The range of the distance channel in metres; {0, 0} without one.
    std::pair<double, double> distanceRange();
    // Loaded: a reader over the distance channel delivering metres, blocks of 256 samples; false without one.
    bool distanceReader(ChannelSampleReader& reader);
    // Any thread: both ends of a time range through the distance reader's aligned conversion, (low, high).
    std::pair<int64_t, int64_t> timeRangeWithOffset(std::pair<int64_t, int64_t> range, const LayerAlignment& alignment);
    void setCursor(const CursorRequest& request, bool force = false);
    void setLayerEntries(const std::vector<LayerEntry>& entries);
    void refreshLapStarts();
    void requestCursorData();
    bool isCursorDataCurrent();
    // Any thread: a copy of the published cursor values.
    void cursorData(CursorData& data, bool* current = nullptr);
    // GUI thread: the copy the last dispatch took.
    const CursorData& guiCursorData() const;
    void setSegments(const std::vector<SegmentDefinition>& segments);

    // ---- range requests ----
    // Converts a time range into distances from the distance at baseTime, or a distance range (from the distance
    // at baseTime) into times, on the worker. The callback runs on the GUI thread unless the future was let go.
    LogDataFuturePtr requestRange(const LogDataRange& input, int64_t baseTime, LogDataFuture::Completion callback);

    // ---- signals (emitted on the GUI thread) ----
    quor::Signal<LogFileError, LogFilePtr>& loadFinished();
    quor::Signal<LogFile*>& distanceScaleChanged();
    quor::Signal<LogFile*>& markersChanged();
    quor::Signal<LogFile*>& cursorDataChanged();
    quor::Signal<LogFile*>& lapDataChanged();
    quor::Signal<LogFile*>& baseUnitsChanged();
    quor::Signal<LogFile*>& channelsChanged();
    quor::Signal<LogFile*>& offsetsChanged();
    quor::Signal<LogChannel*>& channelChanged();
    quor::Signal<LogChannel*>& peakDataChanged();
    quor::Signal<>& limitsChanged();
    quor::Signal<>& mathInfoChanged();

    LogFileImpl& impl() { return *m_impl; }

private:
    std::unique_ptr<LogFileImpl> m_impl;
};

} // namespace zel
