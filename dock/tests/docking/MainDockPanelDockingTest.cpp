#include "dock/tests/docking/DockingTestSupport.h"

#include "core/archive/ArchiveXml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using docking_test::describe;
using docking_test::DockingFrame;
using docking_test::sashCount;

namespace {

enum class DropTarget { A, B, Layout };

struct DropCase {
    const char* name;
    DropTarget target;
    DockPosition position;
    bool docked;
    const char* tree;
};

// A docked window that counts its layouts.
class CountingDockedWindow : public DockedWindow {
public:
    using DockedWindow::DockedWindow;
    void layout() override
    {
        ++layouts;
        DockedWindow::layout();
    }
    int layouts = 0;
};

} // namespace

// A new window C dropped on A | B, at every side of a window, at the outer sites and Inside.
TEST(MainDockPanelDocking, DropsOntoTwoWindowsGiveTheseTrees)
{
    const DropCase cases[] = {
        {"left of B", DropTarget::B, DockPosition::Left, true, "H(A,H(C,B))"},
        {"right of B", DropTarget::B, DockPosition::Right, true, "H(A,H(B,C))"},
        {"above B", DropTarget::B, DockPosition::Top, true, "H(A,V(C,B))"},
        {"below B", DropTarget::B, DockPosition::Bottom, true, "H(A,V(B,C))"},
        {"left of A", DropTarget::A, DockPosition::Left, true, "H(H(C,A),B)"},
        {"tab of A", DropTarget::A, DockPosition::Inside, true, "H(C+A,B)"},
        {"outer left", DropTarget::Layout, DockPosition::Left, true, "H(C,H(A,B))"},
        {"outer right", DropTarget::Layout, DockPosition::Right, true, "H(H(A,B),C)"},
        {"outer top", DropTarget::Layout, DockPosition::Top, true, "V(C,H(A,B))"},
        {"outer bottom", DropTarget::Layout, DockPosition::Bottom, true, "V(H(A,B),C)"},
        // Inside the layout only docks into an empty one: the present tree is kept.
        {"inside the full layout", DropTarget::Layout, DockPosition::Inside, false, "H(A,B)"},
        {"no position", DropTarget::B, DockPosition::None, false, "H(A,B)"},
    };
    for (const DropCase& c : cases) {
        DockingFrame f;
        DockedWindow* a = f.dock("A", DockPosition::Left);
        DockedWindow* b = f.dock("B", DockPosition::Right, a);
        ASSERT_EQ(f.tree(), "H(A,B)");
        DockComponent* target = c.target == DropTarget::A   ? static_cast<DockComponent*>(a)
                                : c.target == DropTarget::B ? static_cast<DockComponent*>(b)
                                                            : static_cast<DockComponent*>(f.panel);
        DockedWindow* dropped = f.window("C");
        EXPECT_EQ(f.panel->add(DockComponentRef(dropped), c.position, target), c.docked) << c.name;
        EXPECT_EQ(f.tree(), c.tree) << c.name;
        // Every splitter with two children has exactly one sash; no splitter is left with one child.
        const std::string tree = f.tree();
        const auto splitters = std::count(tree.begin(), tree.end(), '(');
        EXPECT_EQ(sashCount(f.panel->hostWindow()), splitters) << c.name;
    }
}

TEST(MainDockPanelDocking, MovingADockedWindowPrunesWhatItLeaves)
{
    DockingFrame f;
    DockedWindow* a = f.dock("A", DockPosition::Left);
    DockedWindow* b = f.dock("B", DockPosition::Right, a);
    DockedWindow* c = f.dock("C", DockPosition::Bottom, b);
    ASSERT_EQ(f.tree(), "H(A,V(B,C))");

    // Onto itself: nothing.
    EXPECT_FALSE(f.panel->add(DockComponentRef(c), DockPosition::Left, c));
    EXPECT_EQ(f.tree(), "H(A,V(B,C))");

    // C to the left of A: the splitter it leaves collapses into B.
    EXPECT_TRUE(f.panel->add(DockComponentRef(c), DockPosition::Left, a));
    EXPECT_EQ(f.tree(), "H(H(C,A),B)");
    EXPECT_EQ(c->state(), DockedWindowState::Docked);
    EXPECT_EQ(b->parent(), f.panel->root());

    // The only other window to the outer top: one splitter at the root.
    EXPECT_TRUE(f.panel->add(DockComponentRef(b), DockPosition::Top, f.panel));
    EXPECT_EQ(f.tree(), "V(B,H(C,A))");
    EXPECT_EQ(sashCount(f.panel->hostWindow()), 2);

    // Dragging the whole layout's only window to an outer site of its own layout changes nothing.
    DockingFrame single;
    DockedWindow* only = single.dock("A", DockPosition::Right);
    EXPECT_EQ(single.tree(), "A");
    EXPECT_FALSE(single.panel->add(DockComponentRef(only), DockPosition::Left, single.panel));
    EXPECT_EQ(single.tree(), "A");
}

