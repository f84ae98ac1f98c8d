#include <map>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "core/archive/ArchiveXml.h"
#include "units/colour/CodeEditorColourSchemes.h"
#include "units/colour/ColourGroup.h"
#include "units/colour/ColourText.h"
#include "units/colour/ScrollBarColours.h"
#include "units/palette/DefaultPaletteColours.h"
#include "units/tests/support/ThemeTestSupport.h"

using namespace quor;
using namespace quor::gui::wx;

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

// Every name under which the Preferences group publishes the colour.
std::vector<String> publishedNames(const IColourSource* colour)
{
    std::vector<String> names;
    ColourGroupPreferences& group = ColourGroupPreferences::instance();
    for (int i = 0; i < group.count(); ++i) {
        if (group.at(i)->source() == colour) {
            String name;
            group.at(i)->name(name);
            names.push_back(name);
        }
    }
    return names;
}

size_t nonDefaultCount(const ThemeColourSettings& theme)
{
    size_t n = 0;
    for (const auto& entry : theme.entries())
        n += !entry.item->isDefault();
    return n;
}

} // namespace

TEST(ThemeColourSettings, EntriesAreUniqueAndInTableOrder)
{
    const ThemeColourSettings& dark = *test::sharedThemes().dark;
    const auto& entries = dark.entries();
    ASSERT_EQ(entries.size(), 184u);

    std::set<String> names;
    std::set<const SmartColour*> colours;
    std::map<String, int> perCategory;
    std::vector<String> categoryOrder;
    for (const auto& entry : entries) {
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
        EXPECT_TRUE(colours.insert(entry.item).second) << entry.name;
        if (categoryOrder.empty() || categoryOrder.back() != entry.categoryKey)
            categoryOrder.push_back(entry.categoryKey);
        ++perCategory[entry.categoryKey];
    }
    const std::vector<std::pair<const wchar_t*, int>> expected = {
        {L"base", 16},   {L"markers", 1},  {L"layers", 8},       {L"palette", 30},   {L"frame", 6},
        {L"view", 14},   {L"gauge", 10},   {L"status_light", 6}, {L"grids", 10},     {L"track", 8},
        {L"graphs", 21}, {L"reports", 16}, {L"math_editor", 14}, {L"tacho_base", 8}, {L"dyno_plot", 16},
    };
    ASSERT_EQ(categoryOrder.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(categoryOrder[i], String(expected[i].first));
        EXPECT_EQ(perCategory[expected[i].first], expected[i].second) << expected[i].first;
    }

    // The looped rows: layers 0 to 7, then palette 01 to 30.
    for (int i = 0; i < 8; ++i) {
        const auto& entry = entries[16 + 1 + static_cast<size_t>(i)];
        EXPECT_EQ(entry.name, String(L"LayerDefault%0").arg(i).str());
        EXPECT_EQ(entry.key, String(L"layer_default%0").arg(i).str());
        EXPECT_EQ(entry.label, String(L"Layer %0 Default").arg(i).str());
        EXPECT_EQ(entry.description, String(L"Default colour for layer %0.").arg(i).str());
        EXPECT_EQ(entry.item, &dark.layerDefaults[static_cast<size_t>(i)]);
    }
    const auto& first = entries[25];
    const auto& last = entries[54];
    EXPECT_EQ(first.name, String(L"Palette01"));
    EXPECT_EQ(first.key, String(L"palette01"));
    EXPECT_EQ(first.label, String(L"Palette 01"));
    EXPECT_EQ(last.name, String(L"Palette30"));
    EXPECT_EQ(last.item, &dark.palette[29]);
    EXPECT_EQ(entries[15].name, String(L"Undefined"));
    EXPECT_TRUE(entries[15].description == String(L"Colour for undefined items"));
    // An empty description stays empty; CodeMargin and CodeText edit two different colours.
    EXPECT_TRUE(entries[entries.size() - 1].description.empty());
    EXPECT_NE(&dark.mathsEditor[CodeMargin], &dark.mathsEditor[CodeText]);
}

