#include "app/frame/AppMainFrame.h"

#include "app/LapStrip.h"

#include "app/App.h"
#include "app/AppConstants.h"
#include "app/ShutdownChecker.h"
#include "app/StatusBar.h"
#include "app/project/AppProject.h"
#include "app/project/ProjectExplorer.h"
#include "app/settings/UserSettings.h"
#include "core/diag/Exception.h"
#include "core/diag/Logger.h"
#include "core/io/PathText.h"
#include "core/objects/SettingsChangedEvent.h"
#include "dock/MainDockPanelDocking.h"
#include "dock/MainDocumentPanel.h"
#include "gui/wx/ActionHandler.h"
#include "gui/wx/App.h"
#include "gui/wx/AuiToolBar.h"
#include "gui/wx/MessageBox.h"
#include "gui/wx/SettingsProperties.h"

#include "TelvioVersion.h"

#include <algorithm>
#include <vector>

#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/utils.h>
// After the window headers: the weak reference's header uses the standard type traits without including them.
#include <wx/weakref.h>

AppMainFrame* g_appMainFrame = nullptr;

namespace {

// The frame's first size and its smallest, before the stored geometry is applied.
const wxSize kInitialSize(800, 600);
const wxSize kMinimumSize(200, 200);

// After an unclean end of the last run: whether to reopen what was open then.
bool askReopenAfterCrash()
{
    const quor::String question = quor::String(L"It looks like ") + zel::productShortName +
                                  L" may have crashed the last time you were using it.\nAttempt to load last "
                                  L"project/template?";
    return quor::gui::wx::msgbox::AppMessageBox(question, AppMainFrame::productTitle(), wxYES_NO | wxICON_QUESTION) ==
           wxID_YES;
}

} // namespace

void traceFrame(const char* name)
{
    if (quor::logging::Logger* logger = quor::logging::globalLogger())
        logger->info(name);
}

void traceFrame(const char* name, const quor::String& value)
{
    if (quor::logging::Logger* logger = quor::logging::globalLogger())
        logger->logText(quor::logging::Level::Info, name, L": " + value);
}

// Counts the modal dialogs open while the frame lives. A dialog is remembered when it enters its modal loop and
// counts while it lives and is modal: another hook may answer a dialog without showing it and then no exit is
// reported, so the count never rests on exits alone.
class AppMainFrame::ModalDepthHook : public wxModalDialogHook {
public:
    ModalDepthHook() { Register(); }
    ~ModalDepthHook() override { Unregister(); }

    int openDialogs()
    {
        prune();
        return static_cast<int>(m_dialogs.size());
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        prune();
        m_dialogs.emplace_back(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        m_dialogs.erase(std::remove_if(m_dialogs.begin(), m_dialogs.end(),
                                       [dialog](const wxWeakRef<wxDialog>& entry) { return entry.get() == dialog; }),
                        m_dialogs.end());
    }

private:
    // Entries whose dialog is gone or no longer modal (answered without a loop) drop out.
    void prune()
    {
        m_dialogs.erase(
            std::remove_if(m_dialogs.begin(), m_dialogs.end(),
                           [](const wxWeakRef<wxDialog>& entry) { return !entry.get() || !entry.get()->IsModal(); }),
            m_dialogs.end());
    }

    std::vector<wxWeakRef<wxDialog>> m_dialogs;
};

AppMainFrame::AppMainFrame()
    : quor::gui::wx::Frame(nullptr, productTitle(), wxSize(500, 430), wxDEFAULT_FRAME_STYLE,
                           quor::String(L"QuorTelvio"))
{
    setSettingsKey(L"AppMainFrame");
    m_titleSignal.connect(this, &AppMainFrame::updateTitle);
    // A new or closed project changes the title; the docking framework hears of it through its host's signal.
    projectChanged.connect(this, [this](AppProject* project) {
        updateTitleLater();
        // The one explorer shows this window's project, even when it was made under another window.
        if (ProjectExplorer* explorer = ProjectExplorer::instance())
            explorer->setProject(project);
        quor::Signal<AppProject*>& hostSignal = static_cast<DockHost*>(this)->projectChanged;
        if (&projectChanged != &hostSignal)
            hostSignal.emit(project);
    });
    m_modalDepth = std::make_unique<ModalDepthHook>();
    DockHost::install(this);

    Bind(wxEVT_UPDATE_UI, &AppMainFrame::onUpdateUI, this, GetId());
    // Changed settings may change labels, accelerators and icons of the actions.
    Bind(quor::gui::wx::EVT_SETTINGS_CHANGED, [](quor::gui::wx::SettingsChangedEvent& event) {
        quor::gui::wx::ActionHandler::instance().requestRebuild();
        event.Skip();
    });
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE | wxWS_EX_PROCESS_UI_UPDATES);
    g_appMainFrame = this;

