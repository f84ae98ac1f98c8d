#pragma once

#include <vector>

#include "units/colour/ColourRgba.h"

namespace zel {

// The 30 default palette colours for the dark theme and for the others (process-wide, built on first use). The
// theme settings take the defaults of the preference colours Palette01 ... Palette30 from them, and a palette
// falls back on them when no such preference colour exists.
const std::vector<quor::Rgba8>& defaultPaletteColoursDark();
const std::vector<quor::Rgba8>& defaultPaletteColoursLight();

} // namespace zel
