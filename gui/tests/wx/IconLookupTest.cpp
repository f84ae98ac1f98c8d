#include "gui/wx/IconLookup.h"

#include "core/tests/support/CapturedLog.h"
#include "gui/tests/support/IconFixtures.h"
#include "gui/tests/support/ThemeScope.h"
#include "gui/wx/IconSource.h"
#include "gui/wx/IconSources.h"
#include "gui/wx/ResourceIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/pen.h>

using namespace quor::gui::wx;
using quor::String;
using quor::test::pixelWithAlpha;

namespace {

// A square SVG drawing filled with one colour.
std::string squareSvg(int size, const char* colour)
{
    const std::string side = std::to_string(size);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + side + "\" height=\"" + side + "\"><rect width=\"" +
           side + "\" height=\"" + side + "\" fill=\"" + colour + "\"/></svg>";
}

// The index of the lookup cases: PNG pictures and SVG drawings, with dark variants and "__" names.
struct LookupFixture {
    LookupFixture()
    {
        const wxColour grey(64, 64, 64);
        addPng("lk-tick.png", grey);
        addPng("lk-cross.png", *wxRED);
        addPng("dark-lk-cross.png", *wxBLUE);
        addPng("__lk-flag.png", grey);
        addPng("lk-logo.svg.png", *wxGREEN);
        addSvg("lk-star.svg", squareSvg(16, "#404040"));
        addSvg("dark-lk-star.svg", squareSvg(16, "#00FF00"));
        addSvg("__lk-brand.svg", squareSvg(16, "#404040"));
        addSvg("lk-warn.48x48.svg", squareSvg(48, "#FF0000"));
        addSvg("lk-broken.svg", "<svg>not a drawing");
    }
    void addPng(const char* name, const wxColour& colour)
    {
        keep.push_back(quor::test::pngBytes(quor::test::solidImage(8, 8, colour)));
        index.add("png", name, 100, keep.back().data(), keep.back().size());
    }
    void addSvg(const char* name, const std::string& text)
    {
        keep.emplace_back(text.begin(), text.end());
        index.add("svg", name, 100, keep.back().data(), keep.back().size());
    }

    std::vector<std::vector<unsigned char>> keep;
    ResourceIndex index;
};

} // namespace

TEST(IconLookup, ThemedLookupFollowsTheNameAndThemeRules)
{
    LookupFixture fixture;
    const IconLookup lookup(fixture.index);
    const wxColour grey(64, 64, 64);
    const wxColour inverted(191, 191, 191);
    struct Case {
        int theme;
        const wchar_t* name;
        const wchar_t* sourceName; // empty: the empty icon
        wxColour colour;
        int width;
    };
    const Case cases[] = {
        {0, L"lk-tick", L"lk-tick.png", grey, 8},
        {0, L"lk-tick.png", L"lk-tick.png", grey, 8},
        {0, L"lk-flag", L"__lk-flag.png", grey, 8},
        // Every name not ending with ".png" gets it, whatever dots it has.
        {0, L"lk-logo.svg", L"lk-logo.svg.png", *wxGREEN, 8},
        {0, L"lk-warn.48x48", L"lk-warn.48x48.png", *wxRED, 48},
        {0, L"lk-star", L"lk-star.png", grey, 16},
        {0, L"lk-brand.png", L"__lk-brand.png", grey, 16},
        {0, L"dark-lk-cross", L"dark-lk-cross.png", *wxBLUE, 8},
        {0, L"lk-missing", L"", wxColour(), 0},
        {0, L"lk-broken", L"", wxColour(), 0},
        {1, L"lk-cross", L"dark-lk-cross.png", *wxBLUE, 8},
        {1, L"lk-star", L"dark-lk-star.png", *wxGREEN, 16},
        // Without a dark variant the icon is adapted, under the name asked for.
        {1, L"lk-tick", L"lk-tick", inverted, 8},
        {1, L"lk-warn.48x48.png", L"lk-warn.48x48.png", *wxRED, 48},
        // "__" pictures keep their colours.
        {1, L"lk-flag", L"__lk-flag.png", grey, 8},
        {1, L"lk-brand", L"__lk-brand.png", grey, 16},
        {1, L"lk-missing", L"", wxColour(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.name).ToStdString() + " in theme " + std::to_string(c.theme));
        // The adaptation draws by the application's theme.
        quor::test::ThemeScope scope(c.theme);
        const Icon icon = lookup.themed(c.name, c.theme);
        if (!*c.sourceName) {
            EXPECT_TRUE(icon.isEmpty());
            continue;
        }
        ASSERT_TRUE(icon.source());
        EXPECT_EQ(icon.source()->name(), String(c.sourceName));
        const wxBitmap bitmap = icon.source()->scaled(100);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(bitmap.GetWidth(), c.width);
        EXPECT_EQ(pixelWithAlpha(bitmap, 4, 4), c.colour);
    }
}

