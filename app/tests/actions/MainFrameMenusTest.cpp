// The main window's menus and toolbar in both modes, commands arriving as menu, tool and key events, the enable
// rules, and the web link that blends into the toolbar.
#include "app/Registrations.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainFrameActions.h"
#include "app/project/AppProject.h"
#include "app/settings/RecentFileList.h"
#include "app/settings/UserSettings.h"
#include "core/io/PathText.h"
#include "dock/AppPanel.h"
#include "dock/MainDocumentPanel.h"
#include "gui/tests/support/GuiTestWindows.h"
#include "gui/tests/support/ThemeScope.h"
#include "gui/wx/ActionHandler.h"
#include "gui/wx/AuiToolBar.h"
#include "gui/wx/MenuPopup.h"
#include "tools/demolog/DemoLog.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

using quor::String;
using quor::gui::wx::Action;
using quor::gui::wx::ActionEventArgs;
using quor::gui::wx::ActionHandler;
using quor::gui::wx::MenuPopup;

namespace menus_test {

// The items of a menu as text: labels before any tab, "-" for a separator, "[label]" for a submenu.
std::vector<String> itemTexts(wxMenu& menu)
{
    std::vector<String> texts;
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator())
            texts.emplace_back(L"-");
        else if (item->GetSubMenu())
            texts.push_back(L"[" + item->GetItemLabel() + L"]");
        else
            texts.push_back(item->GetItemLabel().BeforeFirst(L'\t'));
    }
    return texts;
}

// Answers every modal dialog with Cancel and keeps the messages of the message boxes.
class DialogRecorder : public wxModalDialogHook {
public:
    DialogRecorder() { Register(); }
    ~DialogRecorder() override { Unregister(); }

    int Enter(wxDialog* dialog) override
    {
        ++shown;
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            messages.push_back(box->GetMessage());
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

    int shown = 0;
    std::vector<String> messages;
};

// Quick mode as the user settings hold it while the scope lives.
class QuickModeScope {
public:
    explicit QuickModeScope(bool on) : m_kept(UserSettings::instance().quickModeEnabled)
    {
        UserSettings::instance().quickModeEnabled = on;
    }
    ~QuickModeScope() { UserSettings::instance().quickModeEnabled = m_kept; }
    QuickModeScope(const QuickModeScope&) = delete;
    QuickModeScope& operator=(const QuickModeScope&) = delete;

private:
    bool m_kept;
};

// The real main window with its menus and toolbar, destroyed with the fixture.
class MainWindow {
public:
    MainWindow()
    {
        registerAppClasses();
        frame = new AppMainFrame;
        guard = quor::GuardedPtr<AppMainFrame>(frame);
        ActionHandler::instance().processUpdate();
    }
    ~MainWindow()
    {
        if (guard.isAlive())
            frame->Destroy();
        quor::test::pumpFor(std::chrono::milliseconds(20));
    }
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    MainFrameActions& actions() { return *frame->actions(); }
    MenuPopup& menu(int index) { return *frame->menu(index); }
    std::vector<int> toolIds()
    {
        std::vector<int> ids;
        quor::gui::wx::AuiToolBar* bar = frame->toolBar();
        for (size_t i = 0; i < bar->GetToolCount(); ++i)
            ids.push_back(bar->FindToolByIndex(static_cast<int>(i))->GetId());
        return ids;
    }

