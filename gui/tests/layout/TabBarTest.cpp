#include "gui/layout/TabBar.h"

#include "gui/tests/layout/TabTestFixtures.h"
#include "gui/tests/support/DisplayScaleScope.h"
#include "gui/wx/DpiScale.h"

#include <wx/sizer.h>
#include <wx/uiaction.h>

namespace tab_test {

using quor::gui::wx::DragInfo;
using quor::gui::wx::TabBarHit;

TEST(TabInfo, CopiesShareTheClientDataAndDefaultsHold)
{
    TabInfo info{quor::String("Page")};
    EXPECT_TRUE(info.closable);
    EXPECT_FALSE(info.iconOnRight);
    EXPECT_TRUE(info.page.isEmpty());
    info.userData = std::make_shared<int>(7);
    auto copy = std::make_unique<TabInfo>(info);
    info = TabInfo();
    ASSERT_TRUE(copy->userData);
    EXPECT_EQ(7, *std::static_pointer_cast<int>(copy->userData));
    EXPECT_TRUE(TabInfo::defaultInfo().title.empty());
    EXPECT_TRUE(TabInfo::defaultInfo().closable);
}

TEST(TabPage, WindowAndSizerFormsAndEquality)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "page");
    wxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    const TabPage window = TabPage::ofWindow(frame);
    const TabPage sizerPage = TabPage::ofSizer(sizer);
    EXPECT_EQ(frame, window.window());
    EXPECT_EQ(nullptr, window.sizer());
    EXPECT_EQ(sizer, sizerPage.sizer());
    EXPECT_EQ(nullptr, sizerPage.window());
    EXPECT_TRUE(TabPage().isEmpty());
    EXPECT_FALSE(window == sizerPage);
    EXPECT_TRUE(window == TabPage::ofWindow(frame));
    // The same address in the other form is another page.
    EXPECT_FALSE(TabPage(true, sizer) == sizerPage);
    delete sizer;
    frame->Destroy();
}

// Natural widths: text, icon and padding, clamped to 10 .. 190 pixels at 96 DPI, scaled at other DPIs.
TEST_F(TabBarFixture, NaturalWidthsAreClampedAtEveryScale)
{
    struct Row {
        unsigned dpi;
        bool flat;
        std::string title;
    };
    const std::string longTitle(200, 'W');
    const Row rows[] = {{96, true, ""},         {96, true, "Abc"}, {96, false, "Abc"},
                        {96, true, longTitle},  {144, true, ""},   {144, false, "Abc"},
                        {144, true, longTitle}, {192, false, ""},  {192, true, "General"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.dpi << " dpi, flat " << row.flat << ", \"" << row.title << "\"");
        quor::test::DisplayScaleScope scale(row.dpi);
        TabBar* scaled = new TabBar(host, ticks);
        scaled->setFlatStyle(row.flat);
        TabInfo info{quor::String(row.title)};
        scaled->insertTab(TabPage::ofWindow(scaled), info);
        TabItem* tab = scaled->findTab(TabPage::ofWindow(scaled));
        ASSERT_NE(nullptr, tab);
        const int text = row.title.empty() ? 0 : scaled->GetTextExtent(row.title).x;
        const int padding = 2 * int(row.dpi) * 4 / 96 + (row.flat ? 2 : 3);
        const int expected = std::clamp(text + padding, int(row.dpi) * 10 / 96, int(row.dpi) * 190 / 96);
        EXPECT_EQ(expected, scaled->naturalTabWidth(*tab));
        EXPECT_EQ(int(row.dpi) * 10 / 96, scaled->minTabWidth());
        EXPECT_EQ(int(row.dpi) * 190 / 96, scaled->maxTabWidth());
        scaled->Destroy();
    }
}

TEST_F(TabBarFixture, FontChangeMeasuresLabelsAgain)
{
    addTab("Measured");
    TabItem& tab = tabAt(0);
    const int before = bar->naturalTabWidth(tab);
    const int heightBefore = bar->GetMinSize().y;
    wxFont larger = bar->GetFont();
    larger.SetPointSize(larger.GetPointSize() * 2);
    bar->SetFont(larger);
    EXPECT_GT(bar->naturalTabWidth(tab), before);
    EXPECT_EQ(bar->GetTextExtent("Measured").x + 2 * 4 + 2, bar->naturalTabWidth(tab));
    EXPECT_GT(bar->GetMinSize().y, heightBefore);
}

