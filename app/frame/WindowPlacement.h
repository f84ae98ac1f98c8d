// Placement of a top-level window (a dialog, the view navigator, the start page) centred over another window while
// it stays on that window's display.
#pragma once

#include <wx/gdicmn.h>

class wxWindow;

// The position that centres a window of the size over the reference rectangle inside the work area: a reference
// that is empty, or whose both corners lie outside the work area, gives way to the work area; the window is pushed
// back inside the work area, its top-left corner last.
wxPoint centredPosition(const wxRect& reference, const wxSize& size, const wxRect& workArea);

// Moves the window, keeping its size, centred over the reference window on the work area of the reference's display
// (the first display when the reference lies on none).
void centreOverWindow(wxWindow* window, wxWindow* reference);
