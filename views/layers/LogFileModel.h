// The project's collection of loaded log files: one row per log file, the maths-information provider of every file
// it creates, and the hub through which the log files, the layers and the views meet.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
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
#include "views/layers/Layers.h"
#include "views/layers/LogContextEvents.h"
#include "views/layers/LogTypes.h"
#include "views/layers/Track.h"

namespace quor {
class Archive;
}

namespace quor::units {
class UnitsModel;
}

namespace zel {

class LogFileModel;
class LogFileModelImpl;
class TimedChannelReader;

// The distance settings a project starts with: the recorded channel "Distance", else one calculated from the usual
// speed channels, else from the usual GPS channels.
DistanceSettings defaultDistanceSettings();

// Reads the settings from an archive; absent keys keep what the record holds. Name lists are child elements "item"
// of the list's element, in order of preference.
void readDistanceSettings(quor::Archive& archive, DistanceSettings& settings);

// Whether a path is absolute here: a leading "/". Paths written on Windows (a drive letter or a leading
// backslash) are not.
bool isAbsoluteLogPath(const quor::String& path);
// Whether two paths name the same existing file (same device and inode); false when either does not exist.
bool isSameFile(const quor::String& first, const quor::String& second);

// Finds the project's log files by name.
class LogFileSource {
public:
    virtual ~LogFileSource() = default;
    // The log whose file is the named one (relative names are taken from the project folder); null when none.
    virtual LogFilePtr findLogFile(const quor::String& name) = 0;
    // The path as the project shows and stores it: relative to the project folder when inside it.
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

    // ---- the project folder ----
    // Relative log names are taken from this folder; display names are relative to it.
    void setProjectFolder(const quor::String& folder);
    const quor::String& projectFolder() const;
    // The name unchanged when absolute, else the project folder joined with it.
    quor::String resolveLogPath(const quor::String& name) const;
    // Remembers that a log file was given a new name (the track finds its log by the new name).
    void addLogRename(const quor::String& oldName, const quor::String& newName);

    // ---- channels and layers ----
    LogChannelPtr findChannel(const quor::String& name);
    // The channel in the log of that position of the layer list; null past the end.
    LogChannelPtr findChannel(const quor::String& name, size_t layerIndex);
    Layers& layers();
    const Layers& layers() const;
    // The first shown layer; null without one.
    Layer* mainLayer() const;
    // Appends a whole-log layer of the log (the first layer is the main layer).
    Layer* addLayer(const LogFilePtr& log);
    // Removes the layer at that position of the layer list.
    void removeLayer(size_t layerIndex);
    // The layer entry of that layer in its log; empty (no log file) when absent.
    LayerEntry layerEntry(size_t layerIndex) const;
    // The main layer's alignment; zeros without a main layer.
    LayerAlignment mainLayerAlignment() const;
    int64_t timeAtMainLayerDistance(double distance);
    TimedChannelReader& mainDistanceReader();
    // Raises ChannelSelected.
    void selectChannel(LogChannel* channel);
    void selectChannel(const quor::String& channelName);
    PlotMode plotMode() const;
    // Stores a different mode, rebuilds the maths layer sources and raises PlotModeChanged.
    void setPlotMode(PlotMode mode);

    // ---- the global cursor ----
    // Converts the position through the main layer's distance channel, hands it to every log file and raises
    // CursorChanged; answers whether log files still load their values at the cursor. force hands the cursor on
    // even when it did not move.
    bool setCursor(const LogCursor& cursor, bool userMove = true, bool force = false);
    // A time (nanoseconds) or a distance (metres) on the plotted axis.
    void setCursor(double position, bool byDistance);
    const LogCursor& globalCursor() const;
    // The cursor as the log files were last given it.
    const CursorRequest& cursor() const;
    // The cursor values of the main layer's log as the last CursorData event left them.
    const CursorData& globalCursorData() const;
    bool isCursorDataPending() const;

    // ---- time and distance of the main layer ----
    // D(time) - D(alignment start + offset time) - offset distance through the main log's distance channel; 0
    // without one.
    double timeToDistance(int64_t time, const LayerAlignment& alignment);
    int64_t distanceToTime(double distance, const LayerAlignment& alignment);
    // The main log's distance at the time, without alignment.
    double distanceAtTime(int64_t time);
    // [min, max] distance of the main log relative to the main layer's alignment.
    DistanceRange distanceRange() const;
    // The unit text of the main log's distance channel ("m" when it has none).
    const quor::String& distanceUnit() const;
    // The end of the main log's whole-log range; 0 without a main layer.
    int64_t mainLogDuration();
    // The time since the start of the lap the time lies in (the first lap for a time before every lap); none
    // without a log, lap data or laps.
    static std::optional<int64_t> lapTimeAt(LogFile* log, int64_t time);

    // ---- main layer on load ----
    void openFirstAsLayer();
    // Makes the named log the main layer (its fastest lap) now when loaded, else when it has loaded.
    void openAsLayer(const quor::String& name);
    const quor::String& pendingLayerFileName() const;

    // ---- track ----
    const TrackPtr& track() const;
    // The track, created when there is none.
    TrackPtr ensureTrack();
    // Copies the track in (binding its log through the renames when needed) and raises TrackChanged.
    void setTrack(const Track& track);
    // Starts a new calculation of the track (raises TrackChanged); nothing without a track.
    void startTrackCreation();
    void setGpsLapBeacons(const GpsLapBeacons& beacons);
    // Hands the segments to the global layer's log and every loaded log.
    void setLogSegments(const std::vector<SegmentDefinition>& segments);

    // The unit system of the model's unit operations and the maths.
    std::shared_ptr<quor::units::UnitsModel> unitSystem() const;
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
