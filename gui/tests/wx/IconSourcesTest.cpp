#include "gui/wx/IconSources.h"

#include "core/diag/Exception.h"
#include "core/tests/support/CapturedLog.h"
#include "gui/tests/support/IconFixtures.h"
#include "gui/wx/PngResources.h"
#include "gui/wx/SvgImage.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <stdexcept>

#include <wx/settings.h>

using namespace quor::gui::wx;
using quor::test::icoBytes;
using quor::test::IcoEntry;
using quor::test::pixelWithAlpha;
using quor::test::solidBitmap;

namespace icon_sources_test {

// The rows from the first to the last that hold any pixel with alpha above zero.
int inkedRows(const wxBitmap& bitmap)
{
    const wxImage image = bitmap.ConvertToImage();
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetAlpha(x, y) > 0) {
                if (first < 0)
                    first = y;
                last = y;
            }
    return first < 0 ? 0 : last - first + 1;
}

const std::string kPlus = "M 7,3 H 9 V 7 H 13 V 9 H 9 V 13 H 7 V 9 H 3 V 7 H 7 Z";

} // namespace icon_sources_test

using namespace icon_sources_test;

TEST(IconSourceBitmaps, ExactScalesAreServedAsStoredOthersFromTheLargest)
{
    IconSourceBitmaps source;
    EXPECT_FALSE(source.scaled(100).IsOk());
    source.add(200, solidBitmap(32, 32, *wxBLUE));
    source.add(100, solidBitmap(16, 16, *wxRED));
    source.add(200, solidBitmap(32, 32, *wxGREEN)); // replaces
    EXPECT_EQ(source.entryCount(), 2u);
    EXPECT_EQ(source.maxScalePercent(), 200);
    EXPECT_EQ(pixelWithAlpha(source.scaled(200), 1, 1), *wxGREEN);
    EXPECT_EQ(pixelWithAlpha(source.scaled(100), 1, 1), *wxRED);

    const uint64_t before = IconResampleCount();
    const wxBitmap between = source.scaled(150);
    EXPECT_EQ(between.GetSize(), wxSize(24, 24));
    EXPECT_EQ(pixelWithAlpha(between, 5, 5), *wxGREEN); // from the largest
    source.scaled(150);
    EXPECT_EQ(IconResampleCount(), before + 1);
    // Adding clears the cache.
    source.add(300, solidBitmap(48, 48, *wxBLUE));
    EXPECT_EQ(pixelWithAlpha(source.scaled(150), 5, 5), *wxBLUE);
    EXPECT_THROW(source.scaledInside(wxSize(16, 16)), quor::Exception);

    IconSourceBitmaps small;
    small.add(50, solidBitmap(8, 8, *wxRED));
    EXPECT_EQ(small.maxScalePercent(), 100);
}

