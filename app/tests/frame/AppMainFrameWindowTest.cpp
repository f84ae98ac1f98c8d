// The main window's own state: title and modified flag, the count of nested modal dialogs, docked tool panels, the
// workspace reset, full screen, tab commands, and the placement of windows over others.
#include "app/frame/AppMainFrame.h"
#include "app/frame/WindowPlacement.h"

#include "app/Registrations.h"
#include "app/project/AppProject.h"
#include "app/settings/UserSettings.h"
#include "dock/AppPanel.h"
#include "dock/DockDocument.h"
#include "dock/DockedWindow.h"
#include "dock/MainDockPanelDocking.h"
#include "dock/MainDocumentPanel.h"
#include "gui/wx/Action.h"
#include "gui/wx/AuiToolBar.h"
#include "gui/wx/MessageBox.h"
#include "gui/wx/WindowUpdateLock.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/testing.h>

namespace {

// A tool panel of any kind, counting how many were made.
class FrameTestPanel : public AppPanel {
public:
    explicit FrameTestPanel(wxWindow* parent) : AppPanel(parent, L"FrameTestPanel") { ++s_made; }
    void serialize(quor::Archive&) override {}
    static int s_made;
};
int FrameTestPanel::s_made = 0;

// Registers a factory for every tool panel kind for the scope, and takes them away at its end.
struct ToolPanelFactories {
    ToolPanelFactories()
    {
        FrameTestPanel::s_made = 0;
        for (ToolPanelKind kind : kAll)
            AppMainFrame::setToolPanelFactory(kind, [](wxWindow* parent) { return new FrameTestPanel(parent); });
    }
    ~ToolPanelFactories()
    {
        for (ToolPanelKind kind : kAll)
            AppMainFrame::setToolPanelFactory(kind, nullptr);
    }
    static constexpr std::array<ToolPanelKind, 4> kAll = {ToolPanelKind::Channels, ToolPanelKind::ProjectExplorer,
                                                          ToolPanelKind::Layers, ToolPanelKind::Properties};
};

// A shown main window, destroyed at the end of the scope.
struct FrameFixture {
    FrameFixture()
    {
        registerAppClasses();
        frame = new AppMainFrame;
        frame->SetSize(1000, 700);
        frame->Show();
        quor::test::pumpFor(std::chrono::milliseconds(50));
    }
    ~FrameFixture() { delete frame; }
    void settleTitle()
    {
        EXPECT_TRUE(quor::test::pumpUntil([this] { return !frame->isTitleUpdatePending(); }));
    }
    AppMainFrame* frame = nullptr;
};

quor::String title(AppMainFrame* frame)
{
    return quor::String(frame->GetTitle().ToStdWstring());
}

// With TELVIO_SHOTS set, the frame's client area as the display shows it goes to that folder under the name.
void saveFrameShot(wxWindow* frame, const char* name)
{
    const char* folder = std::getenv("TELVIO_SHOTS");
    if (!folder || !*folder)
        return;
    frame->Refresh();
    frame->Update();
    quor::test::pumpFor(std::chrono::milliseconds(1000));
    // Read back from the screen, where the children have painted too.
    wxScreenDC screen;
    const wxRect rect(frame->ClientToScreen(wxPoint(0, 0)), frame->GetClientSize());
    wxBitmap shot(rect.GetSize(), 24);
    {
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    shot.ConvertToImage().SaveFile(std::string(folder) + "/" + name, wxBITMAP_TYPE_PNG);
}

bool isDockedIn(AppPanel* panel, MainDockPanelDocking* docking)
{
    DockComponent* component = panel ? panel->dockComponent() : nullptr;
    return component && component->mainDockPanel() == docking;
}

TEST(AppMainFrame, TitleShowsTheProjectItsModifiedMarkAndTheMode)
{
    FrameFixture fixture;
    AppMainFrame* frame = fixture.frame;
    const quor::String product = AppMainFrame::productTitle();
    EXPECT_EQ(product, L"Quor Telvio 4.2.55");
    fixture.settleTitle();
    if (!frame->project())
        frame->newProject();
    ASSERT_NE(frame->project(), nullptr);
    fixture.settleTitle();
    EXPECT_EQ(title(frame), L"Untitled - " + product);

    // Two changes queue one update; setting the flag to its value queues none.
    int titles = 0;
    frame->titleChanged.connect([&titles] { ++titles; });
    frame->setModified(true);
    EXPECT_TRUE(frame->isTitleUpdatePending());
    frame->setModified(true);
    fixture.settleTitle();
    EXPECT_EQ(titles, 1);
    EXPECT_EQ(title(frame), L"*Untitled [Modified] - " + product);
    frame->setModified(true);
    EXPECT_FALSE(frame->isTitleUpdatePending());

    frame->project()->setFilePath(L"/data/runs/day1.zelp");
    frame->updateTitle();
    EXPECT_EQ(title(frame), L"*day1.zelp [Modified] - " + product);
    frame->setModified(false);
    fixture.settleTitle();
    EXPECT_EQ(title(frame), L"day1.zelp - " + product);

    // Quick mode shows neither the project nor the mark.
    UserSettings& settings = UserSettings::instance();
    const bool quick = settings.quickModeEnabled;
    settings.quickModeEnabled = true;
    frame->setModified(true);
    fixture.settleTitle();
    EXPECT_EQ(title(frame), product);
    settings.quickModeEnabled = quick;
    frame->setModified(false);
}

TEST(AppMainFrame, MarkingModifiedIsIgnoredWhileSuppressedAndUntilTheQueuedEventsRan)
{
    FrameFixture fixture;
    AppMainFrame* frame = fixture.frame;
    frame->setModified(false);
    frame->suppressModified(true);
    frame->suppressModified(true);
    frame->setModified(true);
    frame->suppressModified(false);
    frame->setModified(true);
    EXPECT_FALSE(frame->isModified());
    frame->suppressModified(false);
    // Still ignored: what the suppressed work queued runs after this.
    frame->setModified(true);
    EXPECT_FALSE(frame->isModified());
    quor::test::pumpFor(std::chrono::milliseconds(20));
    frame->setModified(true);
    EXPECT_TRUE(frame->isModified());
    // Clearing is never suppressed.
    frame->suppressModified(true);
    frame->setModified(false);
    EXPECT_FALSE(frame->isModified());
    frame->suppressModified(false);
    quor::test::pumpFor(std::chrono::milliseconds(20));
}

TEST(AppMainFrame, WindowProcedureDepthIsOnePlusTheOpenModalDialogs)
{
    FrameFixture fixture;
    AppMainFrame* frame = fixture.frame;
    EXPECT_EQ(frame->windowProcedureDepth(), 1);

    int inOuter = 0;
    int inInner = 0;
    int afterInner = 0;
    wxDialog outer(frame, wxID_ANY, L"outer");
    outer.CallAfter([&] {
        inOuter = frame->windowProcedureDepth();
        wxDialog inner(&outer, wxID_ANY, L"inner");
        inner.CallAfter([&] {
            inInner = frame->windowProcedureDepth();
            inner.EndModal(wxID_OK);
        });
        inner.ShowModal();
        afterInner = frame->windowProcedureDepth();
        outer.EndModal(wxID_OK);
    });
    outer.ShowModal();
    EXPECT_EQ(inOuter, 2);
    EXPECT_EQ(inInner, 3);
    EXPECT_EQ(afterInner, 2);
    EXPECT_EQ(frame->windowProcedureDepth(), 1);

    // A box answered by the test hook without being shown leaves nothing counted.
    wxTEST_DIALOG(quor::gui::wx::msgbox::AppMessageBox(L"Question?", L"Caption", wxYES_NO | wxICON_QUESTION, frame),
                  wxExpectModal<wxMessageDialog>(wxID_NO).Optional(), wxExpectAny(wxID_NO).Optional());
    EXPECT_EQ(frame->windowProcedureDepth(), 1);
}

TEST(AppMainFrame, RedrawLockFreezesTheTopWindowOnceHoweverNested)
{
    FrameFixture fixture;
    AppMainFrame* frame = fixture.frame;
    {
        quor::gui::wx::WindowUpdateLock a(frame);
        EXPECT_TRUE(frame->IsFrozen());
        {
            quor::gui::wx::WindowUpdateLock b(frame);
            quor::gui::wx::WindowUpdateLock c(frame);
            EXPECT_EQ(quor::gui::wx::WindowUpdateLock::nesting(), 3);
        }
        EXPECT_TRUE(frame->IsFrozen());
    }
    EXPECT_FALSE(frame->IsFrozen());
    EXPECT_EQ(quor::gui::wx::WindowUpdateLock::nesting(), 0);
}

TEST(AppMainFrame, ToolPanelsAreSingleAndDockBesideTheirRelatedPanel)
{
    ToolPanelFactories factories;
    FrameFixture fixture;
    AppMainFrame* frame = fixture.frame;
    MainDockPanelDocking* docking = frame->dockingLayout();

    // The default workspace is the project explorer.
    AppPanel* explorer = AppMainFrame::toolPanel(ToolPanelKind::ProjectExplorer);
    ASSERT_NE(explorer, nullptr);
    EXPECT_TRUE(isDockedIn(explorer, docking));

    // Layers go above the docked explorer, in its column.
    AppPanel* layers = frame->displayToolPanel(ToolPanelKind::Layers);
    ASSERT_NE(layers, nullptr);
    EXPECT_TRUE(isDockedIn(layers, docking));
    frame->Layout();
    quor::test::pumpFor(std::chrono::milliseconds(50));
    const wxRect layersRect = layers->GetScreenRect();
    const wxRect explorerRect = explorer->GetScreenRect();
    EXPECT_LE(layersRect.GetBottom(), explorerRect.GetTop());
    EXPECT_NEAR(layersRect.x, explorerRect.x, 2);

    // Shown again, the one instance comes back.
    const int made = FrameTestPanel::s_made;
    EXPECT_EQ(frame->displayToolPanel(ToolPanelKind::Layers), layers);
    EXPECT_EQ(FrameTestPanel::s_made, made);

    // Properties go below the explorer; without create nothing is made.
    AppMainFrame::setToolPanelFactory(ToolPanelKind::Properties, nullptr);
    EXPECT_EQ(frame->showPropertiesPanel(false), nullptr);
    AppMainFrame::setToolPanelFactory(ToolPanelKind::Properties,
                                      [](wxWindow* parent) { return new FrameTestPanel(parent); });
    AppPanel* properties = frame->showPropertiesPanel(true);
    ASSERT_NE(properties, nullptr);
    frame->Layout();
    quor::test::pumpFor(std::chrono::milliseconds(50));
    EXPECT_GE(properties->GetScreenRect().GetTop(), explorer->GetScreenRect().GetBottom());
    EXPECT_EQ(frame->showPropertiesPanel(false), properties);
    frame->displayToolPanel(ToolPanelKind::Channels);
    saveFrameShot(frame, "f19-docked-panels.png");
}

TEST(AppMainFrame, ToolPanelWithoutFactoryIsNotAvailableYet)
{
    FrameFixture fixture;
    AppMainFrame* frame = fixture.frame;
    EXPECT_EQ(AppMainFrame::toolPanel(ToolPanelKind::Layers), nullptr);
    quor::gui::wx::msgbox::QuietScope quiet;
    wxTEST_DIALOG(EXPECT_EQ(frame->displayToolPanel(ToolPanelKind::Layers), nullptr), wxExpectAny(wxID_OK).Optional());
    EXPECT_EQ(AppMainFrame::toolPanel(ToolPanelKind::Layers), nullptr);
}

TEST(AppMainFrame, WorkspaceResetKeepsTheDocumentAreaAndDocksTheExplorerAgain)
{
    ToolPanelFactories factories;
    FrameFixture fixture;
    AppMainFrame* frame = fixture.frame;
    MainDocumentPanel* documents = frame->documentPanel();
    documents->createTab(L"Second", quor::gui::wx::Icon(), true, false);
    ASSERT_EQ(documents->tabCount(), 2);
    frame->displayToolPanel(ToolPanelKind::Channels);
    ASSERT_NE(AppMainFrame::toolPanel(ToolPanelKind::Channels), nullptr);

    // Answered No, nothing changes.
    wxTEST_DIALOG(frame->resetWorkspace(), wxExpectAny(wxID_NO));
    EXPECT_NE(AppMainFrame::toolPanel(ToolPanelKind::Channels), nullptr);

    wxTEST_DIALOG(frame->resetWorkspace(), wxExpectAny(wxID_YES));
    quor::test::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(frame->documentPanel(), documents);
    EXPECT_EQ(documents->tabCount(), 2);
    ASSERT_NE(documents->dockDocument(), nullptr);
    EXPECT_EQ(documents->dockDocument()->mainDockPanel(), frame->dockingLayout());
    EXPECT_TRUE(isDockedIn(AppMainFrame::toolPanel(ToolPanelKind::ProjectExplorer), frame->dockingLayout()));
    AppPanel* channels = AppMainFrame::toolPanel(ToolPanelKind::Channels);
    EXPECT_FALSE(channels && isDockedIn(channels, frame->dockingLayout()));
}

TEST(AppMainFrame, FullScreenHidesTheToolbarAndPostsANoticeUnlessQuiet)
{
    FrameFixture fixture;
    AppMainFrame* frame = fixture.frame;
    ASSERT_NE(frame->toolBar(), nullptr);
    frame->setFullScreen(true);
    EXPECT_TRUE(frame->IsFullScreen());
    EXPECT_FALSE(frame->toolBar()->IsShown());
    EXPECT_NE(frame->GetMenuBar(), nullptr);
    EXPECT_NE(frame->fullScreenNotice().find(L"to exit full screen mode."), quor::String::npos);
    EXPECT_EQ(frame->fullScreenNotice().rfind(L"<b>Fullscreen Mode</b><p>Press '", 0), 0u);

    // Toggling twice quickly leaves no notice open.
    frame->toggleFullScreen();
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_TRUE(frame->toolBar()->IsShown());
    EXPECT_TRUE(frame->fullScreenNotice().empty());
    frame->toggleFullScreen();
    frame->toggleFullScreen();
    EXPECT_TRUE(frame->fullScreenNotice().empty());

    {
        quor::gui::wx::msgbox::QuietScope quiet;
        frame->setFullScreen(true);
        EXPECT_TRUE(frame->fullScreenNotice().empty());
        frame->setFullScreen(false);
    }
}

TEST(AppMainFrame, TabCommandsIgnoreTagsOutsideTheBlockAndCloseAllLeavesOneTab)
{
    FrameFixture fixture;
    AppMainFrame* frame = fixture.frame;
    MainDocumentPanel* documents = frame->documentPanel();
    documents->createTab(L"Second", quor::gui::wx::Icon(), false, false);
    documents->createTab(L"Third", quor::gui::wx::Icon(), false, false);
    documents->selectTabAt(0);

    quor::gui::wx::Action action;
    quor::gui::wx::ActionEventArgs args(&action);
    struct Case {
        int tag;
        int selected;
    };
    for (const Case& c : {Case{0, 0}, Case{11, 0}, Case{3, 2}, Case{2, 1}, Case{9, 1}}) {
        action.setTag(c.tag);
        frame->onViewTabN(true, args);
        EXPECT_EQ(documents->currentTabIndex(), c.selected) << "tag " << c.tag;
    }
    frame->resetTabs();
    EXPECT_EQ(documents->tabCount(), 1);
}

TEST(WindowPlacement, CentresOverTheReferenceAndStaysInTheWorkArea)
{
    const wxRect work(0, 0, 1600, 1000);
    struct Case {
        const char* name;
        wxRect reference;
        wxSize size;
        wxPoint expected;
    };
    const Case cases[] = {
        {"centred", wxRect(100, 100, 400, 300), wxSize(200, 100), wxPoint(200, 200)},
        {"odd halves truncate toward zero", wxRect(100, 100, 100, 100), wxSize(151, 151), wxPoint(75, 75)},
        {"larger than the work area: its top-left corner", wxRect(100, 100, 400, 300), wxSize(2000, 1200),
         wxPoint(0, 0)},
        {"reference off the left edge with its far corner inside: pushed back in", wxRect(-300, 200, 400, 300),
         wxSize(300, 100), wxPoint(0, 300)},
        {"reference wholly outside: the work area", wxRect(-900, -900, 100, 100), wxSize(200, 100), wxPoint(700, 450)},
        {"empty reference: the work area", wxRect(300, 300, 0, 50), wxSize(200, 100), wxPoint(700, 450)},
        {"past the bottom right: moved up and left", wxRect(1400, 900, 200, 100), wxSize(400, 300), wxPoint(1200, 700)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(centredPosition(c.reference, c.size, work), c.expected) << c.name;

    // A work area on a second display.
    const wxRect second(1600, 0, 1280, 1024);
    EXPECT_EQ(centredPosition(wxRect(1700, 100, 400, 400), wxSize(100, 100), second), wxPoint(1850, 250));
}

TEST(WindowPlacement, MovesTheWindowKeepingItsSize)
{
    FrameFixture fixture;
    wxDialog dialog(fixture.frame, wxID_ANY, L"placed", wxDefaultPosition, wxSize(120, 80));
    const wxSize size = dialog.GetSize();
    centreOverWindow(&dialog, fixture.frame);
    EXPECT_EQ(dialog.GetSize(), size);
    const wxRect frameRect = fixture.frame->GetScreenRect();
    const wxPoint centre = dialog.GetScreenRect().GetPosition() + wxSize(size.x / 2, size.y / 2);
    EXPECT_NEAR(centre.x, frameRect.x + frameRect.width / 2, 2);
    EXPECT_NEAR(centre.y, frameRect.y + frameRect.height / 2, 2);
}

} // namespace

namespace {

TEST(AppMainFrame, CommandLineNamesFilesThatAreNoSwitchesAndHaveAnExtension)
{
    const std::vector<quor::String> arguments = {
        L"-v",       L"--quick", L"/data/run.qlo", L"relative/day.zelp", L"README",
        L".profile", L"",        L"/data/noext",   L"-file.qlo",         L"two.dots.qlo"};
    const std::vector<quor::String> expected = {L"/data/run.qlo", L"relative/day.zelp", L"two.dots.qlo"};
    EXPECT_EQ(AppMainFrame::filesFromCommandLine(arguments), expected);
    EXPECT_TRUE(AppMainFrame::filesFromCommandLine({L"-a", L"/b", L"c"}).empty());
}

TEST(AppMainFrame, StartupWithNothingToReopenEndsWithABlankProjectThatTheDockingHears)
{
    FrameFixture fixture;
    AppMainFrame* frame = fixture.frame;
    UserSettings& settings = UserSettings::instance();
    const bool reopen = settings.openLastFileAtStartup;
    settings.openLastFileAtStartup = false;
    AppProject* heard = nullptr;
    int heardCount = 0;
    static_cast<DockHost*>(frame)->projectChanged.connect([&](AppProject* project) {
        heard = project;
        ++heardCount;
    });
    // No question is asked: reopening is off whatever the last run did.
    {
        wxTestingModalHook noDialog;
        frame->startup();
        noDialog.CheckUnmetExpectations();
    }
    settings.openLastFileAtStartup = reopen;
    EXPECT_TRUE(frame->isStartupDone());
    ASSERT_NE(frame->project(), nullptr);
    EXPECT_GE(heardCount, 1);
    EXPECT_EQ(heard, frame->project());
    fixture.settleTitle();
    EXPECT_EQ(title(frame), L"Untitled - " + AppMainFrame::productTitle());
}

} // namespace
