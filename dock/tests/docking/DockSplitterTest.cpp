#include "dock/tests/docking/DockingTestSupport.h"

#include "dock/DockDropTracker.h"

#include <gtest/gtest.h>

#include <limits>

#include <wx/uiaction.h>

using dock_test::TestLeaf;
using docking_test::DockingFrame;
using quor::String;

namespace {

// A leaf with the given limits along both axes.
DockComponentRef splitterLeaf(int min, int best = -1, int priority = 0)
{
    auto* leaf = new DummyHudDockComponent;
    DockLayout& layout = leaf->dockLayout();
    layout.horz.min = layout.vert.min = min;
    layout.horz.best = layout.vert.best = best;
    layout.priority = priority;
    return DockComponentRef(leaf);
}

// A splitter outside any panel over (0, 0, width, height) with two leaves side by side.
DockComponentRef splitPair(int width, int height, const DockComponentRef& left, const DockComponentRef& right)
{
    DockComponentRef ref(new DockSplitter);
    auto* splitter = static_cast<DockSplitter*>(ref.get());
    splitter->setRect(0, 0, width, height, 0);
    splitter->takeChild(left);
    splitter->insert(right, DockPosition::Right);
    return ref;
}

DockSplitter* asSplitter(const DockComponentRef& ref)
{
    return static_cast<DockSplitter*>(ref.get());
}

} // namespace

TEST(DockSplitter, InsertPlacesTheComponentOnItsSideAndRefusesTheRest)
{
    struct Case {
        DockPosition position;
        DockSplitOrientation orientation;
        bool newFirst;
    };
    for (const Case& c : {Case{DockPosition::Top, DockSplitOrientation::Vertical, true},
                          Case{DockPosition::Left, DockSplitOrientation::Horizontal, true},
                          Case{DockPosition::Right, DockSplitOrientation::Horizontal, false},
                          Case{DockPosition::Bottom, DockSplitOrientation::Vertical, false}}) {
        DockComponentRef ref(new DockSplitter);
        DockSplitter* splitter = asSplitter(ref);
        splitter->setRect(10, 20, 200, 100, 0);
        const DockComponentRef present = splitterLeaf(0);
        const DockComponentRef added = splitterLeaf(0);
        splitter->takeChild(present);
        ASSERT_TRUE(splitter->insert(added, c.position));
        EXPECT_EQ(splitter->orientation(), c.orientation);
        EXPECT_EQ(splitter->first(), c.newFirst ? added.get() : present.get());
        EXPECT_EQ(added->parent(), splitter);
        // Halves of the extent along the new axis; the other axis is the splitter's.
        const wxRect expected = c.orientation == DockSplitOrientation::Vertical
                                    ? wxRect(10, c.newFirst ? 20 : 70, 200, 50)
                                    : wxRect(c.newFirst ? 10 : 110, 20, 100, 100);
        EXPECT_EQ(added->rect(), expected) << int(c.position);
        // Full: nothing more goes in.
        EXPECT_FALSE(splitter->insert(splitterLeaf(0), DockPosition::Left));
        EXPECT_EQ(splitter->indexOf(added.get()), c.newFirst ? 0 : 1);
    }
    for (DockPosition refused : {DockPosition::Inside, DockPosition::Insert, DockPosition::None}) {
        DockComponentRef ref(new DockSplitter);
        asSplitter(ref)->takeChild(splitterLeaf(0));
        EXPECT_FALSE(asSplitter(ref)->insert(splitterLeaf(0), refused));
        EXPECT_EQ(asSplitter(ref)->second(), nullptr);
    }
}

TEST(DockSplitter, SizesKeepTheChildrensMinimums)
{
    // Width 300, no sash outside a panel: the available extent is the width.
    const DockComponentRef ref = splitPair(300, 100, splitterLeaf(80), splitterLeaf(50));
    DockSplitter* splitter = asSplitter(ref);
    struct Case {
        int size1, size2, expected1, expected2;
    };
    for (const Case& c : {Case{150, 150, 150, 150}, Case{10, 290, 80, 220}, Case{290, 10, 250, 50},
                          Case{-5, 400, 80, 220}, Case{400, -5, 250, 50}}) {
        int a = c.size1;
        int b = c.size2;
        splitter->clampSizes(a, b);
        EXPECT_EQ(a, c.expected1) << c.size1 << "," << c.size2;
        EXPECT_EQ(b, c.expected2) << c.size1 << "," << c.size2;
    }
    // Minimums that cannot both be met: the first child's wins.
    const DockComponentRef tight = splitPair(100, 100, splitterLeaf(70), splitterLeaf(60));
    int a = 10;
    int b = 90;
    asSplitter(tight)->clampSizes(a, b);
    EXPECT_EQ(a, 70);
    EXPECT_EQ(b, 30);
}

