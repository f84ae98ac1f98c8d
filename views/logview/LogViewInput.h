// The input side of a log view's trace panel: mouse presses and drags move the cursor and the selection (and its
// edges), drag the lane splitters, the view box's edges and a layer's offset, a right-drag pans, the wheel and keys
// zoom, scroll and step the cursor, legend entries answer hover and click, and dropped channel names become traces.
// It binds itself to the panel's events; the engine owns it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/event.h>
#include <wx/gdicmn.h>

#include "core/objects/GuardedPtr.h"
#include "core/objects/RefCountedGuardedObject.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "gui/wx/IDragHandler.h"
#include "views/layers/LogTypes.h"
#include "views/logview/Axis.h"

class wxContextMenuEvent;
class wxKeyEvent;
class wxMouseEvent;

namespace quor {
class TickSource;
}
namespace quor::gui::wx {
class AnimTimer;
class DragDropEvent;
} // namespace quor::gui::wx

namespace zel {

class LogLane;
class LogTracePanel;
class LogViewImpl;

class LogViewInput : public quor::gui::wx::IDragHandler {
public:
    // What a left press in the plot does to a selection: a new one, drag its start or end, move it whole.
    enum EdgeMode { kNewSelection = -1, kDragStart = 0, kDragEnd = 1, kMoveSelection = 2 };
    // Pixels either side of a line (cursor, selection edge, view-box edge) that still hit it.
    static constexpr int kGrabPixels = 3;
    // Auto-scroll waits this long after the pointer left the plot, and steps for at most this long a tick.
    static constexpr uint32_t kAutoScrollDelayMs = 500;
    static constexpr uint32_t kAutoScrollMaxStepMs = 600;

    LogViewInput(LogViewImpl& view, LogTracePanel& panel);
    ~LogViewInput() override;
    LogViewInput(const LogViewInput&) = delete;
    LogViewInput& operator=(const LogViewInput&) = delete;

    // The handlers, as the panel's events reach them (tests send events through the panel).
    void onMouse(wxMouseEvent& event);
    void onWheel(wxMouseEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onKeyUp(wxKeyEvent& event);
    void onContextMenu(wxContextMenuEvent& event);
    void onDragOver(quor::gui::wx::DragDropEvent& event);
    void onDrop(quor::gui::wx::DragDropEvent& event);
    void onDragLeave(quor::gui::wx::DragDropEvent& event);

    // The channel names dropped at a client point: into the lane there, else into a new lane at the insertion
    // index. Answers whether a lane took any name.
    bool dropNames(const std::vector<quor::String>& names, const wxPoint& clientPoint);

    // IDragHandler
    void onDragStart(const quor::gui::wx::DragInfo& info) override;
    void onDragMove(const quor::gui::wx::DragInfo& info) override;
    void onDragEnd(bool notDropped, const quor::gui::wx::DragInfo& info) override;
    bool startsImmediately(const quor::gui::wx::DragInfo& info) override;

    // One tick of the shared animation timer while auto-scrolling; tests call it with their own clock.
    void autoScrollTick();
    // The clock of auto-scrolling (the system's unless a test gives its own; restore it afterwards).
    void setTickSource(quor::TickSource& ticks) { m_ticks = &ticks; }

    double cursorKeyAcceleration() const { return m_keyAcceleration; }
    double zoomKeyAcceleration() const { return m_zoomAcceleration; }
    bool isPanning() const { return m_panning; }
    bool holdsContextMenu() const { return m_heldMenu != nullptr; }
    int edgeMode() const { return m_edgeMode; }
    int splitterIndex() const { return m_splitter; }
    int viewBoxEdge() const { return m_viewBoxEdge; }
    bool isOffsetDrag() const { return m_offsetDrag; }
    // Pixels outside the plot of the last extending mouse point (negative to the left); 0: no auto-scroll.
    int autoScrollSpeed() const { return m_scrollSpeed; }
    bool isAutoScrolling() const { return bool(m_animTimer); }
    // The stock mouse cursor the panel shows (wxCURSOR_NONE: the standard one).
    wxStockCursor cursorShape() const { return m_shape; }
    // The channel of the legend entry under the mouse; empty when none is.
    const quor::String& hoveredLegendChannel() const { return m_hoveredChannel; }

private:
    // The parts of the mouse handling, each answering whether the event was consumed.
    bool rightButton(wxMouseEvent& event, wxStockCursor& shape);
    bool viewBoxHover(const wxMouseEvent& event, wxStockCursor& shape);
    void legendHover(const wxMouseEvent& event);
    void plotPress(wxMouseEvent& event, wxStockCursor& shape);
    void startOffsetDrag(const wxPoint& point);
    // The view box's left and right columns in client coordinates; false when it is not shown or has no width.
    bool viewBoxEdges(int& left, int& right);

    // Moves the cursor to the client point and sets the selection (extend: by the edge mode from the anchor).
    void cursorAndSelection(const wxPoint& client, bool extend);
    void storeSelection(const RangeVariant& selection);
    void applySelection(const AxisValue& a, const AxisValue& b);
    void setAutoScrollSpeed(int speed);
    void stopAutoScroll();
    void dragSplitter(const wxPoint& client);
    void dragViewBoxEdge(const wxPoint& client);
    void dragLayerOffset(const wxPoint& client, const quor::gui::wx::DragInfo& info);
    void pan(const quor::gui::wx::DragInfo& info);
    void endRightButton();

    void stepKeyCursor(int direction, const wxKeyEvent& event);
    void zoomKey(bool in, const wxKeyEvent& event);
    void homeEnd(bool end, const wxKeyEvent& event);
    void setShape(wxStockCursor shape);

    LogViewImpl& m_view;
    LogTracePanel& m_panel;
    quor::TickSource* m_ticks;
    AxisValue m_anchor;
    AxisValue m_last;
    // The selection as this drag set it last (the context's copy may lag behind a conversion).
    RangeVariant m_dragSelection = TimeRange{};
    int m_edgeMode = kNewSelection;
    bool m_grabbed = false;
    int m_grabOffset = 0;
    int m_splitter = -1;
    int m_splitterGrab = 0;
    int m_viewBoxEdge = -1;
    bool m_offsetDrag = false;
    LayerOffset m_offsetStart;
    RangeVariant m_offsetRange = TimeRange{};
    bool m_rightDown = false;
    bool m_panning = false;
    bool m_rightDragStarted = false;
    wxPoint m_pressPoint;
    quor::GuardedPtr<LogLane> m_rightLane;
    double m_rightSliderStart = 0;
    RangeVariant m_panStart = TimeRange{};
    int m_scrollSpeed = 0;
    uint32_t m_scrollStart = 0;
    uint32_t m_scrollLast = 0;
    wxPoint m_lastPoint;
    quor::RefCountedGuardedPtr<quor::gui::wx::AnimTimer> m_animTimer;
    quor::SignalConnection m_scrollConnection;
    double m_keyAcceleration = 1.0;
    double m_zoomAcceleration = 0.0;
    wxStockCursor m_shape = wxCURSOR_NONE;
    quor::String m_hoveredChannel;
    std::unique_ptr<wxContextMenuEvent> m_heldMenu;
};

} // namespace zel
