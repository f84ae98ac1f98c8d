#include "views/logview/LogViewInput.h"

#include <algorithm>
#include <cmath>

#include <wx/event.h>
#include <wx/window.h>

#include "gui/wx/DragDropEvent.h"
#include "gui/wx/DragEventHandler.h"
#include "gui/wx/HandlerBoundary.h"
#include "gui/wx/NameListClipboardData.h"
#include "views/layers/LogContext.h"
#include "views/logview/LogViewImpl.h"
#include "views/traces/LogLane.h"
#include "views/traces/LogTracePanel.h"

namespace zel {

namespace gw = quor::gui::wx;

LogViewInput::LogViewInput(LogViewImpl& view, LogTracePanel& panel) : m_view(view), m_panel(panel)
{
    for (const auto& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_MOTION})
        m_panel.Bind(type, &LogViewInput::onMouse, this);
    m_panel.Bind(wxEVT_MOUSEWHEEL, &LogViewInput::onWheel, this);
    m_panel.Bind(wxEVT_KEY_DOWN, &LogViewInput::onKeyDown, this);
    m_panel.Bind(wxEVT_KEY_UP, &LogViewInput::onKeyUp, this);
    m_panel.Bind(wxEVT_CONTEXT_MENU, &LogViewInput::onContextMenu, this);
    m_panel.Bind(gw::EVT_DRAG_OVER, &LogViewInput::onDragOver, this);
    m_panel.Bind(gw::EVT_DRAG_DROP, &LogViewInput::onDrop, this);
    m_panel.Bind(gw::EVT_DRAG_LEAVE, &LogViewInput::onDragLeave, this);
}

LogViewInput::~LogViewInput()
{
    for (const auto& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_MOTION})
        m_panel.Unbind(type, &LogViewInput::onMouse, this);
    m_panel.Unbind(wxEVT_MOUSEWHEEL, &LogViewInput::onWheel, this);
    m_panel.Unbind(wxEVT_KEY_DOWN, &LogViewInput::onKeyDown, this);
    m_panel.Unbind(wxEVT_KEY_UP, &LogViewInput::onKeyUp, this);
    m_panel.Unbind(wxEVT_CONTEXT_MENU, &LogViewInput::onContextMenu, this);
    m_panel.Unbind(gw::EVT_DRAG_OVER, &LogViewInput::onDragOver, this);
    m_panel.Unbind(gw::EVT_DRAG_DROP, &LogViewInput::onDrop, this);
    m_panel.Unbind(gw::EVT_DRAG_LEAVE, &LogViewInput::onDragLeave, this);
}

// ---------------------------------------------------------------------------------------------------------------
// Mouse

void LogViewInput::onMouse(wxMouseEvent& event)
{
    event.Skip();
    gw::callAtBoundary([&] {
        const wxPoint point = event.GetPosition();
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_RIGHT_DOWN) {
            m_rightDown = true;
            m_rightDragStarted = false;
            m_pressPoint = point;
            m_panel.SetCursor(wxNullCursor);
            return;
        }
        if (type == wxEVT_RIGHT_UP) {
            m_rightDown = false;
            // A plain right click: the context menu GTK sent on the press goes to the view now.
            if (!m_rightDragStarted && m_heldMenu) {
                std::unique_ptr<wxContextMenuEvent> menu = std::move(m_heldMenu);
                menu->SetEventObject(&m_panel);
                if (wxWindow* parent = m_panel.GetParent())
                    parent->GetEventHandler()->ProcessEvent(*menu);
            }
            m_heldMenu.reset();
            return;
        }
        if (type == wxEVT_MOTION && m_rightDown && event.RightIsDown() && !m_rightDragStarted) {
            if (std::abs(point.x - m_pressPoint.x) + std::abs(point.y - m_pressPoint.y) >= 3) {
                m_rightDragStarted = true;
                m_heldMenu.reset();
                gw::BeginDrag(this, wxMOUSE_BTN_RIGHT, m_panel.ClientToScreen(m_pressPoint));
            }
            return;
        }
        if (type != wxEVT_LEFT_DOWN && type != wxEVT_LEFT_DCLICK)
            return;
        if (m_panel.laneAt(point) == nullptr)
            return;
        const int x = point.x - m_panel.margin();
        const AxisValue here = m_view.valueAtPixel(x);
        const AxisValue cursor = LogViewImpl::positionOf(m_view.cursor());
        const bool grabbed =
            cursor.kind() == here.kind() && std::abs(double(x) - m_view.cursorPixel(m_view.cursor())) <= 3.0;
        m_anchor = cursor;
        m_grabOffset = grabbed ? x - int(m_view.cursorPixel(m_view.cursor())) : 0;
        m_panel.SetFocus();
        cursorAndSelection(point, event.ShiftDown());
        gw::BeginDrag(this, wxMOUSE_BTN_LEFT, m_panel.ClientToScreen(point));
    });
}