TEST(IconSourceIco, FilesEntriesByWidthAgainstTheBaseSize)
{
    // PNG and bitmap entries mixed and out of order.
    const auto bytes = icoBytes({{32, wxColour(0, 128, 0), true}, {48, *wxBLUE, false}, {16, *wxRED, false}});
    IconSourceIco source(bytes, -1);
    EXPECT_EQ(source.baseSize(), 16);
    EXPECT_EQ(source.maxScalePercent(), 300);
    const wxBitmap at100 = source.scaled(100);
    EXPECT_EQ(at100.GetSize(), wxSize(16, 16));
    EXPECT_EQ(pixelWithAlpha(at100, 3, 3), *wxRED);
    const wxBitmap at200 = source.scaled(200);
    EXPECT_EQ(at200.GetSize(), wxSize(32, 32));
    EXPECT_DOUBLE_EQ(at200.GetScaleFactor(), 2.0);
    EXPECT_EQ(pixelWithAlpha(at200, 3, 3), wxColour(0, 128, 0));
    const wxBitmap at150 = source.scaled(150);
    EXPECT_EQ(at150.GetSize(), wxSize(24, 24));
    EXPECT_EQ(pixelWithAlpha(at150, 3, 3), *wxBLUE); // resampled from the 48-pixel image

    IconSourceIco based32(bytes, 32);
    EXPECT_EQ(based32.scaled(50).GetSize(), wxSize(16, 16));
    EXPECT_EQ(based32.scaled(100).GetSize(), wxSize(32, 32));
    EXPECT_EQ(based32.maxScalePercent(), 150);

    EXPECT_TRUE(source.equals(IconSourceIco(bytes, -1)));
    EXPECT_FALSE(source.equals(based32));
    EXPECT_FALSE(source.equals(IconSourceIco(icoBytes({{16, *wxRED, false}}), -1)));
    // A plain bitmap source with the same pictures is equal as bitmaps, but an icon file is not a plain source.
    IconSourceBitmaps plain;
    plain.add(100, source.scaled(100));
    plain.add(200, source.scaled(200));
    plain.add(300, source.scaled(300));
    EXPECT_TRUE(plain.equals(source));
    EXPECT_FALSE(source.equals(plain));

    IconSourceIco fromBitmaps(std::vector<wxBitmap>{}, -1);
    EXPECT_EQ(fromBitmaps.baseSize(), 16);
    EXPECT_EQ(fromBitmaps.entryCount(), 0u);
}

TEST(IconSourceIco, DamagedFilesGiveNoSourceALogLineAndNoCrash)
{
    const auto good = icoBytes({{16, *wxRED, false}, {32, *wxBLUE, true}});
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"cursor type", good});
    cases.back().bytes[2] = 2;
    cases.push_back({"directory past the end", std::vector<unsigned char>(good.begin(), good.begin() + 20)});
    cases.push_back({"pictures cut off", std::vector<unsigned char>(good.begin(), good.end() - 40)});
    cases.push_back({"offset past the end", good});
    cases.back().bytes[6 + 12 + 3] = 0x7F;
    cases.push_back({"huge bitmap header", good});
    cases.back().bytes[6 + 32 + 4 + 3] = 0x40; // width 2^30
    cases.push_back({"huge PNG header", good});
    const std::size_t pngStart = 6 + 32 + 40 + 16 * 16 * 4 + 16 * 4; // after the 16-pixel bitmap entry
    cases.back().bytes[pngStart + 16] = 0x7F;                        // a width far beyond any icon
    cases.push_back({"one stored row: no row left after the mask", good});
    cases.back().bytes[6 + 32 + 8] = 1;
    cases.push_back({"bitmap larger than its entry", good});
    cases.back().bytes[6 + 32 + 5] = 0x08; // width 2064
    cases.push_back({"unknown bit depth", good});
    cases.back().bytes[6 + 32 + 14] = 7;
    cases.push_back({"garbage picture", good});
    for (std::size_t i = 6 + 32; i < 6 + 32 + 40; ++i)
        cases.back().bytes[i] = 0xEE;
    for (const Case& c : cases) {
        quor::test::CapturedLog log;
        EXPECT_EQ(IconSourceIco::create(c.bytes), nullptr) << c.what;
        EXPECT_FALSE(log.texts().empty()) << c.what;
    }

    // Entries of size 0 are skipped: no pictures and no error.
    auto hollow = icoBytes({{16, *wxRED, false}});
    for (int i = 0; i < 4; ++i)
        hollow[6 + 8 + i] = 0;
    EXPECT_TRUE(ReadIcoImages(hollow.data(), hollow.size()).empty());
    EXPECT_EQ(ReadIcoImages(good.data(), good.size()).size(), 2u);
    try {
        ReadIcoImages(cases[1].bytes.data(), cases[1].bytes.size());
        ADD_FAILURE();
    } catch (const quor::Exception& e) {
        EXPECT_EQ(e.message(), quor::String(L"File is not a recognised ICO format"));
    }
    try {
        ReadIcoImages(cases.back().bytes.data(), cases.back().bytes.size());
        ADD_FAILURE();
    } catch (const quor::Exception& e) {
        EXPECT_EQ(e.message(), quor::String(L"Could not load Icon entry 1"));
    }
}