TEST(DockSplitter, AHiddenChildLeavesTheWholeRectangleAndGetsItsSizeBack)
{
    const DockComponentRef first = splitterLeaf(0);
    const DockComponentRef second = splitterLeaf(0);
    const DockComponentRef ref = splitPair(300, 100, first, second);
    DockSplitter* splitter = asSplitter(ref);
    splitter->setSizes(120, 180);
    EXPECT_EQ(second->rect(), wxRect(120, 0, 180, 100));
    second->hide();
    splitter->layout();
    EXPECT_EQ(first->rect(), wxRect(0, 0, 300, 100));
    EXPECT_EQ(splitter->hitTest(250, 50, nullptr), first.get());
    second->showRestoring(true);
    splitter->layout();
    EXPECT_EQ(first->rect(), wxRect(0, 0, 120, 100));
    EXPECT_EQ(second->rect(), wxRect(120, 0, 180, 100));
    // The splitter itself is never a hit, nor the excluded child.
    EXPECT_EQ(splitter->hitTest(250, 50, second.get()), nullptr);
    EXPECT_EQ(splitter->hitTest(250, 50, splitter), nullptr);
    EXPECT_EQ(splitter->hitTest(400, 50, nullptr), nullptr);
}

TEST(DockSplitter, ResizingFollowsProportionOrPriority)
{
    // Equal priorities: the proportion is kept.
    const DockComponentRef even = splitPair(300, 100, splitterLeaf(0), splitterLeaf(0));
    asSplitter(even)->setSizes(100, 200);
    asSplitter(even)->setRect(0, 0, 600, 100, 0);
    EXPECT_EQ(asSplitter(even)->size1(), 200);
    EXPECT_EQ(asSplitter(even)->size2(), 400);
    // Too small for two children: the splitter keeps its rectangle and layout.
    asSplitter(even)->setRect(0, 0, 1, 100, 0);
    EXPECT_EQ(even->rect(), wxRect(0, 0, 600, 100));
    EXPECT_EQ(asSplitter(even)->size1(), 200);

    // The higher priority absorbs the growth; the other keeps its extent.
    const DockComponentRef ranked = splitPair(300, 100, splitterLeaf(0, -1, 1), splitterLeaf(0, -1, 0));
    DockSplitter* splitter = asSplitter(ranked);
    splitter->setSizes(100, 200);
    splitter->setRect(0, 0, 500, 100, 0);
    EXPECT_EQ(splitter->size1(), 300);
    EXPECT_EQ(splitter->size2(), 200);

    // Becoming full: the lower-priority child gets its best extent, or its minimum when it has none.
    const DockComponentRef best = splitPair(400, 100, splitterLeaf(0, -1, 5), splitterLeaf(30, 90, 0));
    EXPECT_EQ(asSplitter(best)->size2(), 90);
    EXPECT_EQ(asSplitter(best)->size1(), 310);
    const DockComponentRef noBest = splitPair(400, 100, splitterLeaf(0, -1, 5), splitterLeaf(30, -1, 0));
    EXPECT_EQ(asSplitter(noBest)->second()->rect().width, 30);
}

TEST(DockSplitter, SizeHintsAddAlongTheAxisAndTakeTheLargerAcross)
{
    const DockComponentRef first = splitterLeaf(0);
    first->dockLayout().horz = DockLayoutAxis{0, 0, 0, 0, 40, 500, -1, 100, 0};
    first->dockLayout().vert = DockLayoutAxis{0, 0, 0, 0, 30, 400, -1, 60, 0};
    const DockComponentRef second = splitterLeaf(0);
    second->dockLayout().horz = DockLayoutAxis{0, 0, 0, 0, 50, 900, -1, 120, 0};
    second->dockLayout().vert = DockLayoutAxis{0, 0, 0, 0, 70, 900, -1, 20, 0};
    second->dockLayout().priority = 3;
    const DockComponentRef ref = splitPair(300, 100, first, second);
    DockSplitter* splitter = asSplitter(ref);
    splitter->updateSizeHints();
    const DockLayout& layout = splitter->dockLayout();
    EXPECT_EQ(layout.horz.min, 90);
    EXPECT_EQ(layout.horz.best, 220);
    EXPECT_EQ(layout.horz.max, 500); // only the first child's maximum
    EXPECT_EQ(layout.vert.min, 70);
    EXPECT_EQ(layout.vert.best, 60);
    EXPECT_EQ(layout.priority, 3);
    // With no docked child left the splitter hides itself, and shows again with one.
    first->hide();
    second->hide();
    splitter->updateSizeHints();
    EXPECT_EQ(splitter->state(), DockedWindowState::Hidden);
    second->showRestoring(true);
    splitter->updateSizeHints();
    EXPECT_EQ(splitter->state(), DockedWindowState::Docked);
}

