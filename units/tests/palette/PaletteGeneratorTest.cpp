#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "core/models/ModelSelection.h"
#include "core/objects/RCPtr.h"
#include "units/colour/ColourText.h"
#include "units/palette/Palette.h"
#include "units/palette/PaletteGenerator.h"
#include "units/tests/support/PaletteTestSupport.h"

using namespace quor;
using namespace quor::gui::wx;
using zel::ColourRestrictions;
using zel::Palette;
using zel::PaletteGenerator;
using zel::PaletteGeneratorSettings;
using zel::PaletteVariance;

namespace {

RCPtr<Palette> makePalette(uint64_t channels, uint64_t layers)
{
    RCPtr<Palette> palette(new Palette());
    palette->setChannelCount(channels);
    palette->setLayerCount(layers);
    return palette;
}

std::vector<Rgba8> cellValues(Palette& palette)
{
    std::vector<Rgba8> values;
    for (uint64_t c = 0; c < palette.channelCount(); ++c)
        for (uint64_t l = 0; l < palette.layerCount(); ++l)
            values.push_back(palette.colourValue(c, l));
    return values;
}

using quor::test::cellPaths;

PaletteGeneratorSettings sequentialSettings(const Rgba8& background)
{
    PaletteGeneratorSettings settings;
    settings.seed = 4711;
    settings.brightness.sequential = 1;
    settings.hue.sequential = 1;
    settings.background = background;
    return settings;
}

const Rgba8 kWhite(255, 255, 255, 255);

} // namespace

TEST(PaletteGeneratorNoise, KnownValuesRangeAndSeeds)
{
    EXPECT_EQ(zel::paletteNoise(0), 1376312589);
    EXPECT_EQ(zel::paletteNoise(1), 854329141);
    for (int32_t k : {-1, 2, 1000, 99999, INT_MAX, INT_MIN}) {
        const int32_t noise = zel::paletteNoise(k);
        EXPECT_GE(noise, 0) << k;
        EXPECT_EQ(noise, zel::paletteNoise(k)) << k;
    }
    for (int i = 0; i < 20; ++i)
        EXPECT_LT(zel::newPaletteSeed(), 100000u);
}

TEST(PaletteGeneratorVariance, WrapIntoRange)
{
    struct Row {
        uint32_t minimum, maximum, value, expected;
    };
    const Row rows[] = {
        {80, 210, 191, 191},
        {80, 210, 80, 80},
        {80, 210, 209, 209},
        {80, 210, 210, 80},
        {80, 210, 229, 99}, // one step above the top comes back in at the bottom
        // Just below the minimum wraps through 2^32, not to the top of the range.
        {80, 210, 61, 187},
        {80, 210, 77, 203},
        {0, 360, 396, 36},
        {0, 360, 0, 0},
        {150, 150, 7, 150},
        {0, 720, 719, 719},
        {5, 6, 1000, 5},
    };
    for (const Row& row : rows) {
        const PaletteVariance range{row.minimum, row.maximum, 1, 0};
        EXPECT_EQ(range.wrap(row.value), row.expected) << row.minimum << ".." << row.maximum << " " << row.value;
    }
    try {
        PaletteVariance{11, 10, 1, 0}.wrap(10);
        FAIL() << "no error";
    } catch (const std::domain_error& error) {
        EXPECT_STREQ(error.what(), "Invalid variance range");
    }
}

