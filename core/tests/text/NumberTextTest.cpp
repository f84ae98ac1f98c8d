#include "core/text/NumberText.h"
#include "core/tests/support/TestText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace quor {
namespace {

using quor::test::narrow;

// The message of the BadStringConversion that call throws, or "no throw".
template <class F> std::string thrownMessage(F call)
{
    try {
        call();
    } catch (const BadStringConversion& e) {
        return narrow(e.message());
    }
    return "no throw";
}

TEST(NumberTextTest, StripNumberPrefixDetectsBase)
{
    const struct {
        const wchar_t* text;
        int base;
        const wchar_t* digits;
    } rows[] = {
        {L"", 0, L""},         {L"b101", 2, L"101"},     {L"B0", 2, L"0"},
        {L"0b101", 2, L"101"}, {L"0B1", 2, L"1"},        {L"0b2", 10, L"0b2"}, // a binary marker needs a binary digit
        {L"bad", 0, L""},      {L"b1ad", 2, L"1ad"},     {L"$1F", 16, L"1F"},
        {L"0x1F", 16, L"1F"},  {L"0X1F", 16, L"1F"},     {L"0x", 16, L""},
        {L"1Fh", 16, L"1F"},   {L"1FH", 10, L"1FH"}, // only the lower-case h is a marker
        {L"FFH", 0, L""},      {L"-0x1F", 10, L"-0x1F"}, {L" 12", 0, L""},
        {L"+5", 0, L""},       {L"h", 16, L""},
    };
    for (const auto& row : rows) {
        int base = -5;
        const String digits = stripNumberPrefix(row.text, base);
        EXPECT_EQ(base, row.base) << narrow(row.text);
        EXPECT_EQ(narrow(digits), narrow(row.digits)) << narrow(row.text);
        EXPECT_EQ(numberBase(row.text), row.base) << narrow(row.text);
    }
}

TEST(NumberTextTest, IntegerConversionsWithBaseDetection)
{
    const String forty(40, L'1');
    const struct {
        String text;
        bool ok;
        int64_t value;
    } rows[] = {
        {L"b101", true, 5},
        {L"B101", true, 5},
        {L"0b101", true, 5},
        {L"0B101", true, 5},
        {L"101", true, 101},
        {L"b101 ", true, 5},
        {L"b10 1", true, 2},
        {L"b1\u200B1", true, 1}, // the zero width space ends the digits as well
        {L"b102", false, 0},
        {L"0x1F", true, 31},
        {L"0X1F", true, 31},
        {L"$1F", true, 31},
        {L"1Fh", true, 31},
        {L"$-1f", true, -31},
        {L"1FH", true, 1},
        {L"FFH", false, 0},
        {L"-0x1F", true, 0},
        {L"0x", false, 0},
        {L"0b2", true, 0},
        {L"12abc", true, 12},
        {L"abc", false, 0},
        {L"+5", false, 0},
        {L"-2147483648", true, std::numeric_limits<int32_t>::min()},
        {L"2147483647", true, 2147483647},
        {L"2147483648", false, 2147483647}, // out of range gives the nearest limit
        {L"-2147483649", false, std::numeric_limits<int32_t>::min()},
        {L"b" + forty, true, 2147483647}, // the first 31 digits
        {L"0\u0661", true, 0},            // non-ASCII digits are not digits
    };
    for (const auto& row : rows) {
        bool ok = !row.ok;
        EXPECT_EQ(row.text.toInt(&ok), row.value) << narrow(row.text);
        EXPECT_EQ(ok, row.ok) << narrow(row.text);
        if (row.ok) {
            EXPECT_EQ(row.text.toInt(), row.value) << narrow(row.text);
        } else {
            EXPECT_THROW(row.text.toInt(), BadStringConversion) << narrow(row.text);
        }
    }
}

TEST(NumberTextTest, IntegerWidthsAndSigns)
{
    bool ok = false;
    EXPECT_EQ(String(L"-1").toUInt(&ok), 4294967295u);
    EXPECT_TRUE(ok);
    EXPECT_EQ(String(L"-4294967295").toUInt(&ok), 1u);
    EXPECT_TRUE(ok);
    EXPECT_EQ(String(L"4294967296").toUInt(&ok), 4294967295u);
    EXPECT_FALSE(ok);
    EXPECT_EQ(String(L"b" + String(40, L'1')).toUInt(&ok), 4294967295u);
    EXPECT_TRUE(ok);
    EXPECT_EQ(String(L"b" + String(70, L'1')).toInt64(&ok), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(String(L"b" + String(70, L'1')).toUInt64(&ok), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(String(L"9223372036854775807").toInt64(&ok), std::numeric_limits<int64_t>::max());
    EXPECT_TRUE(ok);
    EXPECT_EQ(String(L"-9223372036854775808").toInt64(&ok), std::numeric_limits<int64_t>::min());
    EXPECT_TRUE(ok);
    EXPECT_EQ(String(L"9223372036854775808").toInt64(&ok), std::numeric_limits<int64_t>::max());
    EXPECT_FALSE(ok);
    EXPECT_EQ(String(L"0xFFFFFFFFFFFFFFFF").toUInt64(&ok), std::numeric_limits<uint64_t>::max());
    EXPECT_TRUE(ok);
    EXPECT_EQ(String(L"18446744073709551616").toUInt64(&ok), std::numeric_limits<uint64_t>::max());
    EXPECT_FALSE(ok);
    EXPECT_EQ(String(L"-1").toUInt64(&ok), std::numeric_limits<uint64_t>::max());
    EXPECT_TRUE(ok);
}

TEST(NumberTextTest, ExplicitBases)
{
    const struct {
        const wchar_t* text;
        int base;
        bool ok;
        int32_t value;
    } rows[] = {
        {L"+5", 10, true, 5},   {L"  42x", 10, true, 42}, {L"0x1F", 10, true, 0}, {L"0x1F", 16, true, 31},
        {L"1f", 16, true, 31},  {L"0xg", 16, false, 0},   {L"17", 8, true, 15},   {L"8", 8, false, 0},
        {L"1012", 2, false, 0}, {L"110", 2, true, 6},     {L"0b1", 2, false, 0},  {L"$1F", 16, false, 0},
    };
    for (const auto& row : rows) {
        bool ok = !row.ok;
        EXPECT_EQ(String(row.text).toInt(&ok, row.base), row.value) << narrow(row.text) << " base " << row.base;
        EXPECT_EQ(ok, row.ok) << narrow(row.text) << " base " << row.base;
    }
    // The free readers keep their default of base 10.
    EXPECT_EQ(stringToInt(L"0x10"), 0);
    EXPECT_EQ(stringToInt(L"0x10", nullptr, -1), 16);
}

TEST(NumberTextTest, EmptyTextLeavesTheFlagAlone)
{
    for (bool initial : {false, true}) {
        bool ok = initial;
        EXPECT_EQ(String().toInt(&ok), 0);
        EXPECT_EQ(String().toUInt(&ok), 0u);
        EXPECT_EQ(String().toInt64(&ok), 0);
        EXPECT_EQ(String().toUInt64(&ok, 7), 0u);
        EXPECT_EQ(String().toFloat(&ok), 0.0f);
        EXPECT_EQ(stringToDouble(String(), &ok), 0.0);
        EXPECT_EQ(ok, initial);
    }
    EXPECT_NO_THROW(String().toInt());
    EXPECT_NO_THROW(stringToDouble(String()));
    bool ok = true;
    EXPECT_FALSE(stringToBool(String(), &ok));
    EXPECT_FALSE(ok);
    EXPECT_THROW(stringToBool(String()), BadStringConversion);
}

TEST(NumberTextTest, FailureMessages)
{
    EXPECT_EQ(thrownMessage([] { String(L"5").toInt(nullptr, 7); }), "Unknown base (7) for conversion of \"5\"");
    EXPECT_EQ(thrownMessage([] { String(L"abc").toInt(); }), "Unknown base (0) for conversion of \"\"");
    EXPECT_EQ(thrownMessage([] { String(L"0x").toUInt(); }), "Converting: \"\" to type: unsigned int");
    EXPECT_EQ(thrownMessage([] { String(L"b102").toInt64(); }), "Converting: \"102\" to type: __int64");
    EXPECT_EQ(thrownMessage([] { String(L"zz").toUInt64(nullptr, 16); }),
              "Converting: \"zz\" to type: unsigned __int64");
    EXPECT_EQ(thrownMessage([] { String(L"-x").toInt(); }), "Converting: \"-x\" to type: int");
    EXPECT_EQ(thrownMessage([] { String(L"x1").toFloat(); }), "Converting: \"x1\" to type: float");
    EXPECT_EQ(thrownMessage([] { stringToDouble(L"infinity"); }), "Converting: \"infinity\" to type: double");
    EXPECT_EQ(thrownMessage([] { stringToBool(L"maybe"); }), "Converting: \"maybe\" to type: bool");

    bool ok = true;
    EXPECT_EQ(String(L"5").toInt(&ok, 7), 0);
    EXPECT_FALSE(ok);
}

TEST(NumberTextTest, Reals)
{
    const struct {
        const wchar_t* text;
        bool ok;
        double value;
    } rows[] = {
        {L"1.5e3", true, 1500.0},  {L"  -2.25xyz", true, -2.25}, {L"+.5", true, 0.5},   {L"5.", true, 5.0},
        {L"1e", true, 1.0},        {L"1e+", true, 1.0},          {L"2E-2", true, 0.02}, {L"0x10", true, 0.0},
        {L"1e-400", true, 0.0},    {L".", false, 0.0},           {L"-", false, 0.0},    {L"abc", false, 0.0},
        {L"infinity", false, 0.0}, {L" inf", false, 0.0},
    };
    for (const auto& row : rows) {
        bool ok = !row.ok;
        const double value = stringToDouble(row.text, &ok);
        EXPECT_EQ(ok, row.ok) << narrow(row.text);
        if (row.ok) {
            EXPECT_DOUBLE_EQ(value, row.value) << narrow(row.text);
        }
    }
    bool ok = true;
    EXPECT_EQ(stringToDouble(L"1e999", &ok), std::numeric_limits<double>::max());
    EXPECT_FALSE(ok);
    EXPECT_EQ(stringToDouble(L"-1e999", &ok), std::numeric_limits<double>::lowest());
    EXPECT_FALSE(ok);
    // The float reader reads floats itself: 1e39 does not fit although the double would.
    EXPECT_EQ(String(L"1e39").toFloat(&ok), std::numeric_limits<float>::max());
    EXPECT_FALSE(ok);
    EXPECT_EQ(String(L"0.1").toFloat(&ok), 0.1f);
    EXPECT_TRUE(ok);
}

TEST(NumberTextTest, SpecialRealNames)
{
    const struct {
        const wchar_t* text;
        uint64_t doubleBits;
        uint32_t floatBits;
    } rows[] = {
        {L"nan", 0x7FF8000000000000ull, 0x7FC00000u},       {L"NaN", 0x7FF8000000000000ull, 0x7FC00000u},
        {L"-nan", 0xFFF8000000000000ull, 0xFFC00000u},      {L"nan(ind)", 0x7FF8000000000000ull, 0x7FC00000u},
        {L"-NaN(IND)", 0xFFF8000000000000ull, 0xFFC00000u}, {L"inf", 0x7FF0000000000000ull, 0x7F800000u},
        {L"INF", 0x7FF0000000000000ull, 0x7F800000u},       {L"-inf", 0xFFF0000000000000ull, 0xFF800000u},
        {L"+Inf", 0x7FF0000000000000ull, 0x7F800000u},
    };
    for (const auto& row : rows) {
        bool ok = false;
        EXPECT_EQ(std::bit_cast<uint64_t>(stringToDouble(row.text, &ok)), row.doubleBits) << narrow(row.text);
        EXPECT_TRUE(ok) << narrow(row.text);
        EXPECT_EQ(std::bit_cast<uint32_t>(String(row.text).toFloat(&ok)), row.floatBits) << narrow(row.text);
        EXPECT_TRUE(ok) << narrow(row.text);
        double d = 0;
        float f = 0;
        EXPECT_TRUE(parseSpecialDouble(row.text, d)) << narrow(row.text);
        EXPECT_TRUE(parseSpecialFloat(row.text, f)) << narrow(row.text);
    }
    for (const wchar_t* text : {L"infinity", L" inf", L"inf ", L"1", L"", L"+nan", L"\u0131nf"}) {
        double d = 7.0;
        float f = 7.0f;
        EXPECT_FALSE(parseSpecialDouble(text, d)) << narrow(text);
        EXPECT_FALSE(parseSpecialFloat(text, f)) << narrow(text);
        EXPECT_EQ(d, 7.0);
        EXPECT_EQ(f, 7.0f);
    }
}

TEST(NumberTextTest, TruthValues)
{
    const struct {
        const wchar_t* text;
        bool ok;
        bool value;
    } rows[] = {
        {L" TRUE ", true, true}, {L"t", true, true},      {L"Yes", true, true},
        {L"Y", true, true},      {L"false", true, false}, {L"F", true, false},
        {L"no", true, false},    {L"N\t", true, false},   {L"1", true, true},
        {L"0", true, false},     {L"-1", true, true},     {L" 2", true, true},
        {L"1.5", true, true},    {L"2", true, true},      {L"maybe", false, false},
        {L"", false, false},     {L"   ", false, false},  {L"99999999999", false, false},
    };
    for (const auto& row : rows) {
        bool ok = !row.ok;
        EXPECT_EQ(stringToBool(row.text, &ok), row.value) << narrow(row.text);
        EXPECT_EQ(ok, row.ok) << narrow(row.text);
    }
}

} // namespace
} // namespace quor
