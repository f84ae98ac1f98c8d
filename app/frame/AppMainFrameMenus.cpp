// The main window's menu bar, toolbar and log-file submenus, built from the action table, and the rules that keep
// the actions' enabled states and check marks up to date.
#include "app/AppConstants.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainFrameActions.h"
#include "app/project/AppProject.h"
#include "app/settings/UserSettings.h"
#include "core/diag/Logger.h"
#include "dock/AppPanel.h"
#include "gui/wx/ActionHandler.h"
#include "gui/wx/App.h"
#include "gui/wx/AuiToolBar.h"
#include "gui/wx/FreezeScope.h"
#include "gui/wx/HandlerBoundary.h"
#include "gui/wx/MenuPopup.h"
#include "gui/wx/WindowUpdateLock.h"

#include <cstdlib>

#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/sizer.h>

using quor::String;
using quor::translate;
using quor::gui::wx::Action;
using quor::gui::wx::ActionHandler;
using quor::gui::wx::Icon;
using quor::gui::wx::MenuPopup;

namespace {

enum MenuBarIndex {
    kFileMenu,
    kEditMenu,
    kLoggerMenu,
    kDataMenu,
    kPlaybackMenu,
    kViewMenu,
    kAddMenu,
    kLayoutMenu,
    kQuickModeMenu,
    kConfigureMenu,
    kHelpMenu
};

const wchar_t* const kMenuBarTitles[] = {L"&File", L"&Edit",   L"&Logger",     L"&Data",      L"&Playback", L"&View",
                                         L"&Add",  L"La&yout", L"&Quick Mode", L"&Configure", L"&Help"};

Icon menuIcon(const wchar_t* name)
{
    quor::gui::wx::App* app = quor::gui::wx::App::instance();
    return app ? app->iconSource(name) : Icon();
}

// The maker's web site shown at the right end of the toolbar.
const wchar_t kWebLinkText[] = L"www.quor.example";
const wchar_t kWebLinkUrl[] = L"https://www.quor.example/";

// Freezes the frame and locks painting of the top window for one rebuild.
class MenuRebuildScope {
public:
    explicit MenuRebuildScope(wxWindow* frame) : m_freeze(frame), m_lock(wxTheApp ? wxTheApp->GetTopWindow() : nullptr)
    {
    }

private:
    quor::gui::wx::FreezeScope m_freeze;
    quor::gui::wx::WindowUpdateLock m_lock;
};

bool updatesTestingUrlSet()
{
    const char* url = std::getenv("ZEL_UPDATES_TESTING_URL");
    return url && *url;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// ToolBarWebLink

ToolBarWebLink::ToolBarWebLink(wxWindow* parent, AppMainFrame* frame)
    : wxGenericHyperlinkCtrl(parent, wxID_ANY, kWebLinkText, kWebLinkUrl, wxDefaultPosition, wxDefaultSize,
                             wxHL_DEFAULT_STYLE & ~wxBORDER_MASK),
      m_frame(frame)
{
    wxFont font = GetFont();
    font.SetPointSize(10);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    font.SetUnderlined(false);
    SetFont(font);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetInitialSize(DoGetBestSize());
    Bind(wxEVT_PAINT, &ToolBarWebLink::onPaint, this);
}

void ToolBarWebLink::draw(wxDC& dc)
{
    if (m_frame)
        m_frame->paintWebLinkBackground(dc);
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetNormalColour());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxSize text = dc.GetTextExtent(GetLabel());
    dc.DrawText(GetLabel(), FromDIP(kMargin), (GetClientSize().y - text.y) / 2);
}

wxSize ToolBarWebLink::DoGetBestClientSize() const
{
    wxClientDC dc(const_cast<ToolBarWebLink*>(this));
    dc.SetFont(GetFont());
    const wxSize text = dc.GetTextExtent(GetLabel());
    return wxSize(text.x + 2 * FromDIP(kMargin), text.y + 2);
}

void ToolBarWebLink::onPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    quor::gui::wx::callAtBoundary([&] { draw(dc); });
}

