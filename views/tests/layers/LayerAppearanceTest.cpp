// Appearance of layer positions: defaults, fallback colours, the colour adjustments, trace colours, change events
// and the icons drawn for each position, checked by their pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <wx/bitmap.h>
#include <wx/image.h>

#include "core/archive/ArchiveXml.h"
#include "gui/wx/IconSource.h"
#include "views/layers/Layers.h"
#include "views/tests/layers/LayersTestLogs.h"

using namespace zel;
using quor::Rgba8;

namespace {

bool nearColour(const Rgba8& a, const Rgba8& b, int tolerance = 2)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

class ConfigCounter : public quor::GuardedObject, public quor::EventHandler<events::LayerConfigChanged> {
public:
    void handle(const events::LayerConfigChanged&) override { ++count; }
    int count = 0;
};

TEST(LayerAppearance, DefaultsAndFallbackColours)
{
    Layers layers(nullptr);
    EXPECT_EQ(layers.colourMode(0), LayerColourMode::Palette);
    EXPECT_EQ(layers.colourMode(1), LayerColourMode::Fixed);
    EXPECT_EQ(layers.opacity(1), 0.8);
    const LayerAppearance& fifth = layers.appearance(5);
    EXPECT_EQ(fifth.colourMode, LayerColourMode::Fixed);
    EXPECT_EQ(fifth.opacity, 1);
    EXPECT_EQ(fifth.saturation, 1);
    EXPECT_EQ(fifth.value, 1);
    EXPECT_EQ(fifth.hueOffset, 0);
    EXPECT_EQ(fifth.lineWidth, 1);

    // Positions 8 and above take the table from entry (position - 1) mod 28; position 29 is the gap.
    EXPECT_EQ(fallbackLayerColour(8), (Rgba8{165, 42, 42, 255}));
    EXPECT_EQ(fallbackLayerColour(28), (Rgba8{216, 191, 216, 255}));
    EXPECT_EQ(fallbackLayerColour(29), (Rgba8{127, 127, 127, 255}));
    EXPECT_EQ(layers.layerColour(8).value(), (Rgba8{165, 42, 42, 255})) << "Brown";
    EXPECT_EQ(layers.layerColour(29).value(), (Rgba8{0, 0, 0, 255})) << "no colour: opaque black";
    EXPECT_TRUE(layers.layerColour(8).isDefault());
    Layers fresh(nullptr);
    EXPECT_EQ(fresh.colourValue(3, 9, nullptr), (Rgba8{222, 184, 135, 255}))
        << "a trace colour makes the default first";
}

TEST(LayerAppearance, Adjustments)
{
    struct Case {
        const char* what;
        double opacity, saturation, value, hue;
        Rgba8 in;
        Rgba8 out;
    };
    const Case cases[] = {
        {"opacity halves", 0.5, 1, 1, 0, {10, 20, 30, 255}, {10, 20, 30, 127}},
        {"opacity clamps", 2, 1, 1, 0, {10, 20, 30, 200}, {10, 20, 30, 255}},
        {"hue 120 + 300 = 60", 1, 1, 1, 300, {0, 255, 0, 255}, {255, 255, 0, 255}},
        {"hue 10 - 30 = 340", 1, 1, 1, -30, {255, 43, 0, 255}, {255, 0, 85, 255}},
        {"saturation 0.7 x 2 clamps to 1", 1, 2, 1, 0, {255, 77, 77, 255}, {255, 0, 0, 255}},
        {"value halves", 1, 1, 0.5, 0, {200, 100, 0, 255}, {100, 50, 0, 255}},
        {"no factor, no change", 1, 1, 1, 0, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        LayerAppearance appearance;
        appearance.opacity = c.opacity;
        appearance.saturation = c.saturation;
        appearance.value = c.value;
        appearance.hueOffset = c.hue;
        EXPECT_TRUE(nearColour(adjustLayerColour(appearance, c.in), c.out)) << c.what;
    }
}

TEST(LayerAppearance, TraceColoursAndChangeEvents)
{
    Layers layers(nullptr);
    ConfigCounter counter;
    layers.addEventHandler(&counter);

    layers.setColourMode(1, LayerColourMode::Fixed);
    layers.setOpacity(1, 0.8);
    EXPECT_EQ(counter.count, 0) << "current values raise nothing";
    layers.setColourMode(2, LayerColourMode::MainLayer);
    layers.setValue(2, 0.5);
    layers.setValue(0, 0.5);
    EXPECT_EQ(counter.count, 3);

    const Rgba8 given{200, 100, 0, 255};
    EXPECT_EQ(layers.traceColour(given, 0, 0, nullptr), given) << "position 0 keeps the given colour";
    EXPECT_TRUE(nearColour(layers.traceColour(given, 0, 2, nullptr), Rgba8{100, 50, 0, 255}));

    // Fixed mode takes the position's own colour with its adjustments.
    quor::gui::wx::SmartColour red(Rgba8{255, 0, 0, 255});
    layers.setLayerColour(3, &red);
    EXPECT_EQ(counter.count, 4);
    layers.setLayerColour(3, &red);
    EXPECT_EQ(counter.count, 4) << "the same colour again";
    layers.setOpacity(3, 0.5);
    EXPECT_EQ(layers.colourValue(7, 3, nullptr), (Rgba8{255, 0, 0, 127}));
    // A followed colour that changes redraws the icons and tells the subscribers.
    red.setValue(Rgba8{0, 0, 255, 255});
    EXPECT_EQ(counter.count, 6);
    EXPECT_EQ(layers.iconEntry(3).drawnWith, (Rgba8{0, 0, 255, 255}));
}

TEST(LayerAppearance, DetailsRoundTripAndDrawingIntoABitmap)
{
    Layers layers(nullptr);
    quor::gui::wx::SmartColour teal(Rgba8{0, 128, 128, 255});
    layers.setLayerColour(2, &teal);
    layers.setColourMode(2, LayerColourMode::Palette);
    layers.setHueOffset(4, 45);
    quor::ArchiveXml out(quor::Archive::Saving);
    out.beginElement(L"layers");
    layers.serialize(out);
    out.endElement();
    quor::String text;
    out.toString(text);

    Layers read(nullptr);
    quor::ArchiveXml in(quor::Archive::Loading);
    in.fromString(text);
    ASSERT_TRUE(in.beginElement(L"layers"));
    read.serialize(in);
    in.endElement();
    EXPECT_EQ(read.layerColour(2).value(), (Rgba8{0, 128, 128, 255})) << text;
    EXPECT_EQ(read.colourMode(2), LayerColourMode::Palette);
    EXPECT_EQ(read.colourMode(1), LayerColourMode::Fixed);
    EXPECT_EQ(read.opacity(1), 0.8);
    EXPECT_EQ(read.hueOffset(4), 45);
    EXPECT_TRUE(read.layerColour(3).isDefault());

    if (!quor::test::haveGui())
        return;
    // A numbered swatch drawn at (20, 4) of a printed page's bitmap, at 100 %.
    wxImage page(48, 24);
    page.SetRGB(wxRect(0, 0, 48, 24), 255, 255, 255);
    page.InitAlpha();
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 48; ++x)
            page.SetAlpha(x, y, 255);
    wxBitmap bitmap(page, 32);
    drawNumberedSwatch(bitmap, 20, 4, 100, 0, Rgba8{0, 0, 200, 255});
    const wxImage drawn = bitmap.ConvertToImage();
    EXPECT_EQ(drawn.GetRed(5, 5), 255) << "outside the swatch";
    EXPECT_LT(drawn.GetRed(22, 12), 60) << "the outline";
    int blue = 0;
    for (int x = 23; x < 34; ++x)
        blue += drawn.GetBlue(x, 7) > 150 && drawn.GetRed(x, 7) < 60 ? 1 : 0;
    EXPECT_GT(blue, 3) << "the fill";
}

// Reads the icon bitmap of a scale as an image.
wxImage layerIconImage(const quor::gui::wx::Icon& icon, int scale)
{
    return icon.source()->scaled(scale).ConvertToImage();
}

// Counts the pixels of the inner square whose colour is close to the ink.
int inkPixels(const wxImage& image, int inset, unsigned char ink)
{
    int count = 0;
    for (int y = inset; y < image.GetHeight() - inset; ++y) {
        for (int x = inset; x < image.GetWidth() - inset; ++x) {
            if (std::abs(image.GetRed(x, y) - ink) < 40 && std::abs(image.GetGreen(x, y) - ink) < 40 &&
                std::abs(image.GetBlue(x, y) - ink) < 40)
                ++count;
        }
    }
    return count;
}

TEST(LayerAppearance, IconsByPixels)
{
    if (!quor::test::haveGui())
        GTEST_SKIP() << "text is drawn through the toolkit";
    // The numbered icon of position 0 at 150 %: 24 x 24, 3 pixels of transparent margin, the outline next.
    const wxImage image = drawLayerSwatchBitmap(150, 0, Rgba8{0, 0, 128, 255}, true).ConvertToImage();
    ASSERT_EQ(image.GetWidth(), 24);
    ASSERT_TRUE(image.HasAlpha());
    EXPECT_EQ(image.GetAlpha(1, 12), 0);
    EXPECT_EQ(image.GetAlpha(2, 12), 0);
    EXPECT_GT(image.GetAlpha(3, 12), 200);
    EXPECT_LT(image.GetRed(3, 12), 40) << "the black outline";
    EXPECT_EQ(image.GetAlpha(12, 12), 255);

    // Digits: white on a dark colour (luminance 127 or less), black on a light one.
    const struct {
        Rgba8 colour;
        unsigned char ink;
    } swatches[] = {{{0, 0, 128, 255}, 255}, {{0, 170, 0, 255}, 255}, {{0, 220, 0, 255}, 0}, {{255, 255, 0, 255}, 0}};
    for (const auto& s : swatches) {
        for (int scale : {100, 200, 400}) {
            const wxImage numbered = drawLayerSwatchBitmap(scale, 4, s.colour, true).ConvertToImage();
            const wxImage plain = drawLayerSwatchBitmap(scale, 4, s.colour, false).ConvertToImage();
            const int inset = 3 * scale / 100 + 1;
            EXPECT_GT(inkPixels(numbered, inset, s.ink), inkPixels(plain, inset, s.ink) + scale / 50)
                << int(s.colour.green) << " at " << scale;
            // The swatch's middle keeps the colour somewhere beside the digit.
            EXPECT_EQ(plain.GetRed(plain.GetWidth() / 2, plain.GetHeight() / 2), s.colour.red);
        }
    }

    // The icons of a position hold the six scales; the default icon shows position 0 in white.
    Layers layers(nullptr);
    const LayerIconEntry& entry = layers.iconEntry(2);
    EXPECT_EQ(layerIconImage(entry.numbered, 300).GetWidth(), 48);
    EXPECT_EQ(layerIconImage(entry.swatch, 125).GetWidth(), 20);
    EXPECT_EQ(layerIconImage(defaultLayerIcon(), 100).GetRed(8, 3), 255);

    // A picture of the swatches to look at.
    wxImage sheet(8 * 66, 66);
    sheet.SetRGB(wxRect(0, 0, sheet.GetWidth(), sheet.GetHeight()), 230, 230, 230);
    for (size_t p = 0; p < 8; ++p) {
        const wxImage icon = drawLayerSwatchBitmap(400, p, fallbackLayerColour(p + 2), true).ConvertToImage();
        for (int y = 0; y < icon.GetHeight(); ++y) {
            for (int x = 0; x < icon.GetWidth(); ++x) {
                const int a = icon.GetAlpha(x, y);
                const auto blend = [a](int c, int bg) {
                    return static_cast<unsigned char>((c * a + bg * (255 - a)) / 255);
                };
                sheet.SetRGB(static_cast<int>(p) * 66 + 1 + x, 1 + y, blend(icon.GetRed(x, y), 230),
                             blend(icon.GetGreen(x, y), 230), blend(icon.GetBlue(x, y), 230));
            }
        }
    }
    std::filesystem::create_directories("/work/shots");
    sheet.SaveFile("/work/shots/l20-layer-icons.png", wxBITMAP_TYPE_PNG);
}

} // namespace
