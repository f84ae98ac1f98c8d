#include "gui/wx/Button.h"

#include "core/objects/GuardedPtr.h"
#include "gui/tests/support/GuiTestWindows.h"
#include "gui/tests/support/IconFixtures.h"
#include "gui/tests/support/ThemeScope.h"
#include "gui/wx/App.h"
#include "gui/wx/IconSource.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

using namespace quor::gui::wx;
using quor::test::pixelWithAlpha;
using quor::test::solidBitmap;

namespace button_test {

const wxSize kButtonArea(120, 40);

// The button's own draw routine in the state, on a canvas of kButtonArea.
wxBitmap drawButton(const ButtonBase& button, const ButtonBase::DrawState& state)
{
    wxBitmap canvas(kButtonArea, 24);
    wxMemoryDC dc(canvas);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    button.draw(dc, wxRect(kButtonArea), state);
    dc.SelectObject(wxNullBitmap);
    return canvas;
}

ButtonBase::DrawState buttonState(bool hot, bool pressed, bool disabled = false, bool isDefault = false)
{
    ButtonBase::DrawState state;
    state.hot = hot;
    state.pressed = pressed;
    state.disabled = disabled;
    state.isDefault = isDefault;
    return state;
}

wxColour builtin(int index)
{
    return quor::builtinColour(index);
}

// A frame holding a panel that counts the button-clicked events reaching it.
struct ButtonFrame {
    ButtonFrame() : frame(new wxFrame(nullptr, wxID_ANY, "buttons", wxDefaultPosition, wxSize(300, 200)))
    {
        panel = new wxPanel(frame);
        panel->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
            ++parentClicks;
            lastId = event.GetId();
        });
    }
    ~ButtonFrame() { frame->Destroy(); }
    wxFrame* frame;
    wxPanel* panel;
    int parentClicks = 0;
    int lastId = 0;
};

void sendMouse(wxWindow* window, wxEventType type, const wxPoint& at)
{
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetEventObject(window);
    window->ProcessWindowEvent(event);
}

void sendKey(wxWindow* window, wxEventType type, int code)
{
    wxKeyEvent event(type);
    event.m_keyCode = code;
    event.SetEventObject(window);
    window->ProcessWindowEvent(event);
}

} // namespace button_test

using namespace button_test;

TEST(Button, LabelsOfStockIdsAndTheStandardButtons)
{
    ButtonFrame host;
    EXPECT_EQ(Button(host.panel, L"", 0, wxID_OK).GetLabel(), "OK");
    EXPECT_EQ(Button(host.panel, L"", 0, wxID_APPLY).GetLabel(), "&Apply");
    Button plain(host.panel, L"", 0, wxID_ANY);
    EXPECT_TRUE(plain.GetLabel().empty());
    EXPECT_FALSE(plain.showsLabel());
    EXPECT_EQ(plain.GetName(), "button");

    Button* ok = CreateOkButton(host.panel);
    EXPECT_EQ(ok->GetId(), wxID_OK);
    EXPECT_EQ(ok->GetLabel(), "&Ok");
    EXPECT_FALSE(ok->GetBitmap().IsOk());
    Button* cancel = CreateCancelButton(host.panel, L"Stop");
    EXPECT_EQ(cancel->GetId(), wxID_CANCEL);
    EXPECT_EQ(cancel->GetLabel(), "Stop");

    Button::setStockIcons(Icon::fromBitmap(solidBitmap(16, 16, *wxGREEN)),
                          Icon::fromBitmap(solidBitmap(16, 16, *wxRED)));
    {
        quor::test::ThemeScope theme(1);
        Button* iconOk = CreateOkButton(host.panel);
        EXPECT_EQ(pixelWithAlpha(iconOk->GetBitmap(), 8, 8), *wxGREEN);
        EXPECT_EQ(iconOk->GetBitmapMargins(), wxSize(-3, -3));
        EXPECT_EQ(iconOk->GetForegroundColour(), builtin(wxSYS_COLOUR_BTNTEXT));
        EXPECT_EQ(iconOk->GetBackgroundColour(), builtin(wxSYS_COLOUR_BTNFACE));
        EXPECT_EQ(pixelWithAlpha(CreateCancelButton(host.panel)->GetBitmap(), 8, 8), *wxRED);
    }
    Button::setStockIcons(Icon(), Icon());
}

