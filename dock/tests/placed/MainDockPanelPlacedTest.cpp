#include "dock/tests/support/DockTestClasses.h"

#include "dock/DockDropTracker.h"
#include "dock/DockEvents.h"
#include "dock/DockedWindow.h"
#include "dock/MainDockPanelPlaced.h"
#include "dock/RegisterDockClasses.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/MessageBox.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/panel.h>

using dock_test::loadXml;
using dock_test::saveXml;
using dock_test::TestLeaf;
using dock_test::TestView;
using quor::Archive;
using quor::String;
using quor::gui::wx::DragInfo;

namespace {

// A leaf with size hints of its own that can also be dragged by itself, as a docked window is.
class PlacedLeaf : public TestLeaf, public IDragDockSource {
public:
    void updateSizeHints() override
    {
        dockLayout().horz.min = minSize.x;
        dockLayout().vert.min = minSize.y;
        dockLayout().horz.best = bestSize.x;
        dockLayout().vert.best = bestSize.y;
        dockLayout().horz.max = maxSize.x;
        dockLayout().vert.max = maxSize.y;
    }
    void dragFinished(bool) override {}
    void draggedComponents(std::vector<DockComponent*>& components) override { components.push_back(this); }
    DragFrame* beginDrag() override { return nullptr; }
    void dragGeometry(DockLayout& layout) override { layout = dockLayout(); }

    wxSize minSize{-1, -1};
    wxSize bestSize{-1, -1};
    wxSize maxSize{3000, 3000};
};

// Several components dropped together.
class GroupSource : public IDragDockSource {
public:
    void dragFinished(bool) override {}
    void draggedComponents(std::vector<DockComponent*>& out) override
    {
        for (const DockComponentRef& component : components)
            out.push_back(component.get());
    }
    DragFrame* beginDrag() override { return nullptr; }
    void dragGeometry(DockLayout& layout) override { layout = DockLayout(); }

    std::vector<DockComponentRef> components;
};

// A page that records the windows handed to placeNewWindow.
class RecordingPage : public MainDockPanelPlaced {
public:
    using MainDockPanelPlaced::MainDockPanelPlaced;
    void placeNewWindow(DockComponent* component, const wxPoint&) override { placed.push_back(component); }
    std::vector<DockComponent*> placed;
};

// A shown frame holding a placed page of the given size.
struct PlacedFrame {
    explicit PlacedFrame(wxSize size = wxSize(800, 600))
        : frame(nullptr, wxID_ANY, "placed", wxPoint(0, 0), size + wxSize(40, 60))
    {
        registerDockClasses();
        dock_test::registerTestClasses();
        DockClassRegistry<DockComponent>::instance().registerClass(
            typeid(PlacedLeaf), L"PlacedLeaf", [] { return static_cast<DockComponent*>(new PlacedLeaf); });
        // The frame sizes its only child to its client area: the page lies on a holder, keeping its own size.
        auto* holder = new wxPanel(&frame);
        page = new RecordingPage(holder);
        page->SetSize(0, 0, size.x, size.y);
        frame.Show();
        wxTheApp->ProcessIdle();
    }

    // A leaf added from code at the cascade point and then set to the rectangle.
    PlacedLeaf* leaf(const wxRect& rect)
    {
        auto* leaf = new PlacedLeaf;
        leaf->bestSize = rect.GetSize();
        page->add(DockComponentRef(leaf), DockPosition::Inside);
        leaf->setRect(rect.x, rect.y, rect.width, rect.height, 3);
        return leaf;
    }

    // A docked window around a test view whose note is the title.
    DockedWindow* docked(const wchar_t* note, const wxRect& rect)
    {
        auto* view = new TestView(page->canvas());
        view->note = note;
        auto* window = new DockedWindow(view, note, {}, 0);
        page->add(DockComponentRef(window), DockPosition::Inside);
        window->setRect(rect.x, rect.y, rect.width, rect.height, 3);
        window->layout();
        return window;
    }

    // Drags the component from its current place by the offset, through the page's drag operations.
    void drag(PlacedLeaf* leaf, wxPoint offset)
    {
        DragInfo info;
        info.startPosition = wxPoint(500, 500);
        info.position = info.startPosition;
        info.source = leaf;
        ASSERT_TRUE(page->startsImmediately(info));
        page->onDragStart(info);
        info.position += offset;
        page->onDragMove(info);
    }

    wxFrame frame;
    RecordingPage* page;
};

} // namespace

