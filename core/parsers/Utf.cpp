#include "core/parsers/Utf.h"

#include "core/parsers/ParseError.h"

namespace quor::parsers {

uint32_t decodeUtf8(const char*& p, const char* end)
{
    const auto lead = static_cast<unsigned char>(*p++);
    if (lead < 0x80)
        return lead;
    int continuations;
    uint32_t codePoint;
    if ((lead & 0xE0) == 0xC0) {
        continuations = 1;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        continuations = 2;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        continuations = 3;
        codePoint = lead & 0x07;
    } else {
        // A stray continuation byte or a lead byte 11111xxx.
        return kReplacementCharacter;
    }
    for (int i = 0; i < continuations; ++i) {
        if (p >= end)
            return kReplacementCharacter;
        const auto next = static_cast<unsigned char>(*p);
        if ((next & 0xC0) != 0x80)
            return kReplacementCharacter;
        codePoint = (codePoint << 6) | (next & 0x3F);
        ++p;
    }
    return codePoint;
}

void appendUtf8(std::string& out, uint32_t codePoint)
{
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
        throw EncodingException("Can't UTF8 encode a UTF16 surrogate character");
    if (codePoint > 0x10FFFF)
        throw EncodingException("Can't UTF8 encode codepoints larger than 0x10FFFF");
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

namespace {

bool readUnit16(std::istream& in, bool bigEndian, uint32_t& unit)
{
    unsigned char bytes[2];
    if (!in.read(reinterpret_cast<char*>(bytes), 2))
        return false;
    unit = bigEndian ? (uint32_t(bytes[0]) << 8 | bytes[1]) : (uint32_t(bytes[1]) << 8 | bytes[0]);
    return true;
}

} // namespace

bool decodeUtf16(std::istream& in, bool bigEndian, uint32_t& codePoint)
{
    uint32_t unit;
    if (!readUnit16(in, bigEndian, unit))
        return false;
    if (unit < 0xD800 || unit > 0xDBFF) {
        codePoint = unit;
        return true;
    }
    const auto afterHigh = in.tellg();
    uint32_t low;
    if (readUnit16(in, bigEndian, low) && low >= 0xDC00 && low <= 0xDFFF) {
        codePoint = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        return true;
    }
    // Leave the unit that followed the high surrogate for the next call, so no character is lost.
    in.clear();
    in.seekg(afterHigh);
    codePoint = kReplacementCharacter;
    return true;
}

bool decodeUtf32(std::istream& in, bool bigEndian, uint32_t& codePoint)
{
    unsigned char b[4];
    if (!in.read(reinterpret_cast<char*>(b), 4))
        return false;
    codePoint = bigEndian ? (uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3])
                          : (uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0]);
    return true;
}

} // namespace quor::parsers
