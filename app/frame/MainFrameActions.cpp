#include "app/frame/MainFrameActions.h"

#include "app/frame/AppMainFrame.h"
#include "app/settings/RecentFileList.h"
#include "app/settings/UserSettings.h"
#include "core/diag/Logger.h"
#include "dock/AppPanel.h"
#include "gui/wx/ActionHandler.h"
#include "gui/wx/App.h"

#include <wx/aui/auibar.h>
#include <wx/defs.h>

using quor::String;
using quor::translate;
using quor::gui::wx::Action;
using quor::gui::wx::ActionEventArgs;
using quor::gui::wx::Icon;

namespace {

MainFrameActions* s_registeredActions = nullptr;

Icon actionIcon(const wchar_t* name)
{
    if (!name || !*name)
        return Icon();
    quor::gui::wx::App* app = quor::gui::wx::App::instance();
    return app ? app->iconSource(name) : Icon();
}

// The handler of a block action reads its index from the action carried by the arguments.
void connectActionBlock(std::array<Action, MainFrameActions::kRecentCount>& block, wxWindow* owner, AppMainFrame* frame,
                        void (AppMainFrame::*member)(bool, ActionEventArgs&), int firstTag)
{
    int tag = firstTag;
    for (Action& action : block) {
        action.setOwner(owner);
        action.setTag(tag++);
        if (frame)
            connectAction(action, frame, member);
    }
}

// The entries of the user's recent list of the kind, read again from its file when that exists; none when the
// user settings hold no such list.
std::vector<String> recentListEntries(const wchar_t* kind)
{
    quor::RecentFileList* list = UserSettings::instance().recentFileList(kind);
    if (!list)
        return {};
    try {
        list->loadIfExists();
    } catch (const std::exception& error) {
        if (quor::logging::Logger* logger = quor::logging::globalLogger())
            logger->logText(quor::logging::Level::Warning,
                            "The recent files list could not be read: ", String::FromUTF8(error.what()));
    }
    return list->files();
}

} // namespace

const std::array<double, MainFrameActions::kRateCount> MainFrameActions::kRates = {0.0625, 0.125, 0.25, 0.5, 1,  2,
                                                                                   4,      8,     16,   32,  64, 128};

void SetPlaybackRate::operator()(bool checked, ActionEventArgs& /*args*/) const
{
    if (checked && frame)
        frame->setPlaybackRate(rate);
}

void DispatchToAppPanelStruct::operator()(bool checked, ActionEventArgs& args) const
{
    AppPanel* panel = AppPanel::focused();
    args.handled = panel && member ? (panel->*member)(checked) : false;
}

void initAction(Action& action, wxWindow* owner, const String& label, const String& help, const Icon& icon,
                AppMainFrame* frame, void (AppMainFrame::*member)())
{
    action.init(owner, label, help, icon);
    action.disconnectAll();
    action.signal().connect(frame, [frame, member](bool, ActionEventArgs&) { (frame->*member)(); });
}

void initAction(Action& action, wxWindow* owner, const String& label, const String& help, const Icon& icon,
                AppMainFrame* frame, bool (AppMainFrame::*member)())
{
    action.init(owner, label, help, icon);
    action.disconnectAll();
    action.signal().connect(frame, [frame, member](bool, ActionEventArgs& args) { args.handled = (frame->*member)(); });
}

void initAction(Action& action, wxWindow* owner, const String& label, const String& help, const Icon& icon,
                AppMainFrame* frame, void (AppMainFrame::*member)(bool))
{
    action.init(owner, label, help, icon);
    action.disconnectAll();
    action.signal().connect(frame, [frame, member](bool checked, ActionEventArgs&) { (frame->*member)(checked); });
}

void initAction(Action& action, wxWindow* owner, const String& label, const String& help, const Icon& icon,
                AppMainFrame* frame, void (AppMainFrame::*member)(bool, ActionEventArgs&))
{
    action.init(owner, label, help, icon);
    action.disconnectAll();
    connectAction(action, frame, member);
}

void initAction(Action& action, wxWindow* owner, const String& label, const String& help, const Icon& icon,
                SetPlaybackRate rate)
{
    action.init(owner, label, help, icon);
    action.disconnectAll();
    action.signal().connect(rate);
}

void initAction(Action& action, wxWindow* owner, const String& label, const String& help, const Icon& icon,
                DispatchToAppPanelStruct dispatch)
{
    action.init(owner, label, help, icon);
    action.disconnectAll();
    action.signal().connect(dispatch);
}