TEST(IconSourceIco, EveryTruncationAndHeaderByteChangeIsReadOrRefused)
{
    const auto good = icoBytes({{16, *wxRED, false}, {32, *wxBLUE, true}});
    auto readOrRefuse = [](const std::vector<unsigned char>& bytes) {
        try {
            for (const wxBitmap& image : ReadIcoImages(bytes.data(), bytes.size()))
                EXPECT_TRUE(image.IsOk());
        } catch (const quor::Exception&) {
        }
    };
    quor::test::CapturedLog quiet; // each refusal logs itself
    for (std::size_t size = 0; size < good.size(); size += 7) {
        SCOPED_TRACE(size);
        readOrRefuse(std::vector<unsigned char>(good.begin(), good.begin() + std::ptrdiff_t(size)));
    }
    // The directory, the bitmap entry's header and the PNG entry's header, each byte set to a few telling values.
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < 6 + 32 + 40; ++i)
        positions.push_back(i);
    const std::size_t pngStart = 6 + 32 + 40 + 16 * 16 * 4 + 16 * 4;
    for (std::size_t i = pngStart; i < pngStart + 33; ++i)
        positions.push_back(i);
    for (std::size_t position : positions) {
        for (unsigned char value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            auto bytes = good;
            bytes[position] = value;
            SCOPED_TRACE(std::to_string(position) + " = " + std::to_string(value));
            readOrRefuse(bytes);
        }
    }
}

TEST(IconSourcePngResource, DecodesTheNearestStoredScaleAndResamplesOnlyWhenItDiffers)
{
    PngResources pictures;
    const int percents[] = {100, 125, 150, 200, 300, 400};
    for (int percent : percents) {
        const int size = 16 * percent / 100;
        pictures.add(L"tick.png", percent, quor::test::pngBytes(quor::test::solidImage(size, size, *wxRED)));
    }
    IconSourcePngResource source(L"tick.png", &pictures);
    EXPECT_EQ(source.name(), quor::String(L"tick.png"));
    EXPECT_EQ(source.maxScalePercent(), 400);

    struct Case {
        int percent;
        int size;
        uint64_t resamplings;
    };
    const Case cases[] = {{100, 16, 0}, {175, 28, 1}, {500, 80, 1}, {125, 20, 0}};
    for (const Case& c : cases) {
        const uint64_t before = IconResampleCount();
        const wxBitmap bitmap = source.scaled(c.percent);
        EXPECT_EQ(bitmap.GetSize(), wxSize(c.size, c.size)) << c.percent;
        EXPECT_DOUBLE_EQ(bitmap.GetScaleFactor(), c.percent / 100.0);
        EXPECT_EQ(pixelWithAlpha(bitmap, c.size / 2, c.size / 2), *wxRED);
        EXPECT_EQ(IconResampleCount(), before + c.resamplings) << c.percent;
        // Asked again: the cached bitmap.
        EXPECT_TRUE(source.scaled(c.percent).IsSameAs(bitmap));
        EXPECT_EQ(IconResampleCount(), before + c.resamplings) << c.percent;
    }
    EXPECT_EQ(source.scaledInside(wxSize(40, 20)).GetSize(), wxSize(20, 20));

    EXPECT_TRUE(source.equals(IconSourcePngResource(L"tick.png", &pictures)));
    EXPECT_FALSE(source.equals(IconSourcePngResource(L"cross.png", &pictures)));
    PngResources others;
    EXPECT_FALSE(source.equals(IconSourcePngResource(L"tick.png", &others)));

    IconSourcePngResource unknown(L"cross.png", &pictures);
    EXPECT_FALSE(unknown.scaled(100).IsOk());
    EXPECT_EQ(unknown.maxScalePercent(), 100);
    IconSourcePngResource orphan(L"tick.png", nullptr);
    EXPECT_THROW(orphan.scaled(100), std::runtime_error);
    EXPECT_EQ(orphan.maxScalePercent(), 100);
}

