#include "gui/wx/IconVariants.h"

#include "core/diag/Exception.h"
#include "gui/tests/support/DisplayScaleScope.h"
#include "gui/tests/support/IconFixtures.h"
#include "gui/tests/support/ThemeScope.h"

#include <gtest/gtest.h>

#include <tuple>

#include <wx/frame.h>
#include <wx/settings.h>

using namespace quor::gui::wx;
using quor::test::pixelWithAlpha;
using quor::test::solidBitmap;

namespace icon_variants_test {

// A transparent square with one opaque green pixel in the middle.
wxBitmap dotBitmap(int size)
{
    wxImage image = quor::test::solidImage(size, size, wxColour(0, 0, 0, 0));
    image.SetRGB(size / 2, size / 2, 0, 255, 0);
    image.SetAlpha(size / 2, size / 2, 255);
    return wxBitmap(image);
}

std::shared_ptr<IconSource> scaledSource(const wxBitmap& bitmap)
{
    return std::make_shared<IconSourceScaled>(bitmap, 100);
}

} // namespace icon_variants_test

using namespace icon_variants_test;

TEST(IconVariants, InvertLightnessKeepsHueSaturationAndAlpha)
{
    struct Case {
        wxColour in;
        wxColour out;
    };
    const Case cases[] = {
        {wxColour(0, 0, 0), wxColour(255, 255, 255)},
        {wxColour(255, 255, 255), wxColour(0, 0, 0)},
        {wxColour(255, 0, 0), wxColour(255, 0, 0)},
        {wxColour(64, 64, 64), wxColour(191, 191, 191)},
        {wxColour(128, 128, 128), wxColour(126, 126, 126)},
        {wxColour(0, 0, 128), wxColour(127, 127, 255)},
        {wxColour(10, 20, 30, 77), wxColour(225, 235, 245, 77)},
    };
    for (const Case& c : cases) {
        const wxBitmap inverted = InvertLightness(solidBitmap(2, 2, c.in));
        EXPECT_EQ(pixelWithAlpha(inverted, 1, 1), c.out) << c.in.GetAsString(wxC2S_HTML_SYNTAX);
    }
    wxBitmap scaled = solidBitmap(2, 2, *wxRED);
    scaled.SetScaleFactor(1.5);
    EXPECT_DOUBLE_EQ(InvertLightness(scaled).GetScaleFactor(), 1.5);
    EXPECT_FALSE(InvertLightness(wxBitmap()).IsOk());
}

TEST(IconVariants, ColourizeReplacesTheColourAndKeepsTransparency)
{
    const wxBitmap opaque = solidBitmap(2, 2, *wxBLUE, false);
    EXPECT_TRUE(Colourize(opaque, *wxRED).IsSameAs(opaque));
    const wxBitmap tinted = Colourize(solidBitmap(2, 2, wxColour(0, 0, 0, 128)), *wxRED);
    EXPECT_EQ(pixelWithAlpha(tinted, 0, 0), wxColour(255, 0, 0, 128));
    EXPECT_FALSE(Colourize(wxBitmap(), *wxRED).IsOk());
}

TEST(IconVariants, FadeHalvesTheOpacityAndKeepsTheColour)
{
    struct Case {
        wxColour in;
        bool alpha;
        wxColour out;
    };
    const Case cases[] = {
        {wxColour(200, 100, 0, 255), true, wxColour(200, 99, 0, 126)},
        {wxColour(255, 255, 255, 128), true, wxColour(255, 255, 255, 63)},
        {wxColour(10, 20, 30, 0), true, wxColour(0, 0, 0, 0)},
        {wxColour(0, 0, 255), false, wxColour(0, 0, 255, 126)},
    };
    for (const Case& c : cases) {
        wxBitmap input = solidBitmap(2, 2, c.in, c.alpha);
        input.SetScaleFactor(2.0);
        const wxBitmap faded = fadeBitmap(input);
        EXPECT_EQ(pixelWithAlpha(faded, 1, 1), c.out) << c.in.GetAsString(wxC2S_HTML_SYNTAX);
        EXPECT_DOUBLE_EQ(faded.GetScaleFactor(), 2.0);
    }
    EXPECT_FALSE(fadeBitmap(wxBitmap()).IsOk());

    // Pixels that a mask hides end fully transparent and black.
    wxImage masked = quor::test::solidImage(2, 1, *wxRED, false);
    masked.SetRGB(0, 0, 1, 2, 3);
    masked.SetMaskColour(1, 2, 3);
    const wxBitmap fadedMask = fadeBitmap(wxBitmap(masked));
    EXPECT_EQ(pixelWithAlpha(fadedMask, 0, 0), wxColour(0, 0, 0, 0));
    EXPECT_EQ(pixelWithAlpha(fadedMask, 1, 0), wxColour(255, 0, 0, 126));

    // Only the part of the rectangle inside the image changes.
    wxImage row = quor::test::solidImage(4, 1, *wxRED);
    scalePixels(row, wxRect(2, -5, 10, 10), 0);
    EXPECT_EQ(row.GetAlpha(1, 0), 255);
    EXPECT_EQ(row.GetRed(1, 0), 255);
    EXPECT_EQ(row.GetAlpha(3, 0), 0);
    EXPECT_EQ(row.GetRed(3, 0), 0);
}

