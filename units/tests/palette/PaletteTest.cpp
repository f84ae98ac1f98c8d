#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "units/colour/ColourGroup.h"
#include "units/colour/ColourText.h"
#include "units/palette/Palette.h"
#include "units/tests/support/ThemeTestSupport.h"
#include "units/tests/support/PaletteTestSupport.h"

using namespace quor;
using namespace quor::gui::wx;
using zel::Palette;

namespace {

String hex(const Rgba8& value)
{
    return hexColourText(value);
}

String pathOf(const SmartColour& colour)
{
    String text;
    colour.path(text);
    return text;
}

using quor::test::makePalette;

// Counts the palette's change notices: whole-model ones (empty selection) and the others.
struct ChangeCounter {
    explicit ChangeCounter(Palette& palette)
        : connection(palette.changed.connect(
              [this](const ModelSelection& selection, Model*) { ++(selection.at(0).isValid() ? cells : whole); }))
    {
    }
    ~ChangeCounter() { connection.disconnect(); }
    int whole = 0;
    int cells = 0;
    SignalConnection connection;
};

std::vector<String> cellTexts(Palette& palette)
{
    std::vector<String> texts;
    for (uint64_t c = 0; c < palette.channelCount(); ++c)
        for (uint64_t l = 0; l < palette.layerCount(); ++l)
            texts.push_back(pathOf(palette.colour(c, l)));
    return texts;
}

} // namespace

// Needs a process in which no theme has published Palette01 yet: it runs in a child process of its own.
TEST(PaletteDeathTest, DefaultsWithoutPreferenceColoursUseTheLightList)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool ok = ColourGroupPreferences::instance().find(L"Palette01") == nullptr;
            {
                RCPtr<Palette> palette = makePalette();
                ok = ok && palette->channelCount() == 10 && palette->layerCount() == 3;
                ok = ok && hex(palette->colourValue(0, 0)) == L"#3366CC";
                ok = ok && hex(palette->colourValue(0, 1)) == L"#FFCC66";
                ok = ok && hex(palette->colourValue(0, 2)) == L"#99CCCC";
                ok = ok && hex(palette->colourValue(9, 2)) == L"#CCCC33";
                ok = ok && &palette->colour(12, 4) == &palette->colour(2, 1);
                ok = ok && palette->colour(0, 0).source() == nullptr && palette->colour(0, 0).isDefault();
            }
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Palette, DefaultCellsFollowThePreferencePaletteColours)
{
    ThemeColourSettings& dark = *test::sharedThemes().dark;
    RCPtr<Palette> palette = makePalette();
    EXPECT_EQ(pathOf(palette->colour(0, 0)), String(L"Preferences/Palette01"));
    EXPECT_EQ(pathOf(palette->colour(0, 1)), String(L"Preferences/Palette11"));
    EXPECT_EQ(pathOf(palette->colour(1, 2)), String(L"Preferences/Palette22"));
    EXPECT_EQ(pathOf(palette->colour(9, 2)), String(L"Preferences/Palette30"));
    EXPECT_TRUE(palette->colour(9, 2).isDefault());

    ChangeCounter counter(*palette);
    dark.palette[0].setValue(Rgba8(7, 7, 7, 255));
    EXPECT_EQ(hex(palette->colourValue(0, 0)), String(L"#070707"));
    EXPECT_EQ(counter.whole, 1);
    EXPECT_EQ(counter.cells, 0);
    dark.palette[0].resetToDefault();
    EXPECT_EQ(hex(palette->colourValue(0, 0)), hex(zel::defaultPaletteColoursDark()[0]));
}

