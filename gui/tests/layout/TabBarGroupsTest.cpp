#include "gui/layout/TabBar.h"

#include "gui/tests/layout/TabTestFixtures.h"
#include "gui/tests/support/IconFixtures.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/MenuPopup.h"

namespace tab_test {

using quor::Uuid;
using quor::gui::wx::MenuItem;
using quor::gui::wx::MenuPopup;
using quor::gui::wx::TabGroup;

// The labels of a menu, "-" for a separator, "[x] " before a checked item and "> " before a submenu.
std::vector<std::string> tabMenuLabels(const wxMenu& menu)
{
    std::vector<std::string> labels;
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator()) {
            labels.push_back("-");
            continue;
        }
        std::string prefix = item->IsSubMenu() ? "> " : "";
        if (item->IsCheckable() && item->IsChecked())
            prefix += "[x] ";
        labels.push_back(prefix + item->GetItemLabelText().ToStdString());
    }
    return labels;
}

// Runs the function of the menu item with that label.
void tabChoose(const wxMenu& menu, const std::string& label)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->GetItemLabelText().ToStdString() == label) {
            static_cast<MenuItem*>(item)->function()();
            return;
        }
    }
    ADD_FAILURE() << "no item " << label;
}

TEST_F(TabBarFixture, GroupMenuOfABarWithoutUserGroups)
{
    const std::unique_ptr<MenuPopup> menu = bar->buildGroupMenu();
    EXPECT_EQ((std::vector<std::string>{"New Group...", "Manage...", "-", "[x] Ungrouped"}), tabMenuLabels(*menu));
    int newGroups = 0;
    int manage = 0;
    bar->newGroupRequested.connect([&] { ++newGroups; });
    bar->manageGroupsRequested.connect([&] { ++manage; });
    tabChoose(*menu, "New Group...");
    tabChoose(*menu, "Manage...");
    EXPECT_EQ(1, newGroups);
    EXPECT_EQ(1, manage);
    EXPECT_TRUE(bar->isDefaultGroup(bar->currentGroupId())) << "New Group... changes no group";
    EXPECT_EQ(1, bar->groupCount());

    bar->setNewGroupItemShown(false);
    bar->setManageItemShown(false);
    EXPECT_EQ((std::vector<std::string>{"[x] Ungrouped"}), tabMenuLabels(*bar->buildGroupMenu()));

    addTabs(2);
    const std::unique_ptr<MenuPopup> list = bar->buildWindowList();
    EXPECT_EQ((std::vector<std::string>{"Ungrouped", "-", "Tab 0", "Tab 1"}), tabMenuLabels(*list))
        << "the group's name as title, no group submenus";
    tabChoose(*list, "Tab 1");
    EXPECT_EQ(1, bar->currentIndex());
    bar->hideWindowListButton();
    EXPECT_EQ(nullptr, bar->buildWindowList());
}

TEST_F(TabBarFixture, GroupMenuChecksTheCurrentGroupAndSelectsOthers)
{
    const Uuid red = bar->createGroup("Red");
    const Uuid blue = bar->createGroup("Blue");
    const TabPage inRed = addTab("R1");
    bar->moveTabToGroup(inRed, red);
    const std::unique_ptr<MenuPopup> menu = bar->buildGroupMenu();
    EXPECT_EQ((std::vector<std::string>{"New Group...", "Manage...", "-", "[x] Ungrouped", "Red", "Blue"}),
              tabMenuLabels(*menu));
    tabChoose(*menu, "Red");
    EXPECT_EQ(red, bar->currentGroupId());
    EXPECT_EQ(quor::String("Red"), bar->button(TabBarButton::Group).info.title);
    EXPECT_EQ(inRed, bar->currentPage()) << "the first tab of a group without a remembered tab";
    EXPECT_EQ((std::vector<std::string>{"New Group...", "Manage...", "-", "Ungrouped", "[x] Red", "Blue"}),
              tabMenuLabels(*bar->buildGroupMenu()));
    quor::gui::wx::SelectGroup{bar, blue}();
    EXPECT_EQ(blue, bar->currentGroupId());
    EXPECT_TRUE(bar->currentPage().isEmpty());
    bar->renameGroup(blue, "Navy");
    EXPECT_EQ(quor::String("Navy"), bar->button(TabBarButton::Group).info.title);
    // Unknown ids are ignored.
    bar->selectGroup(Uuid(true));
    EXPECT_EQ(blue, bar->currentGroupId());
}

