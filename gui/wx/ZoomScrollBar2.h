// A self-drawn scroll bar whose thumb is a window onto a larger range and can be resized by dragging either of its
// ends, so that one control both scrolls and zooms (the time axis of the log views, the CAN message view). Values
// are signed 64-bit numbers in the owner's units; the bar keeps position, visible length and total, and reports
// every change through signals.
#pragma once

#include "core/objects/Signal.h"
#include "gui/wx/IDragHandler.h"
#include "gui/wx/Panel.h"
#include "units/colour/ScrollBarColours.h"

#include <cstdint>
#include <memory>

class wxDC;
class wxMouseEvent;
class wxSizeEvent;

namespace quor::gui::wx {

class ScrollTimer;

class ZoomScrollBar2 : public Panel, public IDragHandler {
public:
    // The parts of the bar under a point.
    enum Zone { kTrack = 1, kThumb = 2, kStartHandle = 3, kEndHandle = 4 };
    // Lengths at 96 DPI.
    static constexpr int kMinimumThumbPixels = 17;
    static constexpr int kHandlePixels = 6;
    static constexpr int kThumbInset = 3;
    // Pixels per repeat step of a press on the track.
    static constexpr int kTrackStep = 5;

    // orientation: wxHORIZONTAL or wxVERTICAL. The owner sets the tool tip and the size.
    ZoomScrollBar2(wxWindow* parent, int orientation, long style = 0);
    ~ZoomScrollBar2() override;

    // Stores the values (length clamped by the length limits; position as given) and repaints. False, and nothing
    // done, when nothing would change. Emits nothing: owners mirror their own state with it.
    bool setValues(int64_t position, int64_t length, int64_t total);
    // setValues, then `changed` when something changed.
    bool setValuesAndNotify(int64_t position, int64_t length, int64_t total);
    bool setPosition(int64_t position);
    // Moves the window by the units of so many pixels, kept within [0, total - length]; notifies.
    bool scrollBy(int pixels);
    // (total - length) × pixels ÷ client width (the width for both orientations); 0 without a client width.
    int64_t unitsForPixels(int pixels) const;
    // zoom and offset in [0, 1]: length = zoom × total (1 at least, then the limits), position = offset × the free
    // room. Notifies.
    void setZoom(double zoom, double offset, int64_t total);
    void setZoom(double zoom, double offset);
    // length ÷ total (1 for an empty total); position ÷ (total - length) (0 when the window covers everything).
    double zoom() const;
    double offset() const;
    // Bounds of the length (negative: none); they apply from the next change of the length.
    void setLengthLimits(int64_t minimum, int64_t maximum);
    int64_t clampLength(int64_t length) const;

    int64_t position() const { return m_position; }
    int64_t length() const { return m_length; }
    int64_t total() const { return m_total; }
    bool isVertical() const;

    // Geometry in client coordinates.
    wxRect thumbRect() const;
    wxRect startHandleRect() const;
    wxRect endHandleRect() const;
    wxRect bodyRect() const;
    Zone hitTest(const wxPoint& point) const;
    // The zone under the mouse, or last pressed; whether the mouse is inside the bar.
    Zone hoverZone() const { return m_hoverZone; }
    bool isMouseInside() const { return m_mouseInside; }

    // Paints the bar into any DC of the client size (the paint handler's routine).
    void paintBar(wxDC& dc);

    // The repeat timer of a press on the track, or null; tests tick it by calling Notify.
    ScrollTimer* scrollTimer() const { return m_scrollTimer.get(); }
    void startScrollTimer();
    void stopScrollTimer();

    // (position, length, total) after every change made through the notifying operations and every drag step.
    Signal<int64_t, int64_t, int64_t> changed;
    // During a drag of that part, after `changed`.
    Signal<int64_t, int64_t, int64_t> startHandleDragged;
    Signal<int64_t, int64_t, int64_t> thumbDragged;
    Signal<int64_t, int64_t, int64_t> endHandleDragged;
    // A left double click anywhere on the bar, then, on the thumb body, thumbDoubleClicked (client point).
    Signal<const wxPoint&> doubleClicked;
    Signal<const wxPoint&> thumbDoubleClicked;

    // IDragHandler: a press on the thumb or a handle is a drag at once.
    void onDragMove(const DragInfo& info) override;
    void onDragEnd(bool notDropped, const DragInfo& info) override;
    bool startsImmediately(const DragInfo& info) override;

protected:
    void onEraseBackground(wxEraseEvent& event) override;
    void onPaint(wxPaintEvent& event) override;

private:
    int along(const wxPoint& point) const;
    int along(const wxSize& size) const;
    void onMouse(wxMouseEvent& event);
    void handleMouse(wxMouseEvent& event);
    void trackPress(const wxPoint& point);
    void dragTo(const wxPoint& current, const wxPoint& start);

    int m_orientation;
    ScrollBarColours m_colours;
    int64_t m_total = 1;
    int64_t m_length = 1;
    int64_t m_position = 0;
    int64_t m_minimumLength = -1;
    int64_t m_maximumLength = -1;
    int64_t m_dragStartPosition = 0;
    int64_t m_dragStartEnd = 0;
    Zone m_hoverZone = kTrack;
    bool m_mouseInside = false;
    int m_minimumThumbPixels;
    int m_handlePixels;
    int m_thumbInset;
    int m_scrollStep = kTrackStep;
    std::unique_ptr<ScrollTimer> m_scrollTimer;
};

} // namespace quor::gui::wx
