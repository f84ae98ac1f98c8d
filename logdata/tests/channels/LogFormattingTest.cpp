#include "logdata/channels/LogFormatting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/archive/ArchiveXml.h"
#include "logdata/channels/ColourShading.h"
#include "maths/MathConstant.h"
#include "logdata/channels/Var.h"

using quor::String;

namespace {

constexpr int64_t kSecond = 1000000000;

std::string utf8(const String& text)
{
    return text.ToStdString(wxConvUTF8);
}

} // namespace

TEST(LogFormatting, SplitAndJoinTimes)
{
    const int64_t times[] = {0,
                             1,
                             -1,
                             59 * kSecond + 999999999,
                             3661 * kSecond + 5,
                             -(90061 * kSecond + 123456789),
                             std::numeric_limits<int64_t>::max(),
                             std::numeric_limits<int64_t>::min() + 1};
    for (const int64_t t : times)
        EXPECT_EQ(zel::joinTime(zel::splitTime(t)), t) << t;

    const zel::SplitTime split = zel::splitTime(-(90061 * kSecond + 123456789));
    EXPECT_TRUE(split.negative);
    EXPECT_EQ(split.days, 1);
    EXPECT_EQ(split.hours, 1);
    EXPECT_EQ(split.minutes, 1);
    EXPECT_EQ(split.seconds, 1);
    EXPECT_EQ(split.nanoseconds, 123456789);
    EXPECT_EQ(split.milliseconds(), 123);
    // The most negative count splits without overflow.
    EXPECT_TRUE(zel::splitTime(std::numeric_limits<int64_t>::min()).negative);
}

