#include "app/settings/SettingsJson.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <string>
#include <vector>

namespace quor {

namespace {

using T = Variant::Type;

// The text being written, always ASCII (every other character is escaped): narrow appends to a byte string, which
// the XML archive takes as it is and the wide forms widen once at the end.
class Out {
public:
    explicit Out(std::string& text) : m_text(text) {}
    Out& operator+=(wchar_t c)
    {
        m_text.push_back(static_cast<char>(c));
        return *this;
    }
    Out& operator+=(const wchar_t* literal)
    {
        for (; *literal; ++literal)
            m_text.push_back(static_cast<char>(*literal));
        return *this;
    }
    // Characters below 128 only.
    void append(const wchar_t* data, size_t length)
    {
        const size_t at = m_text.size();
        m_text.resize(at + length);
        char* to = m_text.data() + at;
        for (size_t i = 0; i < length; ++i)
            to[i] = static_cast<char>(data[i]);
    }
    void append(const std::wstring& text) { append(text.data(), text.size()); }
    void appendAscii(const char* data, size_t length) { m_text.append(data, length); }
    // Room for count more characters at the end, to be written through the pointer.
    char* grow(size_t count)
    {
        const size_t at = m_text.size();
        m_text.resize(at + count);
        return m_text.data() + at;
    }
    size_t length() const { return m_text.length(); }
    void resize(size_t length) { m_text.resize(length); }

private:
    std::string& m_text;
};

String widenAscii(const std::string& text)
{
    return String(std::wstring(text.begin(), text.end()));
}

void appendEscapedUnit(Out& out, unsigned unit)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    const wchar_t escaped[] = {L'\\',
                               L'x',
                               digits[(unit >> 12) & 0xF],
                               digits[(unit >> 8) & 0xF],
                               digits[(unit >> 4) & 0xF],
                               digits[unit & 0xF]};
    out.append(escaped, 6);
}

bool needsEscape(uint32_t c)
{
    return c == '"' || c == '\\' || c < 32 || c > 127;
}

// Quote and backslash escaped, tab, line feed and carriage return as \t \n \r, every other character below 32 or
// above 127 as \x and the four digits of each of its UTF-16 code units. Runs of plain characters go in one piece.
void appendJsonString(Out& out, const wchar_t* data, size_t length)
{
    // Most texts need no escape: narrowed in one pass without branches into room made for the whole quoted text,
    // noting on the way whether any character needs one (below 32 or above 127, quote, backslash).
    const size_t start = out.length();
    char* to = out.grow(length + 2);
    *to++ = '"';
    uint32_t special = 0;
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<uint32_t>(data[i]);
        special |=
            static_cast<uint32_t>(c - 32 > 95) | static_cast<uint32_t>(c == '"') | static_cast<uint32_t>(c == '\\');
        to[i] = static_cast<char>(c);
    }
    if (!special) {
        to[length] = '"';
        return;
    }
    size_t plain = 0;
    while (!needsEscape(static_cast<uint32_t>(data[plain])))
        ++plain;
    // From the first escape on, piece by piece.
    out.resize(start + 1 + plain);
    size_t run = plain;
    for (size_t i = plain; i < length; ++i) {
        const auto c = static_cast<uint32_t>(data[i]);
        if (!needsEscape(c))
            continue;
        out.append(data + run, i - run);
        run = i + 1;
        if (c == '"' || c == '\\') {
            out += L'\\';
            out += static_cast<wchar_t>(c);
        } else if (c == '\t') {
            out += L"\\t";
        } else if (c == '\n') {
            out += L"\\n";
        } else if (c == '\r') {
            out += L"\\r";
        } else if (c > 0xFFFF && c <= 0x10FFFF) {
            const uint32_t v = c - 0x10000;
            appendEscapedUnit(out, 0xD800 + (v >> 10));
            appendEscapedUnit(out, 0xDC00 + (v & 0x3FF));
        } else {
            appendEscapedUnit(out, c > 0xFFFF ? 0xFFFD : c);
        }
    }
    out.append(data + run, length - run);
    out += L'"';
}