TEST_F(TabBarFixture, NewTabGrowsOutOfASliverIn200Milliseconds)
{
    addTabs(2);
    settle();
    const TabItem& before = tabAt(1);
    const int rightEnd = before.x + before.width;
    addTab("Grows");
    TabItem& grown = tabAt(2);
    EXPECT_EQ(rightEnd, grown.x);
    EXPECT_EQ(bar->minTabWidth(), grown.width);
    EXPECT_TRUE(bar->isAnimating());
    const int natural = bar->naturalTabWidth(grown);
    advance(100);
    EXPECT_GT(grown.width, bar->minTabWidth());
    EXPECT_LT(grown.width, natural);
    advance(100);
    EXPECT_EQ(natural, grown.width);
    // Once nothing moves the bar stops listening to the animation timer.
    advance(10);
    EXPECT_FALSE(bar->isAnimating());
}

TEST_F(TabBarFixture, EmptyGroupPutsTheNewTabButtonAtTheLeftOfTheArea)
{
    bar->showNewTabButton();
    EXPECT_EQ(bar->tabsLeft(), bar->button(TabBarButton::NewTab).x);
    EXPECT_EQ(0, bar->maxFirstVisible());
    // With tabs the button follows the last one.
    addTabs(2);
    settle();
    EXPECT_EQ(tabAt(1).x + tabAt(1).width, bar->button(TabBarButton::NewTab).x);
}

TEST_F(TabBarFixture, ScrollingStaysWithinItsLimits)
{
    addTabs(3);
    EXPECT_EQ(0, bar->maxFirstVisible()) << "three tabs fit";
    addTabs(15, "Scrolled tab ");
    settle();
    const int limit = bar->maxFirstVisible();
    ASSERT_GT(limit, 0);
    for (int i = 0; i < limit + 3; ++i)
        bar->scrollRight();
    EXPECT_EQ(limit, bar->firstVisible());
    bar->layoutTabs(false);
    // At the limit the last tab ends inside the area and the tab before the first visible one lies left of it.
    const TabItem& last = tabAt(17);
    EXPECT_LE(last.x + last.width, bar->tabsRight());
    EXPECT_LT(tabAt(limit - 1).x, bar->tabsLeft());
    EXPECT_EQ(bar->tabsLeft(), tabAt(limit).x);
    for (int i = 0; i < limit + 3; ++i)
        bar->scrollLeft();
    EXPECT_EQ(0, bar->firstVisible());
    // Arrows scroll one tab per click.
    bar->press(centreOf(bar->button(TabBarButton::ScrollRight)), false);
    EXPECT_EQ(1, bar->firstVisible());
    bar->press(centreOf(bar->button(TabBarButton::ScrollLeft)), false);
    EXPECT_EQ(0, bar->firstVisible());
}

TEST_F(TabBarFixture, HeldArrowStepsEvery400Milliseconds)
{
    ASSERT_TRUE(quor::test::showWithPointer(*frame));
    addTabs(30);
    settle();
    ASSERT_GT(bar->maxFirstVisible(), 6);
    bar->press(centreOf(bar->button(TabBarButton::ScrollRight)), true);
    EXPECT_EQ(1, bar->firstVisible()) << "one step at the press";
    EXPECT_EQ(1, bar->autoScroll());
    for (int i = 0; i < 3; ++i)
        advance(133);
    EXPECT_EQ(1, bar->firstVisible()) << "399 ms";
    advance(2);
    EXPECT_EQ(2, bar->firstVisible()) << "401 ms";
    advance(1000);
    EXPECT_EQ(3, bar->firstVisible()) << "a long tick steps once";
    advance(399);
    EXPECT_EQ(3, bar->firstVisible()) << "and starts the interval anew";
    advance(2);
    EXPECT_EQ(4, bar->firstVisible());
    quor::gui::wx::DragEventHandler::instance().end(false);
    EXPECT_EQ(0, bar->autoScroll());
    advance(1000);
    EXPECT_EQ(4, bar->firstVisible()) << "released";
}

