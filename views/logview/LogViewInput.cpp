#include "views/logview/LogViewInput.h"

#include <algorithm>
#include <cmath>

#include <wx/cursor.h>
#include <wx/event.h>
#include <wx/window.h>

#include "core/objects/ScopeGuard.h"
#include "core/threads/AnimTimer.h"
#include "core/threads/TickSource.h"
#include "gui/grid/ZoomScrollBar.h"
#include "gui/wx/DragDropEvent.h"
#include "gui/wx/DragEventHandler.h"
#include "gui/wx/HandlerBoundary.h"
#include "gui/wx/NameListClipboardData.h"
#include "gui/wx/ZoomScrollBar2.h"
#include "views/layers/Layer.h"
#include "views/layers/Layers.h"
#include "views/layers/LogContext.h"
#include "views/logview/LogViewImpl.h"
#include "views/traces/LogLane.h"
#include "views/traces/LogTracePanel.h"

namespace zel {

namespace gw = quor::gui::wx;

namespace {

const wxEventTypeTag<wxMouseEvent>* const kInputMouseEvents[] = {
    &wxEVT_LEFT_DOWN, &wxEVT_LEFT_DCLICK, &wxEVT_MIDDLE_DOWN,  &wxEVT_RIGHT_DOWN,
    &wxEVT_RIGHT_UP,  &wxEVT_MOTION,      &wxEVT_ENTER_WINDOW, &wxEVT_LEAVE_WINDOW};

// The buttons and modifiers now: those of the mouse event the drag machine is handling, else the system's.
wxMouseState inputMouseState()
{
    if (const wxMouseEvent* event = gw::DragEventHandler::instance().currentMouseEvent())
        return *event;
    return wxGetMouseState();
}

// The range moved by the difference of two values of its kind.
RangeVariant shiftedRange(const RangeVariant& range, const AxisValue& from, const AxisValue& to)
{
    const AxisValue delta = to - from;
    return makeRange(rangeStart(range) + delta, rangeEnd(range) + delta);
}

} // namespace

LogViewInput::LogViewInput(LogViewImpl& view, LogTracePanel& panel)
    : m_view(view), m_panel(panel), m_ticks(&quor::TickSource::system())
{
    for (const wxEventTypeTag<wxMouseEvent>* type : kInputMouseEvents)
        m_panel.Bind(*type, &LogViewInput::onMouse, this);
    m_panel.Bind(wxEVT_MOUSEWHEEL, &LogViewInput::onWheel, this);
    m_panel.Bind(wxEVT_KEY_DOWN, &LogViewInput::onKeyDown, this);
    m_panel.Bind(wxEVT_KEY_UP, &LogViewInput::onKeyUp, this);
    m_panel.Bind(wxEVT_CONTEXT_MENU, &LogViewInput::onContextMenu, this);
    m_panel.Bind(gw::EVT_DRAG_OVER, &LogViewInput::onDragOver, this);
    m_panel.Bind(gw::EVT_DRAG_DROP, &LogViewInput::onDrop, this);
    m_panel.Bind(gw::EVT_DRAG_LEAVE, &LogViewInput::onDragLeave, this);
    // Keys pressed on the zoom bar act as on the panel.
    if (gw::ZoomScrollBar2* bar = m_view.zoomBar()) {
        bar->Bind(wxEVT_KEY_DOWN, &LogViewInput::onKeyDown, this);
        bar->Bind(wxEVT_KEY_UP, &LogViewInput::onKeyUp, this);
    }
}

LogViewInput::~LogViewInput()
{
    stopAutoScroll();
    for (const wxEventTypeTag<wxMouseEvent>* type : kInputMouseEvents)
        m_panel.Unbind(*type, &LogViewInput::onMouse, this);
    m_panel.Unbind(wxEVT_MOUSEWHEEL, &LogViewInput::onWheel, this);
    m_panel.Unbind(wxEVT_KEY_DOWN, &LogViewInput::onKeyDown, this);
    m_panel.Unbind(wxEVT_KEY_UP, &LogViewInput::onKeyUp, this);
    m_panel.Unbind(wxEVT_CONTEXT_MENU, &LogViewInput::onContextMenu, this);
    m_panel.Unbind(gw::EVT_DRAG_OVER, &LogViewInput::onDragOver, this);
    m_panel.Unbind(gw::EVT_DRAG_DROP, &LogViewInput::onDrop, this);
    m_panel.Unbind(gw::EVT_DRAG_LEAVE, &LogViewInput::onDragLeave, this);
    if (gw::ZoomScrollBar2* bar = m_view.zoomBar()) {
        bar->Unbind(wxEVT_KEY_DOWN, &LogViewInput::onKeyDown, this);
        bar->Unbind(wxEVT_KEY_UP, &LogViewInput::onKeyUp, this);
    }
}

void LogViewInput::setShape(wxStockCursor shape)
{
    if (shape == m_shape)
        return;
    m_shape = shape;
    m_panel.SetCursor(shape == wxCURSOR_NONE ? wxNullCursor : wxCursor(shape));
}

// ---------------------------------------------------------------------------------------------------------------
// Mouse

void LogViewInput::onMouse(wxMouseEvent& event)
{
    event.Skip();
    gw::callAtBoundary([&] {
        const wxPoint point = event.GetPosition();
        const wxEventType type = event.GetEventType();
        const bool leftPress = type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK;
        // The mouse cursor is set once, when the handling ends.
        wxStockCursor shape = m_shape;
        auto applyShape = quor::onScopeExit([&] { setShape(shape); });

        // A layer being aligned takes every left press: the offset follows the drag.
        LogContext* context = m_view.context();
        if (type == wxEVT_LEFT_DOWN && context && context->layers().offsetLayer()) {
            startOffsetDrag(point);
            return;
        }
        if (rightButton(event, shape))
            return;
        if (viewBoxHover(event, shape))
            return;
        if (leftPress && m_viewBoxEdge >= 0 && m_view.options().showViewBox) {
            m_splitter = -1;
            gw::BeginDrag(this, wxMOUSE_BTN_LEFT, m_panel.ClientToScreen(point));
            return;
        }

        stopAutoScroll();
        legendHover(event);
        if (type == wxEVT_ENTER_WINDOW)
            shape = wxCURSOR_NONE;
        if (type == wxEVT_LEAVE_WINDOW || type == wxEVT_ENTER_WINDOW)
            return;

        const int splitter = m_panel.splitterIndexAt(point);
        if (splitter >= 0 && (type == wxEVT_LEFT_DOWN || !event.ButtonIsDown(wxMOUSE_BTN_ANY))) {
            shape = wxCURSOR_SIZENS;
            if (type == wxEVT_LEFT_DOWN) {
                m_splitter = splitter;
                gw::BeginDrag(this, wxMOUSE_BTN_LEFT, m_panel.ClientToScreen(point));
            }
            return;
        }
        plotPress(event, shape);
    });
}

bool LogViewInput::rightButton(wxMouseEvent& event, wxStockCursor& shape)
{
    const wxEventType type = event.GetEventType();
    const wxPoint point = event.GetPosition();
    if (type == wxEVT_RIGHT_DOWN) {
        m_rightDown = true;
        m_rightDragStarted = false;
        m_pressPoint = point;
        m_rightLane = m_panel.laneAt(point);
        shape = wxCURSOR_NONE;
        return true;
    }
    if (type == wxEVT_RIGHT_UP) {
        // A plain right click: the context menu GTK sent on the press goes to the view now.
        if (!m_rightDragStarted && m_heldMenu) {
            std::unique_ptr<wxContextMenuEvent> menu = std::move(m_heldMenu);
            menu->SetEventObject(&m_panel);
            if (wxWindow* parent = m_panel.GetParent())
                parent->GetEventHandler()->ProcessEvent(*menu);
        }
        endRightButton();
        return true;
    }
    if (!m_rightDown)
        return false;
    if (!event.RightIsDown()) {
        // The release went elsewhere: the press is over.
        endRightButton();
        return false;
    }
    if (type == wxEVT_MOTION && !m_rightDragStarted &&
        std::abs(point.x - m_pressPoint.x) + std::abs(point.y - m_pressPoint.y) >= kGrabPixels) {
        m_rightDragStarted = true;
        m_heldMenu.reset();
        gw::BeginDrag(this, wxMOUSE_BTN_RIGHT, m_panel.ClientToScreen(m_pressPoint));
    }
    return true;
}

void LogViewInput::endRightButton()
{
    m_rightDown = false;
    m_rightDragStarted = false;
    m_heldMenu.reset();
}

bool LogViewInput::viewBoxEdges(int& left, int& right)
{
    int start = 0;
    int end = 0;
    if (!m_view.options().showViewBox || !m_view.viewBoxColumns(m_panel.plotWidth(), start, end) || end <= start)
        return false;
    left = m_panel.margin() + start;
    right = m_panel.margin() + end;
    return true;
}

bool LogViewInput::viewBoxHover(const wxMouseEvent& event, wxStockCursor& shape)
{
    if (event.GetEventType() != wxEVT_MOTION || event.ButtonIsDown(wxMOUSE_BTN_ANY))
        return false;
    int left = 0;
    int right = 0;
    const int x = event.GetPosition().x;
    if (viewBoxEdges(left, right)) {
        // The left edge's band stops short of the right one's, so that a narrow box keeps both edges.
        if (x >= left - kGrabPixels && x <= std::min(left + kGrabPixels, right - kGrabPixels - 1))
            m_viewBoxEdge = 0;
        else if (x >= right - kGrabPixels && x <= right + kGrabPixels)
            m_viewBoxEdge = 1;
        else
            m_viewBoxEdge = -1;
    } else {
        m_viewBoxEdge = -1;
    }
    shape = m_viewBoxEdge >= 0 ? wxCURSOR_SIZEWE : wxCURSOR_NONE;
    return m_viewBoxEdge >= 0;
}

void LogViewInput::legendHover(const wxMouseEvent& event)
{
    m_hoveredChannel.clear();
    for (size_t i = 0; i < m_panel.laneCount(); ++i) {
        if (LogLane* lane = m_panel.lane(i)) {
            if (LogLegendEntry* entry = lane->updateLegendHover(event))
                m_hoveredChannel = entry->channelName;
        }
    }
}

void LogViewInput::startOffsetDrag(const wxPoint& point)
{
    Layer* layer = m_view.context()->layers().offsetLayer();
    m_grabOffset = 0;
    m_edgeMode = kNewSelection;
    cursorAndSelection(point, false);
    m_last = LogViewImpl::positionOf(m_view.cursor());
    m_offsetRange = m_view.currentViewRange();
    m_offsetStart = layer->offset();
    m_offsetDrag = true;
    m_splitter = -1;
    m_panel.SetFocus();
    gw::BeginDrag(this, wxMOUSE_BTN_LEFT, m_panel.ClientToScreen(point));
}

void LogViewInput::plotPress(wxMouseEvent& event, wxStockCursor& shape)
{
    const wxEventType type = event.GetEventType();
    const wxPoint point = event.GetPosition();
    m_edgeMode = kNewSelection;
    const int x = point.x - m_panel.margin();
    const AxisValue here = m_view.valueAtPixel(x);
    const AxisValue before = m_view.valueAtPixel(x - kGrabPixels);
    const AxisValue after = m_view.valueAtPixel(x + kGrabPixels);
    const AxisValue cursor = LogViewImpl::positionOf(m_view.cursor());
    const auto near = [&](const AxisValue& v) { return v.kind() == here.kind() && before <= v && v <= after; };

    m_anchor = cursor;
    const bool grabbed = near(cursor);
    const RangeVariant selection = m_view.currentSelection();
    if (kindOf(selection) == here.kind() && !isEmpty(selection)) {
        if (near(rangeStart(selection))) {
            m_edgeMode = kDragStart;
            m_anchor = rangeEnd(selection);
        } else if (near(rangeEnd(selection))) {
            m_edgeMode = kDragEnd;
            m_anchor = rangeStart(selection);
        } else if (contains(selection, here)) {
            m_edgeMode = kMoveSelection;
        }
    }
    const bool ctrl = event.ControlDown();
    const bool armed = m_edgeMode == kMoveSelection ? ctrl : m_edgeMode >= 0;
    const bool overLegend = !m_hoveredChannel.empty();
    if (!overLegend && !ctrl)
        shape = grabbed || armed ? wxCURSOR_IBEAM : wxCURSOR_ARROW;
    if (overLegend)
        shape = wxCURSOR_ARROW;

    if (type != wxEVT_LEFT_DOWN && type != wxEVT_LEFT_DCLICK)
        return;
    if (overLegend) {
        // A click on a legend entry selects its channel and asks the view for the legend's menu.
        LogContext* context = m_view.context();
        if (context)
            context->selectChannel(m_hoveredChannel);
        wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, m_panel.GetId(), m_panel.ClientToScreen(point));
        menu.SetEventObject(&m_panel);
        if (wxWindow* parent = m_panel.GetParent())
            parent->GetEventHandler()->ProcessEvent(menu);
        shape = wxCURSOR_ARROW;
        return;
    }
    if (m_panel.laneAt(point) == nullptr)
        return;
    m_panel.SetFocus();
    m_dragSelection = selection;
    if (type == wxEVT_LEFT_DCLICK || (!event.ShiftDown() && !armed)) {
        if (m_edgeMode == kMoveSelection)
            m_edgeMode = kNewSelection;
        m_view.clearSelection();
        m_dragSelection = TimeRange{};
    }
    m_grabbed = grabbed;
    m_grabOffset = grabbed ? x - int(std::lround(m_view.cursorPixel(m_view.cursor()))) : 0;
    m_splitter = -1;
    cursorAndSelection(point, event.ShiftDown());
    gw::BeginDrag(this, wxMOUSE_BTN_LEFT, m_panel.ClientToScreen(point));
}

