#include "app/settings/SettingsJson.h"

#include <algorithm>
#include <bit>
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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// What a byte inside a quoted JSON text is to the scanner below.
enum : uint8_t { kJsonOrdinary, kJsonQuote, kJsonEscape, kJsonOther };
struct JsonByteKinds {
    uint8_t table[256];
    constexpr JsonByteKinds() : table()
    {
        for (int i = 0; i < 256; ++i)
            table[i] = i < 32 || i > 126 ? kJsonOther : kJsonOrdinary;
        table[static_cast<unsigned char>('"')] = kJsonQuote;
        table[static_cast<unsigned char>('\\')] = kJsonEscape;
    }
};
constexpr JsonByteKinds kJsonByteKinds{};

// Walks a UTF-8 JSON text with the grammar of Reader<char> and checks it without decoding any value: it finds each
// member's key and value text, so that a value is decoded only when first asked for.
class Scanner {
public:
    Scanner(const char* data, size_t length) : m_data(data), m_end(length) {}

    size_t at() const { return m_at; }

    [[gnu::always_inline]] void skipSpace()
    {
        // Members usually follow each other without space or comment between the tokens.
        if (m_at < m_end && m_data[m_at] > ' ' && m_data[m_at] != '/')
            return;
        skipSpaceAndComments();
    }
    [[gnu::noinline]] void skipSpaceAndComments()
    {
        for (;;) {
            while (m_at < m_end && isSpace(m_data[m_at]))
                ++m_at;
            if (m_at + 1 < m_end && m_data[m_at] == '/' && m_data[m_at + 1] == '/') {
                while (m_at < m_end && m_data[m_at] != '\n')
                    ++m_at;
                continue;
            }
            if (m_at + 1 < m_end && m_data[m_at] == '/' && m_data[m_at + 1] == '*') {
                m_at += 2;
                while (m_at + 1 < m_end && !(m_data[m_at] == '*' && m_data[m_at + 1] == '/'))
                    ++m_at;
                m_at = std::min(m_at + 2, m_end);
                continue;
            }
            return;
        }
    }
    [[gnu::always_inline]] bool take(char c)
    {
        // The separators of members usually follow their tokens directly.
        if (m_at < m_end && m_data[m_at] == c) {
            ++m_at;
            return true;
        }
        return takeAfterSpace(c);
    }
    [[gnu::noinline]] bool takeAfterSpace(char c)
    {
        skipSpace();
        if (m_at < m_end && m_data[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    // A quoted text from its opening quote (white space skipped before it) past its closing one; plain tells that it
    // holds printable ASCII only, without escapes, so its bytes are its characters and its JSON form.
    bool skipString(bool& plain) { return take('"') && skipStringBody(plain); }
    // The same from the character after the opening quote.
    [[gnu::always_inline]] bool skipStringBody(bool& plain)
    {
        plain = true;
#if defined(__SSE2__)
        // Sixteen bytes at a time up to the first that is not printable ASCII or is a quote or backslash: most keys
        // and texts end in the first or second block.
        while (m_at + 16 <= m_end) {
            const unsigned special = specialBytes16(m_data + m_at);
            if (special == 0) {
                m_at += 16;
                continue;
            }
            m_at += static_cast<size_t>(std::countr_zero(special));
            if (m_data[m_at] == '"') {
                ++m_at;
                return true;
            }
            break;
        }
#endif
        return skipStringRest(plain);
    }
    // The rest of a text from its first byte that is not plain or from the last 16 bytes of the whole text on.
    [[gnu::noinline]] bool skipStringRest(bool& plain)
    {
        // Eight bytes at a time near the end of the text.
        while (std::endian::native == std::endian::little && m_at + 8 <= m_end) {
            uint64_t bytes;
            std::memcpy(&bytes, m_data + m_at, 8);
            const uint64_t special = specialBytes(bytes);
            if (special == 0) {
                m_at += 8;
                continue;
            }
            m_at += static_cast<size_t>(std::countr_zero(special)) / 8;
            break;
        }
        while (m_at < m_end) {
            const auto c = static_cast<unsigned char>(m_data[m_at]);
            const uint8_t kind = kJsonByteKinds.table[c];
            if (kind == kJsonOrdinary) {
                ++m_at;
                continue;
            }
            if (kind == kJsonQuote) {
                ++m_at;
                return true;
            }
            plain = false;
            if (kind == kJsonOther) {
                ++m_at;
                continue;
            }
            if (m_at + 1 >= m_end)
                return false;
            const char e = m_data[m_at + 1];
            m_at += 2;
            switch (e) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                break;
            case 'x':
            case 'u':
                if (m_at + 4 > m_end)
                    return false;
                for (int i = 0; i < 4; ++i, ++m_at)
                    if (!isHex(m_data[m_at]))
                        return false;
                break;
            default:
                return false;
            }
        }
        return false;
    }

    // A key as Reader<char>::readKey takes it; plain as for skipString (a bare key is always plain).
    [[gnu::always_inline]] bool skipKey(bool& quoted, bool& plain)
    {
        skipSpace();
        quoted = m_at < m_end && m_data[m_at] == '"';
        if (quoted) {
            ++m_at;
            return skipStringBody(plain);
        }
        const size_t start = m_at;
        while (m_at < m_end && isBareKeyCharacter(m_data[m_at]))
            ++m_at;
        plain = true;
        return m_at > start;
    }

    enum class Kind { Null, Plain, Other };
    // One value as Reader<char>::readValue would read it at that depth. Plain: a text of printable ASCII without
    // escapes, true, false or a negative number of the 32-bit range in its shortest form, whose JSON text the writer
    // gives back unchanged.
    [[gnu::always_inline]] bool skipValue(int depth, Kind& kind)
    {
        kind = Kind::Other;
        if (depth > 64)
            return false;
        skipSpace();
        if (m_at >= m_end)
            return false;
        const char c = m_data[m_at];
        if (c == '"') {
            ++m_at;
            bool plain = false;
            if (!skipStringBody(plain))
                return false;
            kind = plain ? Kind::Plain : Kind::Other;
            return true;
        }
        if (c == '-' || c == '+' || (c >= '0' && c <= '9'))
            return skipNumber(kind);
        // The flags, frequent among the values, without the call.
        if (c == 't' && m_end - m_at >= 4 && std::memcmp(m_data + m_at, "true", 4) == 0) {
            m_at += 4;
            kind = Kind::Plain;
            return true;
        }
        if (c == 'f' && m_end - m_at >= 5 && std::memcmp(m_data + m_at, "false", 5) == 0) {
            m_at += 5;
            kind = Kind::Plain;
            return true;
        }
        return skipOtherValue(depth, kind, c);
    }
    // A value that is not a text or number: an object, a list, true, false or null.
    [[gnu::noinline]] bool skipOtherValue(int depth, Kind& kind, char c)
    {
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++m_at;
            if (take(close))
                return true;
            Kind inner;
            do {
                if (c == '{') {
                    bool quoted = false;
                    bool plain = false;
                    if (!skipKey(quoted, plain) || !take(':'))
                        return false;
                }
                if (!skipValue(depth + 1, inner))
                    return false;
            } while (take(','));
            return take(close);
        }
        if (word("true") || word("false")) {
            kind = Kind::Plain;
            return true;
        }
        if (word("null")) {
            kind = Kind::Null;
            return true;
        }
        return false;
    }

private:
    static bool isSpace(char c)
    {
        return c == ' ' || c == '\n' || c == '\r' || c == '\t';
    }
    // The high bit of each byte (in memory order from the lowest) that is a quote, a backslash, below 32 or above
    // 126; bits above the first may be set wrongly, the first is exact.
    static uint64_t specialBytes(uint64_t bytes)
    {
        constexpr uint64_t kOnes = 0x0101010101010101ull;
        constexpr uint64_t kHigh = 0x8080808080808080ull;
        const uint64_t quote = bytes ^ (kOnes * '"');
        const uint64_t backslash = bytes ^ (kOnes * '\\');
        const uint64_t del = bytes ^ (kOnes * 0x7F);
        const uint64_t zeros = ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) | ((del - kOnes) & ~del);
        const uint64_t control = (bytes - kOnes * 0x20) & ~bytes;
        return (zeros | control | bytes) & kHigh;
    }
#if defined(__SSE2__)
    // One bit (from the lowest, in memory order) for each of the 16 bytes that is a quote, a backslash, below 32 or
    // above 126: as signed bytes, those above 127 are below 32 too.
    static unsigned specialBytes16(const char* data)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
        const __m128i quote = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'));
        const __m128i backslash = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'));
        const __m128i del = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F));
        const __m128i control = _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20));
        const __m128i any = _mm_or_si128(_mm_or_si128(quote, backslash), _mm_or_si128(del, control));
        return static_cast<unsigned>(_mm_movemask_epi8(any));
    }
