#include "dock/tests/support/DockTestClasses.h"

#include "dock/DockCaption.h"
#include "dock/DockedWindow.h"
#include "gui/tests/support/GuiTestWindows.h"
#include "gui/wx/App.h"
#include "gui/wx/DragEventHandler.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>

using dock_test::TestView;
using quor::String;

namespace {

// A main panel that counts selection changes.
class ChromeMainPanel : public dock_test::TestMainPanel {
public:
    using TestMainPanel::TestMainPanel;
    void onSelectionChanged() override { ++selectionChanges; }
    int selectionChanges = 0;
};

struct ChromeFrame {
    explicit ChromeFrame(int mode) : frame(nullptr, wxID_ANY, "chrome", wxDefaultPosition, wxSize(500, 400))
    {
        main = new ChromeMainPanel(&frame, mode);
        main->SetSize(0, 0, 480, 360);
        view = new TestView(main);
        docked = new DockedWindow(view, String(L"view"), {}, 0);
        main->add(DockComponentRef(docked), DockPosition::Inside);
        main->layout();
    }

    wxBitmap paintPanel()
    {
        DockedWindowPanel* panel = docked->panel();
        const wxSize size = panel->GetClientSize();
        wxBitmap bitmap(size.x, size.y);
        wxMemoryDC dc(bitmap);
        panel->paint(dc, 100);
        dc.SelectObject(wxNullBitmap);
        return bitmap;
    }

    // The docked window hears that the focus moved to the window.
    void focusMovedTo(wxWindow* window) { quor::gui::wx::App::instance()->focusChanged.emit(nullptr, window); }

    wxFrame frame;
    ChromeMainPanel* main;
    TestView* view;
    DockedWindow* docked;
};

} // namespace

TEST(DockedWindowPanel, PlacedFrameIsFiveRingsAndABorderlessWindowARingOfItsParent)
{
    ChromeFrame f(1);
    f.docked->panel()->setActive(true);
    const wxBitmap framed = f.paintPanel();
    const int y = framed.GetHeight() / 2;
    const wxColour frame = quor::test::pixel(framed, 1, y);
    EXPECT_EQ(quor::test::pixel(framed, 2, y), frame);
    EXPECT_EQ(quor::test::pixel(framed, 3, y), frame);
    EXPECT_NE(quor::test::pixel(framed, 0, y), frame); // outer ring
    EXPECT_NE(quor::test::pixel(framed, 4, y), frame); // inner ring
    EXPECT_EQ(quor::test::pixel(framed, 5, y), quor::test::pixel(framed, 40, y));
    EXPECT_EQ(quor::test::pixel(framed, framed.GetWidth() - 2, y), frame);

    f.docked->setShowBorder(false);
    const wxBitmap plain = f.paintPanel();
    EXPECT_EQ(quor::test::pixel(plain, 0, y), f.docked->panel()->GetParent()->GetBackgroundColour());
    EXPECT_EQ(quor::test::pixel(plain, 1, y), quor::test::pixel(plain, 40, y));
}

TEST(DockedWindowPanel, CtrlClickOnTheCaptionSelectsWithoutFocusOrDrag)
{
    ChromeFrame f(1);
    DockCaption* caption = f.docked->caption();
    ASSERT_NE(caption, nullptr);
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetPosition(wxPoint(5, 5));
    press.SetLeftDown(true);
    press.SetControlDown(true);
    press.SetEventObject(caption);
    caption->ProcessWindowEvent(press);
    EXPECT_TRUE(f.docked->isSelected());
    EXPECT_EQ(f.main->selectionChanges, 1);
    EXPECT_FALSE(quor::gui::wx::DragEventHandler::instance().isActive());
}

TEST(DockedWindowPanel, AContextMenuTheViewPassesBackIsNotForwardedTwice)
{
    wxFrame frame(nullptr, wxID_ANY, "menu", wxDefaultPosition, wxSize(400, 300));
    auto* main = new dock_test::TestMainPanel(&frame, 0);
    // A plain window as the view: it passes every context menu on.
    auto* view = new wxPanel(main);
    auto* docked = new DockedWindow(DockedWindowInfoRef(new DockedWindowInfo(view, String(L"plain"), {}, 0, {})));
    main->add(DockComponentRef(docked), DockPosition::Inside);
    int atView = 0;
    int aboveThePanel = 0;
    view->Bind(wxEVT_CONTEXT_MENU, [&](wxContextMenuEvent& event) {
        ++atView;
        event.Skip();
    });
    main->Bind(wxEVT_CONTEXT_MENU, [&](wxContextMenuEvent&) { ++aboveThePanel; });
    ASSERT_EQ(view->GetParent(), docked->panel());
    wxContextMenuEvent event(wxEVT_CONTEXT_MENU);
    event.SetEventObject(docked->panel());
    docked->panel()->ProcessWindowEvent(event);
    EXPECT_EQ(atView, 1);
    EXPECT_EQ(aboveThePanel, 1);
}

TEST(DockedWindowPanel, BorderlessPlacedWindowHasHandlesWhileActiveAndDeleteClosesIt)
{
    ChromeFrame f(1);
    ASSERT_TRUE(quor::test::showWithPointer(f.frame));
    f.docked->setShowBorder(false);
    EXPECT_EQ(f.docked->panel()->resizeHandles(), nullptr);
    f.focusMovedTo(f.view);
    ResizeHandleWin* handles = f.docked->panel()->resizeHandles();
    ASSERT_NE(handles, nullptr);
    EXPECT_TRUE(handles->IsShown());
    // The handles lie 10 pixels outside the window.
    EXPECT_EQ(handles->GetScreenRect(), wxRect(f.docked->resizeRect()).Inflate(10, 10));

    f.focusMovedTo(&f.frame);
    EXPECT_EQ(f.docked->panel()->resizeHandles(), nullptr);
    f.focusMovedTo(f.view);
    handles = f.docked->panel()->resizeHandles();
    ASSERT_NE(handles, nullptr);

    const DockComponentRef keep(f.docked);
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_DELETE;
    key.SetEventObject(handles);
    handles->ProcessWindowEvent(key);
    EXPECT_TRUE(f.docked->windows().empty());
    quor::test::pumpFor(std::chrono::milliseconds(10));
}

TEST(DockedWindowPanel, PinButtonOnlyInTheDockingLayoutWhereAutoHideIsAllowed)
{
    ChromeFrame docking(0);
    ASSERT_TRUE(docking.docked->pinButton());
    EXPECT_TRUE(docking.docked->pinButton()->isVisible());
    docking.main->setAllowAutoHide(false);
    docking.docked->updateFlags();
    EXPECT_FALSE(docking.docked->pinButton()->isVisible());
    EXPECT_EQ(docking.docked->caption()->shownButtons().size(), 1u);

    ChromeFrame placed(1);
    EXPECT_FALSE(placed.docked->pinButton()->isVisible());
    EXPECT_TRUE(placed.docked->closeButton()->isVisible());
}