quor::SignalConnectionTemporary connectAction(Action& action, AppMainFrame* frame,
                                              void (AppMainFrame::*member)(bool, ActionEventArgs&))
{
    return action.signal().connect(
        frame, [frame, member](bool checked, ActionEventArgs& args) { (frame->*member)(checked, args); });
}

MainFrameActions::MainFrameActions(AppMainFrame* frame)
{
    if (!s_registeredActions)
        s_registeredActions = this;
    wxWindow* owner = frame;
    initRows(frame, owner);
    initArrays(frame, owner);
    setNames();
    setFlags();
}

MainFrameActions::~MainFrameActions()
{
    if (s_registeredActions == this)
        s_registeredActions = nullptr;
    quor::gui::wx::ActionHandler& handler = quor::gui::wx::ActionHandler::instance();
    if (auto* toolBar = wxDynamicCast(m_toolBar.get(), wxAuiToolBar))
        handler.removeHandler(toolBar);
    if (m_frame)
        handler.removeWindow(m_frame);
}

void MainFrameActions::setShownBy(wxWindow* frame, wxAuiToolBar* toolBar)
{
    m_frame = frame;
    m_toolBar = toolBar;
}

MainFrameActions* MainFrameActions::instance()
{
    return s_registeredActions;
}

// Binds one row to a frame member, or, without a frame, only initialises its texts and icon.
#define BIND(action, label, help, icon, member)                                                                        \
    do {                                                                                                               \
        if (frame)                                                                                                     \
            initAction(action, owner, translate(label), translate(help), actionIcon(icon), frame,                      \
                       &AppMainFrame::member);                                                                         \
        else                                                                                                           \
            (action).init(owner, translate(label), translate(help), actionIcon(icon));                                 \
    } while (false)

