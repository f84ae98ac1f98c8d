// Everything the system remembers for the user between runs: the free key/value settings of every component, the
// typed preferences, the last folder of each kind of file, the temporary folder, the colour theme sets and the
// recent-file lists. One instance per process (instance()), kept in "user_settings.xml".
#pragma once

#include "app/settings/Settings.h"
#include "app/settings/ThemeSets.h"
#include "core/objects/RCObject.h"
#include "core/objects/RCPtr.h"
#include "core/props/EnumTables.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace quor {
class ArchiveMemento;
}

// A snapshot of the user settings: the whole document as XML text.
class SettingsMemento : public quor::RCObject {
public:
    explicit SettingsMemento(quor::String text) : m_text(std::move(text)) {}
    const quor::String& text() const { return m_text; }

private:
    quor::String m_text;
};

// The frame rate of the shared animation timer and the frame count of the docking auto-hide animation: values of
// other components that the user settings document stores.
unsigned autoHideAnimationFrames();
// Stores the smaller of frames and 64; 0 turns the animation off.
void setAutoHideAnimationFrames(unsigned frames);
unsigned uiFrameRate();
// Ignores 0; otherwise the smaller of the rate and 1000.
void setUiFrameRate(unsigned rate);

class UserSettings : public quor::Settings {
public:
    // The remembered folders, in the order of the document (the temporary folder has its own member).
    enum class Folder {
        LogRoot,
        LastLog,
        LastProject,
        LastSettings,
        LastSetups,
        LastUserViews,
        LastIcons,
        LastTemplates,
        LastKml,
        LastCsv,
        LastMath,
        LastImageExport,
        LastLogos,
        LastXyImage,
        LastDbc,
        LastCts,
        LastA2l,
        LastTrackImport,
        LastFirmware,
        LastVideoOpen,
        LastVideoSave,
        LastSetupReport,
        LastPalette,
        LastCanTransmitSetups,
        ImportTemplates,
        ExportTemplates,
        Calibration,
        LastEngineHistoryLog,
        LastConv,
        // Not in the document: they last one run.
        LastTrack,
        LastQin,
        Count
    };

    struct FrameSize {
        int32_t width = -1;
        int32_t height = -1;
    };
    struct FramePos {
        int32_t x = 0;
        int32_t y = 0;
    };

    // The settings kept in folder: "user_settings.xml", the four recent-file lists (loaded when their files exist;
    // a damaged list is set aside and noted in loadProblems()) and the "backup" sub-folder.
    explicit UserSettings(const quor::String& folder);
    ~UserSettings() override;

    // The process's user settings in the user's application-data folder, made on first use (any thread) and never
    // saved by its destruction.
    static UserSettings& instance();

    // Reads the document (the archive's exceptions pass on), clears the modified mark and, for a document of an
    // older layout, keeps the first backup copy of the run. The path is not recorded.
    void load(const quor::String& path) override;
    // load(documentPath()) when that file exists.
    void load() override;
    // Writes the document through a temporary file that replaces the target when complete. The path is not
    // recorded.
    void save(const quor::String& path) override;
    // save(documentPath()).
    void save() override;
    void serialize(quor::Archive& archive) override;
    quor::String filePath() const override { return m_documentPath; }
    const quor::String& documentPath() const { return m_documentPath; }
    const quor::String& folder() const { return m_folder; }

    // The four recent-file lists, then the document.
    void saveAll();
    void loadAll();

    // The whole document as text, and back: restoring neither marks the store modified nor saves; key/value pairs
    // changed since the snapshot keep their new values.
    quor::RCPtr<SettingsMemento> createMemento();
    void restoreMemento(const SettingsMemento& memento);

    // Kinds "qin", "ehl", "conv", "palette", "setups", "loggers", "convert_descriptors", "generated_raw"; any other
    // kind throws quor::Exception.
    quor::String getLastFolder(const quor::String& kind) override;
    void setLastFolder(const quor::String& kind, const quor::String& folder) override;

    // The folder of the slot; an empty slot with a default first takes its sub-folder of the documents folder
    // (created) and marks the store modified.
    quor::String folderOf(Folder slot);
    // The slot as stored, without the default.
    const quor::String& storedFolder(Folder slot) const { return m_folders[static_cast<size_t>(slot)]; }
    // Stores the folder and marks the store modified.
    void setFolder(Folder slot, const quor::String& folder);
    quor::String logsFolder() { return folderOf(Folder::LastLog); }
    quor::String lastProjectFolder() { return folderOf(Folder::LastProject); }
    quor::String lastTemplatesFolder() { return folderOf(Folder::LastTemplates); }
    quor::String lastMathFolder() { return folderOf(Folder::LastMath); }
    // The document name of a slot ("last_log"), or null for the slots kept only for the run.
    static const wchar_t* folderElementName(Folder slot);

