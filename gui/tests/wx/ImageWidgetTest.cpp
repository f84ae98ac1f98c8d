#include "gui/wx/ImageWidget.h"

#include "gui/tests/support/DisplayScaleScope.h"
#include "gui/tests/support/GuiTestWindows.h"
#include "gui/tests/support/IconFixtures.h"
#include "gui/wx/IconSource.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>

using namespace quor::gui::wx;
using quor::test::solidBitmap;

namespace image_widget_test {

void resize(ImageWidget& widget, const wxSize& size)
{
    widget.SetSize(size);
    wxSizeEvent event(size);
    widget.ProcessWindowEvent(event);
}

wxBitmap drawWidget(ImageWidget& widget)
{
    wxBitmap canvas(widget.GetClientSize(), 24);
    wxMemoryDC dc(canvas);
    widget.drawImage(dc);
    dc.SelectObject(wxNullBitmap);
    return canvas;
}

} // namespace image_widget_test

using namespace image_widget_test;

TEST(ImageWidget, NaturalSizeSetsTheMinimumSizeAtTheDisplayScale)
{
    wxFrame frame(nullptr, wxID_ANY, "image");
    const Icon icon = Icon::fromBitmap(solidBitmap(16, 16, *wxRED));
    {
        quor::test::DisplayScaleScope scale(144);
        ImageWidget widget(&frame, icon);
        EXPECT_EQ(widget.GetMinSize(), wxSize(24, 24));
        EXPECT_EQ(widget.GetName(), "quorpanel");
    }
    ImageWidget widget(&frame, icon);
    EXPECT_EQ(widget.GetMinSize(), wxSize(16, 16));
    widget.setIcon(Icon::fromBitmap(solidBitmap(20, 10, *wxBLUE)));
    EXPECT_EQ(widget.GetMinSize(), wxSize(20, 10));
    // An icon without a source shows the background and leaves the minimum size alone.
    widget.setIcon(Icon());
    EXPECT_FALSE(widget.bitmap().IsOk());
    EXPECT_EQ(widget.GetMinSize(), wxSize(20, 10));
}

TEST(ImageWidget, PaintsTheBackgroundAndCentresThePicture)
{
    wxFrame frame(nullptr, wxID_ANY, "image");
    wxImage picture = quor::test::solidImage(6, 6, *wxRED);
    picture.SetAlpha(0, 0, 0); // a transparent corner shows the background
    ImageWidget widget(&frame, Icon::fromBitmap(wxBitmap(picture)));
    widget.SetBackgroundColour(*wxGREEN);
    widget.SetSize(11, 11);
    const wxBitmap drawn = drawWidget(widget);
    // (11 - 6) / 2 = 2: the extra pixel goes to the right and the bottom.
    EXPECT_EQ(quor::test::pixel(drawn, 1, 1), *wxGREEN);
    EXPECT_EQ(quor::test::pixel(drawn, 2, 2), *wxGREEN);
    EXPECT_EQ(quor::test::pixel(drawn, 3, 3), *wxRED);
    EXPECT_EQ(quor::test::pixel(drawn, 7, 7), *wxRED);
    EXPECT_EQ(quor::test::pixel(drawn, 8, 8), *wxGREEN);
    EXPECT_EQ(quor::test::pixel(drawn, 10, 5), *wxGREEN);
}

TEST(ImageWidget, FitModeFollowsEverySizeEventAndNeverTheMinimumSize)
{
    wxFrame frame(nullptr, wxID_ANY, "image");
    ImageWidget widget(&frame, Icon::fromBitmap(solidBitmap(16, 16, *wxRED)));
    widget.setScaleToFit();
    EXPECT_EQ(widget.bitmap().GetSize(), wxSize(16, 16)); // unchanged until the next size event
    resize(widget, wxSize(40, 30));
    EXPECT_EQ(widget.bitmap().GetSize(), wxSize(30, 30));
    EXPECT_EQ(widget.GetMinSize(), wxSize(16, 16));
    resize(widget, wxSize(20, 50));
    EXPECT_EQ(widget.bitmap().GetSize(), wxSize(20, 20));

    // A source that cannot fit itself shows at its natural size instead of failing.
    widget.setIcon(Icon::fromBitmap(solidBitmap(16, 16, *wxRED)).disabled());
    EXPECT_EQ(widget.bitmap().GetSize(), wxSize(16, 16));
}
