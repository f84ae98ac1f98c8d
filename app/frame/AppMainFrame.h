// The program's one main window: it owns the current project, the docking area with the document panel, the
// action table with the menus and the toolbar, and the status bar, and carries the handlers of the user's commands.
// While it lives it is the docking framework's host and g_appMainFrame points to it.
#pragma once

#include "core/objects/GuardedPtr.h"
#include "core/objects/Signal.h"
#include "dock/DockHost.h"
#include "gui/wx/Frame.h"

#include <functional>
#include <memory>
#include <vector>

class AppPanel;
class InstanceSocket;
class wxArrayString;
class AppProject;
class MainDockPanelDocking;
class MainDocumentPanel;
class LapStrip;
class StatusBar;
class wxCloseEvent;
class wxTimer;
class wxUpdateUIEvent;

namespace quor {
class Archive;
class SettingsProperties;
} // namespace quor

namespace zel {
class LogFile;
} // namespace zel

namespace zel::events {
struct LogLoaded;
struct LogClosed;
} // namespace zel::events

namespace quor::gui::wx {
class ActionEventArgs;
class AuiToolBar;
class MenuBar;
class MenuItem;
class MenuPopup;
} // namespace quor::gui::wx
class MainFrameActions;
class ToolBarWebLink;
class wxDC;
class wxMenu;

// The four single-instance tool panels that dock at the edges of the main window.
enum class ToolPanelKind { Channels, ProjectExplorer, Layers, Properties };

class AppMainFrame : public quor::gui::wx::Frame, public DockHost {
public:
    AppMainFrame();
    ~AppMainFrame() override;

    // The product name and its three-part version: the title while no project is open.
    static const quor::String& productTitle();

    // The start-up step, run once by the application object after the frame is shown: the stored playback rate,
    // the files of the command line, the last project, a blank project when nothing opened.
    void startup();
    bool isStartupDone() const { return m_startupDone; }
    // The files named by the command line's arguments (program name excluded): those that are not switches ("-"
    // first; "/" begins an absolute path) and whose file name has an extension.
    static std::vector<quor::String> filesFromCommandLine(const std::vector<quor::String>& arguments);
    // The user setting "quick_mode"/"enabled".
    static bool isQuickMode();
    // Switches quick mode: closes the project (false, and the Enable Quick Mode check mark put back, when closing is
    // refused), stores and saves the setting, rebuilds the mode's menus and toolbar, then opens the last project of
    // the new mode, or a fresh one (in quick mode from the quick-mode template, then the last log).
    bool setQuickMode(bool on);

    AppProject* project() const { return m_project; }
    // The project on the archive's context stack (the project the file is read for); null without one.
    AppProject* projectOf(quor::Archive& archive) override;
    MainDockPanelDocking* dockingLayout() const { return m_docking; }
    // The document area while it lives (a workspace read may replace it), else null.
    MainDocumentPanel* documentPanel() const;
    StatusBar* statusBar() const { return m_statusBar; }
    quor::gui::wx::AuiToolBar* toolBar() const { return m_toolBar; }

    // Field 0 of the status bar.
    void setStatusText(const quor::String& text);

    // The project's modified flag; a change updates the title later.
    void setModified(bool modified) override;
    bool isModified() const override;
    void suppressModified(bool begin) override;
    // Queues one title update on the GUI thread; calls before it runs merge into it.
    void updateTitleLater();
    // Composes the title from the project, its main layer, the modified flag and the product title.
    void updateTitle();
    bool isTitleUpdatePending() const { return m_titleUpdatePending; }
    // Queues a title update and repaints the whole frame at once.
    void refreshAll();

    // How many event dispatches of the frame are active: 1 plus the modal dialogs open; drops are refused from 2.
    int windowProcedureDepth() const;

