// Fitting a text into a pixel width by cutting its end and appending the ellipsis "…" (U+2026). Widths are measured
// on the device context the caller passes, so the result depends on its font.
#pragma once

#include "core/text/String.h"

class wxDC;

namespace quor::gui::wx {

// The text cut to fit width pixels: first to at most width characters; a text that then fits, or has one
// character, comes back as it is; otherwise characters are dropped from its end, one at a time, and "…" appended,
// until it fits or one character is left. A negative width gives the empty text.
String EllipsizeText(const String& text, int width, wxDC& dc);

} // namespace quor::gui::wx
