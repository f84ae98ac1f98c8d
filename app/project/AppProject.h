// The project the main window works on, as far as the window needs it: its log files (opened and closed through
// the log file model), the load, close and layer events it passes on to its subscribers, the main layer, plot mode,
// snap flag, file path, folders and notes, and its "data" record of the project file.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/objects/GuardedObject.h"
#include "core/objects/RCPtr.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "core/threads/EventHandlerList.h"
#include "logdata/source/LogFile.h"
#include "logdata/source/LogFileEvents.h"
#include "views/layers/LogFileModel.h"

namespace quor {
class Archive;
class ArchiveMemento;
} // namespace quor

class AppProject : public quor::GuardedObject,
                   public quor::EventHandler<zel::events::LogLoaded>,
                   public quor::EventHandler<zel::events::LogClosed>,
                   public quor::EventHandler<zel::events::LayersChanged> {
public:
    AppProject();
    ~AppProject() override;
    AppProject(const AppProject&) = delete;
    AppProject& operator=(const AppProject&) = delete;

    // Emitted whenever the project changes in a way that must be saved.
    quor::Signal<>& modifiedSignal() { return m_modified; }
    void setModified() { m_modified.emit(); }

    // ---- subscribers: they receive LogLoaded, LogClosed and LayersChanged after the project did its own work ----
    void addEventHandler(quor::GuardedObject* handler);
    void removeEventHandler(quor::GuardedObject* handler);

    // ---- logs ----
    // Marks the project modified, closes an earlier log of the same file, makes the log the main layer once it
    // loads when the project has no main layer yet, and starts loading it. False for an empty path.
    bool openLogFile(const quor::String& path);
    // Stops the loading and removes every log.
    void closeAllLogs();
    void closeLog(zel::LogFile* log);
    // Asks every log to stop loading.
    void stopLoading();
    size_t logFileCount() const;
    zel::LogFilePtr logFileAt(size_t index) const;
    // The open log of that path (the same file by another path too); null when the project does not hold it.
    zel::LogFilePtr findLogFile(const quor::String& path) const;
    // Loaded: its data source exists and has finished loading.
    static bool isFullyLoaded(const zel::LogFile& log);
    // The log of the path becomes the main layer: now when it is loaded, else as soon as it loads.
    void setPrimaryViewDeferred(const quor::String& path);
    const quor::String& pendingPrimaryView() const;
    zel::LogFilePtr mainLayerLogFile() const;
    zel::LogFileModel& logFileModel() const { return *m_model; }

    // ---- settings of the project ----
    int32_t plotMode() const;
    void setPlotMode(int32_t mode);
    bool snapEnabled() const { return m_snapEnabled; }
    void setSnapEnabled(bool enabled);

    // The project file's path; empty for a project never saved.
    const quor::String& filePath() const { return m_filePath; }
    void setFilePath(const quor::String& path) { m_filePath = path; }
    const quor::String& projectFolder() const { return m_projectFolder; }
    void setProjectFolder(const quor::String& folder) { m_projectFolder = folder; }
    const quor::String& logsFolder() const { return m_logsFolder; }
    void setLogsFolder(const quor::String& folder) { m_logsFolder = folder; }
    const quor::String& notes() const { return m_notes; }
    // A change marks the project modified.
    void setNotes(const quor::String& notes);

    // ---- the project file ----
    // Reads or writes the children of "data" at the archive's current element. The log list is read and written
    // only with withFiles; children this project does not know are kept as read and written back unchanged.
    void serialize(quor::Archive& archive, bool withFiles);
    // Called once the whole project file was read or written: drops what was kept only for that pass.
    void clearSerializationTables();
    // The absolute path of a log named in the project file: relative names resolve against the logs folder, else
    // the project file's folder. The name stored for a path is relative to the logs folder when inside it.
    quor::String absoluteLogFilePath(const quor::String& name) const;
    quor::String storedLogFileName(const quor::String& path) const;

    void handle(const zel::events::LogLoaded& event) override;
    void handle(const zel::events::LogClosed& event) override;
    void handle(const zel::events::LayersChanged& event) override;

private:
    struct KeptRecord {
        quor::String name;
        quor::RCPtr<quor::ArchiveMemento> record;
    };

    void serializeFiles(quor::Archive& archive, bool withFiles);
    void keepUnknownChildren(quor::Archive& archive);
    void writeKept(quor::Archive& archive, const quor::String& name);
    quor::String resolvedLogsFolder() const;

    quor::RCPtr<zel::LogFileModel> m_model;
    quor::EventHandlerList m_handlers;
    quor::Signal<> m_modified;
    bool m_snapEnabled = true;
    int32_t m_snapMode = 1;
    uint32_t m_snapDivisor = 1;
    quor::String m_filePath;
    quor::String m_projectFolder;
    quor::String m_logsFolder;
    quor::String m_notes;
    std::vector<KeptRecord> m_kept;
};
