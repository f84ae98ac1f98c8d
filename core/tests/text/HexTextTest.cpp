#include "core/text/HexText.h"
#include "core/tests/support/TestText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace quor {
namespace {

using Bytes = std::vector<uint8_t>;

using quor::test::narrow;

TEST(HexTextTest, Encoding)
{
    const Bytes bytes = {0x00, 0xAB, 0xFF, 0x1C};
    EXPECT_EQ(hexEncode(bytes.data(), 3), "00abff");
    EXPECT_EQ(hexEncodeUpper(bytes.data(), 3), "00ABFF");
    EXPECT_EQ(hexEncode(bytes.data(), 0), "");
    EXPECT_EQ(hexEncodeUpper(nullptr, 0), "");

    char buffer[10];
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    hexEncode(bytes.data(), 4, buffer);
    EXPECT_EQ(std::string(buffer), "00abff1c");
    hexEncodeUpper(bytes.data(), 4, buffer);
    EXPECT_EQ(std::string(buffer), "00ABFF1C");
    EXPECT_EQ(buffer[9], 'x');

    Bytes digest(20);
    for (size_t i = 0; i < digest.size(); ++i)
        digest[i] = static_cast<uint8_t>(i * 13);
    const String hex = digestToHex(digest.data());
    EXPECT_EQ(narrow(hex), "000D1A2734414E5B6875828F9CA9B6C3D0DDEAF7");
}

TEST(HexTextTest, Decoding)
{
    const struct {
        std::string text;
        bool ok;
        Bytes written; // the bytes written over a buffer of 0xEE
    } rows[] = {
        {"0aFf", true, {0x0A, 0xFF}},
        {"", true, {}},
        {"abc", false, {}},
        {"12zz34", false, {0x12}},
        {"z1", false, {}},
        {"1 ", false, {}},
        {"0123456789abcdefABCDEF", true, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xAB, 0xCD, 0xEF}},
    };
    for (const auto& row : rows) {
        Bytes buffer(16, 0xEE);
        EXPECT_EQ(hexDecode(row.text.data(), row.text.size(), buffer.data()), row.ok) << row.text;
        Bytes expected = row.written;
        expected.resize(16, 0xEE);
        EXPECT_EQ(buffer, expected) << row.text;
    }

    EXPECT_EQ(hexToBytes("abc"), Bytes({0x00, 0x00}));
    EXPECT_EQ(hexToBytes("12zz34"), Bytes({0x12, 0x00, 0x00}));
    EXPECT_EQ(hexToBytes("c0FFee"), Bytes({0xC0, 0xFF, 0xEE}));
    EXPECT_TRUE(hexToBytes("").empty());
}

TEST(HexTextTest, DigitValues)
{
    const struct {
        wchar_t c;
        int value;
    } rows[] = {{L'0', 0}, {L'9', 9}, {L'a', 10}, {L'F', 15}, {L'f', 15}, {L'g', 0},
                {L'G', 0}, {L' ', 0}, {L'/', 0},  {L':', 0},  {L'@', 0},  {L'\uFF11', 0}};
    for (const auto& row : rows)
        EXPECT_EQ(hexDigitValue(row.c), row.value) << static_cast<int>(row.c);
    EXPECT_EQ(hexDigitValue(static_cast<char>(0xB1)), 0);
}

TEST(HexTextTest, HexStringOfNumbers)
{
    EXPECT_EQ(narrow(toHexString(255)), "FF");
    EXPECT_EQ(narrow(toHexString(0)), "0");
    EXPECT_EQ(narrow(toHexString(0x10)), "10");
    EXPECT_EQ(narrow(toHexString(0x123456789ABCDEF0ull)), "123456789ABCDEF0");
    EXPECT_EQ(narrow(toHexString(std::numeric_limits<uint64_t>::max())), "FFFFFFFFFFFFFFFF");
}

TEST(HexTextTest, OemText)
{
    // CP437: 0x81 is u-umlaut, 0xB0 a light shade block, 0xE1 sharp s.
    const std::string oem = "Gr\x81\xE1 \xB0";
    const String wide = fromOem(oem);
    EXPECT_EQ(wide, String(L"Gr\u00FC\u00DF \u2591"));
    EXPECT_EQ(fromOem(oem.c_str()), wide);
    EXPECT_EQ(toOem(wide), oem);

    // Zero bytes and zero characters end the text.
    EXPECT_EQ(fromOem(std::string("ab\0cd", 5)), String(L"ab"));
    EXPECT_EQ(toOem(String(L"ab\0cd", 5)), "ab");
    EXPECT_EQ(fromOem(static_cast<const char*>(nullptr)), String());
    EXPECT_EQ(toOem(String(L"\u20AC")), "?"); // not in the OEM code page
}

TEST(HexTextTest, TrimNumberZeros)
{
    const struct {
        const wchar_t* text;
        const wchar_t* trimmed;
    } rows[] = {
        {L"100", L"100"},      {L"0.000", L"0"}, {L"1.250", L"1.25"}, {L".0", L""},
        {L"2.500000", L"2.5"}, {L"3.000", L"3"}, {L"-0.10", L"-0.1"}, {L"", L""},
    };
    for (const auto& row : rows) {
        String text = row.text;
        trimNumberZeros(text);
        EXPECT_EQ(narrow(text), narrow(row.trimmed)) << narrow(row.text);
    }
}

TEST(HexTextTest, StreamDecimalPointIsKeptFromTheFirstCall)
{
    std::wostringstream classic;
    classic.imbue(std::locale::classic());
    const wchar_t first = streamDecimalPoint(classic);
    EXPECT_EQ(first, L'.');

    // A later stream whose locale uses a comma still answers the kept character.
    struct CommaPoint : std::numpunct<wchar_t> {
        wchar_t do_decimal_point() const override { return L','; }
    };
    std::wostringstream comma;
    comma.imbue(std::locale(std::locale::classic(), new CommaPoint));
    EXPECT_EQ(streamDecimalPoint(comma), first);
}

} // namespace
} // namespace quor