void MainFrameActions::initRows(AppMainFrame* frame, wxWindow* owner)
{
    const String& appName = quor::gui::wx::App::applicationTitle();

    BIND(fileNew, L"&New Project...", L"Create a new (blank) project", L"project-new", onMenuNewProject);
    BIND(fileOpen, L"&Open Project...", L"Open a project file", L"project-open", openProject);
    BIND(fileOpenLogAdd, L"Open Log (&Add To Project)...\tCtrl-O", L"Add a log file to the current project",
         L"open-add", openLogFile);
    BIND(fileOpenLogReplace, L"Open Log (&Replace In Project)...\tCtrl-L", L"Replace log files in the current project",
         L"open-replace", openLogFileReplace);
    BIND(fileOpenLogInBlank, L"&Open Log In Blank Project...", L"Open a log file into a blank project", L"open-blank",
         openLogFileInBlankProject);
    BIND(fileOpenLogInNew, L"&Open Log In New Project...", L"Open a log file into a blank project", L"open-new",
         openLogFileInNewProject);
    BIND(openProjectTool, L"&Open Project...", L"Open project", L"project-open", onOpenProjectDropDown);
    BIND(openLogTool, L"&Open Log...", L"Open log file", L"open-add", onOpenLogDropDown);
    BIND(fileSave, L"&Save Project\tCtrl-S", L"Save project to disk", L"save", saveProject);
    BIND(fileSaveAs, L"Save Project &As...\tCtrl-Shift-S", L"Save project under a new name", L"saveas", saveProjectAs);
    BIND(fileSaveNewVersion, L"Save New &Version\tCtrl-Alt-S", L"Saves the project with an incremental version number.",
         L"savenew", saveProjectNewVersion);
    BIND(fileLoadTemplate, L"Load Template...", L"Loads a template info the current project.", L"",
         loadProjectTemplate);
    BIND(fileSaveTemplate, L"Save &Template...", L"Saves the current project as a project template.", L"",
         saveProjectTemplate);
    BIND(fileExportKml, L"Export KML...", L"Export geodesic data as KML.", L"", exportKmlData);
    BIND(fileTrim, L"Trim Log File...", L"Trim time / prune channels from a log file.", L"trim", trimLog);
    BIND(fileClose, L"&Close Project", L"Close the current project.", L"", closeProject);
    BIND(fileExit, L"E&xit", L"Exit/Quit Application", L"", onQuit);
    BIND(editSelectAll, L"Select &All\tCtrl-A", L"Select All", L"select-all", selectAll);
    BIND(editSelectNone, L"Select &None\tESC", L"Select None", L"select-none", selectNone);

    BIND(loggerSetupNew, L"New Logger Setup...", L"Create a new logger setup for upload.", L"new", newLoggerSetup);
    BIND(loggerSetupOpen, L"Load Logger Setup...", L"Load and edit an exsting logger setup.", L"folder-open",
         loadLoggerSetup);
    BIND(loggerSetupConvert, L"Convert Setup...", L"Convert a logger setup for use by another logger.", L"convert",
         convertLoggerSetup);
    BIND(loggerSelectLogger, L"Select Logger...", L"Select the logger to use for downloads etc.", L"", selectLogger);
    BIND(loggerDownloadLog, L"Download Log", L"Download logged data from the logger.", L"log-read", downloadLog);
    BIND(loggerDownloadSetup, L"Download Setup", L"Download setup data from the logger.", L"download", downloadSetup);
    BIND(loggerEraseLog, L"Erase Log", L"Erase logged data from the logger.", L"delete", eraseLog);
    BIND(loggerClearZeroData, L"Clear Zero Data", L"Erase zero data from the logger.", L"zero-clear", clearZeroData);
    BIND(loggerQueueAutoZero, L"Queue Zero Data", L"Set zero offsets at next logger start.", L"zero", queueAutoZero);
    BIND(loggerUploadSetup, L"Program Setup...", L"Upload setup data to the logger.", L"upload-go", uploadSetup);
    BIND(loggerUploadFirmware, L"Program Firmware...", L"Upload new firmware the logger.", L"program-firmware",
         uploadFirmware);
    BIND(loggerExtractSetup, L"Extract Setup From Log...", L"Extracts the setup from an existing log file.", L"",
         extractSetup);
    BIND(loggerProcessRaw, L"Process Raw Log...", L"Process a raw log.", L"", processRawLog);
    BIND(loggerFileNameSetup, L"Auto File Name/Folder Setup...", L"Set up auto file naming for downloaded logs.",
         L"auto-folder-name", logFileNameSetup);
    BIND(loggerEthernetDiagnostics, L"Ethernet Diagnostics...", L"Ethernet diagnostics tool.", L"",
         ethernetDiagnostics);
    BIND(loggerEngineHistoryLog, L"Engine History Log...", L"Display ECU engine history log if available.", L"",
         engineHistoryLog);
    BIND(loggerEraseEnhancedEcuLogSetup, L"Erase Enhanced ECU Log Setup",
         L"Erases enhanced ECU log setup from ECU loggers, returning it to the default logging mode.", L"",
         eraseEnhancedEcuLogSetup);
    BIND(loggerUpdateRtc, L"Update Real-time Clock (RTC)...",
         L"Programs the Real Time Clock (if supported by the Logger / ECU).", L"", updateLoggerRTC);

    BIND(dataMarkers, L"Markers...", L"View/Edit Markers.", L"marker", configureMarkers);
    BIND(dataDistanceChannel, L"&Distance Channel Setup...", L"Configure distance channel", L"distance",
         onConfigDistanceChannel);
    BIND(dataTrackSetup, L"Track Setup...", L"Configure the track/circuit definition.", L"track", configureTrack);
    BIND(dataTrackLoad, L"Load Track...", L"Load the current track definition.", L"open", loadTrack);
    BIND(dataTrackSave, L"Save Track...", L"Save the current track definition.", L"save", saveTrack);

    BIND(playbackStartStop, L"Start/Stop\tF6", L"Starts playback of the log data.", L"play", playbackStartStop);
    BIND(playbackRewind, L"Rewind\tShift-F6", L"Rewinds playback cursor.", L"rewind", playbackRewind);
    BIND(playbackLoop, L"Loop", L"Enables looping of data playback.", L"loop", setPlaybackLoop);
    struct RangeRow {
        Action* action;
        const wchar_t* label;
        const wchar_t* help;
        const wchar_t* icon;
        int mode;
    };
    const RangeRow ranges[] = {
        {&playbackRangeAll, L"Playback: Loop All", L"Set playback range to the entire log.", L"log-range-all", -1},
        {&playbackRangePrimary, L"Playback: Loop Main Layer", L"Set playback range to the main layer range.",
         L"primary", -4},
        {&playbackRangeSelection, L"Playback: Loop Selection", L"Set playback range to selection.", L"log-select", -3},
        {&playbackRangeView, L"Playback: Loop View", L"Set playback range to view.", L"log-range-view", -5},
    };
    for (const RangeRow& row : ranges) {
        row.action->init(owner, translate(row.label), translate(row.help), actionIcon(row.icon));
        row.action->disconnectAll();
        if (frame) {
            const int mode = row.mode;
            // Only a choice of the user sets the range: the check marks that follow the setting emit the signal
            // too, and unchecking the old row must not set its range back.
            row.action->signal().connect(frame, [frame, mode](bool, ActionEventArgs& args) {
                if (args.handled)
                    frame->setPlaybackRange(mode);
            });
        }
    }
    BIND(playbackRangeTool, L"Playback Range", L"", L"log-range-all", onPlaybackRangeToolDropDown);
    // Only a choice of the user opens the custom rate: setPlaybackRate checks and unchecks this row from code.
    playbackRateCustom.init(owner, translate(L"Custom..."));
    playbackRateCustom.disconnectAll();
    if (frame) {
        playbackRateCustom.signal().connect(frame, [frame](bool, ActionEventArgs& args) {
            if (args.handled)
                frame->onCustomPlaybackRate();
        });
    }
    static const wchar_t* const kRateLabels[kRateCount] = {L"1/16", L"1/8", L"1/4", L"1/2", L"1",  L"2",
                                                           L"4",    L"8",   L"16",  L"32",  L"64", L"128"};
    for (int i = 0; i < kRateCount; ++i) {
        if (frame)
            initAction(playbackRates[i], owner, translate(kRateLabels[i]), String(), Icon(),
                       SetPlaybackRate{frame, kRates[i]});
        else
            playbackRates[i].init(owner, translate(kRateLabels[i]));
    }

    BIND(viewTimeDistance, L"Toggle Time / Distance Plot\tF9",
         L"Toggles all data views between time plot mode or distance plot mode, where applicable.", L"distance",
         toggleTimeDistance);
    BIND(viewSnapEnabled, L"Snap", L"Enable / disable snap on trace views.", L"snap", toggleSnap);
    BIND(viewSnapSetup, L"Snap Setup...", L"Set-up snap.", L"snap", setupSnap);
    BIND(viewCentreGlobalCursor, L"Centre to Global Cursor\tAlt-C",
         L"Set the view so as it is centred around the cursor.", L"centre-horizontal", centreToCursor);
    BIND(viewLayers, L"&Layers", L"Display \"Layers\" panel.", L"layers", displayLayersPanel);
    BIND(viewProjectExplorer, L"Project &Explorer\tAlt-F7", L"Display \"Project Explorer\" panel.", L"project",
         displayProjectExplorer);
    BIND(viewChannels, L"&Channels", L"Display \"Channels View\" as a docked panel.", L"channels",
         displayChannelsViewDocked);
    BIND(viewProperties, L"&Properties\tAlt-Enter", L"Display \"Views\" panel.", L"properties", displayProperties);
    BIND(viewNotes, L"&Notes\tCtrl-N", L"Display / edit notes.", L"notes", displayNotes);
    BIND(viewTaskMonitor, L"&Task Monitor\tCtrl-T", L"Show task monitor.", L"hourglass", displayTaskMonitor);
    BIND(viewNext, L"Next View\tCtrl-Tab", L"Navigate to the next view.", L"", onNextView);
    BIND(viewPrev, L"Prev View\tCtrl-Shift-Tab", L"Navigate to the previous view.", L"", onPrevView);
    BIND(viewReset, L"Reset Workspace Layout", L"Resets the layout of windows docked to the edges of the frame.", L"",
         resetWorkspace);

    BIND(addTrace, L"&Line Chart", L"", L"line-chart", addLogTrace);
    BIND(addTraceOverview, L"&Overview Chart", L"", L"line-chart-overview", addLogTraceOverview);
    BIND(addChannelValues, L"&Channel List", L"", L"channels", addChannelValues);
    BIND(addXYPlot, L"&XY Plot", L"", L"xy-plot", addXYPlotView);
    BIND(addHistogram, L"&Histogram", L"", L"histogram", addHistogramView);
    BIND(addTimeReport, L"&Time Report", L"", L"time-report", addTimeReportView);
    BIND(addChannelReport, L"&Channel Report", L"", L"channel-report", addChannelReportView);
    BIND(addRawData, L"&Raw Data View", L"", L"channel-data", addRawDataView);
    BIND(addTrack, L"&Track", L"", L"track", addTrackView);
    BIND(addBarView, L"&Bar View", L"", L"gauge-bar", addBarView);
    BIND(addBitView, L"&Bit View", L"", L"gauge-bit", addBitView);
    BIND(addBitmapView, L"&Bitmap View", L"", L"gauge-image", addBitmapView);
    BIND(addLabelView, L"&Label View", L"", L"gauge-text", addLabelView);
    BIND(addTacho, L"&Tacho", L"", L"gauge-needle", addTachoView);
    BIND(addNotesView, L"&Notes View", L"", L"notes", addNotesView);
    BIND(addNumberView, L"N&umber View", L"", L"gauge-value", addNumberView);
    BIND(addRadarView, L"&Radar View", L"", L"gauge-radar", addRadarView);
    BIND(addStatusLight, L"&Status Light", L"", L"statuslight", addStatusLightView);
    BIND(addUserConfigure, L"&Configure...", L"", L"settings", configureUserViews);

    BIND(layoutNewTab, L"New Tab...\tCtrl-B", L"Adds a new tab", L"tab", addTab);
    BIND(layoutCloseAll, L"Close All Tabs", L"Close all of the tabs in the layout.", L"close", resetTabs);
    BIND(layoutFullscreen, L"Toggle Fullscreen Mode\tF11", L"Display window full screen.", L"fullscreen",
         toggleFullScreen);
    BIND(layoutWindows, L"Tabs/Windows...", L"Configure tabs and view windows via a dialog.", L"windows",
         windowsDialog);
    BIND(layoutPrevTabGroup, L"Previous Tab Group", L"Set the tab group to the previous group.", L"", prevTabGroup);
    BIND(layoutNextTabGroup, L"Next Tab Group", L"Set the tab group to the next group.", L"", nextTabGroup);

    BIND(quickModeEnable, L"&Enable Quick Mode", L"Enables / Disables Quick Mode", L"", toggleQuickMode);
    BIND(quickModeDownloadReplace, L"&Log Download Closes All Files",
         L"When log files are downloaded, all other currently open log files are closed.", L"",
         toggleQuickModeDownloadReplace);
    BIND(quickModeReset, L"Reset Quick Mode", L"Reset the Quick Mode template to default.", L"", resetQuickMode);
    BIND(settingsProjectSetup, L"&Project Setup...", L"Project setup", L"project-setup", onProjectSetup);
    BIND(settingsPreferences, L"&Preferences...\tAlt-F7", L"Application preferences / settings", L"settings",
         displayPreferences);
    BIND(settingsActions, L"Keyboard &Shortcuts...", L"Configure keyboard shortcuts", L"keyboard", onActionConfig);
    BIND(settingsLayers, L"&Layer Appearance...", L"Layer colour / line style etc.", L"layers", onConfigLayers);
    BIND(configureDarkMode, L"Toggle Dark Theme", L"Enable / disable dark user interface theme", L"theme",
         toggleDarkTheme);

    // "%1" in the help and about texts is the application's name.
    const String helpLabel = translate(L"&Help...\tF1");
    const String helpText = translate(L"Help on using %1").arg(appName).str();
    const String aboutLabel = translate(L"&About %1...\tShift-F1").arg(appName).str();
    const String aboutText = translate(L"About %1").arg(appName).str();
    if (frame) {
        initAction(help, owner, helpLabel, helpText, actionIcon(L"help"), frame, &AppMainFrame::onHelp);
        initAction(about, owner, aboutLabel, aboutText, actionIcon(L"info"), frame, &AppMainFrame::onAbout);
    } else {
        help.init(owner, helpLabel, helpText, actionIcon(L"help"));
        about.init(owner, aboutLabel, aboutText, actionIcon(L"info"));
    }
    BIND(startPage, L"&Start Page...", L"Display the Start Page Tab", L"", showStartPage);
    BIND(checkForUpdate, L"Check for &Update", L"Check if an update to the application is available via the internet.",
         L"app-update", onCheckForUpdate);
    BIND(checkForUpdateTest, L"Check for Update (&Test)",
         L"Check if an update to the application is available via the internet using the testing URL.", L"app-update",
         onCheckForUpdateTest);

    struct PanelRow {
        Action* action;
        const wchar_t* label;
        const wchar_t* help;
        const wchar_t* icon;
        DispatchToAppPanelStruct::Member member;
    };
    const PanelRow panelRows[] = {
        {&contextConfigure, L"Configure View\tCtrl-Q", L"Configure the view.", L"settings",
         &AppPanel::onConfigureButton},
        {&contextAddMarker, L"Add Marker\tCtrl-I", L"Add marker at current cursor position.", L"marker",
         &AppPanel::onAddMarkerAction},
        {&contextEditPalette, L"Edit Colour Palette\tCtrl-K",
         L"Modify the colour palette used to select the colour of graphed channels.", L"palette",
         &AppPanel::onEditPaletteAction},
        {&contextZoomToSelection, L"Zoom to Selection\tS", L"Set the view limits to the selection.", L"zoom-in",
         &AppPanel::onZoomToSelectionAction},
        {&contextZoomToMainLayer, L"Zoom to Main Layer\tM", L"Set the view limits to the main layer.", L"zoom-in",
         &AppPanel::onZoomToMainLayerAction},
        {&contextZoomToAll, L"Zoom to All\tA", L"Set the view limits to the entire log.", L"zoom-out",
         &AppPanel::onZoomToAllAction},
        {&contextVerticalExpandAll, L"Vertical Expand All\tV", L"Vertical zoom all lanes to viewed channel limits.",
         L"vertical-expand", &AppPanel::onVerticalExpandAllAction},
        {&contextVerticalUnexpandAll, L"Un-Expand All\tU", L"Vertical zoom to maximum extents.", L"vertical-expand",
         &AppPanel::onUnExpandAllAction},
        {&contextRenameView, L"Rename View\tCtrl-R", L"Rename the current view.", L"rename",
         &AppPanel::onRenameViewAction},
        {&contextTakeScreenShot, L"Take Screen Shot", L"Take a screen shot of the current view.", L"camera",
         &AppPanel::onScreenShotAction},
    };
    for (const PanelRow& row : panelRows)
        initAction(*row.action, owner, translate(row.label), translate(row.help), actionIcon(row.icon),
                   DispatchToAppPanelStruct{row.member});
}

