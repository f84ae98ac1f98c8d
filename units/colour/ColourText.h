#pragma once

#include "core/text/String.h"
#include "units/colour/ColourRgba.h"

// The plain text forms of colour values: hex ("#RRGGBB" or "#AARRGGBB") and decimal ("r, g, b[, a]").

namespace quor::gui::wx {

// "#RRGGBB" for alpha 255, else "#AARRGGBB"; upper-case digits.
String hexColourText(const Rgba8& value);
// The same text as ASCII into out (room for 9 bytes); answers its length.
size_t hexColourText(const Rgba8& value, char* out);
// Up to four pairs of hex digits after a leading "#": three give red, green, blue (alpha 255), four give alpha,
// red, green, blue; anything after them is ignored. value is written only on success.
bool readHexColour(const String& text, Rgba8& value);
// The same over characters given as bytes (any byte above 127 is no hex digit).
bool readHexColour(const char* text, size_t length, Rgba8& value);
// Comma-separated decimal fields (empty ones dropped), at least three: red, green, blue and an optional alpha
// (255 when absent); further fields are ignored. Every field read must be an integer from 0 to 255. value is
// written only on success.
bool readDecimalColour(const String& text, Rgba8& value);
// Text starting with "#" as hex, anything else as decimal.
bool readPlainColour(const String& text, Rgba8& value);

} // namespace quor::gui::wx
