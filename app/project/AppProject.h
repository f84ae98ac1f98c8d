// The application's one open project: the loaded logs with their layers, the view and selection ranges, the
// channels across the layers, the palette, the snap settings, the project tree and the project's own settings. It is
// the log context of every view: views reach logs, layers, ranges and channels through it and hear of changes as
// events it dispatches after doing its own work and emitting its own signal.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "app/project/GaugeFont.h"
#include "app/project/LogPlaybackHandler.h"
#include "app/project/ProjectModel.h"
#include "app/settings/Settings.h"
#include "core/objects/GuardedObject.h"
#include "core/objects/RCPtr.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "core/threads/EventHandlerList.h"
#include "logdata/source/LogFile.h"
#include "logdata/source/LogFileEvents.h"
#include "maths/MathInfo.h"
#include "units/palette/Palette.h"
#include "views/layers/LogContext.h"
#include "views/layers/LogContextEvents.h"
#include "views/layers/LogFileModel.h"
#include "views/layers/Ranges.h"
#include "views/layers/SnapSettings.h"

class ChannelDataServer;
class wxBitmap;
class wxFont;

namespace quor {
class Archive;
class ArchiveMemento;
} // namespace quor

namespace quor::units {
class Unit;
class UnitID;
} // namespace quor::units

namespace zel {
class ChannelsModel;
class LogChannel;
struct ChannelName;
} // namespace zel

// The project's key/value store ("project_settings"): it travels in the project file and is never written to a
// settings file of its own.
class ProjectSettingsStore : public quor::Settings {
public:
    void flush() override;
    void save(const quor::String& path) override;
    void save() override;
};

