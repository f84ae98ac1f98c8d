#include "app/settings/ColourProperties.h"
#include "app/settings/ThemeSets.h"

#include "core/archive/ArchiveXml.h"
#include "core/diag/Exception.h"
#include "dock/PropertyModel.h"
#include "units/colour/SmartColour.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using quor::Rgba8;
using quor::String;

namespace {

String savedModel(quor::PropertyModel& model)
{
    quor::ArchiveXml archive(quor::Archive::Saving);
    {
        quor::ArchiveElementScope root(archive);
        root.begin(L"properties");
        model.serialize(archive);
    }
    String text;
    archive.toString(text);
    return text;
}

void loadModel(quor::PropertyModel& model, const String& text)
{
    quor::ArchiveXml archive(quor::Archive::Loading);
    archive.fromString(text);
    quor::ArchiveElementScope root(archive);
    ASSERT_TRUE(root.begin(L"properties"));
    model.serialize(archive);
}

} // namespace

TEST(ThemeSetProperties, OnePropertyPerItemInTheCategoryOfItsGroup)
{
    // The gradients of a set are listed by the theme's gradient table; two stand-in entries show the placement
    // (made before the set, which stops observing them when it goes).
    quor::gui::wx::SmartGradient grouped;
    quor::gui::wx::SmartGradient loose;
    ThemeSet set(themeNameDark());
    set.gradients.add(grouped, L"TraceFill", L"trace_fill", L"Trace Fill", L"", L"base", L"Base");
    set.gradients.add(loose, L"Loose", L"loose", L"Loose", L"", L"", L"");

    quor::PropertyModel model;
    set.defineProperties(model);
    std::set<String> groups;
    for (const auto& entry : set.colours.entries())
        if (!entry.categoryLabel.empty())
            groups.insert(entry.categoryKey);
    ASSERT_EQ(set.colours.entries().size(), 184u);
    EXPECT_EQ(model.rowCount(), static_cast<int>(groups.size() + 184 + 2))
        << "one category per group (the gradient's group is a colour group too), one row per item";

    // Only what differs from its default is stored, under its category, by property key.
    EXPECT_EQ(savedModel(model).find(L"value=\"#"), String::npos);
    set.colours.baseWorkspace.setValue(Rgba8(0x12, 0x34, 0x56, 0xFF));
    const String saved = savedModel(model);
    EXPECT_NE(saved.find(L"<base"), String::npos) << saved;
    EXPECT_NE(saved.find(L"<base_workspace value=\"#123456\""), String::npos) << saved;
    EXPECT_EQ(saved.find(L"<loose"), String::npos) << saved;

    // The properties edit the set's own items: reading the stored form back sets the colour again.
    set.colours.baseWorkspace.resetToDefault();
    loadModel(model, saved);
    EXPECT_EQ(set.colours.baseWorkspace.value(), Rgba8(0x12, 0x34, 0x56, 0xFF));
}

TEST(ThemeSetProperties, ColourPropertyShowsItsColourAndRefusesTexts)
{
    quor::gui::wx::SmartColour colour;
    colour.setValue(Rgba8(1, 2, 3, 255));
    quor::SmartColourProperty property(L"key", L"Label", colour);
    EXPECT_EQ(property.description(), String(L"Label")) << "an empty help text becomes the label";
    EXPECT_EQ(property.valueText(), String(L"#010203"));
    EXPECT_EQ(property.value().toString(), String(L"#010203"));
    EXPECT_FALSE(property.isDefault());
    EXPECT_TRUE(property.shouldSerialize());

    int changes = 0;
    property.changed().connect([&changes] { ++changes; });
    EXPECT_TRUE(property.resetToDefault());
    EXPECT_TRUE(colour.isDefault());
    EXPECT_FALSE(property.shouldSerialize());
    EXPECT_EQ(changes, 1);

    try {
        property.setValueText(L"#FFFFFF");
        FAIL() << "a text cannot set a colour property";
    } catch (const quor::InternalException& e) {
        EXPECT_EQ(e.message(), String(L"SmartColourProperty::setValue not expected"));
    }
    quor::gui::wx::SmartGradient gradient;
    quor::SmartGradientProperty gradientProperty(L"g", L"Gradient", gradient);
    EXPECT_TRUE(gradientProperty.description().empty()) << "a gradient keeps an empty help text";
    EXPECT_THROW(gradientProperty.setValue(quor::Variant(1)), quor::InternalException);
}
