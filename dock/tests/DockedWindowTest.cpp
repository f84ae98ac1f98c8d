#include "dock/tests/support/DockTestClasses.h"

#include "dock/DockCaption.h"
#include "dock/DockedWindow.h"
#include "dock/RegisterDockClasses.h"
#include "gui/tests/support/GuiTestWindows.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>

using dock_test::loadXml;
using dock_test::saveXml;
using dock_test::TestMainPanel;
using dock_test::TestView;
using quor::Archive;
using quor::String;

namespace {

// A frame with a main dock panel whose root is a docked window holding views.
struct DockedFrame {
    explicit DockedFrame(int mode = 0) : frame(nullptr, wxID_ANY, "docked", wxDefaultPosition, wxSize(500, 400))
    {
        main = new TestMainPanel(&frame, mode);
        main->SetSize(0, 0, 480, 360);
    }

    // A docked window with the views as tabs, the first active, docked as the main panel's root.
    DockedWindow* dock(std::initializer_list<TestView*> views, unsigned attributes = 0)
    {
        DockedWindow* docked = nullptr;
        for (TestView* view : views) {
            if (!docked) {
                docked = new DockedWindow(view, view->note, {}, attributes);
                main->add(DockComponentRef(docked), DockPosition::Inside);
            } else {
                docked->addWindow(
                    DockedWindowInfoRef(new DockedWindowInfo(view, view->note, {}, attributes, wxSize(-1, -1))));
            }
        }
        docked->windows().setActive(docked->windows().infos().front());
        return docked;
    }

    TestView* view(const wchar_t* note)
    {
        auto* view = new TestView(main);
        view->note = note;
        return view;
    }

    wxFrame frame;
    TestMainPanel* main;
};

} // namespace

TEST(DockedWindow, ClosingTheLastViewLeavesTheTreeAndFreesItAfterTheEvent)
{
    DockedFrame f;
    TestView* view = f.view(L"one");
    DockedWindow* docked = f.dock({view});
    EXPECT_EQ(f.main->root(), docked);
    EXPECT_EQ(view->GetParent(), docked->panel());
    EXPECT_EQ(view->dockComponent(), docked);
    quor::GuardedPtr<DockComponent> watch(docked);
    wxWeakRef<wxWindow> viewRef(view);
    int changes = 0;
    f.main->layoutChanged.connect([&changes] { ++changes; });

    docked->closeActive();
    EXPECT_EQ(f.main->root(), nullptr); // out of the tree at once
    EXPECT_TRUE(watch.isAlive());       // but alive until the event has returned
    EXPECT_GE(changes, 1);
    EXPECT_TRUE(quor::test::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !watch.isAlive() && !viewRef;
    }));
}

TEST(DockedWindow, NonDestructiveCloseOnlyHides)
{
    DockedFrame f;
    TestView* first = f.view(L"first");
    TestView* second = f.view(L"second");
    DockedWindow* docked = f.dock({first, second}, DockedWindowNonDestructiveClose);
    EXPECT_TRUE(first->IsShown());
    EXPECT_FALSE(second->IsShown());

    docked->closeActive();
    EXPECT_EQ(docked->windows().size(), 2u);
    EXPECT_EQ(docked->windows().active()->targetWindow(), second);
    EXPECT_TRUE(second->IsShown());
    EXPECT_FALSE(first->IsShown());
    EXPECT_EQ(docked->state(), DockedWindowState::Docked);

    docked->closeActive();
    EXPECT_EQ(f.main->root(), docked); // still in the tree, hidden
    EXPECT_EQ(docked->state(), DockedWindowState::Hidden);
    EXPECT_FALSE(docked->panel()->IsShown());

    // Activating a hidden view shows the docked window again in its place.
    EXPECT_TRUE(docked->activateWindow(first));
    EXPECT_EQ(docked->state(), DockedWindowState::Docked);
    EXPECT_TRUE(docked->panel()->IsShown());
    EXPECT_TRUE(first->IsShown());
}

