// The input side of a log view's trace panel: mouse presses and drags move the cursor and the selection, a
// right-drag pans, the wheel and keys zoom, scroll and step the cursor, and dropped channel names become traces.
// It binds itself to the panel's events; the engine owns it.
#pragma once

#include <memory>
#include <vector>

#include <wx/event.h>
#include <wx/gdicmn.h>

#include "core/text/String.h"
#include "gui/wx/IDragHandler.h"
#include "views/layers/LogTypes.h"
#include "views/logview/Axis.h"

class wxContextMenuEvent;
class wxKeyEvent;
class wxMouseEvent;

namespace quor::gui::wx {
class DragDropEvent;
}

namespace zel {

class LogLane;
class LogTracePanel;
class LogViewImpl;

class LogViewInput : public quor::gui::wx::IDragHandler {
public:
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

    double cursorKeyAcceleration() const { return m_keyAcceleration; }
    double zoomKeyAcceleration() const { return m_zoomAcceleration; }
    bool isPanning() const { return m_panning; }
    bool holdsContextMenu() const { return m_heldMenu != nullptr; }

private:
    // Moves the cursor to the client point and sets the selection (extend: from the anchor).
    void cursorAndSelection(const wxPoint& client, bool extend);
    void applySelection(const AxisValue& a, const AxisValue& b);
    void stepKeyCursor(int direction, const wxKeyEvent& event);
    void zoomKey(bool in, const wxKeyEvent& event);
    void homeEnd(bool end, const wxKeyEvent& event);

    LogViewImpl& m_view;
    LogTracePanel& m_panel;
    AxisValue m_anchor;
    AxisValue m_last;
    int m_grabOffset = 0;
    bool m_rightDown = false;
    bool m_panning = false;
    bool m_rightDragStarted = false;
    wxPoint m_pressPoint;
    RangeVariant m_panStart = TimeRange{};
    double m_keyAcceleration = 1.0;
    double m_zoomAcceleration = 0.0;
    std::unique_ptr<wxContextMenuEvent> m_heldMenu;
};

} // namespace zel
