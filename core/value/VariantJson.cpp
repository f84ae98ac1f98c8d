#include "core/value/VariantJson.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>

#include "core/text/CodePage.h"

namespace quor {

// Read access to the stored containers, so that writing does not copy them level by level.
class VariantJsonAccess {
public:
    static const VariantMap& map(const Variant& value)
    {
        static const VariantMap none;
        return value.m_value.map ? *value.m_value.map : none;
    }
    static const VariantList& list(const Variant& value)
    {
        static const VariantList none;
        return value.m_value.list ? *value.m_value.list : none;
    }
};

namespace {

using T = Variant::Type;

// ---- writing ----

void appendAscii(String& out, const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        out += static_cast<wchar_t>(text[i]);
}

void appendHexUnit(String& out, unsigned unit)
{
    static const char digits[] = "0123456789ABCDEF";
    out += L'\\';
    out += L'u';
    for (int shift = 12; shift >= 0; shift -= 4)
        out += static_cast<wchar_t>(digits[(unit >> shift) & 0xF]);
}

// A JSON string: quote and backslash escaped, tab, line feed and carriage return as \t \n \r, every other unit
// below 32 or above 127 as \uXXXX of its UTF-16 code units.
void appendJsonString(String& out, const String& text)
{
    out += L'"';
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const auto c = static_cast<uint32_t>(static_cast<wchar_t>(*it));
        if (c == '"' || c == '\\') {
            out += L'\\';
            out += static_cast<wchar_t>(c);
        } else if (c == '\t') {
            out += L"\\t";
        } else if (c == '\n') {
            out += L"\\n";
        } else if (c == '\r') {
            out += L"\\r";
        } else if (c < 32 || c > 127) {
            if (c > 0xFFFF && c <= 0x10FFFF) {
                const uint32_t v = c - 0x10000;
                appendHexUnit(out, 0xD800 + (v >> 10));
                appendHexUnit(out, 0xDC00 + (v & 0x3FF));
            } else {
                appendHexUnit(out, c > 0xFFFF ? 0xFFFD : c);
            }
        } else {
            out += static_cast<wchar_t>(c);
        }
    }
    out += L'"';
}

// A real as the shortest text that reads back to the same value (an integral value without fraction or exponent).
template <class Real> bool appendReal(String& out, Real value)
{
    if (!std::isfinite(value))
        return false;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    appendAscii(out, buffer, static_cast<size_t>(result.ptr - buffer));
    return true;
}

bool write(String& out, const Variant& value)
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
    case T::UInt:
        out += value.toString();
        return true;
    case T::UIntHex: // decimal, so that the text stays JSON
        out += numberToString(value.toUIntHex(), 10);
        return true;
    case T::Double:
        return appendReal(out, value.toDouble());
    case T::Float:
        return appendReal(out, static_cast<float>(value.toDouble()));
    case T::Int64:
    case T::UInt64:
    case T::Colour:
    case T::String:
    case T::StdString:
    case T::Bytes:
        appendJsonString(out, value.toString());
        return true;
    case T::Map: {
        const VariantMap& map = VariantJsonAccess::map(value);
        out += L'{';
        bool first = true;
        for (const auto& [key, element] : map) {
            if (!first)
                out += L',';
            first = false;
            appendJsonString(out, key);
            out += L':';
            if (!write(out, element))
                return false;
        }
        out += L'}';
        return true;
    }
    case T::List: {
        const VariantList& list = VariantJsonAccess::list(value);
        out += L'[';
        for (size_t i = 0; i < list.size(); ++i) {
            if (i)
                out += L',';
            if (!write(out, list[i]))
                return false;
        }
        out += L']';
        return true;
    }
    default:
        return false;
    }
}

// ---- reading ----

constexpr int kMaxDepth = 64;

// A recursive-descent reader over UTF-8 bytes. Every failure returns false; nothing throws for bad text.
class Reader {
public:
    Reader(const char* begin, const char* end) : m_p(begin), m_end(end) {}

