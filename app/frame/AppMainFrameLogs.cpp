// The main window's log files: opening them from the menus, the toolbar, a drop, the command line, a recent entry
// or another process; the dialog that asks where a log goes; and the frame's handling of log load events.
#include <algorithm>
#include <filesystem>
#include <memory>

#include <wx/aui/auibar.h>
#include <wx/filedlg.h>
#include <wx/hyperlink.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "app/AppConstants.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/FileDropTarget.h"
#include "app/frame/FrameTrace.h"
#include "app/frame/InstanceSocket.h"
#include "app/frame/MainFrameActions.h"
#include "app/frame/TaskDialog.h"
#include "app/project/AppProject.h"
#include "app/settings/RecentFileList.h"
#include "app/settings/UserSettings.h"
#include "core/diag/Exception.h"
#include "core/diag/Logger.h"
#include "core/io/FileInfo.h"
#include "core/io/PathText.h"
#include "dock/AddView.h"
#include "dock/AppPanel.h"
#include "dock/DockComponent.h"
#include "dock/DockLayout.h"
#include "dock/MainDocumentPanel.h"
#include "dock/WorkPage.h"
#include "gui/wx/Action.h"
#include "gui/wx/ActionHandler.h"
#include "gui/wx/App.h"
#include "gui/wx/AuiToolBar.h"
#include "gui/wx/MessageBox.h"
#include "logdata/source/LogFile.h"
#include "logdata/source/LogFileType.h"
#include "views/logview/LogViewImpl.h"
#include "views/logview/LogViewPanel.h"

using quor::String;
using quor::translate;
namespace msgbox = quor::gui::wx::msgbox;

namespace {

// Ids of the dropped-log dialog.
enum DropChoice {
    kDropAdd = 6000,
    kDropReplace = 6001,
    kDropLastProject = 6002,
    kDropLastProjectOnly = 6003,
    kDropNewProject = 6004,
    kDropExistingProject = 6005,
    kDropCancel = 5101,
};

// Ids of the open-log choice.
enum OpenChoice {
    kChooseCloseOthers = 1,
    kChooseReplace = 8,
    kChooseAdd = 4,
    kChooseNewProject = 101,
    kChooseBlankProject = 2,
    kChooseExistingProject = 32,
};

// Items of the Open Project drop-down, one per recent project.
constexpr int kOpenProjectMenuFirstId = wxID_HIGHEST + 1;

const wchar_t* const kLogFilter = L"Log Files (*.qlo)|*.qlo|All Files (*)|*";

String dropDialogTitle()
{
    return translate(L"Open log file - ") + zel::productName;
}

bool inTable(const std::vector<zel::FileTypeRecord>& table, int code)
{
    return code != 0 &&
           std::any_of(table.begin(), table.end(), [code](const zel::FileTypeRecord& row) { return row.code == code; });
}

// The file type: by the extension in the registered tables, else by the file's header.
int fileTypeOf(const String& path)
{
    const int code = zel::logFileTypeFromExtension(path);
    if (code != 0)
        return code;
    if (!quor::pathExists(path))
        return 0;
    // A file too short or unreadable for a header has no type.
    try {
        return zel::detectLogFileType(path);
    } catch (const quor::Exception&) {
        return 0;
    }
}

// A view of the registered kind on the current work page, tried twice; null when it cannot be made.
AppPanel* addDefaultView(const wchar_t* kindName, AppProject* project)
{
    const AddViewKind* kind = AddViewKinds::instance().find(kindName);
    if (!kind)
        return nullptr;
    for (int attempt = 0; attempt < 2; ++attempt)
        if (AppPanel* view = WorkPage::addView(*kind, project))
            return view;
    return nullptr;
}

// The default layout of the first log loaded into an empty workspace: a trace filling the page with a Channel List
// at its right edge. Skipped silently when no page can be made or a view cannot be added.
bool buildDefaultLayout(MainDocumentPanel* documents, AppProject* project)
{
    if (!documents || !documents->isWorkspaceEmpty())
        return true;
    documents->ensureTab();
    auto* page = dynamic_cast<WorkPage*>(documents->currentTab());
    if (!page)
        return false;
    AppPanel* channels = addDefaultView(L"ChannelsView", project);
    if (!channels)
        return false;
    const wxSize client = page->GetClientSize();
    DockComponent* list = channels->dockComponent();
    int listWidth = 0;
    if (list) {
        list->updateSizeHints();
        // The trace is what the page is for: on a small page the list takes at most a third of it.
        listWidth = std::clamp(list->dockLayout().horz.best > 0 ? list->dockLayout().horz.best : 250, 50,
                               std::max(50, client.x / 3));
        list->setRect(client.x - listWidth, 0, listWidth, client.y, 3);
    }
    AppPanel* trace = addDefaultView(L"LogView", project);
    if (!trace)
        return true;
    if (DockComponent* component = trace->dockComponent())
        component->setRect(0, 0, std::max(1, client.x - listWidth), client.y, 3);
    page->layout();
    trace->Show();
    trace->Layout();
    if (auto* view = dynamic_cast<zel::LogView*>(trace))
        view->impl().resetLanes();
    return true;
}

} // namespace

