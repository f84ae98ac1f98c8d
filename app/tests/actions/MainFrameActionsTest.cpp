// The main window's action table: ids, names and accelerators of the rows, the six ways a row reaches its handler,
// the playback rate and range rows, the tool rows and the recent-file labels.
#include "app/frame/MainFrameActions.h"

#include "app/Registrations.h"
#include "app/frame/AppMainFrame.h"
#include "app/settings/UserSettings.h"
#include "dock/AppPanel.h"
#include "gui/tests/support/GuiTestWindows.h"
#include "gui/wx/ActionHandler.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <set>

#include <wx/dialog.h>
#include <wx/textctrl.h>

using quor::String;
using quor::gui::wx::Action;
using quor::gui::wx::ActionEventArgs;
using quor::gui::wx::ActionHandler;

namespace actions_test {

// Every action of the table, in table order.
std::vector<Action*> allActions(MainFrameActions& a)
{
    std::vector<Action*> all;
    for (Action* action :
         {&a.fileNew, &a.fileOpen, &a.fileOpenLogAdd, &a.fileOpenLogReplace, &a.fileOpenLogInBlank, &a.fileOpenLogInNew,
          &a.openProjectTool, &a.openLogTool, &a.fileSave, &a.fileSaveAs, &a.fileSaveNewVersion, &a.fileLoadTemplate,
          &a.fileSaveTemplate, &a.fileImport, &a.fileExport, &a.fileExportKml, &a.fileTrim, &a.fileClose})
        all.push_back(action);
    for (Action& action : a.recentFiles)
        all.push_back(&action);
    for (Action& action : a.recentLogFiles)
        all.push_back(&action);
    for (Action* action : {&a.fileExit, &a.editSelectAll, &a.editSelectNone, &a.loggerSetupNew, &a.loggerSetupOpen,
                           &a.loggerSetupConvert})
        all.push_back(action);
    for (Action& action : a.recentSetupFiles)
        all.push_back(&action);
    for (Action* action : {&a.loggerSelectLogger,     &a.loggerDownloadLog,
                           &a.loggerDownloadSetup,    &a.loggerEraseLog,
                           &a.loggerClearZeroData,    &a.loggerQueueAutoZero,
                           &a.loggerUploadSetup,      &a.loggerUploadFirmware,
                           &a.loggerExtractSetup,     &a.loggerProcessRaw,
                           &a.loggerFileNameSetup,    &a.loggerEthernetDiagnostics,
                           &a.loggerEngineHistoryLog, &a.loggerEraseEnhancedEcuLogSetup,
                           &a.loggerUpdateRtc,        &a.dataMarkers,
                           &a.dataDistanceChannel,    &a.dataTrackSetup,
                           &a.dataTrackLoad,          &a.dataTrackSave,
                           &a.playbackStartStop,      &a.playbackRewind,
                           &a.playbackLoop,           &a.playbackRangeAll,
                           &a.playbackRangePrimary,   &a.playbackRangeSelection,
                           &a.playbackRangeView,      &a.playbackRangeTool,
                           &a.playbackRateCustom})
        all.push_back(action);
    for (Action& action : a.playbackRates)
        all.push_back(&action);
    for (Action* action :
         {&a.playbackCanTx, &a.playbackCanTxPlay, &a.viewTimeDistance, &a.viewSnapEnabled, &a.viewSnapSetup,
          &a.viewCentreGlobalCursor, &a.viewLayers, &a.viewProjectExplorer, &a.viewChannels, &a.viewProperties,
          &a.viewNotes, &a.viewTaskMonitor, &a.viewNext, &a.viewPrev})
        all.push_back(action);
    for (Action& action : a.viewTabs)
        all.push_back(&action);
    for (Action* action :
         {&a.viewReset,      &a.addTrace,           &a.addTraceOverview,  &a.addChannelValues, &a.addXYPlot,
          &a.addHistogram,   &a.addTimeReport,      &a.addChannelReport,  &a.addRawData,       &a.addTrack,
          &a.addVideoView,   &a.addDashboardView,   &a.addBarView,        &a.addBitView,       &a.addBitmapView,
          &a.addLabelView,   &a.addTacho,           &a.addNotesView,      &a.addNumberView,    &a.addRadarView,
          &a.addStatusLight, &a.addUserConfigure,   &a.layoutNewTab,      &a.layoutCloseAll,   &a.layoutFullscreen,
          &a.layoutWindows,  &a.layoutPrevTabGroup, &a.layoutNextTabGroup})
        all.push_back(action);
    for (Action& action : a.tabGroups)
        all.push_back(&action);
    for (Action* action : {&a.quickModeEnable,
                           &a.quickModeDownloadReplace,
                           &a.quickModeReset,
                           &a.settingsProjectSetup,
                           &a.settingsPreferences,
                           &a.settingsActions,
                           &a.settingsLayers,
                           &a.configureDarkMode,
                           &a.help,
                           &a.about,
                           &a.startPage,
                           &a.checkForUpdate,
                           &a.checkForUpdateTest,
                           &a.contextConfigure,
                           &a.contextAddMarker,
                           &a.contextEditPalette,
                           &a.contextZoomToSelection,
                           &a.contextZoomToMainLayer,
                           &a.contextZoomToAll,
                           &a.contextVerticalExpandAll,
                           &a.contextVerticalUnexpandAll,
                           &a.contextRenameView,
                           &a.contextTakeScreenShot})
        all.push_back(action);
    return all;
}

String acceleratorText(const Action& action)
{
    return action.hasAccelerator() ? String(action.accelerator().ToString()) : String();
}

// A view that counts the dispatched zoom commands and says whether it handled them.
class CountingPanel : public AppPanel {
public:
    explicit CountingPanel(wxWindow* parent) : AppPanel(parent, L"CountingPanel") {}
    void serialize(quor::Archive&) override {}
    bool onZoomToAllAction(bool) override
    {
        ++zooms;
        return true;
    }
    int zooms = 0;
};

// The user settings the tests change, restored at the end.
class PlaybackSettingsScope {
public:
    PlaybackSettingsScope()
        : m_rate(UserSettings::instance().playbackRate), m_range(UserSettings::instance().playbackRange),
          m_loop(UserSettings::instance().playbackLoop)
    {
    }
    ~PlaybackSettingsScope()
    {
        UserSettings& settings = UserSettings::instance();
        settings.playbackRate = m_rate;
        settings.playbackRange = m_range;
        settings.playbackLoop = m_loop;
    }
    PlaybackSettingsScope(const PlaybackSettingsScope&) = delete;
    PlaybackSettingsScope& operator=(const PlaybackSettingsScope&) = delete;

private:
    double m_rate;
    int32_t m_range;
    bool m_loop;
};

// Runs an action as a menu item does.
void chooseAction(Action& action)
{
    ActionEventArgs args(&action);
    ActionHandler::instance().invoke(args);
}

// The real main window, with its table, for the tests of the wiring.
class FrameFixture {
public:
    FrameFixture()
    {
        registerAppClasses();
        frame = new AppMainFrame;
    }
    ~FrameFixture()
    {
        frame->Destroy();
        quor::test::pumpFor(std::chrono::milliseconds(20));
    }
    FrameFixture(const FrameFixture&) = delete;
    FrameFixture& operator=(const FrameFixture&) = delete;