void LogViewInput::cursorAndSelection(const wxPoint& client, bool extend)
{
    const int x = client.x - m_panel.margin() - m_grabOffset;
    m_view.moveCursorTo(m_view.valueAtPixel(x));
    m_lastPoint = client;
    const AxisValue cursor = LogViewImpl::positionOf(m_view.cursor());
    RangeVariant selection = m_dragSelection;
    const bool selectionOfCursor = kindOf(selection) == cursor.kind() && !isEmpty(selection);
    if (extend) {
        const int width = m_panel.GetClientSize().x;
        const int margin = m_panel.margin();
        setAutoScrollSpeed(client.x < margin ? client.x - margin : client.x > width ? client.x - width : 0);
        if (m_edgeMode == kDragStart || m_edgeMode == kDragEnd) {
            // The dragged edge follows the cursor; past the fixed one it becomes the other edge.
            selection = makeRange(m_anchor, cursor);
            if (cursor < m_anchor)
                m_edgeMode = kDragStart;
            else if (m_anchor < cursor)
                m_edgeMode = kDragEnd;
        } else if (m_edgeMode == kMoveSelection && inputMouseState().ControlDown() && selectionOfCursor &&
                   m_last.kind() == cursor.kind()) {
            selection = shiftedRange(selection, m_last, cursor);
        } else if (m_anchor.kind() == cursor.kind()) {
            selection = makeRange(m_anchor, cursor);
        }
    } else if (m_edgeMode == kNewSelection) {
        selection = makeRange(cursor, cursor);
    }
    storeSelection(selection);
    m_last = cursor;
    if (extend)
        m_panel.Update();
}

