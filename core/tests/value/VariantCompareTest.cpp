#include "core/value/VariantCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/text/NumberText.h"
#include "core/tests/support/TestText.h"

namespace quor {
namespace {

using T = Variant::Type;

using quor::test::narrow;

using quor::test::bytes;

StringView<char> token(const char* text)
{
    return StringView<char>(text, text + std::strlen(text));
}

TEST(VariantCompareTest, ByteVectors)
{
    const struct {
        ByteVector a;
        ByteVector b;
        int result;
    } rows[] = {
        {{1, 2}, {1, 2, 3}, -1}, {{1, 3}, {1, 2, 3}, 1}, {{1, 2, 3}, {1, 2}, 1}, {{}, {}, 0},
        {{}, {0}, -1},           {{0x7F}, {0x80}, -1},   {{0xFF}, {0x01}, 1},    {{5, 6}, {5, 6}, 0},
    };
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(compareByteVectors(rows[i].a, rows[i].b), rows[i].result) << "row " << i;
}

TEST(VariantCompareTest, Lists)
{
    const Variant nan(std::numeric_limits<double>::quiet_NaN());
    const struct {
        VariantList a;
        VariantList b;
        int result;
    } rows[] = {
        {{1, 2}, {1, 2}, 0},
        {{1}, {1, 0}, -1},
        {{1, 0}, {1}, 1},
        {{}, {}, 0},
        {{1, 2}, {1, 3}, -1},
        {{1, 3}, {1, 2}, 1},
        {{2}, {1, 5}, 1},
        {{String(L"a")}, {String(L"b")}, -1},
        {{1}, {1.0}, 0}, // equal across number kinds
        // Values that order equal but are not equal give 1.
        {{nan}, {nan}, 1},
        {{Variant()}, {Variant()}, 1},
    };
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(compareVariantLists(rows[i].a, rows[i].b), rows[i].result) << "row " << i;
}

TEST(VariantCompareTest, Maps)
{
    const struct {
        VariantMap a;
        VariantMap b;
        int result;
    } rows[] = {
        {{{L"a", 1}}, {{L"a", 1}}, 0},
        {{{L"a", 1}}, {{L"b", 1}}, -1},
        {{{L"b", 1}}, {{L"a", 1}}, 1},
        {{{L"a", 1}}, {{L"a", 2}}, -1},
        {{{L"a", 2}}, {{L"a", 1}}, 1},
        {{{L"a", 1}}, {{L"a", 1}, {L"b", 0}}, -1},
        {{{L"a", 1}, {L"b", 0}}, {{L"a", 1}}, 1},
        {{}, {}, 0},
        {{}, {{L"a", 1}}, -1},
        {{{L"a", Variant()}}, {{L"a", Variant()}}, 1},
    };
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(compareVariantMaps(rows[i].a, rows[i].b), rows[i].result) << "row " << i;
}

TEST(VariantCompareTest, ContainerOrderIsTheVariantOrder)
{
    // Nested containers: operator< and the container comparisons give the same order; values that are equivalent
    // but not equal (a nested Null) are equivalent for operator<, and the comparison goes on past them.
    const VariantList inner{Variant()};
    const Variant rows[] = {
        Variant(VariantList{}),
        Variant(VariantList{Variant(inner), 1}),
        Variant(VariantList{Variant(inner), 2}),
        Variant(VariantList{Variant(VariantList{1}), 0}),
        Variant(VariantList{Variant(VariantList{2})}),
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        for (size_t j = 0; j < std::size(rows); ++j) {
            const VariantList a = rows[i].toList();
            const VariantList b = rows[j].toList();
            EXPECT_EQ(rows[i] < rows[j], i < j) << i << " " << j;
            EXPECT_EQ(compareVariantLists(a, b) < 0, i < j) << i << " " << j;
            EXPECT_EQ(rows[i].orderCompare(rows[j]), orderVariantLists(a, b)) << i << " " << j;
        }
    }
    const Variant mapA(VariantMap{{L"k", Variant(inner)}, {L"z", 1}});
    const Variant mapB(VariantMap{{L"k", Variant(inner)}, {L"z", 2}});
    EXPECT_TRUE(mapA < mapB);
    EXPECT_FALSE(mapB < mapA);
    EXPECT_EQ(compareVariantMaps(mapA.toMap(), mapB.toMap()), -1);
    EXPECT_EQ(compareVariantMaps(mapA.toMap(), mapA.toMap()), 1); // equivalent, but a Null equals nothing
    EXPECT_EQ(mapA.orderCompare(mapA), 0);
}

TEST(VariantCompareTest, ComparisonExceptionMessage)
{
    const ComparisonException e;
    EXPECT_EQ(narrow(e.message()), "Invalid types for comparison");
    const ComparisonException copy(e);
    EXPECT_EQ(copy.message(), e.message());
}

TEST(VariantCompareTest, EscapeText)
{
    const struct {
        String text;
        const char* escaped;
    } rows[] = {
        {L"\"\t\u00E9", R"(\"\t\x00E9)"},
        {L"a\\b", R"(a\\b)"},
        {L"\n\r\x01\x1F", R"(\n\r\x0001\x001F)"},
        {L" ~\x7F", " ~\x7F"},
        {L"\x80\uFFFF", R"(\x0080\xFFFF)"},
        {L"\U0001F600", R"(\xD83D\xDE00)"},
        {L"plain", "plain"},
        {String(), ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(narrow(escapeVariantText(row.text)), row.escaped) << row.escaped;
}

TEST(VariantCompareTest, NumberTokens)
{
    const struct {
        const char* text;
        bool ok;
        int64_t value;
    } integers[] = {
        {"0x1F", true, 31},
        {"0X1F", true, 0},
        {"-", false, 0},
        {"", false, 0},
        {"42,", true, 42},
        {"-17]", true, -17},
        {"99999999999999999999", true, std::numeric_limits<int64_t>::max()},
        {"-99999999999999999999", true, std::numeric_limits<int64_t>::min()},
    };
    for (const auto& row : integers) {
        bool ok = !row.ok;
        EXPECT_EQ(toInt64(token(row.text), &ok), row.value) << row.text;
        EXPECT_EQ(ok, row.ok) << row.text;
    }
    // Only the first 63 bytes are read.
    const std::string longToken = std::string(63, '1') + "999";
    EXPECT_EQ(toInt64(StringView<char>(longToken.data(), longToken.data() + 10)), 1111111111);
    const std::string zeros = std::string(63, '0') + "7";
    bool ok = false;
    EXPECT_EQ(toInt64(StringView<char>(zeros.data(), zeros.data() + zeros.size()), &ok), 0);
    EXPECT_TRUE(ok);

    EXPECT_DOUBLE_EQ(toDouble(token("2.5e1}"), &ok), 25.0);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(toDouble(token("-0.125"), &ok), -0.125);
    EXPECT_EQ(toDouble(token("x"), &ok), 0.0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(toDouble(token("1e999"), &ok), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(ok);
    // The token ends where the range ends, not at the text's end.
    const char* text = "12345";
    EXPECT_EQ(toDouble(StringView<char>(text, text + 2)), 12.0);
}

TEST(VariantCompareTest, FloatConversion)
{
    const struct {
        Variant value;
        bool ok;
        float result;
    } rows[] = {
        {Variant(true), true, 1.0f},
        {Variant(-3), true, -3.0f},
        {Variant(2.5), true, 2.5f},
        {Variant(L"0.1"), true, 0.1f},
        {Variant("1.5e2"), true, 150.0f},
        {bytes(std::string("2.5\0"
                           "7",
                           5)),
         true, 2.5f},
        {Variant(L"abc"), false, 0.0f},
        {Variant(VariantList{}), true, 0.0f}, // flag untouched
        {Variant(), false, 0.0f},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        bool ok = true;
        EXPECT_EQ(toFloat(rows[i].value, &ok), rows[i].result) << "row " << i;
        EXPECT_EQ(ok, rows[i].ok) << "row " << i;
    }
    EXPECT_TRUE(std::isinf(toFloat(bytes("inf"))));
    EXPECT_THROW(toFloat(Variant(L"1e39")), BadStringConversion);
    EXPECT_THROW(toFloat(Variant(L"abc")), BadStringConversion);
    EXPECT_NO_THROW(toFloat(Variant()));
}

// The Variant's own number conversions follow the text readers; these rows pin the cases their callers rely on.
TEST(VariantCompareTest, VariantNumberConversions)
{
    const struct {
        Variant value;
        bool ok;        // the flag after the call
        bool untouched; // the flag keeps the caller's value instead
        int32_t toInt;
    } rows[] = {
        {Variant(L"0x10"), true, false, 16},
        {Variant(L""), false, true, 0},
        {Variant(), false, false, 0},
        {Variant(VariantMap{{L"a", 1}}), false, true, 0},
        {Variant(4294967297ll), true, false, 1},
        {Variant(-2.9), true, false, -2},
        {bytes("2.5"), true, false, 2},
        {bytes(std::string("b11\0"
                           "9",
                           5)),
         true, false, 3}, // the text ends at the zero byte
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        for (bool initial : {false, true}) {
            bool ok = initial;
            EXPECT_EQ(rows[i].value.toInt(&ok), rows[i].toInt) << "row " << i;
            EXPECT_EQ(ok, rows[i].untouched ? initial : rows[i].ok) << "row " << i;
        }
    }
    bool ok = false;
    EXPECT_DOUBLE_EQ(bytes("2.5").toDouble(&ok), 2.5);
    EXPECT_TRUE(ok);
    EXPECT_EQ(bytes("inf").toDouble(&ok), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(ok);
    EXPECT_THROW(Variant(L"abc").toInt64(), BadStringConversion);
    EXPECT_EQ(Variant().toInt64(), 0);
}

} // namespace
} // namespace quor
