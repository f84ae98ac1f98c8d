#include "gui/layout/SplitterSash.h"

#include "gui/wx/DpiScale.h"
#include "gui/wx/HandlerBoundary.h"
#include "units/colour/SmartColour.h"

#include <algorithm>
#include <climits>

#include <wx/brush.h>
#include <wx/cursor.h>
#include <wx/dc.h>
#include <wx/pen.h>

namespace quor::gui::wx {

SplitterHint::SplitterHint(wxWindow* sash) : FeedbackWindow(sash, *wxBLACK)
{
    SetName(L"SplitterHint");
}

SplitterSash::SplitterSash(wxWindow* parent) : Panel(parent, wxBORDER_NONE, L"quorpanel")
{
    // The sash paints every pixel itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    setPaintDelegate([this](wxDC& dc) { drawSash(dc); });
    Bind(wxEVT_LEFT_DOWN, &SplitterSash::onLeftDown, this);
    Bind(wxEVT_MOTION, &SplitterSash::onMotion, this);
    Bind(wxEVT_LEFT_UP, &SplitterSash::onLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &SplitterSash::onCaptureLost, this);
    setOrientation(0);
}

SplitterSash::~SplitterSash()
{
    if (HasCapture())
        ReleaseMouse();
    destroyHint();
}

void SplitterSash::setOrientation(int sideBySide)
{
    m_sideBySide = sideBySide;
    const int thickness = int(DefaultBorder());
    if (sideBySide) {
        SetCursor(wxCursor(wxCURSOR_SIZEWE));
        SetMinSize(wxSize(thickness, -1));
    } else {
        SetCursor(wxCursor(wxCURSOR_SIZENS));
        SetMinSize(wxSize(-1, thickness));
    }
}

void SplitterSash::setDrawOutline(bool outline)
{
    m_drawOutline = outline;
    Refresh();
}

void SplitterSash::drawSash(wxDC& dc)
{
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(effectiveBackgroundColour()));
    dc.Clear();
    if (!m_drawOutline)
        return;
    // Deflated by one pixel along the bar's length, so that neighbouring outlines do not touch.
    wxRect rect(wxPoint(0, 0), size);
    if (m_sideBySide)
        rect.Deflate(0, 1);
    else
        rect.Deflate(1, 0);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(builtinColour(wxSYS_COLOUR_BTNSHADOW), 1));
    dc.DrawRectangle(rect);
}

wxRect SplitterSash::hintRect() const
{
    wxRect rect = GetScreenRect();
    const int delta = m_position - m_startPosition;
    if (m_sideBySide)
        rect.x += delta;
    else
        rect.y += delta;
    return rect;
}

void SplitterSash::showHint()
{
    if (!m_hint)
        m_hint = new SplitterHint(this);
    m_hint->showAt(hintRect());
}

void SplitterSash::destroyHint()
{
    if (m_hint) {
        m_hint->Hide();
        m_hint->Destroy();
        m_hint = nullptr;
    }
}

void SplitterSash::onLeftDown(wxMouseEvent& event)
{
    callAtBoundary([&] {
        if (HasCapture())
            return;
        CaptureMouse();
        m_pressPoint = ClientToScreen(event.GetPosition());
        m_startPosition = m_position;
        showHint();
    });
}

void SplitterSash::onMotion(wxMouseEvent& event)
{
    callAtBoundary([&] {
        if (!HasCapture())
            return;
        const wxPoint point = ClientToScreen(event.GetPosition());
        const long delta = m_sideBySide ? long(point.x) - m_pressPoint.x : long(point.y) - m_pressPoint.y;
        const long proposed = long(m_startPosition) + delta;
        m_position = int(std::clamp<long>(proposed, 0, INT_MAX));
        moved.emit(m_position);
        showHint();
    });
}

void SplitterSash::onLeftUp(wxMouseEvent& /*event*/)
{
    callAtBoundary([&] {
        if (!HasCapture())
            return;
        ReleaseMouse();
        destroyHint();
        released.emit();
    });
}

void SplitterSash::onCaptureLost(wxMouseCaptureLostEvent& /*event*/)
{
    callAtBoundary([&] {
        destroyHint();
        released.emit();
    });
}

} // namespace quor::gui::wx
