// Colour operations of the palette generator: darkening and lightening by a fraction, a darkness test and the
// seed of a new palette.
#pragma once

#include <cstdint>

namespace zel {

// Moves red, green and blue (the three low bytes) toward 0 by k/256 of their value and the high byte toward 255
// by k/256 of its distance.
uint32_t darken(uint32_t colour, int k);
// Moves all four bytes toward 255 by k/256 of their distance.
uint32_t lighten(uint32_t colour, int k);
// 299 x red + 587 x green + 114 x blue below 127000 (red in the low byte).
bool isDark(uint32_t colour);
// A seed from 0 to 99999 derived from t, the low 32 bits of a system time in 100-nanosecond units.
uint32_t randomSeed(uint32_t t);
// The same from the current system time.
uint32_t randomSeed();

} // namespace zel