void LogViewInput::cursorAndSelection(const wxPoint& client, bool extend)
{
    const int x = client.x - m_panel.margin() - m_grabOffset;
    m_view.moveCursorTo(m_view.valueAtPixel(x));
    const AxisValue cursor = LogViewImpl::positionOf(m_view.cursor());
    if (extend)
        applySelection(m_anchor, cursor);
    else
        applySelection(cursor, cursor);
    m_last = cursor;
}

void LogViewInput::applySelection(const AxisValue& a, const AxisValue& b)
{
    LogContext* context = m_view.context();
    if (!context || a.kind() != b.kind())
        return;
    if (a == b) {
        context->setSelection(TimeRange{0, 0});
        return;
    }
    context->setSelection(makeRange(a, b));
}

void LogViewInput::onDragStart(const gw::DragInfo& info)
{
    if (info.button == wxMOUSE_BTN_RIGHT) {
        m_panning = true;
        m_panStart = m_view.currentViewRange();
    }
}

void LogViewInput::onDragMove(const gw::DragInfo& info)
{
    gw::callAtBoundary([&] {
        if (m_panning) {
            const double pixels = double(info.startPosition.x - info.position.x);
            const double width = double(m_view.rulerWidth());
            const AxisValue shift = lerp(m_panStart, pixels / width) - rangeStart(m_panStart);
            const AxisValue span = rangeEnd(m_panStart) - rangeStart(m_panStart);
            m_view.setViewRange(m_view.clampRange(rangeStart(m_panStart) + shift, span));
            return;
        }
        cursorAndSelection(m_panel.ScreenToClient(info.position), true);
    });
}

void LogViewInput::onDragEnd(bool, const gw::DragInfo& info)
{
    // The release point counts: a pan ends where the button came up.
    if (m_panning)
        onDragMove(info);
    m_panning = false;
}

bool LogViewInput::startsImmediately(const gw::DragInfo& info)
{
    return info.button == wxMOUSE_BTN_RIGHT;
}

void LogViewInput::onContextMenu(wxContextMenuEvent& event)
{
    // GTK raises the menu on the right press; it waits for the release, and a right-drag pan drops it.
    if (m_rightDown && !m_rightDragStarted) {
        m_heldMenu.reset(static_cast<wxContextMenuEvent*>(event.Clone()));
        return;
    }
    if (m_rightDragStarted)
        return;
    event.Skip();
}

// ---------------------------------------------------------------------------------------------------------------
// Wheel and keys

void LogViewInput::onWheel(wxMouseEvent& event)
{
    gw::callAtBoundary([&] {
        const int delta = event.GetWheelDelta();
        if (delta == 0)
            return;
        const double x = double(event.GetWheelRotation()) / double(delta) * 0.125;
        if (event.ControlDown()) {
            if (LogLane* lane = m_panel.laneAt(event.GetPosition())) {
                const double zoom = (1.0 - x) * lane->vzoom();
                if (zoom > 0)
                    lane->onSliderRange(std::min(1.0, zoom), lane->voffset());
            }
            return;
        }
        m_view.zoomAbout(x, m_view.cursor());
    });
}

void LogViewInput::stepKeyCursor(int direction, const wxKeyEvent& event)
{
    m_keyAcceleration = std::min(200.0, m_keyAcceleration * 1.1);
    const int pixels = int(m_keyAcceleration) * direction;
    if (event.AltDown()) {
        m_view.stepCursorBySamples(direction * int((m_keyAcceleration - 1.0) * 100.0 + 1.0));
        if (event.ControlDown())
            m_view.centreOnCursor();
        return;
    }
    if (event.ControlDown()) {
        m_view.pan(double(pixels));
        return;
    }
    m_view.stepCursorByPixels(pixels);
    const AxisValue cursor = LogViewImpl::positionOf(m_view.cursor());
    if (event.ShiftDown())
        applySelection(m_anchor, cursor);
    else
        m_anchor = cursor;
}

void LogViewInput::zoomKey(bool in, const wxKeyEvent& event)
{
    m_zoomAcceleration = m_zoomAcceleration < 0.2 ? 0.2 : std::min(1.0, m_zoomAcceleration + 0.01);
    double step = m_zoomAcceleration * 0.125;
    if (event.ShiftDown())
        step *= 5.0;
    m_view.zoomAbout(in ? step : -step, m_view.cursor());
}

void LogViewInput::homeEnd(bool end, const wxKeyEvent& event)
{
    LogCursor target;
    if (event.ControlDown()) {
        const RangeVariant full = m_view.fullRange();
        target = LogViewImpl::cursorOf(end ? rangeEnd(full) : rangeStart(full));
    } else {
        const int32_t lap = m_view.lapAtCursor(m_view.cursor());
        target = end ? m_view.cursorAtLapEnd(lap) : m_view.cursorAtLapStart(lap);
        const AxisValue now = LogViewImpl::positionOf(m_view.cursor());
        if (LogViewImpl::positionOf(target) == now)
            target = end ? m_view.cursorAtLapEnd(lap + 1) : m_view.cursorAtLapStart(std::max(0, lap - 1));
    }
    const AxisValue position = LogViewImpl::positionOf(target);
    m_view.setCursor(target);
    m_view.publishCursor();
    if (event.ShiftDown())
        applySelection(m_anchor, position);
    else
        m_anchor = position;
}

