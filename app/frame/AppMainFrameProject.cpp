// The main window's project file and project commands: reading and writing the project file, new, open, save,
// save as, new version, templates, close, the save prompt, quick mode's template and reopening the last project.
#include <filesystem>
#include <fstream>
#include <string>

#include <wx/filedlg.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

#include "app/AppConstants.h"
#include "app/StatusBar.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/FrameTrace.h"
#include "app/frame/MainFrameActions.h"
#include "app/project/AppProject.h"
#include "app/settings/RecentFileList.h"
#include "app/settings/UserSettings.h"
#include "core/archive/ArchiveXml.h"
#include "core/diag/Exception.h"
#include "core/diag/Logger.h"
#include "core/io/FileInfo.h"
#include "core/io/KnownFolders.h"
#include "core/io/PathText.h"
#include "core/text/CodePage.h"
#include "core/xml/Dom.h"
#include "dock/DockDocument.h"
#include "dock/MainDockPanelDocking.h"
#include "dock/MainDocumentPanel.h"
#include "dock/WorkspaceArchive.h"
#include "gui/wx/MessageBox.h"

using quor::String;
using quor::translate;
namespace msgbox = quor::gui::wx::msgbox;

namespace {

const wchar_t* const kProjectFilter = L"Project Files (*.zelp)|*.zelp";
const wchar_t* const kProjectExtension = L".zelp";

bool isExistingFile(const String& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(quor::toOsPath(path), error);
}

bool isExistingFolder(const String& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(quor::toOsPath(path), error);
}

// Sets the list's last-opened entry and writes the list's file; a failed write is logged.
void storeLastFile(quor::RecentFileList& list, const String& file)
{
    list.setLastFile(file);
    try {
        list.save(list.path());
    } catch (const std::exception& e) {
        if (quor::logging::Logger* logger = quor::logging::globalLogger())
            logger->log(quor::logging::Level::Error, "The recent file list ", list.path(),
                        " could not be written: ", e.what());
    }
}

String boolText(bool value)
{
    return value ? String(L"1") : String(L"0");
}

// The accepted path of a file dialog: the native chooser's, else the one set on the dialog (as a dialog answered
// without being shown has it).
String chosenPath(const wxFileDialog& dialog)
{
    String path(dialog.GetPath());
    if (path.empty())
        path = String(dialog.wxFileDialogBase::GetPath());
    return path;
}

// Shows the file dialog; the chosen path, or empty when cancelled.
String askPath(wxWindow* parent, const String& title, const String& folder, const String& name, const String& filter,
               long style)
{
    wxFileDialog dialog(parent, title, folder, name, filter, style, wxDefaultPosition, wxDefaultSize, L"filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return String();
    return chosenPath(dialog);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Paths

String AppMainFrame::quickModeTemplatePath()
{
    return quor::joinPath(quor::getAppFolder(quor::PathConstant::AppData, true), L"quick_mode_template.zelt");
}

String AppMainFrame::demoProjectPath()
{
    const String list = quor::joinPath(quor::getAppFolder(quor::PathConstant::AppData, true), L"demoproject.txt");
    std::ifstream in(quor::toOsPath(list));
    std::string line;
    if (!in || !std::getline(in, line))
        return String();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    String path = String::FromUTF8(line.c_str());
    path.Trim(true).Trim(false);
    if (path.empty() || quor::isAbsolutePath(path))
        return path;
    return quor::joinPath(quor::getDocumentsPath(L"projects", false), path);
}

String AppMainFrame::nextVersionPath(const String& path)
{
    const String folder = quor::getParentPath(path);
    const String name = quor::getFileName(path);
    const String bare = quor::getBareName(name);
    const String extensions = name.Mid(bare.length());
    // The digits at the end of the bare name number the version, when something stands before them.
    size_t digits = bare.length();
    while (digits > 0 && wxIsdigit(bare[digits - 1]))
        --digits;
    String stem = bare;
    unsigned long long number = 0;
    if (digits > 0 && digits < bare.length()) {
        bare.Mid(digits).ToULongLong(&number);
        ++number;
        stem = bare.Left(digits);
    }
    for (;; ++number) {
        String numberText = String::Format(L"%llu", number);
        if (number < 100)
            numberText = String::Format(L"%03llu", number);
        const String candidate =
            folder.empty() ? stem + numberText + extensions : quor::joinPath(folder, stem + numberText + extensions);
        if (!quor::pathExists(candidate))
            return candidate;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The project file

bool AppMainFrame::serializeProject(quor::Archive& archive, bool withLogs, bool isTemplate)
{
    traceFrame("serializeProject");
    quor::ArchiveContextScope projectContext(archive, static_cast<quor::GuardedObject*>(m_project));
    quor::ArchiveElementScope project(archive);
    project.begin(L"project");
    // A file without "project" reads at the document level, where none of the elements below exists.
    serializeWorkspace(archive);
    if (!isTemplate && m_project) {
        quor::ArchiveElementScope data(archive);
        if (data.begin(L"data"))
            m_project->serialize(archive, withLogs);
    }
    if (m_documents) {
        quor::ArchiveElementScope layout(archive);
        if (archive.isSaving()) {
            layout.begin(L"layout");
            m_documents->writeTabs(archive);
        } else if (archive.hasElement(L"layout") && layout.begin(L"layout")) {
            m_documents->clearTabs();
            m_documents->readTabs(archive);
        }
    }
    if (m_project)
        m_project->clearSerializationTables();
    return true;
}

AppProject* AppMainFrame::projectOf(quor::Archive& archive)
{
    return archive.findContext<AppProject>();
}

void AppMainFrame::serializeWorkspace(quor::Archive& archive)
{
    traceFrame("serializeWorkspace");
    wxBusyCursor busy;
    if (!m_docking)
        return;
    quor::ArchiveContextScope projectContext(archive, static_cast<quor::GuardedObject*>(m_project));
    quor::ArchiveContextScope windowContext(archive, m_docking->hostWindow());
    bool readLayout = false;
    {
        quor::ArchiveElementScope workspace(archive);
        if (workspace.begin(L"workspace")) {
            std::unique_ptr<wxWindowUpdateLocker> freeze;
            if (!m_docking->IsFrozen())
                freeze = std::make_unique<wxWindowUpdateLocker>(m_docking);
            const bool hasLayout = archive.isSaving() || archive.hasElement(L"layout");
            if (hasLayout) {
                quor::ArchiveElementScope layout(archive);
                layout.begin(L"layout");
                if (archive.isLoading())
                    clearWorkspace();
                m_docking->serialize(archive);
                readLayout = archive.isLoading();
            }
        }
    }
    if (archive.isLoading()) {
        if (readLayout) {
            m_docking->relayout();
            m_docking->layout();
        } else {
            doResetWorkspace();
        }
        Refresh(true);
    }
}

void AppMainFrame::clearWorkspace()
{
    traceFrame("clearWorkspace");
    if (!m_docking)
        return;
    // The document area survives: its component is held while the layout is emptied, then docked again.
    DockComponentRef documents;
    if (m_documents)
        documents = DockComponentRef(m_documents->dockDocument());
    if (documents)
        documents->detach();
    m_docking->clear();
    if (documents)
        m_docking->add(documents, DockPosition::Right);
}

void AppMainFrame::showProjectError(const String& message)
{
    msgbox::AppErrorBox(message, this);
}

bool AppMainFrame::saveProject(const String& path)
{
    traceFrame("saveProject", path);
    if (isQuickMode())
        return saveProjectNoLogs(quickModeTemplatePath());
    return writeProjectFile(path, true);
}

bool AppMainFrame::saveProjectNoLogs(const String& path)
{
    traceFrame("saveProjectNoLogs", path);
    return writeProjectFile(path, false);
}

bool AppMainFrame::writeProjectFile(const String& path, bool withLogs)
{
    if (!m_project)
        return false;
    try {
        {
            quor::ArchiveXml archive(path, quor::Archive::Saving);
            archive.enableLineBreaks();
            serializeProject(archive, withLogs, false);
        }
        // The quick-mode template is the configuration, never the project's own file.
        if (!isQuickMode())
            m_project->setFilePath(path);
        addRecentProject(path);
        setModified(false);
        refreshAll();
        return true;
    } catch (const quor::Exception& e) {
        showProjectError(e.message());
        refreshAll();
        return false;
    }
}

bool AppMainFrame::saveProjectTemplateF(const String& path)
{
    traceFrame("saveProjectTemplateF", path);
    try {
        quor::ArchiveXml archive(path, quor::Archive::Saving);
        archive.enableLineBreaks();
        return serializeProject(archive, false, true);
    } catch (const quor::Exception& e) {
        showProjectError(e.message());
        return false;
    }
}

bool AppMainFrame::openProject_i(const String& path, bool loadLogs, bool isTemplate)
{
    traceFrame("openProject_i", path + L", load_logs=" + boolText(loadLogs) + L", is_template=" + boolText(isTemplate));
    if (!m_project)
        return false;
    // Relative log paths resolve against the project's folder while it is read.
    if (!isTemplate)
        m_project->setFilePath(path);
    // Nothing the reading changes (the tabs included) marks the project modified.
    setModified(false);
    suppressModified(true);
    bool ok = false;
    try {
        ok = readProjectFile(path, loadLogs, isTemplate);
    } catch (const quor::Exception& e) {
        // The file keeps its content: the project stays untitled, so that a save cannot overwrite it.
        if (!isTemplate)
            m_project->setFilePath(String());
        showProjectError(translate(L"Failed to open project \"%1\":\n\n%2").arg(path).arg(e.message()).str());
    }
    if (m_documents)
        m_documents->ensureTab();
    suppressModified(false);
    if (ok) {
        if (!isTemplate)
            addRecentProject(path);
        updateToggleActions();
        // Logs found at other places make the project differ from its file: once the reading's own events have
        // run, it is marked modified.
        if (m_project && m_project->logsRelocated())
            CallAfter([this] { setModified(true); });
    }
    refreshAll();
    if (ok)
        Update();
    return ok;
}

bool AppMainFrame::readProjectFile(const String& path, bool loadLogs, bool isTemplate)
{
    quor::ArchiveXml archive(path, quor::Archive::Loading);
    // A damaged file is refused whole before anything of it is applied.
    String problem;
    const quor::Dom* document = archive.document().get();
    if (document && document->documentRoot() && document->documentRoot()->findChildElement(L"project") &&
        !workspace::check(archive, problem))
        throw quor::Exception(problem);
    // What the reading reports on the way (logs not found among them) is told once, after the whole read.
    std::vector<String> warnings;
    archive.warningSignal().connect([&warnings](String& warning) { warnings.push_back(warning); });
    const bool ok = serializeProject(archive, loadLogs, isTemplate);
    if (!warnings.empty()) {
        String text;
        for (const String& warning : warnings)
            text += (text.empty() ? String() : String(L"\n")) + warning;
        msgbox::AppWarningBox(text, wxOK, this);
    }
    return ok;
}

bool AppMainFrame::loadProjectTemplateF(const String& path)
{
    traceFrame("loadProjectTemplateF", path);
    if (!m_project && !newProject_i())
        return false;
    setModified(false);
    suppressModified(true);
    bool ok = false;
    try {
        ok = readProjectFile(path, false, true);
        updateToggleActions();
    } catch (const quor::Exception& e) {
        showProjectError(translate(L"Failed to open project \"%1\":\n\n%2").arg(path).arg(e.message()).str());
    }
    if (m_documents)
        m_documents->ensureTab();
    suppressModified(false);
    refreshAll();
    Update();
    return ok;
}

// ---------------------------------------------------------------------------------------------------------------
// Project commands

bool AppMainFrame::newProject_i()
{
    traceFrame("newProject_i");
    wxBusyCursor busy;
    if (!doCloseProject(true))
        return false;
    setupProjectAndLogFiles();
    if (!m_documents && m_docking)
        m_documents = new MainDocumentPanel(m_docking->hostWindow(), m_docking);
    m_project = new AppProject;
    connectProject();
    if (m_statusBar) {
        m_statusBar->setProject(m_project);
        m_statusBar->updateCursorPanes();
    }
    setModified(false);
    projectChanged.emit(m_project);
    updatePlaybackRangeTool();
    if (isQuickMode() && isExistingFile(quickModeTemplatePath()))
        openProject_i(quickModeTemplatePath(), false, false);
    if (isQuickMode())
        m_project->setFilePath(String());
    updateLogFileMenus();
    scheduleNoLogCheck();
    return true;
}

bool AppMainFrame::newProject()
{
    traceFrame("newProject");
    if (!newProject_i())
        return false;
    // The default tab of a fresh project is no change of it.
    suppressModified(true);
    if (m_documents)
        m_documents->ensureTab();
    suppressModified(false);
    return true;
}

bool AppMainFrame::onMenuNewProject()
{
    traceFrame("onMenuNewProject");
    if (isQuickMode()) {
        newProject_i();
        return true;
    }
    return newProjectDialog() == wxID_OK;
}

int AppMainFrame::newProjectDialog()
{
    traceFrame("newProjectDialog");
    if (isQuickMode())
        return wxID_CANCEL;
    // The template picker comes later: a new project is a blank one.
    return newProject() ? wxID_OK : wxID_CANCEL;
}

bool AppMainFrame::openProject()
{
    traceFrame("openProject");
    if (isQuickMode())
        return false;
    UserSettings& settings = UserSettings::instance();
    wxFileDialog dialog(this, translate(L"Open Project"), settings.lastProjectFolder(), String(), kProjectFilter,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, L"filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return false;
    const String path = chosenPath(dialog);
    if (path.empty())
        return false;
    settings.setFolder(UserSettings::Folder::LastProject, quor::getParentPath(path));
    settings.flush();
    return openProject(path, true, false);
}

bool AppMainFrame::openProject(const String& path, bool loadLogs, bool isTemplate)
{
    if (!isExistingFile(path)) {
        msgbox::AppWarningBox(translate(L"Selected file does not exist"), wxOK, this);
        return false;
    }
    if (!newProject_i())
        return false;
    return openProject_i(path, loadLogs, isTemplate);
}

bool AppMainFrame::saveProject()
{
    traceFrame("saveProject");
    if (isQuickMode())
        return saveProjectNoLogs(quickModeTemplatePath());
    if (m_project && !m_project->filePath().empty())
        return saveProject(m_project->filePath());
    return saveProjectAs();
}

bool AppMainFrame::saveProjectAs()
{
    traceFrame("saveProjectAs");
    if (!m_project)
        return false;
    if (isQuickMode())
        return saveProjectNoLogs(quickModeTemplatePath());
    UserSettings& settings = UserSettings::instance();
    String folder = settings.lastProjectFolder();
    String name;
    const String current = m_project->filePath();
    if (!current.empty()) {
        if (isExistingFolder(current)) {
            folder = current;
        } else {
            folder = quor::getParentPath(current);
            name = quor::getFileName(current);
        }
    }
    String path =
        askPath(this, translate(L"Save Project"), folder, name, kProjectFilter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (path.empty())
        return false;
    if (!path.EndsWith(kProjectExtension))
        path += kProjectExtension;
    settings.setFolder(UserSettings::Folder::LastProject, quor::getParentPath(path));
    settings.flush();
    // A failed save answers false, so that the save prompt asks again instead of discarding the changes.
    return saveProject(path);
}

bool AppMainFrame::saveProjectNewVersion()
{
    traceFrame("saveProjectNewVersion");
    if (isQuickMode())
        return saveProjectNoLogs(quickModeTemplatePath());
    if (!m_project || m_project->filePath().empty())
        return false;
    return saveProject(nextVersionPath(m_project->filePath()));
}

namespace {

String templatesFolder()
{
    String folder = UserSettings::instance().lastTemplatesFolder();
    if (!isExistingFolder(folder))
        folder = quor::getDocumentsPath(L"templates", true);
    return folder;
}

} // namespace

bool AppMainFrame::loadProjectTemplate()
{
    traceFrame("loadProjectTemplate");
    const String path = askPath(this, translate(L"Open Project Template"), templatesFolder(), String(),
                                translate(L"Project Templates (*.zelt)|*.zelt"), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return !path.empty() && loadProjectTemplateF(path);
}

bool AppMainFrame::saveProjectTemplate()
{
    traceFrame("saveProjectTemplate");
    if (!m_project)
        return false;
    const String path = askPath(this, translate(L"Save Project Template"), templatesFolder(), String(),
                                translate(L"Project Templates (*.zelt)|*.zelt"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    return !path.empty() && saveProjectTemplateF(path);
}

bool AppMainFrame::promptSaveProject()
{
    traceFrame("promptSaveProject");
    if (isQuickMode()) {
        saveProjectNoLogs(quickModeTemplatePath());
        return true;
    }
    for (;;) {
        const auto button = [](int id, const wchar_t* label, int flags) {
            quor::gui::wx::DialogButton made;
            made.id = id;
            made.label = translate(label);
            made.flags = flags;
            return made;
        };
        const quor::gui::wx::DialogButton save = button(wxID_YES, L"&Save...", quor::gui::wx::DialogButton::kDefault);
        const quor::gui::wx::DialogButton discard = button(wxID_NO, L"&Discard", 0);
        const quor::gui::wx::DialogButton cancel = button(wxID_CANCEL, L"&Cancel", 0);
        const int answer = msgbox::AppCustomMessageBox(translate(L"The project has changed.  Save changes?"),
                                                       wxICON_QUESTION, {save, discard, cancel}, productTitle());
        if (answer == wxID_YES) {
            if (saveProjectAs())
                return true;
            continue;
        }
        return answer == wxID_NO;
    }
}

bool AppMainFrame::checkAndPromptSaveProject()
{
    traceFrame("checkAndPromptSaveProject");
    if (!m_project || !isModified())
        return true;
    return promptSaveProject();
}

bool AppMainFrame::doCloseProject(bool prompt)
{
    traceFrame("doCloseProject");
    if (!m_project)
        return true;
    wxBusyCursor busy;
    if (isQuickMode())
        saveProjectNoLogs(quickModeTemplatePath());
    else if (prompt && !checkAndPromptSaveProject())
        return false;
    traceFrame("doCloseProject (1)");
    m_project->stopLoading();
    if (m_documents)
        m_documents->clearTabs();
    traceFrame("doCloseProject (2)");
    AppProject* project = m_project;
    traceFrame("doCloseProject (3)");
    if (m_statusBar)
        m_statusBar->setProject(nullptr);
    m_project = nullptr;
    projectChanged.emit(nullptr);
    refreshAll();
    updateLogFileMenus();
    traceFrame("doCloseProject (4)");
    delete project;
    return true;
}

void AppMainFrame::closeProject()
{
    traceFrame("closeProject");
    doCloseProject(true);
    newProject();
    scheduleNoLogCheck();
}

bool AppMainFrame::openLastProject(bool loadLogs)
{
    // The last-opened entry is blank on disk while its file reopens: when the reopen crashes the program, the next
    // start does not try the same file again.
    UserSettings& settings = UserSettings::instance();
    if (isQuickMode()) {
        traceFrame("openLastProject (quick mode)");
        if (!loadLogs)
            return false;
        quor::RecentFileList* logs = settings.recentFileList(L"log");
        const String last = logs ? logs->lastFile() : String();
        if (!last.empty()) {
            storeLastFile(*logs, String());
            openLogFile(last);
            storeLastFile(*logs, last);
        }
        return false;
    }
    traceFrame("openLastProject (project mode)");
    quor::RecentFileList* projects = settings.recentFileList(L"project");
    const String last = projects ? projects->lastFile() : String();
    if (last.empty())
        return false;
    storeLastFile(*projects, String());
    if (!isExistingFile(last) || !openProject(last, loadLogs, false))
        return false;
    storeLastFile(*projects, last);
    return true;
}

bool AppMainFrame::setQuickMode(bool on)
{
    traceFrame("setQuickMode");
    if (!doCloseProject(true)) {
        // The check mark the user flipped goes back to the mode the program stays in.
        if (m_actions) {
            quor::SignalBlocker block(m_actions->quickModeEnable.signal());
            m_actions->quickModeEnable.setChecked(isQuickMode());
        }
        return false;
    }
    UserSettings& settings = UserSettings::instance();
    if (settings.quickModeEnabled != on) {
        settings.quickModeEnabled = on;
        try {
            settings.save();
        } catch (const std::exception& error) {
            if (quor::logging::Logger* logger = quor::logging::globalLogger())
                logger->error("The user settings could not be saved: ", error.what());
        }
    }
    rebuildModeMenus();
    if (on) {
        // A fresh project reads the quick-mode template; the last log opens into it.
        newProject();
        openLastProject(true);
    } else if (!openLastProject(true)) {
        newProject();
    }
    if (m_actions) {
        quor::SignalBlocker block(m_actions->quickModeEnable.signal());
        m_actions->quickModeEnable.setChecked(on);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Recent files

void AppMainFrame::addRecentProject(const String& path)
{
    if (!isQuickMode()) {
        if (quor::RecentFileList* list = UserSettings::instance().recentFileList(L"project"))
            list->add(path);
    }
    updateRecentMenus(true);
}

void AppMainFrame::addRecentLogFile(const String& path)
{
    if (quor::RecentFileList* list = UserSettings::instance().recentFileList(L"log"))
        list->add(path);
    updateRecentMenus(true);
}

void AppMainFrame::fileSaved(const String& path)
{
    if (quor::RecentFileList* list = UserSettings::instance().recentFileList(L"setup"))
        list->add(path);
    updateRecentMenus(true);
}

void AppMainFrame::updateRecentMenus(bool)
{
    wxWindowUpdateLocker lock(this);
    updateRecentFileMenus();
}