TEST(IconLookup, MissingNamesAreWarnedAboutAtMostTheLimit)
{
    LookupFixture fixture;
    const IconLookup lookup(fixture.index);
    quor::test::CapturedLog log;
    EXPECT_TRUE(lookup.plain(L"lk-missing.png").isEmpty());
    EXPECT_TRUE(log.lines().empty()); // the plain lookup never warns
    // A "dark-" variant that is missing is no warning either: only the name itself is.
    EXPECT_TRUE(lookup.themed(L"lk-missing", 1).isEmpty());
    ASSERT_EQ(log.texts().size(), 1u);
    EXPECT_EQ(log.texts()[0], "FindPng: Resource not found: lk-missing.png");
    for (int i = 0; i < IconLookup::kMaxWarnings + 10; ++i)
        lookup.byName(L"lk-none");
    EXPECT_EQ(log.lines().size(), size_t(IconLookup::kMaxWarnings));
    EXPECT_EQ(log.texts().back(), "FindPng: Resource not found: lk-none.png");
    EXPECT_EQ(lookup.warningCount(), IconLookup::kMaxWarnings);
}

TEST(IconLookup, DrawingsFollowTheIndexAfterAMissAndAReplacement)
{
    LookupFixture fixture;
    const IconLookup lookup(fixture.index);
    EXPECT_TRUE(lookup.plain(L"lk-late.png").isEmpty());
    fixture.addSvg("lk-late.svg", squareSvg(16, "#FF0000"));
    const Icon late = lookup.plain(L"lk-late.png");
    ASSERT_TRUE(late.source());
    EXPECT_EQ(pixelWithAlpha(late.source()->scaled(100), 8, 8), *wxRED);
    // The same bytes are read once; an index whose contents were replaced no longer hands out the old drawings.
    EXPECT_EQ(dynamic_cast<const IconSourceResource&>(*lookup.plain(L"lk-late.png").source()).inner(),
              dynamic_cast<const IconSourceResource&>(*late.source()).inner());
    fixture.index = ResourceIndex();
    EXPECT_TRUE(lookup.plain(L"lk-late.png").isEmpty());
    EXPECT_TRUE(lookup.plain(L"lk-star.png").isEmpty());
}

TEST(IconLookup, ByNameAndBitmapsTakeNoThemeVariant)
{
    LookupFixture fixture;
    const IconLookup lookup(fixture.index);
    // byName always appends ".png"; loadBitmap reads a final "_png" as ".png".
    EXPECT_TRUE(lookup.byName(L"lk-tick.png").isEmpty());
    EXPECT_EQ(pixelWithAlpha(lookup.byName(L"lk-cross").source()->scaled(100), 4, 4), *wxRED);
    EXPECT_EQ(pixelWithAlpha(lookup.loadBitmap(L"lk-cross_png"), 4, 4), *wxRED);
    EXPECT_EQ(pixelWithAlpha(lookup.loadBitmap(L"lk-star.png"), 4, 4), wxColour(64, 64, 64));
    EXPECT_FALSE(lookup.loadBitmap(L"lk-cross").IsOk());
    // The drawing of a name is read once and shared by its icons.
    EXPECT_EQ(dynamic_cast<const IconSourceResource&>(*lookup.plain(L"lk-star.png").source()).inner(),
              dynamic_cast<const IconSourceResource&>(*lookup.plain(L"lk-star.png").source()).inner());
}