TEST(DockedWindow, ActivatingAViewSwapsItIntoThePanel)
{
    DockedFrame f;
    TestView* first = f.view(L"first");
    TestView* second = f.view(L"second");
    DockedWindow* docked = f.dock({first, second});
    EXPECT_EQ(docked->title(), L"first");
    EXPECT_TRUE(docked->activateWindow(second));
    EXPECT_EQ(docked->title(), L"second");
    EXPECT_TRUE(second->IsShown());
    EXPECT_FALSE(first->IsShown());
    EXPECT_NE(docked->panel()->GetSizer()->GetItem(second, true), nullptr);
    EXPECT_EQ(docked->panel()->GetSizer()->GetItem(first, true), nullptr);
    EXPECT_FALSE(docked->activateWindow(&f.frame));

    // The panel fills the docked window's rectangle.
    f.main->layout();
    EXPECT_EQ(docked->panel()->GetRect(), docked->rect());
    EXPECT_EQ(docked->rect(), wxRect(wxPoint(0, 0), f.main->GetClientSize()));
}

TEST(DockedWindow, ActivationsInOneEventMoveTheFocusOnceToTheLastView)
{
    DockedFrame f;
    TestView* first = f.view(L"first");
    TestView* second = f.view(L"second");
    TestView* third = f.view(L"third");
    DockedWindow* docked = f.dock({first, second, third});
    f.main->layout();
    ASSERT_TRUE(quor::test::showWithPointer(f.frame));
    ASSERT_TRUE(quor::test::focusWindow(first));

    int secondFocused = 0;
    second->Bind(wxEVT_SET_FOCUS, [&](wxFocusEvent& event) {
        ++secondFocused;
        event.Skip();
    });
    EXPECT_TRUE(docked->activateWindow(second));
    EXPECT_TRUE(docked->activateWindow(third));
    EXPECT_TRUE(quor::test::pumpUntil([&] { return wxWindow::FindFocus() == third; }));
    EXPECT_EQ(secondFocused, 0);
    EXPECT_TRUE(docked->isActive());
}

TEST(DockedWindow, SizeHintsReplaceUnsetMinimaAndAddTheChrome)
{
    DockedFrame f;
    TestView* view = f.view(L"v");
    view->SetMinSize(wxSize(0, 0));
    DockedWindow* docked = f.dock({view});
    ASSERT_NE(docked->caption(), nullptr);
    docked->updateSizeHints();
    // The shown caption row adds its height.
    EXPECT_EQ(docked->dockLayout().vert.min, 16 + docked->caption()->GetMinSize().y);
    docked->setShowTitleBar(false);
    docked->updateSizeHints();
    EXPECT_EQ(docked->dockLayout().horz.min, 16); // docking layout: no chrome
    EXPECT_EQ(docked->dockLayout().vert.min, 16);

    DockComponentRef loose(new DockedWindow); // no panel yet: 2 pixels of chrome
    loose->updateSizeHints();
    EXPECT_EQ(loose->dockLayout().horz.min, 18);
    EXPECT_EQ(loose->dockLayout().horz.max, -1);

    DockedFrame placed(1);
    TestView* placedView = placed.view(L"p");
    placedView->SetMinSize(wxSize(0, 0));
    DockedWindow* framed = placed.dock({placedView});
    framed->updateSizeHints();
    EXPECT_EQ(framed->dockLayout().horz.min, 26); // placed with border: 5 on each side
}

