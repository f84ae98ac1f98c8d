// The project's collection of loaded log files: one row per log file, the maths-information provider of every file
// it creates, and the hub through which the log files, the layers and the views meet.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/models/Model.h"
#include "core/objects/RCPtr.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "core/threads/EventHandlerList.h"
#include "logdata/source/CursorData.h"
#include "logdata/source/DistanceSettings.h"
#include "logdata/source/LayerAlignment.h"
#include "logdata/source/LogFile.h"
#include "logdata/source/LogFileEvents.h"
#include "logdata/source/MathInfo.h"

namespace quor {
class Archive;
}

namespace zel {

class LogFileModel;
class LogFileModelImpl;
class Layer;
class Track;
class TimedChannelReader;
using LayerPtr = quor::RCPtr<Layer>;
using TrackPtr = quor::RCPtr<Track>;

namespace events {

// The project closed a log file (after it left the model).
struct LogClosed {
    LogFile* logFile = nullptr;
};

// A view selected a channel.
struct ChannelSelected {
    LogChannel* channel = nullptr;
};

struct PlotModeChanged {
    int32_t plotMode = 0;
};

struct GpsLapBeaconsChanged {
    Track* track = nullptr;
};

// Every layer that waited for cursor values has them now.
struct CursorDataAll {
    LogFileModel* model = nullptr;
};

// A maths function was added, removed or renamed.
struct MathFunctionChanged {
    quor::String name;
};

} // namespace events

// The distance settings a project starts with: the recorded channel "Distance", else one calculated from the usual
// speed channels, else from the usual GPS channels.
DistanceSettings defaultDistanceSettings();

// Reads the settings from an archive; absent keys keep what the record holds. Name lists are child elements "item"
// of the list's element, in order of preference.
void readDistanceSettings(quor::Archive& archive, DistanceSettings& settings);

// The GPS lap beacon record the track map fills: two texts, two numbers and the beacon positions (latitude,
// longitude).
struct GpsLapBeacons {
    quor::String firstText;
    quor::String secondText;
    int64_t firstValue = 0;
    int64_t secondValue = 0;
    std::vector<std::pair<double, double>> positions;

    friend bool operator==(const GpsLapBeacons& a, const GpsLapBeacons& b) = default;
};

// Where a track outline comes from, as the project keeps it: the log file it is computed from, whether it follows
// distance (then distance changes call for a new outline) and the GPS lap beacons.
class Track : public quor::RCObject {
public:
    quor::String sourceFileName;
    bool usesDistance = false;
    GpsLapBeacons gpsLapBeacons;
    // Set when the outline must be computed again; the track map clears it when it has done so.
    bool needsRecalculation = true;
};

// One layer of the project's layer set: a log (or none), the lap it shows and the user's offsets.
class Layer : public quor::RCObject {
public:
    explicit Layer(LogFilePtr log = {});

    const quor::Uuid& id() const { return m_id; }
    const LogFilePtr& logFile() const { return m_logFile; }
    void setLogFile(LogFilePtr log);
    // -1 shows the whole log.
    int32_t lapIndex() const { return m_lapIndex; }
    void setLapIndex(int32_t lapIndex) { m_lapIndex = lapIndex; }
    int64_t userTimeOffset() const { return m_userTimeOffset; }
    double userDistanceOffset() const { return m_userDistanceOffset; }
    void setUserOffsets(int64_t timeOffset, double distanceOffset);

