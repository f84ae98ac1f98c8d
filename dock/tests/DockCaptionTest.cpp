#include "dock/DockCaption.h"
#include "gui/tests/support/GuiTestWindows.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>

using quor::String;
using quor::gui::wx::Icon;

namespace {

struct CaptionFrame {
    CaptionFrame() : frame(nullptr, wxID_ANY, "caption", wxDefaultPosition, wxSize(400, 200))
    {
        caption = new DockCaption(&frame, String(L"A caption title"), nullptr);
        caption->SetSize(0, 0, 300, 24);
    }

    wxBitmap paint(unsigned percent)
    {
        const wxSize size = caption->GetClientSize();
        wxBitmap bitmap(size.x, size.y);
        wxMemoryDC dc(bitmap);
        caption->paint(dc, percent);
        dc.SelectObject(wxNullBitmap);
        return bitmap;
    }

    wxFrame frame;
    DockCaption* caption;
};

// Pixels in the rectangle that differ from the colour.
int differing(const wxBitmap& bitmap, const wxRect& rect, const wxColour& colour)
{
    int count = 0;
    for (int y = rect.y; y < rect.GetBottom(); ++y) {
        for (int x = rect.x; x < rect.GetRight(); ++x)
            count += quor::test::pixel(bitmap, x, y) != colour;
    }
    return count;
}

void sendMouse(wxWindow* window, wxEventType type, const wxPoint& point)
{
    wxMouseEvent event(type);
    event.SetPosition(point);
    event.SetEventObject(window);
    if (type != wxEVT_LEFT_UP)
        event.SetLeftDown(type == wxEVT_LEFT_DOWN || type == wxEVT_MOTION);
    window->ProcessWindowEvent(event);
}

} // namespace

TEST(DockCaption, ButtonsFromTheRightSixteenAtOneHundredTwentyFourAtOneHundredFifty)
{
    CaptionFrame f;
    const DockButtonRef close = f.caption->addButton(
        Icon(), [] {}, String(L"Close"));
    const DockButtonRef pin = f.caption->addToggleButton(
        Icon(), Icon(), [](bool) {}, String(L"Pin"));
    const DockButtonRef config(new DockButton(Icon(), [] {}));
    f.caption->setWindowButtons({config});
    struct Case {
        unsigned percent;
        int side;
        int gap;
    };
    for (const Case& c : {Case{100, 16, 2}, Case{150, 24, 3}}) {
        f.paint(c.percent);
        const int width = 300;
        EXPECT_EQ(close->rect(), wxRect(width - 1 - (c.side + c.gap), (24 - c.side) / 2, c.side, c.side)) << c.percent;
        EXPECT_EQ(pin->rect().GetRight() + c.gap + 1, close->rect().x) << c.percent;
        EXPECT_EQ(config->rect().GetRight() + c.gap + 1, pin->rect().x) << c.percent;
        EXPECT_EQ(pin->rect().width, c.side);
    }
    // A hidden button takes no place: the view's button moves next to the close button.
    pin->setVisible(false);
    f.caption->relayoutButtons();
    f.paint(100);
    EXPECT_EQ(f.caption->shownButtons().size(), 2u);
    EXPECT_EQ(config->rect().GetRight() + 3, close->rect().x);
}

TEST(DockCaption, PressMoveOutAndReleaseClicksNothing)
{
    CaptionFrame f;
    ASSERT_TRUE(quor::test::showWithPointer(f.frame));
    int clicks = 0;
    const DockButtonRef close = f.caption->addButton(
        Icon(), [&clicks] { ++clicks; }, String(L"Close"));
    f.paint(100);
    const wxPoint on = close->rect().GetPosition() + wxPoint(8, 8);
    sendMouse(f.caption, wxEVT_LEFT_DOWN, on);
    EXPECT_TRUE(close->isPressed());
    EXPECT_EQ(f.caption->hotButton(), close.get());
    sendMouse(f.caption, wxEVT_MOTION, wxPoint(20, 10));
    EXPECT_TRUE(close->isPressed());
    EXPECT_FALSE(close->isHover());
    sendMouse(f.caption, wxEVT_LEFT_UP, wxPoint(20, 10));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(close->isPressed());
    EXPECT_EQ(f.caption->hotButton(), nullptr);
    EXPECT_FALSE(f.caption->HasCapture());

    sendMouse(f.caption, wxEVT_LEFT_DOWN, on);
    sendMouse(f.caption, wxEVT_LEFT_UP, on);
    EXPECT_EQ(clicks, 1);
}

TEST(DockCaption, ACaptionNarrowerThanItsButtonsShowsNoTitle)
{
    CaptionFrame f;
    f.caption->addButton(
        Icon(), [] {}, String(L"Close"));
    f.caption->addButton(
        Icon(), [] {}, String(L"Other"));
    const wxColour background = DockCaption::backgroundColour(f.caption->isActive());
    f.caption->SetSize(0, 0, 300, 24);
    const wxBitmap wide = f.paint(100);
    EXPECT_GT(differing(wide, wxRect(2, 0, 200, 24), background), 0);
    f.caption->SetSize(0, 0, 36, 24);
    const wxBitmap narrow = f.paint(100);
    EXPECT_EQ(differing(narrow, wxRect(0, 0, 36, 24), background), 0);
}

TEST(DockCaption, HeightFitsTheFontAndAtLeastTheButtons)
{
    CaptionFrame f;
    const int text = f.caption->GetTextExtent("!~Mgy").y;
    EXPECT_EQ(f.caption->GetMinSize().y, std::max(16, text + 4));
    EXPECT_EQ(f.caption->GetMaxSize().y, f.caption->GetMinSize().y);
}