// Passes the project's events to the frame: the frame cannot derive from the handler interfaces itself.
class AppMainFrame::ProjectEvents : public quor::GuardedObject,
                                    public quor::EventHandler<zel::events::LogLoaded>,
                                    public quor::EventHandler<zel::events::LogClosed>,
                                    public quor::EventHandler<zel::events::LayersChanged> {
public:
    explicit ProjectEvents(AppMainFrame& frame) : m_frame(frame) {}
    void handle(const zel::events::LogLoaded& event) override { m_frame.onLogLoaded(event); }
    void handle(const zel::events::LogClosed& event) override { m_frame.onLogClosed(event); }
    // The title names the main layer's log.
    void handle(const zel::events::LayersChanged&) override { m_frame.updateTitleLater(); }

private:
    AppMainFrame& m_frame;
};

void AppMainFrame::ProjectPartsDeleter::operator()(ProjectEvents* events) const
{
    delete events;
}

void AppMainFrame::ProjectPartsDeleter::operator()(InstanceSocket* socket) const
{
    delete socket;
}

void AppMainFrame::connectProject()
{
    if (!m_projectEvents)
        m_projectEvents.reset(new ProjectEvents(*this));
    if (!m_project)
        return;
    m_project->addEventHandler(m_projectEvents.get());
    m_project->modifiedSignal().connect(this, [this] { setModified(true); });
}

