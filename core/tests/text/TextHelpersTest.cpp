#include "core/text/TextHelpers.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <istream>

#include "core/diag/Exception.h"
#include "core/text/CodePage.h"

namespace {

using quor::String;

TEST(TextHelpersTest, TrimWideText)
{
    struct Case {
        String text;
        String left;
        String right;
        String both;
    };
    const Case cases[] = {
        {String(L"ab \t\0", 5), String(L"ab \t\0", 5), L"ab", L"ab"},
        // A NUL counts at the end only: a leading NUL stays.
        {String(L"\0 ab", 4), String(L"\0 ab", 4), String(L"\0 ab", 4), String(L"\0 ab", 4)},
        {L" \u200B\u3000ab\u00A0\u2003", L"ab\u00A0\u2003", L" \u200B\u3000ab", L"ab"},
        {L" \t\r\n", L"", L"", L""},
        {L"", L"", L"", L""},
        {L"a b", L"a b", L"a b", L"a b"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        String left = cases[i].text;
        quor::trimLeft(left);
        EXPECT_EQ(left, cases[i].left) << "row " << i;
        String right = cases[i].text;
        quor::trimRight(right);
        EXPECT_EQ(right, cases[i].right) << "row " << i;
        EXPECT_EQ(cases[i].text.trimmed(), cases[i].both) << "row " << i;
    }
}

TEST(TextHelpersTest, TrimNarrowText)
{
    struct Case {
        std::string text;
        std::string left;
        std::string right;
    };
    const Case cases[] = {
        {std::string("\0 \tab\r\n\0", 8), std::string("ab\r\n\0", 5), std::string("\0 \tab", 5)},
        {"\xA0"
         "ab\x85",
         "\xA0"
         "ab\x85",
         "\xA0"
         "ab\x85"}, // bytes from 0x80 on never count as white space
        {"   ", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        std::string left = c.text;
        quor::trimLeft(left);
        EXPECT_EQ(left, c.left);
        std::string right = c.text;
        quor::trimRight(right);
        EXPECT_EQ(right, c.right);
    }
}

TEST(TextHelpersTest, SplitAndJoin)
{
    struct Case {
        const wchar_t* text;
        bool keepEmpty;
        std::vector<String> expected;
    };
    const Case cases[] = {
        {L"a,,b,", false, {L"a", L"b"}},
        {L"a,,b,", true, {L"a", L"", L"b", L""}},
        {L",a", true, {L"", L"a"}},
        {L",a", false, {L"a"}},
        {L"", true, {}},
        {L",", true, {L"", L""}},
        {L",", false, {}},
        {L"abc", true, {L"abc"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quor::split(c.text, L',', c.keepEmpty), c.expected) << String(c.text) << " " << c.keepEmpty;

    EXPECT_EQ(quor::joinWithSemicolon({L"a", L"b", L"c"}), String(L"a;b;c"));
    EXPECT_EQ(quor::joinWithSemicolon({String()}), String());
    EXPECT_EQ(quor::joinWithSemicolon({String(), String()}), String(L";"));
    EXPECT_EQ(quor::joinWithSemicolon({}), String());
}

TEST(TextHelpersTest, AppendCodePoint)
{
    String text;
    quor::appendCodePoint(text, 0x1F600);
    quor::appendCodePoint(text, 0x41);
    quor::appendCodePoint(text, 0x110041); // beyond Unicode: low 16 bits
    ASSERT_EQ(text.length(), 3u);
    EXPECT_EQ(static_cast<uint32_t>(text.wc_str()[0]), 0x1F600u);
    EXPECT_EQ(static_cast<uint32_t>(text.wc_str()[2]), 0x0041u);
    // Its UTF-16 form is the surrogate pair.
    EXPECT_EQ(quor::toUtf16(text).substr(0, 2), std::u16string(u"\xD83D\xDE00"));
}

TEST(TextHelpersTest, StringViewRanges)
{
    const wchar_t text[] = L"abc";
    const quor::StringView<wchar_t> empty(nullptr, nullptr);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.size(), 0u);
    const quor::StringView view(text, text + 3);
    EXPECT_EQ(view.size(), 3u);
    EXPECT_EQ(view[1], L'b');

    const char bytes[12] = {};
    EXPECT_EQ(quor::StringView(bytes, bytes + 12).size(), 12u);

    try {
        quor::StringView<char>(bytes, nullptr);
        FAIL() << "no exception";
    } catch (const quor::InternalException& e) {
        EXPECT_TRUE(e.message().startsWith(L"StringView: invalid range: 0x")) << e.message();
        EXPECT_TRUE(e.message().endsWith(L"...0x00")) << e.message();
    }
    EXPECT_THROW(quor::StringView<wchar_t>(nullptr, text), quor::InternalException);
    EXPECT_THROW(quor::StringView<wchar_t>(text + 1, text), quor::InternalException);
}

TEST(TextHelpersTest, StringStreamWritesIntoTarget)
{
    String target(L"x=");
    quor::StringStream stream(target);
    stream << 42 << L' ' << 2.5 << L" end";
    EXPECT_EQ(target, String(L"x=42 2.5 end"));
    stream << std::setw(5) << std::setfill(L'0') << 7;
    EXPECT_EQ(target, String(L"x=42 2.5 end00007"));
}

TEST(TextHelpersTest, StringStreamBufferReads)
{
    String target(L"12 ab");
    quor::StringStreamBuf<wchar_t> buffer(target);
    std::wistream in(&buffer);
    int number = 0;
    in >> number;
    EXPECT_EQ(number, 12);
    wchar_t c = 0;
    in >> c;
    EXPECT_EQ(c, L'a');
    // A character put back is the next one read.
    in.putback(L'a');
    EXPECT_EQ(in.get(), L'a');
    EXPECT_EQ(in.peek(), L'b');
    EXPECT_EQ(in.peek(), L'b');
    EXPECT_EQ(in.get(), L'b');
    EXPECT_EQ(in.get(), std::char_traits<wchar_t>::eof());

    // Only one character can be held back at a time; eof writes are ignored.
    String other(L"xy");
    quor::StringStreamBuf<wchar_t> held(other);
    EXPECT_EQ(held.sbumpc(), L'x');
    EXPECT_EQ(held.sungetc(), L'x');
    EXPECT_EQ(held.sputbackc(L'q'), std::char_traits<wchar_t>::eof());
    EXPECT_EQ(held.sbumpc(), L'x');
    EXPECT_EQ(held.sbumpc(), L'y');
    EXPECT_EQ(held.sputc(L'z'), L'z');
    EXPECT_EQ(other, String(L"xyz"));
    EXPECT_EQ(held.sbumpc(), L'z');
}

} // namespace