class AppProject : public quor::GuardedObject,
                   public zel::MathInfoProvider,
                   public zel::LogContext,
                   public ProjectModelHost,
                   public quor::EventHandler<zel::events::LogLoaded>,
                   public quor::EventHandler<zel::events::LogClosed>,
                   public quor::EventHandler<zel::events::DistanceScaleChanged>,
                   public quor::EventHandler<zel::events::CursorChanged>,
                   public quor::EventHandler<zel::events::CursorData>,
                   public quor::EventHandler<zel::events::CursorDataAll>,
                   public quor::EventHandler<zel::events::LapDataChanged>,
                   public quor::EventHandler<zel::events::ChannelChanged>,
                   public quor::EventHandler<zel::events::ChannelsChanged>,
                   public quor::EventHandler<zel::events::PeakDataChanged>,
                   public quor::EventHandler<zel::events::BaseUnitsChanged>,
                   public quor::EventHandler<zel::events::LimitsChanged>,
                   public quor::EventHandler<zel::events::OffsetsChanged>,
                   public quor::EventHandler<zel::events::MarkersChanged>,
                   public quor::EventHandler<zel::events::LogFileRenamed>,
                   public quor::EventHandler<zel::events::TrackChanged>,
                   public quor::EventHandler<zel::events::GpsLapBeaconsChanged>,
                   public quor::EventHandler<zel::events::LayersChanged>,
                   public quor::EventHandler<zel::events::LayerConfigChanged>,
                   public quor::EventHandler<zel::events::PlotModeChanged>,
                   public quor::EventHandler<zel::events::ChannelSelected>,
                   public quor::EventHandler<zel::events::SelectionTime>,
                   public quor::EventHandler<zel::events::SelectionDistance>,
                   public quor::EventHandler<zel::events::SelectionCorrelated>,
                   public quor::EventHandler<zel::events::ViewTime>,
                   public quor::EventHandler<zel::events::ViewDistance>,
                   public quor::EventHandler<zel::events::ViewCorrelated>,
                   public quor::EventHandler<zel::events::LayerSelectionCorrelatedAll> {
public:
    // A complete, empty project.
    AppProject();
    // Stops the loading threads first, then tells listeners (closing, ContextDestroyed) while every model lives.
    ~AppProject() override;
    AppProject(const AppProject&) = delete;
    AppProject& operator=(const AppProject&) = delete;

    // ---- signals: emitted after the project's own work and before the event goes to the subscribers, unless the
    // event's reaction says otherwise ----
    quor::Signal<> closing;
    quor::Signal<zel::PlotMode> plotModeChanged;
    quor::Signal<bool, const quor::String&, const zel::LogFilePtr&> logLoaded;
    quor::Signal<zel::LogFile*> logClosed;
    quor::Signal<zel::LogFile*> distanceScaleChanged;
    quor::Signal<const zel::LogCursor&, bool> cursorChanged;
    quor::Signal<zel::LogFile*> cursorData;
    quor::Signal<> cursorDataAll;
    quor::Signal<> viewChanged;
    quor::Signal<> layerConfigChanged;
    quor::Signal<> channelPropertiesChanged;
    quor::Signal<> trackChanged;
    quor::Signal<const zel::TimeRange&> selectionTimeChanged;
    quor::Signal<const zel::DistanceRange&> selectionDistanceChanged;
    quor::Signal<const zel::TimeRange&> viewTimeChanged;
    quor::Signal<const zel::DistanceRange&> viewDistanceChanged;
    quor::Signal<> layerSelectionCorrelatedAll;
    quor::Signal<zel::LogFile*> markersChanged;
    quor::Signal<zel::LogFile*> lapDataChanged;
    quor::Signal<const quor::String&> channelSelected;
    quor::Signal<zel::LogFile*> offsetsChanged;
    quor::Signal<> limitsChanged;
    quor::Signal<const quor::String&, const quor::String&> channelRenamed;
    quor::Signal<zel::LogFile*> channelsChanged;
    quor::Signal<zel::LogFile*> logFileRenamed;
    quor::Signal<zel::LogChannel*> peakDataChanged;
    quor::Signal<> gpsLapBeaconsChanged;
    // The maths compile information changed.
    quor::Signal<> mathInfoChanged;

    // Emitted by setModified(): the main window marks the project modified.
    quor::Signal<>& modifiedSignal() { return m_modified; }

    // ---- the log context ----
    // The log of the same file on disk (the path resolved against the logs folder); null when none.
    zel::LogFilePtr findLogFile(const quor::String& path) override;
    // The path without the resolved logs folder at its front; unchanged without a logs folder.
    quor::String logFileDisplayName(const quor::String& path) override;
    // The project tree's list of logs.
    size_t logFileCount() override;
    zel::LogFilePtr logFileAt(size_t index) override;
    void addEventHandler(quor::GuardedObject* handler) override;
    void removeEventHandler(quor::GuardedObject* handler) override;
    zel::Ranges* ranges() override { return m_ranges.get(); }
    zel::LogFileModel* logFileModel() override { return m_logFileModel.get(); }
    zel::ChannelsModel* channelsModel() override { return m_channelsModel.get(); }
    zel::Palette* palette() override { return &m_palette; }
    zel::SnapSettings* snapSettings() override { return &m_snapSettings; }
    // The palette dialog comes later: says so.
    void editPalette() override;
    // Emits modifiedSignal.
    void setModified() override;
    using zel::LogContext::setViewRange;

    // ---- maths information: the log file model's, with the project's change signal ----
    void getMathInfo(zel::MathInfoPtr& info) override;
    void collectLogFiles(std::vector<zel::LogFile*>& files) override;
    quor::Signal<>& mathInfoChangedSignal() override { return mathInfoChanged; }

    // ---- members the main window and dialogs read ----
    ProjectModel* projectModel() const { return m_projectModel.get(); }
    ProjectSettingsStore& projectSettings() { return m_projectSettings; }
    const quor::String& filePath() const { return m_filePath; }
    const quor::String& notes() const { return m_notes; }
    const quor::String& projectFolder() const { return m_projectFolder; }
    const quor::String& logsFolder() const { return m_logsFolder; }
    const quor::String& fullViewLogPath() const { return m_fullViewLogPath; }

    // ---- setters ----
    // Stores the path and hands the log file model the resolved logs folder; never marks the project modified.
    void setProjectFilePath(const quor::String& path);
    void setFilePath(const quor::String& path) { setProjectFilePath(path); }
    // A different text is stored and marks the project modified; the same text changes nothing.
    void setNotes(const quor::String& notes);
    void setProjectFolder(const quor::String& folder);
    void setLogsFolder(const quor::String& folder);
    // The project's font choice applied over the system's default GUI font; the choice is fixed for the
    // project's life and not saved.
    wxFont gaugeFont() const;
    const GaugeFontSelection& fontSelection() const { return m_font; }
    // Log playback bound to this project; playing comes later.
    LogPlaybackHandler& playbackHandler() { return m_playbackHandler; }
    // The server of current channel values; null when it could not be made.
    ChannelDataServer* channelDataServer() const { return m_channelDataServer.get(); }

    // ---- paths ----
    // The project file's folder with a trailing "/"; empty for a project never saved.
    quor::String projectFolderPath() const;
    // The folder relative log paths resolve in: the logs folder, relative ones taken from the project folder (as
    // entered, else the project file's folder); empty when there is none.
    quor::String logsFolderPath() const;
    // An absolute path unchanged, else joined to the logs folder.
    quor::String resolveLogPath(const quor::String& path) const;
    // An absolute path unchanged, else joined to the project file's folder.
    quor::String resolveProjectPath(const quor::String& path) const;
    // "Loading <path>" for the first log still loading, else "Ready.", in the main window's status bar.
    void updateStatus();
    // The status text updateStatus() would show.
    quor::String statusText();

    // ---- ranges ----
    // The view as a time or a distance range; the ranges announce a change.
    void setViewTime(const zel::TimeRange& range) override;
    void setViewDistance(const zel::DistanceRange& range);
    // The view moved to put the cursor in its middle, held inside the main log.
    void centreViewOnCursor();
    // The whole extent of the plot mode: the main layer's distances, or 0 to the end of the main log.
    zel::RangeVariant fullRange();
    zel::TimeRange mainLayerTimeRange();
    int64_t mainLayerStart();
    int64_t mainLogEndTime();
    // The time step (nanoseconds) the main layer's log data source reports; 1 without a main layer or while its
    // log is not loaded.
    int64_t mainLogTimeStep();
    // Hands the distance configuration to every log, then ViewChanged; marks the project modified.
    void setDistanceConfig(const zel::DistanceSettings& config);

    // ---- logs ----
    // Marks the project modified, removes an earlier log of the same file, makes the file the main layer once it
    // loads and has the project tree open it. False when no log was made (an error was shown).
    bool openLogFile(const quor::String& path);
    // Removes the log of oldPath (when the paths differ) and opens newPath.
    bool replaceLogFile(const quor::String& newPath, const quor::String& oldPath);
    // Stops the loading and removes every log.
    void closeAllLogs();
    void closeLog(zel::LogFile* log);
    // Asks every log to stop loading.
    void stopLoading();
    // Hands the user's log preferences to every log.
    void applyLogPreferences();
    // Loaded: its data source exists and has finished loading.
    static bool isFullyLoaded(const zel::LogFile& log);
    // The log of the path becomes the main layer: now when it is loaded, else as soon as it loads.
    void setPrimaryViewDeferred(const quor::String& path);
    const quor::String& pendingPrimaryView() const;
    zel::LogFilePtr mainLayerLogFile();

    // ---- channels ----
    using zel::LogContext::findChannel;
    zel::LogChannelPtr findChannel(const quor::String& name, size_t layerIndex);
    // The unit of the log file model's unit system with that identifier; null when it has none.
    const quor::units::Unit* findUnitEntry(const quor::units::UnitID& key);
    // The user distance offset of the layer entry the main layer's log holds for layer 0; 0 without one.
    double mainLayerEntryValue();
    // The channel list rebuilt, the maths rebuilt, then channel properties and the view announced.
    void refreshChannels();

    // ---- maths libraries: the global ones of the log file model and each log's own; a library that belongs to
    // nothing of the project is ignored (false) ----
    bool setMathLibrary(const zel::MathLibrary* library, const zel::MathLibrary& content);
    bool addMathChannel(const zel::MathLibrary* library, const zel::LogChannelInfoPtr& channel);
    bool removeMathChannel(const zel::MathLibrary* library, const quor::Uuid& channelId);
    bool replaceMathChannel(const zel::MathLibrary* library, const zel::LogChannelInfoPtr& channel);
    bool addLookupTable(const zel::MathLibrary* library, const zel::MathFunction& table);
    bool removeLookupTable(const zel::MathLibrary* library, const quor::Uuid& tableId);
    bool replaceLookupTable(const zel::MathLibrary* library, const zel::MathFunction& table);
    // The file name of the log at that row of the log file model; empty past the end.
    quor::String logFileNameAt(size_t index);
    size_t logFileModelCount() { return m_logFileModel->logFileCount(); }

    // ---- settings of the project ----
    bool snapEnabled() const { return m_snapSettings.enabled; }
    // A change marks the project modified.
    void setSnapEnabled(bool enabled);

    // ---- the project file ----
    // Reads or writes the children of "data" at the archive's current element. The log list is read and written
    // only with withFiles. Elements whose owners come later are kept as read and written back unchanged.
    void serialize(quor::Archive& archive, bool withFiles);
    // Whether the last reading found logs at other places than the file named (the project then needs saving).
    bool logsRelocated() const;
    // Called once the whole project file was read or written: drops the images no view took.
    void clearSavedImages();
    void clearSerializationTables() { clearSavedImages(); }
    // The image cache of gauges, by lower-case path.
    void cacheImage(const quor::String& path, const std::shared_ptr<wxBitmap>& bitmap);
    std::shared_ptr<wxBitmap> cachedImage(const quor::String& path);

    // ---- what the project tree asks of its project ----
    zel::LogFileModel& logFiles() override { return *m_logFileModel; }
    quor::String absoluteLogFilePath(const quor::String& name) override { return resolveLogPath(name); }
    // The name stored for a path: relative to the logs folder when inside it.
    quor::String storedLogFileName(const quor::String& path) override;
    quor::String projectFilePath() override { return m_filePath; }
    void markModified() override { setModified(); }
    quor::String logRootFolder() override;
    quor::String lastLogFolder() override;

    // ---- events from the log file model and the ranges ----
    void handle(const zel::events::LogLoaded& event) override;
    void handle(const zel::events::LogClosed& event) override;
    void handle(const zel::events::DistanceScaleChanged& event) override;
    void handle(const zel::events::CursorChanged& event) override;
    void handle(const zel::events::CursorData& event) override;
    void handle(const zel::events::CursorDataAll& event) override;
    void handle(const zel::events::LapDataChanged& event) override;
    void handle(const zel::events::ChannelChanged& event) override;
    void handle(const zel::events::ChannelsChanged& event) override;
    void handle(const zel::events::PeakDataChanged& event) override;
    void handle(const zel::events::BaseUnitsChanged& event) override;
    void handle(const zel::events::LimitsChanged& event) override;
    void handle(const zel::events::OffsetsChanged& event) override;
    void handle(const zel::events::MarkersChanged& event) override;
    void handle(const zel::events::LogFileRenamed& event) override;
    void handle(const zel::events::TrackChanged& event) override;
    void handle(const zel::events::GpsLapBeaconsChanged& event) override;
    void handle(const zel::events::LayersChanged& event) override;
    void handle(const zel::events::LayerConfigChanged& event) override;
    void handle(const zel::events::PlotModeChanged& event) override;
    void handle(const zel::events::ChannelSelected& event) override;
    void handle(const zel::events::SelectionTime& event) override;
    void handle(const zel::events::SelectionDistance& event) override;
    void handle(const zel::events::SelectionCorrelated& event) override;
    void handle(const zel::events::ViewTime& event) override;
    void handle(const zel::events::ViewDistance& event) override;
    void handle(const zel::events::ViewCorrelated& event) override;
    void handle(const zel::events::LayerSelectionCorrelatedAll& event) override;

private:
    struct KeptRecord {
        quor::String name;
        quor::RCPtr<quor::ArchiveMemento> record;
    };

    template <class E> void dispatch(const E& event) { m_handlers.deliver(event); }
    void emitViewChanged();
    void emitChannelProperties();
    void onChannelsRefreshed();
    void onChannelPropertiesChanged();
    void onAlarmsChanged();
    void onUnitsChanged();
    void onChannelRenamed(const zel::ChannelName& oldName, const zel::ChannelName& newName);
    void onLogFileModelMathsChanged();
    void repaintTopWindow(bool now);
    void postNoLogCheck();

    void serializeSnap(quor::Archive& archive);
    void serializeFolders(quor::Archive& archive);
    void serializeDistanceConfig(quor::Archive& archive);
    void serializeModel(quor::Archive& archive, bool withFiles);
    void serializeRange(quor::Archive& archive, const wchar_t* name, zel::TimeRange& range);
    void writeKept(quor::Archive& archive, const wchar_t* name);

    quor::EventHandlerList m_handlers;
    quor::RCPtr<zel::LogFileModel> m_logFileModel;
    std::unique_ptr<zel::Ranges> m_ranges;
    std::unique_ptr<zel::ChannelsModel> m_channelsModel;
    zel::SnapSettings m_snapSettings;
    zel::Palette m_palette;
    quor::RCPtr<ProjectModel> m_projectModel;
    ProjectSettingsStore m_projectSettings;
    quor::String m_filePath;
    quor::String m_notes;
    quor::String m_projectFolder;
    quor::String m_logsFolder;
    std::map<quor::String, std::shared_ptr<wxBitmap>> m_savedImages;
    std::map<quor::String, std::weak_ptr<wxBitmap>> m_imageCache;
    quor::String m_fullViewLogPath;
    quor::Signal<> m_modified;
    // Elements of "data" whose owners come later, as the last read left them, and the distance configuration the
    // last read gave (its element goes back unchanged while the configuration is the same).
    std::vector<KeptRecord> m_kept;
    zel::DistanceSettings m_readDistanceSettings;
    LogPlaybackHandler m_playbackHandler;
    GaugeFontSelection m_font;
    std::unique_ptr<ChannelDataServer> m_channelDataServer;
};

// The answer of the dialog that asks for project or quick mode: the main window's quick mode becomes the opposite
// of useProjectMode, and the question is not asked again (stored in the user settings, which are saved).
void applyModeChoice(bool useProjectMode);