void LogViewInput::storeSelection(const RangeVariant& selection)
{
    m_dragSelection = selection;
    LogContext* context = m_view.context();
    if (!context)
        return;
    // An empty selection is stored as "no selection".
    if (isEmpty(selection))
        context->setSelection(TimeRange{0, 0});
    else
        context->setSelection(selection);
}

void LogViewInput::applySelection(const AxisValue& a, const AxisValue& b)
{
    if (a.kind() != b.kind())
        return;
    storeSelection(makeRange(a, b));
}

// ---------------------------------------------------------------------------------------------------------------
// Auto-scroll

void LogViewInput::setAutoScrollSpeed(int speed)
{
    if (speed == 0) {
        stopAutoScroll();
        return;
    }
    if (m_scrollSpeed == 0) {
        m_scrollStart = m_ticks->tickMs();
        m_scrollLast = 0;
    }
    m_scrollSpeed = speed;
    if (!m_animTimer) {
        m_animTimer = gw::AnimTimer::instance();
        if (m_animTimer)
            m_scrollConnection =
                m_animTimer->connect(&m_panel, [this] { gw::callAtBoundary([this] { autoScrollTick(); }); });
    }
}

void LogViewInput::stopAutoScroll()
{
    m_scrollSpeed = 0;
    m_scrollConnection.disconnect();
    m_animTimer.reset();
}