#undef BIND

void MainFrameActions::initArrays(AppMainFrame* frame, wxWindow* owner)
{
    connectActionBlock(recentFiles, owner, frame, &AppMainFrame::onRecentFile, 0);
    connectActionBlock(recentLogFiles, owner, frame, &AppMainFrame::onRecentLogFile, 0);
    connectActionBlock(recentSetupFiles, owner, frame, &AppMainFrame::onRecentSetup, 0);
    connectActionBlock(viewTabs, owner, frame, &AppMainFrame::onViewTabN, 1);
    connectActionBlock(tabGroups, owner, frame, &AppMainFrame::onViewTabGroupN, 1);
    for (int n = 1; n <= kTabCount; ++n) {
        // Ctrl plus the digit of n, "0" for the tenth; the default accelerator stays empty, so that a keyboard
        // scheme's reset leaves these keys free.
        const int digit = '0' + n % 10;
        Action& tab = viewTabs[n - 1];
        tab.setLabel(translate(L"View Tab %0").arg(n).str());
        tab.setAccelerator(wxACCEL_CTRL, digit);
        tab.setName(String(L"view_tab_%0").arg(n).str());
        Action& group = tabGroups[n - 1];
        group.setLabel(translate(L"View Tab Group %0").arg(n).str());
        group.setAccelerator(wxACCEL_CTRL | wxACCEL_SHIFT, digit);
        group.setName(String(L"layout_view_tabgroup_%0").arg(n).str());
    }
}