TEST_F(TabBarFixture, WindowListListsEveryGroupAndFramesTheSelectedIcon)
{
    const Uuid red = bar->createGroup("Red");
    const TabPage a = addTab("A");
    const TabPage b = addTab("B");
    const TabPage r = addTab("R");
    bar->moveTabToGroup(r, red);
    // Icons: a filled 16 × 16 square, so the frame shows around it.
    TabInfo info = bar->tabInfo(a);
    info.icon = quor::gui::wx::Icon::fromSvgPath("M 0,0 H 16 V 16 H 0 Z", *wxRED);
    bar->setTabInfo(a, info);
    bar->select(a);

    const std::unique_ptr<MenuPopup> list = bar->buildWindowList();
    EXPECT_EQ((std::vector<std::string>{"Ungrouped", "-", "A", "B", "-", "> Ungrouped", "> Red"}),
              tabMenuLabels(*list));
    const wxMenuItem* redItem = list->GetMenuItems()[6];
    ASSERT_TRUE(redItem->GetSubMenu());
    EXPECT_EQ((std::vector<std::string>{"R"}), tabMenuLabels(*redItem->GetSubMenu()));
    tabChoose(*redItem->GetSubMenu(), "R");
    EXPECT_EQ(red, bar->currentGroupId());
    EXPECT_EQ(r, bar->currentPage());

    bar->select(a);
    const std::unique_ptr<MenuPopup> again = bar->buildWindowList();
    const auto* selectedEntry = static_cast<const MenuItem*>(again->GetMenuItems()[2]);
    const wxBitmap framed = selectedEntry->icon().bitmap(bar);
    ASSERT_TRUE(framed.IsOk());
    EXPECT_EQ(16 * int(quor::gui::wx::IconScalePercent(bar)) / 100 + 4, framed.GetWidth());
    const wxColour border = quor::test::pixelWithAlpha(framed, 0, 0);
    EXPECT_EQ(wxColour(51, 94, 168, 255), border);
    const wxColour inside = quor::test::pixelWithAlpha(framed, 1, 1);
    EXPECT_NEAR(128, int(inside.Alpha()), 2);
    EXPECT_EQ(255, int(quor::test::pixelWithAlpha(framed, 2, 2).Alpha())) << "the icon itself";
    (void)b;
}

TEST_F(TabBarFixture, RemovingTheCurrentGroupMakesItsNeighbourCurrent)
{
    struct Row {
        int removedIndex; // index among the user groups
        int groups;
        const char* current;
    };
    const Row rows[] = {{0, 3, "G1"}, {2, 3, "G1"}, {0, 1, "Ungrouped"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "removing G" << row.removedIndex << " of " << row.groups);
        bar->clear();
        std::vector<Uuid> ids;
        for (int i = 0; i < row.groups; ++i)
            ids.push_back(bar->createGroup(quor::String("G") + quor::String(std::to_string(i))));
        const Uuid removed = ids[size_t(row.removedIndex)];
        const TabPage t1 = addTab("in group");
        const TabPage t2 = addTab("also in group");
        bar->moveTabToGroup(t1, removed);
        bar->moveTabToGroup(t2, removed);
        bar->selectGroup(removed);
        bar->select(t1);
        std::vector<TabPage> removedTabs;
        std::vector<TabPage> selections;
        bar->tabRemoved.page.connect(bar, [&](TabPage page) { removedTabs.push_back(page); });
        bar->selectionChanged.page.connect(bar, [&](TabPage page) { selections.push_back(page); });
        bar->removeGroup(removed);
        bar->tabRemoved.page.disconnect(static_cast<const quor::GuardedObject*>(bar));
        bar->selectionChanged.page.disconnect(static_cast<const quor::GuardedObject*>(bar));
        EXPECT_EQ((std::vector<TabPage>{TabPage()}), selections) << "the new current group is empty";
        EXPECT_TRUE(bar->currentPage().isEmpty());
        EXPECT_EQ(quor::String(row.current), bar->currentGroup()->name);
        EXPECT_EQ((std::vector<TabPage>{t1, t2}), removedTabs);
        EXPECT_EQ(-1, bar->groupIndex(removed));
        EXPECT_EQ(nullptr, bar->findTab(t1));
    }
    // Removing Ungrouped removes its tabs and keeps the group.
    addTabs(2);
    bar->removeGroup(bar->ungroupedGroup()->id);
    EXPECT_TRUE(bar->ungroupedGroup()->tabs.empty());
    EXPECT_EQ(0, bar->groupIndex(bar->ungroupedGroup()->id));
}