    AppMainFrame* frame = nullptr;
    quor::GuardedPtr<AppMainFrame> guard{nullptr};
};

constexpr int kFileMenu = 0;
constexpr int kDataMenu = 3;
constexpr int kQuickModeMenu = 8;
constexpr int kConfigureMenu = 9;
constexpr int kHelpMenu = 10;

TEST(MainFrameMenus, MenusAndToolbarOfBothModes)
{
    unsetenv("ZEL_UPDATES_TESTING_URL");
    struct Mode {
        bool quick;
        std::vector<String> file;
        std::vector<String> configure;
        std::vector<String> quickMenu;
        const wchar_t* addLabel;
    };
    const Mode modes[] = {
        {false,
         {L"&New Project...", L"[Open]", L"-", L"[Recent Projects]", L"[Recent Log Files]", L"-", L"&Save Project",
          L"Save Project &As...", L"Save New &Version", L"-", L"Load Template...", L"Save &Template...", L"-",
          L"[Export...]", L"-", L"&Close Project", L"-", L"E&xit"},
         {L"&Layer Appearance...", L"&Project Setup...", L"-", L"&Preferences...", L"Keyboard &Shortcuts...",
          L"Toggle Dark Theme"},
         {L"&Enable Quick Mode", L"&Log Download Closes All Files"},
         L"Open Log (&Add To Project)..."},
        {true,
         {L"Open Log (&Add To Session)...", L"Open Log (&Replace In Session)...", L"-", L"[Recent Log Files]", L"-",
          L"Load Template...", L"Save &Template...", L"-", L"[Export...]", L"-", L"E&xit"},
         {L"&Layer Appearance...", L"-", L"&Preferences...", L"Keyboard &Shortcuts...", L"Toggle Dark Theme"},
         {L"&Enable Quick Mode", L"&Log Download Closes All Files", L"Reset Quick Mode"},
         L"Open Log (&Add To Session)..."},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.quick ? "quick mode" : "project mode");
        QuickModeScope quick(mode.quick);
        MainWindow window;
        MainFrameActions& a = window.actions();
        EXPECT_EQ(itemTexts(window.menu(kFileMenu)), mode.file);
        EXPECT_EQ(itemTexts(window.menu(kConfigureMenu)), mode.configure);
        EXPECT_EQ(itemTexts(window.menu(kQuickModeMenu)), mode.quickMenu);
        EXPECT_EQ(itemTexts(window.menu(kHelpMenu)),
                  (std::vector<String>{L"&Help...", L"&About Quor Telvio...", L"&Start Page...", L"-",
                                       L"Check for &Update"}));
        EXPECT_EQ(window.frame->openSubMenu() != nullptr, !mode.quick);
        EXPECT_EQ(window.frame->recentProjectsMenu() != nullptr, !mode.quick);
        ASSERT_NE(window.frame->recentLogFilesMenu(), nullptr);
        // Relabelling keeps the accelerator, which the menu item shows.
        EXPECT_EQ(a.fileOpenLogAdd.label().BeforeFirst(L'\t'), String(mode.addLabel));
        EXPECT_EQ(a.fileOpenLogAdd.accelerator().ToString(), L"Ctrl+O");
        wxMenuItem* addItem = window.frame->themedMenuBar()->FindItem(a.fileOpenLogAdd.id());
        ASSERT_NE(addItem, nullptr);
        EXPECT_TRUE(addItem->GetItemLabel().EndsWith(L"\tCtrl+O")) << addItem->GetItemLabel();

        std::vector<int> tools = window.toolIds();
        const std::vector<int> head =
            mode.quick ? std::vector<int>{a.fileOpenLogAdd.id(), a.fileOpenLogReplace.id()}
                       : std::vector<int>{a.fileNew.id(), a.openProjectTool.id(), a.openLogTool.id(), a.fileSave.id()};
        ASSERT_GT(tools.size(), head.size());
        EXPECT_EQ(std::vector<int>(tools.begin(), tools.begin() + static_cast<long>(head.size())), head);
        std::vector<int> tail(tools.begin() + static_cast<long>(head.size()), tools.end());
        const std::vector<int> rest = {a.loggerDownloadLog.id(), a.viewTimeDistance.id(), a.viewSnapEnabled.id(),
                                       a.playbackStartStop.id(), a.playbackRewind.id(),   a.playbackLoop.id(),
                                       a.playbackRangeTool.id(), a.layoutWindows.id()};
        // Separators, spacer and the web link are no actions: only the tools of actions are compared.
        std::vector<int> actionTools;
        for (int id : tail) {
            if (ActionHandler::instance().findAction(id))
                actionTools.push_back(id);
        }
        EXPECT_EQ(actionTools, rest);
        // The web link sits last, after a stretch spacer.
        ASSERT_NE(window.frame->webLink(), nullptr);
        EXPECT_EQ(tools.back(), window.frame->webLink()->GetId());
    }
}

