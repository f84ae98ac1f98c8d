#pragma once

#include <array>

#include "units/colour/SmartColour.h"

namespace quor::gui::wx {

// The 19 colours of a code editor colour scheme, by index: 0 background, 1 caret and margins, 2 text of all
// styles, 13 the first indicator, 14 the indentation guide, 17 and 18 selection background and foreground; the
// others colour the maths lexer's styles.
using CodeColourScheme = std::array<SmartColour, 19>;

// The code editor's three process-wide schemes, made on first use: light, dark and the current one.
CodeColourScheme& codeColourSchemeLight();
CodeColourScheme& codeColourSchemeDark();
CodeColourScheme& codeColourSchemeCurrent();

// Makes every colour of scheme follow the colour of the same index of colours, and makes that its default.
void followScheme(CodeColourScheme& scheme, CodeColourScheme& colours);

} // namespace quor::gui::wx