void appendJsonString(Out& out, const String& text)
{
    appendJsonString(out, text.wc_str(), text.length());
}

void appendAscii(Out& out, const char* text, size_t length)
{
    out.appendAscii(text, length);
}

template <class Integer> void appendInteger(Out& out, Integer value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    appendAscii(out, buffer, static_cast<size_t>(result.ptr - buffer));
}

// The text Variant::toString gives a real: an integral value that survives the round trip through a 64-bit
// integer in decimal, otherwise the general form with six significant digits. Written without making a String.
void appendReal(Out& out, double value)
{
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0) {
        const auto integer = static_cast<int64_t>(value);
        if (static_cast<double>(integer) == value) {
            appendInteger(out, integer);
            return;
        }
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    appendAscii(out, buffer, static_cast<size_t>(result.ptr - buffer));
}

bool appendValue(Out& out, const Variant& value)
{
    switch (value.type()) {
    case T::Invalid:
    case T::Null:
        out += L"null";
        return true;
    case T::Bool:
        out += value.toBool() ? L"true" : L"false";
        return true;
    case T::Int:
        appendInteger(out, value.toInt());
        return true;
    case T::UInt:
        appendInteger(out, value.toUInt());
        return true;
    case T::UIntHex:
        // The number itself: the "0x" text form would not read back as JSON.
        out.append(std::to_wstring(value.toUInt()));
        return true;
    case T::Double:
    case T::Float: {
        const double real = value.toDouble();
        if (!std::isfinite(real))
            return false;
        appendReal(out, real);
        return true;
    }
    case T::Int64:
    case T::UInt64:
    case T::Colour:
    case T::String:
    case T::StdString:
    case T::Bytes:
        if (const String* text = value.stringIf())
            appendJsonString(out, *text);
        else
            appendJsonString(out, value.toString());
        return true;
    case T::Map: {
        const VariantMap* view = value.mapIf();
        const VariantMap copy = view ? VariantMap() : value.toMap();
        const VariantMap& map = view ? *view : copy;
        out += L'{';
        bool first = true;
        for (const auto& [key, member] : map) {
            if (!first)
                out += L',';
            first = false;
            appendJsonString(out, key);
            out += L':';
            if (!appendValue(out, member))
                return false;
        }
        out += L'}';
        return true;
    }
    case T::List: {
        const VariantList* view = value.listIf();
        const VariantList copy = view ? VariantList() : value.toList();
        const VariantList& list = view ? *view : copy;
        out += L'[';
        for (size_t i = 0; i < list.size(); ++i) {
            if (i)
                out += L',';
            if (!appendValue(out, list[i]))
                return false;
        }
        out += L']';
        return true;
    }
    default:
        return false;
    }
}

// Characters of the text being read, as wide units or as UTF-8 bytes; everything the grammar looks at is ASCII.
template <class Ch> struct Units;
template <> struct Units<wchar_t> {
    static void appendRun(std::wstring& out, const wchar_t* data, size_t length) { out.append(data, length); }
    // The index of the first quote or backslash from at on, or end.
    static size_t nextQuoteOrEscape(const wchar_t* data, size_t at, size_t end)
    {
        const wchar_t* quote = std::wmemchr(data + at, L'"', end - at);
        const size_t stop = quote ? static_cast<size_t>(quote - data) : end;
        const wchar_t* escape = std::wmemchr(data + at, L'\\', stop - at);
        return escape ? static_cast<size_t>(escape - data) : stop;
    }
    static uint32_t unit(wchar_t c) { return static_cast<uint32_t>(c); }
};
template <> struct Units<char> {
    static void appendRun(std::wstring& out, const char* data, size_t length)
    {
        // ASCII widens in place; a run with other bytes is decoded as UTF-8 instead.
        const size_t start = out.length();
        out.resize(start + length);
        wchar_t* to = out.data() + start;
        for (size_t i = 0; i < length; ++i) {
            if (static_cast<unsigned char>(data[i]) > 127) {
                out.resize(start);
                out += String::FromUTF8(data, length).ToStdWstring();
                return;
            }
            to[i] = static_cast<wchar_t>(data[i]);
        }
    }
    static uint32_t unit(char c) { return static_cast<unsigned char>(c); }
    static size_t nextQuoteOrEscape(const char* data, size_t at, size_t end)
    {
        const auto* quote = static_cast<const char*>(std::memchr(data + at, '"', end - at));
        const size_t stop = quote ? static_cast<size_t>(quote - data) : end;
        const auto* escape = static_cast<const char*>(std::memchr(data + at, '\\', stop - at));
        return escape ? static_cast<size_t>(escape - data) : stop;
    }
};