TEST(Button, StateColoursOfTheDarkThemeInPixels)
{
    quor::test::ThemeScope theme(1);
    ButtonFrame host;
    Button button(host.panel, L"Dark");
    const wxColour face = builtin(wxSYS_COLOUR_BTNFACE);
    const wxColour shadow = builtin(wxSYS_COLOUR_BTNSHADOW);
    struct Case {
        const char* what;
        ButtonBase::DrawState state;
        wxColour fill;
        wxColour frame;
    };
    const Case cases[] = {
        {"normal", buttonState(false, false), face, shadow},
        {"hot", buttonState(true, false), shadow, shadow},
        {"pressed under the pointer", buttonState(true, true), shadow, builtin(wxSYS_COLOUR_HIGHLIGHT)},
        {"default", buttonState(false, false, false, true), face, builtin(wxSYS_COLOUR_BTNHIGHLIGHT)},
        {"disabled", buttonState(true, false, true), face, shadow},
    };
    for (const Case& c : cases) {
        const wxBitmap bitmap = drawButton(button, c.state);
        EXPECT_EQ(quor::test::pixel(bitmap, 3, 3), c.fill) << c.what;
        EXPECT_EQ(quor::test::pixel(bitmap, 110, 35), c.fill) << c.what;
        EXPECT_EQ(quor::test::pixel(bitmap, 0, 20), c.frame) << c.what;
        EXPECT_EQ(quor::test::pixel(bitmap, 119, 0), c.frame) << c.what;
    }
}

TEST(Button, StateColoursReplaceTheWindowColoursOnlyWhileSet)
{
    for (int themeMode : {0, 1}) {
        quor::test::ThemeScope theme(themeMode);
        ButtonFrame host;
        // The flat look fills the whole button with the state's background in either theme.
        Button button(host.panel, L"Flat", wxBORDER_NONE);
        button.SetBackgroundColour(*wxWHITE);
        button.hoverBackground() = SmartColour(*wxRED);
        button.pushedBackground() = SmartColour(*wxBLUE);
        button.disabledBackground() = SmartColour(*wxGREEN);
        EXPECT_EQ(button.GetBackgroundColour(), *wxWHITE); // the unset normal colour is not applied
        const wxColour hotBase = themeMode == 1 ? builtin(wxSYS_COLOUR_BTNSHADOW) : *wxWHITE;
        struct Case {
            const char* what;
            ButtonBase::DrawState state;
            wxColour fill;
        };
        const Case cases[] = {
            {"normal", buttonState(false, false), *wxWHITE},
            {"hot", buttonState(true, false), *wxRED},
            {"pressed under the pointer falls back to hot", buttonState(true, true), *wxRED},
            {"pressed elsewhere", buttonState(false, true), *wxBLUE},
            {"disabled", buttonState(false, false, true), *wxGREEN},
        };
        for (const Case& c : cases) {
            const wxBitmap bitmap = drawButton(button, c.state);
            EXPECT_EQ(quor::test::pixel(bitmap, 0, 0), c.fill) << themeMode << " " << c.what;
            EXPECT_EQ(quor::test::pixel(bitmap, 119, 39), c.fill) << themeMode << " " << c.what;
        }
        button.hoverPushedBackground() = SmartColour(*wxCYAN);
        EXPECT_EQ(quor::test::pixel(drawButton(button, buttonState(true, true)), 0, 0), *wxCYAN);
        button.hoverBackground() = SmartColour();
        EXPECT_EQ(quor::test::pixel(drawButton(button, buttonState(true, false)), 0, 0), hotBase);

        button.normalBackground() = SmartColour(*wxYELLOW);
        EXPECT_EQ(button.GetBackgroundColour(), *wxYELLOW);
        EXPECT_EQ(quor::test::pixel(drawButton(button, buttonState(false, false)), 0, 0), *wxYELLOW);
    }
}

TEST(Button, LightThemeDrawsTheNativeFaceAndAnExplicitBackgroundInside)
{
    quor::test::ThemeScope theme(0);
    ButtonFrame host;
    host.panel->SetBackgroundColour(*wxBLUE);
    Button button(host.panel, L"Light");
    const wxBitmap normal = drawButton(button, buttonState(false, false));
    const wxBitmap pressed = drawButton(button, buttonState(true, true));
    // The face differs from the parent's background, and pressing changes it.
    EXPECT_NE(quor::test::pixel(normal, 6, 20), *wxBLUE);
    EXPECT_NE(quor::test::pixel(normal, 6, 20), quor::test::pixel(pressed, 6, 20));
    button.SetBackgroundColour(*wxRED);
    const wxBitmap coloured = drawButton(button, buttonState(false, false));
    EXPECT_EQ(quor::test::pixel(coloured, 6, 6), *wxRED);
    EXPECT_EQ(quor::test::pixel(coloured, 113, 33), *wxRED);
    EXPECT_NE(quor::test::pixel(coloured, 2, 20), *wxRED);
}

