#include "gui/layout/TabControl.h"

#include "gui/layout/PageContainerSizer.h"
#include "gui/tests/layout/TabTestFixtures.h"
#include "gui/wx/MenuPopup.h"

#include <wx/sizer.h>
#include <wx/weakref.h>

namespace tab_test {

using quor::gui::wx::TabControl;

class TabControlFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "tab control", wxPoint(40, 40), wxSize(500, 400));
        control = new TabControl(frame, kDialogStyle, ticks);
        control->SetSize(0, 0, 480, 360);
    }
    void TearDown() override
    {
        quor::gui::wx::DragEventHandler::instance().end(true);
        // The frame goes before the clock of this fixture: nothing may tick on it afterwards.
        wxWeakRef<wxWindow> alive(frame);
        frame->Destroy();
        quor::test::pumpUntil([&] {
            wxTheApp->ProcessIdle();
            return !alive;
        });
    }
    wxWindow* addPage(const std::string& title, const wxSize& minSize = wxSize(50, 50))
    {
        auto* page = new wxPanel(frame);
        page->SetMinSize(minSize);
        control->addPage(page, TabInfo{quor::String(title)});
        return page;
    }

    static constexpr int kDialogStyle = TabControl::kNoButtons | TabControl::kFlat;
    TabManualTicks ticks;
    wxFrame* frame = nullptr;
    TabControl* control = nullptr;
};

TEST_F(TabControlFixture, FirstPageIsShownAndLaterOnesWaitForTheirTab)
{
    std::vector<wxWindow*> selected;
    control->pageSelected.window.connect([&](wxWindow* page) { selected.push_back(page); });
    wxWindow* first = addPage("First");
    wxWindow* second = addPage("Second");
    EXPECT_EQ(control->pageHost(), first->GetParent()) << "pages move onto the host";
    EXPECT_TRUE(first->IsShown());
    EXPECT_FALSE(second->IsShown());
    EXPECT_EQ((std::vector<wxWindow*>{first}), selected);
    EXPECT_TRUE(control->setSelection(second));
    EXPECT_FALSE(first->IsShown());
    EXPECT_TRUE(second->IsShown());
    EXPECT_FALSE(control->setSelection(frame)) << "a window without tab";
    EXPECT_EQ(2u, control->pageCount());
    EXPECT_EQ(second, control->pageAt(1));
    EXPECT_EQ(1, control->currentIndex());
}

TEST_F(TabControlFixture, DialogStyleShowsNoButtons)
{
    quor::gui::wx::TabBar* bar = control->tabBar();
    EXPECT_TRUE(bar->isFlatStyle());
    EXPECT_FALSE(bar->isDragEnabled());
    for (TabBarButton kind : {TabBarButton::WindowList, TabBarButton::CloseSelected, TabBarButton::Group,
                              TabBarButton::ScrollLeft, TabBarButton::NewTab})
        EXPECT_FALSE(bar->isButtonShown(kind)) << int(kind);
    EXPECT_EQ(bar->leftMargin(), bar->tabsLeft());
    EXPECT_TRUE(bar->buildGroupMenu()->GetMenuItemCount() == 1) << "only the Ungrouped entry";
}

TEST_F(TabControlFixture, CloseRequestRemovesClosablePagesUnlessAClientDecides)
{
    struct Row {
        bool closable;
        bool slot;
        bool removed;
    };
    const Row rows[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "closable " << row.closable << ", slot " << row.slot);
        TabControl* closing = new TabControl(frame, 1, ticks);
        closing->setCloseButtonShown(true);
        auto* page = new wxPanel(frame);
        TabInfo info{quor::String("Page")};
        info.closable = row.closable;
        closing->addPage(page, info);
        wxWeakRef<wxWindow> alive(page);
        int asked = 0;
        if (row.slot)
            closing->closeRequested.window.connect([&](wxWindow* w) { asked += w == page; });
        closing->tabBar()->button(TabBarButton::CloseSelected).action(*closing->tabBar());
        quor::test::pumpFor(10ms);
        wxTheApp->ProcessIdle();
        EXPECT_EQ(row.removed, alive.get() == nullptr);
        EXPECT_EQ(row.removed ? 0u : 1u, closing->pageCount());
        EXPECT_EQ(row.slot ? 1 : 0, asked);
        closing->Destroy();
    }
}

TEST_F(TabControlFixture, RemovingPagesShowsTheNeighbourAndDestroysThePage)
{
    std::vector<wxWindow*> pages;
    for (const char* title : {"A", "B", "C", "D"})
        pages.push_back(addPage(title));
    control->setSelection(pages[1]);
    std::vector<std::string> log;
    control->pageRemoved.page.connect([&](TabPage p) { log.push_back(p.isWindow ? "removed page" : "?"); });
    control->pageRemoved.window.connect([&](wxWindow* w) { log.push_back(w ? "removed window" : "?"); });

    wxWeakRef<wxWindow> a(pages[0]);
    control->removePage(pages[0]);
    EXPECT_EQ((std::vector<std::string>{"removed page", "removed window"}), log);
    quor::test::pumpFor(10ms);
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(a) << "the page is destroyed";
    EXPECT_EQ(pages[1], control->currentWindow()) << "removing another page keeps the shown one";
    EXPECT_TRUE(pages[1]->IsShown());

    control->removePage(pages[1]);
    EXPECT_EQ(pages[2], control->currentWindow()) << "the tab that takes the index";
    EXPECT_TRUE(pages[2]->IsShown());
    EXPECT_EQ(pages[2], control->pageContainer()->currentItem()->GetWindow());

    // A window without tab: pageRemoved still comes, and nothing is destroyed.
    auto* stranger = new wxPanel(frame);
    wxWeakRef<wxWindow> strangerAlive(stranger);
    log.clear();
    control->removePage(stranger);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(2u, log.size());
    EXPECT_TRUE(strangerAlive);
}