TEST(MainFrameMenus, ModeDependentItemsFollowRebuilds)
{
    QuickModeScope quick(false);
    MainWindow window;
    EXPECT_EQ(window.menu(kQuickModeMenu).GetMenuItemCount(), 2u);
    UserSettings::instance().quickModeEnabled = true;
    window.frame->rebuildModeMenus();
    EXPECT_EQ(itemTexts(window.menu(kQuickModeMenu)).back(), L"Reset Quick Mode");
    EXPECT_EQ(window.frame->openSubMenu(), nullptr);
    EXPECT_EQ(window.toolIds().front(), window.actions().fileOpenLogAdd.id());
    UserSettings::instance().quickModeEnabled = false;
    window.frame->rebuildModeMenus();
    EXPECT_EQ(window.menu(kQuickModeMenu).GetMenuItemCount(), 2u);
    EXPECT_EQ(window.toolIds().front(), window.actions().fileNew.id());
    // The web link survives the rebuilds: one control, still last.
    EXPECT_EQ(window.toolIds().back(), window.frame->webLink()->GetId());

    // The test entry of the Help menu exists only while its variable is set and not empty.
    for (const char* value : {"", "https://updates.test/"}) {
        setenv("ZEL_UPDATES_TESTING_URL", value, 1);
        MainWindow other;
        EXPECT_EQ(itemTexts(other.menu(kHelpMenu)).back() == L"Check for Update (&Test)", *value != 0) << value;
    }
    unsetenv("ZEL_UPDATES_TESTING_URL");
}

TEST(MainFrameMenus, RecentMenusShowTheListedEntries)
{
    QuickModeScope quick(false);
    UserSettings& settings = UserSettings::instance();
    // Three setups in a list file of their own, which the user's setup list then reads.
    const std::filesystem::path folder = quor::test::makeTempFolder("recent");
    const String file = String(folder.string()) + L"/recent_setup_files.xml";
    {
        quor::RecentFileList writer;
        writer.setPath(file);
        for (const wchar_t* path : {L"/s/c.zes", L"/s/b.zes", L"/s/a.zes"})
            writer.add(path);
    }
    quor::RecentFileList& setups = settings.registerRecentFileList(L"setup", file);
    MainWindow window;
    window.frame->updateRecentFileMenus();
    ASSERT_NE(window.frame->recentSetupFilesMenu(), nullptr);
    EXPECT_EQ(itemTexts(*window.frame->recentSetupFilesMenu()),
              (std::vector<String>{L"&1 /s/a.zes", L"&2 /s/b.zes", L"&3 /s/c.zes"}));
    EXPECT_EQ(window.actions().recentSetupFiles[2].tag(), 2);
    EXPECT_EQ(setups.count(), 3);
}

TEST(MainFrameMenus, MenuItemsAfterAnAnchorAreRemoved)
{
    MenuPopup menu;
    wxMenuItem* first = menu.append(L"first", [] {});
    wxMenuItem* anchor = menu.appendSeparator();
    menu.append(L"second", [] {});
    wxMenuItem* last = menu.append(L"third", [] {});
    MenuPopup other;
    wxMenuItem* foreign = other.append(L"elsewhere", [] {});

    for (const wxMenuItem* keep : std::vector<const wxMenuItem*>{nullptr, foreign, last}) {
        menu.removeItemsAfter(keep);
        EXPECT_EQ(menu.GetMenuItemCount(), 4u);
    }
    menu.removeItemsAfter(anchor);
    EXPECT_EQ(itemTexts(menu), (std::vector<String>{L"first", L"-"}));
    menu.removeItemsAfter(first);
    EXPECT_EQ(itemTexts(menu), (std::vector<String>{L"first"}));
    menu.clear();
    EXPECT_EQ(menu.GetMenuItemCount(), 0u);
}