    // Takes the current lap table of the log.
    void refreshLaps();
    const LogDataLapInfoPtr& laps() const { return m_laps; }
    // [start, end] of a lap (-1: the whole log); [0, 0] without lap data.
    std::pair<int64_t, int64_t> lapTimeRange(int64_t lapOrMode) const;
    // {start of the layer's lap or log, user time offset, user distance offset}; zeros without a log.
    LayerAlignment alignment() const;
    // The start of the range the layer shows.
    int64_t rangeStart() const;

private:
    quor::Uuid m_id;
    LogFilePtr m_logFile;
    int32_t m_lapIndex = -1;
    int64_t m_userTimeOffset = 0;
    double m_userDistanceOffset = 0;
    LogDataLapInfoPtr m_laps;
};

// Finds the project's log files by name.
class LogFileSource {
public:
    virtual ~LogFileSource() = default;
    // The row whose file path, or else whose display name, is name (paths compared as given); null when none.
    virtual LogFilePtr findLogFile(const quor::String& name) = 0;
    // The name a path is shown by: its last component.
    virtual quor::String logFileDisplayName(const quor::String& path) = 0;
    virtual size_t logFileCount() = 0;
    // Null past the end.
    virtual LogFilePtr logFileAt(size_t index) = 0;
};

class LogFileModel : public quor::Model,
                     public MathInfoProvider,
                     public LogFileSource,
                     public quor::EventHandler<events::LogLoaded>,
                     public quor::EventHandler<events::DistanceScaleChanged>,
                     public quor::EventHandler<events::CursorData>,
                     public quor::EventHandler<events::LapDataChanged>,
                     public quor::EventHandler<events::ChannelChanged>,
                     public quor::EventHandler<events::ChannelsChanged>,
                     public quor::EventHandler<events::PeakDataChanged>,
                     public quor::EventHandler<events::BaseUnitsChanged>,
                     public quor::EventHandler<events::LimitsChanged>,
                     public quor::EventHandler<events::OffsetsChanged>,
                     public quor::EventHandler<events::MarkersChanged>,
                     public quor::EventHandler<events::LogFileRenamed> {
public:
    // Builds the model with its global file, which is opened and made active at once.
    LogFileModel();
    ~LogFileModel() override;
    LogFileModel(const LogFileModel&) = delete;
    LogFileModel& operator=(const LogFileModel&) = delete;

    // ---- the model of rows (role Display: display name; role Edit: file path) ----
    quor::Variant data(const quor::ModelIndex& index, int role) const override;
    quor::String text(const quor::ModelIndex& index, int role) const override;
    int rowCount(const quor::ModelIndex& parent) const override;
    bool isValidIndex(const quor::ModelIndex& index) const override;

    // ---- maths information of the files it creates ----
    void getMathInfo(MathInfoPtr& info) override;
    void collectLogFiles(std::vector<LogFile*>& files) override;
    quor::Signal<>& mathInfoChangedSignal() override;

    // ---- finding files ----
    LogFilePtr findLogFile(const quor::String& name) override;
    quor::String logFileDisplayName(const quor::String& path) override;
    size_t logFileCount() override;
    LogFilePtr logFileAt(size_t index) override;

    // ---- log files (GUI thread) ----
    // Creates a row for the path; the project's open action then opens it.
    LogFilePtr openLogFile(const quor::String& path);
    void removeLogFile(LogFile* file);
    void removeAllLogFiles();
    void stopAll();
    bool isKnownLogFile(const LogFile* file) const;
    // Keeps the files of the layers and the track, and up to three recently active files, active.
    void updateActiveLogFiles();
    void setDistanceSettings(const DistanceSettings& settings);
    const DistanceSettings& distanceSettings() const;
    void requestCursorDataAll();
    void pushLayerEntries();
    const LogFilePtr& globalFile() const;

    // ---- channels and layers ----
    LogChannelPtr findChannel(const quor::String& name);
    LogChannelPtr findChannel(const quor::String& name, size_t layerIndex);
    const std::vector<LayerPtr>& layers() const;
    LayerPtr mainLayer() const;
    // Makes the log a new layer (the first one is the main layer) and tells the files.
    LayerPtr addLayer(LogFilePtr log);
    void removeLayer(size_t layerIndex);
    // The layer entry of that layer in its log; empty (no log file) when absent.
    LayerEntry layerEntry(size_t layerIndex) const;
    LayerAlignment mainLayerAlignment() const;
    int64_t timeAtMainLayerDistance(double distance);
    TimedChannelReader& mainDistanceReader();
    void selectChannel(LogChannel* channel);
    int32_t plotMode() const;
    void setPlotMode(int32_t mode);
    void setCursor(double position, bool byDistance);
    const CursorRequest& cursor() const;
    // The cursor values of the main layer's log as the last CursorData event left them.
    const CursorData& globalCursorData() const;
    void openFirstAsLayer();
    void openAsLayer(const quor::String& name);
    const quor::String& pendingLayerFileName() const;
    const TrackPtr& track() const;
    // The track, created when there is none.
    TrackPtr ensureTrack();
    void setGpsLapBeacons(const GpsLapBeacons& beacons);
    std::pair<double, double> distanceScale() const;
    double distanceToDisplay(double value) const;
    void addEventHandler(quor::GuardedObject* handler);
    void removeEventHandler(quor::GuardedObject* handler);
    bool isDirty() const;
    void setDirty(bool dirty);
    // The files kept active for a quick return, most recent first.
    std::vector<LogFile*> recentLogFiles() const;

    // ---- maths libraries ----
    const MathLibrary& firstLibrary() const;
    const MathLibrary& secondLibrary() const;
    bool addChannel(const LogChannelInfoPtr& channel, bool secondLibrary = false);
    bool removeChannel(const quor::Uuid& id, bool secondLibrary = false);
    bool replaceChannel(const LogChannelInfoPtr& channel, bool secondLibrary = false);
    bool addFunction(const MathFunction& function);
    bool removeFunction(const quor::Uuid& id);
    bool updateFunction(const MathFunction& function);
    void applyFirstLibrary();
    void applySecondLibrary();
    // The first or second library, or a row file's own library, replaced by the contents.
    bool replaceLibrary(const MathLibrary* library, const MathLibrary& contents);
    // Edits of a row file's own library; false when no row owns the library.
    bool addMathChannel(const MathLibrary* library, const LogChannelInfoPtr& channel);
    bool removeMathChannel(const MathLibrary* library, const quor::Uuid& id);
    bool updateMathChannel(const MathLibrary* library, const LogChannelInfoPtr& channel);
    bool addMathFunction(const MathLibrary* library, const MathFunction& function);
    bool removeMathFunction(const MathLibrary* library, const quor::Uuid& id);
    bool updateMathFunction(const MathLibrary* library, const MathFunction& function);

    // ---- events of the files ----
    void handle(const events::LogLoaded& event) override;
    void handle(const events::DistanceScaleChanged& event) override;
    void handle(const events::CursorData& event) override;
    void handle(const events::LapDataChanged& event) override;
    void handle(const events::ChannelChanged& event) override;
    void handle(const events::ChannelsChanged& event) override;
    void handle(const events::PeakDataChanged& event) override;
    void handle(const events::BaseUnitsChanged& event) override;
    void handle(const events::LimitsChanged& event) override;
    void handle(const events::OffsetsChanged& event) override;
    void handle(const events::MarkersChanged& event) override;
    void handle(const events::LogFileRenamed& event) override;

    // Gives the global layer's data source the layers whose logs are loaded, with the plot mode.
    void updateLayerRefs();

private:
    void emitMathInfoChanged();
    void closeRemoved(std::vector<LogFilePtr>& removed);
    LogFile* rowOwning(const MathLibrary* library) const;
    template <class E> void dispatch(const E& event);

    std::unique_ptr<LogFileModelImpl> m_impl;
    std::vector<LogFilePtr> m_rows;
    std::shared_ptr<quor::Signal<>> m_mathInfoChanged;
};

} // namespace zel