    // Docked tool panels. A panel kind is created through its factory; a kind without one is not available yet.
    using ToolPanelFactory = std::function<AppPanel*(wxWindow* parent)>;
    static void setToolPanelFactory(ToolPanelKind kind, ToolPanelFactory factory);
    static bool hasToolPanelFactory(ToolPanelKind kind);
    // The one instance of the panel kind while it lives, or null.
    static AppPanel* toolPanel(ToolPanelKind kind);
    // Shows the panel, creating and docking it on first use; returns it (null when the kind is not available).
    AppPanel* displayToolPanel(ToolPanelKind kind);
    // The properties panel; created and docked when create is set.
    AppPanel* showPropertiesPanel(bool create);
    // Clears the docking layout, docks the document area again and sets up the default workspace.
    void doResetWorkspace();
    // The default workspace: the project explorer.
    void setupDefaultWorkspace();
    // Full screen keeps the menu bar and hides the toolbar, the status bar, the border and the caption.
    void setFullScreen(bool on);
    // Opens the view navigator one step forward (+1) or backward (-1).
    void showNavigator(int step);

    // The frame's settings: its geometry under "AppMainFrame/geometry", the recent lists and the user settings.
    void saveSettings();
    void loadSettings();

    // The in-app notice of full screen while it is open (recorded and logged, not shown), else empty.
    const quor::String& fullScreenNotice() const { return m_fullScreenNotice; }
    // Closes the full-screen notice; it also closes by itself 10 seconds after it was posted.
    void closeFullScreenNotice();

    // Emitted by updateTitle() when the title changed.
    quor::Signal<> titleChanged;

    // Command handlers bound by the action table
    MainFrameActions* actions() const { return m_actions.get(); }
    // Builds the action table; called once by the constructor before the toolbar and the menu bar.
    void createActions();
    // The menu bar (once, after the toolbar) and the menus that quick mode rebuilds.
    void createMenuBar();
    void buildFileMenu();
    void buildLoggerMenu();
    void buildConfigureMenu();
    void buildQuickModeMenu();
    // Empties the toolbar and fills it for the current mode; creates the toolbar and its web link the first time.
    void buildToolBar();
    // After quick mode was switched: File, Logger and Configure menus, recent menus, toolbar, Quick Mode menu.
    void rebuildModeMenus();
    // One submenu per log of the project after the Data menu's fixed part.
    void updateLogFileMenus();
    // Relabels the recent arrays and refills the recent-file submenus that exist.
    void updateRecentFileMenus();
    // Enablement and check marks of the actions from the project and the user settings.
    void updateActionStates();
    // Check marks of "Toggle Time / Distance Plot" and "Snap" from the project.
    void updateToggleActions();
    // The Playback Range tool follows the user setting playbackRange.
    void updatePlaybackRangeTool();
    // Stores the rate (saving the user settings when it changed) and checks the matching rate row, else "Custom...".
    void setPlaybackRate(double rate);
    // Stores the playback range mode (-1 all, -4 main layer, -3 selection, -5 view) and updates the range tool.
    void setPlaybackRange(int mode);
    quor::gui::wx::MenuBar* themedMenuBar() const { return m_menuBar; }
    quor::gui::wx::MenuPopup* menu(int index) const { return m_menus[index]; }
    // The submenus "Open", "Recent Projects", "Recent Log Files", "Recent Setup Files" (null when absent).
    quor::gui::wx::MenuPopup* openSubMenu() const { return m_openMenu; }
    quor::gui::wx::MenuPopup* recentProjectsMenu() const { return m_recentProjectsMenu; }
    quor::gui::wx::MenuPopup* recentLogFilesMenu() const { return m_recentLogFilesMenu; }
    quor::gui::wx::MenuPopup* recentSetupFilesMenu() const { return m_recentSetupFilesMenu; }
    quor::gui::wx::MenuItem* dataMenuAnchor() const { return m_dataAnchor; }
    ToolBarWebLink* webLink() const { return m_webLink; }
    // Paints the toolbar's background behind the web link, so that the link blends in.
    void paintWebLinkBackground(wxDC& dc);