    // The action table comes first: the toolbar and the menus are built from it.
    createActions();

    // The docking layout fills the client area below the toolbar; the document area docks itself in it.
    m_docking = new MainDockPanelDocking(this);
    m_toolBar = new quor::gui::wx::AuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                              wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_PLAIN_BACKGROUND);
    m_toolBar->SetArtProvider(new quor::gui::wx::AuiToolbarArt);
    m_toolBar->SetToolBitmapSize(FromDIP(wxSize(16, 16)));
    buildToolBar();
    createMenuBar();

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (m_toolBar)
        sizer->Add(m_toolBar, 0, wxEXPAND);
    // The laps of the main log under the toolbar, following the current project.
    m_lapStrip = new LapStrip(this);
    sizer->Add(m_lapStrip, 0, wxEXPAND);
    projectChanged.connect(m_lapStrip, &LapStrip::setProject);
    sizer->Add(m_docking, 1, wxEXPAND);
    SetSizer(sizer);

    m_statusBar = new StatusBar(this);
    SetStatusBar(m_statusBar);
    m_documents = new MainDocumentPanel(m_docking->hostWindow(), m_docking);
    m_documents->ensureTab();
    setStatusText(L"Ready");

    SetSize(FromDIP(kInitialSize));
    SetMinSize(FromDIP(kMinimumSize));

    updateTitleLater();
    // The project explorer: created by name when a workspace is read, showing the tree of the current project.
    if (!hasToolPanelFactory(ToolPanelKind::ProjectExplorer))
        registerProjectExplorer();
    ProjectExplorer::setModelLookup([](AppProject* project) { return project ? project->projectModel() : nullptr; });
    setupDefaultWorkspace();
    Layout();
    loadSettings();
    Bind(wxEVT_CLOSE_WINDOW, &AppMainFrame::onClose, this);
    // The drop target and the socket through which another instance hands over a log.
    setupProjectAndLogFiles();

    // Nothing the construction did counts as a change of the project.
    if (m_modified) {
        m_modified = false;
        updateTitleLater();
    }
}

AppMainFrame::~AppMainFrame()
{
    traceFrame("~AppMainFrame");
    if (m_project)
        m_project->stopLoading();
    DestroyChildren();
    m_docking = nullptr;
    m_documents.reset();
    m_statusBar = nullptr;
    m_toolBar = nullptr;
    delete m_project;
    m_project = nullptr;
    m_modalDepth.reset();
    if (&DockHost::instance() == this)
        DockHost::install(nullptr);
    if (g_appMainFrame == this)
        g_appMainFrame = nullptr;
    // The run's temporary files go with the main window, unless another instance still uses the folder.
    if (App* app = App::instance())
        app->deleteTempFiles();
    // This run ended cleanly: its line leaves the crash marker.
    try {
        ShutdownChecker::instance().setShutdownState(true);
    } catch (const std::exception&) {
    }
    traceFrame("~AppMainFrame: SetShutdownOK");
}

const quor::String& AppMainFrame::productTitle()
{
    // The product name and the three-part version of this build.
    static const quor::String s_title = zel::productName + L" " + quor::String(std::to_wstring(TELVIO_VERSION_MAJOR)) +
                                        L"." + quor::String(std::to_wstring(TELVIO_VERSION_MINOR)) + L"." +
                                        quor::String(std::to_wstring(TELVIO_VERSION_PATCH));
    return s_title;
}