TEST(ResourceIndex, LookupByScaleAndTheProgramsIcons)
{
    const unsigned char bytes[] = {1};
    ResourceIndex index;
    for (int scale : {300, 100, 200})
        index.add("png", L"s.png", scale, bytes, 1);
    index.add("string", L"help.xml", 0, bytes, 1);
    struct Case {
        int asked;
        int found;
    };
    for (const Case c : {Case{150, 200}, Case{400, 300}, Case{0, 100}, Case{100, 100}, Case{201, 300}})
        EXPECT_EQ(index.findResource("png", L"s.png", c.asked)->scale, c.found) << c.asked;
    EXPECT_EQ(index.findResource("png", L"s.png")->scale, 100);
    EXPECT_EQ(index.findResource("string", L"help.xml")->scale, 0);
    EXPECT_EQ(index.findResource("svg", L"s.png"), nullptr);
    EXPECT_EQ(index.findResource("png", L"t.png", 100), nullptr);

    // Every icon of the program is a drawing the toolkit reads, in both themes.
    ResourceIndex program;
    ASSERT_GT(registerEmbeddedResources(program), 0u);
    const PngResources* drawings = program.findTable("svg");
    ASSERT_NE(drawings, nullptr);
    const IconLookup lookup(program);
    // Besides the action table (checked with the main window), names that dialogs, panels and views ask for.
    for (const wchar_t* name : {L"tick", L"cross", L"warning.48x48", L"folder-open", L"folder-open.48x48",
                                L"view-explorer", L"sort-asc", L"sort-desc", L"sort-none", L"display"}) {
        for (int theme : {0, 1}) {
            const Icon icon = lookup.themed(name, theme);
            ASSERT_TRUE(icon.source()) << String(name).ToStdString();
            EXPECT_TRUE(icon.source()->scaled(150).IsOk());
        }
    }
}

// TELVIO_SHOTS names a folder for a sheet of the program's icons in both themes, at 100 % and 200 %.
TEST(IconLookup, SheetOfTheProgramsIcons)
{
    const char* shots = std::getenv("TELVIO_SHOTS");
    if (!shots)
        GTEST_SKIP();
    ResourceIndex program;
    registerEmbeddedResources(program);
    const IconLookup lookup(program);
    const int count = int(kEmbeddedResourceCount);
    // Each row as high as its icon at 200 %, plus a gap; each theme one column of 100 % and 200 % pictures.
    const int column = 4 + 48 + 8 + 96 + 8;
    wxBitmap sheet(column * 2, 4 + count * 24 + 8 * 96, 24);
    {
        wxMemoryDC dc(sheet);
        const wxColour backgrounds[] = {wxColour(240, 240, 240), wxColour(45, 45, 48)};
        for (int theme : {0, 1}) {
            quor::test::ThemeScope scope(theme);
            dc.SetBrush(wxBrush(backgrounds[theme]));
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(theme * column, 0, column, sheet.GetHeight());
            int y = 4;
            for (int row = 0; row < count; ++row) {
                String name = String::FromUTF8(kEmbeddedResources[row].name);
                name.Truncate(name.length() - 4);
                const Icon icon = lookup.themed(name, theme);
                if (!icon.source())
                    continue;
                int x = theme * column + 4;
                int height = 0;
                for (int percent : {100, 200}) {
                    wxBitmap bitmap = icon.source()->scaled(percent);
                    bitmap.SetScaleFactor(1.0);
                    dc.DrawBitmap(bitmap, x, y, true);
                    x += 48 + 8;
                    height = std::max(height, bitmap.GetHeight());
                }
                y += height + 6;
            }
        }
    }
    sheet.ConvertToImage().SaveFile(std::string(shots) + "/a2-icons.png", wxBITMAP_TYPE_PNG);
}