TEST_F(TabBarFixture, MovingTabsBetweenGroups)
{
    const Uuid red = bar->createGroup("Red");
    const std::vector<TabPage> pages = addTabs(4);
    std::vector<TabPage> changed;
    bar->tabGroupChanged.connect([&](TabPage page) { changed.push_back(page); });
    bar->select(pages[0]);

    // An unselected tab moves without switching groups.
    bar->moveTabToGroup(pages[1], red);
    EXPECT_TRUE(bar->isDefaultGroup(bar->currentGroupId()));
    EXPECT_EQ(bar->findGroup(red), bar->groupOf(pages[1]));
    EXPECT_EQ((std::vector<TabPage>{pages[1]}), changed);

    // The selected tab takes the view with it.
    bar->moveTabToGroup(pages[0], red);
    EXPECT_EQ(red, bar->currentGroupId());
    EXPECT_EQ(pages[0], bar->currentPage());
    EXPECT_EQ((std::vector<std::string>{"Tab 1", "Tab 0"}), titles());
    EXPECT_GE(bar->selectedTab()->targetX, bar->tabsLeft());

    // Several tabs at index 0 of a group, in the order given; positions count the list before the move.
    int moved = 0;
    bar->tabsMoved.connect([&] { ++moved; });
    bar->moveTabs({pages[3], pages[2]}, bar->findGroup(red), 0);
    EXPECT_EQ((std::vector<std::string>{"Tab 3", "Tab 2", "Tab 1", "Tab 0"}), titles());
    EXPECT_EQ(1, moved);
    EXPECT_TRUE(bar->ungroupedGroup()->tabs.empty());
    for (const TabPage& page : pages)
        EXPECT_EQ(bar->findGroup(red), bar->groupOf(page));

    // Beside an anchor, and to the end of a group; the overall order follows the groups.
    bar->moveTabsBeside({pages[0]}, pages[3].window(), false);
    EXPECT_EQ((std::vector<std::string>{"Tab 3", "Tab 0", "Tab 2", "Tab 1"}), titles());
    bar->moveTabsToGroupEnd({pages[2]}, bar->ungroupedGroup()->id);
    EXPECT_EQ(pages[2], bar->pageAt(0));
    // An id of no group maps to Ungrouped.
    bar->moveTabToGroup(pages[1], Uuid(true));
    EXPECT_EQ(bar->ungroupedGroup(), bar->groupOf(pages[1]));
    for (size_t n = 0; n < bar->pageCount(); ++n) {
        const TabItem* tab = bar->findTab(bar->pageAt(n));
        const auto& list = tab->group->tabs;
        EXPECT_EQ(1, std::count(list.begin(), list.end(), tab)) << "every tab in exactly one list";
    }
}

TEST_F(TabBarFixture, GroupIdsOrderAndTheGroupButtonWidth)
{
    EXPECT_FALSE(bar->addGroup("Twin", bar->ungroupedGroup()->id));
    const Uuid a = bar->createGroup("A");
    EXPECT_EQ(bar->GetClientSize().y, bar->button(TabBarButton::Group).width) << "square with one user group";
    const Uuid b = Uuid::fromString("12345678-1234-1234-1234-123456789abc");
    EXPECT_TRUE(bar->addGroup("B", b));
    EXPECT_FALSE(bar->addGroup("B again", b));
    EXPECT_EQ(bar->GetTextExtent("Ungrouped12345").x, bar->button(TabBarButton::Group).width);
    const Uuid c = bar->createGroup("C");
    EXPECT_EQ(4, bar->groupCount());
    EXPECT_EQ(2, bar->groupIndex(b));
    EXPECT_EQ(bar->findGroup(c), bar->groupAt(3));
    EXPECT_EQ(nullptr, bar->groupAt(4));

    int reordered = 0;
    bar->groupsReordered.connect([&] { ++reordered; });
    bar->moveGroups({c, a}, 0);
    EXPECT_EQ(1, bar->groupIndex(c));
    EXPECT_EQ(2, bar->groupIndex(a));
    EXPECT_EQ(3, bar->groupIndex(b));
    bar->moveGroups({a}, 3);
    EXPECT_EQ(3, bar->groupIndex(a));
    bar->moveGroups({bar->ungroupedGroup()->id, Uuid(true)}, 0);
    EXPECT_EQ(2, reordered) << "nothing to move, no signal";

    bar->selectGroupAt(99);
    EXPECT_EQ(a, bar->currentGroupId());
    bar->selectGroupAt(-1);
    EXPECT_TRUE(bar->isDefaultGroup(bar->currentGroupId()));
    // "New Group..." is a group of its own id that changes nothing.
    int requested = 0;
    bar->newGroupRequested.connect([&] { ++requested; });
    bar->selectGroup(bar->newGroupId());
    EXPECT_EQ(1, requested);
    EXPECT_EQ(-1, bar->groupIndex(bar->newGroupId()));
}

} // namespace tab_test