MainDocumentPanel* AppMainFrame::documentPanel() const
{
    if (!m_documents)
        m_documents = MainDocumentPanel::instance();
    return m_documents.get();
}

bool AppMainFrame::isQuickMode()
{
    return UserSettings::instance().quickModeEnabled;
}

void AppMainFrame::setStatusText(const quor::String& text)
{
    if (wxStatusBar* bar = GetStatusBar())
        bar->SetStatusText(text, 0);
}

int AppMainFrame::windowProcedureDepth() const
{
    return 1 + (m_modalDepth ? m_modalDepth->openDialogs() : 0);
}

// ---- Start-up and close ----

void AppMainFrame::startup()
{
    traceFrame("startup");
    wxSafeYield(this, true);
    traceFrame("startup (2)");

    if (!documentPanel())
        m_documents = new MainDocumentPanel(m_docking->hostWindow(), m_docking);
    m_documents->ensureTab();

    wxBusyCursor busy;
    // The stored playback rate and the recent-file menus (the settings and their lists were loaded before the frame
    // was built).
    setPlaybackRate(UserSettings::instance().playbackRate);
    updateRecentMenus(true);

    std::vector<quor::String> arguments;
    if (wxTheApp)
        for (int i = 1; i < wxTheApp->argc; ++i)
            arguments.emplace_back(wxTheApp->argv[i].ToStdWstring());
    const std::vector<quor::String> files = filesFromCommandLine(arguments);
    for (const quor::String& file : files)
        traceFrame("File from command line", file);
    try {
        // The command line's files open as a drop on the frame at (0, 0).
        m_commandLineFiles = !files.empty();
        if (m_commandLineFiles) {
            wxArrayString names;
            for (const quor::String& file : files)
                names.Add(wxString(file.c_str()));
            onDropFiles(0, 0, names);
        }
        // Nothing else to reopen while files came from the command line; otherwise the last project when the user
        // asked for it (the crash prompt of an unclean end comes first).
        if (!m_commandLineFiles && !m_project && UserSettings::instance().openLastFileAtStartup &&
            (ShutdownChecker::instance().wasLastShutdownClean() || askReopenAfterCrash()))
            openLastProject(true);
    } catch (const quor::Exception& e) {
        if (quor::logging::Logger* logger = quor::logging::globalLogger())
            logger->error("Start-up: ", e.message());
        quor::gui::wx::msgbox::AppWarningBox(quor::String(L"An error occured during startup:\n") + e.message(), wxOK,
                                             this);
    }
    // A blank project always exists after start-up.
    if (!m_project)
        newProject();

    m_startupDone = true;
    updateTitleLater();

    // Settings read from another version's layout: the user is told where the copy of the old file was kept.
    // Notifications are recorded and logged; none is shown yet.
    if (UserSettings::settingsMigrated() && !UserSettings::backupPath().empty()) {
        if (quor::logging::Logger* logger = quor::logging::globalLogger())
            logger->logText(quor::logging::Level::Info, "Notification: ",
                            L"<b>Settings Migrated</b><br/>Application settings were migrated from a different "
                            L"version and some settings may not be cross-compatible.<br/><a href=\"qw://backup\">"
                            L"Backup: " +
                                UserSettings::backupPath() + L"</a>");
    }
}

std::vector<quor::String> AppMainFrame::filesFromCommandLine(const std::vector<quor::String>& arguments)
{
    std::vector<quor::String> files;
    for (const quor::String& argument : arguments) {
        // Switches begin with "-". A "/" begins an absolute path here, so it does not mark a switch.
        if (argument.empty() || argument[0] == L'-')
            continue;
        if (quor::getFileExtension(argument).empty())
            continue;
        files.push_back(argument);
    }
    return files;
}