TEST_F(TabBarFixture, DraggingReordersAndStopsAtTheEndsOfTheArea)
{
    ASSERT_TRUE(quor::test::showWithPointer(*frame));
    bar->setDragEnabled(true);
    addTabs(3);
    settle();
    bar->selectIndex(0);
    const wxPoint press = centreOf(tabAt(0));
    bar->press(press, true);
    const wxPoint start = bar->ClientToScreen(press);
    auto info = [&](int dx) { return DragInfo{start + wxPoint(dx, 0), start, wxMOUSE_BTN_LEFT, nullptr}; };
    bar->onDragStart(info(0));
    TabItem* dragged = bar->selectedTab();
    ASSERT_TRUE(dragged->dragging);
    const int widthA = tabAt(0).width;
    const int widthB = tabAt(1).width;
    const int widthC = tabAt(2).width;
    ASSERT_GE(widthC, widthA / 2);
    // The centre enters the next tab's slot: the two swap, and the overall order follows.
    bar->onDragMove(info(widthB));
    EXPECT_EQ((std::vector<std::string>{"Tab 1", "Tab 0", "Tab 2"}), titles());
    EXPECT_EQ(quor::String("Tab 1"), bar->findTab(bar->pageAt(0))->info.title);
    bar->onDragMove(info(widthB + widthC));
    EXPECT_EQ((std::vector<std::string>{"Tab 1", "Tab 2", "Tab 0"}), titles());
    // Far past either end the tab stops at the end of the area.
    bar->onDragMove(info(2000));
    EXPECT_EQ(bar->tabsRight() - dragged->width, dragged->x);
    EXPECT_EQ((std::vector<std::string>{"Tab 1", "Tab 2", "Tab 0"}), titles()) << "no tab lies there";
    bar->onDragMove(info(-2000));
    EXPECT_EQ(bar->tabsLeft(), dragged->x);
    EXPECT_EQ((std::vector<std::string>{"Tab 0", "Tab 2", "Tab 1"}), titles());
    bar->onDragMove(info(widthA / 2 - 1));
    EXPECT_TRUE(bar->onDrop(false, info(widthA / 2 - 1)));
    quor::gui::wx::DragEventHandler::instance().end(false);
    EXPECT_FALSE(dragged->dragging);
    // Dropped, the tab glides into the slot it last swapped into.
    EXPECT_NE(bar->tabsLeft(), dragged->x);
    settle();
    EXPECT_EQ(bar->tabsLeft(), dragged->x);
    EXPECT_EQ(dragged, bar->selectedTab());
}

TEST_F(TabBarFixture, DraggingNeedsTheOptionAndAPressOnATab)
{
    ASSERT_TRUE(quor::test::showWithPointer(*frame));
    addTabs(2);
    settle();
    bar->selectIndex(0);
    const DragInfo info{wxPoint(0, 0), wxPoint(0, 0), wxMOUSE_BTN_LEFT, nullptr};
    bar->onDragStart(info);
    EXPECT_FALSE(bar->selectedTab()->dragging) << "dragging is off by default";
    bar->setDragEnabled(true);
    bar->press(centreOf(bar->button(TabBarButton::WindowList)), true);
    bar->onDragStart(info);
    EXPECT_FALSE(bar->selectedTab()->dragging) << "the press was on a button";
}

TEST_F(TabBarFixture, RemovingTabsKeepsOrMovesTheSelection)
{
    const std::vector<TabPage> pages = addTabs(5); // Tab 0 .. Tab 4
    std::vector<std::string> selections;
    bar->selectionChanged.page.connect([&](TabPage page) {
        const TabItem* tab = bar->findTab(page);
        selections.push_back(tab ? tab->info.title.ToStdString() : std::string("none"));
    });
    bar->select(pages[2]);
    selections.clear();

    struct Step {
        int removed;
        const char* selected;
        std::vector<std::string> changes;
    };
    const Step steps[] = {
        {0, "Tab 2", {}},        // another tab before the selected one: the selection stays
        {4, "Tab 2", {}},        // one after it
        {2, "Tab 3", {"Tab 3"}}, // the selected tab: the one that takes its index
        {3, "Tab 1", {"Tab 1"}}, // the selected last tab: the new last tab
        {1, "none", {"none"}},   // the only tab
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "removing Tab " << step.removed);
        selections.clear();
        bar->removeTab(pages[size_t(step.removed)]);
        const TabItem* selected = bar->selectedTab();
        EXPECT_EQ(std::string(step.selected), selected ? selected->info.title.ToStdString() : std::string("none"));
        EXPECT_EQ(step.changes, selections);
        EXPECT_EQ(nullptr, bar->findTab(pages[size_t(step.removed)]));
    }
    EXPECT_EQ(0u, bar->pageCount());
    EXPECT_EQ(-1, bar->currentIndex());
}

