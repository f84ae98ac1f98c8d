// Handlers of the main window's commands whose features come later: each says so through the message service and
// changes nothing. Playback loop, range and rate keep their settings and check marks; Exit closes the window; a
// log's "Save Log As..." saves it.
#include "app/frame/AppMainFrame.h"
#include "app/frame/FrameTrace.h"
#include "app/frame/MainFrameActions.h"
#include "app/project/AppProject.h"
#include "app/settings/UserSettings.h"
#include "core/diag/Logger.h"
#include "gui/wx/Action.h"
#include "gui/wx/ActionHandler.h"
#include "gui/wx/AuiToolBar.h"
#include "gui/wx/MenuPopup.h"
#include "gui/wx/MessageBox.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/utils.h>

using quor::String;
using quor::translate;
using quor::gui::wx::Action;
using quor::gui::wx::ActionEventArgs;

namespace {

// Saves the user settings after a change of a typed member; a failure is logged, the value stays set.
void saveUserSettingsAfterChange()
{
    try {
        UserSettings::instance().save();
    } catch (const std::exception& error) {
        if (quor::logging::Logger* logger = quor::logging::globalLogger())
            logger->logText(quor::logging::Level::Error,
                            "The user settings could not be saved: ", String(error.what()));
    }
}

// A trigger by the user (menu, tool, accelerator) arrives handled; a check mark set from code does not.
bool isUserTrigger(const ActionEventArgs& args)
{
    return args.handled;
}

} // namespace

void AppMainFrame::notAvailableYet(const String& feature)
{
    quor::gui::wx::msgbox::AppMessageBox(translate(L"%0 is not available yet.").arg(feature).str(),
                                         wxOK | wxICON_INFORMATION, this);
}

// ---- logger and setups ----

void AppMainFrame::newLoggerSetup()
{
    notAvailableYet(translate(L"The logger setup editor"));
}

void AppMainFrame::loadLoggerSetup()
{
    notAvailableYet(translate(L"The logger setup editor"));
}

void AppMainFrame::convertLoggerSetup()
{
    notAvailableYet(translate(L"Logger setup conversion"));
}

void AppMainFrame::extractSetup()
{
    notAvailableYet(translate(L"Setup extraction"));
}

void AppMainFrame::selectLogger()
{
    notAvailableYet(translate(L"Logger communication"));
}

void AppMainFrame::downloadLog()
{
    notAvailableYet(translate(L"Logger communication"));
}

void AppMainFrame::downloadSetup()
{
    notAvailableYet(translate(L"Logger communication"));
}

void AppMainFrame::eraseLog()
{
    notAvailableYet(translate(L"Logger communication"));
}

void AppMainFrame::clearZeroData()
{
    notAvailableYet(translate(L"Logger communication"));
}

void AppMainFrame::queueAutoZero()
{
    notAvailableYet(translate(L"Logger communication"));
}

void AppMainFrame::uploadSetup()
{
    notAvailableYet(translate(L"Logger communication"));
}

void AppMainFrame::uploadFirmware()
{
    notAvailableYet(translate(L"Firmware programming"));
}

void AppMainFrame::processRawLog()
{
    notAvailableYet(translate(L"Raw log processing"));
}

void AppMainFrame::logFileNameSetup()
{
    // Never shown in a menu: it only leaves its trace.
    traceFrame("logFileNameSetup");
}

void AppMainFrame::ethernetDiagnostics()
{
    notAvailableYet(translate(L"Ethernet diagnostics"));
}

void AppMainFrame::engineHistoryLog()
{
    notAvailableYet(translate(L"The ECU engine history log"));
}

void AppMainFrame::eraseEnhancedEcuLogSetup()
{
    notAvailableYet(translate(L"ECU log setup"));
}

void AppMainFrame::updateLoggerRTC()
{
    notAvailableYet(translate(L"Logger communication"));
}

// ---- data ----

void AppMainFrame::configureMarkers()
{
    notAvailableYet(translate(L"Marker configuration"));
}

void AppMainFrame::onConfigDistanceChannel()
{
    notAvailableYet(translate(L"Distance channel setup"));
}

void AppMainFrame::configureTrack()
{
    notAvailableYet(translate(L"Track setup"));
}

void AppMainFrame::loadTrack()
{
    notAvailableYet(translate(L"Track loading"));
}

void AppMainFrame::saveTrack()
{
    notAvailableYet(translate(L"Track saving"));
}

void AppMainFrame::exportKmlData()
{
    notAvailableYet(translate(L"KML export"));
}

void AppMainFrame::trimLog()
{
    notAvailableYet(translate(L"Log trimming"));
}

// ---- playback ----

void AppMainFrame::playbackStartStop()
{
    notAvailableYet(translate(L"Playback"));
}

void AppMainFrame::playbackRewind()
{
    notAvailableYet(translate(L"Playback"));
}

void AppMainFrame::setPlaybackLoop(bool checked)
{
    UserSettings& settings = UserSettings::instance();
    if (settings.playbackLoop == checked)
        return;
    settings.playbackLoop = checked;
    saveUserSettingsAfterChange();
}