TEST_F(TabControlFixture, ASlotMayDestroyTheControlWhilePagesAreRemoved)
{
    wxWindow* page = addPage("Only");
    wxWeakRef<wxWindow> controlAlive(control);
    control->pageRemoved.page.connect([this](TabPage) { delete control; });
    control->removePage(page);
    EXPECT_FALSE(controlAlive);
    control = nullptr;
}

TEST_F(TabControlFixture, FlatPagesSitOnePixelInsideTheHost)
{
    wxWindow* page = addPage("Page");
    for (bool flat : {true, false}) {
        SCOPED_TRACE(flat ? "flat" : "classic");
        control->setFlatStyle(flat);
        control->Layout();
        control->pageHost()->Layout();
        const wxSize host = control->pageHost()->GetClientSize();
        const int inset = flat ? 1 : 0;
        EXPECT_EQ(wxRect(inset, inset, host.x - 2 * inset, host.y - 2 * inset), page->GetRect());
    }
}

TEST_F(TabControlFixture, FitToPagesMakesRoomForTheLargestPage)
{
    addPage("Small", wxSize(60, 40));
    wxWindow* large = addPage("Large", wxSize(300, 250));
    addPage("Wide", wxSize(350, 30));
    control->fitToPages();
    const wxSize host = control->pageHost()->GetClientSize();
    EXPECT_GE(host.x, 350 + 2);
    EXPECT_GE(host.y, 250 + 2);
    EXPECT_GE(control->GetClientSize().y, 250 + 2 + control->tabBar()->GetMinSize().y);
    control->setSelection(large);
    EXPECT_GE(large->GetSize().x, 300);
    EXPECT_GE(large->GetSize().y, 250);
}

TEST_F(TabControlFixture, SizerPagesBringTheirWindowsToTheHost)
{
    addPage("Window page");
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* inner = new wxBoxSizer(wxHORIZONTAL);
    auto* top = new wxPanel(frame);
    auto* nested = new wxPanel(frame);
    outer->Add(top);
    outer->Add(inner);
    inner->Add(nested);
    const TabPage sizerPage = TabPage::ofSizer(outer);
    control->insertPage(sizerPage, TabInfo{quor::String("Sizer page")}, -1);
    EXPECT_EQ(control->pageHost(), top->GetParent());
    EXPECT_EQ(control->pageHost(), nested->GetParent()) << "nested sizers are walked too";
    EXPECT_TRUE(control->setSelection(sizerPage));
    EXPECT_EQ(nullptr, control->currentWindow());
    EXPECT_EQ(sizerPage, control->currentPage());

    wxWeakRef<wxWindow> topAlive(top);
    control->removePage(sizerPage);
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(topAlive) << "the windows of a sizer page stay on the host";
    EXPECT_EQ(1u, control->pageCount());
}

TEST_F(TabControlFixture, SignalsAndGroupsReachTheControl)
{
    TabControl* document = new TabControl(frame, 1, ticks);
    document->setFlatStyle(true);
    document->setDragEnabled(true);
    document->setCloseButtonShown(true);
    auto* page = new wxPanel(frame);
    document->addPage(page, TabInfo{quor::String("Doc")});
    std::vector<std::string> log;
    document->groupsChanged.connect([&] { log.push_back("groups"); });
    document->tabsChanged.connect([&] { log.push_back("tabs"); });
    document->pageGroupChanged.window.connect([&](wxWindow* w) { log.push_back(w == page ? "moved" : "?"); });
    document->newTabRequested.connect([&] { log.push_back("new tab"); });

    const quor::Uuid id = document->createGroup("Work");
    EXPECT_FALSE(document->addGroup("Again", id));
    document->renameGroup(id, "Job");
    document->moveTabToGroup(page, id);
    ASSERT_NE(nullptr, document->groupIdOf(page));
    EXPECT_EQ(id, *document->groupIdOf(page));
    EXPECT_EQ(1, document->currentGroupIndex()) << "the selected page took the view along";
    EXPECT_EQ(nullptr, document->groupIdOf(frame));
    TabInfo info = document->tabInfo(page);
    info.title = "Renamed";
    document->setTabInfo(page, info);
    EXPECT_EQ(quor::String("Renamed"), document->tabInfo(page).title);
    document->showNewTabButton();
    document->tabBar()->button(TabBarButton::NewTab).action(*document->tabBar());
    document->removeGroup(id);
    EXPECT_EQ((std::vector<std::string>{"groups", "groups", "moved", "tabs", "new tab", "groups"}), log);
    EXPECT_EQ(0u, document->pageCount());
    document->Destroy();
}

TEST_F(TabControlFixture, ClearDestroysEveryPage)
{
    wxWeakRef<wxWindow> a(addPage("A"));
    wxWeakRef<wxWindow> b(addPage("B"));
    control->clear();
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_EQ(0u, control->pageCount());
    EXPECT_EQ(-1, control->currentIndex());
}

} // namespace tab_test