// A reader over the text that stops at the first damage.
template <class Ch> class Reader {
public:
    Reader(const Ch* data, size_t length) : m_data(data), m_end(length) {}

    void skipSpace()
    {
        for (;;) {
            while (m_at < m_end && isSpace(at(m_at)))
                ++m_at;
            // Comments between tokens, as the system's JSON reader takes them.
            if (m_at + 1 < m_end && at(m_at) == '/' && at(m_at + 1) == '/') {
                while (m_at < m_end && at(m_at) != '\n')
                    ++m_at;
                continue;
            }
            if (m_at + 1 < m_end && at(m_at) == '/' && at(m_at + 1) == '*') {
                m_at += 2;
                while (m_at + 1 < m_end && !(at(m_at) == '*' && at(m_at + 1) == '/'))
                    ++m_at;
                m_at = std::min(m_at + 2, m_end);
                continue;
            }
            return;
        }
    }
    bool take(uint32_t c)
    {
        skipSpace();
        if (m_at < m_end && at(m_at) == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    bool peekIs(uint32_t c)
    {
        skipSpace();
        return m_at < m_end && at(m_at) == c;
    }

    bool readString(std::wstring& out)
    {
        if (!take('"'))
            return false;
        out.clear();
        size_t run = m_at;
        while (m_at < m_end) {
            m_at = Units<Ch>::nextQuoteOrEscape(m_data, m_at, m_end);
            if (m_at >= m_end)
                break;
            const uint32_t c = at(m_at);
            // Runs without escapes go in one piece.
            Units<Ch>::appendRun(out, m_data + run, m_at - run);
            ++m_at;
            if (c == '"')
                return true;
            if (m_at >= m_end)
                return false;
            const uint32_t e = at(m_at++);
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += static_cast<wchar_t>(e);
                break;
            case 'b':
                out += L'\b';
                break;
            case 'f':
                out += L'\f';
                break;
            case 'n':
                out += L'\n';
                break;
            case 'r':
                out += L'\r';
                break;
            case 't':
                out += L'\t';
                break;
            case 'x':
            case 'u': {
                unsigned unit = 0;
                if (!readHex4(unit))
                    return false;
                appendUnit(out, unit);
                break;
            }
            default:
                return false;
            }
            run = m_at;
        }
        return false;
    }

    bool readValue(Variant& out, int depth)
    {
        if (depth > 64)
            return false;
        skipSpace();
        if (m_at >= m_end)
            return false;
        const uint32_t c = at(m_at);
        if (c == '"') {
            // The text is read into a buffer kept between values; the variant takes a copy of the right size.
            if (!readString(m_text))
                return false;
            out = Variant(String(m_text));
            return true;
        }
        if (c == '-' || c == '+' || (c >= '0' && c <= '9'))
            return readNumber(out);
        if (c == '{') {
            ++m_at;
            VariantMap map;
            if (!take('}')) {
                do {
                    Variant member;
                    if (!readKey(m_key))
                        return false;
                    String key(m_key);
                    if (!take(':') || !readValue(member, depth + 1))
                        return false;
                    map[key] = std::move(member);
                } while (take(','));
                if (!take('}'))
                    return false;
            }
            out = Variant(std::move(map));
            return true;
        }
        if (c == '[') {
            ++m_at;
            // Items gather in a buffer of this depth kept between lists; the list is then made at its final size.
            if (m_lists.size() <= static_cast<size_t>(depth))
                m_lists.resize(static_cast<size_t>(depth) + 1);
            m_lists[static_cast<size_t>(depth)].clear();
            if (!take(']')) {
                do {
                    Variant item;
                    if (!readValue(item, depth + 1))
                        return false;
                    m_lists[static_cast<size_t>(depth)].push_back(std::move(item));
                } while (take(','));
                if (!take(']'))
                    return false;
            }
            VariantList& items = m_lists[static_cast<size_t>(depth)];
            out = Variant(VariantList(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end())));
            items.clear();
            return true;
        }
        if (word("true")) {
            out = Variant(true);
            return true;
        }
        if (word("false")) {
            out = Variant(false);
            return true;
        }
        if (word("null")) {
            out = Variant();
            out.reset();
            return true;
        }
        return false;
    }

    // A quoted key, or a bare one made of ASCII letters, digits and "_".
    bool readKey(std::wstring& key)
    {
        if (peekIs('"'))
            return readString(key);
        key.clear();
        while (m_at < m_end) {
            const uint32_t c = at(m_at);
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
                break;
            key += static_cast<wchar_t>(c);
            ++m_at;
        }
        return !key.empty();
    }

private:
    uint32_t at(size_t index) const { return Units<Ch>::unit(m_data[index]); }
    static bool isSpace(uint32_t c)
    {
        return c == ' ' || c == '\n' || c == '\r' || c == '\t' ||
               (sizeof(Ch) > 1 && c > 127 && std::iswspace(static_cast<wint_t>(c)));
    }

    bool word(const char* text)
    {
        const size_t length = std::strlen(text);
        if (m_end - m_at < length)
            return false;
        for (size_t i = 0; i < length; ++i)
            if (at(m_at + i) != static_cast<unsigned char>(text[i]))
                return false;
        m_at += length;
        return true;
    }

    bool readHex4(unsigned& unit)
    {
        if (m_at + 4 > m_end)
            return false;
        for (int i = 0; i < 4; ++i) {
            const uint32_t h = at(m_at++);
            unit <<= 4;
            if (h >= '0' && h <= '9')
                unit |= h - '0';
            else if (h >= 'a' && h <= 'f')
                unit |= h - 'a' + 10;
            else if (h >= 'A' && h <= 'F')
                unit |= h - 'A' + 10;
            else
                return false;
        }
        return true;
    }

    // UTF-16 units back to characters: a high surrogate waits for its low partner.
    void appendUnit(std::wstring& out, unsigned unit)
    {
        if (m_highSurrogate && unit >= 0xDC00 && unit <= 0xDFFF) {
            const unsigned code = 0x10000 + ((m_highSurrogate - 0xD800) << 10) + (unit - 0xDC00);
            m_highSurrogate = 0;
            out += static_cast<wchar_t>(code);
            return;
        }
        m_highSurrogate = 0;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            m_highSurrogate = unit;
            return;
        }
        out += static_cast<wchar_t>(unit);
    }

    bool readNumber(Variant& out)
    {
        const size_t start = m_at;
        bool real = false;
        if (m_at < m_end && (at(m_at) == '-' || at(m_at) == '+'))
            ++m_at;
        size_t digits = 0;
        while (m_at < m_end) {
            const uint32_t c = at(m_at);
            if (c >= '0' && c <= '9') {
                ++digits;
            } else if (c == '.' || c == 'e' || c == 'E' || ((c == '-' || c == '+') && real)) {
                real = true;
            } else {
                break;
            }
            ++m_at;
        }
        if (digits == 0)
            return false;
        // The number's characters are ASCII: read in place from bytes, from a narrow copy of wide units.
        const size_t length = m_at - start;
        const char* begin;
        std::string copy;
        if constexpr (sizeof(Ch) == 1) {
            begin = reinterpret_cast<const char*>(m_data + start);
        } else {
            copy.resize(length);
            for (size_t i = 0; i < length; ++i)
                copy[i] = static_cast<char>(at(start + i));
            begin = copy.data();
        }
        const char* end = begin + length;
        // The conversions below take no sign "+"; an unsigned number may have one.
        const char* unsignedBegin = *begin == '+' ? begin + 1 : begin;
        if (real) {
            double value = 0;
            const auto result = std::from_chars(unsignedBegin, end, value);
            if (result.ptr != end)
                return false;
            if (result.ec == std::errc::result_out_of_range)
                value = outOfRangeReal(begin, length);
            else if (result.ec != std::errc())
                return false;
            out = Variant(value);
        } else if (*begin == '-') {
            long long value = 0;
            const auto result = std::from_chars(begin, end, value);
            if (result.ec != std::errc() || result.ptr != end)
                out = Variant(outOfRangeReal(begin, length));
            else if (value >= INT32_MIN)
                out = Variant(static_cast<int>(value));
            else
                out = Variant(value);
        } else {
            unsigned long long value = 0;
            const auto result = std::from_chars(unsignedBegin, end, value);
            if (result.ec != std::errc() || result.ptr != end)
                out = Variant(outOfRangeReal(begin, length));
            else
                out = Variant(value);
        }
        return true;
    }

    // The value strtod gives a number too large or too small for its kind (infinity, zero or the nearest real).
    static double outOfRangeReal(const char* begin, size_t length)
    {
        const std::string number(begin, length);
        return std::strtod(number.c_str(), nullptr);
    }

    const Ch* m_data;
    size_t m_at = 0;
    size_t m_end;
    unsigned m_highSurrogate = 0;
    // Buffers kept between strings and keys.
    std::wstring m_text;
    std::wstring m_key;
    std::vector<VariantList> m_lists;
};

