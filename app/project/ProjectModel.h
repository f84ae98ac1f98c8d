// The project tree model behind the project explorer and the keeper of the project's list of open log files: one
// top-level row per log with its whole-log and lap rows, the "files" element of the project file, and the search
// for logs that moved.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/project/ProjectItem.h"
#include "core/models/Model.h"
#include "core/objects/GuardedPtr.h"
#include "core/objects/RCPtr.h"
#include "core/text/String.h"
#include "logdata/source/LogFile.h"
#include "logdata/source/LogFileEvents.h"
#include "views/layers/LogTypes.h"

namespace quor {
class Archive;
class ArchiveMemento;
} // namespace quor

namespace zel {
class LogFileModel;
class Layers;
} // namespace zel

class ProjectItemLog;

// What the model needs of the project that owns it.
class ProjectModelHost {
public:
    virtual ~ProjectModelHost() = default;
    virtual zel::LogFileModel& logFiles() = 0;
    // The path of a log as named in the project file: absolute names unchanged, else joined to the logs folder.
    virtual quor::String absoluteLogFilePath(const quor::String& name) = 0;
    // The name stored for a path: relative to the logs folder when inside it.
    virtual quor::String storedLogFileName(const quor::String& path) = 0;
    // The project file's path; empty for a project never saved.
    virtual quor::String projectFilePath() = 0;
    // Sets the views to the time range.
    virtual void setViewTime(const zel::TimeRange& range) = 0;
    // Called once after a read that relocated logs, once per relocated log.
    virtual void markModified() = 0;
    // The user's log root folder and last log folder, searched for a missing log.
    virtual quor::String logRootFolder() { return {}; }
    virtual quor::String lastLogFolder() { return {}; }
};

class ProjectModel : public quor::Model {
public:
    struct LogEntry {
        bool relocated = false;
        zel::LogFilePtr logFile;
        quor::RCPtr<ProjectItemLog> item;
        // The path the log was opened with.
        quor::String openedPath;
        // The stored markers ("markers/items") and the log's own maths ("local_maths"), kept as read and written
        // back unchanged.
        bool hasMarkers = false;
        quor::RCPtr<quor::ArchiveMemento> markerItems;
        quor::RCPtr<quor::ArchiveMemento> localMaths;
        int32_t lapStartBeacon = -1;
        bool isPrimary = false;
        bool expanded = false;
    };

    // Answer of the missing-log question: the id of the button (wxID_YES, wxID_NO, wxID_CANCEL for "&Skip All")
    // and, for wxID_YES, the replacement chosen (empty when the user cancelled the file choice).
    struct MissingLogAnswer {
        int button = 0;
        quor::String replacement;
    };
    using MissingLogQuestion = std::function<MissingLogAnswer(const quor::String& path)>;

    explicit ProjectModel(ProjectModelHost* host);
    ~ProjectModel() override;

    // ---- the model ----
    quor::Variant data(const quor::ModelIndex& index, int role) const override;
    quor::String text(const quor::ModelIndex& index, int role) const override;
    bool setData(const quor::ModelIndex& index, int role, const quor::Variant& value) override;
    int rowCount(const quor::ModelIndex& parent) const override;
    int columnCount(const quor::ModelIndex& parent) const override;
    quor::String columnHeaderText(int column, const quor::ModelIndex& parent) const override;
    quor::ItemFlags flags(const quor::ModelIndex& index) const override;
    bool colour(const quor::ModelIndex& index, int role, wxColour& colour) const override;
    bool hasChildren(const quor::ModelIndex& index) const override;
    int columnSpan(const quor::ModelIndex& index) const override;
    quor::ModelIndex index(int row, int column, const quor::ModelIndex& parent) const override;
    quor::ModelIndex parent(const quor::ModelIndex& index) const override;
    bool isExpanded(const quor::ModelIndex& index) const override;
    void setExpanded(const quor::ModelIndex& index, bool expanded) override;

    // The item the index addresses; null when there is none.
    AbstractProjectItem* itemAt(const quor::ModelIndex& index) const;
    quor::ModelIndex indexOf(const AbstractProjectItem* item) const;
    AbstractProjectItem& rootItem() const { return *m_root; }
    ProjectModelHost* host() const { return m_host; }

    // ---- logs ----
    // Creates the log file through the log file model, starts loading it and adds its row; exceptions pass on.
    zel::LogFilePtr openLogFile(const quor::String& path);
    // The open log of that file (by file identity: current name first, then the path it was opened with).
    zel::LogFilePtr lookupLogFile(const quor::String& path) const;
    // The row goes when the log file model reports the log closed.
    void closeLogFile(zel::LogFile* log);
    void closeAllLogFiles();
    void onLogLoaded(const zel::events::LogLoaded& event);
    void onLogClosed(zel::LogFile* log);
    void refreshLogItems();
    ProjectItemLog* logItem(const zel::LogFile* log) const;
    AbstractProjectItem* lapItem(const zel::LogFile* log, int32_t lapIndex) const;
    // File name, after car, driver and track of the loaded log's notes when they have any.
    static quor::String logFileTitle(zel::LogFile* log);
    zel::Layers* layers() const;

    size_t logEntryCount() const { return m_entries.size(); }
    const LogEntry& logEntry(size_t position) const { return *m_entries[position]; }
    // Null past the end.
    zel::LogFilePtr logFileAt(size_t position) const;

    // ---- the project file ----
    // Reads or writes the "files" element; nothing without withFiles. Missing logs are searched for and reported
    // on the archive's warning channel ("File not found: " and the stored name); their entries are written back.
    void serialize(quor::Archive& archive, bool withFiles);
    // The log of the path searched in the log root folder, the last log folder and the project's folder; then the
    // user is asked. Empty: "&Skip All".
    quor::String locateLogFile(const quor::String& path);
    // Replaces the message box of the missing-log search (tests).
    void setMissingLogQuestion(MissingLogQuestion question) { m_question = std::move(question); }

private:
    zel::LogFilePtr createLogFile(const quor::String& path);
    void createLogItem(LogEntry& entry);
    void readFiles(quor::Archive& archive);
    void writeFiles(quor::Archive& archive);
    MissingLogAnswer askMissingLog(const quor::String& path);

    ProjectModelHost* m_host;
    quor::RCPtr<ProjectItemRoot> m_root;
    std::vector<std::unique_ptr<LogEntry>> m_entries;
    MissingLogQuestion m_question;
    // The "file" elements of logs not found at the last reading, written back after the open logs.
    std::vector<quor::RCPtr<quor::ArchiveMemento>> m_missingFiles;
};
