#pragma once

#include "core/text/String.h"

// Small operations on names and texts used by the XML tree and by other parts of the system.
namespace quor {

// Every run of two or more U+0020 spaces becomes one space; other white space is untouched, nothing is trimmed.
void collapseSpaces(String& text);
// Removes every occurrence of piece from text, comparing with a to z folded to upper case (piece is upper-cased
// in place). Occurrences that appear by joining the text around a removal are removed too.
void removeAllNoCase(String& text, String& piece);
// When text ends with decimal digits preceded by at least one other character: number receives their value, text
// is cut before them and the result is true. Otherwise text is unchanged and the result is false.
bool splitNumberSuffix(String& text, int& number);
// out = base followed by number in decimal, with at least two digits for numbers below 10 ("Segment05").
void appendNumber(String& out, const String& base, int number);

// The NameStartChar production of XML 1.0 (fifth edition), ":" and "_" included.
constexpr bool isXmlNameStart(wchar_t c)
{
    const unsigned long u = static_cast<unsigned long>(c);
    if (u < 0x80)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == ':' || u == '_';
    return (u >= 0xC0 && u <= 0xD6) || (u >= 0xD8 && u <= 0xF6) || (u >= 0xF8 && u <= 0x2FF) ||
           (u >= 0x370 && u <= 0x37D) || (u >= 0x37F && u <= 0x1FFF) || (u >= 0x200C && u <= 0x200D) ||
           (u >= 0x2070 && u <= 0x218F) || (u >= 0x2C00 && u <= 0x2FEF) || (u >= 0x3001 && u <= 0xD7FF) ||
           (u >= 0xF900 && u <= 0xFDCF) || (u >= 0xFDF0 && u <= 0xFFFD) || (u >= 0x10000 && u <= 0xEFFFF);
}

// A name start, a digit, "-", ".", U+00B7, U+0300 to U+036F, U+203F or U+2040.
constexpr bool isXmlNameChar(wchar_t c)
{
    const unsigned long u = static_cast<unsigned long>(c);
    if (u < 0x80)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ':' || u == '_' ||
               u == '-' || u == '.';
    return isXmlNameStart(c) || u == 0xB7 || (u >= 0x300 && u <= 0x36F) || u == 0x203F || u == 0x2040;
}

} // namespace quor