void LogViewInput::onKeyDown(wxKeyEvent& event)
{
    bool handled = true;
    gw::callAtBoundary([&] {
        const int key = event.GetKeyCode();
        switch (key) {
        case WXK_LEFT:
        case WXK_NUMPAD_LEFT:
            stepKeyCursor(-1, event);
            break;
        case WXK_RIGHT:
        case WXK_NUMPAD_RIGHT:
            stepKeyCursor(1, event);
            break;
        case '+':
        case '=':
        case 'Z':
        case WXK_NUMPAD_ADD:
            zoomKey(true, event);
            break;
        case '-':
        case 'X':
        case WXK_NUMPAD_SUBTRACT:
            zoomKey(false, event);
            break;
        case ',':
        case '<':
            m_view.stepCursorBySamples(-1);
            break;
        case '.':
        case '>':
            m_view.stepCursorBySamples(1);
            break;
        case WXK_HOME:
        case WXK_NUMPAD_HOME:
            homeEnd(false, event);
            break;
        case WXK_END:
        case WXK_NUMPAD_END:
            homeEnd(true, event);
            break;
        case WXK_TAB:
            if (!event.ControlDown() && !event.AltDown()) {
                wxNavigationKeyEvent navigation;
                navigation.SetDirection(!event.ShiftDown());
                navigation.SetFromTab(true);
                navigation.SetEventObject(&m_panel);
                if (wxWindow* parent = m_panel.GetParent())
                    parent->GetEventHandler()->ProcessEvent(navigation);
            } else {
                handled = false;
            }
            break;
        case WXK_ESCAPE:
            m_view.clearSelection();
            break;
        default:
            handled = false;
        }
    });
    if (!handled)
        event.Skip();
}

void LogViewInput::onKeyUp(wxKeyEvent& event)
{
    m_keyAcceleration = 1.0;
    m_zoomAcceleration = 0.0;
    event.Skip();
}

// ---------------------------------------------------------------------------------------------------------------
// Dropped channel names

void LogViewInput::onDragOver(gw::DragDropEvent& event)
{
    if (!event.hasNameList())
        return;
    gw::callAtBoundary([&] {
        const wxPoint client = m_panel.ScreenToClient(event.info() ? event.info()->position : wxGetMousePosition());
        LogLane* over = m_panel.laneAt(client);
        bool changed = false;
        for (size_t i = 0; i < m_panel.laneCount(); ++i)
            if (LogLane* lane = m_panel.lane(i))
                changed = lane->setHighlighted(lane == over) || changed;
        m_panel.setDropInsertionIndex(over ? -1 : m_panel.insertionIndexAt(client));
        if (changed)
            m_panel.redraw();
    });
    event.setResult(wxDragCopy);
}

void LogViewInput::onDrop(gw::DragDropEvent& event)
{
    if (!event.hasNameList())
        return;
    gw::callAtBoundary([&] {
        gw::NameListClipboardData names;
        if (gw::readNameListData(event.dataObject(), &names)) {
            const wxPoint screen = event.info() ? event.info()->position : wxGetMousePosition();
            dropNames(names.names(), m_panel.ScreenToClient(screen));
        }
        for (size_t i = 0; i < m_panel.laneCount(); ++i)
            if (LogLane* lane = m_panel.lane(i))
                lane->setHighlighted(false);
        m_panel.setDropInsertionIndex(-1);
        m_view.viewChanged();
    });
    event.setResult(wxDragCopy);
}

void LogViewInput::onDragLeave(gw::DragDropEvent&)
{
    gw::callAtBoundary([&] {
        bool changed = false;
        for (size_t i = 0; i < m_panel.laneCount(); ++i)
            if (LogLane* lane = m_panel.lane(i))
                changed = lane->setHighlighted(false) || changed;
        m_panel.setDropInsertionIndex(-1);
        if (changed)
            m_panel.redraw();
    });
}

bool LogViewInput::dropNames(const std::vector<quor::String>& names, const wxPoint& clientPoint)
{
    if (names.empty())
        return false;
    LogLane* target = m_panel.laneAt(clientPoint);
    if (!target) {
        const int index = m_panel.insertionIndexAt(clientPoint);
        if (m_panel.laneCount() == 0 || index < 0)
            return false;
        if (size_t(index) >= m_panel.laneCount())
            target = m_panel.addLane();
        else
            target = m_panel.insertLaneBefore(m_panel.lane(size_t(index)));
    }
    bool added = false;
    for (const quor::String& name : names)
        added = target->addChannel(name) || added;
    m_panel.redraw();
    return added;
}

} // namespace zel