void MainFrameActions::setNames()
{
    const std::pair<Action*, const wchar_t*> names[] = {
        {&fileNew, L"file_new_"},
        {&fileOpen, L"file_open_"},
        {&fileOpenLogAdd, L"file_open_log_add_"},
        {&fileOpenLogReplace, L"file_open_log_replace_"},
        {&fileOpenLogInBlank, L"file_open_log_in_blank_"},
        {&fileOpenLogInNew, L"file_open_log_in_new_"},
        {&fileSave, L"file_save_"},
        {&fileSaveAs, L"file_save_as_"},
        {&fileSaveNewVersion, L"file_save_new_version_"},
        {&fileLoadTemplate, L"file_load_template_"},
        {&fileSaveTemplate, L"file_save_template_"},
        {&fileImport, L"file_import_"},
        {&fileExport, L"file_export_"},
        {&fileExportKml, L"file_export_kml_"},
        {&fileTrim, L"file_trim_"},
        {&fileClose, L"file_close_"},
        {&fileExit, L"file_exit_"},
        {&editSelectAll, L"edit_select_all_"},
        {&editSelectNone, L"edit_select_none_"},
        {&loggerSetupNew, L"logger_setup_new_"},
        {&loggerSetupOpen, L"logger_setup_open_"},
        {&loggerSetupConvert, L"logger_setup_convert_"},
        {&loggerSelectLogger, L"logger_select_logger_"},
        {&loggerDownloadLog, L"logger_download_log_"},
        {&loggerDownloadSetup, L"logger_download_setup_"},
        {&loggerEraseLog, L"logger_erase_log_"},
        {&loggerClearZeroData, L"logger_clear_zero_data_"},
        {&loggerQueueAutoZero, L"logger_queue_auto_zero_"},
        {&loggerUploadSetup, L"logger_upload_setup_"},
        {&loggerUploadFirmware, L"logger_upload_firmware_"},
        {&loggerExtractSetup, L"logger_extract_setup_"},
        {&loggerProcessRaw, L"logger_process_raw_"},
        {&loggerFileNameSetup, L"logger_filename_setup_"},
        {&loggerEthernetDiagnostics, L"logger_ethernet_diagnostics_"},
        {&loggerEngineHistoryLog, L"logger_engine_history_log_"},
        {&loggerEraseEnhancedEcuLogSetup, L"logger_erase_enhanced_ecu_log_setup_"},
        {&loggerUpdateRtc, L"logger_update_rtc_"},
        {&dataMarkers, L"data_markers_"},
        {&dataDistanceChannel, L"data_distance_channel_"},
        {&dataTrackSetup, L"data_track_setup_"},
        {&dataTrackLoad, L"data_track_load_"},
        {&dataTrackSave, L"data_track_save_"},
        {&playbackStartStop, L"playback_start_stop_"},
        {&playbackRewind, L"playback_rewind_"},
        {&playbackLoop, L"playback_loop_"},
        {&playbackRangeAll, L"playback_range_all_"},
        {&playbackRangePrimary, L"playback_range_primary_"},
        {&playbackRangeSelection, L"playback_range_selection_"},
        {&playbackRangeView, L"playback_range_view_"},
        {&playbackRateCustom, L"playback_rate_custom_"},
        {&playbackRates[0], L"playback_rate_1_16_"},
        {&playbackRates[1], L"playback_rate_1_8_"},
        {&playbackRates[2], L"playback_rate_1_4_"},
        {&playbackRates[3], L"playback_rate_1_2_"},
        {&playbackRates[4], L"playback_rate_1_"},
        {&playbackRates[5], L"playback_rate_2_"},
        {&playbackRates[6], L"playback_rate_4_"},
        {&playbackRates[7], L"playback_rate_8_"},
        {&playbackRates[8], L"playback_rate_16_"},
        {&playbackRates[9], L"playback_rate_32_"},
        {&playbackRates[10], L"playback_rate_64_"},
        {&playbackRates[11], L"playback_rate_128_"},
        {&playbackCanTx, L"playback_can_tx_"},
        {&playbackCanTxPlay, L"playback_can_tx_play_"},
        {&viewTimeDistance, L"view_time_distance_"},
        {&viewSnapEnabled, L"view_snap_enabled_"},
        {&viewSnapSetup, L"view_snap_setup_"},
        {&viewCentreGlobalCursor, L"view_centre_global_cursor_"},
        {&viewLayers, L"view_layers_"},
        {&viewProjectExplorer, L"view_project_explorer_"},
        {&viewChannels, L"view_channels_"},
        {&viewProperties, L"view_properties_"},
        {&viewNotes, L"view_notes_"},
        {&viewTaskMonitor, L"view_task_monitor_"},
        {&viewReset, L"view_reset_"},
        {&addTrace, L"add_trace_"},
        {&addTraceOverview, L"add_trace_overview_"},
        {&addChannelValues, L"add_channel_values_"},
        {&addXYPlot, L"add_xy_plot_"},
        {&addHistogram, L"add_histogram_"},
        {&addTimeReport, L"add_time_report_"},
        {&addChannelReport, L"add_channel_report_"},
        {&addRawData, L"add_raw_data_"},
        {&addTrack, L"add_track_"},
        {&addVideoView, L"add_video_view_"},
        {&addDashboardView, L"add_dashboard_view_"},
        {&addBarView, L"add_bar_view_"},
        {&addBitView, L"add_bit_view_"},
        {&addBitmapView, L"add_bitmap_view_"},
        {&addTacho, L"add_tacho_"},
        {&addNotesView, L"add_notes_view_"},
        {&addNumberView, L"add_number_view_"},
        {&addRadarView, L"add_radar_view_"},
        {&addStatusLight, L"add_status_light_"},
        {&addUserConfigure, L"add_user_configure_"},
        {&layoutNewTab, L"layout_new_tab_"},
        {&layoutCloseAll, L"layout_close_all_"},
        {&layoutFullscreen, L"layout_fullscreen_"},
        {&layoutWindows, L"layout_windows_"},
        {&layoutPrevTabGroup, L"layout_prev_tab_group_"},
        {&layoutNextTabGroup, L"layout_next_tab_group_"},
        {&quickModeEnable, L"quick_mode_enable_"},
        {&quickModeDownloadReplace, L"quick_mode_download_replace_logs_"},
        {&quickModeReset, L"quick_mode_reset_"},
        {&settingsProjectSetup, L"settings_project_setup_"},
        {&settingsPreferences, L"settings_preferences_"},
        {&settingsActions, L"settings_actions_"},
        {&settingsLayers, L"settings_layers_"},
        {&configureDarkMode, L"configure_dark_mode_"},
        {&contextConfigure, L"context_configure_"},
        {&contextAddMarker, L"context_add_marker_"},
        {&contextEditPalette, L"context_edit_palette_"},
        {&contextZoomToSelection, L"context_zoom_to_selection_"},
        {&contextZoomToMainLayer, L"context_zoom_to_main_layer_"},
        {&contextZoomToAll, L"context_zoom_to_all_"},
        {&contextVerticalExpandAll, L"context_vertical_exp_all_"},
        {&contextVerticalUnexpandAll, L"context_vertical_unexp_all_"},
        {&contextRenameView, L"context_rename_view_"},
        {&contextTakeScreenShot, L"context_take_screen_shot_"},
    };
    for (const auto& [action, name] : names)
        action->setName(name);
}

