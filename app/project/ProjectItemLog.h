// The project tree row of one open log file: its title, its whole-log and lap rows (or a placeholder while it
// loads, when it failed or when the log is gone) and the log's context menu.
#pragma once

#include <functional>

#include "app/project/ProjectItem.h"
#include "core/objects/GuardedPtr.h"
#include "core/objects/Signal.h"

class ProjectItemLog : public AbstractProjectItemFolder {
public:
    // With a log file the item follows the log's lap data and builds its children at once.
    ProjectItemLog(const quor::String& name, zel::LogFile* logFile);
    ProjectItemLog(const ProjectItemLog& other);
    ~ProjectItemLog() override;

    ProjectItemPtr clone() const override;
    void showNotes() override;
    void close() override;
    void refresh() override;
    void addContextMenuItems(quor::gui::wx::MenuPopup& menu) override;
    quor::String toolTip() const override;
    zel::LogFile* logFile() const override;

    // "All" and one row per lap when loaded; "Loading..." while loading; "File Not Found" when the log is gone.
    void rebuildChildren();
    // One "Load Failed" row with the error as tool tip.
    void showLoadFailed(const quor::String& error);
    void showMarkers();
    void reload();
    void editSetup();
    void extractSetup();
    void saveLogAs();
    void explore();
    void clearOffsets();

private:
    void connectLapData();

    quor::GuardedPtr<zel::LogFile> m_logFile;
    quor::SignalConnection m_lapData;
};

// Appends a menu entry with a themed icon (none for an empty name) whose choice calls the action; errors end in a
// message box.
void appendProjectMenuEntry(quor::gui::wx::MenuPopup& menu, const quor::String& label, const quor::String& help,
                            const quor::String& icon, std::function<void()> action);

// Loaded: the log has its data source and has finished loading.
bool isLoadedLogFile(const zel::LogFile* log);

// Says through the message service that the named feature is not available yet.
void projectFeatureNotAvailable(const quor::String& feature);