void AppMainFrame::setupProjectAndLogFiles()
{
    if (!m_dropTargetSet) {
        m_dropTargetSet = true;
        m_noLogCheckSignal.connect(this, &AppMainFrame::checkNoLogNotificationDeferred);
        SetDropTarget(new AppDropTarget(this));
    }
    if (!m_instanceSocket) {
        m_instanceSocket.reset(new InstanceSocket(
            [this](const String& path) {
                traceFrame("InstanceSocket: open", path);
                openLogFile(path);
            },
            [this] {
                if (IsIconized())
                    Iconize(false);
                Raise();
            }));
        m_instanceSocket->listen(InstanceSocket::defaultPath());
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Opening logs

bool AppMainFrame::openLogFile(const String& path)
{
    traceFrame("openLogFile", path);
    if (!m_project && !newProject())
        return false;
    if (!m_project || !m_project->openLogFile(path))
        return false;
    // A shown "No log data loaded" notice goes once the project has a log.
    if (m_noLogNotificationShown)
        scheduleNoLogCheck();
    return true;
}

bool AppMainFrame::openLogFiles(const std::vector<String>& paths)
{
    traceFrame("openLogFiles");
    for (const String& path : paths) {
        if (!openLogFile(path))
            return false;
    }
    return true;
}

bool AppMainFrame::browseLogFiles(wxWindow* parent, const String& title, std::vector<String>& files)
{
    files.clear();
    UserSettings& settings = UserSettings::instance();
    wxFileDialog dialog(parent ? parent : this, title, settings.logsFolder(), String(), kLogFilter,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE, wxDefaultPosition, wxDefaultSize, L"filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return false;
    wxArrayString paths;
    dialog.GetPaths(paths);
    // A dialog answered without being shown has only the path set on it.
    if (paths.empty() && !dialog.wxFileDialogBase::GetPath().empty())
        paths.push_back(dialog.wxFileDialogBase::GetPath());
    for (const wxString& path : paths)
        files.emplace_back(path);
    if (!files.empty()) {
        settings.setFolder(UserSettings::Folder::LastLog, quor::getParentPath(files.front()));
        settings.flush();
    }
    return true;
}

void AppMainFrame::openLogFile()
{
    traceFrame("openLogFile");
    std::vector<String> files;
    if (browseLogFiles(this, translate(L"Open Log Files (Add)"), files) && !files.empty())
        openLogFiles(files);
}

void AppMainFrame::openLogFileReplace()
{
    traceFrame("openLogFileReplace");
    std::vector<String> files;
    if (!browseLogFiles(this, translate(L"Open Logs (Replace)"), files) || files.empty())
        return;
    if (m_project)
        m_project->closeAllLogs();
    else
        newProject();
    openLogFiles(files);
}

void AppMainFrame::openLogFileInBlankProject()
{
    traceFrame("openLogFileInBlankProject");
    if (isQuickMode())
        return;
    std::vector<String> files;
    if (!browseLogFiles(this, translate(L"Open Logs In Blank Project"), files) || files.empty())
        return;
    if (doCloseProject(true) && newProject())
        openLogFiles(files);
}

void AppMainFrame::openLogFileInNewProject()
{
    traceFrame("openLogFileInNewProject");
    if (isQuickMode())
        return;
    std::vector<String> files;
    if (!browseLogFiles(this, translate(L"Open Logs In New Project"), files) || files.empty())
        return;
    if (onMenuNewProject())
        openLogFiles(files);
}

void AppMainFrame::openLogIntoNewProject()
{
    traceFrame("openLogIntoNewProject");
    onMenuNewProject();
    openLogFile();
}

bool AppMainFrame::openLogFileReplaceF(const String& path)
{
    traceFrame("openLogFileReplaceF", path);
    if (m_project)
        m_project->closeAllLogs();
    else
        newProject();
    return openLogFile(path);
}

void AppMainFrame::chooseLogOpenMode(const String& path, int flags, const String& heading)
{
    traceFrame("chooseLogOpenMode", path);
    const bool quick = isQuickMode();
    TaskDialog dialog(this, translate(L"Open Log File"), heading.empty() ? translate(L"Open Log File") : heading,
                      translate(L"Choose how the log file should be opened."), L"folder-open.48x48");
    if (quick && (flags & 1))
        dialog.addChoice({kChooseCloseOthers, translate(L"Close Other Logs"),
                          translate(L"All currently open log files will be closed."), L"open-replace"});
    if (!quick && (flags & 8))
        dialog.addChoice({kChooseReplace, translate(L"Open in Current Project, Close Other Logs"),
                          translate(L"Close all currently open log files and then open the log."), L"open-replace"});
    if (flags & 4)
        dialog.addChoice({kChooseAdd, quick ? translate(L"Keep Other Logs Open") : translate(L"Add to Current Project"),
                          translate(L"Add the log file to the list of log files already open."), L"open-add"});
    if (!quick && (flags & 1))
        dialog.addChoice({kChooseNewProject, translate(L"New Project..."),
                          translate(L"Start a new project from a template and then open the log."), L"open-new"});
    if (!quick && (flags & 2))
        dialog.addChoice({kChooseBlankProject, translate(L"Blank Project"),
                          translate(L"Start a blank project and then open the log."), L"open-new"});
    if (!quick && (flags & 32))
        dialog.addChoice({kChooseExistingProject, translate(L"Existing Project..."),
                          translate(L"Open an existing project and then open the log."), L"project-open"});
    if (flags & 16)
        dialog.setCancelButton(wxID_CANCEL);
    switch (dialog.ShowModal()) {
    case kChooseCloseOthers:
        if (onMenuNewProject())
            openLogFile(path);
        break;
    case kChooseReplace:
        if (m_project)
            m_project->closeAllLogs();
        setPrimaryViewDeferred(path);
        openLogFile(path);
        break;
    case kChooseAdd:
        setPrimaryViewDeferred(path);
        openLogFile(path);
        break;
    case kChooseNewProject:
        if (onMenuNewProject())
            openLogFile(path);
        break;
    case kChooseBlankProject:
        if (newProject())
            openLogFile(path);
        break;
    case kChooseExistingProject:
        if (!openProject())
            break;
        if (m_project && m_project->logFileCount() > 0) {
            chooseLogOpenMode(path, 28, heading);
        } else {
            setPrimaryViewDeferred(path);
            openLogFile(path);
        }
        break;
    default:
        break;
    }
}

void AppMainFrame::loadDroppedLogFile(const String& path)
{
    traceFrame("loadDroppedLogFile", path);
    bool ask = !isQuickMode();
    std::vector<TaskDialog::Choice> choices;
    const TaskDialog::Choice add{kDropAdd, translate(L"Add to Current Project"),
                                 translate(L"Add the log file to the list of log files already open."), L"open-add"};
    const TaskDialog::Choice replace{kDropReplace, translate(L"Into current project, close other logs"), String(),
                                     L"open-replace"};
    const TaskDialog::Choice last{kDropLastProject, translate(L"Into last project"),
                                  translate(L"Open the last project and add the log file to the list of log files."),
                                  L"open-add"};
    const TaskDialog::Choice lastOnly{kDropLastProjectOnly, translate(L"Into last project, close other logs"),
                                      translate(L"Open the last project, and only open this file(s)."),
                                      L"open-replace"};
    const TaskDialog::Choice fresh{kDropNewProject, translate(L"Into new project"),
                                   translate(L"Start a blank project and then open the log."), L"open-new"};
    const TaskDialog::Choice existing{kDropExistingProject, translate(L"Into existing project"),
                                      translate(L"Open an existing project and then open the log."), L"project-open"};
    if (ask && isStartupDone()) {
        if (m_project && m_project->logFileCount() == 0)
            ask = false;
        else
            choices = {add, replace, fresh, existing};
    } else if (ask) {
        choices = {last, lastOnly, fresh, existing};
    }
    if (ask) {
        TaskDialog dialog(this, dropDialogTitle(), translate(L"Choose how the log file should be opened."), path,
                          L"folder-open.48x48");
        for (const TaskDialog::Choice& choice : choices)
            dialog.addChoice(choice);
        dialog.setCancelButton(kDropCancel);
        dialog.setContentWidth(380);
        switch (dialog.ShowModal()) {
        case kDropCancel:
            return;
        case kDropReplace:
            if (m_project)
                m_project->closeAllLogs();
            break;
        case kDropLastProject:
            openLastProject(true);
            break;
        case kDropLastProjectOnly:
            openLastProject(false);
            break;
        case kDropNewProject:
            onMenuNewProject();
            break;
        case kDropExistingProject:
            if (!openProject())
                return;
            if (m_project && m_project->logFileCount() > 0) {
                chooseLogOpenMode(path, 28, dropDialogTitle());
            } else {
                setPrimaryViewDeferred(path);
                openLogFile(path);
            }
            return;
        default:
            break;
        }
    }
    // Into the current project. A log that is open already is loaded again, unless it is still loading.
    setPrimaryViewDeferred(path);
    if (m_project) {
        if (const zel::LogFilePtr open = m_project->findLogFile(path)) {
            if (AppProject::isFullyLoaded(*open))
                openLogFile(path);
            return;
        }
    }
    openLogFile(path);
}

void AppMainFrame::setPrimaryViewDeferred(const String& path)
{
    traceFrame("setPrimaryViewDeferred", path);
    if (m_project)
        m_project->setPrimaryViewDeferred(path);
}

void AppMainFrame::onDropFiles(int, int, const wxArrayString& files)
{
    if (windowProcedureDepth() > 1 || files.empty())
        return;
    Raise();
    String path(files[0]);
    traceFrame("onDropFiles", path);
    SetFocus();
    String ext = quor::getFileExtension(path);
    if (ext.IsSameAs(L".lnk", false)) {
        // Desktop shortcuts of this system are symbolic links, followed below; a ".lnk" file is refused.
    } else {
        std::error_code error;
        const std::filesystem::path os(quor::toOsPath(path));
        if (std::filesystem::is_symlink(os, error)) {
            const std::filesystem::path target = std::filesystem::canonical(os, error);
            if (!error) {
                path = quor::fromOsPath(target.string().c_str());
                ext = quor::getFileExtension(path);
            }
        }
    }
    if (ext.IsSameAs(L".zelp", false)) {
        openProject(path, true, false);
        return;
    }
    const int type = fileTypeOf(path);
    if (inTable(zel::setupFileTypes(), type) || inTable(zel::descriptorFileTypes(), type)) {
        notAvailableYet(translate(L"The logger setup editor"));
        return;
    }
    if (inTable(zel::logFileTypes(), type)) {
        loadDroppedLogFile(path);
        return;
    }
    if (!ext.empty()) {
        const String text =
            translate(L"You cannot drop files of type '%1' onto %2").arg(ext).arg(zel::productName).str();
        msgbox::AppWarningBox(text, wxOK, this);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Log events

void AppMainFrame::onLogLoaded(const zel::events::LogLoaded& event)
{
    traceFrame("on(LogLoaded)", String(event.success ? L"1" : L"0") + L", error: " + event.message);
    if (!event.success) {
        String fullPath = event.logFile ? event.logFile->filePath() : String();
        String name = quor::getFileName(fullPath);
        if (name.empty())
            name = translate(L"log");
        const String message = translate(L"Failed to load %0:\n\n").arg(name).str() + event.message;
        if (!fullPath.empty() && msgbox::QuietDepth() == 0) {
            quor::gui::wx::DialogButton ok;
            ok.id = 5100;
            ok.label = translate(L"OK");
            ok.flags = quor::gui::wx::DialogButton::kDefault;
            msgbox::AppDetailedMessageBox(message, fullPath, wxICON_ERROR, {ok}, true);
        } else {
            msgbox::AppErrorBox(message, this);
        }
    } else if (m_project) {
        if (event.logFile)
            addRecentLogFile(event.logFile->filePath());
        // The first views of a log that a project read opened come with the project, not from the user: laying
        // them out leaves an unmodified project unmodified. A log the user opened has marked it already.
        const bool quiet = !isModified();
        if (quiet)
            suppressModified(true);
        const bool built = buildDefaultLayout(documentPanel(), m_project);
        if (quiet)
            suppressModified(false);
        if (!built) {
            updateTitleLater();
            return;
        }
    }
    updateTitleLater();
    updateLogFileMenus();
}

void AppMainFrame::onLogClosed(const zel::events::LogClosed&)
{
    traceFrame("on(LogClosed)");
    updateTitleLater();
    updateLogFileMenus();
}

// ---------------------------------------------------------------------------------------------------------------
// Recent entries and the drop-downs of the Open tools

void AppMainFrame::onRecentFile(bool, quor::gui::wx::ActionEventArgs& args)
{
    traceFrame("onRecentFile");
    const int tag = args.action ? args.action->tag() : -1;
    const String path = UserSettings::instance().recentFile(L"project", tag);
    if (tag >= 0 && tag <= 9 && !path.empty())
        openProject(path, true, false);
}

void AppMainFrame::onRecentLogFile(bool, quor::gui::wx::ActionEventArgs& args)
{
    traceFrame("onRecentLogFile");
    const int tag = args.action ? args.action->tag() : -1;
    const String path = UserSettings::instance().recentFile(L"log", tag);
    if (tag < 0 || tag >= 10 || path.empty())
        return;
    if (!isQuickMode() || (m_project && m_project->logFileCount() > 0))
        chooseLogOpenMode(path, 65535, String());
    else
        openLogFile(path);
}

void AppMainFrame::onRecentSetup(bool, quor::gui::wx::ActionEventArgs& args)
{
    traceFrame("onRecentSetup");
    const int tag = args.action ? args.action->tag() : -1;
    const String path = UserSettings::instance().recentFile(L"setup", tag);
    if (tag < 0 || tag > 9 || path.empty())
        return;
    if (!quor::pathExists(path)) {
        msgbox::AppWarningBox(translate(L"'%0'\n\nDoes not exist.").arg(path).str(), wxOK, this);
        return;
    }
    notAvailableYet(translate(L"The logger setup editor"));
}

void AppMainFrame::onOpenProjectDropDown(bool, quor::gui::wx::ActionEventArgs& args)
{
    traceFrame("onOpenProjectDropDown");
    if (!(args.flags & quor::gui::wx::ActionEventArgs::kDropDownPart)) {
        openProject();
        return;
    }
    const std::unique_ptr<wxMenu> menu = openProjectMenu();
    runOpenProjectMenuItem(*menu, GetPopupMenuSelectionFromUser(*menu, ScreenToClient(wxGetMousePosition())));
}

std::unique_ptr<wxMenu> AppMainFrame::openProjectMenu() const
{
    auto menu = std::make_unique<wxMenu>(translate(L"Open Project"));
    quor::RecentFileList* list = UserSettings::instance().recentFileList(L"project");
    for (int i = 0; list; ++i) {
        const String path = list->fileAt(i);
        if (path.empty())
            break;
        menu->Append(kOpenProjectMenuFirstId + i,
                     wxString::Format(L"&%d: %s", i + 1, wxString(quor::getFileName(path))), wxString(path));
    }
    return menu;
}

void AppMainFrame::runOpenProjectMenuItem(const wxMenu& menu, int id)
{
    // The item's help text is the project's full path.
    const wxMenuItem* item = id >= kOpenProjectMenuFirstId ? menu.FindItem(id) : nullptr;
    if (item && !item->GetHelp().empty())
        openProject(String(item->GetHelp()), true, false);
}

void AppMainFrame::onOpenLogDropDown(bool, quor::gui::wx::ActionEventArgs& args)
{
    traceFrame("onOpenLogDropDown");
    MainFrameActions* table = actions();
    if (!table)
        return;
    if (!(args.flags & quor::gui::wx::ActionEventArgs::kDropDownPart)) {
        // The tool runs the open-log command it stands for.
        for (quor::gui::wx::Action* choice : table->openLogChoices()) {
            if (choice->id() == table->openLogTool.tag()) {
                quor::gui::wx::ActionEventArgs run(choice);
                choice->trigger(run);
                return;
            }
        }
        openLogFile();
        return;
    }
    // Below the tool, in frame coordinates.
    wxPoint position = ScreenToClient(wxGetMousePosition());
    if (args.toolEvent) {
        const wxRect rect = args.toolEvent->GetItemRect();
        const wxPoint corner(rect.x, rect.y + rect.height - 1);
        auto* source = dynamic_cast<wxWindow*>(args.toolEvent->GetEventObject());
        position = m_toolBar && source == m_toolBar ? ScreenToClient(m_toolBar->ClientToScreen(corner)) : corner;
    }
    const std::unique_ptr<wxMenu> menu = openLogMenu();
    runOpenLogMenuItem(GetPopupMenuSelectionFromUser(*menu, position));
}

std::unique_ptr<wxMenu> AppMainFrame::openLogMenu()
{
    auto menu = std::make_unique<wxMenu>();
    if (MainFrameActions* table = actions()) {
        for (quor::gui::wx::Action* choice : table->openLogChoices())
            menu->Append(choice->id(), choice->label());
    }
    return menu;
}

void AppMainFrame::runOpenLogMenuItem(int id)
{
    MainFrameActions* table = actions();
    if (!table)
        return;
    for (quor::gui::wx::Action* choice : table->openLogChoices()) {
        if (choice->id() != id)
            continue;
        quor::gui::wx::ActionEventArgs run(choice);
        choice->trigger(run);
        // The command may have closed the window while its dialogs were open.
        if (!actions())
            return;
        applyOpenLogDropdownAction(choice->name());
        UserSettings& settings = UserSettings::instance();
        if (settings.openLogDropdownAction != choice->name()) {
            settings.openLogDropdownAction = choice->name();
            settings.markModified();
            settings.flush();
        }
        return;
    }
}

bool AppMainFrame::applyOpenLogDropdownAction(const String& name)
{
    MainFrameActions* table = actions();
    if (!table || name.empty())
        return false;
    for (quor::gui::wx::Action* choice : table->openLogChoices()) {
        if (choice->name() != name)
            continue;
        table->setOpenLogTool(choice);
        quor::gui::wx::ActionHandler::instance().refreshToolBars();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// The no-log notification and saving a log under another name

void AppMainFrame::scheduleNoLogCheck()
{
    setupProjectAndLogFiles();
    quor::gui::wx::App* app = quor::gui::wx::App::instance();
    if (!app || !app->postDelegateOnce(m_noLogCheckSignal))
        CallAfter([this] { checkNoLogNotificationDeferred(); });
}

void AppMainFrame::checkNoLogNotificationDeferred()
{
    traceFrame("checkNoLogNotificationDeferred");
    const bool hasLog = m_project && m_project->logFileCount() > 0;
    if (hasLog == !m_noLogNotificationShown)
        return;
    m_noLogNotificationShown = !hasLog;
    // Notifications are recorded and logged; the toolkit shows none yet. Its links would run the add command
    // ("Open log file") and the log download ("Download log").
    if (quor::logging::Logger* logger = quor::logging::globalLogger())
        logger->logText(quor::logging::Level::Info,
                        hasLog ? "Notification closed: " : "Notification: ", translate(L"No log data loaded"));
}

bool AppMainFrame::saveLogFileAs(zel::LogFile& log, wxWindow* parent)
{
    const String current = log.filePath();
    traceFrame("saveLogFileAs", current);
    // The loaded format writes files of its own kind, which the log's name carries.
    const String extension = log.isLoaded() ? quor::getFileExtension(current) : String();
    const String filter = translate(L"Log File (*%0)|*%0").arg(extension).str();
    wxWindow* owner = parent ? parent : static_cast<wxWindow*>(g_appMainFrame);
    wxFileDialog dialog(owner, translate(L"Save Log File"), quor::getParentPath(current), quor::getFileName(current),
                        filter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, L"filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return false;
    String target(dialog.GetPath());
    // A dialog answered without being shown has only the path set on it.
    if (target.empty())
        target = String(dialog.wxFileDialogBase::GetPath());
    if (target.empty())
        return false;
    String error;
    bool saved = false;
    {
        wxBusyCursor busy;
        saved = log.save(&error, target);
    }
    if (!saved) {
        if (error.empty())
            error =
                log.isLoaded() ? translate(L"The log file could not be saved.") : translate(L"Log file is not loaded");
        msgbox::AppMessageBox(error, productTitle(), wxOK | wxICON_ERROR, owner);
    }
    return saved;
}

void AppMainFrame::showStartPage()
{
    traceFrame("showStartPage");
    notAvailableYet(translate(L"The start page"));
}