// ---------------------------------------------------------------------------------------------------------------
// Menu bar

void AppMainFrame::createMenuBar()
{
    MainFrameActions& a = *m_actions;
    m_menuBar = new quor::gui::wx::MenuBar;
    Bind(wxEVT_MENU, &quor::gui::wx::MenuBar::onCommand, m_menuBar);
    for (int i = 0; i < 11; ++i)
        m_menus[i] = new MenuPopup;

    buildFileMenu();

    MenuPopup& edit = *m_menus[kEditMenu];
    a.editSelectAll.appendToMenu(edit);
    a.editSelectNone.appendToMenu(edit);

    buildLoggerMenu();

    MenuPopup& data = *m_menus[kDataMenu];
    a.dataMarkers.appendToMenu(data);
    a.dataDistanceChannel.appendToMenu(data);
    data.appendSeparator();
    a.dataTrackSetup.appendToMenu(data);
    a.dataTrackLoad.appendToMenu(data);
    a.dataTrackSave.appendToMenu(data);
    data.appendSeparator();
    a.viewLayers.appendToMenu(data);
    a.viewProjectExplorer.appendToMenu(data);
    m_dataAnchor = data.appendSeparator();

    fillPlaybackMenu(*m_menus[kPlaybackMenu]);

    MenuPopup& view = *m_menus[kViewMenu];
    a.viewTimeDistance.appendToMenu(view);
    a.viewSnapEnabled.appendToMenu(view);
    a.viewSnapSetup.appendToMenu(view);
    view.appendSeparator();
    a.viewCentreGlobalCursor.appendToMenu(view);
    view.appendSeparator();
    for (Action* action :
         {&a.viewLayers, &a.viewProjectExplorer, &a.viewChannels, &a.viewProperties, &a.viewNotes, &a.viewTaskMonitor})
        action->appendToMenu(view);

    MenuPopup& add = *m_menus[kAddMenu];
    for (Action* action : {&a.addChannelValues, &a.addHistogram, &a.addTrace, &a.addTraceOverview, &a.addXYPlot})
        action->appendToMenu(add);
    add.appendSeparator();
    for (Action* action : {&a.addChannelReport, &a.addTimeReport, &a.addRawData})
        action->appendToMenu(add);
    add.appendSeparator();
    for (Action* action : {&a.addBarView, &a.addBitView, &a.addBitmapView, &a.addNotesView, &a.addNumberView,
                           &a.addRadarView, &a.addStatusLight, &a.addTacho, &a.addTrack})
        action->appendToMenu(add);

    MenuPopup& layout = *m_menus[kLayoutMenu];
    a.layoutNewTab.appendToMenu(layout);
    layout.appendSeparator();
    a.layoutCloseAll.appendToMenu(layout);
    layout.appendSeparator();
    a.layoutFullscreen.appendToMenu(layout);
    layout.appendSeparator();
    a.viewReset.appendToMenu(layout);
    layout.appendSeparator();
    a.layoutWindows.appendToMenu(layout);
    a.layoutPrevTabGroup.appendToMenu(layout);
    a.layoutNextTabGroup.appendToMenu(layout);
    layout.appendSeparator();
    MenuPopup* groups = layout.appendSubMenu(translate(L"View Tab Group"), Icon());
    for (Action& action : a.tabGroups)
        action.appendToMenu(*groups);
    MenuPopup* tabs = layout.appendSubMenu(translate(L"View Tab"), Icon());
    for (Action& action : a.viewTabs)
        action.appendToMenu(*tabs);

    buildQuickModeMenu();
    buildConfigureMenu();

    MenuPopup& help = *m_menus[kHelpMenu];
    a.help.appendToMenu(help);
    a.about.appendToMenu(help);
    a.startPage.appendToMenu(help);
    help.appendSeparator();
    a.checkForUpdate.appendToMenu(help);
    if (updatesTestingUrlSet())
        a.checkForUpdateTest.appendToMenu(help);

    for (int i = 0; i < 11; ++i)
        m_menuBar->Append(m_menus[i], translate(kMenuBarTitles[i]));

    updateRecentFileMenus();
    ActionHandler& handler = ActionHandler::instance();
    handler.addWindow(this);
    m_actions->setShownBy(this, m_toolBar);
    handler.setPlainKeysTypeInTextFields(true);
    handler.requestRebuild();
    SetMenuBar(m_menuBar);
}