TEST(MainFrameMenus, CommandsArriveByMenuToolAndKey)
{
    QuickModeScope quick(false);
    MainWindow window;
    MainFrameActions& a = window.actions();
    quor::test::DisplayInputLock inputTurn;
    ASSERT_TRUE(quor::test::showWithPointer(*window.frame));
    ActionHandler::instance().processUpdate();

    // A menu command of a stand-in says that its feature comes later.
    {
        DialogRecorder dialogs;
        wxCommandEvent command(wxEVT_MENU, a.loggerSelectLogger.id());
        command.SetEventObject(&window.menu(2));
        window.frame->ProcessWindowEvent(command);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0], L"Logger communication is not available yet.");
    }
    // A press on a tool.
    {
        DialogRecorder dialogs;
        wxAuiToolBarEvent press(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, a.playbackStartStop.id());
        press.SetEventObject(window.frame->toolBar());
        window.frame->toolBar()->ProcessWindowEvent(press);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0], L"Playback is not available yet.");
    }
    // Ctrl-O from the keyboard runs the add command (whose browser is cancelled here).
    {
        DialogRecorder dialogs;
        int ran = -1;
        auto connection = ActionHandler::instance().notification.connect(
            [&ran](ActionEventArgs& args) { ran = args.action ? args.action->id() : -1; });
        auto* target = new wxPanel(window.frame, wxID_ANY, wxPoint(0, 0), wxSize(60, 40));
        ASSERT_TRUE(quor::test::focusWindow(target));
        wxUIActionSimulator input;
        input.Char('o', wxMOD_CONTROL);
        EXPECT_TRUE(quor::test::pumpUntil([&] { return ran != -1; }, std::chrono::milliseconds(3000)));
        quor::test::pumpFor(std::chrono::milliseconds(100));
        EXPECT_EQ(ran, a.fileOpenLogAdd.id());
        quor::SignalConnection(connection).disconnect();
    }
    // E&xit closes the window.
    quor::GuardedPtr<AppMainFrame> alive(window.frame);
    wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
    exit.SetEventObject(&window.menu(kFileMenu));
    window.frame->ProcessWindowEvent(exit);
    EXPECT_TRUE(quor::test::destroyedSoon(alive));
}

// A view with a text field: "a" typed into the field is typing, "a" on the view zooms.
class ZoomingPanel : public AppPanel {
public:
    ZoomingPanel(wxWindow* parent, bool withField) : AppPanel(parent, L"ZoomingPanel")
    {
        if (withField)
            field = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxPoint(0, 0), wxSize(120, -1));
    }
    void serialize(quor::Archive&) override {}
    bool onZoomToAllAction(bool) override
    {
        ++zooms;
        return true;
    }
    wxTextCtrl* field = nullptr;
    int zooms = 0;
};

TEST(MainFrameMenus, PlainKeysGiveWayToTyping)
{
    MainWindow window;
    quor::test::DisplayInputLock inputTurn;
    ASSERT_TRUE(quor::test::showWithPointer(*window.frame));
    ActionHandler::instance().processUpdate();
    auto* panel = new ZoomingPanel(window.frame, true);
    panel->SetSize(0, 0, 200, 100);
    // A panel without a field takes the focus itself (one with children hands it on to them).
    auto* plain = new ZoomingPanel(window.frame, false);
    plain->SetSize(0, 100, 200, 100);

    ASSERT_TRUE(quor::test::focusWindow(panel->field));
    wxUIActionSimulator input;
    input.Char('a');
    EXPECT_TRUE(
        quor::test::pumpUntil([&] { return panel->field->GetValue() == L"a"; }, std::chrono::milliseconds(2000)));
    EXPECT_EQ(panel->zooms, 0);

    ASSERT_TRUE(quor::test::focusWindow(plain));
    input.Char('a');
    EXPECT_TRUE(quor::test::pumpUntil([&] { return plain->zooms == 1; }, std::chrono::milliseconds(2000)));
    EXPECT_EQ(panel->field->GetValue(), L"a");
}

