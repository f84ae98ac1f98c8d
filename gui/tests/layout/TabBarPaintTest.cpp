#include "gui/layout/TabBar.h"

#include "gui/tests/layout/TabTestFixtures.h"
#include "gui/tests/support/ThemeScope.h"
#include "units/colour/SmartColour.h"

#include <cmath>

namespace tab_test {

using quor::test::pixel;

wxColour tabMix(const wxColour& a, const wxColour& b, double t)
{
    auto c = [t](int x, int y) { return int(std::trunc(x + (y - x) * t)); };
    return wxColour(c(a.Red(), b.Red()), c(a.Green(), b.Green()), c(a.Blue(), b.Blue()));
}

// Colours equal within one step per channel (two truncations may part by one).
::testing::AssertionResult tabNear(const wxColour& expected, const wxColour& actual)
{
    if (std::abs(expected.Red() - actual.Red()) <= 1 && std::abs(expected.Green() - actual.Green()) <= 1 &&
        std::abs(expected.Blue() - actual.Blue()) <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected.GetAsString(wxC2S_HTML_SYNTAX) << ", got "
                                         << actual.GetAsString(wxC2S_HTML_SYNTAX);
}

// Pixels of the rectangle darker than mid grey: an icon drawn in the window text colour.
int tabDarkPixels(const wxBitmap& bitmap, const wxRect& rect)
{
    const wxImage image = bitmap.ConvertToImage();
    int count = 0;
    for (int y = std::max(rect.y, 0); y < rect.GetBottom() && y < image.GetHeight(); ++y)
        for (int x = std::max(rect.x, 0); x < rect.GetRight() && x < image.GetWidth(); ++x)
            count += image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 100;
    return count;
}

// Flat style in both themes: the selected tab in the highlight colour, hover half-way to it, the line under the bar
// in the highlight colour, and the group button 20 % darker than the other items in every state.
TEST_F(TabBarFixture, FlatPaintFillsAndTheDarkerGroupButton)
{
    for (int theme : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "theme " << theme);
        quor::test::ThemeScope scope(theme);
        TabBar* flat = new TabBar(host, ticks);
        flat->setFlatStyle(true);
        flat->SetSize(0, 0, kBarWidth, flat->GetMinSize().y);
        std::swap(flat, bar);
        addTabs(3);
        settle();
        bar->selectIndex(0);
        tabAt(1).hoverAmount = 1.0f;
        const wxBitmap bitmap = paint();
        const int height = bar->GetClientSize().y;

        const wxColour background = bar->GetBackgroundColour();
        const wxColour highlight = quor::builtinColour(wxSYS_COLOUR_HIGHLIGHT);
        const wxColour hoverShade = tabMix(background, highlight, 0.5);
        auto at = [&](const TabItem& item) { return pixel(bitmap, item.x + 1, 1); };
        EXPECT_TRUE(tabNear(highlight, at(tabAt(0)))) << "selected";
        EXPECT_TRUE(tabNear(hoverShade, at(tabAt(1)))) << "hovered";
        EXPECT_TRUE(tabNear(background, at(tabAt(2)))) << "resting";
        EXPECT_TRUE(tabNear(highlight, pixel(bitmap, kBarWidth / 2, height - 1))) << "line under the bar";

        TabItem& group = bar->button(TabBarButton::Group);
        TabItem& list = bar->button(TabBarButton::WindowList);
        for (const char* state : {"resting", "hovered", "pressed"}) {
            SCOPED_TRACE(state);
            for (TabItem* item : {&group, &list}) {
                item->hoverAmount = std::string(state) == "hovered" ? 1.0f : 0.0f;
                item->pressed = std::string(state) == "pressed";
            }
            const wxBitmap states = paint();
            EXPECT_TRUE(tabNear(tabMix(pixel(states, list.x + 1, 1), *wxBLACK, 0.2), pixel(states, group.x + 1, 1)));
        }
        group.pressed = list.pressed = false;
        std::swap(flat, bar);
        flat->Destroy();
    }
}

TEST_F(TabBarFixture, FlatPaintCutsALongLabelAtTheContentEdge)
{
    addTab(std::string(120, 'W'));
    addTab("Short");
    settle();
    const TabItem& tab = tabAt(0);
    ASSERT_EQ(bar->maxTabWidth(), tab.width);
    const wxBitmap bitmap = paint();
    const wxColour fill = pixel(bitmap, tab.x + 1, 1);
    // The last scaled(4) columns of the tab keep its fill on every row: the label stops at the content rectangle.
    const int height = bar->GetClientSize().y;
    for (int x = tab.x + tab.width - 4; x < tab.x + tab.width; ++x)
        for (int y = 0; y < height - 1; ++y)
            ASSERT_TRUE(tabNear(fill, pixel(bitmap, x, y))) << x << "," << y;
}

TEST_F(TabBarFixture, ClassicPaintBreaksTheLineUnderTheSelectedTab)
{
    bar->setFlatStyle(false);
    resize(kBarWidth);
    addTabs(4);
    settle();
    bar->selectIndex(1);
    const wxBitmap bitmap = paint();
    const int height = bar->GetClientSize().y;
    const TabItem& selected = tabAt(1);
    // Tab 3 lies beside no arrow and no selected tab, whose shadows fall over their neighbours.
    const TabItem& other = tabAt(3);
    const wxColour white(255, 255, 255);
    const wxColour line(170, 170, 170);

    EXPECT_EQ(white, pixel(bitmap, selected.x + 2, 5)) << "the selected tab is flat white";
    EXPECT_NE(white, pixel(bitmap, selected.x, 3)) << "its top corners are cut off";
    const wxColour resting = pixel(bitmap, other.x + 2, height / 2);
    EXPECT_GE(resting.Red(), 204);
    EXPECT_LE(resting.Red(), 221);
    for (int x : {0, kBarWidth / 2, kBarWidth - 1})
        EXPECT_EQ(white, pixel(bitmap, x, height - 1)) << "light line at " << x;
    EXPECT_EQ(white, pixel(bitmap, selected.x + selected.width / 2, height - 2)) << "gap under the selected tab";
    EXPECT_EQ(line, pixel(bitmap, selected.x - 1, height - 2));
    EXPECT_EQ(line, pixel(bitmap, selected.x + selected.width, height - 2));
    EXPECT_EQ(line, pixel(bitmap, other.x + other.width / 2, height - 2));

    // Without a selected tab the line runs the whole width.
    bar->selectIndex(-1);
    while (bar->pageCount() > 0)
        bar->removeTab(bar->pageAt(0));
    const wxBitmap empty = paint();
    EXPECT_EQ(line, pixel(empty, kBarWidth / 2, height - 2));
}

TEST_F(TabBarFixture, ClassicPaintGapStopsAtTheEndsOfTheTabArea)
{
    bar->setFlatStyle(false);
    resize(kBarWidth);
    addTabs(30);
    settle();
    bar->selectIndex(0);
    bar->scrollRight();
    settle();
    // Tab 0 lies left of the area now; select tab 1 and shift it half out of view.
    const int half = tabAt(1).width / 2;
    bar->selectIndex(1);
    settle();
    tabAt(1).x = bar->tabsLeft() - half;
    const wxBitmap bitmap = paint();
    const int height = bar->GetClientSize().y;
    EXPECT_EQ(wxColour(170, 170, 170), pixel(bitmap, bar->tabsLeft() - 1, height - 2));
    EXPECT_EQ(wxColour(255, 255, 255), pixel(bitmap, bar->tabsLeft() + 1, height - 2));
}

TEST_F(TabBarFixture, ClassicArrowsShowIconsOnlyWhereTheyCanScroll)
{
    bar->setFlatStyle(false);
    resize(kBarWidth);
    addTabs(30);
    settle();
    const TabItem& left = bar->button(TabBarButton::ScrollLeft);
    const TabItem& right = bar->button(TabBarButton::ScrollRight);
    wxBitmap bitmap = paint();
    EXPECT_EQ(0, tabDarkPixels(bitmap, bar->itemRect(left)));
    EXPECT_GT(tabDarkPixels(bitmap, bar->itemRect(right)), 0);
    for (int i = 0; i < 40; ++i)
        bar->scrollRight();
    settle();
    bitmap = paint();
    EXPECT_GT(tabDarkPixels(bitmap, bar->itemRect(left)), 0);
    EXPECT_EQ(0, tabDarkPixels(bitmap, bar->itemRect(right)));
}

// A bar smaller than its own buttons has a tab area of negative width: it lays out, scrolls and paints.
TEST_F(TabBarFixture, BarSmallerThanItsButtonsStillPaints)
{
    addTabs(5);
    for (const wxSize size : {wxSize(30, 6), wxSize(1, 1), wxSize(0, 0), wxSize(60, 200)}) {
        for (bool flat : {true, false}) {
            SCOPED_TRACE(testing::Message() << size.x << "x" << size.y << (flat ? " flat" : " classic"));
            bar->setFlatStyle(flat);
            bar->SetSize(0, 0, size.x, size.y);
            bar->scrollRight();
            bar->selectIndex(4);
            settle();
            EXPECT_GE(bar->firstVisible(), 0);
            EXPECT_LE(bar->firstVisible(), bar->maxFirstVisible());
            if (size.x > 0 && size.y > 0)
                paint();
        }
    }
}

TEST_F(TabBarFixture, ClassicShadowsAreBuiltOncePerHeight)
{
    bar->setFlatStyle(false);
    resize(kBarWidth);
    addTabs(2);
    settle();
    const int height = bar->GetClientSize().y;
    const wxBitmap first = paint();
    EXPECT_EQ(1, bar->shadowBuildCount());
    paint();
    EXPECT_EQ(1, bar->shadowBuildCount()) << "the same height reuses the images";
    // The shadow darkens the background right of the last tab.
    const TabItem& last = tabAt(1);
    const int shadowX = last.x + last.width + 1;
    const wxColour shaded = pixel(first, shadowX, height / 2);
    const wxColour plain = pixel(first, (shadowX + bar->tabsRight()) / 2, height / 2);
    EXPECT_LT(shaded.Red(), plain.Red());

    resize(kBarWidth, height + 6);
    paint();
    EXPECT_EQ(2, bar->shadowBuildCount());
    paint();
    EXPECT_EQ(2, bar->shadowBuildCount());
}

} // namespace tab_test
