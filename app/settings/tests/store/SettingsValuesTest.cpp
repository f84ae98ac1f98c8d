#include "app/settings/SettingsValues.h"
#include "app/settings/SettingsJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using quor::SettingsValues;
using quor::Variant;

namespace {

std::vector<std::wstring> settingsValuesKeys(const SettingsValues& values)
{
    std::vector<std::wstring> keys;
    for (const auto& [key, value] : values)
        keys.push_back(std::wstring(key));
    return keys;
}

} // namespace

TEST(SettingsValues, KeysStaySortedThroughInsertsErasesAndCompaction)
{
    SettingsValues values;
    bool inserted = false;
    values.obtain(L"m", inserted) = Variant(1);
    EXPECT_TRUE(inserted);
    values.obtain(L"m", inserted) = Variant(2);
    EXPECT_FALSE(inserted);
    // Appended after the last key, inserted before it, a duplicate refused with the first value kept.
    EXPECT_TRUE(values.addIfAbsent(L"z", Variant(3)));
    EXPECT_TRUE(values.addIfAbsent(L"a", Variant(4)));
    EXPECT_FALSE(values.addIfAbsent(L"m", Variant(5)));
    EXPECT_TRUE(values.addIfAbsent(L"", Variant(6)));
    EXPECT_EQ(settingsValuesKeys(values), (std::vector<std::wstring>{L"", L"a", L"m", L"z"}));
    ASSERT_NE(values.find(L"m"), nullptr);
    EXPECT_EQ(values.find(L"m")->toInt(), 2);
    EXPECT_EQ(values.find(L"mm"), nullptr);
    EXPECT_TRUE(values.erase(L"a"));
    EXPECT_FALSE(values.erase(L"a"));
    EXPECT_EQ(settingsValuesKeys(values), (std::vector<std::wstring>{L"", L"m", L"z"}));

    // A key given as a view of the map's own characters while the buffer grows.
    values.obtain(values.keyAt(2), inserted);
    EXPECT_FALSE(inserted);

    // Erasing most of many long keys rebuilds the key buffer; the rest keep their keys and values.
    for (int i = 0; i < 400; ++i)
        values.addIfAbsent(L"long/key/number/" + std::to_wstring(1000 + i), Variant(i));
    for (int i = 0; i < 400; ++i)
        if (i % 10 != 0)
            ASSERT_TRUE(values.erase(L"long/key/number/" + std::to_wstring(1000 + i)));
    EXPECT_EQ(values.size(), 43u);
    for (int i = 0; i < 400; i += 10) {
        const Variant* found = values.find(L"long/key/number/" + std::to_wstring(1000 + i));
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(found->toInt(), i);
    }
    EXPECT_EQ(values.find(L"z")->toInt(), 3);
    values.clear();
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(values.find(L"z"), nullptr);
}

TEST(SettingsJson, NumbersReadAsTheirKinds)
{
    using T = Variant::Type;
    struct Case {
        const char* text;
        T type;
        double value;
    };
    const Case cases[] = {
        {"0", T::UInt64, 0},
        {"+5", T::UInt64, 5},
        {"-5", T::Int, -5},
        {"-2147483648", T::Int, -2147483648.0},
        {"-2147483649", T::Int64, -2147483649.0},
        {"18446744073709551615", T::UInt64, 18446744073709551615.0},
        {"18446744073709551616", T::Double, 18446744073709551616.0},
        {"-9223372036854775809", T::Double, -9223372036854775809.0},
        {"1.5", T::Double, 1.5},
        {"+1.5", T::Double, 1.5},
        {"-.25", T::Double, -0.25},
        {"1e5", T::Double, 1e5},
        {"2E-3", T::Double, 2e-3},
        {"1e999", T::Double, HUGE_VAL},
        {"-1e999", T::Double, -HUGE_VAL},
        {"1e-999", T::Double, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SettingsValues values;
        const std::string text = std::string("{\"n\":") + c.text + "}";
        ASSERT_TRUE(quor::addSettingsFromJsonUtf8(text.data(), text.size(), values));
        // The wide reader reads the same.
        SettingsValues wide;
        ASSERT_TRUE(quor::addSettingsFromJson(quor::String::FromUTF8(text), wide));
        for (const SettingsValues* read : {&values, &wide}) {
            const Variant* n = read->find(L"n");
            ASSERT_NE(n, nullptr);
            EXPECT_EQ(n->type(), c.type);
            EXPECT_EQ(n->toDouble(), c.value);
        }
    }
    // Numbers that are not whole stop the reading there.
    for (const char* damaged : {"1.5.2", "1e", "1.5-3", "+-1", "-"}) {
        SettingsValues values;
        const std::string text = std::string("{\"a\":1,\"n\":") + damaged + "}";
        EXPECT_FALSE(quor::addSettingsFromJsonUtf8(text.data(), text.size(), values)) << damaged;
        EXPECT_EQ(settingsValuesKeys(values), std::vector<std::wstring>{L"a"}) << damaged;
    }
}
