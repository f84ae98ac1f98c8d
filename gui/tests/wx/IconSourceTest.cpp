#include "gui/wx/IconSource.h"

#include "core/tests/support/CapturedLog.h"
#include "gui/tests/support/DisplayScaleScope.h"
#include "gui/tests/support/GuiTestWindows.h"
#include "gui/tests/support/IconFixtures.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

#include <wx/bmpbndl.h>
#include <wx/frame.h>

using namespace quor::gui::wx;
using quor::test::pixelWithAlpha;
using quor::test::solidBitmap;

namespace icon_source_test {

// A 16 × 16 picture whose left half is red and right half blue, so that resampling keeps something to check.
wxBitmap halvesBitmap(int size = 16)
{
    wxImage image = quor::test::solidImage(size, size, *wxRED);
    image.SetRGB(wxRect(size / 2, 0, size / 2, size), 0, 0, 255);
    return wxBitmap(image);
}

void writeFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace icon_source_test

using namespace icon_source_test;

TEST(IconSourceScaled, BaseScaleIsSharedOtherScalesResampleOnceAndStayCached)
{
    const wxBitmap original = halvesBitmap();
    IconSourceScaled source(original, 100);

    const wxBitmap same = source.scaled(100);
    EXPECT_TRUE(same.IsSameAs(original));
    EXPECT_DOUBLE_EQ(same.GetScaleFactor(), 1.0);

    const uint64_t before = IconResampleCount();
    const wxBitmap doubled = source.scaled(200);
    EXPECT_EQ(doubled.GetSize(), wxSize(32, 32));
    EXPECT_DOUBLE_EQ(doubled.GetScaleFactor(), 2.0);
    EXPECT_EQ(quor::test::pixel(doubled, 2, 16), *wxRED);
    EXPECT_EQ(quor::test::pixel(doubled, 29, 16), *wxBLUE);
    EXPECT_EQ(IconResampleCount(), before + 1);

    // Asked again: the cached bitmap, no resampling.
    EXPECT_TRUE(source.scaled(200).IsSameAs(doubled));
    EXPECT_TRUE(source.scaled(100).IsSameAs(original));
    EXPECT_EQ(IconResampleCount(), before + 1);

    // One scale is cached: alternating requests recompute.
    EXPECT_EQ(source.scaled(150).GetSize(), wxSize(24, 24));
    EXPECT_EQ(source.scaled(200).GetSize(), wxSize(32, 32));
    EXPECT_EQ(IconResampleCount(), before + 3);
    EXPECT_EQ(source.maxScalePercent(), 100);
}

TEST(IconSourceScaled, ScaledInsideFitsAndKeepsTheAspectRatio)
{
    struct Case {
        wxSize picture;
        wxSize box;
        wxSize expected;
    };
    const Case cases[] = {
        {wxSize(16, 16), wxSize(32, 16), wxSize(16, 16)},
        {wxSize(32, 16), wxSize(16, 16), wxSize(16, 8)},
        {wxSize(16, 16), wxSize(48, 64), wxSize(48, 48)},
    };
    for (const Case& c : cases) {
        IconSourceScaled source(solidBitmap(c.picture.x, c.picture.y, *wxGREEN), 100);
        EXPECT_EQ(source.scaledInside(c.box).GetSize(), c.expected) << c.picture.x << "x" << c.picture.y;
    }
}

TEST(IconSourceScaled, EqualityComparesPixelsAndBasePercent)
{
    const IconSourceScaled first(solidBitmap(8, 8, *wxRED), 100);
    const IconSourceScaled samePixels(solidBitmap(8, 8, *wxRED), 100);
    const IconSourceScaled otherBase(solidBitmap(8, 8, *wxRED), 200);
    const IconSourceScaled otherPixels(solidBitmap(8, 8, *wxBLUE), 100);
    const IconSourceScaled otherShape(solidBitmap(4, 16, *wxRED), 100);
    EXPECT_TRUE(first.equals(samePixels));
    EXPECT_FALSE(first.equals(otherBase));
    EXPECT_FALSE(first.equals(otherPixels));
    EXPECT_FALSE(first.equals(otherShape));
    EXPECT_EQ(BitmapContentKey(solidBitmap(8, 8, *wxRED)).size(), 40u);
    EXPECT_EQ(BitmapContentKey(solidBitmap(8, 8, *wxRED)), BitmapContentKey(solidBitmap(8, 8, *wxRED)));

    EXPECT_FALSE(IconSourceScaled::fromBitmap(wxBitmap()));
    EXPECT_EQ(IconSourceScaled::fromBitmap(solidBitmap(4, 4, *wxRED))->maxScalePercent(), 100);
}

TEST(Icon, SizeBitmapAndBundleFollowTheSource)
{
    wxFrame frame(nullptr, wxID_ANY, "icon");
    const Icon icon = Icon::fromBitmap(halvesBitmap());
    {
        quor::test::DisplayScaleScope scale(144);
        EXPECT_EQ(icon.size(&frame), wxSize(24, 24));
    }
    EXPECT_EQ(icon.size(&frame), wxSize(16, 16));

    const wxBitmapBundle bundle = icon.bundle();
    ASSERT_TRUE(bundle.IsOk());
    const double factors[] = {1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
    for (double factor : factors) {
        const wxSize size(int(16 * factor), int(16 * factor));
        const wxBitmap bitmap = bundle.GetBitmap(size);
        EXPECT_EQ(bitmap.GetSize(), size) << factor;
        EXPECT_DOUBLE_EQ(bitmap.GetScaleFactor(), factor);
    }

    const Icon empty;
    EXPECT_EQ(empty.size(&frame), wxSize(0, 0));
    EXPECT_FALSE(empty.bitmap(&frame).IsOk());
    EXPECT_FALSE(empty.bundle().IsOk());
    EXPECT_TRUE(Icon::fromBitmap(wxBitmap()).isEmpty());
}

TEST(Icon, LoadFileTakesAPictureAndRefusesDamagedFilesWithoutCrashing)
{
    const auto folder = quor::test::makeTempFolder("icon");
    const auto good = folder / "good.png";
    writeFile(good, quor::test::pngBytes(quor::test::solidImage(12, 12, *wxBLUE)));
    Icon icon;
    ASSERT_TRUE(icon.loadFile(good.string()));
    EXPECT_EQ(icon.name(), quor::String(good.string()));
    EXPECT_EQ(icon.source()->scaled(100).GetSize(), wxSize(12, 12));

    std::vector<unsigned char> damaged = quor::test::pngBytes(quor::test::solidImage(12, 12, *wxBLUE));
    damaged.resize(damaged.size() / 2);
    const auto broken = folder / "broken.png";
    writeFile(broken, damaged);
    std::vector<unsigned char> noise(64, 0xA5);
    const auto random = folder / "noise.ico";
    writeFile(random, noise);
    for (const auto& path : {broken, random, folder / "missing.png"}) {
        quor::test::CapturedLog log;
        Icon loaded = icon;
        EXPECT_FALSE(loaded.loadFile(path.string())) << path;
        EXPECT_TRUE(loaded.isEmpty()) << path;
        ASSERT_FALSE(log.texts().empty()) << path;
        EXPECT_NE(log.texts().back().find(path.filename().string()), std::string::npos);
    }
}
