#include "gui/wx/DpiScale.h"

#include "gui/tests/support/DisplayScaleScope.h"
#include "gui/tests/support/IconFixtures.h"
#include "gui/wx/IconSource.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>

using namespace quor::gui::wx;
using quor::test::DisplayScaleScope;

TEST(DpiScale, HelpersAtTheCommonDisplayDensities)
{
    struct Case {
        unsigned dpi;
        unsigned percent;
        unsigned border;
        wxSize size; // of (-1, 20)
    };
    const Case cases[] = {
        {96, 100, 5, wxSize(-1, 20)},  {110, 114, 5, wxSize(-1, 22)},  {120, 125, 6, wxSize(-1, 25)},
        {144, 150, 7, wxSize(-1, 30)}, {192, 200, 10, wxSize(-1, 40)},
    };
    wxFrame frame(nullptr, wxID_ANY, "dpi");
    wxBitmap canvas(4, 4);
    wxMemoryDC dc(canvas);
    for (const Case& c : cases) {
        DisplayScaleScope scale(c.dpi);
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(WindowDpi(&frame), c.dpi);
        EXPECT_EQ(DpiScalePercent(&frame), c.percent);
        EXPECT_EQ(DpiScalePercent(nullptr), c.percent);
        EXPECT_EQ(ScaleForDpi(&frame, 5u), c.border);
        EXPECT_EQ(ScaleForDpi(&frame, 5), int(c.border));
        EXPECT_EQ(ScaleForDpi(&frame, -1), -1);
        EXPECT_DOUBLE_EQ(ScaleForDpi(&frame, 2.5), c.percent * 2.5 / 100.0);
        EXPECT_DOUBLE_EQ(UnscaleForDpi(&frame, ScaleForDpi(&frame, 2.5)), 2.5);
        EXPECT_EQ(ScaleSizeForDpi(&frame, wxSize(-1, 20)), c.size);
        EXPECT_EQ(DcScalePercent(dc), c.percent);
        EXPECT_EQ(ScaleSizeForDc(dc, wxSize(8, -1)), wxSize(int(8 * c.percent / 100), -1));
        // Icons are drawn at the length percent where the toolkit does not scale whole windows.
        EXPECT_EQ(IconScalePercent(&frame), c.percent);
    }
    EXPECT_DOUBLE_EQ(UnscaleByPercent(30.0, 150), 20.0);
    EXPECT_DOUBLE_EQ(UnscaleByPercent(30.0, 0), 30.0);
}

TEST(DpiScale, IconsFollowTheContentScaleFactorUpTo400Percent)
{
    wxFrame frame(nullptr, wxID_ANY, "dpi");
    const auto source = std::make_shared<IconSourceScaled>(quor::test::solidBitmap(16, 16, *wxRED), 100);
    for (int factor = 1; factor <= 4; ++factor) {
        // A desktop that scales whole windows: the logical DPI stays 96, lengths stay as written.
        DisplayScaleScope scale(96, factor);
        SCOPED_TRACE(factor);
        EXPECT_EQ(DpiScalePercent(&frame), 100u);
        EXPECT_EQ(ScaleForDpi(&frame, 5u), 5u);
        EXPECT_EQ(IconScalePercent(&frame), unsigned(100 * factor));
        const wxBitmap bitmap = source->bitmap(&frame);
        EXPECT_EQ(bitmap.GetSize(), wxSize(16 * factor, 16 * factor));
        // One bitmap pixel per device pixel: the toolkit draws it at 16 logical pixels.
        EXPECT_DOUBLE_EQ(bitmap.GetScaleFactor(), factor);
        EXPECT_DOUBLE_EQ(bitmap.GetLogicalWidth(), 16.0);
    }
    // At 192 DPI without a content scale the bitmap has twice the pixels and is drawn pixel for pixel.
    DisplayScaleScope scale(192, 1.0);
    const wxBitmap bitmap = source->bitmap(&frame);
    EXPECT_EQ(bitmap.GetSize(), wxSize(32, 32));
    EXPECT_DOUBLE_EQ(bitmap.GetScaleFactor(), 1.0);
}

TEST(DpiScale, TheToolkitScaleOfTheTestDisplayIs96Dpi)
{
    wxFrame frame(nullptr, wxID_ANY, "dpi");
    EXPECT_EQ(WindowDpi(&frame), 96u);
    EXPECT_EQ(ScreenDpi(), 96u);
    EXPECT_EQ(IconScalePercent(&frame), 100u);
    EXPECT_EQ(DefaultBorder(), 5u);
    EXPECT_GT(DefaultTextHeight(), 0);
    wxBitmap canvas(4, 4);
    wxMemoryDC dc(canvas);
    dc.SetFont(*wxNORMAL_FONT);
    EXPECT_GT(TextHeight(dc), 0);
}