TEST(MainFrameMenus, EnableRulesWithoutProject)
{
    QuickModeScope quick(false);
    MainWindow window;
    MainFrameActions& a = window.actions();
    if (window.frame->project())
        GTEST_SKIP() << "the window starts with a project";
    window.frame->updateActionStates();
    struct Rule {
        const Action* action;
        bool enabled;
    };
    for (const Rule& rule :
         {Rule{&a.fileOpen, true}, Rule{&a.fileSave, false}, Rule{&a.fileSaveAs, false},
          Rule{&a.fileSaveNewVersion, false}, Rule{&a.fileSaveTemplate, false}, Rule{&a.fileExportKml, false},
          Rule{&a.fileTrim, false}, Rule{&a.editSelectAll, false}, Rule{&a.editSelectNone, false}})
        EXPECT_EQ(rule.action->isEnabled(), rule.enabled) << rule.action->plainLabel();
    UserSettings::instance().quickModeEnabled = true;
    window.frame->updateActionStates();
    EXPECT_FALSE(a.fileOpen.isEnabled());
}

// A loaded log gets a submenu of eight commands after the Data menu's fixed part; the global layer gets none, and a
// closed log loses its submenu. "Save Log As..." saves the log under the name chosen.
TEST(MainFrameMenus, EachLoadedLogHasASubmenuInTheDataMenu)
{
    namespace fs = std::filesystem;
    QuickModeScope quick(false);
    const fs::path folder = quor::test::makeTempFolder("logmenus");
    const fs::path first = folder / "first run.qlo";
    const fs::path second = folder / "second.qlo";
    zel::demo::writeDemoLog(first);
    zel::demo::writeDemoLog(second);
    MainWindow window;
    if (!window.frame->project())
        window.frame->newProject();
    AppProject* project = window.frame->project();
    ASSERT_NE(project, nullptr);
    const String firstPath = quor::fromOsPath(first.string().c_str());
    const String secondPath = quor::fromOsPath(second.string().c_str());
    ASSERT_TRUE(window.frame->openLogFile(firstPath));
    ASSERT_TRUE(window.frame->openLogFile(secondPath));
    ASSERT_TRUE(quor::test::pumpUntil([&] {
        return project->logFileCount() == 2 && project->logFileAt(0)->isLoaded() && project->logFileAt(1)->isLoaded();
    }));
    window.frame->updateLogFileMenus();

    MenuPopup& data = window.menu(kDataMenu);
    const int anchor = data.GetMenuItems().IndexOf(window.frame->dataMenuAnchor());
    ASSERT_NE(anchor, wxNOT_FOUND);
    ASSERT_EQ(data.GetMenuItemCount(), static_cast<size_t>(anchor) + 3);
    wxMenuItem* firstItem = data.FindItemByPosition(static_cast<size_t>(anchor) + 1);
    EXPECT_EQ(firstItem->GetItemLabel(), L"first run.qlo");
    EXPECT_EQ(firstItem->GetHelp(), firstPath);
    ASSERT_NE(firstItem->GetSubMenu(), nullptr);
    EXPECT_EQ(
        itemTexts(*firstItem->GetSubMenu()),
        (std::vector<String>{L"Log Markers", L"Log Notes", L"-", L"Reload", L"Edit Setup", L"Extract Setup to File...",
                             L"Save Log As...", L"Explore...", L"Clear all offsets"}));

    // "Save Log As..." of the second log asks for the name and hands it to the log, whose format answers that it
    // cannot be saved yet.
    wxMenuItem* secondItem = data.FindItemByPosition(static_cast<size_t>(anchor) + 2);
    auto* saveItem = dynamic_cast<quor::gui::wx::MenuItem*>(secondItem->GetSubMenu()->FindItemByPosition(6));
    ASSERT_NE(saveItem, nullptr);
    const fs::path copy = folder / "copy.qlo";
    wxTEST_DIALOG(saveItem->function()(), wxExpectModal<wxFileDialog>(copy.string()),
                  wxExpectModal<wxMessageDialog>(wxID_OK).Describe("the format's answer"));

    // Closing a log takes its submenu away at the next rebuild.
    project->closeLog(project->findLogFile(firstPath).get());
    window.frame->updateLogFileMenus();
    ASSERT_EQ(data.GetMenuItemCount(), static_cast<size_t>(anchor) + 2);
    EXPECT_EQ(data.FindItemByPosition(static_cast<size_t>(anchor) + 1)->GetItemLabel(),
              wxFileName(project->logFileAt(0)->filePath()).GetFullName());
}

