#include "core/props/SettingsPropertyAccess.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "core/props/RecentList.h"

namespace quor {
namespace {

// A settings store in memory with the store's rules for Null values and unchanged values.
class MemorySettings : public ISettings {
public:
    bool setValueForKey(const String& key, const Variant& value) override
    {
        if (value.isNull())
            return m_values.erase(key) > 0;
        auto found = m_values.find(key);
        if (found != m_values.end() && found->second.equals(value))
            return false;
        m_values[key] = value;
        ++m_changes;
        return true;
    }

    Variant valueForKey(const String& key, const Variant& defaultValue) const override
    {
        auto found = m_values.find(key);
        return found == m_values.end() ? defaultValue : found->second;
    }

    bool has(const String& key) const { return m_values.count(key) > 0; }
    int changes() const { return m_changes; }

private:
    std::map<String, Variant> m_values;
    int m_changes = 0;
};

std::string text(const Variant& v)
{
    return v.toString().ToStdString();
}

TEST(SettingsPropertyAccessTest, ReadsAndWritesOneKey)
{
    MemorySettings settings;
    const auto property = SettingsPropertyAccess::create(settings, String(L"Splitter/position"));
    EXPECT_EQ(property.use_count(), 1);
    EXPECT_TRUE(property->get().isNull()); // absent key: the default, Null unless set

    property->set(Variant(120));
    EXPECT_EQ(property->get().toInt(), 120);
    EXPECT_EQ(settings.valueForKey(String(L"Splitter/position"), Variant()).toInt(), 120);
    property->set(Variant(120));
    EXPECT_EQ(settings.changes(), 1); // the store saw an equal value

    property->set(Variant()); // a Null value clears the key
    EXPECT_FALSE(settings.has(String(L"Splitter/position")));

    const auto withDefault = SettingsPropertyAccess::create(settings, String(L"Grid/widths"), Variant(L"80;90"));
    EXPECT_EQ(text(withDefault->get()), "80;90");
    EXPECT_EQ(&withDefault->settings(), &settings);
}

TEST(SettingsPropertyAccessTest, LoadAndSaveThroughFunctions)
{
    MemorySettings settings;
    Variant held(L"initial");
    int sets = 0;
    SettingsPropertyLambda property(
        String(L"Window/state"), [&] { return held; },
        [&](const Variant& v) {
            held = v;
            ++sets;
        });

    property.load(settings); // absent key and Null default: nothing is set
    EXPECT_EQ(sets, 0);
    property.setDefaultValue(Variant(3));
    property.load(settings); // absent key: the default
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(held.toInt(), 3);

    held = Variant(L"maximised");
    property.save(settings);
    EXPECT_EQ(text(settings.valueForKey(String(L"Window/state"), Variant())), "maximised");
    held = Variant();
    property.load(settings);
    EXPECT_EQ(text(held), "maximised");

    SettingsPropertyLambda empty(String(L"k"), nullptr, nullptr);
    EXPECT_THROW(empty.get(), std::bad_function_call);
    EXPECT_THROW(empty.set(Variant(1)), std::bad_function_call);
}

TEST(RecentListTest, KeepsTenNewestFirst)
{
    MemorySettings settings;
    const auto property = SettingsPropertyAccess::create(settings, String(L"QlsLoggerPage/history"));
    RecentList recent(property);
    EXPECT_TRUE(recent.items().empty());

    for (const wchar_t* item : {L"A", L"B", L"C", L"B"})
        recent.add(String(item));
    EXPECT_EQ(text(property->get()), "B;C;A");
    EXPECT_EQ(property->get().type(), Variant::Type::String);

    recent.add(String(L"a")); // exact, case-sensitive comparison
    EXPECT_EQ(text(property->get()), "a;B;C;A");

    RecentList eleven(SettingsPropertyAccess::create(settings, String(L"eleven")));
    for (int i = 1; i <= 11; ++i)
        eleven.add(String::Format(L"f%d", i));
    const std::vector<String> items = eleven.items();
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items.front().ToStdString(), "f11");
    EXPECT_EQ(items.back().ToStdString(), "f2"); // the oldest was dropped
}

TEST(RecentListTest, EmptyFieldsAndSeparatorsInItems)
{
    MemorySettings settings;
    const auto property = SettingsPropertyAccess::create(settings, String(L"history"));
    property->set(Variant(L";A;;B;"));
    RecentList recent(property);
    ASSERT_EQ(recent.items().size(), 2u);
    recent.add(String(L"C"));
    EXPECT_EQ(text(property->get()), "C;A;B");

    recent.add(String(L"x;y")); // stored as it is, read back as two entries
    EXPECT_EQ(text(property->get()), "x;y;C;A;B");
    const std::vector<String> items = recent.items();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].ToStdString(), "x");
    EXPECT_EQ(items[1].ToStdString(), "y");

    // A value of another kind reads through its text form.
    property->set(Variant(42));
    ASSERT_EQ(recent.items().size(), 1u);
    EXPECT_EQ(recent.items()[0].ToStdString(), "42");
}

} // namespace
} // namespace quor