#endif
    static bool isDigit(char c)
    {
        return c >= '0' && c <= '9';
    }
    static bool isHex(char c)
    {
        return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
    static bool isBareKeyCharacter(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_';
    }

    bool word(const char* text)
    {
        const size_t length = std::strlen(text);
        if (m_end - m_at < length || std::memcmp(m_data + m_at, text, length) != 0)
            return false;
        m_at += length;
        return true;
    }

    // The characters Reader<char>::readNumber takes, and whether std::from_chars reads all of them (a number that
    // is too large or too small still reads).
    [[gnu::always_inline]] bool skipNumber(Kind& kind)
    {
        const size_t start = m_at;
        bool real = false;
        if (m_data[m_at] == '-' || m_data[m_at] == '+')
            ++m_at;
        size_t digits = 0;
        while (m_at < m_end) {
            const char c = m_data[m_at];
            if (isDigit(c))
                ++digits;
            else if (c == '.' || c == 'e' || c == 'E' || ((c == '-' || c == '+') && real))
                real = true;
            else
                break;
            ++m_at;
        }
        if (digits == 0)
            return false;
        if (!real) {
            // Negative numbers down to -2147483648 read as 32-bit integers, written back in the shortest form.
            const size_t length = m_at - start - 1;
            if (m_data[start] == '-' && m_data[start + 1] != '0' && length <= 10 &&
                (length < 10 || std::memcmp(m_data + start + 1, "2147483648", 10) <= 0))
                kind = Kind::Plain;
            return true;
        }
        // sign? (digits [. digits?] | . digits) ([eE] sign? digits)?, "+" being taken off before the conversion.
        size_t i = m_data[start] == '+' ? start + 1 : start;
        if (i < m_at && m_data[i] == '-')
            ++i;
        size_t mantissaDigits = 0;
        while (i < m_at && isDigit(m_data[i]))
            ++i, ++mantissaDigits;
        if (i < m_at && m_data[i] == '.')
            for (++i; i < m_at && isDigit(m_data[i]); ++i)
                ++mantissaDigits;
        if (mantissaDigits == 0)
            return false;
        if (i < m_at && (m_data[i] == 'e' || m_data[i] == 'E')) {
            ++i;
            if (i < m_at && (m_data[i] == '-' || m_data[i] == '+'))
                ++i;
            const size_t exponentStart = i;
            while (i < m_at && isDigit(m_data[i]))
                ++i;
            if (i == exponentStart)
                return false;
        }
        return i == m_at;
    }

    const char* m_data;
    size_t m_at = 0;
    size_t m_end;
};

