// The project's font choice for gauges, applied over a base font: face, size, weight and slant each either kept
// from the base or chosen. The default choice keeps everything.
#pragma once

#include "core/text/String.h"

class wxFont;

struct GaugeFontSelection {
    quor::String faceName; // empty: the base's face
    int pointSize = 0;     // not above 0: the base's size
    int weight = 0;        // 0: the base's weight, else a toolkit weight (100 to 900)
    int italic = -1;       // -1: the base's slant, 0 upright, 1 italic

    // The base font with the chosen parts replaced.
    wxFont font(const wxFont& base) const;
};
