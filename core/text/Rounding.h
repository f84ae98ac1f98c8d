#pragma once

#include "core/text/String.h"

// Bringing doubles to a number of decimals and telling how many decimals a value needs: used by the real-number
// properties for the values they store and the texts they show.

namespace quor {

// x rounded to n decimals, half away from zero; a small negative value that rounds to zero gives +0.
double roundToDecimals(double x, int n);
// x rounded to an integer value, half away from zero (+0 rather than -0).
double roundHalfAwayFromZero(double x);
// The number of decimal digits the fractional part of x needs (differences up to 1e-7 ignored), at most 15.
int fractionDigits(double x);
// x in fixed notation with the given decimals, then trailing zeros and a trailing decimal separator removed.
String fixedTrimmed(double x, int decimals);

} // namespace quor
