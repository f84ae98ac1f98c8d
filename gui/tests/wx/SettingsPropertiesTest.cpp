#include "gui/wx/SettingsProperties.h"

#include "core/tests/support/CapturedLog.h"
#include "gui/wx/App.h"
#include "gui/wx/MemorySettings.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A store that counts its calls.
class CountingStore : public quor::gui::wx::MemorySettings {
public:
    bool setValueForKey(const quor::String& key, const quor::Variant& value) override
    {
        writes.push_back(key);
        return MemorySettings::setValueForKey(key, value);
    }
    quor::Variant valueForKey(const quor::String& key, const quor::Variant& defaultValue) const override
    {
        reads.push_back(key);
        return MemorySettings::valueForKey(key, defaultValue);
    }
    std::vector<quor::String> writes;
    mutable std::vector<quor::String> reads;
};

TEST(SettingsProperties, LoadAndSaveVisitThePropertiesInOrder)
{
    CountingStore store;
    std::vector<std::string> applied;
    int a = 1, b = 2;
    quor::SettingsProperties properties;
    properties.addLambda(
        L"a", [&] { return quor::Variant(a); },
        [&](const quor::Variant& v) {
            applied.push_back("a");
            a = v.toInt();
        });
    properties.addLambda(
        L"b", [&] { return quor::Variant(b); },
        [&](const quor::Variant& v) {
            applied.push_back("b");
            b = v.toInt();
        });

    properties.load(store); // nothing stored: both controls keep their state
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(store.reads, (std::vector<quor::String>{L"a", L"b"}));

    properties.save(store);
    EXPECT_EQ(store.writes, (std::vector<quor::String>{L"a", L"b"}));
    a = b = 0;
    properties.load(store);
    EXPECT_EQ(applied, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

TEST(SettingsProperties, NullValueRemovesTheKeyAndTheLaterOfTwoEqualKeysWins)
{
    quor::gui::wx::MemorySettings store;
    store.setValueForKey(L"k", quor::Variant(5));
    quor::Variant first(1), second(2);
    std::vector<int> loaded;
    quor::SettingsProperties properties;
    properties.addLambda(
        L"k", [&] { return first; }, [&](const quor::Variant& v) { loaded.push_back(v.toInt()); });
    properties.addLambda(
        L"k", [&] { return second; }, [&](const quor::Variant& v) { loaded.push_back(v.toInt()); });
    properties.load(store);
    EXPECT_EQ(loaded, (std::vector<int>{5, 5}));
    properties.save(store);
    EXPECT_EQ(store.valueForKey(L"k", quor::Variant()), quor::Variant(2));
    first = second = quor::Variant();
    properties.save(store);
    EXPECT_TRUE(store.valueForKey(L"k", quor::Variant()).isNull());
}

TEST(SettingsProperties, EmptyListTouchesNoStore)
{
    CountingStore store;
    quor::SettingsProperties properties;
    properties.load(store);
    properties.save(store);
    EXPECT_TRUE(store.reads.empty());
    EXPECT_TRUE(store.writes.empty());
}

TEST(SettingsProperties, ValueThatCannotBeAppliedIsLoggedAndTheOthersStillLoad)
{
    quor::test::CapturedLog log;
    quor::gui::wx::MemorySettings store;
    store.setValueForKey(L"bad", quor::Variant(quor::String(L"#?!")));
    store.setValueForKey(L"good", quor::Variant(7));
    int good = 0;
    quor::SettingsProperties properties;
    properties.addLambda(
        L"bad", [] { return quor::Variant(); },
        [](const quor::Variant&) { throw std::invalid_argument("not a number"); });
    properties.addLambda(
        L"good", [] { return quor::Variant(); }, [&](const quor::Variant& v) { good = v.toInt(); });
    properties.load(store);
    EXPECT_EQ(good, 7);
    ASSERT_EQ(log.texts().size(), 1u);
    EXPECT_NE(log.texts()[0].find("\"bad\""), std::string::npos);
}

TEST(SettingsProperties, AppSettingsRoundTrip)
{
    int value = 11;
    quor::SettingsProperties properties;
    properties.addLambda(
        L"SettingsPropertiesTest/value", [&] { return quor::Variant(value); },
        [&](const quor::Variant& v) { value = v.toInt(); });
    properties.saveToAppSettings();
    value = 0;
    properties.loadFromAppSettings();
    EXPECT_EQ(value, 11);
    quor::gui::wx::App::instance()->settings().setValueForKey(L"SettingsPropertiesTest/value", quor::Variant());
}

TEST(SettingsPropertyLambda, EmptyFunctionThrows)
{
    quor::SettingsPropertyLambda property(L"k", nullptr, nullptr);
    EXPECT_THROW(property.get(), std::bad_function_call);
    EXPECT_THROW(property.set(quor::Variant(1)), std::bad_function_call);
}

} // namespace
