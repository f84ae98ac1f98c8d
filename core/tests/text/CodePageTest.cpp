#include "core/text/CodePage.h"

#include <gtest/gtest.h>

#include "core/diag/Exception.h"

namespace {

using quor::String;

std::vector<char> bytesOf(std::initializer_list<int> values)
{
    std::vector<char> out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

TEST(CodePageTest, SingleByteTablesRoundTripEveryByte)
{
    for (unsigned codePage : {quor::CP_ACP, quor::CP_1252, quor::CP_OEMCP, quor::CP_437, quor::CP_ISO_8859_1}) {
        std::string all;
        for (int b = 1; b < 256; ++b)
            all.push_back(static_cast<char>(b));
        const std::wstring wide = quor::toWide(all, codePage);
        ASSERT_EQ(wide.size(), all.size()) << codePage;
        EXPECT_EQ(quor::toNarrow(wide.c_str(), codePage), all) << codePage;
    }
}

TEST(CodePageTest, KnownCharactersOfEachCodePage)
{
    struct Case {
        unsigned codePage;
        const char* bytes;
        const wchar_t* wide;
    };
    const Case cases[] = {
        {quor::CP_ACP, "\x80\x8A\x9F\xE9\x81", L"\u20AC\u0160\u0178\u00E9\u0081"},
        {quor::CP_OEMCP, "\x80\xB0\xE1\xFE\xFF", L"\u00C7\u2591\u00DF\u25A0\u00A0"},
        {quor::CP_ISO_8859_1, "\x80\xE9", L"\u0080\u00E9"},
        {quor::CP_UTF8, "\xE2\x82\xAC\xF0\x9F\x98\x80", L"\u20AC\U0001F600"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quor::toWide(c.bytes, c.codePage), std::wstring(c.wide)) << c.codePage;
        EXPECT_EQ(quor::toNarrow(c.wide, c.codePage), std::string(c.bytes)) << c.codePage;
    }
}

TEST(CodePageTest, UnmappableCharactersBecomeQuestionMarks)
{
    EXPECT_EQ(quor::toNarrow(L"a\u0101\u4E2D\U0001F600b", quor::CP_ACP), "a???b");
    EXPECT_EQ(quor::toNarrow(L"\u20AC", quor::CP_ISO_8859_1), "?");
    EXPECT_EQ(quor::toNarrow(L"\u00E9\u20AC", quor::CP_OEMCP), "\x82?");
}

TEST(CodePageTest, InvalidUtf8IsReplacedNeverFails)
{
    struct Case {
        std::string bytes;
        std::wstring expected;
    };
    const Case cases[] = {
        {"\x80", L"\uFFFD"},
        {"\xC3", L"\uFFFD"},
        {"\xC3(", L"\uFFFD("},
        {"\xE2\x82", L"\uFFFD"},
        {"\xE2\x82(", L"\uFFFD("},
        {"\xC0\xAF", L"\uFFFD\uFFFD"},
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a\xF0\x9F\x98"
         "b",
         L"a\uFFFDb"},
        {"\xFF\xFE", L"\uFFFD\uFFFD"},
        {"\xF4\x8F\xBF\xBF", L"\U0010FFFF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quor::toWide(c.bytes, quor::CP_UTF8), c.expected) << c.bytes;

    // Wide units that are not characters come out as U+FFFD; a surrogate pair given unit by unit is joined.
    const wchar_t units[] = {L'a',
                             static_cast<wchar_t>(0xD800),
                             L'b',
                             static_cast<wchar_t>(0x110000),
                             static_cast<wchar_t>(0xD83D),
                             static_cast<wchar_t>(0xDE00),
                             0};
    EXPECT_EQ(quor::toUtf8(String(units)), "a\xEF\xBF\xBD"
                                           "b\xEF\xBF\xBD\xF0\x9F\x98\x80");
}

TEST(CodePageTest, CountedConversionsDropOneFinalNul)
{
    EXPECT_EQ(quor::toWide("ab\0", 3, quor::CP_ACP), std::wstring(L"ab"));
    EXPECT_EQ(quor::toWide("a\0b", 3, quor::CP_ACP), std::wstring(L"a\0b", 3));
    EXPECT_EQ(quor::toWide(static_cast<const char*>(nullptr), quor::CP_ACP), std::wstring());
    EXPECT_EQ(quor::toWide("", quor::CP_UTF8), std::wstring());
    EXPECT_EQ(quor::toNarrow(L"ab\0", 3, quor::CP_ACP), std::string("ab"));
    EXPECT_EQ(quor::toNarrow(static_cast<const wchar_t*>(nullptr), quor::CP_ACP), std::string());
    // Unknown code pages convert to nothing.
    EXPECT_EQ(quor::toWide("abc", 932u), std::wstring());
}

TEST(CodePageTest, Utf8BufferGrowsAndKeepsTheNul)
{
    quor::Utf8Buffer buffer;
    quor::toUtf8(nullptr, buffer);
    EXPECT_EQ(buffer.length(), 1u);
    EXPECT_EQ(buffer.data()[0], '\0');
    EXPECT_EQ(buffer.capacity(), 1u);

    quor::toUtf8(L"\u00E9t\u00E9", buffer);
    EXPECT_EQ(buffer.length(), 6u);
    EXPECT_STREQ(buffer.data(), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(buffer.capacity(), 6u); // the size needed beats twice the old capacity

    quor::toUtf8(L"abcdefg", buffer);
    EXPECT_EQ(buffer.length(), 8u);
    EXPECT_EQ(buffer.capacity(), 12u); // twice the old capacity beats the size needed

    quor::toUtf8(L"x", buffer);
    EXPECT_EQ(buffer.length(), 2u);
    EXPECT_EQ(buffer.capacity(), 12u);
    EXPECT_STREQ(buffer.data(), "x");
}

TEST(CodePageTest, EncodeString)
{
    struct Case {
        String text;
        unsigned codePage;
        std::vector<char> expected;
    };
    const Case cases[] = {
        {L"ab", quor::CP_UTF16LE, bytesOf({0x61, 0, 0x62, 0, 0, 0})},
        {L"ab", quor::CP_UTF8, bytesOf({0x61, 0x62, 0})},
        {L"\u00E9", quor::CP_ISO_8859_1, bytesOf({0xE9, 0})},
        {L"\u00E9", quor::CP_UTF8, bytesOf({0xC3, 0xA9, 0})},
        {L"\U0001F600", quor::CP_UTF16LE, bytesOf({0x3D, 0xD8, 0x00, 0xDE, 0, 0})},
        {String(L"a\0", 2), quor::CP_UTF8, bytesOf({0x61, 0})}, // a NUL already last is not doubled
        {L"", 1252, {}},
        {L"", quor::CP_UTF8, {}},
    };
    for (const Case& c : cases) {
        std::vector<char> out = bytesOf({0x55});
        quor::EncodeString(c.text, out, c.codePage);
        EXPECT_EQ(out, c.expected) << c.text << " " << c.codePage;
    }
    std::vector<char> out;
    try {
        quor::EncodeString(L"ab", out, 1252);
        FAIL() << "no exception";
    } catch (const quor::Exception& e) {
        EXPECT_STREQ(e.what(), "Unsupported character encoding in 'EncodeString' function");
    }
}

TEST(CodePageTest, DecodeString)
{
    struct Case {
        std::vector<char> bytes;
        size_t count;
        unsigned codePage;
        String expected;
    };
    const Case cases[] = {
        {bytesOf({0x61, 0, 0x62, 0}), 4, quor::CP_UTF16LE, L"ab"},
        {bytesOf({0x61, 0, 0x62, 0}), 3, quor::CP_UTF16LE, L"a"},
        {bytesOf({0x61, 0, 0, 0, 0x62, 0}), 6, quor::CP_UTF16LE, String(L"a\0b", 3)},
        {bytesOf({0x3D, 0xD8, 0x00, 0xDE}), 4, quor::CP_UTF16LE, L"\U0001F600"},
        {bytesOf({0xE9, 0x41}), 2, quor::CP_ISO_8859_1, L"\u00E9A"},
        {bytesOf({0xC3, 0xA9}), 2, quor::CP_UTF8, L"\u00E9"},
        {bytesOf({0xC3}), 1, quor::CP_UTF8, L"\uFFFD"},
        {{}, 0, quor::CP_UTF8, L""},
    };
    for (const Case& c : cases) {
        String out(L"old");
        quor::DecodeString(out, c.bytes.data(), c.count, c.codePage);
        EXPECT_EQ(out, c.expected) << c.codePage << " " << c.count;
    }
    String out;
    EXPECT_THROW(quor::DecodeString(out, "ab", 2, 1252), quor::Exception);
}

TEST(CodePageTest, Utf16Boundaries)
{
    const String text(L"a\u00E9\U0001F600");
    EXPECT_EQ(quor::utf16Length(text), 4u);
    EXPECT_EQ(quor::toUtf16(text), std::u16string(u"a\u00E9\U0001F600"));
    EXPECT_EQ(quor::fromUtf16(quor::toUtf16(text)), text);
    EXPECT_EQ(quor::toUtf16le(text), bytesOf({0x61, 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE}));
    const std::vector<char> bytes = quor::toUtf16le(text);
    EXPECT_EQ(quor::fromUtf16le(bytes.data(), bytes.size()), text);
    EXPECT_EQ(quor::fromUtf16le(bytes.data(), bytes.size() - 1), String(L"a\u00E9\xD83D"));

    // A lone surrogate is kept, so it survives a round trip.
    const char16_t lone[] = {u'x', 0xDC00, u'y'};
    const String withLone = quor::fromUtf16(lone, 3);
    ASSERT_EQ(withLone.length(), 3u);
    EXPECT_EQ(quor::toUtf16(withLone), std::u16string(lone, 3));
}

} // namespace