TEST(DockSplitter, SashDragStopsAtTheMinimums)
{
    quor::test::DisplayInputLock inputTurn;
    DockingFrame f(wxSize(640, 400));
    ASSERT_TRUE(quor::test::showWithPointerOn(*f.frame));
    DockedWindow* a = f.dock("A", DockPosition::Left);
    DockedWindow* b = f.dock("B", DockPosition::Right, a);
    auto* splitter = dynamic_cast<DockSplitter*>(f.panel->root());
    ASSERT_TRUE(splitter);
    DockSash* sash = splitter->sash();
    ASSERT_TRUE(sash);
    EXPECT_TRUE(sash->IsShown());
    EXPECT_EQ(sash->GetRect(),
              wxRect(a->rect().GetRight() + 1, 0, DockSplitter::kSashThickness, f.panel->layoutRect().height));
    const int minA = a->dockLayout().horz.min;
    const int minB = b->dockLayout().horz.min;
    ASSERT_GT(minA, 0);
    const int extent = f.panel->layoutRect().width;

    // Far to the left, then far to the right: each time the hint and the division stop at a minimum.
    struct Move {
        int dx;
        int expectedSize1;
    };
    for (const Move& move : {Move{-1000, minA}, Move{2000, extent - DockSplitter::kSashThickness - minB}}) {
        const wxPoint start = sash->GetScreenRect().GetLeftTop() + wxPoint(1, 50);
        wxUIActionSimulator input;
        input.MouseMove(start);
        quor::test::pumpFor(std::chrono::milliseconds(30));
        input.MouseDown();
        quor::test::pumpFor(std::chrono::milliseconds(30));
        // The press is a drag at once: the first move shows the hint.
        input.MouseMove(start + wxPoint(move.dx / 100, 0));
        ASSERT_TRUE(quor::test::pumpUntil([&] { return sash->hint() != nullptr; }));
        input.MouseMove(start + wxPoint(move.dx, 0));
        const wxPoint stop = f.panel->hostWindow()->ClientToScreen(wxPoint(move.expectedSize1, 0));
        EXPECT_TRUE(quor::test::pumpUntil([&] { return sash->hint()->GetScreenPosition().x == stop.x; }))
            << sash->hint()->GetScreenPosition().x << " " << stop.x;
        input.MouseUp();
        ASSERT_TRUE(quor::test::pumpUntil([&] { return sash->hint() == nullptr; }));
        EXPECT_EQ(splitter->size1(), move.expectedSize1);
        EXPECT_EQ(a->rect().width, move.expectedSize1);
        EXPECT_EQ(b->rect().GetRight(), extent - 1);
    }
}

