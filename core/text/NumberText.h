#pragma once

#include <cstdint>

#include "core/diag/Exception.h"
#include "core/text/String.h"

// Reading numbers and booleans from texts: base prefixes, integers in bases 2, 8, 10 and 16, reals with their
// special values, and yes/no words. Each reader takes an optional ok flag: with one, failures clear the flag; without
// one, they throw BadStringConversion.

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

// Integer readers. Bases 16, 10 and 8 read one number as a C++ stream does (leading blanks, an optional sign, "0x"
// allowed in base 16, reading stops at the first non-digit; no digit or a value that does not fit fails; a minus
// sign before an unsigned number wraps it). Base 2 reads the first min(length, width) characters as bits, a blank
// ending the reading. Base -1 takes the base from stripNumberPrefix. An empty text gives 0 and leaves ok as it was.
uint32_t stringToUInt(const String& text, bool* ok = nullptr, int base = 10);
int32_t stringToInt(const String& text, bool* ok = nullptr, int base = 10);
uint64_t stringToUInt64(const String& text, bool* ok = nullptr, int base = 10);
int64_t stringToInt64(const String& text, bool* ok = nullptr, int base = 10);

// "true", "t", "yes", "y" / "false", "f", "no", "n" (any case, blanks around ignored), else a decimal integer,
// non-zero meaning true. Nothing readable, the empty text included, fails.
bool stringToBool(const String& text, bool* ok = nullptr);

// A decimal real; failing that the whole text as "nan", "nan(ind)", "-nan", "-nan(ind)", "inf", "+inf" or "-inf"
// (any case). An empty text gives 0.0 and leaves ok as it was.
double stringToDouble(const String& text, bool* ok = nullptr);

} // namespace quor