TEST(DockedWindow, RecordRoundTripsItsViewsAndDefaultsItsFlags)
{
    dock_test::registerTestClasses();
    registerDockClasses();
    DockedFrame f;
    DockedWindow* docked = f.dock({f.view(L"first"), f.view(L"second")});
    docked->windows().setActive(docked->windows().infos()[1]);
    docked->setShowBorder(false);
    const String text = saveXml([&](Archive& archive) { f.main->serialize(archive); });
    EXPECT_TRUE(text.Contains(L"<component class=\"DockedWindow\"")) << text;
    EXPECT_TRUE(text.Contains(L"show_border=\"false\"") || text.Contains(L"show_border=\"0\"")) << text;

    DockedFrame g;
    loadXml(text, [&](Archive& archive) { g.main->serialize(archive); });
    auto* read = dynamic_cast<DockedWindow*>(g.main->root());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->windows().size(), 2u);
    EXPECT_EQ(read->title(), L"second");
    EXPECT_FALSE(read->showBorder());
    EXPECT_TRUE(read->showTitleBar());
    auto* secondView = dynamic_cast<TestView*>(read->windows().active()->targetWindow());
    ASSERT_NE(secondView, nullptr);
    EXPECT_EQ(secondView->GetParent(), read->panel());
    EXPECT_TRUE(secondView->IsShown());
    EXPECT_EQ(secondView->note, L"second");
    EXPECT_EQ(secondView->dockComponent(), read);

    // Without the flags the docked window has caption and border; an unknown view drops that view only.
    String edited = text;
    edited.Replace(L" show_border=\"false\"", L"");
    edited.Replace(L" show_border=\"0\"", L"");
    edited.Replace(L"<window class=\"TestView\"", L"<window class=\"GoneView\"", false);
    DockedFrame h;
    loadXml(edited, [&](Archive& archive) { h.main->serialize(archive); });
    auto* partly = dynamic_cast<DockedWindow*>(h.main->root());
    ASSERT_NE(partly, nullptr);
    EXPECT_TRUE(partly->showBorder());
    ASSERT_EQ(partly->windows().size(), 1u);
    EXPECT_EQ(partly->title(), L"second");
}

TEST(DockedWindow, DropInsideTakesTheOtherWindowsViewsAsTabs)
{
    DockedFrame f;
    TestView* first = f.view(L"first");
    DockedWindow* target = f.dock({first});
    TestView* second = f.view(L"second");
    TestView* third = f.view(L"third");
    DockComponentRef other(new DockedWindow(second, L"second", {}, 0));
    static_cast<DockedWindow*>(other.get())
        ->addWindow(DockedWindowInfoRef(new DockedWindowInfo(third, L"third", {}, 0, wxSize(-1, -1))));
    EXPECT_FALSE(target->canDrop(DockPosition::Insert, nullptr, nullptr)); // docking layouts never insert
    EXPECT_TRUE(target->canDrop(DockPosition::Inside, nullptr, nullptr));
    EXPECT_TRUE(target->drop(*static_cast<DockedWindow*>(other.get()), DockPosition::Inside));
    ASSERT_EQ(target->windows().size(), 3u);
    EXPECT_EQ(target->windows().active()->targetWindow(), third); // the dragged window's active view
    EXPECT_EQ(third->GetParent(), target->panel());
    EXPECT_EQ(second->GetParent(), target->panel());
    EXPECT_FALSE(second->IsShown());
    EXPECT_TRUE(static_cast<DockedWindow*>(other.get())->windows().empty());

    // The single-view payload query is not asked of a window with several views.
    EXPECT_EQ(target->dataObject(), nullptr);
}

