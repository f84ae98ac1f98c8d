// Moving and resizing windows of placed layouts with the mouse: a tracker that turns drags near a window's edges
// into new rectangles for a resizable target, and a shaped floating frame of eight grab handles (and optionally a
// move handle) laid around a target rectangle.
#pragma once

#include "core/objects/GuardedObject.h"
#include "core/objects/Signal.h"
#include "dock/DragInterfaces.h"
#include "gui/wx/FeedbackWindow.h"

#include <wx/gdicmn.h>

class wxDC;
class wxKeyEvent;
class wxMouseEvent;
class wxMouseState;
class wxWindow;

namespace ResizeEdge {
// All four edges: the pointer is in the move area and the whole rectangle moves.
inline constexpr int Move = Top | Left | Bottom | Right;
} // namespace ResizeEdge

// Tracks the mouse of one window: the resize cursor near an edge, a capture on the press, each move a new
// rectangle for the target. Without a target it does nothing.
class DragResizeTracker {
public:
    // The width of the edge zones, in pixels.
    static constexpr int kEdgeZone = 10;

    explicit DragResizeTracker(wxWindow* window, IDragResizable* target = nullptr);

    void setTarget(IDragResizable* target) { m_target = target; }
    IDragResizable* target() const { return m_target; }
    int edges() const { return m_edges; }
    bool isDragging() const { return m_dragging; }

    // Every mouse event of the window (the event is skipped: others see it too).
    void onMouse(wxMouseEvent& event);
    // Ends a resize as a release would.
    void onCaptureLost();
    // The edges under the point (window coordinates), and the cursor that shows them.
    void updateHover(const wxPoint& point);
    // Resizes the target by the delta along the dragged edges, keeping every extent at least 1 pixel; Alt down
    // means no snapping. Answers the movement the target actually made.
    wxPoint applyDelta(const wxPoint& delta, const wxMouseState& state);

private:
    void setEdges(int edges);

    IDragResizable* m_target;
    wxWindow* m_window;
    bool m_dragging = false;
    wxPoint m_last;
    int m_edges = 0;
};

// A half-transparent shaped frame of grab handles around a target rectangle. Option bits: 1 wide margin (handles
// 10 pixels outside the target, else 6), 2 a move handle next to the top-left handle. It is a feedback window: the
// look-up of the window under the pointer passes through it.
class ResizeHandleWin : public quor::gui::wx::FeedbackWindow, public IDragResizable, public quor::GuardedObject {
public:
    static constexpr int kWideMargin = 1;
    static constexpr int kMoveHandle = 2;
    static constexpr int kHandleSize = 10;
    static constexpr unsigned char kAlpha = 127;

    ResizeHandleWin(wxWindow* parent, int options);
    ~ResizeHandleWin() override;

    // The target the handles resize; null detaches them.
    void setTarget(IDragResizable* target);
    IDragResizable* handleTarget() const { return m_handleTarget; }
    // Lays the frame around the target's rectangle.
    void reposition();
    // Lays the frame around the screen rectangle, enlarged by the margin.
    void placeOver(const wxRect& rect);
    int margin() const { return (m_options & kWideMargin) ? kHandleSize : 6; }
    int options() const { return m_options; }
    DragResizeTracker& tracker() { return m_tracker; }

    // The handles, bars and move handle of a frame of that size, as the frame's shape.
    wxRegion handleRegion(const wxSize& size) const;
    // Draws the handles of a frame of that size.
    void paintHandles(wxDC& dc, const wxSize& size) const;
    // The target rectangle for a frame rectangle.
    wxRect targetRectFor(const wxRect& frameRect) const;

    // IDragResizable
    void resizeTo(int edges, const wxRect& screenRect) override;
    wxRect resizeRect() override;
    void endResize() override;
    wxRect moveArea() override;
    bool beginMove(int button, const wxPoint& screenPoint) override;

    bool AcceptsFocus() const override { return true; }

    // Backspace or Delete on the handles; the key passes on while nothing is connected.
    quor::Signal<> deleteRequested;

private:
    void rebuildShape();
    void onKey(wxKeyEvent& event);
    void followTarget();

    wxRect m_lastRect;
    wxSize m_lastSize;
    DragResizeTracker m_tracker;
    IDragResizable* m_handleTarget = nullptr;
    int m_options;
    wxPoint m_parentPosition;
};