TEST(Button, IconAndLabelAreCentredTogether)
{
    for (int themeMode : {0, 1}) {
        quor::test::ThemeScope theme(themeMode);
        ButtonFrame host;
        const Icon icon = Icon::fromBitmap(solidBitmap(16, 16, *wxGREEN));
        Button withLabel(host.panel, icon, L"Apply changes");
        const wxRect area(kButtonArea);
        const ButtonBase::Layout places = withLabel.layout(area, buttonState(false, false));
        EXPECT_EQ(places.bitmap.GetSize(), wxSize(16, 16));
        // The gap between bitmap and label is two thirds of a character.
        EXPECT_EQ(places.label.x - places.bitmap.GetRight() - 1, 2 * withLabel.GetCharWidth() / 3);
        const int leftSpace = places.bitmap.x - area.x;
        const int rightSpace = area.GetRight() - places.label.GetRight();
        EXPECT_LE(std::abs(leftSpace - rightSpace), 1) << themeMode;
        EXPECT_EQ(places.bitmap.y + 8, area.y + 20);
        const wxBitmap drawn = drawButton(withLabel, buttonState(false, false));
        EXPECT_EQ(quor::test::pixel(drawn, places.bitmap.x + 8, places.bitmap.y + 8), *wxGREEN);
        EXPECT_EQ(withLabel.GetBitmapMargins(), wxSize(-3, -3));

        Button alone(host.panel, icon, L"");
        EXPECT_TRUE(alone.HasFlag(wxBU_NOTEXT));
        EXPECT_EQ(alone.GetBitmapMargins(), wxSize(0, 0));
        const ButtonBase::Layout centred = alone.layout(area, buttonState(false, false));
        EXPECT_EQ(centred.bitmap.GetPosition(), wxPoint(52, 12));
        EXPECT_TRUE(centred.label.IsEmpty());

        Button text(host.panel, L"Text only");
        const ButtonBase::Layout label = text.layout(area, buttonState(false, false));
        EXPECT_LE(std::abs((label.label.x - area.x) - (area.GetRight() - label.label.GetRight())), 1);
    }
}

TEST(Button, DisabledIconButtonsShowTheGreyedIcon)
{
    ButtonFrame host;
    Button button(host.panel, Icon::fromBitmap(solidBitmap(16, 16, *wxBLACK)), L"Go");
    const wxColour grey = builtin(wxSYS_COLOUR_GRAYTEXT);
    EXPECT_EQ(pixelWithAlpha(button.stateBitmap(buttonState(false, false, true)), 4, 4), grey);
    button.Disable();
    EXPECT_TRUE(button.currentDrawState().disabled);
    EXPECT_EQ(pixelWithAlpha(button.stateBitmap(button.currentDrawState()), 4, 4), grey);
    button.Enable();
    EXPECT_EQ(pixelWithAlpha(button.stateBitmap(button.currentDrawState()), 4, 4), *wxBLACK);

    Button empty(host.panel, Icon(), L"No picture");
    EXPECT_FALSE(empty.GetBitmap().IsOk());
    EXPECT_FALSE(empty.stateBitmap(buttonState(false, false, true)).IsOk());
}

TEST(Button, BestSizeFollowsLabelBitmapAndStyle)
{
    ButtonFrame host;
    Button shortLabel(host.panel, L"Go");
    EXPECT_EQ(shortLabel.GetBestSize(), ButtonBase::standardButtonSize());
    Button exact(host.panel, L"Go", wxBU_EXACTFIT);
    EXPECT_LT(exact.GetBestSize().x, ButtonBase::standardButtonSize().x);
    Button longLabel(host.panel, L"A label much longer than any standard button is wide");
    EXPECT_GT(longLabel.GetBestSize().x, ButtonBase::standardButtonSize().x);
    Button icon(host.panel, Icon::fromBitmap(solidBitmap(24, 24, *wxRED)), L"Go");
    // The bitmap's width, the margins (-3 each side) and the insets (4 each side) join the label's size.
    EXPECT_EQ(icon.GetBestSize().x, ButtonBase::standardButtonSize().x + 24 - 6 + 8);
    Button iconOnly(host.panel, Icon::fromBitmap(solidBitmap(24, 24, *wxRED)), L"");
    EXPECT_EQ(iconOnly.GetBestSize(), wxSize(32, 32));
    iconOnly.SetBitmap(wxBitmapBundle(), ButtonBase::Normal);
    EXPECT_EQ(iconOnly.GetBestSize(), wxSize(0, 0));
}