TEST(MainDockPanelPlaced, NewPageIsEmptyInStretchModeAndIgnoresScrollsToTheOrigin)
{
    PlacedFrame f;
    EXPECT_TRUE(f.page->isStretchMode());
    EXPECT_EQ(f.page->contentRectOnCanvas(), wxRect(0, 0, 0, 0));
    EXPECT_EQ(f.page->canvas()->GetVirtualSize(), f.page->canvas()->GetClientSize());
    EXPECT_EQ(f.page->hostWindow(), f.page->canvas());

    // Content below the visible area: the page scrolls down, and a request for (0, 0) leaves it there.
    f.leaf(wxRect(0, 1500, 100, 100));
    f.page->updateVirtualSize();
    f.page->canvas()->Scroll(0, 50);
    ASSERT_EQ(f.page->canvas()->GetViewStart(), wxPoint(0, 50));
    f.page->canvas()->Scroll(0, 0);
    EXPECT_EQ(f.page->canvas()->GetViewStart(), wxPoint(0, 50));
    // Layout and window coordinates differ by the scroll offset; sizes stay.
    EXPECT_EQ(f.page->fromLayoutRect(wxRect(10, 600, 5, 5)), wxRect(10, 100, 5, 5));
    EXPECT_EQ(f.page->toLayoutRect(wxRect(10, 100, 5, 5)), wxRect(10, 600, 5, 5));
}

TEST(MainDockPanelPlaced, WindowsAddedFromCodeCascadeAndStartAgainNearTheBottom)
{
    PlacedFrame f(wxSize(800, 260)); // height − 200 = 60: the point after (60, 60) would pass it
    std::vector<wxPoint> positions;
    for (int i = 0; i < 5; ++i) {
        auto* leaf = new PlacedLeaf;
        leaf->bestSize = wxSize(100, 50);
        f.page->add(DockComponentRef(leaf), DockPosition::Inside);
        positions.push_back(leaf->rect().GetPosition());
        EXPECT_EQ(leaf->rect().GetSize(), wxSize(100, 50)) << i;
    }
    const std::vector<wxPoint> expected{{0, 0}, {20, 20}, {40, 40}, {60, 60}, {0, 0}};
    EXPECT_EQ(positions, expected);
    EXPECT_TRUE(f.page->placed.empty()); // one window at a time is not placed by the hook
}

TEST(MainDockPanelPlaced, DroppedWindowTakesItsBestSizeElseItsMinimumElse200)
{
    PlacedFrame f;
    struct Case {
        const char* name;
        wxSize best;
        wxSize min;
        wxSize expected;
    };
    const Case cases[] = {
        {"nothing known", {-1, -1}, {-1, -1}, {200, 200}},
        {"minimum below -1 counts as unset", {-1, -1}, {-5, -7}, {200, 200}},
        {"best size", {300, 150}, {-1, -1}, {300, 150}},
        {"minimum larger than best", {100, 150}, {120, 40}, {120, 150}},
        {"minimum only", {-1, -1}, {64, 32}, {64, 32}},
    };
    for (const Case& c : cases) {
        f.page->setInsertionPoint(f.page->canvas()->ClientToScreen(wxPoint(10, 30)));
        auto* leaf = new PlacedLeaf;
        leaf->bestSize = c.best;
        leaf->minSize = c.min;
        GroupSource source;
        source.components.emplace_back(leaf);
        ASSERT_TRUE(f.page->dockAt(source, f.page, DockPosition::Inside)) << c.name;
        EXPECT_EQ(leaf->rect(), wxRect(wxPoint(10, 30), c.expected)) << c.name;
        EXPECT_EQ(leaf->dockPanel(), f.page) << c.name;
        EXPECT_EQ(leaf->parent(), f.page) << c.name;
    }
    // A window already on the page is not dropped again.
    GroupSource again;
    again.components.emplace_back(f.page->windows().front().get());
    EXPECT_FALSE(f.page->dockAt(again, f.page, DockPosition::Inside));
    EXPECT_EQ(f.page->windows().size(), std::size(cases));
}

TEST(MainDockPanelPlaced, DroppedWindowIsCutByTheEdgeOfTheCanvas)
{
    PlacedFrame f;
    const wxRect area = f.page->layoutRect();
    f.page->setInsertionPoint(f.page->canvas()->ClientToScreen(wxPoint(area.width - 50, -40)));
    auto* leaf = new PlacedLeaf;
    leaf->bestSize = wxSize(300, 100);
    GroupSource source;
    source.components.emplace_back(leaf);
    ASSERT_TRUE(f.page->dockAt(source, f.page, DockPosition::Inside));
    EXPECT_EQ(leaf->rect(), wxRect(area.width - 50, 0, 50, 60));
}

