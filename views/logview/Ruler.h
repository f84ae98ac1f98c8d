// The strips above the lanes of a log view that share its x axis: RulerBase maps pixels to axis values over the
// view range, lines up with the lanes through its margins, reports clicks and vertical drags (with a hidden,
// re-centred pointer) and keeps the markers to draw; Ruler draws the axis ticks, labels, title and markers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/gui/Icon.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "gui/grid/AxisTickGen.h"
#include "gui/grid/Canvas.h"
#include "gui/wx/IDragHandler.h"
#include "gui/wx/Panel.h"
#include "views/logview/Axis.h"

class wxDC;
class wxMouseEvent;
class wxSizeEvent;

namespace zel {

struct Marker;

// How a ruler drag reaches the mouse pointer. The default hides the real pointer and moves it with WarpPointer,
// only under X11 (elsewhere the pointer cannot be moved and is left where it is). Tests put in their own.
class RulerPointer {
public:
    virtual ~RulerPointer();
    virtual void hide(wxWindow& window);
    virtual void restore(wxWindow& window);
    // Whether the pointer can be moved by the program.
    virtual bool canWarp() const;
    virtual void warp(wxWindow& window, const wxPoint& screenPoint);
    // The geometry of the display that holds the point, in screen coordinates.
    virtual wxRect displayArea(const wxPoint& screenPoint) const;
    // Milliseconds of a monotonic clock (modulo 2^32): how long a warp has not shown in the motion.
    virtual uint32_t tickMs() const;
};

class RulerBase : public quor::gui::wx::Panel, public quor::gui::wx::IDragHandler {
public:
    // One marker to draw: its list index (what the record provider takes), position and colour.
    struct MarkerEntry {
        int64_t index = 0;
        AxisValue position;
        uint8_t red = 0;
        uint8_t green = 0;
        uint8_t blue = 0;
        uint8_t alpha = 255;
    };
    using MarkerList = std::vector<MarkerEntry>;
    // Fills the list, ordered by position.
    using MarkerListProvider = std::function<void(RulerBase& ruler, MarkerList& list)>;
    // Copies the marker record of a list index; false when there is none.
    using MarkerRecordProvider = std::function<bool(int64_t index, Marker& record)>;

    explicit RulerBase(wxWindow* parent);
    // Restores the pointer when a drag is still under way.
    ~RulerBase() override;

    // Draws the whole strip into the canvas.
    virtual void paint(wxDC& dc) = 0;
    // After the size, the margins or the ranges changed.
    virtual void recompute() = 0;
    virtual void setMargins(int left, int right);
    virtual void setRanges(const RangeVariant& fullRange, const RangeVariant& viewRange);

    // Client width less both margins.
    int plotWidth() const;
    // The value at x pixels from the start of the plotting area, rounded to the resolution of one pixel.
    AxisValue valueAtPixel(int x) const;
    // The pixel from the start of the plotting area; 0 over an empty view range.
    int pixelOfValue(const AxisValue& value) const;
    // The client x of a marker: inside the view range left margin + pixelOfValue; -1 before it (and for a time on a
    // distance axis); the right end of the plotting area after it (and for a distance on a time axis).
    int pixelOfMarker(const AxisValue& value) const;
    // The rectangle of a marker centred on client x, standing on the bottom edge.
    wxRect markerRect(int x) const;
    // The last marker of the list whose position falls within the marker rectangle at the point; null when none.
    const MarkerEntry* markerAt(const wxPoint& point);
    // The tooltip text of the marker at the client point (empty without one).
    quor::String markerToolTipAt(const wxPoint& point);

    void setMarkerListProvider(MarkerListProvider provider);
    void setMarkerRecordProvider(MarkerRecordProvider provider);
    // The marker list is rebuilt before the next drawing; repaints.
    void invalidateMarkers();
    // Rebuilds the marker list now when it was marked for a rebuild.
    void rebuildMarkers();
    const MarkerList& markerList() const { return m_markerList; }
    // Shown distance = scale × metres + offset; taken by the next recompute.
    void setDistanceScale(double scale, double offset);