TEST(IconSourcePngResource, ADamagedPictureGivesTheNullBitmapAndOneLogLine)
{
    PngResources pictures;
    auto bytes = quor::test::pngBytes(quor::test::solidImage(16, 16, *wxRED));
    bytes.resize(bytes.size() - 30);
    pictures.add(L"broken.png", 100, bytes);
    pictures.add(L"noise.png", 100, std::vector<unsigned char>(100, 0x5A));
    for (const wchar_t* name : {L"broken.png", L"noise.png"}) {
        quor::test::CapturedLog log;
        IconSourcePngResource source(name, &pictures);
        EXPECT_FALSE(source.scaled(100).IsOk());
        EXPECT_FALSE(source.scaled(200).IsOk());
        ASSERT_EQ(log.texts().size(), 1u) << name;
        EXPECT_NE(log.texts()[0].find(quor::String(name).ToStdString()), std::string::npos);
    }
}

TEST(IconSourceSvg, ScalesFromTheBaseSizeAndFitsInsideSizes)
{
    auto document = std::make_unique<SvgImage>();
    document->setViewRect(0, 0, 24, 24);
    document->addFilledPath("M 0,0 H 24 V 24 H 0 Z", *wxBLUE);
    IconSourceSvg based(std::move(document), 16);
    const wxBitmap at150 = based.scaled(150);
    EXPECT_EQ(at150.GetSize(), wxSize(24, 24));
    EXPECT_DOUBLE_EQ(at150.GetScaleFactor(), 1.5);
    EXPECT_EQ(based.scaled(100).GetSize(), wxSize(16, 16));

    const Icon plus = Icon::fromSvgPath(kPlus, *wxRED);
    const IconSource& source = *plus.source();
    const wxBitmap at100 = source.scaled(100);
    EXPECT_EQ(at100.GetSize(), wxSize(16, 16));
    EXPECT_EQ(source.scaled(150).GetSize(), wxSize(24, 24));
    EXPECT_EQ(pixelWithAlpha(at100, 8, 8), *wxRED);
    EXPECT_EQ(pixelWithAlpha(at100, 8, 4), *wxRED);
    EXPECT_EQ(pixelWithAlpha(at100, 1, 1).Alpha(), 0);
    EXPECT_EQ(pixelWithAlpha(at100, 4, 4).Alpha(), 0);

    // Fitted: exactly the size, the 16-unit box centred as 16 × 16 pixels, transparent around it.
    const wxBitmap inside = source.scaledInside(wxSize(32, 16));
    EXPECT_EQ(inside.GetSize(), wxSize(32, 16));
    EXPECT_EQ(pixelWithAlpha(inside, 16, 8), *wxRED);
    EXPECT_EQ(pixelWithAlpha(inside, 3, 8).Alpha(), 0);
    EXPECT_EQ(pixelWithAlpha(inside, 28, 8).Alpha(), 0);
    EXPECT_TRUE(source.scaled(100).IsSameAs(source.scaled(100)));
}

TEST(IconSourceSvg, EqualityComparesTheDrawing)
{
    const Icon plus = Icon::fromSvgPath(kPlus, *wxRED);
    EXPECT_TRUE(plus.source()->equals(*Icon::fromSvgPath(kPlus, *wxRED).source()));
    // Different paths, colours or boxes are different icons.
    EXPECT_FALSE(plus.source()->equals(*Icon::fromSvgPath("M 6,12 10,8 6,4 Z", *wxRED).source()));
    EXPECT_FALSE(plus.source()->equals(*Icon::fromSvgPath(kPlus, *wxBLUE).source()));
    EXPECT_FALSE(plus.source()->equals(*Icon::fromSvgPath(kPlus, *wxRED, IconBox{0, 0, 20, 20}).source()));
}

