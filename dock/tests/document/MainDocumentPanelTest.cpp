#include "dock/tests/document/DocumentTestPage.h"

#include "dock/MainDockPanelPlaced.h"
#include "gui/layout/PageContainerSizer.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

using doc_test::DocumentArea;
using doc_test::TestPage;
using quor::String;
using quor::Uuid;
using quor::gui::wx::TabPage;

namespace {

// The label the tab bar draws for the page.
String drawnLabel(DocumentArea& area, wxWindow* page)
{
    quor::gui::wx::TabBar* bar = area.tabs().tabBar();
    const quor::gui::wx::TabItem* item = bar->findTab(TabPage::ofWindow(page));
    return item ? bar->displayLabel(*item) : String(L"<no tab>");
}

String toolTipOf(DocumentArea& area, wxWindow* page)
{
    String text;
    area.panel->transformToolTip(page, text);
    return text;
}

std::vector<wxWindow*> makeTabs(DocumentArea& area, int count, const wchar_t* prefix = L"T")
{
    std::vector<wxWindow*> pages;
    for (int i = 1; i <= count; ++i)
        pages.push_back(area.panel->createTab(String(prefix) + String::Format(L"%d", i), {}, false, false));
    return pages;
}

} // namespace

TEST(MainDocumentPanel, FirstTenTabsOfTheShownGroupAreNumbered)
{
    DocumentArea area;
    const std::vector<wxWindow*> pages = makeTabs(area, 12);
    const Uuid other = area.tabs().createGroup(L"Other");
    wxWindow* elsewhere = area.panel->createTab(L"Away", {}, false, false);
    area.tabs().moveTabToGroup(elsewhere, other);
    area.panel->selectGroupAt(0);

    const struct {
        int tab;
        const wchar_t* label;
        const wchar_t* toolTip;
    } cases[] = {
        {0, L"1: T1", L"T1 (Ctrl-1)"},   {2, L"3: T3", L"T3 (Ctrl-3)"}, {8, L"9: T9", L"T9 (Ctrl-9)"},
        {9, L"0: T10", L"T10 (Ctrl-0)"}, {10, L"T11", L"T11"},          {11, L"T12", L"T12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        EXPECT_EQ(drawnLabel(area, pages[size_t(c.tab)]), c.label);
        EXPECT_EQ(toolTipOf(area, pages[size_t(c.tab)]), c.toolTip);
    }
    // A tab of a group that is not shown keeps its label; shown, it is the first of its group.
    EXPECT_EQ(drawnLabel(area, elsewhere), L"Away");
    area.panel->selectGroup(other);
    EXPECT_EQ(drawnLabel(area, elsewhere), L"1: Away");
    EXPECT_EQ(drawnLabel(area, pages[0]), L"T1");

    // The page's own tool tip wins over the title.
    elsewhere->SetToolTip(L"Laps and sectors");
    EXPECT_EQ(toolTipOf(area, elsewhere), L"Laps and sectors (Ctrl-1)");
}

TEST(MainDocumentPanel, EnsureTabMakesOneUntitledTabOnlyWhenThereIsNone)
{
    DocumentArea area;
    area.panel->ensureTab();
    ASSERT_EQ(area.panel->tabCount(), 1);
    wxWindow* first = area.panel->tabAt(0);
    EXPECT_EQ(area.panel->tabTitle(first), L"Untitled");
    EXPECT_EQ(drawnLabel(area, first), L"1: Untitled");
    area.panel->ensureTab();
    EXPECT_EQ(area.panel->tabCount(), 1);

    // Closing the only tab leaves a new "Untitled" one.
    wxWeakRef<wxWindow> closed(first);
    area.panel->removeTab(first);
    EXPECT_FALSE(closed);
    ASSERT_EQ(area.panel->tabCount(), 1);
    EXPECT_NE(area.panel->tabAt(0), nullptr);
    EXPECT_EQ(area.panel->tabTitle(area.panel->tabAt(0)), L"Untitled");

    EXPECT_EQ(area.panel->tabAt(-1), nullptr);
    EXPECT_EQ(area.panel->tabAt(1), nullptr);
}

TEST(MainDocumentPanel, InsertBeforeGoesBeforeTheSelectedTabElseToTheEnd)
{
    DocumentArea area;
    // No tab is selected: inserting before appends.
    wxWindow* a = area.panel->createTab(L"A", {}, false, true);
    wxWindow* b = area.panel->createTab(L"B", {}, true, false);
    wxWindow* c = area.panel->createTab(L"C", {}, false, true);
    EXPECT_EQ(area.panel->currentTab(), b);
    EXPECT_EQ(area.tabs().indexOf(a), 0);
    EXPECT_EQ(area.tabs().indexOf(c), 1);
    EXPECT_EQ(area.tabs().indexOf(b), 2);
    EXPECT_EQ(area.panel->currentTabIndex(), 2);
    // Each page carries its title as its tool tip.
    EXPECT_EQ(c->GetToolTipText(), L"C");
}

TEST(MainDocumentPanel, GroupNavigationWrapsAround)
{
    DocumentArea area;
    area.panel->ensureTab();
    // Without added groups both directions stay on the default group.
    area.panel->prevTabGroup();
    EXPECT_EQ(area.tabs().currentGroupIndex(), 0);
    area.panel->nextTabGroup();
    EXPECT_EQ(area.tabs().currentGroupIndex(), 0);

    area.tabs().createGroup(L"G1");
    area.tabs().createGroup(L"G2");
    const struct {
        bool next;
        int expected;
    } steps[] = {{true, 1}, {true, 2}, {true, 0}, {false, 2}, {false, 1}, {false, 0}, {false, 2}};
    for (const auto& step : steps) {
        step.next ? area.panel->nextTabGroup() : area.panel->prevTabGroup();
        EXPECT_EQ(area.tabs().currentGroupIndex(), step.expected);
    }
    for (int outside : {-1, 3, 10}) {
        area.panel->selectGroupAt(outside);
        EXPECT_EQ(area.tabs().currentGroupIndex(), 2) << outside;
    }
    area.panel->selectGroupAt(1);
    EXPECT_EQ(area.tabs().currentGroupIndex(), 1);
}

TEST(MainDocumentPanel, MovingATabShowsItsGroupAndAnUnknownGroupMeansTheDefault)
{
    DocumentArea area;
    const std::vector<wxWindow*> pages = makeTabs(area, 3);
    const Uuid group = area.tabs().createGroup(L"Race");
    area.tabs().createGroup(L"Practice");
    DockHost::instance().setModified(false);

    EXPECT_TRUE(area.panel->moveTabToGroup(pages[1], group));
    EXPECT_EQ(area.tabs().currentGroupId(), group);
    EXPECT_EQ(area.panel->currentTab(), pages[1]);
    EXPECT_EQ(drawnLabel(area, pages[1]), L"1: T2");
    // Selecting and moving tabs is no change of the project.
    EXPECT_FALSE(DockHost::instance().isModified());

    EXPECT_TRUE(area.panel->moveTabToGroup(pages[1], Uuid(true)));
    EXPECT_EQ(area.tabs().currentGroupIndex(), 0);
    EXPECT_EQ(area.panel->currentTab(), pages[1]);
}

TEST(MainDocumentPanel, RemovingAGroupDestroysItsPagesAndLeavesATab)
{
    DocumentArea area;
    const std::vector<wxWindow*> kept = makeTabs(area, 2, L"K");
    const Uuid group = area.tabs().createGroup(L"Gone");
    std::vector<wxWeakRef<wxWindow>> removed;
    for (wxWindow* page : makeTabs(area, 3, L"R")) {
        area.panel->moveTabToGroup(page, group);
        removed.emplace_back(page);
    }
    int changes = 0;
    area.panel->changed.connect([&changes] { ++changes; });
    DockHost::instance().setModified(false);

    area.panel->removeGroup(group);
    for (const auto& page : removed)
        EXPECT_FALSE(page);
    EXPECT_EQ(area.panel->tabCount(), 2);
    EXPECT_EQ(area.tabs().groupCount(), 1);
    EXPECT_GE(changes, 1);
    EXPECT_TRUE(DockHost::instance().isModified());

    // The group that holds every tab: its pages go, and a default tab takes their place.
    const Uuid all = area.tabs().createGroup(L"All");
    for (wxWindow* page : kept)
        area.panel->moveTabToGroup(page, all);
    wxWeakRef<wxWindow> last(kept.back());
    area.panel->removeGroup(all);
    EXPECT_FALSE(last);
    ASSERT_EQ(area.panel->tabCount(), 1);
    EXPECT_EQ(area.panel->tabTitle(area.panel->tabAt(0)), L"Untitled");
    // The page host holds only the default tab's page.
    EXPECT_EQ(area.tabs().pageContainer()->GetItemCount(), 1u);
}

TEST(MainDocumentPanel, WorkspaceIsEmptyForOneEmptyPageOnly)
{
    DocumentArea area;
    EXPECT_TRUE(area.panel->isWorkspaceEmpty());
    area.panel->ensureTab();
    EXPECT_TRUE(area.panel->isWorkspaceEmpty());
    auto* page = static_cast<TestPage*>(area.panel->tabAt(0));
    page->takeChild(DockComponentRef(new dock_test::TestLeaf));
    EXPECT_FALSE(area.panel->isWorkspaceEmpty());
    page->takeChild(DockComponentRef());
    area.panel->createTab(L"Second", {}, false, false);
    EXPECT_FALSE(area.panel->isWorkspaceEmpty());
}

TEST(MainDocumentPanel, ChangesOfTabsMarkTheProjectModifiedSelectionDoesNot)
{
    DocumentArea area;
    const std::vector<wxWindow*> pages = makeTabs(area, 2);
    DockHost::instance().setModified(false);
    area.panel->selectTab(pages[1]);
    area.panel->selectTabAt(0);
    EXPECT_EQ(area.panel->currentTab(), pages[0]);
    EXPECT_FALSE(DockHost::instance().isModified());

    static_cast<TestPage*>(pages[0])->layoutChanged.emit();
    EXPECT_TRUE(DockHost::instance().isModified());

    // While suppressed, and until the events queued meanwhile have run, nothing marks it.
    DockHost::instance().setModified(false);
    DockHost::instance().suppressModified(true);
    area.panel->notifyChanged();
    DockHost::instance().suppressModified(false);
    area.panel->notifyChanged();
    EXPECT_FALSE(DockHost::instance().isModified());
    quor::test::pumpFor(std::chrono::milliseconds(50));
    area.panel->notifyChanged();
    EXPECT_TRUE(DockHost::instance().isModified());
}

TEST(MainDocumentPanel, OnePanelAtATimeAndTheArchiveGetsThatOne)
{
    DocumentArea area;
    EXPECT_EQ(MainDocumentPanel::instance(), area.panel);
    wxFrame other(nullptr, wxID_ANY, "other");
    EXPECT_EQ(MainDocumentPanel::createFromArchive(&other), area.panel);
    EXPECT_EQ(area.panel->GetParent(), &other);
    EXPECT_EQ(MainDocumentPanel::createFromArchive(&other), area.panel);
    area.panel->Reparent(area.frame);
}

TEST(MainDocumentPanel, StretchToggleActsOnTheCurrentPlacedPageOnly)
{
    DocumentArea area;
    area.panel->ensureTab();
    DockHost::instance().setModified(false);
    // A page that is no placed layout: nothing happens.
    area.panel->toggleStretchLayout();
    EXPECT_FALSE(DockHost::instance().isModified());

    MainDocumentPanel::setPageFactory(
        [](wxWindow* parent) -> MainDockPanel* { return new MainDockPanelPlaced(parent); });
    auto* placed = dynamic_cast<MainDockPanelPlaced*>(area.panel->createTab(L"Placed", {}, true, false));
    ASSERT_NE(placed, nullptr);
    const bool before = placed->isStretchMode();
    DockHost::instance().setModified(false);
    area.panel->toggleStretchLayout();
    EXPECT_EQ(placed->isStretchMode(), !before);
    EXPECT_TRUE(DockHost::instance().isModified());
    area.panel->toggleStretchLayout();
    EXPECT_EQ(placed->isStretchMode(), before);
    area.panel->clearWorkPageSelection();
}

namespace {

// Answers every modal dialog with the given id and keeps the messages of the message boxes.
class DialogAnswer : public wxModalDialogHook {
public:
    explicit DialogAnswer(int answer) : m_answer(answer) { Register(); }
    ~DialogAnswer() override { Unregister(); }

    int Enter(wxDialog* dialog) override
    {
        ++asked;
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            messages.push_back(box->GetMessage());
        return m_answer;
    }
    void Exit(wxDialog*) override {}

    int asked = 0;
    std::vector<wxString> messages;

private:
    int m_answer;
};

} // namespace

TEST(MainDocumentPanel, ClosingATabFromTheBarAsksFirst)
{
    DocumentArea area;
    const std::vector<wxWindow*> pages = makeTabs(area, 2);
    area.panel->selectTab(pages[0]);
    {
        DialogAnswer cancel(wxID_CANCEL);
        area.tabs().closeRequested.window.emit(pages[1]);
        EXPECT_EQ(cancel.asked, 1);
        EXPECT_EQ(area.panel->tabCount(), 2);
    }
    {
        DialogAnswer ok(wxID_OK);
        wxWeakRef<wxWindow> other(pages[1]);
        area.tabs().closeRequested.window.emit(pages[1]);
        EXPECT_FALSE(other);
        wxWeakRef<wxWindow> current(pages[0]);
        area.panel->closeTab(pages[0]);
        EXPECT_FALSE(current);
        EXPECT_EQ(ok.asked, 2);
        if (ok.messages.size() == 2) {
            EXPECT_EQ(ok.messages[0], L"Are you sure you want to close the tab?");
            EXPECT_EQ(ok.messages[1], L"Are you sure you want to close the current tab?");
        }
    }
    ASSERT_EQ(area.panel->tabCount(), 1);
    EXPECT_EQ(area.panel->tabTitle(area.panel->tabAt(0)), L"Untitled");
}