// Adds the members of a UTF-8 text with their values still as text (see Scanner).
bool addPendingMembers(const char* text, size_t length, SettingsValues& values)
{
    Scanner scanner(text, length);
    if (!scanner.take('{'))
        return false;
    if (scanner.take('}'))
        return true;
    const size_t base = values.adoptText(text, length);
    size_t used = 0;
    std::wstring wideKey;
    std::string decodedKey;
    bool damaged = false;
    do {
        bool quoted = false;
        bool plain = false;
        scanner.skipSpace();
        const size_t keyStart = scanner.at();
        if (!scanner.skipKey(quoted, plain)) {
            damaged = true;
            break;
        }
        const size_t keyEnd = scanner.at();
        Scanner::Kind kind;
        if (!scanner.take(':')) {
            damaged = true;
            break;
        }
        scanner.skipSpace();
        const size_t valueStart = scanner.at();
        if (!scanner.skipValue(1, kind)) {
            damaged = true;
            break;
        }
        if (kind == Scanner::Kind::Null)
            continue;
        const size_t valueLength = scanner.at() - valueStart;
        const bool canonical = kind == Scanner::Kind::Plain;
        if (plain) {
            // The key's bytes are its characters: used where they are in the adopted text, inside the quotes.
            const size_t from = quoted ? keyStart + 1 : keyStart;
            const size_t to = quoted ? keyEnd - 1 : keyEnd;
            if (values.appendPendingInOrder(base + from, to - from, base + valueStart, valueLength, canonical) ||
                values.addPending(base + from, std::string_view(text + from, to - from), true, base + valueStart,
                                  valueLength, canonical))
                used += (to - from) + valueLength;
        } else {
            // Escapes or other characters: read as Reader<char> reads keys, then held as UTF-8.
            Reader<char> reader(text + keyStart, keyEnd - keyStart);
            reader.readString(wideKey);
            decodedKey.clear();
            appendSettingsKeyUtf8(decodedKey, wideKey);
            if (values.addPending(SettingsValues::npos, decodedKey, false, base + valueStart, valueLength, canonical))
                used += valueLength;
        }
    } while (scanner.take(','));
    const bool whole = !damaged && scanner.take('}');
    values.noteUnusedBytes(length - used);
    return whole;
}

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
        values.reserve(textLength / 32, 0);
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