TEST(MainDockPanelPlaced, OnlySeveralWindowsDroppedTogetherAreHandedToThePlacementHook)
{
    PlacedFrame f;
    GroupSource three;
    for (int i = 0; i < 3; ++i)
        three.components.emplace_back(new PlacedLeaf);
    ASSERT_TRUE(f.page->dockAt(three, f.page, DockPosition::Inside));
    ASSERT_EQ(f.page->placed.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.page->placed[i], three.components[i].get());

    f.page->placed.clear();
    GroupSource one;
    one.components.emplace_back(new PlacedLeaf);
    ASSERT_TRUE(f.page->dockAt(one, f.page, DockPosition::Inside));
    EXPECT_TRUE(f.page->placed.empty());
}

TEST(MainDockPanelPlaced, DraggedWindowSnapsWithinNinePixelsAndKeepsItsSize)
{
    struct Case {
        const char* name;
        wxPoint offset;
        wxPoint expected;
    };
    // The dragged window starts at (100, 100), 100 × 80, or at (100, 140) for a horizontal drag, away from the
    // other's rows; the other stands at (400, 100), 150 × 150.
    const Case cases[] = {
        {"right edge 9 short of the other's first column", {192, 0}, {301, 0}},
        {"right edge 10 short stays", {191, 0}, {291, 0}},
        {"left edge 9 past the other's last column", {458, 0}, {549, 0}},
        {"left edge 10 past stays", {459, 0}, {559, 0}},
        {"top 9 below the other's top", {0, 9}, {100, 100}},
        {"top 10 below stays", {0, 10}, {100, 110}},
        {"top edge 9 from the canvas top", {0, -91}, {100, 0}},
        {"10 from the canvas top stays", {5, -90}, {105, 10}},
        {"dragged past the left stops at 0", {-300, 30}, {0, 130}},
    };
    for (const Case& c : cases) {
        PlacedFrame f;
        PlacedLeaf* moved = f.leaf(wxRect(100, 100, 100, 80));
        f.leaf(wxRect(400, 100, 150, 150));
        if (c.offset.y == 0)
            moved->setRect(100, 140, 100, 80, 3);
        const wxPoint start = moved->rect().GetPosition();
        f.drag(moved, c.offset);
        const wxPoint expected = c.offset.y == 0 ? wxPoint(c.expected.x, start.y) : c.expected;
        EXPECT_EQ(moved->rect().GetPosition(), expected) << c.name;
        EXPECT_EQ(moved->rect().GetSize(), wxSize(100, 80)) << c.name;
    }
}

TEST(MainDockPanelPlaced, StretchModeFollowsThePageUnlessAWindowHitsALimitOnThatAxis)
{
    PlacedFrame f;
    const wxRect area = f.page->layoutRect();
    ASSERT_EQ(area.GetSize(), f.page->GetClientSize()); // no scroll bars take from the canvas here
    const int halfW = area.width / 2;
    const int halfH = area.height / 2;
    PlacedLeaf* left = f.leaf(wxRect(0, 0, halfW, halfH));
    PlacedLeaf* right = f.leaf(wxRect(halfW, 0, area.width - halfW, halfH));

    // The expected rectangle of a window on a client area of the given size, from its fractions.
    const auto stretched = [](const DockComponent* c, wxSize client) {
        const DockLayout& l = c->dockLayout();
        const int x0 = int((client.x - 1) * l.horz.frac1);
        const int x1 = int((client.x - 1) * l.horz.frac2);
        const int y0 = int((client.y - 1) * l.vert.frac1);
        const int y1 = int((client.y - 1) * l.vert.frac2);
        return wxRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    };

    f.page->SetSize(0, 0, 2 * area.width, area.height);
    f.page->relayoutByFractions();
    const wxSize wide = f.page->GetClientSize();
    EXPECT_EQ(left->rect(), stretched(left, wide));
    EXPECT_EQ(right->rect(), stretched(right, wide));
    EXPECT_NEAR(left->rect().width, area.width, 1); // twice as wide
    EXPECT_EQ(right->rect().GetRight(), wide.x - 1);

    // The left window may grow no wider: no window changes horizontally, the vertical axis still follows.
    const wxRect leftBefore = left->rect();
    const wxRect rightBefore = right->rect();
    left->maxSize.x = leftBefore.width;
    left->updateSizeHints();
    f.page->SetSize(0, 0, 3 * area.width, 2 * area.height);
    f.page->relayoutByFractions();
    const wxSize large = f.page->GetClientSize();
    EXPECT_EQ(left->rect().x, leftBefore.x);
    EXPECT_EQ(left->rect().width, leftBefore.width);
    EXPECT_EQ(right->rect().x, rightBefore.x);
    EXPECT_EQ(right->rect().width, rightBefore.width);
    EXPECT_EQ(left->rect().height, stretched(left, large).height);
    EXPECT_NEAR(left->rect().height, area.height, 1);

    // Both axes limited (the window may not shrink): nothing changes at all.
    left->minSize = left->rect().GetSize();
    left->updateSizeHints();
    const wxRect limited = left->rect();
    const wxRect rightLimited = right->rect();
    f.page->SetSize(0, 0, area.width / 2, area.height / 2);
    f.page->relayoutByFractions();
    EXPECT_EQ(left->rect(), limited);
    EXPECT_EQ(right->rect(), rightLimited);

    // Off: the page's size does not move the windows.
    f.page->setStretchMode(false);
    const wxRect fixedRect = right->rect();
    f.page->SetSize(0, 0, 4 * area.width, area.height);
    f.page->relayoutByFractions();
    EXPECT_EQ(right->rect(), fixedRect);
}

