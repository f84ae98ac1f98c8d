#pragma once

#include <wx/colour.h>

namespace quor::gui::wx {

// The six plain colours of the owner-drawn scroll bars, chosen by the dark-mode flag when constructed.
class ScrollBarColours {
public:
    ScrollBarColours();

    // The process-wide instance, made on first use.
    static const ScrollBarColours& defaultInstance();

    wxColour background; // behind the whole bar
    wxColour thumb;
    wxColour thumbHover;   // thumb under the mouse pointer
    wxColour thumbDragged; // thumb while dragged
    wxColour arrow;        // arrow glyphs
    wxColour arrowHover;   // an arrow glyph under the pointer
};

} // namespace quor::gui::wx