// The link's own drawing against the toolbar's: around the text the link shows exactly what the toolbar paints
// beside it, in the light and the dark appearance.
TEST(MainFrameMenus, WebLinkBlendsIntoTheToolbar)
{
    for (int theme : {0, 1}) {
        SCOPED_TRACE(theme ? "dark" : "light");
        quor::test::ThemeScope appearance(theme);
        MainWindow window;
        window.frame->SetSize(1000, 400);
        window.frame->Show();
        window.frame->Layout();
        quor::test::pumpFor(std::chrono::milliseconds(50));
        quor::gui::wx::AuiToolBar* bar = window.frame->toolBar();
        ToolBarWebLink* link = window.frame->webLink();
        ASSERT_NE(link, nullptr);

        const wxSize barSize = bar->GetClientSize();
        wxBitmap barPicture(barSize, 24);
        {
            wxMemoryDC dc(barPicture);
            bar->draw(dc);
        }
        const wxSize linkSize = link->GetClientSize();
        ASSERT_GT(linkSize.x, 0);
        wxBitmap linkPicture(linkSize, 24);
        {
            wxMemoryDC dc(linkPicture);
            dc.SetBackground(*wxRED_BRUSH);
            dc.Clear();
            link->draw(dc);
        }
        wxImage(barPicture.ConvertToImage())
            .SaveFile(String::Format(L"/work/shots/a19-toolbar-%s.png", theme ? L"dark" : L"light"), wxBITMAP_TYPE_PNG);
        const wxPoint at = link->GetPosition();
        ASSERT_GT(at.x, 0);

        // The column left of the link is the toolbar's background, and so is the link's first column; the
        // rows above and below the text likewise.
        const wxImage barImage = barPicture.ConvertToImage();
        const wxImage linkImage = linkPicture.ConvertToImage();
        int compared = 0;
        for (int y = 0; y < linkSize.y && at.y + y < barSize.y; ++y) {
            const int bx = at.x - 1;
            const int by = at.y + y;
            const wxColour beside(barImage.GetRed(bx, by), barImage.GetGreen(bx, by), barImage.GetBlue(bx, by));
            for (int x : {0, linkSize.x - 1}) {
                const wxColour edge(linkImage.GetRed(x, y), linkImage.GetGreen(x, y), linkImage.GetBlue(x, y));
                EXPECT_EQ(edge.GetRGB(), beside.GetRGB()) << "row " << y << " column " << x;
            }
            ++compared;
        }
        EXPECT_GT(compared, 5);
        // The text itself is drawn: some pixel differs from the background.
        bool text = false;
        for (int x = 0; x < linkSize.x && !text; ++x) {
            const int y = linkSize.y / 2;
            text =
                linkImage.GetRed(x, y) != linkImage.GetRed(0, y) || linkImage.GetBlue(x, y) != linkImage.GetBlue(0, y);
        }
        EXPECT_TRUE(text);
    }
}

} // namespace menus_test