TEST(MainDockPanelPlaced, RecordRoundTripsWindowsRectanglesAndStretchFlag)
{
    PlacedFrame f;
    f.leaf(wxRect(10, 20, 300, 200));
    f.leaf(wxRect(309, 20, 200, 200));
    f.page->setStretchMode(false);
    const String text = saveXml([&](Archive& archive) { f.page->serialize(archive); });
    EXPECT_NE(text.find(L"is_stretch_mode"), String::npos);

    PlacedFrame g;
    const auto warnings = loadXml(text, [&](Archive& archive) {
        g.page->serialize(archive);
        g.page->serializeAutoHide(archive);
    });
    EXPECT_TRUE(warnings.empty());
    EXPECT_FALSE(g.page->isStretchMode());
    ASSERT_EQ(g.page->windows().size(), 2u);
    EXPECT_EQ(g.page->windows()[0]->rect(), wxRect(10, 20, 300, 200));
    EXPECT_EQ(g.page->windows()[1]->rect(), wxRect(309, 20, 200, 200));
    EXPECT_EQ(g.page->windows()[1]->dockPanel(), g.page);
    EXPECT_EQ(g.page->contentBoundingRect(), wxRect(10, 20, 499, 200));

    // A record without "components" or the stretch attribute: no windows, the flag as it was.
    PlacedFrame h;
    loadXml(L"<root/>", [&](Archive& archive) { h.page->serialize(archive); });
    EXPECT_TRUE(h.page->windows().empty());
    EXPECT_TRUE(h.page->isStretchMode());
}

TEST(MainDockPanelPlaced, RecordWithoutFractionsTakesThemFromTheBoundingRectangle)
{
    const String text = L"<root is_stretch_mode=\"0\"><components>"
                        L"<component class=\"PlacedLeaf\"><size><horz position=\"0\" size=\"100\"/>"
                        L"<vert position=\"0\" size=\"50\"/></size></component>"
                        L"<component class=\"PlacedLeaf\"><size><horz position=\"99\" size=\"101\"/>"
                        L"<vert position=\"49\" size=\"51\"/></size></component>"
                        L"</components></root>";
    PlacedFrame f;
    loadXml(text, [&](Archive& archive) {
        f.page->serialize(archive);
        f.page->serializeAutoHide(archive);
    });
    ASSERT_EQ(f.page->windows().size(), 2u);
    const DockLayout& first = f.page->windows()[0]->dockLayout();
    const DockLayout& second = f.page->windows()[1]->dockLayout();
    EXPECT_DOUBLE_EQ(first.horz.frac1, 0.0);
    EXPECT_DOUBLE_EQ(first.horz.frac2, 99.0 / 199.0);
    EXPECT_DOUBLE_EQ(second.horz.frac1, 99.0 / 199.0);
    EXPECT_DOUBLE_EQ(second.horz.frac2, 1.0); // at the bounding rectangle's right edge
    EXPECT_DOUBLE_EQ(second.vert.frac2, 1.0);
}

