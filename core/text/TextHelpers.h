#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/String.h"

namespace quor {

// White space of the text helpers: iswspace, or U+200B (zero width space).
bool isWhiteSpace(wchar_t unit);

// Removes leading white space.
void trimLeft(String& text);
// Removes trailing white space and NULs.
void trimRight(String& text);
// The same on narrow text, each byte tested as a character; NUL bytes count as white space at both ends.
void trimLeft(std::string& text);
void trimRight(std::string& text);

// Splits text at every separator. Without keepEmpty empty fields are dropped; with it a trailing separator gives a
// final empty field. An empty text gives an empty list.
std::vector<String> split(const String& text, wchar_t separator, bool keepEmpty);

// The items joined with one semicolon between neighbours.
String joinWithSemicolon(const std::vector<String>& items);

// A decimal integer text with nothing else in it: digits, after an optional minus sign when allowed.
bool isIntegerText(const String& text, bool allowSign);

// Appends a code point as one unit; values above U+10FFFF are appended as their low 16 bits.
void appendCodePoint(String& text, uint32_t codePoint);

namespace detail {
[[noreturn]] void throwInvalidStringView(const void* begin, const void* end);
}

// A bounded view [begin, end) over wide characters of a text, or over bytes. Valid when both pointers are null, or
// both are set and end is not before begin; anything else throws quor::InternalException.
template <class Char = wchar_t> class StringView {
public:
    StringView() = default;
    StringView(const Char* begin, const Char* end) : m_begin(begin), m_end(end)
    {
        if ((begin == nullptr) != (end == nullptr) || end < begin)
            detail::throwInvalidStringView(begin, end);
    }

    const Char* begin() const { return m_begin; }
    const Char* end() const { return m_end; }
    const Char* data() const { return m_begin; }
    size_t size() const { return static_cast<size_t>(m_end - m_begin); }
    bool empty() const { return m_begin == m_end; }
    const Char& operator[](size_t index) const { return m_begin[index]; }
    std::basic_string_view<Char> view() const { return std::basic_string_view<Char>(m_begin, size()); }

    friend bool operator==(const StringView& a, const StringView& b) { return a.view() == b.view(); }

private:
    const Char* m_begin = nullptr;
    const Char* m_end = nullptr;
};

StringView(const char*, const char*)->StringView<char>;
StringView(const wchar_t*, const wchar_t*)->StringView<wchar_t>;
StringView(const unsigned char*, const unsigned char*)->StringView<unsigned char>;

// Stream buffer over a target String (not owned): characters written are appended to the target at once; reading
// takes the target's units from a read position on.
template <class Char, class Traits = std::char_traits<Char>>
class StringStreamBuf : public std::basic_streambuf<Char, Traits> {
public:
    using int_type = typename Traits::int_type;

    explicit StringStreamBuf(String& target) : m_target(&target) {}

    String& target() const { return *m_target; }

protected:
    int_type overflow(int_type ch) override
    {
        if (!Traits::eq_int_type(ch, Traits::eof()))
            m_target->wxString::append(1, static_cast<wchar_t>(Traits::to_char_type(ch)));
        return Traits::not_eof(ch);
    }

    std::streamsize xsputn(const Char* text, std::streamsize count) override
    {
        m_target->wxString::append(text, static_cast<size_t>(count));
        return count;
    }

    // The next character without taking it.
    int_type underflow() override
    {
        if (m_held)
            return m_heldChar;
        if (m_readPosition >= static_cast<int64_t>(m_target->length()))
            return Traits::eof();
        m_heldChar = Traits::to_int_type(static_cast<Char>((*m_target)[static_cast<size_t>(m_readPosition++)]));
        m_held = true;
        return m_heldChar;
    }

    // Takes the next character.
    int_type uflow() override
    {
        if (m_held) {
            m_held = false;
            return m_heldChar;
        }
        if (m_readPosition >= static_cast<int64_t>(m_target->length()))
            return Traits::eof();
        m_heldChar = Traits::to_int_type(static_cast<Char>((*m_target)[static_cast<size_t>(m_readPosition++)]));
        return m_heldChar;
    }

    // Puts a character back (the last one taken for eof); it is the next one read. Only one can be held.
    int_type pbackfail(int_type ch) override
    {
        if (m_held)
            return Traits::eof();
        if (!Traits::eq_int_type(ch, Traits::eof()))
            m_heldChar = ch;
        if (Traits::eq_int_type(m_heldChar, Traits::eof()))
            return Traits::eof();
        m_held = true;
        return m_heldChar;
    }

private:
    String* m_target;
    int64_t m_readPosition = 0;
    int_type m_heldChar = Traits::eof();
    bool m_held = false;
};

// Holds the stream buffer so that it exists before the stream base that uses it is constructed.
template <class Char> class StringStreamBase {
protected:
    explicit StringStreamBase(String& target) : m_buffer(target) {}

    StringStreamBuf<Char, std::char_traits<Char>> m_buffer;
};

// Wide output stream that appends everything written to a target String (not owned).
class StringStream : public StringStreamBase<wchar_t>, public std::wostream {
public:
    explicit StringStream(String& target) : StringStreamBase<wchar_t>(target), std::wostream(&m_buffer) {}

    StringStreamBuf<wchar_t, std::char_traits<wchar_t>>* buffer() { return &m_buffer; }
    String& target() const { return m_buffer.target(); }
};

} // namespace quor
