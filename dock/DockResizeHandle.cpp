#include "dock/DockResizeHandle.h"

#include "gui/wx/HandlerBoundary.h"

#include <wx/brush.h>
#include <wx/dcclient.h>
#include <wx/pen.h>
#include <wx/region.h>

#include <vector>

namespace {

wxStockCursor cursorFor(int edges)
{
    using namespace ResizeEdge;
    if (edges == Move)
        return wxCURSOR_SIZING;
    switch (edges) {
    case Top:
    case Bottom:
        return wxCURSOR_SIZENS;
    case Left:
    case Right:
        return wxCURSOR_SIZEWE;
    case Top | Left:
    case Bottom | Right:
        return wxCURSOR_SIZENWSE;
    case Bottom | Left:
    case Top | Right:
        return wxCURSOR_SIZENESW;
    default:
        return wxCURSOR_ARROW;
    }
}

// A new extent after dragging one edge: never below 1.
int draggedExtent(int extent)
{
    return extent < 2 ? 1 : extent;
}

} // namespace

DragResizeTracker::DragResizeTracker(wxWindow* window, IDragResizable* target) : m_target(target), m_window(window)
{
}

void DragResizeTracker::setEdges(int edges)
{
    if (edges == m_edges)
        return;
    m_edges = edges;
    if (m_window)
        m_window->SetCursor(wxCursor(cursorFor(edges)));
}

void DragResizeTracker::updateHover(const wxPoint& point)
{
    if (!m_target)
        return;
    const wxRect area = m_target->resizeRect();
    const int w = area.width;
    const int h = area.height;
    int edges = 0;
    if (wxRect(0, 0, w, kEdgeZone).Contains(point))
        edges |= ResizeEdge::Top;
    if (wxRect(0, h - kEdgeZone, w, h).Contains(point))
        edges |= ResizeEdge::Bottom;
    if (wxRect(0, 0, kEdgeZone, h).Contains(point))
        edges |= ResizeEdge::Left;
    if (wxRect(w - kEdgeZone, 0, w, h).Contains(point))
        edges |= ResizeEdge::Right;
    if (m_target->moveArea().Contains(point))
        edges = ResizeEdge::Move;
    setEdges(edges);
}

void DragResizeTracker::onMouse(wxMouseEvent& event)
{
    event.Skip();
    if (!m_target || !m_window)
        return;
    const wxPoint screen = m_window->ClientToScreen(event.GetPosition());
    if (!m_dragging) {
        if (event.Leaving()) {
            setEdges(0);
            return;
        }
        if (event.Moving() || event.Dragging())
            updateHover(event.GetPosition());
    }
    if (event.LeftDown()) {
        if (m_edges == ResizeEdge::Move && m_target->beginMove(wxMOUSE_BTN_LEFT, screen))
            return;
        if (m_edges != 0) {
            if (!m_window->HasCapture() && m_window->IsShownOnScreen())
                m_window->CaptureMouse();
            m_last = screen;
            m_dragging = true;
        }
    } else if (event.LeftUp() && m_dragging) {
        m_dragging = false;
        updateHover(event.GetPosition());
        if (m_window->HasCapture())
            m_window->ReleaseMouse();
        m_target->endResize();
    } else if (m_dragging && (event.Dragging() || event.Moving())) {
        const wxPoint delta = screen - m_last;
        if (delta != wxPoint(0, 0))
            m_last += applyDelta(delta, event);
    }
}

void DragResizeTracker::onCaptureLost()
{
    if (m_dragging) {
        m_dragging = false;
        if (m_target)
            m_target->endResize();
    }
    setEdges(0);
}