TEST(DockedWindow, ResizingTheTopEdgeKeepsTheBottomAndTheMinimum)
{
    DockedFrame f(1);
    TestView* view = f.view(L"v");
    view->SetMinSize(wxSize(40, 60));
    DockedWindow* docked = f.dock({view});
    docked->setRect(50, 100, 200, 150, 0); // bottom edge at 249
    docked->updateSizeHints();
    const int minHeight = docked->dockLayout().vert.min;
    ASSERT_GT(minHeight, 60);

    // Dragging the top edge down past the minimum: the window keeps the minimum and its bottom.
    const wxPoint origin = f.main->ClientToScreen(wxPoint(0, 0));
    docked->resizeTo(ResizeEdge::Top | ResizeEdge::NoSnap, wxRect(origin + wxPoint(50, 240), wxSize(200, 10)));
    EXPECT_EQ(docked->rect().GetBottom(), 249);
    EXPECT_EQ(docked->rect().height, minHeight);
    EXPECT_EQ(f.main->snaps, 0); // Alt: no snapping

    docked->resizeTo(ResizeEdge::Top, wxRect(origin + wxPoint(50, 20), wxSize(200, 230)));
    EXPECT_EQ(docked->rect().y, 20);
    EXPECT_EQ(docked->rect().GetBottom(), 249);
    EXPECT_EQ(f.main->snaps, 1);
}

TEST(DockedWindowPanel, FramePaintsAOnePixelBorderUnlessHidden)
{
    DockedFrame f;
    DockedWindow* docked = f.dock({f.view(L"v")});
    DockedWindowPanel* panel = docked->panel();
    ASSERT_NE(panel, nullptr);
    panel->SetSize(60, 40);
    const auto paint = [panel] {
        wxBitmap bitmap(60, 40);
        wxMemoryDC dc(bitmap);
        panel->paintFrame(dc);
        dc.SelectObject(wxNullBitmap);
        return bitmap;
    };
    const wxColour background = panel->effectiveBackgroundColour();
    const wxBitmap framed = paint();
    EXPECT_EQ(quor::test::pixel(framed, 1, 20), background);
    EXPECT_EQ(quor::test::pixel(framed, 30, 30), background);
    for (const wxPoint& edge : {wxPoint(0, 20), wxPoint(59, 20), wxPoint(30, 0), wxPoint(30, 39)})
        EXPECT_NE(quor::test::pixel(framed, edge.x, edge.y), background) << edge.x << "," << edge.y;

    docked->setShowBorder(false);
    const wxBitmap plain = paint();
    EXPECT_EQ(quor::test::pixel(plain, 0, 20), background);
}

TEST(DockedWindow, HugeStoredRectanglesAreCutToWhatAWindowCanHave)
{
    dock_test::registerTestClasses();
    registerDockClasses();
    DockedFrame f;
    const String text = L"<root><component class=\"DockedWindow\"><size><horz position=\"1000000\" size=\"1000000\" "
                        L"min=\"1000000\"/><vert position=\"-1000000\" size=\"999999\" min=\"1000000\"/></size>"
                        L"<info title=\"t\"><window class=\"TestView\"/></info></component></root>";
    loadXml(text, [&](Archive& archive) { f.main->serialize(archive); });
    auto* read = dynamic_cast<DockedWindow*>(f.main->root());
    ASSERT_NE(read, nullptr);
    read->setRect(1000000, -1000000, 1000000, 999999, 0);
    read->layout();
    const wxRect placed = read->panel()->GetRect();
    EXPECT_LE(placed.GetRight(), 2 * kMaxWindowExtent);
    EXPECT_LE(placed.width, kMaxWindowExtent);
    EXPECT_LE(placed.height, kMaxWindowExtent);
    EXPECT_LE(f.main->GetMinSize().x, kMaxWindowExtent);
}

TEST(DockedWindow, ClosingAViewFromItsOwnCommandKeepsItUntilTheCommandReturns)
{
    DockedFrame f;
    TestView* view = f.view(L"one");
    DockedWindow* docked = f.dock({view});
    wxWeakRef<wxWindow> viewRef(view);
    bool aliveAfterClose = false;
    view->CallAfter([&] {
        view->closeWindow();
        aliveAfterClose = viewRef && view->GetParent() != nullptr;
    });
    EXPECT_TRUE(quor::test::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !viewRef;
    }));
    EXPECT_TRUE(aliveAfterClose);
    EXPECT_EQ(f.main->root(), nullptr);
    (void)docked;
}