void LogViewInput::autoScrollTick()
{
    if (m_scrollSpeed == 0)
        return;
    const uint32_t t = m_ticks->tickMs() - m_scrollStart;
    if (t > kAutoScrollDelayMs) {
        const uint32_t elapsed = std::min(kAutoScrollMaxStepMs, t >= m_scrollLast ? t - m_scrollLast : 0);
        m_view.pan(double(elapsed) / 100.0 * double(m_scrollSpeed));
        cursorAndSelection(m_lastPoint, true);
    }
    m_scrollLast = t;
}

// ---------------------------------------------------------------------------------------------------------------
// Drags

void LogViewInput::onDragStart(const gw::DragInfo& info)
{
    if (m_offsetDrag || m_viewBoxEdge >= 0)
        return;
    if (m_splitter >= 0) {
        const LogLane* lower = m_panel.lane(size_t(m_splitter) + 1);
        m_splitterGrab = lower ? m_panel.ScreenToClient(info.startPosition).y - lower->laneRect().y : 0;
        return;
    }
    if (info.button == wxMOUSE_BTN_RIGHT) {
        m_panning = true;
        m_panStart = m_view.currentViewRange();
        LogLane* lane = m_rightLane.get();
        gw::ZoomScrollBar* slider = lane ? lane->slider() : nullptr;
        m_rightSliderStart = slider ? slider->position() : 0;
    }
}