TEST(ThemeColourSettings, PublishesThemeNamesAndOnlyTheActiveThemePlainNames)
{
    test::SharedThemes& themes = test::sharedThemes();
    const ThemeColourSettings* all[] = {themes.system.get(), themes.dark.get(), themes.print.get()};
    for (const ThemeColourSettings* theme : all) {
        const bool active = theme == themes.dark.get();
        for (const auto& entry : theme->entries()) {
            std::vector<String> expected = {*theme->theme + L"-" + entry.name};
            if (active)
                expected.push_back(entry.name);
            EXPECT_EQ(publishedNames(entry.item), expected) << *theme->theme << " " << entry.name;
        }
        const std::pair<const SmartColour*, const wchar_t*> bases[] = {
            {&theme->control, L"Control"},           {&theme->controlText, L"ControlText"}, {&theme->editor, L"Editor"},
            {&theme->editorText, L"EditorText"},     {&theme->workspace, L"Workspace"},     {&theme->border, L"Border"},
            {&theme->borderStrong, L"BorderStrong"},
        };
        for (const auto& [colour, name] : bases)
            EXPECT_EQ(publishedNames(colour), std::vector<String>{*theme->theme + L"-" + name}) << name;
    }
    EXPECT_EQ(pathOf(SmartColour::parse(L"Preferences/Dark-BorderStrong")), String(L"Preferences/Dark-BorderStrong"));
    EXPECT_EQ(SmartColour::parse(L"Preferences/GridBackground").source()->source(), &themes.dark->gridBackground);
}

TEST(ThemeColourSettings, DestroyedSetsLeaveThePreferencesGroup)
{
    test::SharedThemes& themes = test::sharedThemes();
    ColourGroupPreferences& group = ColourGroupPreferences::instance();
    const int before = group.count();
    std::vector<const IColourSource*> members;
    for (int i = 0; i < before; ++i)
        members.push_back(group.at(i));

    // Sets made and dropped one after another, and several alive at once: the group grows while they live and
    // comes back to the members it had, in their order. Print sets only: a System or Dark set would take over the
    // code editor's schemes from the shared sets.
    for (int round = 0; round < 20; ++round) {
        auto set = std::make_unique<ThemeColourSettings>(themeNamePrint());
        EXPECT_GT(group.count(), before);
        EXPECT_EQ(publishedNames(set->entries().front().item).size(), 1u);
    }
    EXPECT_EQ(group.count(), before);
    {
        std::vector<std::unique_ptr<ThemeColourSettings>> alive;
        for (int i = 0; i < 3; ++i)
            alive.push_back(std::make_unique<ThemeColourSettings>(themeNamePrint()));
        alive.erase(alive.begin() + 1);
        EXPECT_GT(group.count(), before);
    }
    ASSERT_EQ(group.count(), before);
    for (int i = 0; i < before; ++i)
        EXPECT_EQ(group.at(i), members[static_cast<size_t>(i)]) << i;
    // The shared sets' names still lead to their colours.
    EXPECT_EQ(SmartColour::parse(L"Preferences/GridBackground").source()->source(), &themes.dark->gridBackground);
}

TEST(ThemeColourSettings, ThemeNamesAreIdentities)
{
    EXPECT_EQ(themeNameDark(), String(L"Dark"));
    EXPECT_EQ(&themeNameDark(), &themeNameDark());
    {
        test::DarkModeScope on(1);
        EXPECT_EQ(&activeThemeName(), &themeNameDark());
    }
    for (int flag : {0, 2, -1}) {
        test::DarkModeScope scope(flag);
        EXPECT_EQ(&activeThemeName(), &themeNameSystem()) << flag;
    }
}

