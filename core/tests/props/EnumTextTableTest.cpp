#include "core/props/EnumTextTable.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/props/EnumPolicy.h"
#include "core/props/EnumTables.h"
#include "core/tests/support/TreeTestArchive.h"

namespace quor {
namespace {

template <class E> std::vector<String> textsInMapOrder()
{
    std::vector<String> texts;
    for (const auto& entry : EnumTextTable<E>::instance().textToValue())
        texts.push_back(entry.first);
    return texts;
}

TEST(EnumTextTable, TablesOfTheSettingsChoices)
{
    EXPECT_EQ(textsInMapOrder<RangeMode>(),
              (std::vector<String>{L"Auto", L"Default", L"Fixed", L"None", L"Preferred", L"User"}));
    EXPECT_EQ(textsInMapOrder<YesNoDefault>(), (std::vector<String>{L"Default", L"No", L"Yes"}));

    const auto& range = EnumTextTable<RangeMode>::instance();
    EXPECT_EQ(range.entries().size(), 6u);
    EXPECT_EQ(range.entries()[3].first, L"Preferred"); // the order added is kept apart from the map order
    EXPECT_EQ(range.valueOf(L"Preferred"), RangeMode::Preferred);
    EXPECT_EQ(range.valueOf(L"preferred"), RangeMode::Default); // exact texts only; else the fallback
    EXPECT_EQ(EnumTextTable<YesNoDefault>::instance().valueOf(L"Maybe"), YesNoDefault::Default);
    EXPECT_EQ(EnumTextTable<EraseLogMode>::instance().textOf(EraseLogMode::AlwaysKeep), L"Always Keep");
    EXPECT_EQ(EnumTextTable<EthernetToasterMode>::instance().valueOf(L"All IP Addresses"),
              EthernetToasterMode::AllIpAddresses);
    EXPECT_EQ(EnumTextTable<ColourMode>::instance().textOf(static_cast<ColourMode>(9)), L"");
}

enum class Shade { Light = 0, Dark = 1 };

void fillEnumTextTable(EnumTextTable<Shade>& table)
{
    table.setFallback(Shade::Light);
    table.add(Shade::Light, L"Light");
    table.add(Shade::Dark, L"Dark");
    table.add(Shade::Light, L"Pale"); // a second text for a value: the last one added is its text
    table.add(Shade::Dark, L"Light"); // a second value for a text: the first one added keeps the text
}

TEST(EnumTextTable, FirstTextWinsAndLastValueWins)
{
    const auto& table = EnumTextTable<Shade>::instance();
    EXPECT_EQ(table.valueOf(L"Light"), Shade::Light);
    EXPECT_EQ(table.textOf(Shade::Light), L"Pale");
    EXPECT_EQ(table.textOf(Shade::Dark), L"Light");
    EXPECT_EQ(table.entries().size(), 4u);
}

// A flat archive over a byte stream transfers the number; a structured text archive the table's text.
TEST(EnumTextTable, SerializeByTable)
{
    test::TreeNode root;
    {
        test::TreeTestArchive saving(root, false);
        RangeMode mode = RangeMode::Fixed;
        serializeEnum(saving, mode);
    }
    EXPECT_EQ(root.text, L"Fixed");
    for (const wchar_t* stored : {L"Fixed", L"Sideways"}) {
        root.text = stored;
        test::TreeTestArchive loading(root, true);
        RangeMode mode = RangeMode::User;
        serializeEnum(loading, mode);
        EXPECT_EQ(mode, String(stored) == L"Fixed" ? RangeMode::Fixed : RangeMode::Default) << stored;
    }

    std::stringstream bytes;
    {
        Archive saving(static_cast<std::ostream&>(bytes), Archive::Saving);
        ASSERT_TRUE(saving.rawValues());
        RangeMode mode = RangeMode::User;
        serializeEnum(saving, mode);
    }
    EXPECT_EQ(bytes.str().size(), 4u);
    Archive loading(static_cast<std::istream&>(bytes), Archive::Loading);
    RangeMode mode = RangeMode::Default;
    serializeEnum(loading, mode);
    EXPECT_EQ(mode, RangeMode::User);
}

} // namespace
} // namespace quor
