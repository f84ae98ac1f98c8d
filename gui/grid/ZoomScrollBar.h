// A scroll bar whose thumb can also be resized: the thumb's length is the visible fraction of a document (the zoom)
// and its place the position of the view. Dragging the body scrolls, dragging a handle at either end zooms, and a
// press on the track steps, repeating while it is held. Drawn through a canvas; every change is one signal.
#pragma once

#include "core/objects/GuardedObject.h"
#include "core/objects/RefCountedGuardedObject.h"
#include "core/objects/Signal.h"
#include "gui/grid/Canvas.h"
#include "gui/wx/IDragHandler.h"
#include "gui/wx/ScrollTimer.h"
#include "units/colour/ScrollBarColours.h"

#include <memory>
#include <vector>

#include <wx/panel.h>

class wxMouseEvent;

namespace quor::gui::wx {

class ZoomScrollBar : public wxPanel, public IDragHandler, public GuardedObject {
public:
    // The parts of the bar.
    enum Part { kTrack = 0, kBody = 1, kStartHandle = 2, kEndHandle = 3 };
    static constexpr double kMinZoom = 0.0001;
    // Lengths at 96 DPI.
    static constexpr int kMinThumbPixels = 17;
    static constexpr int kHandlePixels = 6;
    static constexpr int kPartInset = 3;
    // Pixels per step of a press held on the track.
    static constexpr int kTrackStep = 5;

    // A vertical bar; setOrientation turns it.
    explicit ZoomScrollBar(wxWindow* parent);
    ~ZoomScrollBar() override;

    // wxVERTICAL or wxHORIZONTAL; the smallest size follows.
    void setOrientation(int orientation);
    int orientation() const { return m_orientation; }
    bool isVertical() const { return m_orientation != wxHORIZONTAL; }

    // Each setter clamps (zoom to [kMinZoom, 1], position to [0, 1]); when something changes it stores, emits
    // rangeChanged once and repaints. A NaN changes nothing.
    void setZoom(double zoom);
    void setPosition(double position);
    void setRange(double zoom, double position);
    // Copies the colours and repaints.
    void setColours(const ScrollBarColours& colours);
    const ScrollBarColours& colours() const { return m_colours; }
    double zoom() const { return m_zoom; }
    double position() const { return m_position; }
    double minZoom() const { return m_minZoom; }

    // Moves the position by pixels of the free track; a bar without free track does not move.
    void scrollBy(int pixels);
    // scrollBy the step of the press held on the track.
    void scrollStep();
    int step() const { return m_step; }

    static double clampZoom(double zoom);
    static double clamp01(double x);

    // Geometry in client coordinates.
    int trackLength() const;
    int minThumbLength() const { return m_minThumbLength; }
    int handleLength() const { return m_handleLength; }
    wxRect thumbRect() const;
    // 1: the thumb without its handles; 2, 3: the handles; anything else: the client area.
    wxRect partRect(int part) const;
    // The first (end false) or last (end true) handle length of the thumb.
    wxRect handleRect(const wxRect& thumb, bool end) const;
    Part hitTest(const wxPoint& point) const;
    int freeTrackLength() const;
    // The part under the mouse or being dragged, and whether the mouse is over the bar.
    Part hoverPart() const { return m_hoverPart; }
    bool isMouseInside() const { return m_mouseInside; }

    // Paints the bar into a DC of the client size (the canvas draws it into its layer).
    void paintBar(wxDC& dc);
    Canvas& canvas() { return m_canvas; }

    // IDragHandler: a press on the thumb drags at once.
    void onDragMove(const DragInfo& info) override;
    void onDragEnd(bool notDropped, const DragInfo& info) override;
    bool startsImmediately(const DragInfo& info) override;

    // (zoom, position) after every change and every drag step.
    Signal<double, double> rangeChanged;
    // A left double click on the thumb body, and anywhere on the bar (client point).
    Signal<wxPoint&> thumbDoubleClicked;
    Signal<wxPoint&> doubleClicked;

private:
    void drawLayer(wxBitmap& bitmap);
    int along(const wxPoint& point) const { return isVertical() ? point.y : point.x; }
    int along(const wxSize& size) const { return isVertical() ? size.y : size.x; }
    void store(double zoom, double position);
    void onMouse(wxMouseEvent& event);
    void handleMouse(wxMouseEvent& event);
    void startStepping(const wxPoint& point);
    void stopStepping();

    int m_orientation = wxVERTICAL;
    ScrollBarColours m_colours;
    double m_zoom = 1.0;
    double m_position = 0.0;
    double m_minZoom = kMinZoom;
    Part m_hoverPart = kTrack;
    wxRect m_dragStartThumb;
    bool m_mouseInside = false;
    int m_step = kTrackStep;
    Canvas m_canvas;
    int m_minThumbLength;
    int m_handleLength;
    int m_partInset;
};

class ZoomScrollBarTimer;

// The toolkit timer of the shared repeat timer: its notification ticks its owner.
class ZoomScrollBarTimerImpl : public ScrollTimer {
public:
    explicit ZoomScrollBarTimerImpl(ZoomScrollBarTimer* owner);
};

// The one repeat timer of every zoom scroll bar whose track is held: 100 ms ticks that step each listed bar.
class ZoomScrollBarTimer : public RefCountedGuardedObject {
public:
    ZoomScrollBarTimer();
    ~ZoomScrollBarTimer() override;
    ZoomScrollBarTimer(const ZoomScrollBarTimer&) = delete;
    ZoomScrollBarTimer& operator=(const ZoomScrollBarTimer&) = delete;

    // The process's current timer (null until a track press makes one), and its replacement; the old timer goes
    // when nothing else holds it.
    static ZoomScrollBarTimer* sharedTimer();
    static void setSharedTimer(ZoomScrollBarTimer* timer);
    // The shared timer, made and shared first when there is none.
    static ZoomScrollBarTimer& sharedTimerOrNew();

    // Lists the bar (once) and (re)starts the 100 ms repeat.
    void add(ZoomScrollBar* bar);
    // Drops the bar; the repeat stops when no bar is left.
    void remove(ZoomScrollBar* bar);
    // Steps every listed bar that still exists.
    void tick();

    bool isRunning() const;
    // Bars listed, dead ones included until the next operation.
    size_t barCount() const { return m_bars.size(); }
    bool contains(const ZoomScrollBar* bar) const;
    // The toolkit timer; null once the application has exited.
    ZoomScrollBarTimerImpl* impl() const { return m_impl.get(); }

private:
    void dropDead();

    std::unique_ptr<ZoomScrollBarTimerImpl> m_impl;
    std::vector<GuardedPtr<ZoomScrollBar>> m_bars;
};

} // namespace quor::gui::wx