    bool readDocument(Variant& result)
    {
        if (!skipBlanks() || !readValue(result, 0) || !skipBlanks())
            return false;
        return m_p == m_end;
    }

private:
    // Skips white space and comments; false for an unterminated block comment.
    bool skipBlanks()
    {
        while (m_p < m_end) {
            const char c = *m_p;
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++m_p;
            } else if (c == '/' && m_end - m_p >= 2 && m_p[1] == '/') {
                while (m_p < m_end && *m_p != '\n')
                    ++m_p;
            } else if (c == '/' && m_end - m_p >= 2 && m_p[1] == '*') {
                const char* close = nullptr;
                for (const char* q = m_p + 2; q + 1 < m_end; ++q)
                    if (q[0] == '*' && q[1] == '/') {
                        close = q;
                        break;
                    }
                if (!close)
                    return false;
                m_p = close + 2;
            } else {
                break;
            }
        }
        return true;
    }

    bool literal(const char* word)
    {
        const size_t n = std::strlen(word);
        if (static_cast<size_t>(m_end - m_p) < n || std::memcmp(m_p, word, n) != 0)
            return false;
        m_p += n;
        return true;
    }

    bool readValue(Variant& out, int depth)
    {
        if (m_p >= m_end)
            return false;
        switch (*m_p) {
        case '{':
            return readObject(out, depth + 1);
        case '[':
            return readArray(out, depth + 1);
        case '"': {
            String text;
            if (!readString(text))
                return false;
            out = Variant(text);
            return true;
        }
        case 't':
            if (!literal("true"))
                return false;
            out = Variant(true);
            return true;
        case 'f':
            if (!literal("false"))
                return false;
            out = Variant(false);
            return true;
        case 'n':
            if (!literal("null"))
                return false;
            out.reset();
            return true;
        default:
            return readNumber(out);
        }
    }

    bool readObject(Variant& out, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        ++m_p; // {
        VariantMap map;
        if (!skipBlanks())
            return false;
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            out = Variant(std::move(map));
            return true;
        }
        for (;;) {
            String key;
            if (!skipBlanks() || !readKey(key) || !skipBlanks() || m_p >= m_end || *m_p != ':')
                return false;
            ++m_p;
            Variant element;
            if (!skipBlanks() || !readValue(element, depth))
                return false;
            map[key] = std::move(element); // a repeated key overwrites the earlier value
            if (!skipBlanks() || m_p >= m_end)
                return false;
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p != '}')
                return false;
            ++m_p;
            out = Variant(std::move(map));
            return true;
        }
    }

    bool readArray(Variant& out, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        ++m_p; // [
        VariantList list;
        if (!skipBlanks())
            return false;
        if (m_p < m_end && *m_p == ']') {
            ++m_p;
            out = Variant(std::move(list));
            return true;
        }
        for (;;) {
            Variant element;
            if (!skipBlanks() || !readValue(element, depth))
                return false;
            list.push_back(std::move(element));
            if (!skipBlanks() || m_p >= m_end)
                return false;
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p != ']')
                return false;
            ++m_p;
            out = Variant(std::move(list));
            return true;
        }
    }

    // A quoted key, or one written without quotes (ASCII letters, digits and "_").
    bool readKey(String& key)
    {
        if (m_p < m_end && *m_p == '"')
            return readString(key);
        const char* start = m_p;
        while (m_p < m_end && (std::isalnum(static_cast<unsigned char>(*m_p)) || *m_p == '_'))
            ++m_p;
        if (m_p == start)
            return false;
        key = String::fromMultiByte(CP_UTF8, start, static_cast<size_t>(m_p - start));
        return true;
    }

    bool readHex4(unsigned& unit)
    {
        if (m_end - m_p < 4)
            return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_p++;
            unit <<= 4;
            if (c >= '0' && c <= '9')
                unit |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                unit |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                unit |= static_cast<unsigned>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // A JSON string; its bytes are UTF-8 (undecodable bytes become U+FFFD), escapes give code points (a lone
    // surrogate becomes U+FFFD).
    bool readString(String& text)
    {
        ++m_p; // opening quote
        std::string bytes;
        for (;;) {
            if (m_p >= m_end)
                return false;
            const char c = *m_p++;
            if (c == '"')
                break;
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                bytes.push_back(c);
                continue;
            }
            if (m_p >= m_end)
                return false;
            const char e = *m_p++;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                bytes.push_back(e);
                break;
            case 'b':
                bytes.push_back('\b');
                break;
            case 'f':
                bytes.push_back('\f');
                break;
            case 'n':
                bytes.push_back('\n');
                break;
            case 'r':
                bytes.push_back('\r');
                break;
            case 't':
                bytes.push_back('\t');
                break;
            case 'u': {
                unsigned unit = 0;
                if (!readHex4(unit))
                    return false;
                uint32_t codePoint = unit;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    unsigned low = 0;
                    const char* save = m_p;
                    if (m_end - m_p >= 6 && m_p[0] == '\\' && m_p[1] == 'u') {
                        m_p += 2;
                        if (readHex4(low) && low >= 0xDC00 && low <= 0xDFFF)
                            codePoint = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                        else {
                            m_p = save;
                            codePoint = 0xFFFD;
                        }
                    } else {
                        codePoint = 0xFFFD;
                    }
                } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                    codePoint = 0xFFFD;
                }
                appendUtf8(bytes, codePoint);
                break;
            }
            default:
                return false;
            }
        }
        text = String::fromMultiByte(CP_UTF8, bytes.data(), bytes.size());
        return true;
    }

    static void appendUtf8(std::string& bytes, uint32_t c)
    {
        if (c < 0x80) {
            bytes.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            bytes.push_back(static_cast<char>(0xC0 | (c >> 6)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            bytes.push_back(static_cast<char>(0xE0 | (c >> 12)));
            bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            bytes.push_back(static_cast<char>(0xF0 | (c >> 18)));
            bytes.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    bool readNumber(Variant& out)
    {
        const char* start = m_p;
        const char* p = m_p;
        bool negative = false;
        bool real = false;
        if (p < m_end && *p == '-') {
            negative = true;
            ++p;
        }
        if (p >= m_end || !isDigit(*p))
            return false;
        if (*p == '0')
            ++p;
        else
            while (p < m_end && isDigit(*p))
                ++p;
        if (p < m_end && *p == '.') {
            real = true;
            ++p;
            if (p >= m_end || !isDigit(*p))
                return false;
            while (p < m_end && isDigit(*p))
                ++p;
        }
        if (p < m_end && (*p == 'e' || *p == 'E')) {
            real = true;
            ++p;
            if (p < m_end && (*p == '+' || *p == '-'))
                ++p;
            if (p >= m_end || !isDigit(*p))
                return false;
            while (p < m_end && isDigit(*p))
                ++p;
        }
        m_p = p;

        if (!real) {
            if (negative) {
                int64_t value = 0;
                const auto r = std::from_chars(start, p, value);
                if (r.ec == std::errc() && r.ptr == p) {
                    if (value >= std::numeric_limits<int32_t>::min())
                        out = Variant(static_cast<int>(value));
                    else
                        out = Variant(static_cast<long long>(value));
                    return true;
                }
            } else {
                uint64_t value = 0;
                const auto r = std::from_chars(start, p, value);
                if (r.ec == std::errc() && r.ptr == p) {
                    out = Variant(static_cast<unsigned long long>(value));
                    return true;
                }
            }
            // An integer beyond 64 bits is kept as a real.
        }
        double value = 0.0;
        const auto r = std::from_chars(start, p, value);
        if (r.ptr != p || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
            return false;
        if (r.ec == std::errc::result_out_of_range) {
            // Beyond the range of a double: a negative exponent means too small (zero), otherwise too large.
            bool tiny = false;
            for (const char* q = start; q + 1 < p; ++q)
                if (*q == 'e' || *q == 'E')
                    tiny = q[1] == '-';
            value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
            if (negative)
                value = -value;
        }
        out = Variant(value);
        return true;
    }

    const char* m_p;
    const char* m_end;
};

Variant readJson(const std::string& utf8, bool* ok)
{
    Variant result;
    Reader reader(utf8.data(), utf8.data() + utf8.size());
    const bool read = reader.readDocument(result);
    if (ok)
        *ok = read;
    if (!read)
        result.reset();
    return result;
}

template <class Container> void readRoot(const std::string& utf8, Container& out, bool* ok)
{
    out.clear();
    bool read = false;
    Variant value = readJson(utf8, &read);
    constexpr T wanted = std::is_same_v<Container, VariantList> ? T::List : T::Map;
    read = read && value.type() == wanted;
    if (read) {
        if constexpr (std::is_same_v<Container, VariantList>)
            value.toList(out);
        else
            value.toMap(out);
    }
    if (ok)
        *ok = read;
}

} // namespace

String variantToJson(const Variant& value, bool* ok)
{
    String text;
    const bool written = write(text, value);
    if (ok)
        *ok = written;
    return written ? text : String();
}

Variant variantFromJson(const String& text, bool* ok)
{
    return readJson(toUtf8(text), ok);
}
Variant variantFromJson(const std::string& utf8, bool* ok)
{
    return readJson(utf8, ok);
}

void variantFromJson(const String& text, VariantList& out, bool* ok)
{
    readRoot(toUtf8(text), out, ok);
}
void variantFromJson(const std::string& utf8, VariantList& out, bool* ok)
{
    readRoot(utf8, out, ok);
}
void variantFromJson(const String& text, VariantMap& out, bool* ok)
{
    readRoot(toUtf8(text), out, ok);
}
void variantFromJson(const std::string& utf8, VariantMap& out, bool* ok)
{
    readRoot(utf8, out, ok);
}

} // namespace quor
