#include "gui/wx/App.h"

#include "gui/tests/support/IconFixtures.h"
#include "gui/tests/support/ThemeScope.h"
#include "gui/wx/IconSource.h"
#include "gui/wx/PngResources.h"

#include <gtest/gtest.h>

using namespace quor::gui::wx;
using quor::test::pixelWithAlpha;

TEST(App, IconSourceLooksUpThemedPicturesByName)
{
    App* app = App::instance();
    ASSERT_NE(app, nullptr);
    PngResources& pictures = app->pngResources();
    const wxColour grey(64, 64, 64);
    auto add = [&pictures](const wchar_t* name, const wxColour& colour) {
        pictures.add(name, 100, quor::test::pngBytes(quor::test::solidImage(8, 8, colour)));
    };
    add(L"lookup-tick.png", grey);
    add(L"lookup-cross.png", *wxRED);
    add(L"dark-lookup-cross.png", *wxBLUE);
    add(L"__lookup-flag.png", grey);
    add(L"lookup-logo.svg.png", *wxGREEN);

    struct Case {
        int theme;
        const wchar_t* name;
        const wchar_t* sourceName; // empty: the empty icon
        wxColour colour;
    };
    const Case cases[] = {
        {0, L"lookup-tick", L"lookup-tick.png", grey},
        {0, L"lookup-tick.png", L"lookup-tick.png", grey},
        {0, L"lookup-cross", L"lookup-cross.png", *wxRED},
        {0, L"lookup-flag", L"__lookup-flag.png", grey},
        {0, L"lookup-logo.svg", L"lookup-logo.svg.png", *wxGREEN}, // ".png" is added to every other ending
        {0, L"lookup-missing", L"", wxColour()},
        {1, L"lookup-cross", L"dark-lookup-cross.png", *wxBLUE},
        // Without a dark variant the picture is inverted, under the name asked for.
        {1, L"lookup-tick", L"lookup-tick", wxColour(191, 191, 191)},
        {1, L"lookup-flag", L"__lookup-flag.png", grey},
        {1, L"lookup-missing", L"", wxColour()},
    };
    for (const Case& c : cases) {
        quor::test::ThemeScope theme(c.theme);
        const Icon icon = app->iconSource(c.name);
        SCOPED_TRACE(quor::String(c.name).ToStdString() + " in theme " + std::to_string(c.theme));
        if (!*c.sourceName) {
            EXPECT_TRUE(icon.isEmpty());
            continue;
        }
        ASSERT_TRUE(icon.source());
        EXPECT_EQ(icon.source()->name(), quor::String(c.sourceName));
        EXPECT_TRUE(icon.name().empty());
        EXPECT_EQ(pixelWithAlpha(icon.source()->scaled(100), 4, 4), c.colour);
    }
}
