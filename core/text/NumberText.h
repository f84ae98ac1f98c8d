#pragma once

#include <cstdint>

#include "core/diag/Exception.h"
#include "core/text/String.h"

// Reading numbers and booleans from texts: base prefixes, integers in bases 2, 8, 10 and 16, reals with their
// special values, and yes/no words. Each reader takes an optional ok flag: with one, failures clear the flag; without
// one, they throw BadStringConversion. The String members toInt, toUInt, toInt64, toUInt64 and toFloat are the same
// readers with base detection as their default.

namespace quor {

// A text that cannot be read as the requested type.
class BadStringConversion : public Exception {
public:
    explicit BadStringConversion(const String& message) : Exception(message) {}
};

// Finds the base of a number text and returns its digits: "b1…"/"B0…" and "0b1…" give 2, "$…", "0x…" and "…h" give
// 16, a text starting with a digit or a minus sign gives 10 (the whole text); anything else gives base 0 and the
// empty text.
String stripNumberPrefix(const String& text, int& base);
// The base stripNumberPrefix finds in the text (0, 2, 10 or 16).
int numberBase(const String& text);

// Integer readers. Bases 16, 10 and 8 read one number as a C++ stream does (leading blanks, an optional sign, "0x"
// allowed in base 16, reading stops at the first non-digit; no digit fails with 0, a value that does not fit fails
// with the nearest limit; a minus sign before an unsigned number wraps it). Base 2 reads at most the first 31, 32,
// 63 or 64 characters (by target type) as bits, white space ending the digits and any other character failing.
// Base -1 takes the base from stripNumberPrefix; other bases fail. An empty text gives 0 and leaves ok as it was.
uint32_t stringToUInt(const String& text, bool* ok = nullptr, int base = 10);
int32_t stringToInt(const String& text, bool* ok = nullptr, int base = 10);
uint64_t stringToUInt64(const String& text, bool* ok = nullptr, int base = 10);
int64_t stringToInt64(const String& text, bool* ok = nullptr, int base = 10);

// "true", "t", "yes", "y" / "false", "f", "no", "n" (any case, blanks around ignored), else a decimal integer,
// non-zero meaning true. Nothing readable, the empty text included, fails.
bool stringToBool(const String& text, bool* ok = nullptr);

// A decimal real as a C++ stream reads it (leading blanks, sign, digits, point, exponent; trailing text ignored);
// failing that the whole text as one of the special names of parseSpecialDouble. An empty text gives 0 and leaves
// ok as it was.
double stringToDouble(const String& text, bool* ok = nullptr);
float stringToFloat(const String& text, bool* ok = nullptr);

// The whole text, ignoring case, as "nan", "nan(ind)", "-nan", "-nan(ind)" (quiet NaNs, the "-" forms with the sign
// bit), "inf", "+inf" or "-inf". False, with value unchanged, for any other text.
bool parseSpecialDouble(const String& text, double& value);
bool parseSpecialFloat(const String& text, float& value);

} // namespace quor