void AppMainFrame::fillPlaybackMenu(MenuPopup& menu)
{
    MainFrameActions& a = *m_actions;
    a.playbackStartStop.appendToMenu(menu);
    a.playbackRewind.appendToMenu(menu);
    a.playbackLoop.appendToMenu(menu);
    MenuPopup* range = menu.appendSubMenu(translate(L"Playback Range"), menuIcon(L"log-range-all"));
    for (Action* action : a.playbackRangeChoices())
        action->appendToMenu(*range);
    MenuPopup* rate = menu.appendSubMenu(translate(L"Playback Rate"), menuIcon(L"fastforward"));
    a.playbackRateCustom.appendToMenu(*rate);
    for (Action& action : a.playbackRates)
        action.appendToMenu(*rate);
}

void AppMainFrame::buildFileMenu()
{
    MainFrameActions& a = *m_actions;
    MenuPopup& file = *m_menus[kFileMenu];
    ActionHandler& handler = ActionHandler::instance();
    for (MenuPopup* sub : {m_openMenu, m_recentProjectsMenu, m_recentLogFilesMenu}) {
        if (sub)
            handler.removeMenu(sub);
    }
    m_openMenu = m_recentProjectsMenu = m_recentLogFilesMenu = nullptr;
    file.clear();

    MenuPopup* exportMenu = nullptr;
    if (!isQuickMode()) {
        a.fileOpenLogAdd.setLabel(translate(L"Open Log (&Add To Project)...\tCtrl-O"));
        a.fileOpenLogReplace.setLabel(translate(L"Open Log (&Replace In Project)...\tCtrl-L"));
        a.fileNew.appendToMenu(file);
        m_openMenu = file.appendSubMenu(translate(L"Open"), Icon());
        a.fileOpen.appendToMenu(*m_openMenu);
        m_openMenu->appendSeparator();
        for (Action* action : a.openLogChoices())
            action->appendToMenu(*m_openMenu);
        file.appendSeparator();
        m_recentProjectsMenu = file.appendSubMenu(translate(L"Recent Projects"), Icon());
        m_recentLogFilesMenu = file.appendSubMenu(translate(L"Recent Log Files"), Icon());
        file.appendSeparator();
        a.fileSave.appendToMenu(file);
        a.fileSaveAs.appendToMenu(file);
        a.fileSaveNewVersion.appendToMenu(file);
        file.appendSeparator();
        a.fileLoadTemplate.appendToMenu(file);
        a.fileSaveTemplate.appendToMenu(file);
        file.appendSeparator();
        exportMenu = file.appendSubMenu(translate(L"Export..."), Icon());
        file.appendSeparator();
        a.fileClose.appendToMenu(file);
    } else {
        a.fileOpenLogAdd.setLabel(translate(L"Open Log (&Add To Session)...\tCtrl-O"));
        a.fileOpenLogReplace.setLabel(translate(L"Open Log (&Replace In Session)...\tCtrl-L"));
        a.fileOpenLogAdd.appendToMenu(file);
        a.fileOpenLogReplace.appendToMenu(file);
        file.appendSeparator();
        m_recentLogFilesMenu = file.appendSubMenu(translate(L"Recent Log Files"), Icon());
        file.appendSeparator();
        a.fileLoadTemplate.appendToMenu(file);
        a.fileSaveTemplate.appendToMenu(file);
        file.appendSeparator();
        exportMenu = file.appendSubMenu(translate(L"Export..."), Icon());
    }
    a.fileTrim.appendToMenu(*exportMenu);
    a.fileExportKml.appendToMenu(*exportMenu);
    file.appendSeparator();
    a.fileExit.appendToMenu(file);
}