void MainFrameActions::setFlags()
{
    playbackRangeTool.setDropDown();
    setPlaybackRangeTool(&playbackRangeAll);
    openLogTool.setDropDown();
    setOpenLogTool(&fileOpenLogAdd);
    openProjectTool.setDropDown();

    const Icon play = actionIcon(L"play");
    playbackRateCustom.setCheckedIcon(play);
    for (Action& rate : playbackRates)
        rate.setCheckedIcon(play);

    for (Action* action : {&playbackLoop, &playbackRangeAll, &playbackRangePrimary, &playbackRangeSelection,
                           &playbackRangeView, &playbackRateCustom, &viewTimeDistance, &viewSnapEnabled})
        action->setCheckable();
    for (Action& rate : playbackRates)
        rate.setCheckable();
    // Only these two start checked or unchecked here: the handlers are not run for the initial state.
    {
        quor::SignalBlocker block(viewSnapEnabled.signal());
        viewSnapEnabled.setChecked(true);
    }

    const Icon tick = quor::gui::wx::makeCheckedIcon(actionIcon(L"tick"));
    for (Action* action : {&quickModeEnable, &quickModeDownloadReplace}) {
        action->setCheckable();
        action->setCheckedIcon(tick);
    }
    quor::SignalBlocker blockQuick(quickModeEnable.signal());
    quor::SignalBlocker blockReplace(quickModeDownloadReplace.signal());
    const UserSettings& settings = UserSettings::instance();
    quickModeEnable.setChecked(settings.quickModeEnabled);
    quickModeDownloadReplace.setChecked(settings.quickModeDownloadReplace);
}