    MainFrameActions& actions() { return *frame->actions(); }

    AppMainFrame* frame = nullptr;
};

TEST(MainFrameActions, IdsNamesAndAcceleratorsFollowTheTable)
{
    MainFrameActions table(nullptr);
    const std::vector<Action*> all = allActions(table);
    EXPECT_EQ(all.size(), 180u);

    // Fresh ids never fall into the toolkit's stock range and grow in table order.
    int lastFresh = 0;
    std::set<int> ids;
    for (Action* action : all) {
        EXPECT_TRUE(ids.insert(action->id()).second) << action->id();
        if (action->id() >= wxID_LOWEST && action->id() <= wxID_HIGHEST)
            continue;
        EXPECT_GT(action->id(), lastFresh);
        lastFresh = action->id();
    }
    struct Stock {
        const Action* action;
        int id;
    };
    for (const Stock& stock : {Stock{&table.fileNew, 5002}, Stock{&table.fileOpen, 5000}, Stock{&table.fileSave, 5003},
                               Stock{&table.fileSaveAs, 5004}, Stock{&table.fileClose, 5001},
                               Stock{&table.fileExit, 5006}, Stock{&table.editSelectAll, 5037},
                               Stock{&table.viewProperties, 5041}, Stock{&table.help, 5009}, Stock{&table.about, 5014}})
        EXPECT_EQ(stock.action->id(), stock.id);

    // Stored names end in "_" except the numbered tab rows; rows without a name are never stored.
    std::set<String> names;
    for (Action* action : all) {
        if (action->name().empty())
            continue;
        EXPECT_TRUE(names.insert(action->name()).second) << action->name();
    }
    EXPECT_EQ(table.viewTabs[9].name(), L"view_tab_10");
    EXPECT_EQ(table.tabGroups[0].name(), L"layout_view_tabgroup_1");
    EXPECT_TRUE(table.openLogTool.name().empty());
    EXPECT_TRUE(table.recentFiles[3].name().empty());
    EXPECT_EQ(table.contextVerticalUnexpandAll.name(), L"context_vertical_unexp_all_");

    struct Keys {
        const Action* action;
        const wchar_t* accelerator;
        const wchar_t* defaultKey;
    };
    const Keys keys[] = {
        {&table.fileOpenLogAdd, L"Ctrl+O", L"Ctrl+O"},
        {&table.fileSaveNewVersion, L"Ctrl+Alt+S", L"Ctrl+Alt+S"},
        {&table.editSelectNone, L"Esc", L"Esc"},
        {&table.viewProjectExplorer, L"Alt+F7", L"Alt+F7"},
        {&table.settingsPreferences, L"Alt+F7", L"Alt+F7"},
        {&table.contextZoomToAll, L"A", L"A"},
        {&table.contextTakeScreenShot, L"", L""},
        // The numbered rows have current keys only: a scheme's reset leaves them without.
        {&table.viewTabs[0], L"Ctrl+1", L""},
        {&table.viewTabs[9], L"Ctrl+0", L""},
        {&table.tabGroups[9], L"Ctrl+Shift+0", L""},
    };
    // Keys compare in the toolkit's own text form.
    auto keyText = [](const wchar_t* text) {
        wxAcceleratorEntry entry;
        return *text && entry.FromString(text) ? String(entry.ToString()) : String();
    };
    for (const Keys& k : keys) {
        SCOPED_TRACE(k.action->plainLabel().ToStdString());
        EXPECT_EQ(acceleratorText(*k.action), keyText(k.accelerator));
        const wxAcceleratorEntry& standard = k.action->defaultAccelerator();
        EXPECT_EQ(standard.GetKeyCode() ? String(standard.ToString()) : String(), keyText(k.defaultKey));
    }
    EXPECT_EQ(table.tabGroups[4].label(), L"View Tab Group 5");
    EXPECT_EQ(table.about.label(), L"&About Quor Telvio...\tShift-F1");
    EXPECT_EQ(table.help.help(), L"Help on using Quor Telvio");

    // Checkable rows, drop-down tools, and the tools' first choices.
    for (Action* action :
         {&table.playbackLoop, &table.playbackRangeView, &table.playbackRateCustom, &table.playbackRates[11],
          &table.viewTimeDistance, &table.viewSnapEnabled, &table.quickModeEnable, &table.quickModeDownloadReplace})
        EXPECT_TRUE(action->isCheckable()) << action->plainLabel();
    EXPECT_FALSE(table.viewTimeDistance.isChecked());
    EXPECT_TRUE(table.viewSnapEnabled.isChecked());
    for (Action* action : {&table.openLogTool, &table.openProjectTool, &table.playbackRangeTool})
        EXPECT_TRUE(action->hasDropDown());
    EXPECT_EQ(table.openLogTool.tag(), table.fileOpenLogAdd.id());
    EXPECT_EQ(table.playbackRangeTool.tag(), table.playbackRangeAll.id());
    EXPECT_EQ(table.recentLogFiles[7].tag(), 7);
    EXPECT_EQ(table.viewTabs[0].tag(), 1);
}

TEST(MainFrameActions, OnlyTheFirstTableIsRegistered)
{
    // A main window of an earlier test may still be on its way out with its table.
    MainFrameActions* const before = MainFrameActions::instance();
    {
        MainFrameActions first(nullptr);
        MainFrameActions* const registered = before ? before : &first;
        EXPECT_EQ(MainFrameActions::instance(), registered);
        {
            MainFrameActions second(nullptr);
            EXPECT_EQ(MainFrameActions::instance(), registered);
        }
        EXPECT_EQ(MainFrameActions::instance(), registered);
    }
    EXPECT_EQ(MainFrameActions::instance(), before);
}

TEST(MainFrameActions, ToolRowsTakeIconLabelAndIdOfTheirChoice)
{
    MainFrameActions table(nullptr);
    table.setOpenLogTool(&table.fileOpenLogInNew);
    EXPECT_EQ(table.openLogTool.label(), table.fileOpenLogInNew.label());
    EXPECT_EQ(table.openLogTool.tag(), table.fileOpenLogInNew.id());
    // The tool's own help and handler stay.
    EXPECT_EQ(table.openLogTool.help(), L"Open log file");
    table.setOpenLogTool(nullptr);
    EXPECT_EQ(table.openLogTool.tag(), table.fileOpenLogInNew.id());

    table.setPlaybackRangeTool(table.rangeActionOfMode(-3));
    EXPECT_EQ(table.playbackRangeTool.label(), L"Playback: Loop Selection");
    EXPECT_EQ(table.rangeActionOfMode(-2), nullptr);
}

TEST(MainFrameActions, RecentLabelsNumberTheFirstTenEntries)
{
    MainFrameActions table(nullptr);
    table.recentFiles[5].setLabel(L"kept");
    std::vector<String> three = {L"/a/one.zelp", L"", L"/b/three.zelp"};
    MainFrameActions::labelRecentArray(table.recentFiles, three);
    EXPECT_EQ(table.recentFiles[0].label(), L"&1 /a/one.zelp");
    EXPECT_EQ(table.recentFiles[1].label(), L"");
    EXPECT_EQ(table.recentFiles[2].label(), L"&3 /b/three.zelp");
    // Entries past the list keep their label.
    EXPECT_EQ(table.recentFiles[5].label(), L"kept");

    std::vector<String> twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.push_back(String::Format(L"/logs/%d.qlo", i));
    MainFrameActions::labelRecentArray(table.recentLogFiles, twelve);
    EXPECT_EQ(table.recentLogFiles[9].label(), L"&10 /logs/10.qlo");
}

TEST(MainFrameActions, BindingAgainLeavesOneHandler)
{
    FrameFixture fixture;
    PlaybackSettingsScope keep;
    Action action;
    action.setCheckable();
    int other = 0;
    action.signal().connect([&other](bool, ActionEventArgs&) { ++other; });
    initAction(action, fixture.frame, L"4", L"", quor::gui::wx::Icon(), SetPlaybackRate{fixture.frame, 4});
    initAction(action, fixture.frame, L"8", L"", quor::gui::wx::Icon(), SetPlaybackRate{fixture.frame, 8});
    chooseAction(action);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(UserSettings::instance().playbackRate, 8);
    EXPECT_EQ(action.label(), L"8");
}

TEST(MainFrameActions, PlaybackRatesCheckOneRowOrCustom)
{
    FrameFixture fixture;
    PlaybackSettingsScope keep;
    MainFrameActions& a = fixture.actions();
    struct Case {
        double rate;
        int checkedRow; // -1: "Custom..."
    };
    for (const Case c : {Case{3, -1}, Case{0.0625, 0}, Case{128, 11}, Case{1, 4}}) {
        fixture.frame->setPlaybackRate(c.rate);
        EXPECT_EQ(UserSettings::instance().playbackRate, c.rate);
        for (int i = 0; i < MainFrameActions::kRateCount; ++i)
            EXPECT_EQ(a.playbackRates[i].isChecked(), i == c.checkedRow) << c.rate << " row " << i;
        EXPECT_EQ(a.playbackRateCustom.isChecked(), c.checkedRow == -1) << c.rate;
    }

    // Choosing a rate sets it; choosing the checked row again clears the mark and keeps the rate.
    chooseAction(a.playbackRates[7]);
    EXPECT_EQ(UserSettings::instance().playbackRate, 8);
    EXPECT_TRUE(a.playbackRates[7].isChecked());
    EXPECT_FALSE(a.playbackRates[4].isChecked());
    chooseAction(a.playbackRates[7]);
    EXPECT_FALSE(a.playbackRates[7].isChecked());
    EXPECT_EQ(UserSettings::instance().playbackRate, 8);
    // Unchecking from code never changes the rate; neither does checking "Custom..." from code open anything.
    a.playbackRates[7].setChecked(true);
    a.playbackRates[7].setChecked(false);
    EXPECT_EQ(UserSettings::instance().playbackRate, 8);
}

TEST(MainFrameActions, RangeAndLoopRowsFollowTheSettings)
{
    FrameFixture fixture;
    PlaybackSettingsScope keep;
    MainFrameActions& a = fixture.actions();
    UserSettings::instance().playbackRange = -1;
    fixture.frame->updateActionStates();
    EXPECT_TRUE(a.playbackRangeAll.isChecked());

    // The user's choice sets the range; the update that unchecks the old row does not set it back.
    chooseAction(a.playbackRangeView);
    EXPECT_EQ(UserSettings::instance().playbackRange, -5);
    fixture.frame->updateActionStates();
    EXPECT_EQ(UserSettings::instance().playbackRange, -5);
    EXPECT_FALSE(a.playbackRangeAll.isChecked());
    EXPECT_TRUE(a.playbackRangeView.isChecked());
    EXPECT_EQ(a.playbackRangeTool.tag(), a.playbackRangeView.id());

    // The range tool's button steps on: View -> All -> Main Layer.
    ActionEventArgs button(&a.playbackRangeTool);
    fixture.frame->onPlaybackRangeToolDropDown(false, button);
    EXPECT_EQ(UserSettings::instance().playbackRange, -1);
    fixture.frame->onPlaybackRangeToolDropDown(false, button);
    EXPECT_EQ(UserSettings::instance().playbackRange, -4);
    EXPECT_TRUE(a.playbackRangePrimary.isChecked());

    const bool loop = UserSettings::instance().playbackLoop;
    chooseAction(a.playbackLoop);
    EXPECT_EQ(UserSettings::instance().playbackLoop, !loop);
    fixture.frame->updateActionStates();
    EXPECT_EQ(a.playbackLoop.isChecked(), !loop);
}

TEST(MainFrameActions, ViewCommandsGoToTheFocusedPanelOnly)
{
    FrameFixture fixture;
    quor::test::DisplayInputLock inputTurn;
    ASSERT_TRUE(quor::test::showWithPointer(*fixture.frame));
    MainFrameActions& a = fixture.actions();

    auto* panel = new CountingPanel(fixture.frame);
    panel->SetSize(0, 0, 100, 100);
    ASSERT_TRUE(quor::test::focusWindow(panel));
    ActionEventArgs inPanel(&a.contextZoomToAll);
    a.contextZoomToAll.trigger(inPanel);
    EXPECT_TRUE(inPanel.handled);
    EXPECT_EQ(panel->zooms, 1);
    // A command the panel does not take travels on; rename and screen shot are taken by every panel.
    ActionEventArgs marker(&a.contextAddMarker);
    a.contextAddMarker.trigger(marker);
    EXPECT_FALSE(marker.handled);

    // A dialog of the frame holds the focus: no panel, nothing handled.
    {
        wxDialog dialog(fixture.frame, wxID_ANY, L"dialog");
        auto* field = new wxTextCtrl(&dialog, wxID_ANY);
        dialog.Show();
        if (quor::test::focusWindow(field)) {
            ActionEventArgs inDialog(&a.contextZoomToAll);
            inDialog.handled = true;
            a.contextZoomToAll.trigger(inDialog);
            EXPECT_FALSE(inDialog.handled);
            EXPECT_EQ(panel->zooms, 1);
        }
    }

    // A panel floating in a window of its own is still found.
    auto* floating = new wxFrame(fixture.frame, wxID_ANY, L"floating");
    auto* floatingPanel = new CountingPanel(floating);
    ASSERT_TRUE(quor::test::showWithPointer(*floating));
    ASSERT_TRUE(quor::test::focusWindow(floatingPanel));
    ActionEventArgs floated(&a.contextZoomToAll);
    a.contextZoomToAll.trigger(floated);
    EXPECT_TRUE(floated.handled);
    EXPECT_EQ(floatingPanel->zooms, 1);
    floating->Destroy();
}

} // namespace actions_test