TEST(Palette, CountsKeepHiddenCellsAndFillNewOnes)
{
    RCPtr<Palette> palette = makePalette();
    palette->setChannelCount(20);
    ASSERT_EQ(palette->rowCount(ModelIndex()), 20);
    for (int c = 0; c < 20; ++c)
        palette->setColour(c, 1, SmartColour(Rgba8(static_cast<unsigned char>(c), 1, 2, 255)));
    const std::vector<String> before = cellTexts(*palette);

    palette->setChannelCount(5);
    EXPECT_EQ(&palette->colour(7, 0), &palette->colour(2, 0));
    palette->setLayerCount(4);
    palette->setChannelCount(20);
    for (int c = 0; c < 20; ++c) {
        for (int l = 0; l < 3; ++l)
            EXPECT_EQ(pathOf(palette->colour(c, l)), before[static_cast<size_t>(c * 3 + l)]) << c << "," << l;
        // The fourth colour reached the rows that were hidden too.
        EXPECT_EQ(palette->colour(c, 3).source(), nullptr) << c;
        EXPECT_EQ(palette->colourValue(c, 3).alpha, 255) << c;
    }
    palette->setChannelCount(21);
    EXPECT_TRUE(palette->isValidIndex(ModelIndex(20, 3)));
    EXPECT_EQ(palette->colour(20, 0).source(), nullptr);

    // Every cell (and the undefined colour) is heard exactly once.
    for (uint64_t c = 0; c < 21; ++c)
        for (uint64_t l = 0; l < 4; ++l)
            ASSERT_EQ(palette->colour(c, l).observerCount(), 1) << c << "," << l;
}

TEST(Palette, ModelAnswersForValidIndexesOnly)
{
    RCPtr<Palette> palette = makePalette();
    EXPECT_EQ(palette->columnCount(ModelIndex()), 3);
    EXPECT_EQ(palette->rowHeaderText(0, ModelIndex()), String(L"Channel 1"));
    EXPECT_EQ(palette->columnHeaderText(2, ModelIndex()), String(L"Layer 3"));

    const ModelIndex cell(4, 2);
    ASSERT_TRUE(palette->setData(cell, ModelRole::BackgroundColour, Variant::fromColour(0x80102030u)));
    EXPECT_EQ(hex(palette->colourValue(4, 2)), String(L"#80302010"));
    const Variant value = palette->data(cell, ModelRole::BackgroundColour);
    EXPECT_EQ(value.type(), Variant::Type::Colour);
    EXPECT_EQ(value.toRgba().red, 0x30);
    wxColour colour;
    EXPECT_TRUE(palette->colour(cell, ModelRole::BackgroundColour, colour));
    EXPECT_EQ(colour, wxColour(0x30, 0x20, 0x10, 0x80));

    struct Case {
        const char* what;
        ModelIndex index;
    };
    ModelIndex header(1, 1);
    header.replaceColumn(1 | static_cast<int>(ModelIndex::HeaderFlag));
    const Case invalid[] = {
        {"row past the count", ModelIndex(10, 0)},
        {"column past the count", ModelIndex(0, 3)},
        {"negative row", ModelIndex(-1, 0)},
        {"whole row", ModelIndex(0, -1)},
        {"header", header},
        {"invalid", ModelIndex()},
    };
    for (const Case& c : invalid) {
        EXPECT_FALSE(palette->isValidIndex(c.index)) << c.what;
        EXPECT_EQ(palette->data(c.index, ModelRole::BackgroundColour).type(), Variant::Type::Bool) << c.what;
        EXPECT_FALSE(palette->setData(c.index, ModelRole::BackgroundColour, Variant::fromColour(0xFFFFFFFFu)))
            << c.what;
        EXPECT_FALSE(palette->colour(c.index, ModelRole::BackgroundColour, colour)) << c.what;
        EXPECT_EQ(&palette->colourAt(c.index), &palette->colourAt(ModelIndex())) << c.what;
    }
    EXPECT_FALSE(palette->setData(cell, ModelRole::Display, Variant::fromColour(0xFFFFFFFFu)));
    EXPECT_EQ(palette->data(cell, ModelRole::Display).type(), Variant::Type::Bool);

    // setColour reports the one cell; the cell itself is left alone.
    ChangeCounter counter(*palette);
    palette->setColour(cell, palette->colourAt(cell));
    palette->setColour(ModelIndex(0, 5), SmartColour(Rgba8(1, 1, 1, 255)));
    EXPECT_EQ(counter.cells, 1);
    EXPECT_EQ(counter.whole, 0);
}