void AppMainFrame::buildLoggerMenu()
{
    MainFrameActions& a = *m_actions;
    MenuPopup& logger = *m_menus[kLoggerMenu];
    if (m_recentSetupFilesMenu)
        ActionHandler::instance().removeMenu(m_recentSetupFilesMenu);
    m_recentSetupFilesMenu = nullptr;
    logger.clear();
    for (Action* action : {&a.loggerSetupNew, &a.loggerSetupOpen, &a.loggerSetupConvert, &a.loggerExtractSetup})
        action->appendToMenu(logger);
    m_recentSetupFilesMenu = logger.appendSubMenu(translate(L"Recent Setup Files"), Icon());
    logger.appendSeparator();
    for (Action* action : {&a.loggerSelectLogger, &a.loggerDownloadLog, &a.loggerDownloadSetup, &a.loggerUploadSetup})
        action->appendToMenu(logger);
    logger.appendSeparator();
    for (Action* action : {&a.loggerEraseLog, &a.loggerEraseEnhancedEcuLogSetup, &a.loggerUpdateRtc})
        action->appendToMenu(logger);
    logger.appendSeparator();
    a.loggerClearZeroData.appendToMenu(logger);
    a.loggerQueueAutoZero.appendToMenu(logger);
    logger.appendSeparator();
    a.loggerUploadFirmware.appendToMenu(logger);
    logger.appendSeparator();
    a.loggerEthernetDiagnostics.appendToMenu(logger);
    a.loggerEngineHistoryLog.appendToMenu(logger);
}

void AppMainFrame::buildConfigureMenu()
{
    MainFrameActions& a = *m_actions;
    MenuPopup& configure = *m_menus[kConfigureMenu];
    configure.clear();
    a.settingsLayers.appendToMenu(configure);
    if (!isQuickMode())
        a.settingsProjectSetup.appendToMenu(configure);
    configure.appendSeparator();
    a.settingsPreferences.appendToMenu(configure);
    a.settingsActions.appendToMenu(configure);
    a.configureDarkMode.appendToMenu(configure);
}

void AppMainFrame::buildQuickModeMenu()
{
    MainFrameActions& a = *m_actions;
    MenuPopup& quick = *m_menus[kQuickModeMenu];
    quick.clear();
    a.quickModeEnable.appendToMenu(quick);
    a.quickModeDownloadReplace.appendToMenu(quick);
    if (isQuickMode())
        a.quickModeReset.appendToMenu(quick);
}

void AppMainFrame::rebuildModeMenus()
{
    MenuRebuildScope scope(this);
    buildFileMenu();
    buildLoggerMenu();
    buildConfigureMenu();
    updateRecentFileMenus();
    buildToolBar();
    buildQuickModeMenu();
}