void MainFrameActions::setOpenLogTool(Action* chosen)
{
    if (!chosen)
        return;
    openLogTool.setIcon(chosen->icon());
    openLogTool.setLabel(chosen->label());
    openLogTool.setTag(chosen->id());
}

void MainFrameActions::setPlaybackRangeTool(Action* chosen)
{
    if (!chosen)
        return;
    playbackRangeTool.setIcon(chosen->icon());
    playbackRangeTool.setLabel(chosen->label());
    playbackRangeTool.setTag(chosen->id());
}

std::array<Action*, 4> MainFrameActions::openLogChoices()
{
    return {&fileOpenLogAdd, &fileOpenLogReplace, &fileOpenLogInBlank, &fileOpenLogInNew};
}

std::array<Action*, 4> MainFrameActions::playbackRangeChoices()
{
    return {&playbackRangeAll, &playbackRangePrimary, &playbackRangeSelection, &playbackRangeView};
}

Action* MainFrameActions::rangeActionOfMode(int mode)
{
    switch (mode) {
    case -1:
        return &playbackRangeAll;
    case -4:
        return &playbackRangePrimary;
    case -3:
        return &playbackRangeSelection;
    case -5:
        return &playbackRangeView;
    default:
        return nullptr;
    }
}

void MainFrameActions::labelRecentArray(std::array<Action, kRecentCount>& array, const std::vector<String>& entries)
{
    const size_t count = std::min(entries.size(), array.size());
    for (size_t i = 0; i < count; ++i) {
        const String& entry = entries[i];
        array[i].setLabel(entry.empty() ? String() : String(L"&%1 %2").arg(static_cast<int>(i + 1)).arg(entry).str());
    }
}

void MainFrameActions::updateRecentFileLabels()
{
    labelRecentArray(recentFiles, recentListEntries(L"project"));
    labelRecentArray(recentLogFiles, recentListEntries(L"log"));
    labelRecentArray(recentSetupFiles, recentListEntries(L"setup"));
}

void AppMainFrame::ActionsDeleter::operator()(MainFrameActions* actions) const
{
    delete actions;
}

void AppMainFrame::createActions()
{
    if (!m_actions)
        m_actions.reset(new MainFrameActions(this));
}