TEST_F(TabBarFixture, LookupsOfPagesWithoutTabs)
{
    addTabs(2);
    const TabPage stranger = TabPage::ofWindow(frame);
    EXPECT_FALSE(bar->select(stranger));
    EXPECT_EQ(nullptr, bar->findTab(stranger));
    EXPECT_EQ(-1, bar->indexOf(stranger));
    EXPECT_EQ(&TabInfo::defaultInfo(), &bar->tabInfo(stranger));
    bar->setTabInfo(stranger, TabInfo{quor::String("x")});
    bar->ensureVisible(stranger);
    EXPECT_EQ(nullptr, bar->groupOf(stranger));
    // Indices beyond the group clamp.
    bar->selectIndex(99);
    EXPECT_EQ(1, bar->currentIndex());
    bar->selectIndex(-5);
    EXPECT_EQ(0, bar->currentIndex());
    EXPECT_TRUE(bar->pageAt(99).isEmpty());
}

TEST_F(TabBarFixture, CloseButtonAsksThroughOneSignalForm)
{
    struct Row {
        bool pageSlot;
        bool windowSlot;
        bool selected;
        const char* expected;
    };
    const Row rows[] = {
        {true, true, true, "page"}, {false, true, true, "window"}, {false, false, true, ""}, {true, true, false, ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.pageSlot << row.windowSlot << row.selected);
        TabBar* closing = new TabBar(host, ticks);
        closing->setCloseButtonShown(true);
        const TabPage page = TabPage::ofWindow(closing);
        closing->insertTab(page, TabInfo{quor::String("A")});
        if (row.selected)
            closing->select(page);
        std::string heard;
        if (row.pageSlot)
            closing->closeRequested.page.connect([&](TabPage p) { heard += p == page ? "page" : "wrong page"; });
        if (row.windowSlot)
            closing->closeRequested.window.connect(
                [&](wxWindow* w) { heard += w == page.window() ? "window" : "wrong window"; });
        closing->button(TabBarButton::CloseSelected).action(*closing);
        EXPECT_EQ(std::string(row.expected), heard);
        closing->Destroy();
    }
}

TEST_F(TabBarFixture, HitTestHoverAndToolTips)
{
    bar->setCloseButtonShown(true);
    addTab("Tab A");
    addTab("Tab B");
    TabInfo withTip{quor::String("Tab B")};
    withTip.toolTip = "The tip";
    bar->setTabInfo(bar->pageAt(1), withTip);
    settle();
    bar->selectIndex(0);

    const TabBarHit onB = bar->hitTest(centreOf(tabAt(1)));
    EXPECT_EQ(1, onB.index);
    EXPECT_EQ(TabBarButton::None, onB.button);
    bar->updateHover(onB);
    EXPECT_EQ(quor::String("The tip"), bar->GetToolTipText());
    EXPECT_TRUE(bar->isAnimating());
    advance(100);
    EXPECT_NEAR(0.5f, tabAt(1).hoverAmount, 0.01f);
    advance(100);
    EXPECT_EQ(1.0f, tabAt(1).hoverAmount);

    // The selected tab never lights up.
    bar->updateHover(bar->hitTest(centreOf(tabAt(0))));
    advance(200);
    EXPECT_EQ(0.0f, tabAt(0).hoverAmount);
    EXPECT_EQ(0.0f, tabAt(1).hoverAmount);

    const struct {
        TabBarButton kind;
        const char* tip;
    } buttons[] = {{TabBarButton::WindowList, "Tabs..."},
                   {TabBarButton::CloseSelected, "Close Selected Tab"},
                   {TabBarButton::ScrollLeft, "Scroll Left"},
                   {TabBarButton::ScrollRight, "Scroll Right"},
                   {TabBarButton::Group, ""}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.tip);
        const TabBarHit hit = bar->hitTest(centreOf(bar->button(b.kind)));
        EXPECT_EQ(b.kind, hit.button);
        EXPECT_EQ(-1, hit.index);
        bar->updateHover(hit);
        EXPECT_EQ(quor::String(b.tip), bar->GetToolTipText());
    }
    // Left of the tab area nothing but buttons is hit.
    EXPECT_EQ(-1, bar->hitTest(wxPoint(bar->tabsLeft() - 1, 5)).index);
}