TEST(PaletteGeneratorColour, HueToRgb)
{
    struct Row {
        float hue;
        Rgba8 expected;
    };
    const Row rows[] = {
        {0, {255, 0, 0, 255}},
        {60, {255, 255, 0, 255}},
        {90, {127, 255, 0, 255}},
        {120, {0, 255, 0, 255}},
        {180, {0, 255, 255, 255}},
        {240, {0, 0, 255, 255}},
        {300, {255, 0, 255, 255}},
        {330, {255, 0, 127, 255}},
        {359, {255, 0, 4, 255}},
        // 360 and above: the sixth sector's form with the fraction of their own sector.
        {360, {255, 0, 255, 255}},
        {390, {255, 0, 127, 255}},
        {719, {255, 0, 4, 255}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(hexColourText(zel::hsvToRgb(row.hue, 1.0f, 1.0f)), hexColourText(row.expected)) << row.hue;
    EXPECT_EQ(zel::hsvToRgb(123, 0.0f, 0.5f), Rgba8(127, 127, 127, 255));
}

TEST(PaletteGeneratorColour, ChannelModes)
{
    struct Row {
        ColourRestrictions::Mode mode;
        Rgba8 expected;
    };
    const Rgba8 input(200, 100, 50, 77);
    const Row rows[] = {
        {ColourRestrictions::All, {200, 100, 50, 77}},
        {ColourRestrictions::RedEqualsGreen, {150, 150, 50, 77}},
        {ColourRestrictions::GreenEqualsBlue, {200, 75, 75, 77}},
        {ColourRestrictions::RedEqualsBlue, {125, 100, 125, 77}},
        // Green takes no part: ((200 + 50) / 2 + 50) / 2.
        {ColourRestrictions::Grayscale, {87, 87, 87, 77}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(hexColourText(ColourRestrictions::apply(row.mode, input)), hexColourText(row.expected)) << row.mode;
    // Sums above 255 are halved without overflow.
    EXPECT_EQ(ColourRestrictions::apply(ColourRestrictions::RedEqualsGreen, kWhite), kWhite);
}

TEST(PaletteGeneratorColour, BrightnessFit)
{
    struct Row {
        Rgba8 input;
        uint32_t target;
        Rgba8 expected;
    };
    const Row rows[] = {
        {{128, 128, 128, 255}, 128, {128, 128, 128, 255}},
        // Darkening truncates x - x d / 256 as a whole: 255 - 154.4 gives 100, not 101.
        {{255, 255, 255, 255}, 100, {100, 100, 100, 255}},
        // Lightening approaches from below and stops one short after 16 tries.
        {{0, 0, 0, 255}, 100, {99, 99, 99, 255}},
        {{255, 0, 0, 255}, 100, {255, 33, 33, 255}},
        // Darkening raises alpha towards opaque.
        {{255, 255, 255, 0}, 100, {100, 100, 100, 154}},
        // Targets above 255 saturate instead of wrapping the bytes.
        {{0, 0, 0, 255}, 300, {255, 255, 255, 255}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(hexColourText(zel::fitPaletteBrightness(row.input, row.target)), hexColourText(row.expected))
            << hexColourText(row.input) << " to " << row.target;
    }
}

TEST(PaletteGenerator, BrightnessRunsAwayFromTheBackground)
{
    struct Row {
        const char* name;
        Rgba8 background;
        std::vector<uint32_t> brightness;
    };
    const Row rows[] = {
        {"black", opaqueBlack, {191, 172, 153, 134, 115, 96, 203, 184, 165, 146}},
        {"white", kWhite, {99, 118, 137, 156, 175, 194, 83, 102, 121, 140}},
    };
    for (const Row& row : rows) {
        RCPtr<Palette> palette = makePalette(10, 1);
        PaletteGenerator generator(sequentialSettings(row.background));
        generator.generate(*palette);
        EXPECT_EQ(generator.brightnessList(), row.brightness) << row.name;
        const std::vector<uint32_t>& hues = generator.hueList();
        ASSERT_EQ(hues.size(), 10u) << row.name;
        for (size_t i = 1; i < hues.size(); ++i)
            EXPECT_EQ((hues[i] + 360 - hues[i - 1]) % 360, 36u) << row.name << " " << i;
        for (uint64_t c = 0; c < 10; ++c) {
            // Saturated colours are lightened towards the target from below and may stop a little short.
            const int luma = static_cast<int>(zel::paletteLuma(palette->colourValue(c, 0)));
            EXPECT_LE(std::abs(static_cast<int>(row.brightness[c]) - luma), 3) << row.name << " " << c;
            EXPECT_EQ(palette->colour(c, 0).source(), nullptr) << row.name << " " << c;
        }
    }
}

TEST(PaletteGenerator, KnownColoursOnBlack)
{
    // Unshuffled lists on a black background: the first hue is 36 past Noise(Noise(seed)) x 360 / (2^31 - 1),
    // the brightness targets 191, 172, 153 (worked out by hand from the algorithm).
    struct Row {
        uint32_t seed;
        std::vector<uint32_t> firstHues;
        std::vector<String> colours;
    };
    const Row rows[] = {
        {0, {79, 115, 151}, {L"#A5F300", L"#39FF27", L"#00EE79"}},
        {4711, {9, 45, 81}, {L"#FFA493", L"#EAAF00", L"#7EC500"}},
    };
    for (const Row& row : rows) {
        PaletteGeneratorSettings settings = sequentialSettings(opaqueBlack);
        settings.seed = row.seed;
        RCPtr<Palette> palette = makePalette(10, 1);
        PaletteGenerator generator(settings);
        generator.generate(*palette);
        for (size_t c = 0; c < row.colours.size(); ++c) {
            EXPECT_EQ(generator.hueList()[c], row.firstHues[c]) << row.seed << " " << c;
            EXPECT_EQ(hexColourText(palette->colourValue(c, 0)), row.colours[c]) << row.seed << " " << c;
        }
    }
}

TEST(PaletteGenerator, SameSettingsSameColoursAndModesKeepTargets)
{
    PaletteGeneratorSettings settings;
    settings.seed = 123;
    RCPtr<Palette> first = makePalette(10, 3);
    RCPtr<Palette> second = makePalette(10, 3);
    PaletteGenerator a(settings);
    a.generate(*first);
    PaletteGenerator b(settings);
    b.generate(*second);
    EXPECT_EQ(cellValues(*first), cellValues(*second));

    // The lists grow by one channel count per layer and are shuffled as a whole.
    ASSERT_EQ(a.brightnessList().size(), 30u);
    PaletteGeneratorSettings ordered = settings;
    ordered.brightness.sequential = ordered.hue.sequential = 1;
    PaletteGenerator sequential(ordered);
    RCPtr<Palette> third = makePalette(10, 3);
    sequential.generate(*third);
    std::vector<uint32_t> shuffled = a.brightnessList();
    std::vector<uint32_t> plain = sequential.brightnessList();
    EXPECT_NE(shuffled, plain);
    std::sort(shuffled.begin(), shuffled.end());
    std::sort(plain.begin(), plain.end());
    EXPECT_EQ(shuffled, plain);

    settings.mode = ColourRestrictions::Grayscale;
    PaletteGenerator gray(settings);
    gray.generate(*second);
    EXPECT_NE(cellValues(*first), cellValues(*second));
    EXPECT_EQ(gray.hueList(), a.hueList());
    EXPECT_EQ(gray.brightnessList(), a.brightnessList());
    for (const Rgba8& value : cellValues(*second)) {
        EXPECT_EQ(value.red, value.green) << hexColourText(value);
        EXPECT_EQ(value.green, value.blue) << hexColourText(value);
    }

    settings.seed = 124;
    settings.mode = ColourRestrictions::All;
    PaletteGenerator(settings).generate(*second);
    EXPECT_NE(cellValues(*first), cellValues(*second));
}

TEST(PaletteGenerator, SequentialRangesRepeatTheFirstLayer)
{
    RCPtr<Palette> palette = makePalette(10, 3);
    PaletteGenerator(sequentialSettings(opaqueBlack)).generate(*palette);
    for (uint64_t c = 0; c < 10; ++c) {
        EXPECT_EQ(palette->colourValue(c, 1), palette->colourValue(c, 0)) << c;
        EXPECT_EQ(palette->colourValue(c, 2), palette->colourValue(c, 0)) << c;
    }
    // Shuffled lists give the layers different colours.
    PaletteGeneratorSettings settings;
    PaletteGenerator(settings).generate(*palette);
    int same = 0;
    for (uint64_t c = 0; c < 10; ++c)
        same += palette->colourValue(c, 1) == palette->colourValue(c, 0);
    EXPECT_LT(same, 10);
}

TEST(PaletteGenerator, OneBrightnessForAll)
{
    PaletteGeneratorSettings settings;
    settings.brightness = PaletteVariance{150, 150, 19, 0};
    RCPtr<Palette> palette = makePalette(12, 2);
    PaletteGenerator generator(settings);
    generator.generate(*palette);
    EXPECT_EQ(generator.brightnessList(), std::vector<uint32_t>(24, 150));
    for (const Rgba8& value : cellValues(*palette)) {
        const uint32_t luma = zel::paletteLuma(value);
        EXPECT_TRUE(luma == 150 || luma == 149) << hexColourText(value);
    }
}

TEST(PaletteGenerator, CellNoticesAndEmptyPalettes)
{
    RCPtr<Palette> palette = makePalette(4, 2);
    int cells = 0;
    int whole = 0;
    SignalConnection connection = palette->changed.connect(
        [&](const ModelSelection& selection, Model*) { ++(selection.at(0).isValid() ? cells : whole); });
    PaletteGenerator(PaletteGeneratorSettings()).generate(*palette);
    connection.disconnect();
    // One notice per cell set; each new value is also heard as a change of the whole model.
    EXPECT_EQ(cells, 8);
    EXPECT_EQ(whole, 8);

    // No slots: nothing to make, nothing fails.
    palette->setChannelCount(0);
    PaletteGenerator empty(PaletteGeneratorSettings{});
    EXPECT_NO_THROW(empty.generate(*palette));
    EXPECT_TRUE(empty.brightnessList().empty());
}

TEST(PaletteGenerator, ErrorsStopTheRun)
{
    struct Row {
        const char* name;
        Rgba8 background;
        uint32_t tolerance;
        PaletteVariance brightness;
        PaletteVariance hue;
        const char* message;
    };
    const PaletteVariance brightness{80, 210, 19, 0};
    const PaletteVariance hue{0, 360, 36, 0};
    const Row rows[] = {
        {"black, no tolerance", opaqueBlack, 0, brightness, hue, "Invalid background brightness tolerance value"},
        {"white, no tolerance", kWhite, 0, brightness, hue, "Invalid background brightness tolerance value"},
        {"brightness upside down", opaqueBlack, 32, {210, 80, 19, 0}, hue, "Invalid variance range"},
        {"hue upside down", opaqueBlack, 32, brightness, {360, 0, 36, 0}, "Invalid variance range"},
    };
    for (const Row& row : rows) {
        RCPtr<Palette> palette = makePalette(10, 3);
        const std::vector<String> before = cellPaths(*palette);
        PaletteGeneratorSettings settings;
        settings.background = row.background;
        settings.tolerance = row.tolerance;
        settings.brightness = row.brightness;
        settings.hue = row.hue;
        try {
            PaletteGenerator(settings).generate(*palette);
            ADD_FAILURE() << row.name << ": no error";
        } catch (const std::domain_error& error) {
            EXPECT_STREQ(error.what(), row.message) << row.name;
        }
        // Both fail while the first layer is prepared, before any cell is set.
        EXPECT_EQ(cellPaths(*palette), before) << row.name;
    }
    // A huge tolerance cannot wrap the band's upper end.
    PaletteGeneratorSettings wide;
    wide.tolerance = UINT32_MAX;
    RCPtr<Palette> palette = makePalette(3, 1);
    EXPECT_NO_THROW(PaletteGenerator(wide).generate(*palette));
}