TEST(DockSplitter, RecordRoundTripsAndCorruptValuesFallBack)
{
    dock_test::registerTestClasses();
    DockingFrame f;
    DockedWindow* a = f.dock("A", DockPosition::Left);
    f.dock("B", DockPosition::Bottom, a);
    auto* splitter = dynamic_cast<DockSplitter*>(f.panel->root());
    ASSERT_TRUE(splitter);
    splitter->setSizes(150, splitter->dockLayout().vert.size - 150 - DockSplitter::kSashThickness);
    const String text = dock_test::saveXml([&](quor::Archive& archive) { f.panel->serialize(archive); });
    ASSERT_NE(text.find(L"split=\"Vertical\""), String::npos);

    DockingFrame g(f.frame->GetSize());
    dock_test::loadXml(text, [&](quor::Archive& archive) { g.panel->serialize(archive); });
    EXPECT_EQ(g.tree(), "V(A,B)");
    auto* read = dynamic_cast<DockSplitter*>(g.panel->root());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size1(), 150);
    EXPECT_EQ(docking_test::sashCount(g.panel->hostWindow()), 1);

    // Each corrupt value on its own: the record reads, the defaults apply, and the layout stays inside the area.
    struct Corruption {
        const wchar_t* from;
        const wchar_t* to;
        const char* tree;
    };
    const String size1 = String::Format(L"size1=\"%d\"", splitter->size1());
    for (const Corruption& c : {Corruption{L"split=\"Vertical\"", L"split=\"Diagonal\"", "H(A,B)"},
                                Corruption{L"split=\"Vertical\"", L"split=\"\"", "H(A,B)"},
                                Corruption{size1.wc_str(), L"size1=\"-40\"", "V(A,B)"},
                                Corruption{size1.wc_str(), L"size1=\"99999999999\"", "V(A,B)"},
                                Corruption{size1.wc_str(), L"size1=\"2147483647\"", "V(A,B)"},
                                Corruption{size1.wc_str(), L"size1=\"abc\"", "V(A,B)"},
                                Corruption{L"proportion=\"", L"proportion=\"nan", "V(A,B)"},
                                Corruption{L"proportion=\"", L"proportion=\"-", "V(A,B)"},
                                Corruption{L"proportion=\"", L"proportion=\"1e308", "V(A,B)"}}) {
        String changed = text;
        const size_t at = changed.find(c.from);
        ASSERT_NE(at, String::npos) << String(c.from);
        changed.replace(at, wcslen(c.from), c.to);
        DockingFrame h(f.frame->GetSize());
        dock_test::loadXml(changed, [&](quor::Archive& archive) { h.panel->serialize(archive); });
        EXPECT_EQ(h.tree(), c.tree) << String(c.to);
        auto* corrupt = dynamic_cast<DockSplitter*>(h.panel->root());
        ASSERT_TRUE(corrupt) << String(c.to);
        EXPECT_TRUE(std::isfinite(corrupt->proportion()));
        EXPECT_GE(corrupt->proportion(), 0.0);
        EXPECT_LE(corrupt->proportion(), 1.0);
        const wxRect area(wxPoint(0, 0), h.panel->layoutRect().GetSize());
        EXPECT_TRUE(area.Contains(corrupt->first()->rect())) << String(c.to);
        EXPECT_TRUE(area.Contains(corrupt->second()->rect())) << String(c.to);
    }

    // A child of an unknown class is left out, and its splitter gives way to the other child.
    String unknown = text;
    const size_t at = unknown.find(L"class=\"DockedWindow\"");
    ASSERT_NE(at, String::npos);
    unknown.replace(at, wcslen(L"class=\"DockedWindow\""), L"class=\"NoSuchWindow\"");
    DockingFrame h(f.frame->GetSize());
    dock_test::loadXml(unknown, [&](quor::Archive& archive) { h.panel->serialize(archive); });
    EXPECT_EQ(h.tree(), "B");
    EXPECT_EQ(h.panel->root()->rect(), wxRect(wxPoint(0, 0), h.panel->layoutRect().GetSize()));
    EXPECT_EQ(docking_test::sashCount(h.panel->hostWindow()), 0);
}

TEST(DockSplitter, ASplitterWithOneChildGivesWayToIt)
{
    DockComponentRef outer(new DockSplitter);
    const DockComponentRef leaf = splitterLeaf(0);
    DockComponentRef inner(new DockSplitter);
    asSplitter(inner)->takeChild(leaf);
    asSplitter(outer)->setRect(0, 0, 200, 100, 0);
    asSplitter(outer)->takeChild(splitterLeaf(0));
    asSplitter(outer)->insert(inner, DockPosition::Bottom);
    const quor::GuardedPtr<DockComponent> watch(inner.get());
    inner.reset();
    outer->prune();
    EXPECT_EQ(asSplitter(outer)->second(), leaf.get());
    EXPECT_EQ(leaf->parent(), outer.get());
    EXPECT_FALSE(watch.isAlive());
    // Removing the first child moves the second into the first place at the next layout.
    asSplitter(outer)->replaceChild(asSplitter(outer)->first(), DockComponentRef());
    outer->layout();
    EXPECT_EQ(asSplitter(outer)->first(), leaf.get());
    EXPECT_EQ(asSplitter(outer)->second(), nullptr);
}