TEST(IconVariants, BackgroundFillsAndFramesAtTheScale)
{
    const auto inner = scaledSource(dotBitmap(8));
    IconSourceBackground framed(inner, *wxRED, *wxBLUE, 1);

    const wxBitmap at100 = framed.scaled(100);
    EXPECT_EQ(pixelWithAlpha(at100, 0, 0), *wxBLUE);
    EXPECT_EQ(pixelWithAlpha(at100, 7, 3), *wxBLUE);
    EXPECT_EQ(pixelWithAlpha(at100, 2, 2), *wxRED);
    EXPECT_EQ(pixelWithAlpha(at100, 4, 4), *wxGREEN); // the inner icon on top

    // At 200 % the frame is 2 pixels: the filled and framed rectangle lies one pixel inside the edge.
    const wxBitmap at200 = framed.scaled(200);
    ASSERT_EQ(at200.GetSize(), wxSize(16, 16));
    EXPECT_EQ(pixelWithAlpha(at200, 0, 0).Alpha(), 0);
    EXPECT_EQ(pixelWithAlpha(at200, 15, 7).Alpha(), 0);
    EXPECT_EQ(pixelWithAlpha(at200, 1, 1), *wxBLUE);
    EXPECT_EQ(pixelWithAlpha(at200, 14, 7), *wxBLUE);
    EXPECT_EQ(pixelWithAlpha(at200, 3, 3), *wxRED);

    IconSourceBackground plain(inner, *wxRED, *wxRED, 0);
    EXPECT_EQ(pixelWithAlpha(plain.scaled(100), 0, 0), *wxRED);
    EXPECT_TRUE(framed.equals(IconSourceBackground(inner, *wxRED, *wxBLUE, 1)));
    EXPECT_FALSE(framed.equals(IconSourceBackground(inner, *wxRED, *wxBLUE, 2)));
    EXPECT_FALSE(framed.equals(plain));
}

TEST(IconVariants, LayeredDrawsTheOverlayAtTheScaledOffset)
{
    IconSourceLayered layered(scaledSource(solidBitmap(16, 16, *wxWHITE, false)),
                              scaledSource(solidBitmap(4, 4, *wxGREEN)), 4, 4);
    const wxBitmap at150 = layered.scaled(150);
    ASSERT_EQ(at150.GetSize(), wxSize(24, 24));
    EXPECT_DOUBLE_EQ(at150.GetScaleFactor(), 1.5);
    // The overlay, 6 pixels at 150 %, covers (6, 6) to (11, 11).
    for (const auto& [x, y, colour] : {std::tuple{6, 6, *wxGREEN}, std::tuple{11, 11, *wxGREEN},
                                       std::tuple{5, 5, *wxWHITE}, std::tuple{12, 12, *wxWHITE}})
        EXPECT_EQ(pixelWithAlpha(at150, x, y), colour) << x << "," << y;
    EXPECT_EQ(layered.maxScalePercent(), 100);
}

TEST(IconVariants, AutoThemeInvertsInTheDarkThemeWithOneKeptDarkSource)
{
    const auto light = scaledSource(solidBitmap(8, 8, wxColour(64, 64, 64)));
    IconSourceAutoTheme automatic(light);
    {
        quor::test::ThemeScope theme(0);
        EXPECT_TRUE(automatic.scaled(100).IsSameAs(light->scaled(100)));
        EXPECT_FALSE(automatic.darkSource());
    }
    std::shared_ptr<IconSource> dark;
    {
        quor::test::ThemeScope theme(1);
        EXPECT_EQ(pixelWithAlpha(automatic.scaled(100), 1, 1), wxColour(191, 191, 191));
        dark = automatic.darkSource();
        ASSERT_TRUE(dark);
        automatic.scaled(200);
        EXPECT_EQ(automatic.darkSource(), dark);
    }
    quor::test::ThemeScope theme(0);
    EXPECT_TRUE(automatic.scaled(100).IsSameAs(light->scaled(100)));
    EXPECT_TRUE(automatic.equals(IconSourceAutoTheme(light)));
}