TEST(MainDockPanelPlaced, CorruptRecordsReadWithoutHarm)
{
    const wchar_t* records[] = {
        L"<root><components><component class=\"PlacedLeaf\"><size>"
        L"<horz position=\"nan\" size=\"-300\" frac1=\"nan\" frac2=\"inf\"/>"
        L"<vert position=\"5\" size=\"1e30\" frac1=\"-1\" frac2=\"2\"/></size></component></components></root>",
        L"<root><components><component class=\"PlacedLeaf\"><size>"
        L"<horz position=\"1000000\" size=\"1000000\" frac1=\"0.5\" frac2=\"0.5\"/>"
        L"<vert position=\"-1000000\" size=\"1048576\"/></size></component>"
        L"<component class=\"PlacedLeaf\"><size><horz position=\"2147483647\" size=\"2147483647\"/>"
        L"<vert position=\"-2147483648\" size=\"0\"/></size></component></components></root>",
        L"<root><components><component class=\"NoSuchClass\"/><component class=\"PlacedLeaf\"/></components></root>",
        L"<root is_stretch_mode=\"maybe\"><components><component/></components></root>",
    };
    for (const wchar_t* record : records) {
        PlacedFrame f;
        EXPECT_NO_THROW(loadXml(record, [&](Archive& archive) {
            f.page->serialize(archive);
            f.page->serializeAutoHide(archive);
        })) << record;
        f.page->layout();
        f.page->updateVirtualSize();
        const wxSize virtualSize = f.page->canvas()->GetVirtualSize();
        EXPECT_GE(virtualSize.x, 1) << record;
        EXPECT_LE(virtualSize.x, kMaxWindowExtent) << record;
        EXPECT_LE(virtualSize.y, kMaxWindowExtent) << record;
        for (const DockComponentRef& window : f.page->windows()) {
            const DockLayout& layout = window->dockLayout();
            EXPECT_GE(layout.horz.size, 0) << record;
            EXPECT_GE(layout.vert.size, 0) << record;
            for (double fraction : {layout.horz.frac1, layout.horz.frac2, layout.vert.frac1, layout.vert.frac2})
                EXPECT_TRUE(std::isfinite(fraction)) << record;
        }
        // A new window still finds a place on such a page.
        auto* leaf = new PlacedLeaf;
        leaf->bestSize = wxSize(100, 100);
        f.page->add(DockComponentRef(leaf), DockPosition::Inside);
        f.page->placeInFreeArea(leaf);
        EXPECT_GE(leaf->rect().x, 0) << record;
    }
}

TEST(MainDockPanelPlaced, PlacementInFreeAreaOfThePage)
{
    PlacedFrame f(wxSize(1200, 600));
    const wxRect area = f.page->layoutRect();
    ASSERT_EQ(area.GetSize(), wxSize(1200, 600));
    PlacedLeaf* first = f.leaf(wxRect(0, 0, 500, 600));
    PlacedLeaf* second = f.leaf(wxRect(40, 40, 500, 600));
    EXPECT_EQ(f.page->placeInFreeArea(second), 1u); // one free piece: (499, 0, 700, 600)
    EXPECT_EQ(second->rect(), wxRect(499, 0, 500, 600));
    // Fractions follow the new place.
    EXPECT_DOUBLE_EQ(second->dockLayout().horz.frac1, 499.0 / 1199.0);

    // Nothing holds a third: (20, 20), its size unchanged.
    PlacedLeaf* third = f.leaf(wxRect(0, 0, 300, 300));
    f.page->placeInFreeArea(third);
    EXPECT_EQ(third->rect(), wxRect(20, 20, 300, 300));

    // Alone on a page: the top-left corner.
    PlacedFrame g;
    PlacedLeaf* only = g.leaf(wxRect(70, 80, 2000, 2000));
    g.page->placeInFreeArea(only);
    EXPECT_EQ(only->rect(), wxRect(0, 0, 2000, 2000));
    (void)first;
}