TEST(SvgImage, PathDataAndBounds)
{
    struct Case {
        const char* path;
        SvgImage::Rect bounds;
    };
    const Case cases[] = {
        {"M 6,12 10,8 6,4 Z", {6, 4, 4, 8}},
        {"m1 1h4v3h-4z", {1, 1, 4, 3}},
        {"M0,0L10-5l-2.5e1,0", {-15, -5, 25, 5}},
        {"M2 2 Q 6 10 10 2 T 18 2", {2, -6, 16, 16}},
        {"M0 0 C 0 4 8 4 8 0 S 16 -4 16 0", {0, -4, 16, 8}},
        {"M0 4 A4 4 0 0 1 8 4", {0, -0.0001, 8, 4.0001}},
        {"M0 4a4,4 0 1,0 8,0", {0, 4, 8, 4.0001}},
    };
    for (const Case& c : cases) {
        SvgImage image;
        image.addFilledPath(c.path, *wxBLACK);
        const SvgImage::Rect bounds = image.viewRect();
        SCOPED_TRACE(c.path);
        EXPECT_NEAR(bounds.x, c.bounds.x, 0.01);
        EXPECT_NEAR(bounds.y, c.bounds.y, 0.01);
        EXPECT_NEAR(bounds.width, c.bounds.width, 0.01);
        EXPECT_NEAR(bounds.height, c.bounds.height, 0.01);
    }
    const SvgImage empty;
    EXPECT_EQ(empty.viewRect(), (SvgImage::Rect{1, 1, -1, -1}));

    for (const char* bad : {"L 1 1", "M 1", "M 1 1 X 2 2", "M 1 1 L 2,", "M1 1 A 1 1 0 2 0 3 3", "12"}) {
        SvgImage image;
        image.addFilledPath("M 0 0 L 1 1", *wxBLACK);
        EXPECT_THROW(image.addFilledPath(bad, *wxBLACK), quor::Exception) << bad;
        EXPECT_EQ(image.viewRect(), (SvgImage::Rect{0, 0, 1, 1})); // what was added before stays
    }
}

TEST(SvgImage, DocumentsAreDrawnByTheToolkitsRasteriser)
{
    SvgImage document;
    EXPECT_TRUE(document.loadDocument("<?xml version='1.0'?><svg xmlns='http://www.w3.org/2000/svg' width='16px' "
                                      "height='8'><rect width='8' height='8' fill='#00ff00'/></svg>"));
    EXPECT_EQ(document.viewRect(), (SvgImage::Rect{0, 0, 16, 8}));
    auto image = std::make_unique<SvgImage>();
    ASSERT_TRUE(image->loadDocument(document.source()));
    IconSourceSvg drawn(std::move(image), -1);
    const wxBitmap at200 = drawn.scaled(200);
    EXPECT_EQ(at200.GetSize(), wxSize(32, 16));
    EXPECT_EQ(pixelWithAlpha(at200, 4, 8), *wxGREEN);
    EXPECT_EQ(pixelWithAlpha(at200, 24, 8).Alpha(), 0);
    const wxBitmap fitted = drawn.scaledInside(wxSize(16, 16));
    EXPECT_EQ(fitted.GetSize(), wxSize(16, 16));
    EXPECT_EQ(pixelWithAlpha(fitted, 4, 8), *wxGREEN);
    EXPECT_EQ(pixelWithAlpha(fitted, 4, 1).Alpha(), 0); // centred vertically: rows 4 to 11

    // Every cut of a document is read or refused.
    const std::string text = document.source();
    for (std::size_t size = 0; size < text.size(); ++size) {
        auto cut = std::make_unique<SvgImage>();
        if (!cut->loadDocument(text.substr(0, size)))
            continue;
        const int width = int(std::ceil(cut->viewRect().width));
        EXPECT_EQ(IconSourceSvg(std::move(cut), -1).scaled(100).GetWidth(), width) << size;
    }

    SvgImage viewBoxOnly;
    EXPECT_TRUE(viewBoxOnly.loadDocument("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 12'/>"));
    EXPECT_EQ(viewBoxOnly.viewRect(), (SvgImage::Rect{0, 0, 24, 12}));
    for (const char* bad : {"", "plain text", "<svg xmlns='http://www.w3.org/2000/svg'/>", "<html width='4'/>"}) {
        SvgImage image;
        EXPECT_FALSE(image.loadDocument(bad)) << bad;
        EXPECT_TRUE(image.source().empty());
    }
}

