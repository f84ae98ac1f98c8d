#include "app/project/ProjectItemLog.h"

#include "gui/wx/MenuPopup.h"

#include "app/project/ProjectItemLap.h"
#include "app/project/ProjectModel.h"
#include "core/diag/Exception.h"
#include "gui/wx/MessageBox.h"
#include "logdata/source/LogDataSource.h"
#include "logdata/source/LogFile.h"
#include "views/layers/Layer.h"
#include "views/layers/LogFileModel.h"

using quor::String;

void projectFeatureNotAvailable(const String& feature)
{
    quor::gui::wx::msgbox::AppMessageBox(quor::translate(L"%0 is not available yet.").arg(feature).str(),
                                         wxOK | wxICON_INFORMATION);
}

bool isLoadedLogFile(const zel::LogFile* log)
{
    return log && log->isLoaded() && log->dataSource();
}

ProjectItemLog::ProjectItemLog(const String& name, zel::LogFile* logFile)
    : AbstractProjectItemFolder(name), m_logFile(logFile)
{
    if (logFile) {
        connectLapData();
        rebuildChildren();
    }
}

ProjectItemLog::ProjectItemLog(const ProjectItemLog& other)
    : AbstractProjectItemFolder(other), m_logFile(other.m_logFile)
{
}

ProjectItemLog::~ProjectItemLog()
{
    m_lapData.disconnect();
}

void ProjectItemLog::connectLapData()
{
    m_lapData = m_logFile->lapDataChanged().connect([this](zel::LogFile*) { rebuildChildren(); });
}

ProjectItemPtr ProjectItemLog::clone() const
{
    return ProjectItemPtr(new ProjectItemLog(*this));
}

zel::LogFile* ProjectItemLog::logFile() const
{
    return m_logFile.get();
}

void ProjectItemLog::rebuildChildren()
{
    clearChildren();
    zel::LogFile* log = m_logFile.get();
    if (isLoadedLogFile(log)) {
        addChild(ProjectItemPtr(new ProjectItemLap(-1, log)));
        const int32_t laps = zel::logLapCount(log);
        for (int32_t lap = 0; lap < laps; ++lap)
            addChild(ProjectItemPtr(new ProjectItemLap(lap, log)));
    } else if (log) {
        addChild(ProjectItemPtr(new ProjectItemLoading()));
    } else {
        addChild(
            ProjectItemPtr(new ProjectItemLoading(quor::translate(L"File Not Found"), projectThemedIcon(L"warning"))));
    }
    notifyModel();
}

void ProjectItemLog::showLoadFailed(const String& error)
{
    clearChildren();
    addChild(
        ProjectItemPtr(new ProjectItemLoading(quor::translate(L"Load Failed"), projectThemedIcon(L"warning"), error)));
    notifyModel();
}

void ProjectItemLog::showNotes()
{
    if (m_logFile)
        projectFeatureNotAvailable(quor::translate(L"The notes window"));
}

void ProjectItemLog::close()
{
    if (zel::LogFile* log = m_logFile.get())
        if (ProjectModel* model = root())
            model->closeLogFile(log);
}

void ProjectItemLog::refresh()
{
    if (zel::LogFile* log = m_logFile.get())
        setName(ProjectModel::logFileTitle(log));
}

String ProjectItemLog::toolTip() const
{
    zel::LogFile* log = m_logFile.get();
    return log ? log->filePath() : String();
}

void ProjectItemLog::showMarkers()
{
    if (m_logFile)
        projectFeatureNotAvailable(quor::translate(L"The marker dialog"));
}

void ProjectItemLog::reload()
{
    zel::LogFile* log = m_logFile.get();
    ProjectModel* model = root();
    if (!log || !model)
        return;
    // The project closes the open log of that file and opens it again.
    const String path = log->filePath();
    model->closeLogFile(log);
    model->openLogFile(path);
    model->host()->markModified();
}

void ProjectItemLog::editSetup()
{
    if (m_logFile)
        projectFeatureNotAvailable(quor::translate(L"The setup editor"));
}

void ProjectItemLog::extractSetup()
{
    if (m_logFile)
        projectFeatureNotAvailable(quor::translate(L"Setup extraction"));
}

void ProjectItemLog::saveLogAs()
{
    if (m_logFile)
        projectFeatureNotAvailable(quor::translate(L"Saving a log under another name"));
}

void ProjectItemLog::explore()
{
    if (m_logFile)
        projectFeatureNotAvailable(quor::translate(L"Explore..."));
}

void ProjectItemLog::clearOffsets()
{
    if (zel::LogFile* log = m_logFile.get())
        if (log->clearLapOffsets())
            log->notifyOffsetsChanged();
}

void ProjectItemLog::addContextMenuItems(quor::gui::wx::MenuPopup& menu)
{
    if (!m_logFile)
        return;
    // The entries reach the item through a counted reference: the menu may outlive the row.
    quor::RCPtr<ProjectItemLog> self(this);
    using quor::translate;
    appendProjectMenuEntry(menu, translate(L"Add &Line Chart"), translate(L"Adds a Trace view to the current tab."),
                           L"line-chart", [] { projectFeatureNotAvailable(translate(L"The line chart")); });
    appendProjectMenuEntry(menu, translate(L"Add &Overview Chart"), translate(L"Adds a Trace view to the current tab."),
                           L"line-chart-overview",
                           [] { projectFeatureNotAvailable(translate(L"The overview chart")); });
    appendProjectMenuEntry(menu, translate(L"Log Markers"), translate(L"Configure markers for this log file."),
                           L"marker", [self] { self->showMarkers(); });
    appendProjectMenuEntry(menu, translate(L"Log Notes"), translate(L"View / Edit Notes."), L"notes",
                           [self] { self->showNotes(); });
    menu.appendSeparator();
    appendProjectMenuEntry(menu, translate(L"Reload"), translate(L"Re-loads the file."), L"refresh",
                           [self] { self->reload(); });
    appendProjectMenuEntry(menu, translate(L"Edit Setup"), translate(L"Edit Setup."), L"logger-setup",
                           [self] { self->editSetup(); });
    appendProjectMenuEntry(menu, translate(L"Extract Setup to File..."), translate(L"Extract Setup to File."),
                           L"logger-setup-extract", [self] { self->extractSetup(); });
    appendProjectMenuEntry(menu, translate(L"Save Log As..."), translate(L"Save log file specific changes."), L"saveas",
                           [self] { self->saveLogAs(); });
    appendProjectMenuEntry(menu, translate(L"Explore..."), translate(L"Open the file in Windows Explorer."), L"folder",
                           [self] { self->explore(); });
    appendProjectMenuEntry(menu, translate(L"Clear all offsets"),
                           translate(L"Offset this item relative to others by time/distance."), L"zero-clear",
                           [self] { self->clearOffsets(); });
}

void appendProjectMenuEntry(quor::gui::wx::MenuPopup& menu, const String& label, const String& help, const String& icon,
                            std::function<void()> action)
{
    menu.append(label, help, icon.empty() ? quor::gui::wx::Icon() : projectThemedIcon(icon),
                [action = std::move(action)] {
                    try {
                        action();
                    } catch (const quor::Exception& error) {
                        quor::gui::wx::msgbox::AppMessageBox(error.message(), wxOK | wxICON_ERROR);
                    }
                });
}
