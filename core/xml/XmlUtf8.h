#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/text/String.h"

// The byte form in which the XML tree reader scans text and the tree keeps what it read: UTF-8, extended to every
// wchar_t value up to 0x7FFFFFFF (surrogates in the 3-byte form, values above U+10FFFF in the 4- to 6-byte forms) so
// that any wide text converts to it and back unchanged. Well-formed UTF-8 is the common case and passes as it is.
namespace quor::xmlutf8 {

// Bytes a unit takes (1 to 6); values above 0x7FFFFFFF are taken as U+FFFD.
inline size_t unitLength(uint32_t unit)
{
    return unit < 0x80 ? 1 : unit < 0x800 ? 2 : unit < 0x10000 ? 3 : unit < 0x200000 ? 4 : unit < 0x4000000 ? 5 : 6;
}

// Writes the bytes of one unit at out and answers their number.
size_t encodeUnit(uint32_t unit, char* out);

// Length of the sequence a lead byte starts (1 for ASCII and for bytes that start no sequence).
inline size_t sequenceLength(unsigned char lead)
{
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    if (lead < 0xF8)
        return 4;
    return lead < 0xFC ? 5 : 6;
}

// Decodes the complete sequence at p; length receives its number of bytes.
inline uint32_t decodeUnit(const unsigned char* p, size_t& length)
{
    const unsigned char lead = p[0];
    length = sequenceLength(lead);
    if (length == 1)
        return lead;
    uint32_t unit = lead & (0x7Fu >> length);
    for (size_t k = 1; k < length; ++k)
        unit = (unit << 6) | (p[k] & 0x3Fu);
    return unit;
}

// Bytes of the internal form of count wide units (count when they are all ASCII).
size_t encodedLength(const wchar_t* text, size_t count);
// Writes the internal form of count wide units at out, which has room for encodedLength bytes.
void encodeInto(const wchar_t* text, size_t count, char* out);
// Appends the internal form of count wide units.
void appendWide(const wchar_t* text, size_t count, std::string& out);
// Appends the units of internal bytes to a wide text.
void appendToWide(const char* bytes, size_t count, std::wstring& out);
// The String of internal bytes.
void toString(const char* bytes, size_t count, bool ascii, String& out);
// Appends the units of internal bytes to a String.
void appendToString(const char* bytes, size_t count, bool ascii, String& out);
// Number of wide units the internal bytes hold.
size_t unitCount(const char* bytes, size_t count);

// True when the bytes are well-formed UTF-8: no stray or missing continuation, no overlong form, no surrogate, nothing
// above U+10FFFF.
bool isWellFormed(const char* bytes, size_t count);
// The number of bytes at the start that are ASCII (below 0x80): count when all are.
size_t asciiPrefix(const char* bytes, size_t count);
// Appends ISO-8859-1 bytes in the internal form.
void appendLatin1(const char* bytes, size_t count, std::string& out);

} // namespace quor::xmlutf8
