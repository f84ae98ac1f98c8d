#include "core/text/HexText.h"

#include <iostream>
#include <locale>

#include "core/text/CodePage.h"

namespace quor {

namespace {

constexpr char kLowerDigits[] = "0123456789abcdef";
constexpr char kUpperDigits[] = "0123456789ABCDEF";

void encode(const uint8_t* bytes, size_t count, char* out, const char* digits)
{
    for (size_t i = 0; i < count; ++i) {
        *out++ = digits[bytes[i] >> 4];
        *out++ = digits[bytes[i] & 0x0F];
    }
}

std::string encode(const uint8_t* bytes, size_t count, const char* digits)
{
    std::string text(2 * count, '\0');
    if (count)
        encode(bytes, count, text.data(), digits);
    return text;
}

} // namespace

int hexDigit(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

namespace {

} // namespace

std::string hexEncode(const uint8_t* bytes, size_t count)
{
    return encode(bytes, count, kLowerDigits);
}

std::string hexEncodeUpper(const uint8_t* bytes, size_t count)
{
    return encode(bytes, count, kUpperDigits);
}

void hexEncode(const uint8_t* bytes, size_t count, char* buffer)
{
    encode(bytes, count, buffer, kLowerDigits);
    buffer[2 * count] = '\0';
}

void hexEncodeUpper(const uint8_t* bytes, size_t count, char* buffer)
{
    encode(bytes, count, buffer, kUpperDigits);
    buffer[2 * count] = '\0';
}

String digestToHex(const uint8_t* digest)
{
    char buffer[41];
    hexEncodeUpper(digest, 20, buffer);
    return String(std::wstring(buffer, buffer + 40));
}

bool hexDecode(const char* text, size_t length, uint8_t* destination)
{
    if (length % 2 != 0)
        return false;
    for (size_t i = 0; i < length; i += 2) {
        const int high = hexDigit(static_cast<unsigned char>(text[i]));
        const int low = hexDigit(static_cast<unsigned char>(text[i + 1]));
        if (high < 0 || low < 0)
            return false;
        destination[i / 2] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}

std::vector<uint8_t> hexToBytes(const std::string& text)
{
    std::vector<uint8_t> bytes((text.size() + 1) / 2, 0);
    hexDecode(text.data(), text.size(), bytes.data());
    return bytes;
}

int hexDigitValue(wchar_t character)
{
    const int value = character >= 0 && character < 128 ? hexDigit(static_cast<int>(character)) : -1;
    return value < 0 ? 0 : value;
}

String toHexString(uint64_t value)
{
    wchar_t buffer[16];
    wchar_t* end = buffer + 16;
    wchar_t* p = end;
    do {
        *--p = static_cast<wchar_t>(kUpperDigits[value & 0x0F]);
        value >>= 4;
    } while (value != 0);
    return String(p, static_cast<size_t>(end - p));
}

String fromOem(const char* text)
{
    return String::fromMultiByte(CP_OEMCP, text);
}

String fromOem(const std::string& text)
{
    return String::fromMultiByte(CP_OEMCP, text.c_str());
}

std::string toOem(const String& text)
{
    return toNarrow(text.wc_str(), CP_OEMCP);
}

void trimNumberZeros(String& text)
{
    const wchar_t point = static_cast<wchar_t>(
        static_cast<unsigned char>(std::use_facet<std::numpunct<char>>(std::cout.getloc()).decimal_point()));
    if (text.find(point) == String::npos)
        return;
    size_t end = text.length();
    while (end > 0 && text[end - 1] == L'0')
        --end;
    while (end > 0 && text[end - 1] == point)
        --end;
    text.erase(end);
}

wchar_t streamDecimalPoint(std::wios& stream)
{
    static const wchar_t point = std::use_facet<std::numpunct<wchar_t>>(stream.getloc()).decimal_point();
    return point;
}

} // namespace quor
