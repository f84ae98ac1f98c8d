#pragma once

#include <cstdint>
#include <vector>

#include "core/diag/Exception.h"
#include "core/text/TextHelpers.h"
#include "core/value/Variant.h"

// Helpers of Variant values: the three-way comparisons of their container payloads, the exception for values that
// cannot be ordered, the escaping of texts in their JSON-like text form, number tokens read from byte ranges, and the
// float conversion.

namespace quor {

// Two Variants that cannot be ordered against each other.
class ComparisonException : public Exception {
public:
    ComparisonException();
};

// Lexicographic over unsigned bytes, a proper prefix first: -1 when a orders before b, 0 when equal, 1 otherwise.
int compareByteVectors(const ByteVector& a, const ByteVector& b);
// Entries walked in key order side by side, keys by text and values by the Variant ordering: -1 as soon as a's
// entry (or a's end) comes first; 0 for the same size with equal keys and values equal by Variant::equals; else 1.
int compareVariantMaps(const VariantMap& a, const VariantMap& b);
// The same over positions.
int compareVariantLists(const VariantList& a, const VariantList& b);

// The lexicographic orders of the Variant ordering (operator<, Variant::orderCompare) for maps and lists: entries by
// key text and then value, elements by value, a proper prefix first. 0 when every entry is equivalent.
int orderVariantMaps(const VariantMap& a, const VariantMap& b);
int orderVariantLists(const VariantList& a, const VariantList& b);

// The text escaped for the JSON-like text form, per UTF-16 unit: '"' and '\' get a backslash; tab, line feed and
// carriage return become \t, \n and \r; every other unit below 32 or above 127 becomes \x and four upper-case
// hexadecimal digits.
String escapeVariantText(const String& text);

// Number tokens of at most 63 bytes: an integer in base 16 when the token begins with "0x", else in base 10
// (strtoll); a real (strtod, C locale). ok tells whether at least one byte was read; the rest is ignored and an
// overflow gives the type's limit.
int64_t toInt64(StringView<char> token, bool* ok = nullptr);
double toDouble(StringView<char> token, bool* ok = nullptr);

// Where reading a variant text stopped: code 0 on success (anything else is a failure), the 1-based line and the
// number of characters before the position on its line.
struct VariantTextResult {
    int32_t code = 1;
    int32_t line = 1;
    int32_t column = 0;
};

// Reads the JSON-like text form of a Variant into destination: objects become maps, arrays lists, strings texts,
// numbers with ".", "e" or "E" doubles, negative integers Int (Int64 when they do not fit), other integers UInt64,
// true/false Bool and null Invalid. stack is the caller's empty work stack. In the wide form characters beyond ASCII
// are taken as their Windows-1252 bytes; in the 8-bit form string bytes are UTF-8. Never throws for bad text: a
// non-zero code tells where reading stopped, and a text that leaves an object or array open gives code 1.
VariantTextResult readVariantText(std::vector<Variant*>& stack, StringView<wchar_t> text, Variant& destination);
VariantTextResult readVariantText(std::vector<Variant*>& stack, StringView<char> text, Variant& destination);

// The value as a float: texts by String::toFloat (throwing BadStringConversion without ok when they do not read),
// byte vectors as their text up to the first zero byte, every other kind as Variant::toDouble narrowed.
float toFloat(const Variant& value, bool* ok = nullptr);

} // namespace quor
