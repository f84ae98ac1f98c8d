#include "core/xml/XmlUtf8.h"

#include <cstring>
#include <memory>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quor::xmlutf8 {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Widens bytes that are all ASCII.
void widenAscii(const char* bytes, size_t count, wchar_t* out)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<unsigned char>(bytes[i]);
}

// Decodes internal bytes into out, which has room for count units; answers the units written.
size_t decodeInto(const char* bytes, size_t count, wchar_t* out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const auto* end = p + count;
    wchar_t* o = out;
    while (p < end) {
        if (*p < 0x80) {
            *o++ = *p++;
            continue;
        }
        size_t length;
        const uint32_t unit = decodeUnit(p, length);
        *o++ = static_cast<wchar_t>(unit);
        p += length;
    }
    return static_cast<size_t>(o - out);
}

// Runs decode(buffer) with a buffer of at least count units: on the stack for short texts.
template <class Use> void withWideBuffer(size_t count, Use use)
{
    constexpr size_t kStack = 256;
    if (count <= kStack) {
        wchar_t buffer[kStack];
        use(buffer);
        return;
    }
    std::unique_ptr<wchar_t[]> buffer(new wchar_t[count]);
    use(buffer.get());
}

} // namespace

size_t encodeUnit(uint32_t unit, char* out)
{
    if (unit < 0x80) {
        out[0] = static_cast<char>(unit);
        return 1;
    }
    if (unit > 0x7FFFFFFF)
        unit = kReplacement;
    const size_t length = unitLength(unit);
    static constexpr unsigned char kLeads[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    for (size_t k = length - 1; k > 0; --k) {
        out[k] = static_cast<char>(0x80 | (unit & 0x3F));
        unit >>= 6;
    }
    out[0] = static_cast<char>(kLeads[length] | unit);
    return length;
}

size_t encodedLength(const wchar_t* text, size_t count)
{
    size_t bytes = 0;
    for (size_t i = 0; i < count; ++i)
        bytes += unitLength(static_cast<uint32_t>(text[i]));
    return bytes;
}

void encodeInto(const wchar_t* text, size_t count, char* out)
{
    for (size_t i = 0; i < count; ++i) {
        const uint32_t unit = static_cast<uint32_t>(text[i]);
        if (unit < 0x80)
            *out++ = static_cast<char>(unit);
        else
            out += encodeUnit(unit, out);
    }
}

void appendWide(const wchar_t* text, size_t count, std::string& out)
{
    // Measured first, so that the text is written in one pass.
    const size_t start = out.size();
    out.resize(start + encodedLength(text, count));
    encodeInto(text, count, out.data() + start);
}

void appendToWide(const char* bytes, size_t count, std::wstring& out)
{
    const size_t start = out.size();
    out.resize(start + count);
    out.resize(start + decodeInto(bytes, count, out.data() + start));
}

void toString(const char* bytes, size_t count, bool ascii, String& out)
{
    withWideBuffer(count, [&](wchar_t* buffer) {
        size_t units = count;
        if (ascii)
            widenAscii(bytes, count, buffer);
        else
            units = decodeInto(bytes, count, buffer);
        out.assign(buffer, units);
    });
}

void appendToString(const char* bytes, size_t count, bool ascii, String& out)
{
    withWideBuffer(count, [&](wchar_t* buffer) {
        size_t units = count;
        if (ascii)
            widenAscii(bytes, count, buffer);
        else
            units = decodeInto(bytes, count, buffer);
        out.wxString::append(buffer, units);
    });
}

size_t unitCount(const char* bytes, size_t count)
{
    size_t units = 0;
    for (size_t i = 0; i < count; ++i)
        units += (static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80;
    return units;
}

size_t asciiPrefix(const char* bytes, size_t count)
{
    // 64 bytes at a time while all are ASCII (a document's long texts mostly are), then 16, 8 and single bytes up to
    // the first other byte.
    size_t at = 0;
#if defined(__SSE2__)
    const auto load = [bytes](size_t offset) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + offset));
    };
    while (count - at >= 64) {
        const __m128i any =
            _mm_or_si128(_mm_or_si128(load(at), load(at + 16)), _mm_or_si128(load(at + 32), load(at + 48)));
        if (_mm_movemask_epi8(any) != 0)
            break;
        at += 64;
    }
    while (count - at >= 16) {
        const int high = _mm_movemask_epi8(load(at));
        if (high != 0)
            return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(high)));
        at += 16;
    }
#endif
    while (count - at >= 8) {
        uint64_t word;
        std::memcpy(&word, bytes + at, 8);
        if (word & 0x8080808080808080ull)
            break;
        at += 8;
    }
    while (at < count && static_cast<unsigned char>(bytes[at]) < 0x80)
        ++at;
    return at;
}

bool isWellFormed(const char* bytes, size_t count)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const auto* end = p + count;
    while (p < end) {
        p += asciiPrefix(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p));
        if (p == end)
            break;
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        size_t length;
        unsigned char low = 0x80, high = 0xBF; // range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (static_cast<size_t>(end - p) < length || p[1] < low || p[1] > high)
            return false;
        for (size_t k = 2; k < length; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
        }
        p += length;
    }
    return true;
}

void appendLatin1(const char* bytes, size_t count, std::string& out)
{
    out.reserve(out.size() + count);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
}

} // namespace quor::xmlutf8