void LogViewInput::onDragMove(const gw::DragInfo& info)
{
    gw::callAtBoundary([&] {
        const wxPoint client = m_panel.ScreenToClient(info.position);
        if (m_panning) {
            pan(info);
            return;
        }
        if (m_offsetDrag) {
            dragLayerOffset(client, info);
            return;
        }
        if (m_viewBoxEdge >= 0) {
            dragViewBoxEdge(client);
            return;
        }
        if (m_splitter >= 0) {
            dragSplitter(client);
            return;
        }
        const wxMouseState state = inputMouseState();
        const bool extend = m_grabbed || state.MiddleIsDown() || state.ShiftDown() || m_edgeMode >= 0;
        cursorAndSelection(client, extend);
    });
}

void LogViewInput::pan(const gw::DragInfo& info)
{
    const double pixels = double(info.startPosition.x - info.position.x);
    const double width = double(m_view.rulerWidth());
    const AxisValue shift = lerp(m_panStart, pixels / width) - rangeStart(m_panStart);
    const AxisValue span = rangeEnd(m_panStart) - rangeStart(m_panStart);
    m_view.setViewRange(m_view.clampRange(rangeStart(m_panStart) + shift, span));
    // Up and down move the pressed lane's values.
    LogLane* lane = m_rightLane.get();
    gw::ZoomScrollBar* slider = lane ? lane->slider() : nullptr;
    const int length = slider ? slider->trackLength() : 0;
    if (length > 0) {
        const double shiftY = double(info.startPosition.y - info.position.y) / (double(length) / slider->zoom());
        slider->setPosition(std::clamp(m_rightSliderStart + shiftY, 0.0, 1.0));
    }
}

