#include "app/frame/WindowPlacement.h"

#include <wx/display.h>
#include <wx/window.h>

wxPoint centredPosition(const wxRect& reference, const wxSize& size, const wxRect& workArea)
{
    wxRect base = reference;
    const wxPoint bottomRight(base.x + base.width - 1, base.y + base.height - 1);
    if (base.width <= 0 || base.height <= 0 ||
        (!workArea.Contains(base.GetTopLeft()) && !workArea.Contains(bottomRight)))
        base = workArea;

    // Halves truncated toward zero, as integer division does.
    int left = base.x + (base.width - size.x) / 2;
    int top = base.y + (base.height - size.y) / 2;

    const int workRight = workArea.x + workArea.width - 1;
    const int workBottom = workArea.y + workArea.height - 1;
    if (left + size.x - 1 > workRight)
        left -= left + size.x - 1 - workRight;
    if (top + size.y - 1 > workBottom)
        top -= top + size.y - 1 - workBottom;
    // The top-left corner wins over the bottom-right one: a window larger than the work area starts at its corner.
    if (left < workArea.x)
        left = workArea.x;
    if (top < workArea.y)
        top = workArea.y;
    return wxPoint(left, top);
}

void centreOverWindow(wxWindow* window, wxWindow* reference)
{
    if (!window)
        return;
    int displayIndex = reference ? wxDisplay::GetFromWindow(reference) : wxNOT_FOUND;
    if (displayIndex == wxNOT_FOUND)
        displayIndex = 0;
    const wxRect workArea = wxDisplay(static_cast<unsigned>(displayIndex)).GetClientArea();
    const wxRect referenceRect = reference ? reference->GetScreenRect() : wxRect();
    const wxSize size = window->GetSize();
    // A coordinate of -1 is a position like any other here, not a request to keep the current one.
    window->SetSize(wxRect(centredPosition(referenceRect, size, workArea), size), wxSIZE_ALLOW_MINUS_ONE);
}
