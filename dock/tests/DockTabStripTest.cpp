#include "dock/tests/support/DockTestClasses.h"

#include "core/threads/TickSource.h"
#include "dock/DockCaption.h"
#include "dock/DockTabStrip.h"
#include "dock/DockedWindow.h"
#include "gui/tests/support/GuiTestWindows.h"
#include "gui/wx/DragEventHandler.h"
#include "tools/testmain/TestSupport.h"
#include "units/colour/TabStripColours.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>

using dock_test::TestView;
using quor::String;
using quor::gui::wx::DragEventHandler;

namespace {

// A clock the test moves by hand.
class StripTicks : public quor::TickSource {
public:
    uint32_t tickMs() override { return now; }
    uint32_t timeOfDayMs() override { return now; }
    uint32_t now = 1000;
};

// A main panel that, like the drop tracker, asks the dragged source to begin and drops nothing.
class StripMainPanel : public dock_test::TestMainPanel {
public:
    using TestMainPanel::TestMainPanel;
    void onDragStart(const quor::gui::wx::DragInfo& info) override
    {
        if (auto* source = dynamic_cast<IDragDockSource*>(info.source))
            source->beginDrag();
    }
    bool onDrop(bool, const quor::gui::wx::DragInfo&) override { return false; }
};

struct StripFrame {
    StripFrame() : frame(nullptr, wxID_ANY, "strip", wxDefaultPosition, wxSize(500, 400))
    {
        main = new StripMainPanel(&frame, 0);
        main->SetSize(0, 0, 480, 360);
    }

    TestView* view(const wchar_t* title)
    {
        auto* view = new TestView(main);
        view->note = title;
        return view;
    }

    DockedWindow* dock(std::initializer_list<const wchar_t*> titles, unsigned attributes = 0)
    {
        DockedWindow* docked = nullptr;
        for (const wchar_t* title : titles) {
            TestView* v = view(title);
            if (!docked) {
                docked = new DockedWindow(v, String(title), {}, attributes);
                main->add(DockComponentRef(docked), DockPosition::Inside);
            } else {
                docked->addWindow(
                    DockedWindowInfoRef(new DockedWindowInfo(v, String(title), {}, attributes, wxSize(-1, -1))));
            }
        }
        docked->windows().setActive(docked->windows().infos().front());
        main->layout();
        return docked;
    }

    wxBitmap paintStrip(DockTabStrip* strip)
    {
        const wxSize size = strip->GetClientSize();
        wxBitmap bitmap(size.x, size.y);
        wxMemoryDC dc(bitmap);
        strip->paint(dc, 100);
        dc.SelectObject(wxNullBitmap);
        return bitmap;
    }

    wxFrame frame;
    StripMainPanel* main;
};

void pressOn(wxWindow* window, const wxPoint& point)
{
    wxMouseEvent event(wxEVT_LEFT_DOWN);
    event.SetPosition(point);
    event.SetLeftDown(true);
    event.SetEventObject(window);
    window->ProcessWindowEvent(event);
}

} // namespace

TEST(DockTabStrip, ShownOnlyWithTwoVisibleViews)
{
    StripFrame f;
    DockedWindow* single = f.dock({L"one"});
    ASSERT_NE(single->tabStrip(), nullptr);
    EXPECT_FALSE(single->tabStrip()->IsShown());

    StripFrame g;
    DockedWindow* pair = g.dock({L"one", L"two"}, DockedWindowNonDestructiveClose);
    EXPECT_TRUE(pair->tabStrip()->IsShown());
    pair->closeActive(); // hides the view: one visible view left
    EXPECT_FALSE(pair->tabStrip()->IsShown());
    EXPECT_EQ(pair->windows().size(), 2u);
}

TEST(DockTabStrip, TabsShareAColumnSkipHiddenViewsAndNarrowToTheStrip)
{
    StripFrame f;
    DockedWindow* docked = f.dock({L"first", L"second tab", L"third"});
    DockTabStrip* strip = docked->tabStrip();
    strip->SetSize(0, 0, 400, 30);
    f.paintStrip(strip);
    const std::vector<wxRect> rects = strip->tabRects();
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0].x, 0);
    EXPECT_EQ(rects[1].x, rects[0].GetRight());
    EXPECT_EQ(rects[2].x, rects[1].GetRight());
    // The current tab stands one pixel taller than the others.
    EXPECT_EQ(rects[0].height, 30);
    EXPECT_EQ(rects[1].height, 29);

    docked->windows().infos()[1]->hidden = true;
    f.paintStrip(strip);
    EXPECT_TRUE(strip->tabRects()[1].IsEmpty());
    EXPECT_EQ(strip->tabRects()[2].x, rects[1].x);
    EXPECT_EQ(strip->hitTest(wxPoint(rects[1].x + 2, 10)), docked->windows().infos()[2]);

    docked->windows().infos()[1]->hidden = false;
    const int cut = rects[1].x + 5;
    strip->SetSize(0, 0, cut, 30);
    f.paintStrip(strip);
    EXPECT_EQ(strip->tabRects()[1].width, 5);
    EXPECT_EQ(strip->tabRects()[2].width, 1); // the shared column is all that is left
}

