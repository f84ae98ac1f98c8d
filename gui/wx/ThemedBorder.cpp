#include "gui/wx/ThemedBorder.h"

#include "gui/wx/App.h"
#include "units/colour/SmartColour.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>
#include <wx/settings.h>
#include <wx/window.h>

namespace quor::gui::wx {

namespace {
constexpr long kBorderMask = wxBORDER_MASK;
}

long ownBorderKind(long style)
{
    const long border = style & kBorderMask;
    if (border == wxBORDER_THEME)
        return wxBORDER_THEME;
    if (border == wxBORDER_SIMPLE && App::isDarkTheme())
        return wxBORDER_SIMPLE;
    return 0;
}

long withoutOwnBorder(long style)
{
    return ownBorderKind(style) ? (style & ~kBorderMask) | wxBORDER_NONE : style;
}

wxColour themedBorderColour(long kind, BorderState state)
{
    if (kind == wxBORDER_THEME) {
        if (state == BorderState::Focused)
            return builtinColour(wxSYS_COLOUR_HIGHLIGHT);
        if (state == BorderState::Disabled)
            return builtinColour(wxSYS_COLOUR_GRAYTEXT);
    }
    return builtinColour(wxSYS_COLOUR_BTNSHADOW);
}

void drawThemedBorder(wxDC& dc, int width, int height, long kind, BorderState state)
{
    if (!kind || width <= 0 || height <= 0)
        return;
    // Four filled bands: a stroked rectangle would straddle the pixel grid and blend at the corners.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(themedBorderColour(kind, state)));
    dc.DrawRectangle(0, 0, width, 1);
    dc.DrawRectangle(0, height - 1, width, 1);
    dc.DrawRectangle(0, 0, 1, height);
    dc.DrawRectangle(width - 1, 0, 1, height);
}

void refreshFrame(wxWindow* window)
{
    if (window)
        window->Refresh();
}

} // namespace quor::gui::wx