TEST(MainDockPanelPlaced, CanPasteOnlyTextWhoseFirstElementIsComponents)
{
    struct Case {
        const wchar_t* text;
        bool expected;
    };
    const Case cases[] = {
        {L"<components/>", true},
        {L"<components><component class=\"DockedWindow\"/></components>", true},
        {L"  \r\n\t<components>", true},
        {L"<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- copied views --><components/>", true},
        {L"\xfeff<?xml version=\"1.0\"?>\n<!DOCTYPE components [<!ELEMENT components ANY>]>\n<components/>", true},
        {L"<component class=\"DockedWindow\"/>", false},
        {L"<Components/>", false},
        {L"<componentsX/>", false},
        {L"<workpage><components/></workpage>", false},
        {L"components", false},
        {L"", false},
        {L"<!-- never closed <components/>", false},
        {L"<?xml version=\"1.0\"", false},
        {L"x<components/>", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainDockPanelPlaced::startsWithComponentsElement(c.text), c.expected) << String(c.text);
}

TEST(MainDockPanelPlaced, SelectedWindowsCopyAndPasteThroughTheClipboard)
{
    PlacedFrame f;
    DockedWindow* one = f.docked(L"one", wxRect(10, 10, 200, 150));
    DockedWindow* two = f.docked(L"two", wxRect(250, 10, 200, 150));
    f.docked(L"three", wxRect(10, 200, 200, 150));
    f.page->selectWindows({two, one});
    EXPECT_EQ(f.page->selectedWindows(), (std::vector<DockComponent*>{one, two}));

    // The record lists the selected windows in page order.
    const String record = f.page->selectionRecord();
    EXPECT_TRUE(MainDockPanelPlaced::startsWithComponentsElement(record));
    EXPECT_LT(record.find(L"one"), record.find(L"two"));
    EXPECT_EQ(record.find(L"three"), String::npos);

    ASSERT_TRUE(f.page->copySelectionToClipboard());
    // Through the clipboard of the display when it answers; the record itself otherwise.
    String offered;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data))
            offered = data.GetText();
        wxTheClipboard->Close();
    }
    ASSERT_EQ(offered, record) << "the clipboard does not hand back what was put on it";
    EXPECT_TRUE(MainDockPanelPlaced::clipboardHoldsComponents());

    PlacedFrame g;
    DockedWindow* occupant = g.docked(L"occupant", wxRect(10, 10, 100, 100));
    g.page->selectWindows({occupant});
    g.page->pasteFromClipboard();
    ASSERT_EQ(g.page->windows().size(), 3u);
    // Pasted windows keep their recorded rectangles, even over an occupant, and become the selection.
    DockComponent* pastedOne = g.page->windows()[1].get();
    DockComponent* pastedTwo = g.page->windows()[2].get();
    EXPECT_EQ(pastedOne->rect(), wxRect(10, 10, 200, 150));
    EXPECT_EQ(pastedTwo->rect(), wxRect(250, 10, 200, 150));
    EXPECT_EQ(pastedTwo->title(), String(L"two"));
    EXPECT_EQ(g.page->selectedWindows(), (std::vector<DockComponent*>{pastedOne, pastedTwo}));
    auto* view = dynamic_cast<TestView*>(pastedOne->asDockedWindow()->windows().active()->targetWindow());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->note, String(L"one"));
    EXPECT_EQ(view->GetParent(), pastedOne->window());
    EXPECT_EQ(pastedOne->window()->GetParent(), g.page->canvas());

    // Nothing selected: an empty "components" element, which pastes nothing and clears the selection.
    f.page->clearSelection();
    ASSERT_TRUE(f.page->copySelectionToClipboard());
    EXPECT_TRUE(MainDockPanelPlaced::clipboardHoldsComponents());
    g.page->pasteFromClipboard();
    EXPECT_EQ(g.page->windows().size(), 3u);
    EXPECT_TRUE(g.page->selectedWindows().empty());
}

TEST(MainDockPanelPlaced, PasteOfTextThatIsNotXmlSaysSoAndKeepsThePage)
{
    PlacedFrame f;
    f.docked(L"kept", wxRect(0, 0, 100, 100));
    {
        wxClipboardLocker locker;
        ASSERT_TRUE(!!locker);
        wxTheClipboard->SetData(new wxTextDataObject("<components><component class=\"DockedWindow\">"));
    }
    quor::gui::wx::msgbox::QuietScope quiet;
    f.page->pasteFromClipboard();
    EXPECT_TRUE(quor::gui::wx::msgbox::lastSuppressedMessage().StartsWith(L"Failed to paste:\n"))
        << quor::gui::wx::msgbox::lastSuppressedMessage();
    EXPECT_EQ(f.page->windows().size(), 1u);

    // Plain text that is no record pastes nothing and says nothing.
    EXPECT_FALSE(MainDockPanelPlaced::startsWithComponentsElement(L"hello"));
    EXPECT_THROW(f.page->pasteRecord(L"hello"), quor::Exception);
    EXPECT_EQ(f.page->windows().size(), 1u);
}