void AppMainFrame::onPlaybackRangeToolDropDown(bool /*checked*/, ActionEventArgs& args)
{
    if (!m_actions)
        return;
    MainFrameActions& a = *m_actions;
    if (args.flags & ActionEventArgs::kDropDownPart) {
        // The four range actions in a popup under the tool.
        quor::gui::wx::MenuPopup menu;
        for (Action* action : a.playbackRangeChoices())
            action->appendToMenu(menu);
        quor::gui::wx::ActionHandler::instance().processUpdate();
        wxPoint at = wxDefaultPosition;
        wxWindow* window = this;
        if (m_toolBar) {
            window = m_toolBar;
            const wxRect rect = m_toolBar->GetToolRect(a.playbackRangeTool.id());
            at = rect.GetBottomLeft();
        }
        window->PopupMenu(&menu, at);
        quor::gui::wx::ActionHandler::instance().removeMenu(&menu);
        return;
    }
    // The button steps to the next range: All, Main Layer, Selection, View, All.
    const std::array<Action*, 4> cycle = a.playbackRangeChoices();
    static const int kModes[4] = {-1, -4, -3, -5};
    int current = 0;
    for (int i = 0; i < 4; ++i) {
        if (cycle[i] == a.rangeActionOfMode(UserSettings::instance().playbackRange))
            current = i;
    }
    setPlaybackRange(kModes[(current + 1) % 4]);
    updateActionStates();
}

void AppMainFrame::onCustomPlaybackRate()
{
    notAvailableYet(translate(L"A custom playback rate"));
    // The check marks go back to the stored rate.
    setPlaybackRate(UserSettings::instance().playbackRate);
}

// ---- view ----

void AppMainFrame::toggleTimeDistance(bool checked, ActionEventArgs& /*args*/)
{
    const int32_t mode = checked ? 1 : 0;
    if (m_project && m_project->plotMode() != mode)
        m_project->setPlotMode(mode);
}

void AppMainFrame::toggleSnap(bool checked, ActionEventArgs& /*args*/)
{
    if (m_project && m_project->snapEnabled() != checked)
        m_project->setSnapEnabled(checked);
}

void AppMainFrame::setupSnap()
{
    notAvailableYet(translate(L"Snap setup"));
}

void AppMainFrame::centreToCursor()
{
    notAvailableYet(translate(L"Centring the views on the cursor"));
}

void AppMainFrame::displayNotes()
{
    notAvailableYet(translate(L"The notes view"));
}

void AppMainFrame::displayTaskMonitor()
{
    notAvailableYet(translate(L"The task monitor"));
}

void AppMainFrame::windowsDialog()
{
    notAvailableYet(translate(L"The tabs and windows list"));
}

void AppMainFrame::configureUserViews()
{
    notAvailableYet(translate(L"User view configuration"));
}

// ---- quick mode, configuration, theme ----

void AppMainFrame::toggleQuickMode(bool /*checked*/, ActionEventArgs& args)
{
    if (!isUserTrigger(args))
        return;
    notAvailableYet(translate(L"Switching quick mode"));
    // The trigger flipped the check mark: it goes back to the mode the program runs in.
    if (m_actions) {
        quor::SignalBlocker block(m_actions->quickModeEnable.signal());
        m_actions->quickModeEnable.setChecked(UserSettings::instance().quickModeEnabled);
    }
}

void AppMainFrame::toggleQuickModeDownloadReplace(bool checked, ActionEventArgs& /*args*/)
{
    UserSettings& settings = UserSettings::instance();
    if (settings.quickModeDownloadReplace == checked)
        return;
    settings.quickModeDownloadReplace = checked;
    saveUserSettingsAfterChange();
}

void AppMainFrame::resetQuickMode()
{
    notAvailableYet(translate(L"Resetting quick mode"));
}

void AppMainFrame::onProjectSetup()
{
    notAvailableYet(translate(L"Project setup"));
}

void AppMainFrame::displayPreferences()
{
    notAvailableYet(translate(L"The preferences dialog"));
}

void AppMainFrame::onActionConfig()
{
    notAvailableYet(translate(L"Keyboard shortcut configuration"));
}

void AppMainFrame::onConfigLayers()
{
    notAvailableYet(translate(L"Layer appearance"));
}

void AppMainFrame::toggleDarkTheme()
{
    notAvailableYet(translate(L"Switching the theme"));
}

// ---- help ----

void AppMainFrame::onHelp()
{
    notAvailableYet(translate(L"Help"));
}

void AppMainFrame::onAbout()
{
    notAvailableYet(translate(L"The about box"));
}

void AppMainFrame::onCheckForUpdate()
{
    notAvailableYet(translate(L"The update check"));
}

void AppMainFrame::onCheckForUpdateTest()
{
    notAvailableYet(translate(L"The update check"));
}

void AppMainFrame::onQuit()
{
    Close();
}

// ---- a log's submenu ----

void AppMainFrame::logMenuConfigureMarkers(const String& /*path*/)
{
    notAvailableYet(translate(L"Marker configuration"));
}

void AppMainFrame::logMenuShowNotes(const String& /*path*/)
{
    notAvailableYet(translate(L"Log notes"));
}

void AppMainFrame::logMenuReload(const String& /*path*/)
{
    notAvailableYet(translate(L"Reloading a log"));
}

void AppMainFrame::logMenuEditSetup(const String& /*path*/)
{
    notAvailableYet(translate(L"The logger setup editor"));
}

void AppMainFrame::logMenuExtractSetup(const String& /*path*/)
{
    notAvailableYet(translate(L"Setup extraction"));
}

void AppMainFrame::logMenuSave(const String& path)
{
    // The log is looked up again: it may have been closed since the menu was built.
    if (!m_project)
        return;
    const zel::LogFilePtr log = m_project->findLogFile(path);
    if (!log)
        return;
    traceFrame("logMenuSave", path);
    saveLogFileAs(*log, this);
}

void AppMainFrame::logMenuExplore(const String& /*path*/)
{
    notAvailableYet(translate(L"Showing a log in the file manager"));
}

void AppMainFrame::logMenuClearOffsets(const String& /*path*/)
{
    notAvailableYet(translate(L"Clearing log offsets"));
}
