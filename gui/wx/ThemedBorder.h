// The borders that the library paints itself: the themed border of panels (the look of an edit field that follows
// the keyboard focus) and, in the dark theme, the flat line that replaces the simple border. GTK draws a window's
// native border outside its client area where our painting cannot reach, so such windows are created without the
// native border and draw a one-pixel ring at the edge of their client area instead.
#pragma once

#include <wx/colour.h>

class wxDC;
class wxWindow;

namespace quor::gui::wx {

enum class BorderState { Normal, Focused, Disabled };

// The border kind the library paints for a window style already adjusted for the theme (wxBORDER_THEME, or
// wxBORDER_SIMPLE in the dark theme), or 0 when the toolkit's own border stays.
long ownBorderKind(long style);
// The style with the border bits of a painted border replaced by wxBORDER_NONE.
long withoutOwnBorder(long style);

// The line colour: the themed border takes the highlight (13) when focused, grey text (17) when disabled and the
// button shadow (16) otherwise; the simple border always the button shadow.
wxColour themedBorderColour(long kind, BorderState state);
// Draws the ring of the kind over the outermost pixels of a client area of the given size.
void drawThemedBorder(wxDC& dc, int width, int height, long kind, BorderState state);

// Has the border of the window painted again (its ring lies in its client area).
void refreshFrame(wxWindow* window);

} // namespace quor::gui::wx
