#include "app/settings/ThemeSets.h"
#include "app/settings/Settings.h"
#include "app/settings/UserSettings.h"

#include "core/archive/ArchiveXml.h"
#include "core/io/FileInfo.h"
#include "core/io/FileOperations.h"
#include "gui/wx/App.h"
#include "tools/testmain/TestSupport.h"
#include "units/colour/SmartColour.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <wx/settings.h>

using quor::Rgba8;
using quor::String;

namespace {

size_t nonDefaultColours(ThemeSet& set)
{
    size_t count = 0;
    for (const auto& entry : set.colours.entries())
        count += !entry.item->isDefault();
    return count;
}

} // namespace

TEST(ThemeSets, ColourSchemeFileOfDefaultsResetsAllThreeSets)
{
    const String folder = String(quor::test::makeTempFolder("scheme").wstring());
    auto settings = std::make_unique<UserSettings>(folder);
    const String defaults = folder + L"/defaults.qcs";
    settings->saveColours(defaults);
    const std::string text = quor::readWholeFile(defaults);
    for (const char* element : {"<user_colours>", "<system>", "<dark>", "<print>"})
        EXPECT_NE(text.find(element), std::string::npos) << element << "\n" << text;
    EXPECT_EQ(text.find("value="), std::string::npos) << "no colour differs from its default\n" << text;

    settings->themeSets().system.colours.baseText.setValue(Rgba8(1, 1, 1, 255));
    settings->themeSets().print.colours.gridLine.setValue(Rgba8(2, 2, 2, 255));
    settings->loadColours(defaults);
    for (ThemeSet* set : {&settings->themeSets().system, &settings->themeSets().dark, &settings->themeSets().print})
        EXPECT_EQ(nonDefaultColours(*set), 0u);

    // A file that changes one dark colour leaves every other colour of all sets at its default.
    settings->themeSets().dark.colours.baseWorkspace.setValue(Rgba8(3, 4, 5, 255));
    const String one = folder + L"/one.qcs";
    settings->saveColours(one);
    settings->themeSets().dark.colours.baseWorkspace.resetToDefault();
    settings->themeSets().system.colours.baseText.setValue(Rgba8(1, 1, 1, 255));
    settings->loadColours(one);
    EXPECT_EQ(settings->themeSets().dark.colours.baseWorkspace.value(), Rgba8(3, 4, 5, 255));
    EXPECT_EQ(nonDefaultColours(settings->themeSets().dark), 1u);
    EXPECT_EQ(nonDefaultColours(settings->themeSets().system), 0u);
    EXPECT_EQ(nonDefaultColours(settings->themeSets().print), 0u);
}

TEST(ThemeSets, ThemeChoiceIsStoredAtOnceAndAppliedOnlyAtStartUp)
{
    const int modeBefore = quor::gui::wx::App::currentThemeMode();
    setDarkTheme(false);
    EXPECT_TRUE(quor::pathExists(themeStorePath()));
    EXPECT_FALSE(storedDarkTheme());
    EXPECT_EQ(quor::gui::wx::App::currentThemeMode(), modeBefore) << "the running appearance stays";

    quor::Settings store(themeStorePath());
    EXPECT_FALSE(loadThemeChoice(store));
    EXPECT_EQ(quor::gui::wx::App::currentThemeMode(), 0);
    EXPECT_NE(quor::builtinColour(wxSYS_COLOUR_BTNFACE), wxColour(0x2D, 0x2D, 0x30)) << "nothing overridden";

    setDarkTheme(true);
    EXPECT_TRUE(storedDarkTheme());
    quor::Settings empty;
    EXPECT_TRUE(loadThemeChoice(empty)) << "a missing key means dark";
    EXPECT_EQ(quor::gui::wx::App::currentThemeMode(), 1);
    EXPECT_EQ(quor::builtinColour(wxSYS_COLOUR_BTNFACE), wxColour(0x2D, 0x2D, 0x30));
    applyTheme(modeBefore == 1);
}

TEST(ThemeSets, ColoursReadFromTheDocumentAsEachColourReadsItsText)
{
    ThemeSet set(themeNameSystem());
    const auto& entries = set.colours.entries();
    ASSERT_GE(entries.size(), 10u);
    const auto name = [&entries](size_t i) { return entries[i].name.ToStdString(); };
    // Entry by entry: the value text, or null for an element without one; entries 8 and 9 come in reverse order,
    // a second element of entry 0, an unknown name and a text node are passed over.
    const char* texts[] = {"#80FF0000", "#ff0000zz", "#F00",  "255, 0, 0", "Named/Black",
                           "#",         "#0A0B0C",   nullptr, "#102030",   "#405060"};
    std::string xml = "<?xml version=\"1.0\"?><system><colours>text";
    for (size_t i : {0, 1, 2, 3, 4, 5, 6, 7, 9, 8}) {
        xml += "<" + name(i);
        if (texts[i])
            xml += std::string(" value=\"") + texts[i] + "\"";
        xml += "/>";
    }
    xml += "<" + name(0) + " value=\"#000001\"/>";
    xml += "<NoSuchColour value=\"#010203\"/></colours></system>";
    const String path = String((quor::test::makeTempFolder("colours") / "colours.xml").wstring());
    ASSERT_TRUE(quor::writeFileBytes(path, xml.data(), xml.size()));
    // Every colour set away from its default first.
    for (const auto& entry : entries)
        entry.item->setValue(Rgba8(9, 9, 9, 9));
    {
        quor::ArchiveXml archive(path, quor::Archive::Loading);
        archive.serializeElement(L"system", set);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const quor::gui::wx::SmartColour& colour = *entries[i].item;
        if (i >= std::size(texts) || !texts[i]) {
            EXPECT_TRUE(colour.isDefault()) << i;
            continue;
        }
        quor::gui::wx::SmartColour expected(Rgba8(9, 9, 9, 9));
        quor::gui::wx::SmartColour::fromString(String::FromUTF8(texts[i]), expected);
        EXPECT_EQ(colour.source(), expected.source()) << texts[i];
        EXPECT_EQ(colour.value(), expected.value()) << texts[i];
    }
}