TEST(Palette, TextRoundTripKeepsCellsAndReferences)
{
    test::sharedThemes();
    RCPtr<Palette> written = makePalette();
    written->setLayerCount(4);
    written->setColour(1, 1, SmartColour(Rgba8(255, 0, 0, 255)));
    written->setColour(2, 3, SmartColour::parse(L"Named/Teal"));
    const String text = written->toXmlText();
    EXPECT_NE(text.find(L"<palette2"), String::npos) << text;
    EXPECT_NE(text.find(L"nchan=\"10\""), String::npos) << text;

    RCPtr<Palette> read = makePalette();
    ChangeCounter counter(*read);
    read->fromXmlText(text);
    EXPECT_EQ(counter.whole, 1);
    ASSERT_EQ(read->layerCount(), 4u);
    EXPECT_EQ(cellTexts(*read), cellTexts(*written));
    EXPECT_EQ(read->colour(0, 0).source(), written->colour(0, 0).source());
    EXPECT_EQ(pathOf(read->colour(2, 3)), String(L"Named/Teal"));
}

TEST(Palette, ForeignOrDamagedTextLeavesAUsablePalette)
{
    RCPtr<Palette> palette = makePalette();
    palette->setColour(0, 0, SmartColour(Rgba8(9, 8, 7, 255)));
    const std::vector<String> before = cellTexts(*palette);
    for (const wchar_t* text : {L"<other nchan=\"3\"/>", L"not a palette", L""}) {
        ChangeCounter counter(*palette);
        palette->fromXmlText(text);
        EXPECT_EQ(cellTexts(*palette), before) << text;
        EXPECT_EQ(counter.whole, 1) << text;
    }

    struct Case {
        const wchar_t* text;
        uint64_t channels;
        uint64_t layers;
    };
    const Case cases[] = {
        {L"<palette2 nchan=\"0\" nlayer=\"0\"><data/></palette2>", 1, 1},
        {L"<palette2 nchan=\"4\" nlayer=\"2\"><data length=\"1\"><item><item value=\"#010203\"/></item></data>"
         L"</palette2>",
         4, 2},
        {L"<palette2 nchan=\"99999999999\" nlayer=\"99999999\"><data/></palette2>", 10, 3},
    };
    for (const Case& c : cases) {
        RCPtr<Palette> damaged = makePalette();
        damaged->fromXmlText(c.text);
        EXPECT_EQ(damaged->channelCount(), c.channels) << c.text;
        EXPECT_EQ(damaged->layerCount(), c.layers) << c.text;
        for (uint64_t ch = 0; ch < c.channels + 2; ++ch)
            for (uint64_t l = 0; l < c.layers + 2; ++l)
                EXPECT_EQ(damaged->colourValue(ch, l).alpha, 255) << c.text;
    }
    RCPtr<Palette> partial = makePalette();
    partial->fromXmlText(cases[1].text);
    EXPECT_EQ(hex(partial->colourValue(0, 0)), String(L"#010203"));
}

TEST(Palette, ResetAndFileExtension)
{
    RCPtr<Palette> palette = makePalette();
    palette->setChannelCount(12);
    palette->setColour(0, 0, SmartColour(Rgba8(1, 2, 3, 255)));
    ChangeCounter counter(*palette);
    palette->reset();
    EXPECT_EQ(palette->channelCount(), 10u);
    EXPECT_EQ(palette->layerCount(), 3u);
    EXPECT_TRUE(palette->colour(0, 0).isDefault());
    EXPECT_GE(counter.whole, 1);
    EXPECT_EQ(counter.cells, 1);
    EXPECT_EQ(zel::paletteFileExtension(), String(L"quorpalette"));
}
