#include "core/text/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_set>

#include <xxhash.h>

#include "core/text/CodePage.h"
#include "core/text/TextHelpers.h"
#include "core/threads/CriticalSection.h"

namespace {

using quor::String;

// Renders a pattern with a list of argument texts through the same substitution the chains use.
String render(const wchar_t* pattern, std::vector<String> args)
{
    std::vector<const String*> pointers;
    for (const String& a : args)
        pointers.push_back(&a);
    return quor::detail::substitute(String(pattern), pointers.data(), pointers.size());
}

TEST(StringArgTest, SubstitutionRules)
{
    struct Case {
        const wchar_t* pattern;
        std::vector<String> args;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"%1 of %2", {L"a", L"b"}, L"a of b"},
        {L"%0 of %1", {L"a", L"b"}, L"a of b"},
        {L"%3 and %7", {L"a", L"b"}, L"a and b"},
        {L"%2 before %1", {L"a", L"b"}, L"b before a"},
        {L"%1 and %1", {L"a"}, L"a and a"},
        {L"Value %1%%", {L"5"}, L"Value 5%"},
        {L"%{10} and %{11}", {L"x", L"y"}, L"x and y"},
        {L"%1 %3", {L"a"}, L"a 3"},
        {L"100% done %1", {L"x"}, L"100 done 1"},
        {L"tail %1%", {L"x"}, L"tail x"},
        {L"%%1 %1", {L"x"}, L"%1 x"},
        {L"%{2", {L"x"}, L"x"},
        {L"a %{ } %1 b", {L"x"}, L"a { } 1 b"},
        {L"no placeholders", {L"x"}, L"no placeholders"},
        {L"", {L"x"}, L""},
        {L"%1", {}, L"1"},
        {L"args are not unescaped: %1", {L"%%"}, L"args are not unescaped: %%"},
        {L"%1%2%3%4%5%6%7%8%9%{10}", {L"a", L"b", L"c", L"d", L"e", L"f", L"g", L"h", L"i", L"j"}, L"abcdefghij"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(render(c.pattern, c.args), String(c.expected)) << "pattern: " << String(c.pattern);
}

TEST(StringArgTest, PatternEndsAtFirstNul)
{
    const wchar_t units[] = {L'%', L'1', L'\0', L'%', L'2'};
    const String pattern(units, 5);
    EXPECT_EQ(pattern.arg(L"a").arg(L"b").str(), String(L"a"));
}

TEST(StringArgTest, ChainFormsRenderTheirArguments)
{
    const String pattern(L"%1|%2|%3|%4|%5|%6|%7|%8|%9");
    const String result = pattern.arg(String(L"txt"))
                              .arg(String(L"ab"), -4, L'*')
                              .arg("caf\xE9", L'*')
                              .arg(std::string("caf\xC3\xA9"))
                              .arg(255u, 4, 16, L'0')
                              .arg(-5)
                              .arg(5, 0, 2)
                              .arg(9, 0, 3)
                              .arg(2.5, 'f', 2)
                              .str();
    EXPECT_EQ(result, String(L"txt|ab**|caf\u00E9|caf\u00E9|00FF|-5|101|???9|2.50"));
}

TEST(StringArgTest, IntegerWidthsAndBases)
{
    struct Case {
        String text;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {quor::numberToString(0, 10), L"0"},
        {quor::numberToString(0, 16), L"0"},
        {quor::numberToString(-5, 10), L"-5"},
        {quor::numberToString(std::numeric_limits<int>::min(), 10), L"-2147483648"},
        {quor::numberToString(-1, 16), L"FFFFFFFF"},
        {quor::numberToString(-1L, 16), L"FFFFFFFFFFFFFFFF"},
        {quor::numberToString(static_cast<unsigned short>(0xFFFF), 16), L"FFFF"},
        {quor::numberToString(-2, 2), L"11111111111111111111111111111110"},
        {quor::numberToString(8u, 8), L"10"},
        {quor::numberToString(-1, 8), L"37777777777"},
        {quor::numberToString(std::numeric_limits<unsigned long long>::max(), 10), L"18446744073709551615"},
        {quor::numberToString(std::numeric_limits<long long>::min(), 10), L"-9223372036854775808"},
        {quor::numberToString(-9, 3), L"???" L"-9"},
        {quor::toString(-42), L"-42"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].text, String(cases[i].expected)) << "row " << i;
}

TEST(StringArgTest, HexShorthandAndAddresses)
{
    EXPECT_EQ(String(L"%1").argHex(255).str(), String(L"000000FF"));
    EXPECT_EQ(String(L"0x%1").argHex(0xDEADBEEF).str(), String(L"0xDEADBEEF"));
    EXPECT_EQ(String(L"%1 %2").arg(1).argHex(0x10).str(), String(L"1 00000010"));

    struct Case {
        uintptr_t value;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {0x12, L"12"},     {0xFF, L"FF"},          {0x100, L"0100"},       {0x1234, L"1234"},
        {0xFFFF, L"FFFF"}, {0x10000, L"00010000"}, {0x12345, L"00012345"}, {0x100000000ULL, L"0000000100000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(String(L"%1").arg(reinterpret_cast<const void*>(c.value)).str(), String(c.expected))
            << std::hex << c.value;
}

TEST(StringArgTest, DoubleTexts)
{
    struct Case {
        double value;
        char format;
        int precision;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {2.5, 'f', -1, L"2.5"},       {3.0, 'f', -1, L"3"},           {0.0, 'f', -1, L"0"},
        {-0.125, 'f', -1, L"-0.125"}, {2.5, 'f', 3, L"2.500"},        {2.5, 'e', 2, L"2.50e+00"},
        {2.5, 'E', 2, L"2.50E+00"},   {2.5, 'e', -1, L"2.5e+00"},     {1.5e20, 'g', -1, L"1.5e+20"},
        {1e-5, 'G', 3, L"1E-05"},     {0.1, 'g', -1, L"0.1"},         {1234567.0, 'g', -1, L"1234567"},
        {100.0, 'g', -1, L"100"},     {1.0 / 3.0, 'x', 4, L"0.3333"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quor::toString(c.value, c.format, c.precision), String(c.expected))
            << c.value << " " << c.format << " " << c.precision;
    // The precision is capped at 128 digits.
    EXPECT_EQ(quor::toString(0.5, 'f', 1000).length(), 130u);
}

TEST(StringTest, PadAndFixedWidth)
{
    struct Case {
        const wchar_t* text;
        int width;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"abcdef", 3, L"abc"}, {L"abcdef", -3, L"abc"}, {L"ab", -6, L"ab****"}, {L"ab", 6, L"****ab"},
        {L"ab", 2, L"ab"},      {L"ab", -2, L"ab"},      {L"ab", 0, L""},        {L"", 2, L"**"},
    };
    for (const Case& c : cases) {
        String text(c.text);
        EXPECT_EQ(text.pad(c.width, L'*'), String(c.expected)) << String(c.text) << " " << c.width;
        EXPECT_EQ(String::fixedWidth(String(c.text), c.width, L'*'), String(c.expected));
    }
}

TEST(StringTest, ConstructionAndConcatenation)
{
    EXPECT_TRUE(String(static_cast<const char*>(nullptr)).empty());
    EXPECT_TRUE(String(static_cast<const wchar_t*>(nullptr)).empty());
    // Narrow text is read in the ANSI code page (Windows-1252), not the process locale.
    EXPECT_EQ(String("\x80 caf\xE9"), String(L"\u20AC caf\u00E9"));
    EXPECT_EQ(String(L"a\0b", 3).length(), 3u);
    const wchar_t range[] = L"xyz";
    EXPECT_EQ(String(range, range + 2), String(L"xy"));

    const String s(L"mid");
    EXPECT_EQ("\xE9<" + s, String(L"\u00E9<mid"));
    EXPECT_EQ(L"<" + s, String(L"<mid"));
    EXPECT_EQ(s + L">", String(L"mid>"));
    EXPECT_EQ(static_cast<const wchar_t*>(nullptr) + s + static_cast<const wchar_t*>(nullptr), s);
    EXPECT_EQ(s + s, String(L"midmid"));
    EXPECT_EQ(wxString(L"w") + s + L'!', String(L"wmid!"));

    String t(L"a");
    t += static_cast<const wchar_t*>(nullptr);
    t += L"b";
    t += "\xE9";
    EXPECT_EQ(t, String(L"ab\u00E9"));
    t = "\x80";
    EXPECT_EQ(t, String(L"\u20AC"));
    t = static_cast<const wchar_t*>(nullptr);
    EXPECT_TRUE(t.empty());

    String moved(L"moved");
    String target(std::move(moved));
    EXPECT_EQ(target, String(L"moved"));
    EXPECT_TRUE(moved.empty());
}

TEST(StringTest, SubstringMidAndSearch)
{
    const String text(L"abcdef");
    EXPECT_EQ(text.substring(2, 2), String(L"cd"));
    EXPECT_EQ(text.substring(4, 100), String(L"ef"));
    EXPECT_EQ(text.substring(6, 1), String());
    try {
        (void)text.substring(7, 1);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid string position");
    }
    EXPECT_EQ(text.mid(1, 2), String(L"bc"));
    EXPECT_EQ(text.mid(6, 1), String());
    EXPECT_EQ(text.mid(100), String());

    EXPECT_TRUE(text.startsWith(String()));
    EXPECT_TRUE(text.endsWith(String()));
    EXPECT_TRUE(text.startsWith(L"abc"));
    EXPECT_FALSE(text.startsWith(L"abd"));
    EXPECT_TRUE(text.endsWith(L"def"));
    EXPECT_FALSE(text.endsWith(L"abcdefg"));

    String p(L"tail");
    EXPECT_EQ(p.prepend(L"head-"), String(L"head-tail"));
    EXPECT_EQ(String(L"ab\0cd", 5).toStdWString(), std::wstring(L"ab"));
}

TEST(StringTest, ReplaceAll)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* from;
        const wchar_t* to;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"aaaa", L"aa", L"a", L"aa"},       {L"abc", L"", L"x", L"abc"},      {L"abc", L"z", L"x", L"abc"},
        {L"a.b.c", L".", L"::", L"a::b::c"}, {L"aaa", L"a", L"aa", L"aaaaaa"}, {L"xabx", L"x", L"", L"ab"},
    };
    for (const Case& c : cases) {
        String text(c.text);
        EXPECT_EQ(text.replaceAll(c.from, c.to), String(c.expected)) << String(c.text);
    }
}

TEST(StringTest, AppendCodePointsAndMultiByte)
{
    String text(L"x");
    text.append(2, 0x1F600u);
    text.append(1, 0x41u);
    text.append(1, 0x123456u); // beyond Unicode: its low 16 bits
    EXPECT_EQ(text, String(L"x\U0001F600\U0001F600A\u3456"));

    EXPECT_EQ(String::fromMultiByte(quor::CP_UTF8, std::string("\xE2\x82\xAC")), String(L"\u20AC"));
    EXPECT_EQ(String::fromMultiByte(quor::CP_ACP, "\x80"), String(L"\u20AC"));
    EXPECT_EQ(String::fromMultiByte(quor::CP_ISO_8859_1, "\x80\x41", 2), String(L"\u0080A"));
    EXPECT_TRUE(String::fromUtf8({}).empty());
    EXPECT_EQ(String::fromUtf8({'\xC3', '\xA9'}), String(L"\u00E9"));
}

TEST(StringTest, HashIsXxh64OfUtf16le)
{
    const auto expected = [](const std::vector<unsigned char>& bytes) { return XXH64(bytes.data(), bytes.size(), 0); };
    EXPECT_EQ(quor::hashValue(String()), expected({}));
    EXPECT_EQ(quor::hashValue(String(L"ab")), expected({0x61, 0x00, 0x62, 0x00}));
    EXPECT_EQ(quor::hashValue(String(L"\U0001F600")), expected({0x3D, 0xD8, 0x00, 0xDE}));
    // Long texts cross the chunks of the streaming hash.
    String longText;
    for (int i = 0; i < 1000; ++i)
        quor::appendCodePoint(longText, i % 7 == 0 ? 0x1F600u : static_cast<uint32_t>(0x41 + i % 26));
    const std::vector<char> bytes = quor::toUtf16le(longText);
    EXPECT_EQ(quor::hashValue(longText), XXH64(bytes.data(), bytes.size(), 0));
    EXPECT_EQ(std::hash<String>()(longText), static_cast<size_t>(XXH64(bytes.data(), bytes.size(), 0)));

    std::unordered_set<String> set{String(L"a"), String(L"b")};
    EXPECT_EQ(set.count(String(L"a")), 1u);
}

struct UpperCaseTranslator {
    static void translate(void* context, String& output, const String& input)
    {
        auto* self = static_cast<UpperCaseTranslator*>(context);
        ++self->calls;
        self->depthSeen = quor::TranslationHook::instance().lock().depth();
        if (input == L"throw")
            throw std::runtime_error("translator failed");
        if (input == L"nested")
            output = quor::translate(L"inner") + L"!";
        else
            output = input.Upper();
    }
    int calls = 0;
    int depthSeen = 0;
};

TEST(TranslateTest, IdentityByDefaultAndInstalledFunction)
{
    quor::TranslationHook& hook = quor::TranslationHook::instance();
    ASSERT_TRUE(hook.empty());
    EXPECT_EQ(quor::translate(L"Text %1"), String(L"Text %1"));

    UpperCaseTranslator translator;
    hook.install(&translator, &UpperCaseTranslator::translate);
    EXPECT_EQ(quor::translate(L"abc"), String(L"ABC"));
    EXPECT_EQ(translator.depthSeen, 1);
    // A translation function that translates again re-enters the lock on the same thread.
    EXPECT_EQ(quor::translate(L"nested"), String(L"INNER!"));
    EXPECT_EQ(translator.depthSeen, 2);
    // A failing function propagates its exception after the lock is left.
    EXPECT_THROW(quor::translate(L"throw"), std::runtime_error);
    EXPECT_EQ(hook.lock().depth(), 0);
    EXPECT_EQ(hook.lock().ownerThread(), 0u);

    hook.install(nullptr, nullptr);
    EXPECT_TRUE(hook.empty());
    EXPECT_EQ(quor::translate(L"abc"), String(L"abc"));
}

} // namespace