wxPoint DragResizeTracker::applyDelta(const wxPoint& delta, const wxMouseState& state)
{
    if (!m_target)
        return wxPoint();
    const wxRect before = m_target->resizeRect();
    wxRect r = before;
    const bool left = (m_edges & ResizeEdge::Left) != 0;
    const bool right = (m_edges & ResizeEdge::Right) != 0;
    const bool top = (m_edges & ResizeEdge::Top) != 0;
    const bool bottom = (m_edges & ResizeEdge::Bottom) != 0;
    if (left && right) {
        r.x += delta.x;
    } else if (left) {
        const int width = draggedExtent(before.width - delta.x);
        r.x += before.width - width;
        r.width = width;
    } else if (right) {
        r.width = draggedExtent(before.width + delta.x);
    }
    if (top && bottom) {
        r.y += delta.y;
    } else if (top) {
        const int height = draggedExtent(before.height - delta.y);
        r.y += before.height - height;
        r.height = height;
    } else if (bottom) {
        r.height = draggedExtent(before.height + delta.y);
    }
    if (state.AltDown())
        m_edges |= ResizeEdge::NoSnap;
    else
        m_edges &= ~ResizeEdge::NoSnap;
    m_target->resizeTo(m_edges, r);
    const wxRect after = m_target->resizeRect();
    wxPoint applied;
    if (left)
        applied.x = after.x - before.x;
    else if (right)
        applied.x = after.GetRight() - before.GetRight();
    if (top)
        applied.y = after.y - before.y;
    else if (bottom)
        applied.y = after.GetBottom() - before.GetBottom();
    return applied;
}

ResizeHandleWin::ResizeHandleWin(wxWindow* parent, int options)
    : FeedbackWindow(parent, *wxWHITE), m_tracker(this), m_options(options)
{
    SetName("ResizeHandleWin");
    if (parent)
        Move(parent->GetScreenPosition());
    SetBackgroundColour(*wxWHITE);
    if (CanSetTransparent())
        SetTransparent(kAlpha);
    // Bound after the feedback window's own handlers, so these run first and end the handling.
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(this);
        quor::gui::wx::callAtBoundary([&] { paintHandles(dc, GetClientSize()); });
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent&) {
        quor::gui::wx::callAtBoundary([this] {
            Layout();
            if (GetSize() != m_lastSize) {
                m_lastSize = GetSize();
                rebuildShape();
            }
            Refresh();
            if (wxWindow* owner = GetParent())
                owner->Refresh();
        });
    });
    const auto mouse = [this](wxMouseEvent& event) {
        quor::gui::wx::callAtBoundary([&] {
            m_tracker.onMouse(event);
            reposition();
        });
    };
    Bind(wxEVT_LEFT_DOWN, mouse);
    Bind(wxEVT_LEFT_UP, mouse);
    Bind(wxEVT_MOTION, mouse);
    Bind(wxEVT_LEAVE_WINDOW, mouse);
    Bind(wxEVT_ENTER_WINDOW, mouse);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_tracker.onCaptureLost(); });
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) { onKey(event); });
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        event.Skip();
        quor::gui::wx::callAtBoundary([this] { followTarget(); });
    });
}

ResizeHandleWin::~ResizeHandleWin()
{
    if (HasCapture())
        ReleaseMouse();
}

void ResizeHandleWin::setTarget(IDragResizable* target)
{
    m_handleTarget = target;
    if (target) {
        m_tracker.setTarget(this);
        reposition();
    } else {
        m_tracker.setTarget(nullptr);
    }
}

void ResizeHandleWin::reposition()
{
    if (m_handleTarget)
        placeOver(m_handleTarget->resizeRect());
}

void ResizeHandleWin::placeOver(const wxRect& rect)
{
    if (rect == m_lastRect)
        return;
    const int m = margin();
    SetSize(wxRect(rect).Inflate(m, m), wxSIZE_AUTO);
    if (GetSize() != m_lastSize) {
        m_lastSize = GetSize();
        rebuildShape();
    }
    m_lastRect = rect;
}

void ResizeHandleWin::followTarget()
{
    wxWindow* parent = GetParent();
    if (!m_handleTarget || !IsShown() || !parent)
        return;
    const wxPoint position = parent->GetScreenPosition();
    if (position != m_parentPosition) {
        m_parentPosition = position;
        m_lastRect = wxRect();
        reposition();
    } else if (m_handleTarget->resizeRect() != m_lastRect) {
        reposition();
    }
}

wxRect ResizeHandleWin::targetRectFor(const wxRect& frameRect) const
{
    wxRect r = frameRect;
    if (m_options & kWideMargin) {
        if (r.width > 19) {
            r.x += kHandleSize;
            r.width -= 2 * kHandleSize;
        } else {
            r.x += kHandleSize;
            r.width = 1;
        }
        if (r.height > 19) {
            r.y += kHandleSize;
            r.height -= 2 * kHandleSize;
        } else {
            r.y += kHandleSize;
            r.height = 1;
        }
    } else {
        if (r.width > 22) {
            r.x += 6;
            r.width -= 12;
        }
        if (r.height > 22) {
            r.y += 6;
            r.height -= 12;
        }
    }
    return r;
}