    bool onMenuNewProject();
    bool openProject();
    bool saveProject();
    bool saveProjectAs();
    bool saveProjectNewVersion();
    bool loadProjectTemplate();
    bool saveProjectTemplate();
    void openLogFile();
    void openLogFileReplace();
    void openLogFileInBlankProject();
    void openLogFileInNewProject();
    void onOpenProjectDropDown(bool checked, quor::gui::wx::ActionEventArgs& args);
    void onOpenLogDropDown(bool checked, quor::gui::wx::ActionEventArgs& args);
    void onRecentFile(bool checked, quor::gui::wx::ActionEventArgs& args);
    void onRecentLogFile(bool checked, quor::gui::wx::ActionEventArgs& args);
    void onRecentSetup(bool checked, quor::gui::wx::ActionEventArgs& args);
    void closeProject();
    void exportKmlData();
    void trimLog();
    void onQuit();
    void selectAll();
    void selectNone();
    void newLoggerSetup();
    void loadLoggerSetup();
    void convertLoggerSetup();
    void selectLogger();
    void downloadLog();
    void downloadSetup();
    void eraseLog();
    void clearZeroData();
    void queueAutoZero();
    void uploadSetup();
    void uploadFirmware();
    void extractSetup();
    void processRawLog();
    void logFileNameSetup();
    void ethernetDiagnostics();
    void engineHistoryLog();
    void eraseEnhancedEcuLogSetup();
    void updateLoggerRTC();
    void configureMarkers();
    void onConfigDistanceChannel();
    void configureTrack();
    void loadTrack();
    void saveTrack();
    void playbackStartStop();
    void playbackRewind();
    void setPlaybackLoop(bool checked);
    void onPlaybackRangeToolDropDown(bool checked, quor::gui::wx::ActionEventArgs& args);
    void onCustomPlaybackRate();
    void toggleTimeDistance(bool checked, quor::gui::wx::ActionEventArgs& args);
    void toggleSnap(bool checked, quor::gui::wx::ActionEventArgs& args);
    void setupSnap();
    void centreToCursor();
    void displayLayersPanel();
    void displayProjectExplorer();
    void displayChannelsViewDocked();
    void displayProperties();
    void displayNotes();
    void displayTaskMonitor();
    void onNextView();
    void onPrevView();
    void onViewTabN(bool checked, quor::gui::wx::ActionEventArgs& args);
    void onViewTabGroupN(bool checked, quor::gui::wx::ActionEventArgs& args);
    void resetWorkspace();
    void addLogTrace();
    void addLogTraceOverview();
    void addChannelValues();
    void addXYPlotView();
    void addHistogramView();
    void addTimeReportView();
    void addChannelReportView();
    void addRawDataView();
    void addTrackView();
    void addBarView();
    void addBitView();
    void addBitmapView();
    void addLabelView();
    void addTachoView();
    void addNotesView();
    void addNumberView();
    void addRadarView();
    void addStatusLightView();
    void configureUserViews();
    void addTab();
    void resetTabs();
    void toggleFullScreen();
    void windowsDialog();
    void prevTabGroup();
    void nextTabGroup();
    void toggleQuickMode(bool checked, quor::gui::wx::ActionEventArgs& args);
    void toggleQuickModeDownloadReplace(bool checked, quor::gui::wx::ActionEventArgs& args);
    void resetQuickMode();
    void onProjectSetup();
    void displayPreferences();
    void onActionConfig();
    void onConfigLayers();
    void toggleDarkTheme();
    void onHelp();
    void onAbout();
    void showStartPage();
    void onCheckForUpdate();
    void onCheckForUpdateTest();
    // The commands of a log's submenu in the Data menu; each finds the log again by its path.
    void logMenuConfigureMarkers(const quor::String& path);
    void logMenuShowNotes(const quor::String& path);
    void logMenuReload(const quor::String& path);
    void logMenuEditSetup(const quor::String& path);
    void logMenuExtractSetup(const quor::String& path);
    void logMenuSave(const quor::String& path);
    void logMenuExplore(const quor::String& path);
    void logMenuClearOffsets(const quor::String& path);

private:
    // Says "<feature> is not available yet." through the message service.
    void notAvailableYet(const quor::String& feature);
    void addMenuBarMenus();
    void fillPlaybackMenu(quor::gui::wx::MenuPopup& menu);
    void createWebLink();