template <class Ch> bool addMembers(Reader<Ch>& reader, SettingsValues& values)
{
    if (!reader.take('{'))
        return false;
    if (reader.take('}'))
        return true;
    std::wstring key;
    do {
        Variant value;
        if (!reader.readKey(key) || !reader.take(':') || !reader.readValue(value, 1))
            return false;
        if (!value.isValid() || value.isNull())
            continue;
        // Files hold their keys in ascending order: each new key goes after the last one without a search.
        values.addIfAbsent(key, std::move(value));
    } while (reader.take(','));
    return reader.take('}');
}

// Room for the members of a text of that many characters read into an empty map: an entry takes at least a few
// dozen characters of text, its key less than half of them.
void reserveFor(SettingsValues& values, size_t textLength)
{
    if (values.empty())
        values.reserve(textLength / 32, textLength / 2);
}

} // namespace

bool settingsValueToJson(const Variant& value, String& out)
{
    std::string text;
    Out sink(text);
    if (!appendValue(sink, value))
        return false;
    out = widenAscii(text);
    return true;
}

std::string settingsMapToJsonAscii(const SettingsValues& values, size_t* skipped)
{
    std::string text;
    text.reserve(values.size() * 48 + 2);
    Out out(text);
    out += L'{';
    size_t left = 0;
    for (const auto& [key, value] : values) {
        const size_t memberStart = out.length();
        if (out.length() > 1)
            out += L',';
        appendJsonString(out, key.data(), key.size());
        out += L':';
        if (!appendValue(out, value)) {
            out.resize(memberStart);
            ++left;
        }
    }
    out += L'}';
    if (skipped)
        *skipped = left;
    return text;
}

String settingsMapToJson(const SettingsValues& values, size_t* skipped)
{
    return widenAscii(settingsMapToJsonAscii(values, skipped));
}

bool addSettingsFromJson(const String& text, SettingsValues& values)
{
    reserveFor(values, text.length());
    Reader<wchar_t> reader(text.wc_str(), text.length());
    return addMembers(reader, values);
}

bool addSettingsFromJsonUtf8(const char* text, size_t length, SettingsValues& values)
{
    reserveFor(values, length);
    Reader<char> reader(text, length);
    return addMembers(reader, values);
}

} // namespace quor
