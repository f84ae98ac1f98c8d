#include "dock/DockButton.h"
#include "gui/tests/support/GuiTestWindows.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>

using quor::gui::wx::Icon;

namespace {

const wxColour kButtonBackground(40, 40, 40);

// The colour at the button's centre after drawing it over the background.
wxColour drawnCentre(DockButton& button)
{
    wxBitmap bitmap(40, 40);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(kButtonBackground));
        dc.Clear();
        button.draw(dc, 100, kButtonBackground);
    }
    return quor::test::pixel(bitmap, button.rect().x + 1, button.rect().y + 1);
}

} // namespace

TEST(DockButton, ReleaseClicksOnlyAPressedButtonUnderThePointer)
{
    struct Case {
        const char* name;
        bool press;
        wxPoint release;
        int clicks;
    };
    const Case cases[] = {
        {"press and release on it", true, {8, 8}, 1},
        {"press, release outside", true, {30, 8}, 0},
        {"release without a press", false, {8, 8}, 0},
    };
    for (const Case& c : cases) {
        int clicks = 0;
        DockButtonRef button(new DockButton(Icon(), [&clicks] { ++clicks; }));
        if (c.press)
            button->setPressed();
        button->click(c.release);
        EXPECT_EQ(clicks, c.clicks) << c.name;
        EXPECT_FALSE(button->isPressed()) << c.name;
        // The press is forgotten: a second release clicks nothing.
        button->click(wxPoint(8, 8));
        EXPECT_EQ(clicks, c.clicks) << c.name;
    }
}

TEST(DockButton, ToggleFlipsBeforeItsFunctionAndShowsTheCheckedIcon)
{
    const Icon red = Icon::fromSvgPath("M 0,0 16,0 16,16 0,16 z", *wxRED);
    const Icon blue = Icon::fromSvgPath("M 0,0 16,0 16,16 0,16 z", *wxBLUE);
    std::vector<bool> heard;
    DockButtonRef button(new DockButton(red, blue, [&](bool checked) { heard.push_back(checked); }));
    const auto centre = [&] { return quor::test::pixel(button->bitmap(100), 8, 8); };
    EXPECT_EQ(centre(), *wxRED);
    button->setPressed();
    button->click(wxPoint(4, 4));
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(centre(), *wxBLUE);
    button->setPressed();
    button->click(wxPoint(4, 4));
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    EXPECT_EQ(centre(), *wxRED);
    // The caption's text colour recolours the icon; at 150 % it is 24 pixels square.
    button->setColour(*wxGREEN);
    EXPECT_EQ(centre(), *wxGREEN);
    EXPECT_EQ(button->bitmap(150).GetWidth(), 24);
}

TEST(DockButton, PressedAndHoveredSquares)
{
    DockButtonRef button(new DockButton(Icon(), [] {}));
    button->setColour(wxColour(200, 100, 0));
    button->setRect(wxRect(10, 10, 16, 16));
    const wxColour hover = DockButton::hoverFill(wxColour(200, 100, 0), kButtonBackground);
    EXPECT_EQ(hover, wxColour(168, 88, 8)); // 80 % button colour, 20 % background
    EXPECT_EQ(drawnCentre(*button), kButtonBackground);
    button->setHover(wxPoint(12, 12));
    EXPECT_EQ(drawnCentre(*button), hover);
    button->setPressed();
    EXPECT_EQ(drawnCentre(*button), DockButton::pressedFill());
    // Held and moved out: the hover fill until the release.
    EXPECT_FALSE(button->setHover(wxPoint(40, 12)));
    EXPECT_EQ(drawnCentre(*button), hover);
}

TEST(DockButton, VisibilityAndCheckAnnounceAChange)
{
    DockButtonRef button(new DockButton(Icon(), [] {}));
    int changes = 0;
    button->changed.connect([&changes] { ++changes; });
    button->setVisible(false);
    button->setChecked(true);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(button->isVisible());
}