TEST(MainDockPanelPlaced, TopmostWindowAnswersTheHitTest)
{
    PlacedFrame f;
    DockedWindow* lower = f.docked(L"lower", wxRect(0, 0, 200, 200));
    DockedWindow* upper = f.docked(L"upper", wxRect(100, 100, 200, 200));
    EXPECT_EQ(f.page->hitTest(150, 150, nullptr), upper);
    EXPECT_EQ(f.page->hitTest(50, 50, nullptr), lower);
    EXPECT_EQ(f.page->hitTest(150, 150, upper), lower);
    EXPECT_EQ(f.page->hitTest(500, 500, nullptr), nullptr);
}

TEST(MainDockPanelPlaced, ClosedWindowLeavesThePageAndPruneDropsEmptiedEntries)
{
    PlacedFrame f;
    DockedWindow* one = f.docked(L"one", wxRect(0, 0, 100, 100));
    DockedWindow* two = f.docked(L"two", wxRect(200, 0, 100, 100));
    f.page->selectWindows({one});
    f.page->closeSelectedWindows();
    ASSERT_EQ(f.page->windows().size(), 1u);
    EXPECT_EQ(f.page->windows()[0].get(), two);
    f.page->prune();
    EXPECT_EQ(f.page->windows().size(), 1u);
    EXPECT_EQ(f.page->findByWindow(two->windows().active()->targetWindow()), two);
}

namespace {

// The drag of a source over the page, step by step through the page's drag operations.
struct PlacedDrag {
    PlacedDrag(MainDockPanelPlaced* target, IDragDockSource* source, const wxPoint& screenPoint) : page(target)
    {
        info.startPosition = screenPoint;
        info.position = screenPoint;
        info.button = wxMOUSE_BTN_LEFT;
        info.source = source;
        page->onDragStart(info);
    }
    void moveTo(const wxPoint& screenPoint)
    {
        info.position = screenPoint;
        page->onDragMove(info);
    }
    bool release()
    {
        const bool dropped = page->onDrop(false, info);
        page->onDragEnd(!dropped, info);
        return dropped;
    }

    MainDockPanelPlaced* page;
    DragInfo info;
};

// The shown sites of the tracker by the component they drop onto and their position.
std::map<std::pair<DockComponent*, DockPosition>, DockSite*> shownSites(const DockDropTracker& tracker)
{
    std::map<std::pair<DockComponent*, DockPosition>, DockSite*> sites;
    for (const wxWeakRef<DockSite>& site : tracker.sites()) {
        if (DockSite* window = site.get(); window && window->IsShown())
            sites[{window->target(), window->position()}] = window;
    }
    return sites;
}

wxPoint centreOf(const wxRect& rect)
{
    return rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2);
}

wxRect screenRectOf(MainDockPanelPlaced* page, DockComponent* component)
{
    return page->layoutToScreenRect(component->rect());
}

// Makes the view take drops into itself (Insert), hinting at the given rectangle of its own, and counts them.
void acceptInserts(DockedWindow* window, const wxRect& hint, int& inserts)
{
    wxWindow* view = window->windows().active()->targetWindow();
    view->Bind(EVT_DOCK_QUERY, [hint](DockQueryEvent& event) {
        event.accept = true;
        event.hintRect = hint;
    });
    view->Bind(EVT_DOCK_INSERT, [&inserts](DockInsertEvent&) { ++inserts; });
}

} // namespace