TEST(MainDockPanelDocking, AnEmptyLayoutTakesTheWindowAsItsRoot)
{
    for (DockPosition position :
         {DockPosition::Top, DockPosition::Left, DockPosition::Right, DockPosition::Bottom, DockPosition::Inside}) {
        DockingFrame f;
        DockedWindow* a = f.dock("A", position);
        EXPECT_EQ(f.panel->root(), a) << int(position);
        EXPECT_EQ(a->parent(), f.panel);
        EXPECT_EQ(sashCount(f.panel->hostWindow()), 0);
        // The window fills the layout area.
        EXPECT_EQ(a->rect(), wxRect(wxPoint(0, 0), f.panel->layoutRect().GetSize()));
        EXPECT_EQ(a->panel()->GetRect(), a->rect());
    }
}

TEST(MainDockPanelDocking, ClosingAWindowCollapsesItsSplitter)
{
    DockingFrame f;
    DockedWindow* a = f.dock("A", DockPosition::Left);
    DockedWindow* b = f.dock("B", DockPosition::Right, a);
    f.dock("C", DockPosition::Bottom, b);
    ASSERT_EQ(f.tree(), "H(A,V(B,C))");
    b->closeActive();
    f.panel->prune();
    EXPECT_EQ(f.tree(), "H(A,C)");
    EXPECT_EQ(sashCount(f.panel->hostWindow()), 1);
    a->closeActive();
    f.panel->prune();
    EXPECT_EQ(f.tree(), "C");
    EXPECT_EQ(sashCount(f.panel->hostWindow()), 0);
    EXPECT_EQ(f.panel->root()->rect(), wxRect(wxPoint(0, 0), f.panel->layoutRect().GetSize()));
}

TEST(MainDockPanelDocking, WindowsTileTheLayoutAreaAndFollowItsSize)
{
    DockingFrame f(wxSize(640, 480));
    DockedWindow* a = f.dock("A", DockPosition::Left);
    DockedWindow* b = f.dock("B", DockPosition::Right, a);
    DockedWindow* c = f.dock("C", DockPosition::Bottom, b);
    const auto check = [&](const char* when) {
        const wxRect area(wxPoint(0, 0), f.panel->layoutRect().GetSize());
        const wxRect ra = a->rect();
        const wxRect rb = b->rect();
        const wxRect rc = c->rect();
        EXPECT_EQ(ra.GetLeftTop(), wxPoint(0, 0)) << when;
        EXPECT_EQ(ra.height, area.height) << when;
        EXPECT_EQ(rb.x, ra.GetRight() + 1 + DockSplitter::kSashThickness) << when;
        EXPECT_EQ(rb.GetRight(), area.GetRight()) << when;
        EXPECT_EQ(rc.y, rb.GetBottom() + 1 + DockSplitter::kSashThickness) << when;
        EXPECT_EQ(rc.GetBottom(), area.GetBottom()) << when;
        for (DockedWindow* window : {a, b, c})
            EXPECT_EQ(window->panel()->GetRect(), window->rect()) << when;
    };
    check("first layout");
    f.frame->SetSize(900, 700);
    f.frame->Layout();
    check("grown");
    f.frame->SetSize(300, 200);
    f.frame->Layout();
    check("shrunk");
}

