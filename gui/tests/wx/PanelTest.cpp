#include "gui/wx/Panel.h"

#include "gui/tests/support/GuiTestWindows.h"
#include "gui/tests/support/ThemeScope.h"
#include "gui/wx/App.h"
#include "gui/wx/ThemedBorder.h"
#include "tools/testmain/TestSupport.h"
#include "units/colour/SmartColour.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

using quor::gui::wx::Panel;

namespace {

class CountingPanel : public Panel {
public:
    using Panel::Panel;
    bool Layout() override
    {
        ++layouts;
        return Panel::Layout();
    }
    int layouts = 0;
};

TEST(Panel, TenLayoutLaterCallsGiveOneLayout)
{
    wxFrame frame(nullptr, wxID_ANY, "layout");
    auto* panel = new CountingPanel(&frame);
    quor::test::pumpFor(std::chrono::milliseconds(20));
    panel->layouts = 0;
    for (int i = 0; i < 10; ++i)
        panel->layoutLater();
    EXPECT_TRUE(panel->isLayoutPending());
    EXPECT_EQ(panel->layouts, 0);
    ASSERT_TRUE(quor::test::pumpUntil([&] { return !panel->isLayoutPending(); }));
    EXPECT_EQ(panel->layouts, 1);
    panel->layoutLater();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return !panel->isLayoutPending(); }));
    EXPECT_EQ(panel->layouts, 2);
}

TEST(Panel, LayoutLaterOfAPanelDestroyedMeanwhileIsDropped)
{
    wxFrame frame(nullptr, wxID_ANY, "layout");
    auto* panel = new CountingPanel(&frame);
    panel->layoutLater();
    delete panel;
    quor::test::pumpFor(std::chrono::milliseconds(30)); // ASan reports a use of the dead panel
    SUCCEED();
}

TEST(Panel, ColoursComeFromTheThemeAndSettersFixThem)
{
    for (int theme : {0, 1}) {
        quor::test::ThemeScope scope(theme);
        wxFrame frame(nullptr, wxID_ANY, "colours");
        auto* panel = new Panel(&frame);
        EXPECT_EQ(panel->GetBackgroundColour(), quor::builtinColour(wxSYS_COLOUR_BTNFACE)) << theme;
        EXPECT_EQ(panel->GetForegroundColour(), quor::builtinColour(wxSYS_COLOUR_BTNTEXT)) << theme;
        EXPECT_EQ(panel->effectiveBackgroundColour(), quor::builtinColour(wxSYS_COLOUR_BTNFACE)) << theme;

        panel->SetBackgroundColour(*wxRED);
        EXPECT_EQ(panel->effectiveBackgroundColour(), *wxRED);
        auto* child = new Panel(panel);
        child->setInheritBackground();
        EXPECT_EQ(child->effectiveBackgroundColour(), *wxRED);
        EXPECT_TRUE(child->ShouldInheritColours());
    }
}

TEST(Panel, DarkThemeTurnsTheThemeBorderIntoAPaintedSimpleLine)
{
    struct Case {
        int theme;
        long style;
        long ownBorder;
    } const cases[] = {
        {0, wxBORDER_NONE, 0},
        {0, wxBORDER_SIMPLE, 0}, // the toolkit draws it
        {0, wxBORDER_THEME, wxBORDER_THEME},
        {1, wxBORDER_THEME, wxBORDER_SIMPLE},
        {1, wxBORDER_SIMPLE, wxBORDER_SIMPLE},
        {1, wxBORDER_NONE, 0},
    };
    for (const Case& c : cases) {
        quor::test::ThemeScope scope(c.theme);
        wxFrame frame(nullptr, wxID_ANY, "border");
        auto* panel = new Panel(&frame, c.style);
        SCOPED_TRACE(testing::Message() << "theme " << c.theme << " style 0x" << std::hex << c.style);
        EXPECT_EQ(panel->ownBorder(), c.ownBorder);
        // The native border is gone wherever the library paints one.
        if (c.ownBorder) {
            EXPECT_EQ(panel->GetWindowStyleFlag() & wxBORDER_MASK, long(wxBORDER_NONE));
        }
    }
}