    // Replaces how drags reach the mouse pointer (null: the real pointer).
    void setPointer(std::unique_ptr<RulerPointer> pointer);

    const RangeVariant& fullRange() const { return m_fullRange; }
    const RangeVariant& viewRange() const { return m_viewRange; }
    int leftMargin() const { return m_leftMargin; }
    int rightMargin() const { return m_rightMargin; }
    double distanceScale() const { return m_distanceScale; }
    double distanceOffset() const { return m_distanceOffset; }
    bool isPointerHidden() const { return m_dragCursorSet; }
    bool isDragging() const { return m_dragging; }
    int dragX() const { return m_dragX; }
    quor::gui::wx::Canvas& canvas() { return m_canvas; }
    // Paints the whole strip into a bitmap of the client size (tests and screenshots).
    wxBitmap renderBitmap();

    // A left-button press: the value under it.
    quor::Signal<AxisValue&> valueClicked;
    // Each drag movement: dx, dy (pixels since the previous movement), x (from the start of the plotting area),
    // y (client).
    quor::Signal<int, int, int, int> dragged;

    // IDragHandler
    void onDragStart(const quor::gui::wx::DragInfo& info) override;
    void onDragMove(const quor::gui::wx::DragInfo& info) override;
    bool onDrop(bool cancelled, const quor::gui::wx::DragInfo& info) override;
    void onDragEnd(bool notDropped, const quor::gui::wx::DragInfo& info) override;
    bool startsImmediately(const quor::gui::wx::DragInfo& info) override;
    void onClick(const quor::gui::wx::DragInfo& info) override;

    // The press handler: emits valueClicked and begins the drag at the screen point.
    void pressAt(const wxPoint& clientPoint, const wxPoint& screenPoint);

protected:
    // The drag icon ("arrow-nesw") and the drag state, for the drawing of subclasses.
    const quor::gui::wx::Icon& dragIcon() const { return m_dragIcon; }
    void drawMarkers(wxDC& dc);

private:
    void drawCanvas(wxBitmap& bitmap);
    void onLeftDown(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void onSize(wxSizeEvent& event);
    void restorePointer();
    void updateToolTip(const wxPoint& point);
    // Moves the pointer to the middle of the drag area at x; `from` is where it was seen last.
    void recentre(const wxPoint& from);

    quor::gui::wx::Canvas m_canvas;
    RangeVariant m_fullRange = TimeRange{};
    RangeVariant m_viewRange = TimeRange{};
    int m_leftMargin = 0;
    int m_rightMargin = 0;
    bool m_dragCursorSet = false;
    bool m_dragging = false;
    int m_dragX = 0;
    quor::gui::wx::Icon m_dragIcon;
    MarkerListProvider m_markerListProvider;
    MarkerRecordProvider m_markerRecordProvider;
    MarkerList m_markerList;
    bool m_markerListDirty = true;
    double m_distanceScale = 1.0;
    double m_distanceOffset = 0.0;
    // Where the last movement was measured to: the pointer's last position, or where it was warped to.
    wxPoint m_lastDragPosition;
    // A warp that no motion has shown yet: motion queued before it still reports positions near the pointer's old
    // place and is measured from there, not from the warp target.
    bool m_warpPending = false;
    uint32_t m_warpTick = 0;
    wxPoint m_warpTarget;
    wxPoint m_preWarpPosition;
    int m_dragAreaTop = 0;
    int m_dragAreaBottom = 0;
    std::unique_ptr<RulerPointer> m_pointer;
    std::vector<bool> m_usedColumns;
};

// The axis ruler: tick marks and labels of the view range, the axis title in the left margin, the markers and the
// drag icon.
class Ruler : public RulerBase {
public:
    explicit Ruler(wxWindow* parent);
    ~Ruler() override;

    void setTitle(const quor::String& title);
    const quor::String& title() const { return m_title; }
    const quor::gui::wx::AxisTickGen& ticks() const { return m_ticks; }

    void paint(wxDC& dc) override;
    void recompute() override;

private:
    quor::gui::wx::AxisTickGen m_ticks;
    quor::String m_title;
};

} // namespace zel