TEST(Button, ClickedSignalOrParentHandlers)
{
    ButtonFrame host;
    auto* button = new Button(host.panel, L"Press", 0, wxID_OK);
    button->SetSize(10, 10, 100, 30);
    ASSERT_TRUE(quor::test::showWithPointer(*host.frame));

    // Without connections the click goes on to the parent, with the button's id.
    wxUIActionSimulator input;
    input.MouseMove(button->GetScreenPosition() + wxPoint(50, 15));
    quor::test::pumpFor(std::chrono::milliseconds(30));
    input.MouseClick();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return host.parentClicks == 1; }));
    EXPECT_EQ(host.lastId, wxID_OK);

    int signalled = 0;
    button->clicked.connect([&signalled] { ++signalled; });
    input.MouseClick();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return signalled == 1; }));
    quor::test::pumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ(host.parentClicks, 1);

    // Pressing and releasing elsewhere is no click; space and Enter are.
    sendMouse(button, wxEVT_LEFT_DOWN, wxPoint(50, 15));
    EXPECT_TRUE(button->currentDrawState().pressed);
    sendMouse(button, wxEVT_MOTION, wxPoint(150, 15));
    EXPECT_FALSE(button->currentDrawState().pressed);
    sendMouse(button, wxEVT_LEFT_UP, wxPoint(150, 15));
    EXPECT_EQ(signalled, 1);
    sendKey(button, wxEVT_KEY_DOWN, WXK_SPACE);
    EXPECT_TRUE(button->currentDrawState().pressed);
    EXPECT_EQ(signalled, 1);
    sendKey(button, wxEVT_KEY_UP, WXK_SPACE);
    EXPECT_EQ(signalled, 2);
    sendKey(button, wxEVT_KEY_DOWN, WXK_RETURN);
    EXPECT_EQ(signalled, 3);
    button->Disable();
    sendMouse(button, wxEVT_LEFT_DOWN, wxPoint(50, 15));
    sendMouse(button, wxEVT_LEFT_UP, wxPoint(50, 15));
    EXPECT_EQ(signalled, 3);
}

TEST(Button, ASlotThatDestroysTheButtonIsSurvived)
{
    ButtonFrame host;
    auto* button = new Button(host.panel, L"Close");
    quor::GuardedPtr<Button> watch(button);
    button->clicked.connect([button] { delete button; });
    sendKey(button, wxEVT_KEY_DOWN, WXK_RETURN); // ASan reports a use of the deleted button
    EXPECT_FALSE(watch.get());
}

TEST(Button, FocusAndSetDefaultMoveTheDefaultLook)
{
    quor::test::ThemeScope theme(1);
    ButtonFrame host;
    auto* first = new Button(host.panel, L"First");
    auto* second = new Button(host.panel, L"Second");
    second->Move(0, 50);
    EXPECT_EQ(first->SetDefault(), nullptr);
    EXPECT_TRUE(first->hasDefaultStyle());
    EXPECT_EQ(host.frame->GetDefaultItem(), first);
    EXPECT_TRUE(first->currentDrawState().isDefault);
    EXPECT_EQ(quor::test::pixel(drawButton(*first, first->currentDrawState()), 0, 20),
              builtin(wxSYS_COLOUR_BTNHIGHLIGHT));

    ASSERT_TRUE(quor::test::showWithPointer(*host.frame));
    ASSERT_TRUE(quor::test::focusWindow(second));
    // The focused button is the temporary default.
    EXPECT_EQ(host.frame->GetTmpDefaultItem(), second);
    EXPECT_TRUE(second->hasDefaultStyle());
    EXPECT_FALSE(first->hasDefaultStyle());
    EXPECT_TRUE(second->currentDrawState().focused);

    // Destroying the focused button gives the default look back to the default button.
    delete second;
    EXPECT_EQ(host.frame->GetTmpDefaultItem(), nullptr);
    EXPECT_TRUE(first->hasDefaultStyle());
}