TEST(Panel, PaintedBorderIsARingOfTheStateColourAndTheInsideStaysTheDelegates)
{
    quor::test::ThemeScope scope(1);
    wxFrame frame(nullptr, wxID_ANY, "ring");
    auto* panel = new Panel(&frame, wxBORDER_THEME);
    panel->SetSize(40, 30);
    int delegateCalls = 0;
    wxColour delegateBackground;
    panel->setPaintDelegate([&](wxDC& dc) {
        ++delegateCalls;
        delegateBackground = dc.GetBackground().GetColour();
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(*wxGREEN_BRUSH);
        dc.DrawRectangle(5, 5, 10, 10);
    });

    wxBitmap bitmap(40, 30, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLUE_BRUSH);
        dc.Clear();
        panel->draw(dc);
    }
    EXPECT_EQ(delegateCalls, 1);
    // The delegate gets the background brush set, not the area cleared.
    EXPECT_EQ(delegateBackground, quor::builtinColour(wxSYS_COLOUR_BTNFACE));
    const wxColour line(0x3F, 0x3F, 0x46);
    for (const wxPoint p : {wxPoint(0, 0), wxPoint(39, 0), wxPoint(0, 29), wxPoint(39, 29), wxPoint(20, 29)})
        EXPECT_EQ(quor::test::pixel(bitmap, p.x, p.y), line) << p.x << "," << p.y;
    EXPECT_EQ(quor::test::pixel(bitmap, 1, 1), *wxBLUE);
    EXPECT_EQ(quor::test::pixel(bitmap, 10, 10), *wxGREEN);
}

TEST(Panel, FocusWithinAndTheThemedBorderFollowTheFocus)
{
    quor::test::DisplayInputLock inputTurn;
    wxFrame frame(nullptr, wxID_ANY, "focus", wxDefaultPosition, wxSize(300, 200));
    auto* panel = new Panel(&frame, wxBORDER_THEME);
    auto* inner = new Panel(panel);
    auto* grandchild = new wxTextCtrl(inner, wxID_ANY, "");
    auto* sibling = new wxTextCtrl(&frame, wxID_ANY, "");
    auto* innerSizer = new wxBoxSizer(wxVERTICAL);
    innerSizer->Add(grandchild);
    inner->SetSizer(innerSizer);
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    panelSizer->Add(inner, 1, wxEXPAND | wxALL, 5);
    panel->SetSizer(panelSizer);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    sizer->Add(sibling);
    frame.SetSizer(sizer);
    frame.Layout();
    panel->setFocusWithin();
    panel->setThemedBorder();
    ASSERT_TRUE(quor::test::showWithPointer(frame));

    ASSERT_TRUE(quor::test::focusWindow(grandchild));
    EXPECT_TRUE(panel->HasFocus());
    wxBitmap focused(panel->GetClientSize().x, panel->GetClientSize().y, 24);
    {
        wxMemoryDC dc(focused);
        panel->draw(dc);
    }
    EXPECT_EQ(quor::test::pixel(focused, 0, 0), quor::builtinColour(wxSYS_COLOUR_HIGHLIGHT));

    ASSERT_TRUE(quor::test::focusWindow(sibling));
    EXPECT_FALSE(panel->HasFocus());
    wxBitmap normal(panel->GetClientSize().x, panel->GetClientSize().y, 24);
    {
        wxMemoryDC dc(normal);
        panel->draw(dc);
    }
    EXPECT_EQ(quor::test::pixel(normal, 0, 0), quor::builtinColour(wxSYS_COLOUR_BTNSHADOW));
}

TEST(ThemedBorder, StateColoursOfTheThemedAndTheSimpleBorder)
{
    for (int theme : {0, 1}) {
        quor::test::ThemeScope scope(theme);
        const wxColour shadow = quor::builtinColour(wxSYS_COLOUR_BTNSHADOW);
        using quor::gui::wx::BorderState;
        using quor::gui::wx::themedBorderColour;
        EXPECT_EQ(themedBorderColour(wxBORDER_THEME, BorderState::Normal), shadow);
        EXPECT_EQ(themedBorderColour(wxBORDER_THEME, BorderState::Focused),
                  quor::builtinColour(wxSYS_COLOUR_HIGHLIGHT));
        EXPECT_EQ(themedBorderColour(wxBORDER_THEME, BorderState::Disabled),
                  quor::builtinColour(wxSYS_COLOUR_GRAYTEXT));
        EXPECT_EQ(themedBorderColour(wxBORDER_SIMPLE, BorderState::Focused), shadow);
    }
}

TEST(Panel, FocusPolicyDecidesAcceptance)
{
    wxFrame frame(nullptr, wxID_ANY, "policy");
    auto* empty = new Panel(&frame);
    auto* withChild = new Panel(&frame);
    new wxTextCtrl(withChild, wxID_ANY, "");
    // -1: the container decides; a panel with a focusable child passes the focus on.
    EXPECT_TRUE(withChild->AcceptsFocusFromKeyboard());
    empty->setFocusPolicy(1);
    EXPECT_FALSE(empty->AcceptsFocus());
    EXPECT_FALSE(empty->AcceptsFocusFromKeyboard());
    empty->setFocusPolicy(0);
    withChild->setFocusPolicy(1);
    EXPECT_TRUE(empty->AcceptsFocus());
    EXPECT_TRUE(empty->AcceptsFocusFromKeyboard());
    EXPECT_FALSE(withChild->AcceptsFocus());
    EXPECT_FALSE(withChild->AcceptsFocusFromKeyboard());
}

} // namespace
