#include "gui/wx/BitmapButton.h"

#include "gui/tests/support/GuiTestWindows.h"
#include "gui/tests/support/IconFixtures.h"
#include "gui/wx/IconSource.h"

#include <gtest/gtest.h>

#include <vector>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>

using namespace quor::gui::wx;
using quor::test::pixelWithAlpha;
using quor::test::solidBitmap;

namespace bitmap_button_test {

Icon solidIcon(const wxColour& colour)
{
    return Icon::fromBitmap(solidBitmap(8, 8, colour));
}

// A square whose border ring is transparent.
Icon ringIcon(const wxColour& colour)
{
    wxImage image = quor::test::solidImage(8, 8, colour);
    for (int i = 0; i < 8; ++i) {
        image.SetAlpha(i, 0, 0);
        image.SetAlpha(i, 7, 0);
        image.SetAlpha(0, i, 0);
        image.SetAlpha(7, i, 0);
    }
    return Icon::fromBitmap(wxBitmap(image));
}

void click(wxWindow* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

} // namespace bitmap_button_test

using namespace bitmap_button_test;

TEST(BitmapButton, ShowsItsIconsAndTheThemeColours)
{
    wxFrame frame(nullptr, wxID_ANY, "bitmaps");
    BitmapButton button(&frame, solidIcon(*wxRED));
    EXPECT_EQ(pixelWithAlpha(button.GetBitmap(ButtonBase::Normal), 1, 1), *wxRED);
    EXPECT_EQ(pixelWithAlpha(button.GetBitmap(ButtonBase::Current), 1, 1), *wxRED);
    button.setHoverIcon(solidIcon(*wxBLUE));
    EXPECT_EQ(pixelWithAlpha(button.GetBitmap(ButtonBase::Current), 1, 1), *wxBLUE);
    EXPECT_EQ(button.GetBackgroundColour(), quor::builtinColour(wxSYS_COLOUR_BTNFACE));
    EXPECT_EQ(button.GetForegroundColour(), quor::builtinColour(wxSYS_COLOUR_BTNTEXT));
    EXPECT_EQ(button.GetBestSize(), wxSize(16, 16));

    BitmapButton empty(&frame, Icon());
    EXPECT_FALSE(empty.GetBitmap().IsOk());
}

TEST(BitmapToggleButton, ClicksStepThroughTheItemsCyclically)
{
    wxFrame frame(nullptr, wxID_ANY, "toggle");
    wxPanel* parent = new wxPanel(&frame);
    int parentClicks = 0;
    parent->Bind(wxEVT_BUTTON, [&parentClicks](wxCommandEvent&) { ++parentClicks; });
    auto* toggle = new BitmapToggleButton(parent);
    std::vector<int> values;
    toggle->valueChanged.connect([&values](int value) { values.push_back(value); });
    click(toggle); // no items: only the parent hears it
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(parentClicks, 1);

    toggle->addItem(0, ringIcon(*wxRED));
    toggle->addItem(1, solidIcon(*wxGREEN), solidIcon(*wxCYAN));
    toggle->addItem(2, solidIcon(*wxBLUE));
    EXPECT_EQ(toggle->currentValue(), 0);
    // An item without a hover icon shows its icon on the light framed rectangle while hovered.
    EXPECT_EQ(pixelWithAlpha(toggle->GetBitmap(ButtonBase::Current), 0, 0), wxColour(0x33, 0x5E, 0xA8));
    EXPECT_EQ(pixelWithAlpha(toggle->GetBitmap(ButtonBase::Current), 3, 3), *wxRED);
    for (int i = 0; i < 3; ++i)
        click(toggle);
    EXPECT_EQ(values, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(parentClicks, 4);
    EXPECT_EQ(pixelWithAlpha(toggle->GetBitmap(ButtonBase::Normal), 3, 3), *wxRED);

    toggle->selectValue(7);
    EXPECT_EQ(toggle->currentIndex(), 0);
    toggle->selectValue(1);
    EXPECT_EQ(pixelWithAlpha(toggle->GetBitmap(ButtonBase::Current), 1, 1), *wxCYAN);
    toggle->selectValue(2);
    EXPECT_EQ(values.size(), 3u); // selecting does not signal
    int signalled = 0;
    toggle->clicked.connect([&signalled] { ++signalled; });
    click(toggle);
    EXPECT_EQ(toggle->currentIndex(), 0);
    EXPECT_EQ(values.back(), 0);
    EXPECT_EQ(signalled, 1);
    EXPECT_EQ(parentClicks, 4);
}