void ResizeHandleWin::resizeTo(int edges, const wxRect& screenRect)
{
    if (m_handleTarget)
        m_handleTarget->resizeTo(edges, targetRectFor(screenRect));
    reposition();
}

wxRect ResizeHandleWin::resizeRect()
{
    if (!m_handleTarget)
        return wxRect();
    const int m = margin();
    return m_handleTarget->resizeRect().Inflate(m, m);
}

void ResizeHandleWin::endResize()
{
    if (m_handleTarget)
        m_handleTarget->endResize();
}

wxRect ResizeHandleWin::moveArea()
{
    return (m_options & kMoveHandle) ? wxRect(11, 0, kHandleSize, kHandleSize) : wxRect();
}

bool ResizeHandleWin::beginMove(int button, const wxPoint& screenPoint)
{
    return m_handleTarget && m_handleTarget->beginMove(button, screenPoint);
}

wxRegion ResizeHandleWin::handleRegion(const wxSize& size) const
{
    const int w = size.x;
    const int h = size.y;
    const int c = w - kHandleSize;
    const int d = h - kHandleSize;
    wxRegion region;
    if (!(m_options & kWideMargin)) {
        for (const wxRect& bar :
             {wxRect(4, 4, c, 3), wxRect(w - 6, 4, 3, d), wxRect(4, h - 6, c, 3), wxRect(4, 4, 3, d)})
            region.Union(bar);
    }
    std::vector<wxPoint> squares = {{0, 0},         {w / 2 - 5, 0}, {c, 0},         {0, h / 2 - 5},
                                    {c, h / 2 - 5}, {0, d},         {w / 2 - 5, d}, {c, d}};
    if (m_options & kMoveHandle)
        squares.emplace_back(11, 0);
    for (const wxPoint& p : squares) {
        // The square less its four corner pixels.
        region.Union(wxRect(p.x + 1, p.y, kHandleSize - 2, kHandleSize));
        region.Union(wxRect(p.x, p.y + 1, kHandleSize, kHandleSize - 2));
    }
    return region;
}

void ResizeHandleWin::paintHandles(wxDC& dc, const wxSize& size) const
{
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const int w = size.x;
    const int h = size.y;
    const int c = w - kHandleSize;
    const int d = h - kHandleSize;
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    if (!(m_options & kWideMargin)) {
        for (const wxRect& bar :
             {wxRect(4, 4, c, 3), wxRect(w - 6, 4, 3, d), wxRect(4, h - 6, c, 3), wxRect(4, 4, 3, d)})
            dc.DrawRectangle(bar);
    }
    std::vector<wxPoint> squares = {{0, 0},         {w / 2 - 5, 0}, {c, 0},         {0, h / 2 - 5},
                                    {c, h / 2 - 5}, {0, d},         {w / 2 - 5, d}, {c, d}};
    if (m_options & kMoveHandle)
        squares.emplace_back(11, 0);
    for (const wxPoint& p : squares)
        dc.DrawRoundedRectangle(p.x, p.y, kHandleSize, kHandleSize, 1.0);
    if (m_options & kMoveHandle) {
        // A four-way arrow in the move handle.
        const int lines[][4] = {{12, 4, 20, 4}, {12, 5, 20, 5}, {15, 1, 15, 9}, {16, 1, 16, 9},
                                {14, 2, 18, 2}, {14, 7, 18, 7}, {13, 3, 13, 7}, {18, 3, 18, 7}};
        for (const auto& l : lines)
            dc.DrawLine(l[0], l[1], l[2], l[3]);
    }
}

void ResizeHandleWin::rebuildShape()
{
    const wxSize size = GetSize();
    if (size.x > 0 && size.y > 0)
        SetShape(handleRegion(size));
}

void ResizeHandleWin::onKey(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    const bool erase = code == WXK_BACK || code == WXK_DELETE || code == WXK_NUMPAD_DELETE;
    if (erase && deleteRequested.impl()->nodeCount() > 0) {
        quor::gui::wx::callAtBoundary([this] { deleteRequested.emit(); });
        return;
    }
    event.Skip();
}
