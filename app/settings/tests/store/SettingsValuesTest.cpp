#include "app/settings/SettingsValues.h"
#include "app/settings/SettingsJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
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
        {"5.", T::Double, 5},
        {"1E+2", T::Double, 100},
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
    for (const char* damaged : {"1.5.2", "1e", "1.5-3", "+-1", "-", "1e+", ".e1", "1.5e5.0", "-+1"}) {
        SettingsValues values;
        const std::string text = std::string("{\"a\":1,\"n\":") + damaged + "}";
        EXPECT_FALSE(quor::addSettingsFromJsonUtf8(text.data(), text.size(), values)) << damaged;
        EXPECT_EQ(settingsValuesKeys(values), std::vector<std::wstring>{L"a"}) << damaged;
    }
}

TEST(SettingsValues, KeysOfEveryCharacterKeepTheirOrderAndForm)
{
    // Stored as UTF-8, also characters that are no Unicode scalar values: each comes back as it went in, in the order
    // of the characters' numbers.
    const std::vector<std::wstring> keys = {L"",
                                            L"A",
                                            L"a/b",
                                            std::wstring(1, wchar_t(0x7F)),
                                            L"\u00e9",
                                            L"\u0800",
                                            std::wstring(1, wchar_t(0xD800)),
                                            L"\uFFFF",
                                            std::wstring(1, wchar_t(0x10000)),
                                            std::wstring(1, wchar_t(0x10FFFF)),
                                            std::wstring(1, wchar_t(0x7FFFFFFF))};
    SettingsValues values;
    for (size_t i = keys.size(); i-- > 0;)
        values.addIfAbsent(keys[i], Variant(static_cast<int>(i)));
    EXPECT_EQ(settingsValuesKeys(values), keys);
    for (size_t i = 0; i < keys.size(); ++i) {
        ASSERT_NE(values.find(keys[i]), nullptr) << i;
        EXPECT_EQ(values.find(keys[i])->toInt(), static_cast<int>(i));
    }
}

TEST(SettingsValues, ValuesReadLaterAndWrittenFromTheirKeptText)
{
    using T = Variant::Type;
    const std::string text = "{\"a\":\"x y\",\"b\":-5,\"c\":7,\"d\":[1,\"y\"],\"e\\x00E9\":true,\"f\":1.50,"
                             "\"g\":\"t\\tab\",k:-0,\"n\":null}";
    SettingsValues values;
    ASSERT_TRUE(quor::addSettingsFromJsonUtf8(text.data(), text.size(), values));
    // Written back before any value is asked for: in the writer's own forms (positive numbers quoted, as they read
    // back as 64-bit integers).
    const std::string written = "{\"a\":\"x y\",\"b\":-5,\"c\":\"7\",\"d\":[\"1\",\"y\"],\"e\\x00E9\":true,\"f\":1.5,"
                                "\"g\":\"t\\tab\",\"k\":0}";
    EXPECT_EQ(quor::settingsMapToJsonAscii(values), written);
    EXPECT_EQ(quor::settingsMapToJsonAscii(values), written) << "the second time from the kept texts";

    struct Case {
        const wchar_t* key;
        T type;
        const wchar_t* text;
    };
    const Case cases[] = {{L"a", T::String, L"x y"},   {L"b", T::Int, L"-5"},     {L"c", T::UInt64, L"7"},
                          {L"e\u00e9", T::Bool, L"1"}, {L"f", T::Double, L"1.5"}, {L"g", T::String, L"t\tab"},
                          {L"k", T::Int, L"0"}};
    for (const Case& c : cases) {
        const Variant* value = std::as_const(values).find(c.key);
        ASSERT_NE(value, nullptr) << c.key;
        EXPECT_EQ(value->type(), c.type) << c.key;
        EXPECT_EQ(value->toString(), quor::String(c.text)) << c.key;
    }
    EXPECT_EQ(values.find(L"d")->toList().size(), 2u);
    EXPECT_FALSE(values.contains(L"n"));

    // A value changed through the map is written anew; the others keep their texts.
    bool inserted = true;
    values.obtain(L"a", inserted) = Variant(L"new");
    EXPECT_FALSE(inserted);
    *values.find(L"b") = Variant(-6);
    EXPECT_TRUE(values.erase(L"c"));
    EXPECT_EQ(quor::settingsMapToJsonAscii(values),
              "{\"a\":\"new\",\"b\":-6,\"d\":[\"1\",\"y\"],\"e\\x00E9\":true,\"f\":1.5,\"g\":\"t\\tab\",\"k\":0}");
}