    // The temporary folder (GUI thread) and its copy for worker threads (any thread).
    const quor::String& tempFolder() const { return m_tempFolder; }
    quor::String lockedTempFolder() const;
    // Sets both, clears dontShowTempdirProblems, runs the temporary folder check, marks the store modified and
    // broadcasts a settings change.
    void setTempFolder(const quor::String& folder);
    // The same without clearing that flag and without the check.
    void setTempFolderQuietly(const quor::String& folder);
    // The check setTempFolder runs (the application's temporary folder check); none until set.
    static void setTempFolderCheck(std::function<void()> check);

    // Replaces the two lowest bits of the CAN identifier format byte: bit 0 cleared, bit 1 set when identifiers
    // show in decimal ("app/hex_can_ids" false). A missing key is written as true first.
    uint8_t& hexCanIds(uint8_t& format);
    void setHexCanIds(bool hexadecimal);
    bool showFirewallNotification() const;
    void setShowFirewallNotification(bool show);

    // Finds or makes the list of the kind, gives it the file and loads it when the file exists (the archive's
    // exceptions pass on).
    quor::RecentFileList& registerRecentFileList(const quor::String& kind, const quor::String& file);

    ThemeSets& themeSets() { return *m_themeSets; }
    // The set the program paints with: the dark set in the dark appearance, else the system set.
    ThemeSet& activeThemeSet() { return m_themeSets->active(); }
    // The colour scheme document "user_colours" holding the three sets.
    void saveColours(const quor::String& path);
    void loadColours(const quor::String& path);

    // The bridge between the attribute "enable_peak_data" and its store key.
    void serializePeakDataAttribute(const quor::String& key, quor::Archive& archive, bool defaultValue);

    // Set by a load of a document without "theme" (an older layout); the backup made of it in this run.
    static bool settingsMigrated();
    static quor::String backupPath();
    // Forgets both (a new run, for tests).
    static void resetMigrationState();

    // Texts for the user about files that could not be read while the settings were made (each was set aside).
    const std::vector<quor::String>& loadProblems() const { return m_loadProblems; }
    void addLoadProblem(const quor::String& text) { m_loadProblems.push_back(text); }

    // ---- typed preferences (stored by the document) ----
    FrameSize frameSize;
    FramePos framePos;
    bool frameMaximized = true;
    int32_t displayIndex = 0;
    bool balloonTipsEnabled = true;
    bool loadingLayerEnabled = true;
    bool showStartPage = true;
    bool openLastFileAtStartup = true;
    bool lazyTabLoading = true;
    bool logFilePromptAfterDownload = true;
    bool autoZoomToMainLayer = true;
    bool bitmaskAutoScale = true;
    bool logrunsErase = false;
    double playbackRate = 1.0;
    bool playbackLoop = true;
    int32_t playbackRange = -3;
    int32_t logFileCounter = 0;
    int32_t objSelectSort = 0;
    bool enableFileActivation = true;
    bool dontShowTempdirProblems = false;
    EraseLogMode eraseLogMode = EraseLogMode::AlwaysAsk;
    double lapBeaconRangeM = 50.0;
    double lapBeaconTimeWindowS = 10.0;
    double gridSelectionOpacity = 0.75;
    ColourMode gridColourMode = ColourMode::Gradient;
    bool textContrastAuto = true;
    quor::YesNoDefault autoSizeGrids = quor::YesNoDefault::Yes;
    quor::YesNoDefault autoStretchGridAxes = quor::YesNoDefault::Yes;
    RangeMode rangeMode = RangeMode::Default;
    bool enableLinkSelection = true;
    EthernetToasterMode ethernetToasterMode = EthernetToasterMode::LinkLocalOnly;
    bool smoothVideoPlayback = false;
    bool quickModeEnabled = false;
    bool quickModeDownloadReplace = true;
    bool quickModeWhoeSelectDialog = true;
    quor::String logFilenameFormat;
    quor::String lastSetup;
    quor::String openLogDropdownAction;
    bool canIds16_32 = true;
    bool canIdsDecimal = false;
    quor::String importLogOptions;
    quor::String exportLogOptions;
    std::vector<quor::String> scriptIncludes;
    // Never changed here: the project hands it to every log.
    bool keepLogCaches = true;

private:
    static void noteSettingsMigrated();
    void serializeFolders(quor::Archive& archive);
    void serializeMisc(quor::Archive& archive);
    void serializeGaugeTacho(quor::Archive& archive);
    void makeBackup(const quor::String& loadedFile);
    void registerRecentFileListOrSetAside(const quor::String& kind, const wchar_t* fileName);
    quor::String keyedFolder(const quor::String& kind, const wchar_t* defaultSubFolder);

    quor::String m_folder;
    quor::String m_documentPath;
    std::unique_ptr<ThemeSets> m_themeSets;
    std::array<quor::String, static_cast<size_t>(Folder::Count)> m_folders;
    quor::String m_tempFolder;
    mutable std::recursive_mutex m_tempFolderLock;
    quor::String m_lockedTempFolder;
    // The "gauge_tacho" element as read, written back unchanged until the tacho gauge keeps its own defaults.
    quor::RCPtr<quor::ArchiveMemento> m_gaugeTacho;
    bool m_documentMigrated = false;
    std::vector<quor::String> m_loadProblems;
};