void LogViewInput::dragLayerOffset(const wxPoint& client, const gw::DragInfo& info)
{
    LogContext* context = m_view.context();
    Layer* layer = context ? context->layers().offsetLayer() : nullptr;
    const int width = m_panel.plotWidth();
    if (layer && width > 0) {
        const double fraction = double(info.startPosition.x - info.position.x) / double(width);
        LayerOffset offset = m_offsetStart;
        if (const TimeRange* time = std::get_if<TimeRange>(&m_offsetRange))
            offset.time += int64_t(std::llround(fraction * double(time->end - time->start)));
        else if (const DistanceRange* distance = std::get_if<DistanceRange>(&m_offsetRange))
            offset.distance += fraction * (distance->end - distance->start);
        if (!(offset == layer->offset()))
            layer->setOffset(offset);
    }
    m_grabOffset = 0;
    cursorAndSelection(client, false);
}

void LogViewInput::dragViewBoxEdge(const wxPoint& client)
{
    int left = 0;
    int right = 0;
    LogContext* context = m_view.context();
    if (!context || !viewBoxEdges(left, right))
        return;
    const RangeVariant shared = context->viewRange(m_view.plotMode());
    const int margin = m_panel.margin();
    RangeVariant range;
    if (m_viewBoxEdge == 1)
        range = makeRange(rangeStart(shared), m_view.valueAtPixel(std::max(client.x, left + 1) - margin));
    else
        range = makeRange(m_view.valueAtPixel(std::min(client.x, right - 2) - margin), rangeEnd(shared));
    context->setViewRange(range);
    m_panel.refreshOverlay();
    m_panel.Update();
}

void LogViewInput::dragSplitter(const wxPoint& client)
{
    LogLane* upper = m_panel.lane(size_t(m_splitter));
    LogLane* lower = m_panel.lane(size_t(m_splitter) + 1);
    if (!upper || !lower)
        return;
    const int heights = upper->laneRect().height + lower->laneRect().height;
    if (heights <= 0)
        return;
    const double f = std::clamp(double(client.y - upper->laneRect().y - m_splitterGrab) / double(heights), 0.1, 0.9);
    const double g = upper->layoutProportion() + lower->layoutProportion();
    upper->setLayoutProportion(f * g);
    lower->setLayoutProportion(g - f * g);
    m_panel.layout();
    m_panel.redraw();
    m_view.setModified();
}

void LogViewInput::onDragEnd(bool, const gw::DragInfo& info)
{
    // The release point counts: a pan ends where the button came up.
    if (m_panning)
        onDragMove(info);
    if (info.button == wxMOUSE_BTN_RIGHT)
        endRightButton();
    m_panning = false;
    m_offsetDrag = false;
    m_splitter = -1;
    m_viewBoxEdge = -1;
    m_grabbed = false;
    stopAutoScroll();
}

bool LogViewInput::startsImmediately(const gw::DragInfo&)
{
    // A right drag starts only after the mouse moved; a left press has already moved the cursor and the drag
    // follows the mouse from the first move.
    return true;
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
            // The lane's slider zooms, and the lane follows the slider's signal.
            LogLane* lane = m_panel.laneAt(event.GetPosition());
            gw::ZoomScrollBar* slider = lane ? lane->slider() : nullptr;
            if (slider) {
                const double zoom = (1.0 - x) * slider->zoom();
                if (zoom > 0)
                    slider->setZoom(zoom);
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
        if (event.ControlDown() && m_edgeMode == kMoveSelection)
            setShape(wxCURSOR_SIZEWE);
        else if (event.AltDown())
            setShape(wxCURSOR_ARROW);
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
        case 'z':
        case WXK_NUMPAD_ADD:
            zoomKey(true, event);
            break;
        case '-':
        case 'X':
        case 'x':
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
    const int key = event.GetKeyCode();
    if (key == WXK_CONTROL && m_edgeMode == kMoveSelection)
        setShape(wxCURSOR_NONE);
    else if (key == WXK_ALT)
        setShape(wxCURSOR_ARROW);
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
        m_panel.Update();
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