    // Deleted where the table's class is complete, so that users of this header need not include it.
    struct ActionsDeleter {
        void operator()(MainFrameActions* actions) const;
    };
    std::unique_ptr<MainFrameActions, ActionsDeleter> m_actions;
    quor::gui::wx::MenuBar* m_menuBar = nullptr;
    // "&File" ... "&Help" in menu-bar order.
    quor::gui::wx::MenuPopup* m_menus[11] = {};
    quor::gui::wx::MenuPopup* m_openMenu = nullptr;
    quor::gui::wx::MenuPopup* m_recentProjectsMenu = nullptr;
    quor::gui::wx::MenuPopup* m_recentLogFilesMenu = nullptr;
    quor::gui::wx::MenuPopup* m_recentSetupFilesMenu = nullptr;
    quor::gui::wx::MenuItem* m_dataAnchor = nullptr;
    ToolBarWebLink* m_webLink = nullptr;
    bool m_toolBarWatched = false;

public:
    // End of command handlers bound by the action table

    // Project and log files
    // ---- project files and project commands ----
    // Reads or writes the top level of a project file ("workspace", "data" unless a template, "layout").
    bool serializeProject(quor::Archive& archive, bool withLogs, bool isTemplate);
    void serializeWorkspace(quor::Archive& archive);
    // Empties the docking area except for the document area.
    void clearWorkspace();
    // Writes the project with (saveProject) or without (saveProjectNoLogs) its log list, or a template; false
    // after a failure, which was shown.
    bool saveProject(const quor::String& path);
    bool saveProjectNoLogs(const quor::String& path);
    // The write both share: the project file at path, its log list included or not.
    bool writeProjectFile(const quor::String& path, bool withLogs);
    bool saveProjectTemplateF(const quor::String& path);
    // Reads a project file into the current project; false after a failure, which was shown.
    bool openProject_i(const quor::String& path, bool loadLogs, bool isTemplate);
    bool loadProjectTemplateF(const quor::String& path);
    // Replaces the project by the file's (after the save prompt); false when it does not exist, the prompt
    // refused or the read failed.
    bool openProject(const quor::String& path, bool loadLogs, bool isTemplate);
    // Closes the project (with the save prompt) and makes a fresh one; newProject also makes sure of one tab.
    bool newProject_i();
    bool newProject();
    int newProjectDialog();
    bool promptSaveProject();
    bool checkAndPromptSaveProject();
    bool doCloseProject(bool prompt);
    bool openLastProject(bool loadLogs);
    // "quick_mode_template.zelt" and the demo project named by "demoproject.txt" in the user's program folder.
    static quor::String quickModeTemplatePath();
    static quor::String demoProjectPath();
    // The first free numbered version of a project file: run12.zelp gives run013.zelp (or the next free one).
    static quor::String nextVersionPath(const quor::String& path);
    void addRecentProject(const quor::String& path);
    void addRecentLogFile(const quor::String& path);
    void fileSaved(const quor::String& path);
    void updateRecentMenus(bool refresh);
    // Queues one no-log check on the GUI thread; a new project and closing a project ask for it.
    void scheduleNoLogCheck();
    // Shows the "No log data loaded" notification while the project has no log, and closes it once it has one.
    // Notifications are recorded and logged, not shown.
    void checkNoLogNotificationDeferred();
    bool isNoLogNotificationShown() const { return m_noLogNotificationShown; }