namespace {

// Copies a short piece without a library call: keys and kept value texts are mostly under 32 bytes, and a call per
// piece was most of the time the store's JSON text took.
void copyPiece(char* to, const char* from, size_t count)
{
    if (count >= 8 && count <= 16) {
        uint64_t head;
        uint64_t tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + count - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + count - 8, &tail, 8);
    } else if (count > 16 && count <= 32) {
        struct Block {
            uint64_t words[2];
        } head, tail;
        std::memcpy(&head, from, 16);
        std::memcpy(&tail, from + count - 16, 16);
        std::memcpy(to, &head, 16);
        std::memcpy(to + count - 16, &tail, 16);
    } else if (count < 8) {
        for (size_t i = 0; i < count; ++i)
            to[i] = from[i];
    } else {
        std::memcpy(to, from, count);
    }
}

} // namespace

size_t settingsMapToJsonAscii(const SettingsValues& values, std::unique_ptr<char[]>& text, size_t* skipped)
{
    // Members are copied into room made ahead, as bytes: the key's (in quotes when they are its JSON form) and the
    // value's kept text. A value without one is written here and its text kept for the next time.
    // The room is left uninitialised: every byte up to the end is written.
    size_t capacity = values.size() * 48 + 2;
    text.reset(new char[capacity]);
    size_t used = 0;
    const auto room = [&text, &used, &capacity](size_t count) {
        if (capacity - used < count) {
            const size_t grown = std::max(capacity * 2, used + count);
            std::unique_ptr<char[]> larger(new char[grown]);
            std::memcpy(larger.get(), text.get(), used);
            text = std::move(larger);
            capacity = grown;
        }
        return text.get() + used;
    };
    text[used++] = '{';
    size_t left = 0;
    std::string key;
    std::string value;
    for (size_t i = 0; i < values.size(); ++i) {
        const bool plainKey = values.keyIsPlainAt(i);
        if (!plainKey) {
            const std::wstring wide = values.keyAt(i);
            key.clear();
            Out keyOut(key);
            appendJsonString(keyOut, wide.data(), wide.size());
        }
        std::string_view kept = values.textAt(i);
        if (kept.empty()) {
            value.clear();
            Out valueOut(value);
            if (!appendValue(valueOut, values.valueAt(i))) {
                ++left;
                continue;
            }
            values.keepTextAt(i, value);
            kept = value;
        }
        const std::string_view plain = plainKey ? values.keyBytesAt(i) : std::string_view();
        const size_t keyLength = plainKey ? plain.size() + 2 : key.size();
        char* to = room(keyLength + kept.size() + 2);
        if (used > 1)
            *to++ = ',';
        if (plainKey) {
            *to++ = '"';
            copyPiece(to, plain.data(), plain.size());
            to += plain.size();
            *to++ = '"';
        } else {
            std::memcpy(to, key.data(), key.size());
            to += key.size();
        }
        *to++ = ':';
        copyPiece(to, kept.data(), kept.size());
        used = static_cast<size_t>(to + kept.size() - text.get());
    }
    *room(1) = '}';
    if (skipped)
        *skipped = left;
    return used + 1;
}

std::string settingsMapToJsonAscii(const SettingsValues& values, size_t* skipped)
{
    std::unique_ptr<char[]> text;
    const size_t size = settingsMapToJsonAscii(values, text, skipped);
    return std::string(text.get(), size);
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
    return addPendingMembers(text, length, values);
}

bool decodeSettingsJsonValue(const char* text, size_t length, Variant& out)
{
    Reader<char> reader(text, length);
    return reader.readValue(out, 1);
}

} // namespace quor