TEST(LogFormatting, TimeTexts)
{
    const struct {
        int64_t ns;
        int decimals;
        const char* timeOfDay;
        const char* offset;
    } rows[] = {
        {1001500000, -1, "0:00:01.0015", "+0:00:01.0015"},
        {1000150000, -1, "0:00:01.00015", "+0:00:01.00015"},
        {2 * kSecond, -1, "0:00:02.000", "+0:00:02.000"},
        {1000000001, -1, "0:00:01.000000001", "+0:00:01.000000001"},
        {1234567890, 8, "0:00:01.234567", "+0:00:01.234567"},
        {1234567890, 0, "0:00:01", "+0:00:01"},
        {1234567890, 2, "0:00:01.23", "+0:00:01.23"},
        {0, -1, "0:00:00.000", "0:00:00.000"},
        {-(3723 * kSecond + 500000000), 1, "-1:02:03.5", "-1:02:03.5"},
        {(86400 + 3600) * kSecond, 0, "1d1:00:00", "+1d1:00:00"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(utf8(zel::formatTimeOfDay(row.ns, row.decimals)), row.timeOfDay) << row.ns << "/" << row.decimals;
        EXPECT_EQ(utf8(zel::formatTimeOffset(row.ns, row.decimals)), row.offset) << row.ns << "/" << row.decimals;
    }
}

TEST(LogFormatting, Durations)
{
    const struct {
        int64_t seconds;
        const char* text;
    } rows[] = {{0, "00s"},
                {5, "05s"},
                {65, "01m05s"},
                {3661, "1h01m01s"},
                {-3661, "-1h01m01s"},
                {86400, "1d0h00m00s"},
                {90061, "1d1h01m01s"},
                {3600, "1h00m00s"}};
    for (const auto& row : rows)
        EXPECT_EQ(utf8(zel::formatDuration(row.seconds * kSecond)), row.text) << row.seconds;
    EXPECT_EQ(utf8(zel::formatDuration(5 * kSecond + 999999999)), "05s"); // no fraction, no rounding
}

TEST(LogFormatting, ParseDurations)
{
    const struct {
        const wchar_t* text;
        bool ok;
        int64_t ns;
    } rows[] = {
        {L"05s", true, 5 * kSecond},
        {L"1h01m01s", true, 3661 * kSecond},
        {L"-1h01m01s", true, -3661 * kSecond},
        {L"1d0h00m00s", true, 86400 * kSecond},
        {L"0:00:01.0015", true, 1001500000},
        {L"-1:02:03.5", true, -(3723 * kSecond + 500000000)},
        {L"1d1:00:00", true, 90000 * kSecond},
        {L"3:07", true, 187 * kSecond},
        {L"12.25", true, 12250000000},
        {L"  42  ", true, 42 * kSecond},
        {L"1.5s", true, 1500000000},
        {L"0.1234567891s", true, 123456789},
        {L"", false, 0},
        {L"-", false, 0},
        {L"abc", false, 0},
        {L"1:2:3:4", false, 0},
        {L"1:", false, 0},
        {L":5", false, 0},
        {L"1.5h", false, 0},
        {L"1h1h", false, 0},
        {L"1.", false, 0},
        {L"1.5:03", false, 0},
        {L"99999999999999999999999999999", false, 0},
        {L"999999999999h", false, 0},
    };
    for (const auto& row : rows) {
        bool ok = !row.ok;
        const int64_t ns = zel::parseDuration(row.text, ok);
        EXPECT_EQ(ok, row.ok) << utf8(row.text);
        if (row.ok) {
            EXPECT_EQ(ns, row.ns) << utf8(row.text);
        }
    }
    // Every duration text reads back to its whole seconds.
    for (const int64_t seconds : {int64_t(0), int64_t(59), int64_t(3599), int64_t(123456)}) {
        bool ok = false;
        EXPECT_EQ(zel::parseDuration(zel::formatDuration(seconds * kSecond), ok), seconds * kSecond);
        EXPECT_TRUE(ok);
    }

    const std::wstring field = L"0123x";
    const wchar_t* p = field.data();
    bool ok = true;
    EXPECT_EQ(zel::parseDecimalField(p, field.data() + field.size(), ok), 123);
    EXPECT_TRUE(ok);
    EXPECT_EQ(*p, L'x');
    EXPECT_EQ(zel::parseDecimalField(p, field.data() + field.size(), ok), 0);
    EXPECT_FALSE(ok);
}

TEST(LogFormatting, ValueTexts)
{
    EXPECT_EQ(utf8(zel::formatScaledValue(zel::ScaledValue{2.0, 1.0, L"bar"}, 3.0)), "7 [bar]");
    EXPECT_EQ(utf8(zel::formatScaledValue(zel::ScaledValue{0.5, 0.0, L""}, 3.0)), "1.5 []");
    EXPECT_EQ(utf8(zel::formatReal(std::nan(""))), "invalid");
    EXPECT_EQ(utf8(zel::formatReal(2.5)), "2.5");

    const struct {
        uint64_t value;
        const char* text;
    } hex[] = {{0, ""},         {5, "0x05"},           {15, "0x0F"},
               {16, "0x10"},    {255, "0xFF"},         {256, "0x0100"},
               {511, "0x01FF"}, {0xABCDE, "0x0ABCDE"}, {0xFFFFFFFFFFFFFFFFull, "0xFFFFFFFFFFFFFFFF"}};
    for (const auto& row : hex)
        EXPECT_EQ(utf8(zel::formatHex(row.value)), row.text) << row.value;

    const struct {
        uint32_t code;
        const char* name;
    } types[] = {{0, "undefined"},
                 {quorcom::Var::UInt8, "u8"},
                 {quorcom::Var::UInt16, "u16"},
                 {quorcom::Var::UInt24, "u24"},
                 {quorcom::Var::UInt32, "u32"},
                 {5, "unknown"},
                 {quorcom::Var::UInt64, "u64"},
                 {66, "f16"},
                 {quorcom::Var::Float, "f32"},
                 {quorcom::Var::Double, "f64"},
                 {quorcom::Var::Int8, "i8"},
                 {quorcom::Var::Int16, "i16"},
                 {quorcom::Var::Int24, "i24"},
                 {quorcom::Var::Int32, "i32"},
                 {quorcom::Var::Int64, "i64"},
                 {137, "unknown"},
                 {32768, "u8[N]"},
                 {32769, "u8[1]"},
                 {32776, "u8[8]"},
                 {32777, "unknown"}};
    for (const auto& row : types)
        EXPECT_EQ(utf8(zel::dataTypeName(row.code)), row.name) << row.code;
}

TEST(LogFormatting, TimeDistanceAttributes)
{
    zel::TimeDistance written{-123456789012345, 1234.5};
    quor::ArchiveXml saving(quor::Archive::Saving);
    saving.beginElement(L"point");
    zel::serializeTimeDistance(saving, written);
    saving.endElement();
    String text;
    saving.toString(text);
    EXPECT_NE(text.find(L"t=\"-123456789012345\""), String::npos);

    quor::ArchiveXml loading(quor::Archive::Loading);
    loading.fromString(text);
    ASSERT_TRUE(loading.beginElement(L"point"));
    zel::TimeDistance read;
    zel::serializeTimeDistance(loading, read);
    EXPECT_EQ(read.time, written.time);
    EXPECT_EQ(read.distance, written.distance);

    // Damaged attributes leave the values as they were.
    quor::ArchiveXml damaged(quor::Archive::Loading);
    damaged.fromString(L"<point t=\"12x\" d=\"far\"/>");
    ASSERT_TRUE(damaged.beginElement(L"point"));
    zel::TimeDistance kept{7, 8.0};
    zel::serializeTimeDistance(damaged, kept);
    EXPECT_EQ(kept.time, 7);
    EXPECT_EQ(kept.distance, 8.0);
}

TEST(LogFormatting, BuiltinConstants)
{
    std::vector<zel::MathConstant> list;
    zel::appendBuiltinConstants(list);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(utf8(zel::joinConstantNames(list)), "PI PHI E true false ");
    ASSERT_NE(zel::findConstant(L"PI"), nullptr);
    EXPECT_EQ(zel::findConstant(L"PI")->real, 3.141592653589793);
    EXPECT_EQ(zel::findConstant(L"pi"), nullptr); // names compare exactly
    EXPECT_EQ(zel::findConstant(L"true")->kind, zel::MathConstant::Integer);
    EXPECT_EQ(utf8(zel::constantText(*zel::findConstant(L"false"))), "0");
    EXPECT_EQ(utf8(zel::constantText(zel::makeIntegerConstant(L"n", -42))), "-42");
    zel::MathConstant word;
    word.kind = zel::MathConstant::Text;
    word.text = L"abc";
    EXPECT_EQ(utf8(zel::constantText(word)), "abc");
    EXPECT_EQ(std::stod(utf8(zel::constantText(*zel::findConstant(L"E")))), 2.718281828459045);
}

TEST(ColourShading, DarkenLightenAndDarkness)
{
    const struct {
        uint32_t colour;
        int k;
        uint32_t darkened;
        uint32_t lightened;
    } rows[] = {
        {0x80FF8040, 0, 0x80FF8040, 0x80FF8040},    {0x80FF8040, 128, 0xBF7F4020, 0xBFFFBF9F},
        {0x00000000, 256, 0xFF000000, 0xFFFFFFFF},  {0xFFFFFFFF, 256, 0xFF000000, 0xFFFFFFFF},
        {0x00FFFFFF, 1000, 0xFF000000, 0xFFFFFFFF}, // out of range k stays within the bytes
        {0x00FFFFFF, -5, 0x00FFFFFF, 0x00FFFFFF},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(zel::darken(row.colour, row.k), row.darkened) << std::hex << row.colour << " " << std::dec << row.k;
        EXPECT_EQ(zel::lighten(row.colour, row.k), row.lightened) << std::hex << row.colour << " " << std::dec << row.k;
    }
    EXPECT_TRUE(zel::isDark(0xFF000000));
    EXPECT_FALSE(zel::isDark(0xFFFFFFFF));
    EXPECT_TRUE(zel::isDark(0xFF0000FF));  // pure red: 299 * 255 = 76245
    EXPECT_FALSE(zel::isDark(0xFF00FF00)); // pure green: 587 * 255 = 149685
}

TEST(ColourShading, RandomSeedOfATime)
{
    // Two rounds of the noise function in 32-bit arithmetic, then the remainder by 100000.
    const struct {
        uint32_t time;
        uint32_t seed;
    } known[] = {{0, 7981}, {1, 70493}, {12345, 43453}};
    for (const auto& row : known)
        EXPECT_EQ(zel::randomSeed(row.time), row.seed) << row.time;

    for (const uint32_t t : {0u, 1u, 12345u, 0xFFFFFFFFu})
        EXPECT_LT(zel::randomSeed(t), 100000u) << t;
    EXPECT_EQ(zel::randomSeed(12345u), zel::randomSeed(12345u));
    EXPECT_NE(zel::randomSeed(1u), zel::randomSeed(2u));
    EXPECT_LT(zel::randomSeed(), 100000u);
}
