#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/text/String.h"

// Small text utilities: hexadecimal encoding and decoding of byte strings, the hexadecimal text of a 64-bit
// number, conversion between wide text and the OEM code page (CP437), and tidying of fixed-point number texts.

namespace quor {

// The bytes as 2 x count hexadecimal digits, high four bits of each byte first ("0123456789abcdef" or
// "0123456789ABCDEF").
std::string hexEncode(const uint8_t* bytes, size_t count);
std::string hexEncodeUpper(const uint8_t* bytes, size_t count);
// The same digits followed by a zero byte, written into buffer (at least 2 x count + 1 bytes).
void hexEncode(const uint8_t* bytes, size_t count, char* buffer);
void hexEncodeUpper(const uint8_t* bytes, size_t count, char* buffer);

// The 40 upper-case digits of a 20-byte digest.
String digestToHex(const uint8_t* digest);

// Decodes length digits (either case) pairwise into destination. An odd length fails and writes nothing; a pair
// holding a non-digit stops decoding there (the bytes before it stay written) and fails.
bool hexDecode(const char* text, size_t length, uint8_t* destination);
// (length + 1) / 2 bytes filled by hexDecode, whose failure is not reported: the bytes it did not write stay 0.
std::vector<uint8_t> hexToBytes(const std::string& text);
// 0 to 15 for '0'-'9', 'a'-'f' and 'A'-'F'; 0 for any other character.
int hexDigitValue(wchar_t character);
// The value of an ASCII hexadecimal digit (either case), or -1 for any other character.
int hexDigit(int character);

// The value's upper-case hexadecimal digits without prefix or padding ("0" for 0).
String toHexString(uint64_t value);

// OEM (CP437) text up to its first zero byte as wide text.
String fromOem(const char* text);
String fromOem(const std::string& text);
// The text up to its first zero character in the OEM code page (unmappable characters become '?').
std::string toOem(const String& text);

// Removes trailing '0's and then trailing decimal points from a text holding the decimal point of std::cout's
// locale ("2.500000" -> "2.5", "3.000" -> "3"); a text without a decimal point is left as it is.
void trimNumberZeros(String& text);

// The decimal point of the locale of the stream given on the first call, kept for the life of the process.
wchar_t streamDecimalPoint(std::wios& stream);

} // namespace quor