TEST(IconSourceText, DrawsTheTextAtTheScaleWithRecoveredTransparency)
{
    IconSourceText source(L"M", wxSize(20, 20), 15);
    const wxBitmap at100 = source.scaled(100);
    const wxBitmap at200 = source.scaled(200);
    ASSERT_EQ(at200.GetSize(), wxSize(40, 40));
    EXPECT_DOUBLE_EQ(at200.GetScaleFactor(), 2.0);
    EXPECT_EQ(pixelWithAlpha(at200, 0, 0).Alpha(), 0);
    EXPECT_EQ(pixelWithAlpha(at200, 39, 39).Alpha(), 0);
    // Somewhere the glyph covers a pixel fully: there it is opaque in the text colour.
    const wxImage image = at200.ConvertToImage();
    const wxColour text = quor::builtinColour(wxSYS_COLOUR_BTNTEXT);
    bool covered = false;
    for (int y = 0; y < 40 && !covered; ++y)
        for (int x = 0; x < 40 && !covered; ++x)
            covered = image.GetAlpha(x, y) == 255 && image.GetRed(x, y) == text.Red() &&
                      image.GetGreen(x, y) == text.Green() && image.GetBlue(x, y) == text.Blue();
    EXPECT_TRUE(covered);
    // The character height doubles with the scale.
    const double ratio = double(inkedRows(at200)) / inkedRows(at100);
    EXPECT_GT(ratio, 1.6);
    EXPECT_LT(ratio, 2.4);

    EXPECT_TRUE(source.equals(IconSourceText(L"M", wxSize(20, 20), 15)));
    EXPECT_FALSE(source.equals(IconSourceText(L"N", wxSize(20, 20), 15)));
    EXPECT_FALSE(source.equals(IconSourceText(L"M", wxSize(20, 20), 0)));
}

TEST(IconSourceFixed, OneBitmapForEveryScale)
{
    const wxBitmap bitmap = solidBitmap(10, 10, *wxRED);
    IconSourceFixed source(bitmap);
    EXPECT_TRUE(source.scaled(300).IsSameAs(bitmap));
    EXPECT_TRUE(source.scaledInside(wxSize(64, 64)).IsSameAs(bitmap));
    EXPECT_TRUE(source.equals(IconSourceFixed(solidBitmap(10, 10, *wxRED))));
    EXPECT_FALSE(source.equals(IconSourceFixed(solidBitmap(10, 10, *wxBLUE))));
}

TEST(IconSourceResource, ForwardsToItsSourceUnderItsName)
{
    auto inner = std::make_shared<IconSourceScaled>(solidBitmap(8, 8, *wxRED), 100);
    IconSourceResource named(inner, L"tick");
    EXPECT_EQ(named.name(), quor::String(L"tick"));
    EXPECT_TRUE(named.scaled(100).IsSameAs(inner->scaled(100)));
    EXPECT_TRUE(named.equals(IconSourceResource(inner, L"tick")));
    EXPECT_TRUE(
        named.equals(IconSourceResource(std::make_shared<IconSourceScaled>(solidBitmap(8, 8, *wxRED), 100), L"tick")));
    EXPECT_FALSE(named.equals(IconSourceResource(inner, L"cross")));
}