// A resize of the frame places each docked window once, leaves each view laid out in its window, announces the
// change of the layout once and leaves no window frozen.
TEST(MainDockPanelDocking, AResizeLaysEachWindowOutOnce)
{
    DockingFrame f(wxSize(640, 480));
    std::vector<CountingDockedWindow*> windows;
    for (const char* title : {"A", "B", "C", "D", "E"}) {
        auto* view = new dock_test::TestView(f.panel->hostWindow());
        auto* window = new CountingDockedWindow(view, quor::String(title), {}, 0);
        DockComponent* target = windows.empty() ? nullptr : windows[(windows.size() - 1) / 2];
        f.panel->add(DockComponentRef(window), windows.size() % 2 ? DockPosition::Right : DockPosition::Bottom, target);
        windows.push_back(window);
    }
    ASSERT_EQ(f.tree(), "H(V(A,C),H(V(B,E),D))");
    int changes = 0;
    f.panel->layoutChanged.connect([&changes] { ++changes; });
    for (const wxSize size : {wxSize(900, 700), wxSize(500, 400), wxSize(700, 400)}) {
        for (CountingDockedWindow* window : windows)
            window->layouts = 0;
        changes = 0;
        f.frame->SetSize(size);
        const std::string when = std::to_string(size.x) + "x" + std::to_string(size.y);
        EXPECT_EQ(changes, 1) << when;
        EXPECT_FALSE(f.panel->isSizing()) << when;
        EXPECT_FALSE(f.panel->IsFrozen()) << when;
        for (CountingDockedWindow* window : windows) {
            EXPECT_EQ(window->layouts, 1) << when;
            EXPECT_EQ(window->panel()->GetRect(), window->rect()) << when;
            EXPECT_FALSE(window->panel()->IsFrozen()) << when;
            // The view sits where a fresh layout of its window puts it.
            wxWindow* view = window->windows().active()->targetWindow();
            const wxRect placed = view->GetRect();
            window->panel()->Layout();
            EXPECT_EQ(view->GetRect(), placed) << when;
            EXPECT_GT(placed.width, 0) << when;
        }
    }
    // Laying the frame out again at the same size changes nothing and announces nothing.
    changes = 0;
    f.frame->Layout();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(windows[0]->panel()->GetRect(), windows[0]->rect());
}

TEST(MainDockPanelDocking, AutoHiddenWindowsKeepTheirStateButStayOutOfTheLayout)
{
    dock_test::registerTestClasses();
    DockingFrame f;
    DockedWindow* a = f.dock("A", DockPosition::Left);
    DockedWindow* b = f.dock("B", DockPosition::Right, a);
    // Pinning is not offered yet: the window stays docked and the pin button unchecked.
    ASSERT_TRUE(b->pinButton());
    b->pinButton()->setChecked(true);
    b->onPinToggled(true);
    EXPECT_EQ(b->state(), DockedWindowState::Docked);
    EXPECT_FALSE(b->pinButton()->isChecked());
    EXPECT_EQ(f.tree(), "H(A,B)");

    // A window read as auto-hidden keeps that state for the next save and leaves its place to the other one.
    const quor::String text = dock_test::saveXml([&](quor::Archive& archive) { f.panel->serialize(archive); });
    quor::String changed = text;
    const size_t at = changed.find(L"class=\"DockedWindow\"", changed.find(L"class=\"DockedWindow\"") + 1);
    ASSERT_NE(at, quor::String::npos);
    changed.insert(at, L"state=\"4\" ");
    DockingFrame g;
    dock_test::loadXml(changed, [&](quor::Archive& archive) { g.panel->serialize(archive); });
    ASSERT_EQ(g.tree(), "H(A,B)");
    auto* splitter = dynamic_cast<DockSplitter*>(g.panel->root());
    ASSERT_TRUE(splitter);
    EXPECT_EQ(splitter->second()->state(), DockedWindowState::AutoHidden);
    EXPECT_EQ(splitter->first()->rect(), wxRect(wxPoint(0, 0), g.panel->layoutRect().GetSize()));
    const quor::String again = dock_test::saveXml([&](quor::Archive& archive) { g.panel->serialize(archive); });
    EXPECT_NE(again.find(L"state=\"4\""), quor::String::npos);
}