TEST(SettingsValues, InsertsAndErasesAnywhereKeepOrderValuesAndTexts)
{
    // A map read from a file (room kept before its first entry) and one filled key by key (room made on demand):
    // keys sorting before, among and after the others, erased near both ends, against an ordered model.
    for (const bool read : {true, false}) {
        SCOPED_TRACE(read ? "read from a text" : "filled key by key");
        SettingsValues values;
        std::map<std::wstring, int> model;
        std::string text = "{";
        for (int i = 100; i < 400; ++i) {
            text += (i > 100 ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(-i);
            model[L"k" + std::to_wstring(i)] = -i;
        }
        text += "}";
        if (read) {
            ASSERT_TRUE(quor::addSettingsFromJsonUtf8(text.data(), text.size(), values));
        } else {
            for (const auto& [key, value] : model)
                values.addIfAbsent(key, Variant(value));
        }
        const auto check = [&](const char* step) {
            SCOPED_TRACE(step);
            ASSERT_EQ(values.size(), model.size());
            std::string expected = "{";
            size_t i = 0;
            for (const auto& [key, value] : model) {
                ASSERT_EQ(values.keyAt(i), key);
                ASSERT_EQ(values.valueAt(i).toInt(), value) << std::string(key.begin(), key.end());
                expected += (i++ ? ",\"" : "\"") + std::string(key.begin(), key.end()) + "\":" + std::to_string(value);
            }
            EXPECT_EQ(quor::settingsMapToJsonAscii(values), expected + "}");
        };
        bool inserted = false;
        // More keys before the first than any room kept, each time before all others.
        for (int i = 99; i >= 0; --i) {
            values.obtain(L"a" + std::to_wstring(100 + i), inserted) = Variant(-i);
            model[L"a" + std::to_wstring(100 + i)] = -i;
        }
        check("before the first");
        for (const int i : {250, 101, 399, 150}) {
            values.obtain(L"k" + std::to_wstring(i) + L"x", inserted) = Variant(-7);
            model[L"k" + std::to_wstring(i) + L"x"] = -7;
        }
        values.obtain(L"z", inserted) = Variant(-9);
        model[L"z"] = -9;
        check("among and after");
        for (const wchar_t* key : {L"a100", L"a101", L"a150", L"k399x", L"z", L"k250", L"a199"}) {
            EXPECT_TRUE(values.erase(key));
            model.erase(key);
        }
        check("erased near both ends");
        for (int i = 0; i < 3; ++i) {
            values.obtain(L"a" + std::to_wstring(i), inserted) = Variant(-i);
            model[L"a" + std::to_wstring(i)] = -i;
        }
        check("before the first after erasing");
    }
}

TEST(SettingsJson, NestingLimitIsTheSameForBothReaders)
{
    // A value 64 levels below the member's reads, one more is damage: the byte reader, which checks without
    // decoding, and the text reader agree.
    for (const int depth : {63, 64, 65}) {
        for (const char* inner : {"1", "\"t\"", "[]"}) {
            std::string value = inner;
            for (int i = 1; i < depth; ++i)
                value = "[" + value + "]";
            const std::string text = "{\"a\":1,\"b\":" + value + "}";
            SCOPED_TRACE(text);
            SettingsValues bytes;
            SettingsValues wide;
            const bool fromBytes = quor::addSettingsFromJsonUtf8(text.data(), text.size(), bytes);
            const bool fromText = quor::addSettingsFromJson(quor::String(std::wstring(text.begin(), text.end())), wide);
            EXPECT_EQ(fromBytes, depth <= 64);
            EXPECT_EQ(fromText, fromBytes);
            EXPECT_EQ(settingsValuesKeys(bytes), settingsValuesKeys(wide));
            if (fromBytes) {
                EXPECT_EQ(quor::settingsMapToJsonAscii(bytes), quor::settingsMapToJsonAscii(wide));
            }
        }
    }
}