TEST(MainDockPanelPlaced, DragOverAWindowOffersItsInsideAndInsertSitesAndDropsOnThem)
{
    PlacedFrame f;
    DockedWindow* plain = f.docked(L"plain", wxRect(20, 20, 300, 220));
    DockedWindow* taker = f.docked(L"taker", wxRect(400, 20, 300, 220));
    int inserts = 0;
    acceptInserts(taker, wxRect(10, 10, 50, 40), inserts);
    auto* view = new TestView(f.page->canvas());
    view->note = L"new";
    const DockComponentRef dragged(new DockedWindow(view, L"new", {}, 0));
    auto* source = static_cast<DockedWindow*>(dragged.get());
    const wxRect canvas = f.page->screenLayoutRect();
    const wxPoint bare = canvas.GetPosition() + wxPoint(100, 400);

    PlacedDrag drag(f.page, source, bare);
    DockDropTracker* tracker = f.page->dropTracker();
    ASSERT_NE(tracker, nullptr);
    // The placed layout has no outer sites, and the bare page is no target.
    EXPECT_FALSE(tracker->hasOuterSites());
    EXPECT_TRUE(shownSites(*tracker).empty());
    EXPECT_EQ(tracker->target(), nullptr);

    // Over a window whose view takes nothing: only Inside, none of the four sides.
    drag.moveTo(centreOf(screenRectOf(f.page, plain)));
    EXPECT_EQ(tracker->siteOwner(), plain);
    auto sites = shownSites(*tracker);
    ASSERT_EQ(sites.size(), 1u);
    ASSERT_EQ(sites.count({plain, DockPosition::Inside}), 1u);
    EXPECT_EQ(tracker->target(), nullptr);
    EXPECT_FALSE(tracker->hintFrame()->IsShown());

    // Over the window whose view takes drops: Inside and Insert, Insert in the bottom site's place.
    drag.moveTo(centreOf(screenRectOf(f.page, taker)));
    sites = shownSites(*tracker);
    ASSERT_EQ(sites.size(), 2u);
    DockSite* inside = sites.at({taker, DockPosition::Inside});
    DockSite* insert = sites.at({taker, DockPosition::Insert});
    const int gap = quor::gui::wx::ScaleForDpi(nullptr, 5);
    EXPECT_EQ(insert->GetScreenPosition(), inside->GetScreenPosition() + wxPoint(0, inside->GetSize().y + gap));

    // On the sites: the target, the position and the hint over the landing place.
    drag.moveTo(centreOf(inside->GetScreenRect()));
    EXPECT_TRUE(inside->hover());
    EXPECT_EQ(tracker->target(), taker);
    EXPECT_EQ(tracker->position(), DockPosition::Inside);
    EXPECT_TRUE(tracker->hintFrame()->IsShown());
    EXPECT_EQ(tracker->hintFrame()->GetScreenRect(), screenRectOf(f.page, taker));
    drag.moveTo(centreOf(insert->GetScreenRect()));
    EXPECT_EQ(tracker->position(), DockPosition::Insert);
    const wxPoint viewAt = taker->windows().active()->position();
    EXPECT_EQ(tracker->hintFrame()->GetScreenRect(),
              wxRect(screenRectOf(f.page, taker).GetPosition() + viewAt + wxPoint(10, 10), wxSize(50, 40)));

    // Released on Insert: the view takes the drop, no window is added.
    EXPECT_TRUE(drag.release());
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(f.page->dropTracker(), nullptr);
    EXPECT_EQ(f.page->windows().size(), 2u);

    // Released on Inside: the dragged window's view becomes a tab of the target.
    PlacedDrag again(f.page, source, bare);
    again.moveTo(centreOf(screenRectOf(f.page, taker)));
    again.moveTo(centreOf(shownSites(*f.page->dropTracker()).at({taker, DockPosition::Inside})->GetScreenRect()));
    EXPECT_TRUE(again.release());
    EXPECT_EQ(taker->windows().infos().size(), 2u);
    EXPECT_EQ(f.page->windows().size(), 2u);
    EXPECT_EQ(inserts, 1);
}

TEST(MainDockPanelPlaced, WindowDraggedByItsCaptionJoinsAnotherOnlyOnItsSite)
{
    PlacedFrame f;
    DockedWindow* moved = f.docked(L"moved", wxRect(20, 300, 200, 150));
    DockedWindow* other = f.docked(L"other", wxRect(400, 20, 300, 220));
    const wxPoint grip = screenRectOf(f.page, moved).GetPosition() + wxPoint(30, 5);

    // Over the other window the moved one is left out of the hit test: the sites are the other's.
    PlacedDrag drag(f.page, moved, grip);
    ASSERT_NE(f.page->dropTracker(), nullptr);
    drag.moveTo(centreOf(screenRectOf(f.page, other)));
    EXPECT_EQ(f.page->dropTracker()->siteOwner(), other);
    // Released beside the sites: the window has only moved.
    drag.moveTo(centreOf(screenRectOf(f.page, other)) + wxPoint(-120, 80));
    EXPECT_FALSE(drag.release());
    ASSERT_EQ(f.page->windows().size(), 2u);
    EXPECT_EQ(moved->rect().GetSize(), wxSize(200, 150));
    EXPECT_EQ(other->windows().infos().size(), 1u);

    // Released on the other's Inside site: its view joins the other as a tab, and the emptied window leaves.
    PlacedDrag join(f.page, moved, screenRectOf(f.page, moved).GetPosition() + wxPoint(30, 5));
    join.moveTo(centreOf(screenRectOf(f.page, other)));
    join.moveTo(centreOf(shownSites(*f.page->dropTracker()).at({other, DockPosition::Inside})->GetScreenRect()));
    EXPECT_TRUE(join.release());
    ASSERT_EQ(f.page->windows().size(), 1u);
    EXPECT_EQ(f.page->windows()[0].get(), other);
    EXPECT_EQ(other->windows().infos().size(), 2u);
}
