// The shared handle of one log file opened into a project (or of the pseudo file that carries the global layer).
// Layers, views, reports and exports reach a log's channels, laps, markers, cursor values and state through it.
// The file loads on a thread of its own that stays as its worker; every signal and event is emitted on the GUI
// thread.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/objects/RCPtr.h"
#include "core/objects/RefCountedGuardedObject.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "logdata/source/LogDataFuture.h"
#include "logdata/source/LogDataSourceHost.h"

namespace quor {
class GuardedObject;
}

namespace zel {

class ChannelSampleReader;
class LogDataSource;
using LogDataSourcePtr = quor::RCPtr<LogDataSource>;
struct CursorData;
struct CursorRequest;
struct DistanceSettings;
struct LayerAlignment;
struct LayerEntry;
struct LogFileInfoRecord;
struct Marker;

class LogFile;
class LogFileImpl;
using LogFilePtr = quor::RCPtr<LogFile>;

// The outcome of a load, as loadFinished reports it.
struct LogFileError {
    bool success = false;
    quor::String message;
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
    // The full range of the distance channel in metres, ordered: the values of its first and last sample with a
    // value (distance only grows), or the range its description gives when it has no such samples; {0, 0} without a
    // distance channel.
    std::pair<double, double> distanceRange();
    // GUI thread: a copy of the lap information (LapInfo.h): one entry per lap of the loaded log with the distance at
    // its start, not valid while the log loads or its laps or distances are rebuilt.
    LapInformation lapInformation();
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

    // The file's state and its parts (LogFileImpl.h), for the log file model and for tests.
    LogFileImpl& impl() { return *m_impl; }

private:
    std::unique_ptr<LogFileImpl> m_impl;
};

} // namespace zel