    // ---- log files ----
    // Hands the path to the project (made when there is none); true when the project took it.
    bool openLogFile(const quor::String& path);
    bool openLogFiles(const std::vector<quor::String>& paths);
    bool openLogFileReplaceF(const quor::String& path);
    void openLogIntoNewProject();
    // The log file browser; false when cancelled. The chosen folder is remembered.
    bool browseLogFiles(wxWindow* parent, const quor::String& title, std::vector<quor::String>& files);
    // Asks how the log is to be opened (choice flags: 1 new / close others, 2 blank, 4 add, 8 replace, 16 cancel,
    // 32 existing project) and does it.
    void chooseLogOpenMode(const quor::String& path, int flags, const quor::String& heading);
    void loadDroppedLogFile(const quor::String& path);
    void setPrimaryViewDeferred(const quor::String& path);
    // Asks for a name and saves the log under it (the log takes the new name); false when cancelled or failed, a
    // failure having been shown. The parent of the file dialog is the window given, else the main frame.
    static bool saveLogFileAs(zel::LogFile& log, wxWindow* parent);
    // The drop-down of the Open Project tool: the title, then the recent projects up to the first empty entry, each
    // with its full path as help text. Running the chosen item opens that project with its logs.
    std::unique_ptr<wxMenu> openProjectMenu() const;
    void runOpenProjectMenuItem(const wxMenu& menu, int id);
    // The drop-down of the Open Log tool: the four open-log commands. Running the chosen one runs its command, makes
    // the tool stand for it and stores its name in the user settings.
    std::unique_ptr<wxMenu> openLogMenu();
    void runOpenLogMenuItem(int id);
    // The Open Log tool stands for the open-log command of that name; false (tool unchanged) for any other name.
    bool applyOpenLogDropdownAction(const quor::String& name);
    // Files dropped on the frame or named on the command line: only the first one opens, by its type.
    void onDropFiles(int x, int y, const wxArrayString& files);
    void onLogLoaded(const zel::events::LogLoaded& event);
    void onLogClosed(const zel::events::LogClosed& event);
    // The drop target and the instance socket; made once (the constructor and the first project call it).
    void setupProjectAndLogFiles();
    InstanceSocket* instanceSocket() const { return m_instanceSocket.get(); }
    // Carries the new project, or null when the project was closed.
    quor::Signal<AppProject*> projectChanged;

private:
    class ProjectEvents;
    void connectProject();
    // Shows an error of the project files (error icon, OK, product title), or keeps it while boxes are quiet.
    void showProjectError(const quor::String& message);
    // Reads the file (checked whole first) into the project; throws quor::Exception.
    bool readProjectFile(const quor::String& path, bool loadLogs, bool isTemplate);
    // Deleted where the classes are complete, so that users of this header need not include them.
    struct ProjectPartsDeleter {
        void operator()(ProjectEvents* events) const;
        void operator()(InstanceSocket* socket) const;
    };
    std::unique_ptr<ProjectEvents, ProjectPartsDeleter> m_projectEvents;
    std::unique_ptr<InstanceSocket, ProjectPartsDeleter> m_instanceSocket;
    bool m_dropTargetSet = false;
    quor::Signal<> m_noLogCheckSignal;
    bool m_noLogNotificationShown = false;

public:
    // End of project and log files

private:
    class ModalDepthHook;

    quor::SettingsProperties settings();
    void onClose(wxCloseEvent& event);
    void onUpdateUI(wxUpdateUIEvent& event);
    AppPanel* createToolPanel(ToolPanelKind kind);
    // Adds a view of the registered kind to the current work page; a kind not registered yet says so.
    void addViewOfKind(const wchar_t* kindName, const wchar_t* feature, const char* trace);
    void dockToolPanel(ToolPanelKind kind, AppPanel* panel);
    // The panel sits in a docked window of this frame's docking layout (a workspace read may have put it there).
    bool isDockedHere(AppPanel* panel) const;

    AppProject* m_project = nullptr;
    MainDockPanelDocking* m_docking = nullptr;
    // Guarded: reading a workspace may destroy the panel; documentPanel() finds the one that replaced it.
    mutable quor::GuardedPtr<MainDocumentPanel> m_documents;
    StatusBar* m_statusBar = nullptr;
    LapStrip* m_lapStrip = nullptr;
    quor::gui::wx::AuiToolBar* m_toolBar = nullptr;
    std::unique_ptr<ModalDepthHook> m_modalDepth;
    bool m_startupDone = false;
    bool m_commandLineFiles = false;
    bool m_modified = false;
    bool m_titleUpdatePending = false;
    int m_modifiedSuppressed = 0;
    bool m_modifiedGuard = false;
    quor::Signal<> m_titleSignal;
    quor::String m_fullScreenNotice;
    std::unique_ptr<wxTimer> m_fullScreenNoticeTimer;
};

// The one main window while it lives, else null.
extern AppMainFrame* g_appMainFrame;
// On g_appMainFrame when there is one: marks the project modified.
void setMainFrameModified();
// The same, only when it is not marked yet.
void markMainFrameModified();