TEST(DockTabStrip, PaintsTheCurrentTabAndItsBandInTheStripColours)
{
    StripFrame f;
    DockedWindow* docked = f.dock({L"first", L"second"});
    DockTabStrip* strip = docked->tabStrip();
    strip->SetSize(0, 0, 300, 30);
    const wxBitmap bitmap = f.paintStrip(strip);
    const quor::gui::wx::TabStripColours& colours = strip->colours();
    const wxRect current = strip->tabRects()[0];
    EXPECT_EQ(quor::test::pixel(bitmap, current.x + 2, 2), colours.active.toWxColour());
    EXPECT_EQ(quor::test::pixel(bitmap, current.x + 2, current.height - 3), colours.activeLine1.toWxColour());
    EXPECT_EQ(quor::test::pixel(bitmap, 299, 0), colours.outline.toWxColour());
    EXPECT_EQ(quor::test::pixel(bitmap, 299, 15), colours.background.toWxColour());

    // Without views only the background: no top line, no tabs.
    DockedWindowList empty;
    DockTabStrip bare(&f.frame, empty, nullptr);
    bare.SetSize(0, 0, 100, 30);
    const wxBitmap plain = f.paintStrip(&bare);
    EXPECT_EQ(quor::test::pixel(plain, 50, 0), colours.background.toWxColour());
    EXPECT_TRUE(bare.tabRects().empty());
}

TEST(DockTabStrip, ClickActivatesAndADragCancelledBringsTheTabBack)
{
    StripFrame f;
    StripTicks ticks;
    DragEventHandler& machine = DragEventHandler::instance();
    machine.setTickSource(ticks);
    DockedWindow* docked = f.dock({L"first", L"second"});
    DockTabStrip* strip = docked->tabStrip();
    strip->SetSize(0, 0, 300, 30);
    f.paintStrip(strip);
    const DockedWindowInfoRef second = docked->windows().infos()[1];
    const wxPoint onSecond = strip->tabRects()[1].GetPosition() + wxPoint(5, 5);

    pressOn(strip, onSecond);
    EXPECT_EQ(docked->windows().active(), second);
    EXPECT_TRUE(machine.isActive());

    // The press becomes a drag: the tab leaves the strip and the other view shows.
    ticks.now += 1000;
    machine.timerTick(strip->ClientToScreen(onSecond) + wxPoint(60, 60));
    EXPECT_EQ(strip->draggedInfo(), second);
    EXPECT_EQ(docked->windows().active(), docked->windows().infos()[0]);
    f.paintStrip(strip);
    EXPECT_TRUE(strip->tabRects()[1].IsEmpty());

    // Escape cancels: the tab is back and active.
    wxKeyEvent escape(wxEVT_KEY_UP);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(strip);
    strip->ProcessWindowEvent(escape);
    EXPECT_FALSE(machine.isActive());
    EXPECT_EQ(strip->draggedInfo(), nullptr);
    EXPECT_EQ(docked->windows().active(), second);
    EXPECT_EQ(docked->windows().size(), 2u);
    machine.end(true);
    machine.setTickSource(quor::TickSource::system());
}

TEST(DockTabStrip, DraggedTabBecomesADockedWindowOfItsOwnWithItsBestSize)
{
    StripFrame f;
    DockedWindow* docked = f.dock({L"first", L"second"});
    DockTabStrip* strip = docked->tabStrip();
    const DockedWindowInfoRef first = docked->windows().infos()[0];
    first->bestSize = wxSize(120, 80);
    strip->beginDrag();
    DockLayout geometry;
    strip->dragGeometry(geometry);
    EXPECT_EQ(geometry.horz.best, 120);
    EXPECT_EQ(geometry.vert.best, 80);
    std::vector<DockComponent*> components;
    strip->draggedComponents(components);
    ASSERT_EQ(components.size(), 1u);
    DockComponentRef torn(components.front());
    ASSERT_NE(components.front()->asDockedWindow(), nullptr);
    EXPECT_TRUE(components.front()->asDockedWindow()->windows().contains(first.get()));
    strip->dragFinished(false);
    EXPECT_FALSE(docked->windows().contains(first.get()));
    EXPECT_FALSE(strip->IsShown());
}

TEST(DockedWindowCaption, TheViewsOwnTitleReachesTheCaption)
{
    StripFrame f;
    auto* view = new TestView(f.main);
    view->setTitle(String(L"Own title"));
    auto* docked = new DockedWindow(view, String(L"info title"), {}, 0);
    f.main->add(DockComponentRef(docked), DockPosition::Inside);
    ASSERT_NE(docked->caption(), nullptr);
    EXPECT_EQ(docked->caption()->title(), String(L"Own title"));
    // The close button closes the view.
    ASSERT_TRUE(docked->closeButton());
    docked->caption()->SetSize(0, 0, 200, docked->caption()->GetMinSize().y);
    wxBitmap bitmap(200, 30);
    {
        wxMemoryDC dc(bitmap);
        docked->caption()->paint(dc, 100);
    }
    docked->closeButton()->setPressed();
    const DockComponentRef keep(docked);
    docked->closeButton()->click(docked->closeButton()->rect().GetPosition());
    EXPECT_TRUE(docked->windows().empty());
    quor::test::pumpFor(std::chrono::milliseconds(10));
}