// Labels and tooltips of window pages pass through the transformer; those of sizer pages keep their title.
TEST_F(TabBarFixture, TransformerRewritesWindowPagesOnly)
{
    struct Star : quor::gui::wx::TabBarTransformer {
        void transformLabel(wxWindow* page, quor::String& text) override { text += page ? "*" : "?"; }
        void transformToolTip(wxWindow*, quor::String& text) override { text = "tip of " + text; }
    } star;
    const TabPage window = addTab("Doc");
    wxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    bar->insertTab(TabPage::ofSizer(sizer), TabInfo{quor::String("Sizer")});
    const int plain = bar->naturalTabWidth(*bar->findTab(window));
    bar->setTransformer(&star);
    EXPECT_EQ(quor::String("Doc*"), bar->displayLabel(*bar->findTab(window)));
    EXPECT_EQ(quor::String("Sizer"), bar->displayLabel(*bar->findTab(TabPage::ofSizer(sizer))));
    EXPECT_GT(bar->naturalTabWidth(*bar->findTab(window)), plain) << "the width is measured on the new label";
    settle();
    bar->updateHover(bar->hitTest(centreOf(tabAt(0))));
    EXPECT_EQ(quor::String("tip of "), bar->GetToolTipText().Left(7));
    bar->setTransformer(nullptr);
    delete sizer;
}

// A whole drag through the display: the pressed tab follows the pointer past its neighbour and stays there.
TEST_F(TabBarFixture, DraggedTabTakesItsNeighboursPlace)
{
    quor::test::DisplayInputLock lock;
    ASSERT_TRUE(quor::test::showWithPointer(*frame));
    bar->setDragEnabled(true);
    addTabs(3);
    settle();
    const wxPoint start = bar->ClientToScreen(centreOf(tabAt(0)));
    const int distance = tabAt(1).width;
    wxUIActionSimulator input;
    input.MouseMove(start);
    quor::test::pumpFor(30ms);
    input.MouseDown();
    // The press becomes a drag only after its start delay.
    quor::test::pumpFor(250ms);
    for (int step = 1; step <= 5; ++step) {
        input.MouseMove(start + wxPoint(distance * step / 5 + 2, 0));
        quor::test::pumpFor(30ms);
    }
    EXPECT_TRUE(bar->selectedTab()->dragging);
    input.MouseUp();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return !quor::gui::wx::DragEventHandler::instance().isActive(); }));
    EXPECT_EQ((std::vector<std::string>{"Tab 1", "Tab 0", "Tab 2"}), titles());
    EXPECT_EQ(quor::String("Tab 0"), bar->selectedTab()->info.title);
    EXPECT_FALSE(bar->selectedTab()->dragging);
}

// A whole press through the display: a button acts on release over itself, not after the pointer left it.
TEST_F(TabBarFixture, ButtonActsOnlyWhenReleasedOverItself)
{
    quor::test::DisplayInputLock lock;
    ASSERT_TRUE(quor::test::showWithPointer(*frame));
    bar->setCloseButtonShown(true);
    const TabPage page = addTab("Closable");
    settle();
    bar->select(page);
    int requests = 0;
    bar->closeRequested.page.connect([&](TabPage) { ++requests; });
    const wxPoint onButton = bar->ClientToScreen(centreOf(bar->button(TabBarButton::CloseSelected)));
    wxUIActionSimulator input;

    input.MouseMove(onButton);
    quor::test::pumpFor(30ms);
    input.MouseDown();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return bar->button(TabBarButton::CloseSelected).pressed; }));
    input.MouseMove(onButton + wxPoint(0, 80));
    quor::test::pumpFor(30ms);
    input.MouseUp();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return !quor::gui::wx::DragEventHandler::instance().isActive(); }));
    EXPECT_EQ(0, requests);
    EXPECT_FALSE(bar->button(TabBarButton::CloseSelected).pressed);

    input.MouseMove(onButton);
    quor::test::pumpFor(30ms);
    input.MouseClick();
    EXPECT_TRUE(quor::test::pumpUntil([&] { return requests == 1; }));
}

} // namespace tab_test
