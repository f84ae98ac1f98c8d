#include "core/text/CodePage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cwchar>
#include <utility>

#include "core/diag/Exception.h"

namespace quor {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char kUnmappable = '?';

// Windows-1252, bytes 0x80-0x9F (the rest is ISO 8859-1). The five unassigned bytes map to the C1 control with the
// same number, as the Windows converter does, so every byte round-trips.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// CP437, bytes 0x80-0xFF (bytes below 0x80 are ASCII).
constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// A single-byte code page: bytes to units through a table, units back to bytes through its sorted inverse.
class SingleByteCodePage {
public:
    // Bytes 0x80 .. 0x80 + highCount - 1 map through high; every other byte maps to the unit of the same value.
    SingleByteCodePage(const char16_t* high, size_t highCount)
    {
        for (unsigned byte = 0; byte < 256; ++byte) {
            m_toUnit[byte] = byte >= 0x80 && byte - 0x80 < highCount ? high[byte - 0x80] : static_cast<char16_t>(byte);
            if (m_toUnit[byte] >= 0x80)
                m_inverse.emplace_back(m_toUnit[byte], static_cast<unsigned char>(byte));
        }
        std::sort(m_inverse.begin(), m_inverse.end());
    }

    wchar_t decode(unsigned char byte) const { return static_cast<wchar_t>(m_toUnit[byte]); }