TEST(ThemeColourSettings, DefaultsFollowTheTable)
{
    test::SharedThemes& themes = test::sharedThemes();
    const ThemeColourSettings& s = *themes.system;
    const ThemeColourSettings& d = *themes.dark;
    const ThemeColourSettings& p = *themes.print;
    struct Row {
        const char* what;
        const SmartColour& colour;
        const wchar_t* path;
    };
    const Row rows[] = {
        {"dark BaseBackground", d.baseBackground, L"Preferences/Dark-Control"},
        {"dark GridBackground", d.gridBackground, L"Preferences/Dark-BaseBackground"},
        {"system BaseBorderLine", s.baseBorderLine, L"Preferences/System-BorderStrong"},
        {"dark BaseBorderLine", d.baseBorderLine, L"Preferences/Dark-Border"},
        {"print BaseBorderLine", p.baseBorderLine, L"Named/Gray"},
        {"print BaseBackground", p.baseBackground, L"Named/White"},
        {"print GridBackground", p.gridBackground, L"Preferences/Print-BaseBackground"},
        {"print FrameCaptionBackground", p.frameCaptionBackground, L"Named/GoldenYellow"},
        {"dark CodeMargin", d.mathsEditor[CodeMargin], L"Preferences/Dark-Control"},
        {"dark CodeText", d.mathsEditor[CodeText], L"Preferences/Dark-EditorText"},
        {"system CodeMargin", s.mathsEditor[CodeMargin], L"Named/Black"},
        {"print CodeBackground", p.mathsEditor[CodeBackground], L"System/Window"},
        {"print CodeMargin", p.mathsEditor[CodeMargin], L"System/ButtonFace"},
        {"print CodeText", p.mathsEditor[CodeText], L"System/WindowText"},
        {"system ReportUnits", s.mathsEditor[CodeUnits], L"Named/DarkSlateGray"},
        {"system ReportFastest", s.reportFastest, L"Named/MediumAquamarine"},
        {"system TrackSelection", s.track.selection, L"Named/GreenYellow"},
        {"system CodeConstant", s.mathsEditor[CodeConstant], L"Named/DarkGoldenRod"},
        {"tab text inactive", d.viewTabs.textInactive, L"System/GrayText"},
        {"lane highlight", s.graphLaneHighlight, L"System/Highlight"},
        {"dark layer 0", d.layerDefaults[0], L"#88FF88"},
        {"system layer 0", s.layerDefaults[0], L"#23BE33"},
        {"print layer 7", p.layerDefaults[7], L"#6B3097"},
        {"dark layer 7", d.layerDefaults[7], L"#6B3097"},
        {"undefined", d.undefined, L"Named/Magenta"},
        {"graph selection", s.graphSelection, L"#0053A6"},
        {"dyno torque 2", d.dynoPlot.torque.second, L"#0F497F"},
        {"print dyno torque 2", p.dynoPlot.torque.second, L"Named/SkyBlue"},
        {"dyno plot B 2", d.dynoPlot.plotB.second, L"Preferences/Dark-DynoPlotTorqueLine2"},
        {"status light max", s.statusLightMax, L"Preferences/System-GaugeAlarmText"},
        {"system minor grid", s.graphMinorGrid,
         L"tint(Preferences/System-BaseBackground, Preferences/System-BaseLine, 0.05)"},
        {"system major grid", s.graphMajorGrid,
         L"tint(Preferences/System-BaseBackground, Preferences/System-BaseLine, 0.10)"},
        {"dark minor grid", d.graphMinorGrid,
         L"tint(Preferences/Dark-BaseBackground, Preferences/Dark-BaseLine, 0.10)"},
        {"dark major grid", d.graphMajorGrid,
         L"tint(Preferences/Dark-BaseBackground, Preferences/Dark-BaseLine, 0.20)"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(pathOf(row.colour), String(row.path)) << row.what;
        EXPECT_TRUE(row.colour.isDefault()) << row.what;
    }

    // Values: Print's white background reaches its followers; the palette entries take the theme's list.
    const Rgba8 white(255, 255, 255, 255);
    EXPECT_EQ(hex(p.gridBackground.value()), hex(white));
    EXPECT_EQ(hex(p.reportBackground.value()), hex(white));
    EXPECT_EQ(hex(p.tachoBackground.value()), hex(white));
    EXPECT_EQ(hex(p.frameCaptionBackground.value()), String(L"#FDB813"));
    EXPECT_EQ(hex(d.gridBackground.value()), String(L"#2D2D2D"));
    EXPECT_EQ(hex(d.palette[0].value()), hex(zel::defaultPaletteColoursDark()[0]));
    EXPECT_EQ(hex(s.palette[29].value()), hex(zel::defaultPaletteColoursLight()[29]));
    EXPECT_EQ(hex(p.palette[10].value()), String(L"#FFCC66"));
    // The dark minor grid: 0x2D + (0x99 - 0x2D) * 0.1, truncated.
    EXPECT_EQ(hex(d.graphMinorGrid.value()), String(L"#373737"));
    // The maths editor colours without an entry stay default-constructed.
    for (size_t i : {size_t(4), size_t(15), size_t(18)})
        EXPECT_EQ(d.mathsEditor[i].source(), SmartColour::invalidSource()) << i;
}

TEST(ThemeColourSettings, BaseColourChangeRunsThroughTheChain)
{
    ThemeColourSettings& dark = *test::sharedThemes().dark;
    SmartColour viewColour = SmartColour::parse(L"Preferences/GridBackground");
    int changes = 0;
    SignalConnection connection = dark.changed.connect([&changes] { ++changes; });

    const Rgba8 changed(1, 2, 3, 255);
    dark.control.setValue(changed);
    EXPECT_EQ(hex(dark.baseBackground.value()), hex(changed));
    EXPECT_EQ(hex(dark.gridBackground.value()), hex(changed));
    EXPECT_EQ(hex(viewColour.value()), hex(changed));
    EXPECT_EQ(hex(codeColourSchemeDark()[CodeMargin].value()), hex(changed));
    EXPECT_EQ(hex(codeColourSchemeCurrent()[CodeMargin].value()), hex(changed));
    EXPECT_GT(changes, 0);
    // The base colour is not listed, but the listed colours that follow it changed.
    EXPECT_EQ(nonDefaultCount(dark), 0u);

    dark.control.resetToDefault();
    EXPECT_EQ(hex(viewColour.value()), String(L"#2D2D2D"));
    connection.disconnect();
}

TEST(ThemeColourSettings, CodeSchemesFollowTheirThemes)
{
    test::SharedThemes& themes = test::sharedThemes();
    ThemeColourSettings& dark = *themes.dark;
    for (size_t i = 0; i < 19; ++i) {
        EXPECT_EQ(codeColourSchemeDark()[i].source(), &dark.mathsEditor[i]) << i;
        EXPECT_EQ(codeColourSchemeCurrent()[i].source(), &dark.mathsEditor[i]) << i;
        EXPECT_EQ(codeColourSchemeLight()[i].source(), &themes.system->mathsEditor[i]) << i;
        EXPECT_TRUE(codeColourSchemeDark()[i].isDefault()) << i;
    }

    // Editing CodeMargin recolours the margin and caret, not the text.
    const Rgba8 textBefore = codeColourSchemeDark()[CodeText].value();
    dark.mathsEditor[CodeMargin].setValue(Rgba8(9, 9, 9, 255));
    EXPECT_EQ(hex(codeColourSchemeDark()[CodeMargin].value()), String(L"#090909"));
    EXPECT_EQ(hex(codeColourSchemeDark()[CodeText].value()), hex(textBefore));
    dark.mathsEditor[CodeMargin].resetToDefault();
    EXPECT_EQ(pathOf(dark.mathsEditor[CodeMargin]), String(L"Preferences/Dark-Control"));
}

TEST(ThemeColourSettings, SaveWritesOnlyChangedColoursAndLoadResetsFirst)
{
    test::SharedThemes& themes = test::sharedThemes();
    ThemeColourSettings& system = *themes.system;
    system.baseText.setValue(Rgba8(255, 0, 0, 255));

    String text;
    {
        ArchiveXml archive(Archive::Saving);
        ArchiveElementScope colours(archive);
        ASSERT_TRUE(colours.begin(L"colours"));
        system.serialize(archive);
        colours.end();
        archive.toString(text);
    }
    system.baseText.resetToDefault();
    EXPECT_NE(text.find(L"<BaseText value=\"#FF0000\""), String::npos) << text;
    // One element under "colours": nothing else was written.
    size_t elements = 0;
    for (size_t at = text.find(L"<"); at != String::npos; at = text.find(L"<", at + 1))
        elements += text[at + 1] != L'?' && text[at + 1] != L'/';
    EXPECT_EQ(elements, 2u) << text;

    // Fresh settings with another colour changed: loading resets it and changes only BaseText. (A Print theme
    // takes the same entries and leaves the code editor's schemes alone.)
    auto freshSettings = std::make_unique<ThemeColourSettings>(themeNamePrint());
    ThemeColourSettings& fresh = *freshSettings;
    const IColourSource* freshText = ColourGroupPreferences::instance().findWrapping(&fresh.baseText);
    fresh.gridLine.setValue(Rgba8(1, 1, 1, 255));
    int changes = 0;
    fresh.changed.connect([&changes] { ++changes; });
    {
        ArchiveXml archive(Archive::Loading);
        archive.fromString(text);
        ArchiveElementScope colours(archive);
        ASSERT_TRUE(colours.begin(L"colours"));
        fresh.serialize(archive);
    }
    EXPECT_TRUE(fresh.gridLine.isDefault());
    EXPECT_FALSE(fresh.baseText.isDefault());
    EXPECT_EQ(hex(fresh.baseText.value()), String(L"#FF0000"));
    EXPECT_EQ(hex(fresh.gridText.value()), String(L"#FF0000"));
    EXPECT_EQ(nonDefaultCount(fresh), 1u);
    EXPECT_GT(changes, 0);

    // A stored name that names no colour loads as a default-constructed colour.
    {
        ArchiveXml archive(Archive::Loading);
        archive.fromString(L"<colours><BaseText value=\"Named/NoSuchColour\"/></colours>");
        ArchiveElementScope colours(archive);
        ASSERT_TRUE(colours.begin(L"colours"));
        fresh.serialize(archive);
    }
    EXPECT_EQ(fresh.baseText.source(), SmartColour::invalidSource());

    // Destroying settings leaves their published sources working on what the colours followed.
    ASSERT_NE(freshText, nullptr);
    fresh.resetAll();
    const Rgba8 expected = fresh.baseText.value();
    freshSettings.reset();
    Rgba8 after = opaqueBlack;
    freshText->colour(after);
    EXPECT_EQ(hex(after), hex(expected));
}

TEST(ThemeColourSettings, ScrollBarSetFollowsTheDarkModeFlagOnly)
{
    EXPECT_EQ(test::sharedThemes().print->scrollBar.background, wxColour(62, 62, 66));
    EXPECT_EQ(test::sharedThemes().system->scrollBar.arrowHover, wxColour(28, 151, 234));
    {
        test::DarkModeScope on(1);
        const ScrollBarColours colours;
        EXPECT_EQ(colours.thumb, wxColour(104, 104, 104));
        EXPECT_EQ(colours.thumbDragged, wxColour(239, 235, 239));
        EXPECT_EQ(colours.arrow, colours.thumbHover);
    }
    test::DarkModeScope off(0);
    const ScrollBarColours colours;
    EXPECT_EQ(colours.background, wxColour(232, 232, 232));
    EXPECT_EQ(colours.thumb, wxColour(210, 210, 210));
    EXPECT_EQ(colours.arrow, wxColour(134, 134, 134));
    EXPECT_EQ(colours.arrowHover, wxColour(134, 134, 134));
    EXPECT_EQ(colours.background.Alpha(), 255);
}