void AppMainFrame::onClose(wxCloseEvent& event)
{
    traceFrame("onClose");
    if (!checkAndPromptSaveProject() && event.CanVeto()) {
        event.Veto();
        return;
    }
    event.Skip();
    wxBusyCursor busy;
    if (m_project)
        m_project->stopLoading();
    saveSettings();
}

// ---- Settings ----

quor::SettingsProperties AppMainFrame::settings()
{
    quor::SettingsProperties properties;
    properties.add(geometrySetting());
    return properties;
}

void AppMainFrame::saveSettings()
{
    traceFrame("saveSettings");
    try {
        settings().saveToAppSettings();
        UserSettings::instance().saveAll();
    } catch (const quor::Exception& e) {
        quor::gui::wx::msgbox::AppDetailedMessageBox(L"Could not save settings file.", e.message(), wxICON_ERROR,
                                                     quor::gui::wx::msgbox::messageBoxButtons(wxOK), true);
    }
}

void AppMainFrame::loadSettings()
{
    traceFrame("loadSettings");
    try {
        settings().loadFromAppSettings();
        // The Open Log tool stands for the open-log command chosen last from its drop-down.
        applyOpenLogDropdownAction(UserSettings::instance().openLogDropdownAction);
    } catch (const quor::Exception& e) {
        quor::gui::wx::msgbox::AppDetailedMessageBox(L"Could not load settings file.", e.message(), wxICON_ERROR,
                                                     quor::gui::wx::msgbox::messageBoxButtons(wxOK), true);
    }
    if (m_statusBar)
        m_statusBar->Refresh();
}

// ---- Modified flag and title ----

bool AppMainFrame::isModified() const
{
    return m_modified;
}

void AppMainFrame::setModified(bool modified)
{
    // Marking is ignored while suppressed and until the events queued before the suppression ended have run.
    if (modified && (m_modifiedSuppressed > 0 || m_modifiedGuard))
        return;
    if (modified == m_modified)
        return;
    m_modified = modified;
    updateTitleLater();
}

void AppMainFrame::suppressModified(bool begin)
{
    if (begin) {
        ++m_modifiedSuppressed;
        return;
    }
    if (m_modifiedSuppressed == 0 || --m_modifiedSuppressed > 0)
        return;
    m_modifiedGuard = true;
    CallAfter([this] { m_modifiedGuard = false; });
}

void AppMainFrame::updateTitleLater()
{
    if (m_titleUpdatePending)
        return;
    m_titleUpdatePending = true;
    quor::gui::wx::App* app = quor::gui::wx::App::instance();
    if (!app || !app->postDelegate(m_titleSignal))
        CallAfter([this] { updateTitle(); });
}

void AppMainFrame::updateTitle()
{
    m_titleUpdatePending = false;
    quor::String title;
    const zel::LogFilePtr mainLog = m_project ? m_project->mainLayerLogFile() : zel::LogFilePtr();
    const quor::String mainName = mainLog ? quor::getFileName(mainLog->filePath()) : quor::String();
    if (isQuickMode()) {
        if (!mainName.empty())
            title = mainName + L" - ";
    } else if (m_project) {
        if (!mainName.empty())
            title = L"[" + mainName + L"] - ";
        quor::String name = quor::getFileName(m_project->filePath());
        if (name.empty())
            name = quor::String(L"Untitled");
        if (m_modified)
            name = L"*" + name + L" [Modified]";
        title += name + L" - ";
    }
    title += productTitle();
    if (quor::String(GetTitle().ToStdWstring()) != title) {
        SetTitle(title);
        titleChanged.emit();
    }
}

void AppMainFrame::refreshAll()
{
    updateTitleLater();
    Refresh(true);
    Update();
}

void AppMainFrame::onUpdateUI(wxUpdateUIEvent& event)
{
    m_modifiedGuard = false;
    updateActionStates();
    event.Skip();
}

void markMainFrameModified()
{
    if (g_appMainFrame && !g_appMainFrame->isModified())
        g_appMainFrame->setModified(true);
}

void setMainFrameModified()
{
    if (g_appMainFrame)
        g_appMainFrame->setModified(true);
}