TEST(IconVariants, FadedKeepsOneBitmapPerInnerPictureAndFollowsTheTheme)
{
    const auto light = scaledSource(solidBitmap(8, 8, wxColour(64, 64, 64)));
    const Icon faded = fadedIcon(Icon(std::make_shared<IconSourceAutoTheme>(light)));
    ASSERT_TRUE(faded.source());
    wxBitmap lightFaded;
    {
        quor::test::ThemeScope theme(0);
        lightFaded = faded.source()->scaled(100);
        EXPECT_EQ(pixelWithAlpha(lightFaded, 1, 1), pixelWithAlpha(fadeBitmap(light->scaled(100)), 1, 1));
        EXPECT_TRUE(faded.source()->scaled(100).IsSameAs(lightFaded));
    }
    {
        // The inner source hands out its dark picture now: the kept faded bitmap is not shown again.
        quor::test::ThemeScope theme(1);
        const wxBitmap dark = faded.source()->scaled(100);
        EXPECT_FALSE(dark.IsSameAs(lightFaded));
        EXPECT_EQ(pixelWithAlpha(dark, 1, 1), pixelWithAlpha(fadeBitmap(InvertLightness(light->scaled(100))), 1, 1));
        EXPECT_EQ(pixelWithAlpha(dark, 1, 1).Alpha(), 126);
    }
    const Icon fitted = fadedIcon(Icon::fromBitmap(solidBitmap(8, 8, *wxRED)));
    EXPECT_EQ(pixelWithAlpha(fitted.source()->scaledInside(wxSize(8, 8)), 1, 1), wxColour(255, 0, 0, 126));
    EXPECT_TRUE(fadedIcon(Icon()).isEmpty());
    EXPECT_FALSE(faded.source()->equals(IconSourceFaded(light)));
    EXPECT_TRUE(IconSourceFaded(light).equals(IconSourceFaded(light)));
}

TEST(IconVariants, DerivedSourcesDoNotFitIntoSizes)
{
    const auto inner = scaledSource(solidBitmap(8, 8, *wxRED));
    const std::pair<std::shared_ptr<IconSource>, const char*> cases[] = {
        {std::make_shared<IconSourceBackground>(inner, *wxRED, *wxRED, 0), "IconSourceBackground"},
        {std::make_shared<IconSourceLayered>(inner, inner), "IconSourceLayered"},
        {std::make_shared<IconSourceInvertLightness>(inner), "IconSourceInvertLightness"},
        {std::make_shared<IconSourceColourized>(inner, *wxRED), "IconSourceColourized"},
    };
    for (const auto& [source, name] : cases) {
        try {
            source->scaledInside(wxSize(8, 8));
            ADD_FAILURE() << name;
        } catch (const quor::Exception& e) {
            EXPECT_EQ(e.message(), quor::String(name) + L"::scaledInside not implemented");
        }
    }
}

TEST(Icon, VariantsShareTheSourceAndPaintTheirColours)
{
    quor::test::ThemeScope theme(1);
    const Icon icon = Icon::fromBitmap(solidBitmap(4, 4, wxColour(0, 0, 0, 128)));
    const Icon greyed = icon.disabled();
    EXPECT_TRUE(greyed.name().empty());
    const wxColour grey = quor::builtinColour(wxSYS_COLOUR_GRAYTEXT);
    EXPECT_EQ(pixelWithAlpha(greyed.source()->scaled(100), 1, 1), wxColour(grey.Red(), grey.Green(), grey.Blue(), 128));
    EXPECT_TRUE(Icon().disabled().isEmpty());

    // Dark window background (45, 45, 48) a tenth of the way to the dark window text (241, 241, 241).
    const Icon shaded = Icon::fromBitmap(dotBitmap(4)).withShadedBackground();
    EXPECT_EQ(pixelWithAlpha(shaded.source()->scaled(100), 0, 0), wxColour(64, 64, 67));

    const Icon badge = icon.withOverlay(Icon::fromBitmap(dotBitmap(4)));
    EXPECT_EQ(pixelWithAlpha(badge.source()->scaled(100), 2, 2), *wxGREEN);
    EXPECT_EQ(pixelWithAlpha(icon.colourized(*wxBLUE).source()->scaled(100), 0, 0), wxColour(0, 0, 255, 128));
    EXPECT_EQ(pixelWithAlpha(icon.withBackground(*wxWHITE).source()->scaled(100), 0, 0).Alpha(), 255);
}

TEST(TintedIcon, KeepsOneBitmapPerScaleUntilTheColourChanges)
{
    wxFrame frame(nullptr, wxID_ANY, "tint");
    TintedIcon tinted(Icon::fromBitmap(solidBitmap(8, 8, *wxBLACK)), *wxRED);
    const wxBitmap first = tinted.bitmap(&frame);
    EXPECT_EQ(pixelWithAlpha(first, 1, 1), *wxRED);
    EXPECT_TRUE(tinted.bitmap(&frame).IsSameAs(first));
    tinted.setColour(*wxRED);
    EXPECT_TRUE(tinted.bitmap(&frame).IsSameAs(first));
    tinted.setColour(*wxBLUE);
    EXPECT_EQ(pixelWithAlpha(tinted.bitmap(&frame), 1, 1), *wxBLUE);
    {
        quor::test::DisplayScaleScope scale(192);
        EXPECT_EQ(tinted.bitmap(&frame).GetSize(), wxSize(16, 16));
    }
    EXPECT_EQ(tinted.bitmapAt(150).GetSize(), wxSize(12, 12));
}
