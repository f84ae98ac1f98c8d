#pragma once

#include <cstdint>
#include <string_view>

// Character classes the language scanners of the lexer framework test code points against.
namespace quor::parsers::chars {

constexpr bool isAsciiWhiteSpace(uint32_t c)
{
    return (c >= 9 && c <= 13) || c == 32;
}

constexpr bool isWhiteSpace(uint32_t c)
{
    return isAsciiWhiteSpace(c) || c == 160 || c == 0xFEFF || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

constexpr bool isByteOrderMark(uint32_t c)
{
    return c == 0xFEFF;
}

constexpr bool isNoBreakSpace(uint32_t c)
{
    return c == 160;
}

constexpr bool isSign(uint32_t c)
{
    return c == '+' || c == '-';
}

constexpr bool isUnderscore(uint32_t c)
{
    return c == '_';
}

constexpr bool isDigit(uint32_t c)
{
    return c >= '0' && c <= '9';
}

constexpr bool isHexDigit(uint32_t c)
{
    return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

constexpr bool isAsciiLetter(uint32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr bool isInRange(uint32_t c, unsigned char low, unsigned char high)
{
    return c >= low && c <= high;
}

constexpr bool isLineBreak(uint32_t c)
{
    return c == '\r' || c == '\n';
}

constexpr bool isOneOf(uint32_t c, std::string_view set)
{
    for (const char member : set) {
        if (c == static_cast<unsigned char>(member))
            return true;
    }
    return false;
}

constexpr bool equals(uint32_t c, unsigned char byte)
{
    return c == byte;
}

// The code point itself below 128, else 0xFF.
constexpr unsigned char asAsciiByte(uint32_t c)
{
    return c < 128 ? static_cast<unsigned char>(c) : 0xFF;
}

// The code point when it is one UTF-16 unit that is not a surrogate, else U+FFFD.
constexpr uint16_t asUtf16Unit(uint32_t c)
{
    return c <= 0xFFFF && !(c >= 0xD800 && c <= 0xDFFF) ? static_cast<uint16_t>(c) : 0xFFFD;
}

} // namespace quor::parsers::chars
