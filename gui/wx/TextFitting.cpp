#include "gui/wx/TextFitting.h"

#include <wx/dc.h>

namespace quor::gui::wx {

String EllipsizeText(const String& text, int width, wxDC& dc)
{
    if (width < 0)
        return String();
    String working = text;
    if (working.length() > static_cast<size_t>(width))
        working.Truncate(static_cast<size_t>(width));
    if (working.length() <= 1 || dc.GetTextExtent(working).x <= width)
        return working;
    String candidate;
    do {
        working.RemoveLast();
        candidate = working + L"\u2026";
    } while (working.length() >= 2 && dc.GetTextExtent(candidate).x > width);
    return candidate;
}

} // namespace quor::gui::wx