    char encode(char32_t unit) const
    {
        if (unit < 0x80)
            return static_cast<char>(unit);
        auto it =
            std::lower_bound(m_inverse.begin(), m_inverse.end(), std::make_pair(unit, static_cast<unsigned char>(0)),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
        if (it != m_inverse.end() && it->first == unit)
            return static_cast<char>(it->second);
        return kUnmappable;
    }

private:
    std::array<char16_t, 256> m_toUnit{};
    std::vector<std::pair<char32_t, unsigned char>> m_inverse;
};

const SingleByteCodePage& windows1252()
{
    static const SingleByteCodePage page(kWindows1252High.data(), kWindows1252High.size());
    return page;
}

const SingleByteCodePage& cp437()
{
    static const SingleByteCodePage page(kCp437High.data(), kCp437High.size());
    return page;
}

enum class Encoding { Unsupported, Windows1252, Cp437, Latin1, Utf8, Utf16le };

Encoding encodingOf(unsigned codePage)
{
    switch (codePage) {
    case CP_ACP:
    case CP_1252:
        return Encoding::Windows1252;
    case CP_OEMCP:
    case CP_437:
        return Encoding::Cp437;
    case CP_ISO_8859_1:
        return Encoding::Latin1;
    case CP_UTF8:
        return Encoding::Utf8;
    case CP_UTF16LE:
        return Encoding::Utf16le;
    default:
        return Encoding::Unsupported;
    }
}

bool isHighSurrogate(uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(uint32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Decodes UTF-8, replacing each maximal ill-formed subsequence by U+FFFD (overlong forms, surrogates and values
// above U+10FFFF are ill-formed).
void decodeUtf8(const unsigned char* bytes, size_t count, std::wstring& out)
{
    out.reserve(out.size() + count);
    size_t i = 0;
    while (i < count) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            out.push_back(static_cast<wchar_t>(lead));
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t codePoint = 0;
        unsigned char low = 0x80, high = 0xBF; // valid range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0F;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            out.push_back(static_cast<wchar_t>(kReplacement));
            ++i;
            continue;
        }
        size_t taken = 1;
        bool valid = true;
        for (; taken < length; ++taken) {
            if (i + taken >= count) {
                valid = false;
                break;
            }
            const unsigned char next = bytes[i + taken];
            const unsigned char lo = taken == 1 ? low : 0x80;
            const unsigned char hi = taken == 1 ? high : 0xBF;
            if (next < lo || next > hi) {
                valid = false;
                break;
            }
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        out.push_back(static_cast<wchar_t>(valid ? codePoint : kReplacement));
        i += taken;
    }
}

void appendUtf8(uint32_t codePoint, std::string& out)
{
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// Walks wide units as code points: a high surrogate unit followed by a low one is joined (text built from UTF-16
// units one by one); lone surrogates and values beyond U+10FFFF come out as U+FFFD.
template <class Visit> void forEachCodePoint(const wchar_t* text, size_t count, Visit visit)
{
    for (size_t i = 0; i < count; ++i) {
        uint32_t unit = static_cast<uint32_t>(text[i]);
        if (isHighSurrogate(unit) && i + 1 < count && isLowSurrogate(static_cast<uint32_t>(text[i + 1]))) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (static_cast<uint32_t>(text[i + 1]) - 0xDC00);
            ++i;
        } else if ((unit >= 0xD800 && unit <= 0xDFFF) || unit > 0x10FFFF) {
            unit = kReplacement;
        }
        visit(unit);
    }
}

void encodeUtf8(const wchar_t* text, size_t count, std::string& out)
{
    out.reserve(out.size() + count);
    forEachCodePoint(text, count, [&out](uint32_t codePoint) { appendUtf8(codePoint, out); });
}

// Appends a wide unit as UTF-16 units (surrogate pair above U+FFFF).
template <class Emit> void toUtf16Units(wchar_t unit, Emit emit)
{
    const uint32_t value = static_cast<uint32_t>(unit);
    if (value >= 0x10000 && value <= 0x10FFFF) {
        const uint32_t v = value - 0x10000;
        emit(static_cast<char16_t>(0xD800 + (v >> 10)));
        emit(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else if (value > 0x10FFFF) {
        emit(static_cast<char16_t>(kReplacement));
    } else {
        emit(static_cast<char16_t>(value));
    }
}

void decodeBytes(const char* bytes, size_t count, Encoding encoding, std::wstring& out)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    switch (encoding) {
    case Encoding::Windows1252:
    case Encoding::Cp437: {
        const SingleByteCodePage& page = encoding == Encoding::Cp437 ? cp437() : windows1252();
        out.reserve(out.size() + count);
        for (size_t i = 0; i < count; ++i)
            out.push_back(page.decode(data[i]));
        break;
    }
    case Encoding::Latin1:
        out.reserve(out.size() + count);
        for (size_t i = 0; i < count; ++i)
            out.push_back(static_cast<wchar_t>(data[i]));
        break;
    case Encoding::Utf8:
        decodeUtf8(data, count, out);
        break;
    case Encoding::Utf16le:
        out.append(fromUtf16le(bytes, count).ToStdWstring());
        break;
    case Encoding::Unsupported:
        break;
    }
}

void encodeUnits(const wchar_t* text, size_t count, Encoding encoding, std::string& out)
{
    switch (encoding) {
    case Encoding::Windows1252:
    case Encoding::Cp437: {
        const SingleByteCodePage& page = encoding == Encoding::Cp437 ? cp437() : windows1252();
        out.reserve(out.size() + count);
        forEachCodePoint(text, count, [&](uint32_t codePoint) { out.push_back(page.encode(codePoint)); });
        break;
    }
    case Encoding::Latin1:
        out.reserve(out.size() + count);
        forEachCodePoint(text, count, [&](uint32_t codePoint) {
            out.push_back(codePoint <= 0xFF ? static_cast<char>(codePoint) : kUnmappable);
        });
        break;
    case Encoding::Utf8:
        encodeUtf8(text, count, out);
        break;
    case Encoding::Utf16le:
        out.reserve(out.size() + 2 * count);
        for (size_t i = 0; i < count; ++i)
            toUtf16Units(text[i], [&out](char16_t u) {
                out.push_back(static_cast<char>(u & 0xFF));
                out.push_back(static_cast<char>(u >> 8));
            });
        break;
    case Encoding::Unsupported:
        break;
    }
}

size_t wideLength(const wchar_t* text)
{
    return text ? std::wcslen(text) : 0;
}

} // namespace

std::wstring toWide(const char* text, unsigned codePage)
{
    std::wstring out;
    if (text)
        decodeBytes(text, std::strlen(text), encodingOf(codePage), out);
    return out;
}

std::wstring toWide(const char* bytes, size_t count, unsigned codePage)
{
    std::wstring out;
    if (!bytes || count == 0)
        return out;
    decodeBytes(bytes, count, encodingOf(codePage), out);
    if (!out.empty() && out.back() == L'\0')
        out.pop_back();
    return out;
}

std::wstring toWide(const std::string& bytes, unsigned codePage)
{
    std::wstring out;
    decodeBytes(bytes.data(), bytes.size(), encodingOf(codePage), out);
    return out;
}

std::string toNarrow(const wchar_t* text, size_t count, unsigned codePage)
{
    std::string out;
    if (!text || count == 0)
        return out;
    encodeUnits(text, count, encodingOf(codePage), out);
    if (!out.empty() && out.back() == '\0')
        out.pop_back();
    return out;
}

std::string toNarrow(const wchar_t* text, unsigned codePage)
{
    std::string out;
    encodeUnits(text, wideLength(text), encodingOf(codePage), out);
    return out;
}

std::string toNarrow(const wxString& text, unsigned codePage)
{
    std::string out;
    encodeUnits(text.wc_str(), text.length(), encodingOf(codePage), out);
    return out;
}

std::string toUtf8(const wxString& text)
{
    std::string out;
    encodeUtf8(text.wc_str(), text.length(), out);
    return out;
}

void toUtf8(const wchar_t* text, Utf8Buffer& buffer)
{
    std::string converted;
    encodeUtf8(text, wideLength(text), converted);
    const size_t needed = converted.size() + 1;
    if (needed > buffer.m_capacity) {
        const size_t capacity = std::max(2 * buffer.m_capacity, needed);
        buffer.m_data = std::make_unique<char[]>(capacity);
        buffer.m_capacity = capacity;
    }
    std::memcpy(buffer.m_data.get(), converted.data(), converted.size());
    buffer.m_data[converted.size()] = '\0';
    buffer.m_length = needed;
}

void EncodeString(const wxString& text, std::vector<char>& out, unsigned codePage)
{
    out.clear();
    if (text.empty())
        return;
    const Encoding encoding = encodingOf(codePage);
    if (codePage == CP_UTF16LE) {
        appendUtf16le(text, out);
        out.push_back('\0');
        out.push_back('\0');
        return;
    }
    if (codePage != CP_ISO_8859_1 && codePage != CP_UTF8)
        throw Exception(String(L"Unsupported character encoding in 'EncodeString' function"));
    std::string bytes;
    encodeUnits(text.wc_str(), text.length(), encoding, bytes);
    out.assign(bytes.begin(), bytes.end());
    if (out.empty() || out.back() != '\0')
        out.push_back('\0');
}

void DecodeString(String& out, const char* bytes, size_t count, unsigned codePage)
{
    if (codePage == CP_UTF16LE) {
        out = fromUtf16le(bytes, count);
        return;
    }
    if (codePage != CP_ISO_8859_1 && codePage != CP_UTF8)
        throw Exception(String(L"Unsupported character encoding in 'DecodeString' function"));
    std::wstring decoded;
    if (bytes)
        decodeBytes(bytes, count, encodingOf(codePage), decoded);
    out = decoded;
}

std::u16string toUtf16(const wxString& text)
{
    std::u16string out;
    const wchar_t* data = text.wc_str();
    const size_t length = text.length();
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
        toUtf16Units(data[i], [&out](char16_t u) { out.push_back(u); });
    return out;
}

size_t utf16Length(const wxString& text)
{
    size_t length = 0;
    const wchar_t* data = text.wc_str();
    for (size_t i = 0, n = text.length(); i < n; ++i)
        length += static_cast<uint32_t>(data[i]) >= 0x10000 && static_cast<uint32_t>(data[i]) <= 0x10FFFF ? 2 : 1;
    return length;
}

String fromUtf16(const char16_t* units, size_t count)
{
    std::wstring out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t unit = units[i];
        if (isHighSurrogate(unit) && i + 1 < count && isLowSurrogate(units[i + 1])) {
            out.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00u)));
            ++i;
        } else {
            out.push_back(static_cast<wchar_t>(unit));
        }
    }
    return String(out);
}

String fromUtf16(const std::u16string& units)
{
    return fromUtf16(units.data(), units.size());
}

std::vector<char> toUtf16le(const wxString& text)
{
    std::vector<char> out;
    appendUtf16le(text, out);
    return out;
}

void appendUtf16le(const wxString& text, std::vector<char>& out)
{
    const wchar_t* data = text.wc_str();
    const size_t length = text.length();
    out.reserve(out.size() + 2 * length);
    for (size_t i = 0; i < length; ++i)
        toUtf16Units(data[i], [&out](char16_t u) {
            out.push_back(static_cast<char>(u & 0xFF));
            out.push_back(static_cast<char>(u >> 8));
        });
}

String fromUtf16le(const void* bytes, size_t byteCount)
{
    if (!bytes)
        return String();
    const auto* data = static_cast<const unsigned char*>(bytes);
    const size_t count = byteCount / 2;
    std::u16string units(count, u'\0');
    for (size_t i = 0; i < count; ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    return fromUtf16(units);
}

} // namespace quor