void AppMainFrame::updateRecentFileMenus()
{
    if (!m_actions)
        return;
    MenuRebuildScope scope(this);
    MainFrameActions& a = *m_actions;
    a.updateRecentFileLabels();
    const std::pair<MenuPopup*, std::array<Action, MainFrameActions::kRecentCount>*> lists[] = {
        {m_recentProjectsMenu, &a.recentFiles},
        {m_recentLogFilesMenu, &a.recentLogFiles},
        {m_recentSetupFilesMenu, &a.recentSetupFiles},
    };
    for (const auto& [menu, array] : lists) {
        if (!menu)
            continue;
        menu->clear();
        for (Action& action : *array) {
            if (!action.label().empty())
                action.appendToMenu(*menu);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Toolbar

void AppMainFrame::buildToolBar()
{
    if (!m_actions)
        return;
    if (!m_toolBar) {
        // The toolbar with the program's art and 16 by 16 tools, above everything else of the client area.
        m_toolBar =
            new quor::gui::wx::AuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_DEFAULT_STYLE);
        m_toolBar->SetArtProvider(new quor::gui::wx::AuiToolbarArt);
        m_toolBar->SetToolBitmapSize(FromDIP(wxSize(16, 16)));
        if (wxSizer* sizer = GetSizer())
            sizer->Prepend(m_toolBar, 0, wxEXPAND);
    }
    if (!m_toolBarWatched) {
        // The action handler forgets the toolbar when it goes, whoever destroys it.
        m_toolBarWatched = true;
        m_toolBar->Bind(wxEVT_DESTROY, [bar = m_toolBar](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == bar)
                ActionHandler::instance().removeHandler(bar);
            event.Skip();
        });
    }
    MainFrameActions& a = *m_actions;
    MenuRebuildScope scope(this);
    quor::gui::wx::AuiToolBar& bar = *m_toolBar;
    // Clearing keeps the windows of control tools: the web link survives and is added again below.
    bar.ClearTools();
    if (isQuickMode()) {
        a.fileOpenLogAdd.addToToolBar(bar);
        a.fileOpenLogReplace.addToToolBar(bar);
    } else {
        for (Action* action : {&a.fileNew, &a.openProjectTool, &a.openLogTool, &a.fileSave})
            action->addToToolBar(bar);
    }
    bar.AddSeparator();
    a.loggerDownloadLog.addToToolBar(bar);
    bar.AddSeparator();
    a.viewTimeDistance.addToToolBar(bar);
    a.viewSnapEnabled.addToToolBar(bar);
    bar.AddSeparator();
    for (Action* action : {&a.playbackStartStop, &a.playbackRewind, &a.playbackLoop, &a.playbackRangeTool})
        action->addToToolBar(bar);
    bar.AddSeparator();
    a.layoutWindows.addToToolBar(bar);
    if (!m_webLink)
        m_webLink = new ToolBarWebLink(&bar, this);
    bar.AddStretchSpacer(1);
    // The toolbar sizes a control by its minimum size.
    m_webLink->SetMinSize(m_webLink->GetBestSize());
    bar.AddControl(m_webLink);
    bar.Realize();
    m_actions->setShownBy(this, m_toolBar);
    ActionHandler::instance().requestRebuild();
}

void AppMainFrame::paintWebLinkBackground(wxDC& dc)
{
    if (!m_toolBar || !m_webLink)
        return;
    // The toolbar's own background, drawn with the link's position as origin: the pixels behind the link are the
    // ones the toolbar paints there.
    const wxPoint at = m_webLink->GetPosition();
    const wxSize size = m_toolBar->GetClientSize();
    const wxPoint origin = dc.GetDeviceOrigin();
    dc.SetDeviceOrigin(origin.x - at.x, origin.y - at.y);
    wxAuiToolBarArt* art = m_toolBar->GetArtProvider();
    const wxRect rect(0, 0, size.x, size.y);
    if (m_toolBar->HasFlag(wxAUI_TB_PLAIN_BACKGROUND))
        art->DrawPlainBackground(dc, m_toolBar, rect);
    else
        art->DrawBackground(dc, m_toolBar, rect);
    dc.SetDeviceOrigin(origin.x, origin.y);
}

// ---------------------------------------------------------------------------------------------------------------
// Log-file submenus

void AppMainFrame::updateLogFileMenus()
{
    if (!m_dataAnchor || !m_menus[kDataMenu])
        return;
    MenuRebuildScope scope(this);
    MenuPopup& data = *m_menus[kDataMenu];
    data.removeItemsAfter(m_dataAnchor);
    if (!m_project)
        return;
    struct Entry {
        const wchar_t* label;
        const wchar_t* help;
        const wchar_t* icon;
        void (AppMainFrame::*command)(const String& path);
    };
    static const Entry kEntries[] = {
        {L"Log Markers", L"Configure markers for this log file.", L"marker", &AppMainFrame::logMenuConfigureMarkers},
        {L"Log Notes", L"View / Edit Notes.", L"notes", &AppMainFrame::logMenuShowNotes},
        {nullptr, nullptr, nullptr, nullptr},
        {L"Reload", L"Re-loads the file.", L"refresh", &AppMainFrame::logMenuReload},
        {L"Edit Setup", L"Edit Setup.", L"logger-setup", &AppMainFrame::logMenuEditSetup},
        {L"Extract Setup to File...", L"Extract Setup to File.", L"logger-setup-extract",
         &AppMainFrame::logMenuExtractSetup},
        {L"Save Log As...", L"Save log file specific changes.", L"saveas", &AppMainFrame::logMenuSave},
        {L"Explore...", L"Open the file in Windows Explorer.", L"folder-open", &AppMainFrame::logMenuExplore},
        {L"Clear all offsets", L"Clear any log file offsets.", L"zero-clear", &AppMainFrame::logMenuClearOffsets},
    };
    const size_t count = m_project->logFileCount();
    for (size_t i = 0; i < count; ++i) {
        const zel::LogFilePtr log = m_project->logFileAt(i);
        if (!log)
            continue;
        const String path = log->filePath();
        if (path == zel::globalLayerPath)
            continue;
        quor::gui::wx::MenuItem* item = nullptr;
        MenuPopup* sub = data.appendSubMenu(wxFileName(path).GetFullName(), Icon(), &item);
        item->SetHelp(path);
        for (const Entry& entry : kEntries) {
            if (!entry.label) {
                sub->appendSeparator();
                continue;
            }
            // The path is captured and the log looked up again when the entry is chosen.
            const auto command = entry.command;
            sub->append(translate(entry.label), translate(entry.help), menuIcon(entry.icon),
                        [this, command, path] { (this->*command)(path); });
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Enablement and checks

void AppMainFrame::updateActionStates()
{
    if (!m_actions)
        return;
    MainFrameActions& a = *m_actions;
    const bool quick = isQuickMode();
    const bool hasProject = m_project != nullptr;
    const bool hasPath = hasProject && !m_project->filePath().empty();
    const bool hasLogs = hasProject && m_project->logFileCount() > 0;
    AppPanel* focused = AppPanel::focused();

    a.fileOpen.setEnabled(!quick);
    a.fileSave.setEnabled(hasProject && !quick);
    a.fileSaveAs.setEnabled(hasProject);
    a.fileSaveNewVersion.setEnabled(hasPath && !quick);
    a.fileSaveTemplate.setEnabled(hasProject);
    a.fileExport.setEnabled(hasLogs);
    a.fileExportKml.setEnabled(hasLogs);
    a.fileTrim.setEnabled(hasLogs);
    a.editSelectAll.setEnabled(focused && focused->canSelectAll());
    a.editSelectNone.setEnabled(focused && focused->canSelectNone());

    const UserSettings& settings = UserSettings::instance();
    // Check marks follow the settings; the handlers then run with the state they already hold and change nothing.
    a.playbackLoop.setChecked(settings.playbackLoop);
    for (Action* action : a.playbackRangeChoices())
        action->setChecked(action == a.rangeActionOfMode(settings.playbackRange));
    ActionHandler::instance().processStateUpdate();
}

void AppMainFrame::updateToggleActions()
{
    if (!m_actions)
        return;
    MainFrameActions& a = *m_actions;
    a.viewTimeDistance.setChecked(m_project && m_project->plotMode() == 1);
    a.viewSnapEnabled.setChecked(m_project && m_project->snapEnabled());
}

void AppMainFrame::updatePlaybackRangeTool()
{
    if (!m_actions)
        return;
    m_actions->setPlaybackRangeTool(m_actions->rangeActionOfMode(UserSettings::instance().playbackRange));
    ActionHandler::instance().refreshToolBars();
}

void AppMainFrame::setPlaybackRate(double rate)
{
    UserSettings& settings = UserSettings::instance();
    if (rate != settings.playbackRate) {
        settings.playbackRate = rate;
        settings.save();
    }
    if (!m_actions)
        return;
    MainFrameActions& a = *m_actions;
    bool matched = false;
    for (int i = 0; i < MainFrameActions::kRateCount; ++i) {
        const bool equal = MainFrameActions::kRates[i] == rate;
        matched = matched || equal;
        a.playbackRates[i].setChecked(equal);
    }
    a.playbackRateCustom.setChecked(!matched);
}

void AppMainFrame::setPlaybackRange(int mode)
{
    UserSettings& settings = UserSettings::instance();
    if (mode != settings.playbackRange) {
        settings.playbackRange = mode;
        settings.save();
    }
    updatePlaybackRangeTool();
}
