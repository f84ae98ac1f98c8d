#include "gui/wx/ZoomScrollBar2.h"

#include "core/objects/GuardedPtr.h"
#include "gui/wx/App.h"
#include "gui/wx/BufferedPaintDC.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/DragEventHandler.h"
#include "gui/wx/HandlerBoundary.h"
#include "gui/wx/ScrollTimer.h"

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/cursor.h>
#include <wx/dc.h>
#include <wx/pen.h>

namespace quor::gui::wx {

namespace {

// One back buffer per orientation, shared by every bar; released when the application exits, before the toolkit.
wxBitmap& sharedBuffer(bool vertical)
{
    static wxBitmap s_buffers[2];
    static bool s_releaseConnected = false;
    if (!s_releaseConnected) {
        if (App* app = App::instance()) {
            app->exiting.connect([] {
                s_buffers[0] = wxNullBitmap;
                s_buffers[1] = wxNullBitmap;
            });
            s_releaseConnected = true;
        }
    }
    return s_buffers[vertical ? 1 : 0];
}

double unitInterval(double value)
{
    return value >= 0.0 ? std::min(value, 1.0) : 0.0; // NaN becomes 0 as well
}

} // namespace

ZoomScrollBar2::ZoomScrollBar2(wxWindow* parent, int orientation, long style)
    : Panel(parent, style | wxBORDER_NONE, L"quorpanel"), m_orientation(orientation)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_minimumThumbPixels = ScaleForDpi(this, kMinimumThumbPixels);
    m_handlePixels = ScaleForDpi(this, kHandlePixels);
    m_thumbInset = ScaleForDpi(this, kThumbInset);
    SetMinSize(ScaleSizeForDpi(this, isVertical() ? wxSize(16, 18) : wxSize(18, 16)));

    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        Refresh();
    });
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
                             wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION,
                             wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL})
        Bind(type, &ZoomScrollBar2::onMouse, this);
}

ZoomScrollBar2::~ZoomScrollBar2()
{
    stopScrollTimer();
}

bool ZoomScrollBar2::isVertical() const
{
    return m_orientation == wxVERTICAL;
}

int ZoomScrollBar2::along(const wxPoint& point) const
{
    return isVertical() ? point.y : point.x;
}

int ZoomScrollBar2::along(const wxSize& size) const
{
    return isVertical() ? size.y : size.x;
}

bool ZoomScrollBar2::setValues(int64_t position, int64_t length, int64_t total)
{
    length = clampLength(length);
    if (position == m_position && length == m_length && total == m_total)
        return false;
    m_position = position;
    m_length = length;
    m_total = total;
    Refresh();
    return true;
}

bool ZoomScrollBar2::setValuesAndNotify(int64_t position, int64_t length, int64_t total)
{
    if (!setValues(position, length, total))
        return false;
    changed.emit(m_position, m_length, m_total);
    return true;
}

bool ZoomScrollBar2::setPosition(int64_t position)
{
    return setValuesAndNotify(position, m_length, m_total);
}

bool ZoomScrollBar2::scrollBy(int pixels)
{
    int64_t position = m_position + unitsForPixels(pixels);
    if (position > m_total - m_length)
        position = m_total - m_length;
    if (position < 0)
        position = 0;
    return setPosition(position);
}

int64_t ZoomScrollBar2::unitsForPixels(int pixels) const
{
    const int width = GetClientSize().x;
    if (width <= 0)
        return 0;
    return (m_total - m_length) * pixels / width;
}

void ZoomScrollBar2::setZoom(double zoom, double offset, int64_t total)
{
    zoom = unitInterval(zoom);
    offset = unitInterval(offset);
    int64_t length = static_cast<int64_t>(zoom * static_cast<double>(total));
    if (length > total)
        length = total;
    if (length < 1)
        length = 1;
    length = clampLength(length);
    int64_t position = static_cast<int64_t>(static_cast<double>(total - length) * offset);
    if (position > total - length)
        position = total - length;
    if (position < 0)
        position = 0;
    setValuesAndNotify(position, length, total);
}

void ZoomScrollBar2::setZoom(double zoom, double offset)
{
    setZoom(zoom, offset, m_total);
}

double ZoomScrollBar2::zoom() const
{
    return m_total == 0 ? 1.0 : static_cast<double>(m_length) / static_cast<double>(m_total);
}

double ZoomScrollBar2::offset() const
{
    return m_total == m_length ? 0.0 : static_cast<double>(m_position) / static_cast<double>(m_total - m_length);
}

void ZoomScrollBar2::setLengthLimits(int64_t minimum, int64_t maximum)
{
    m_minimumLength = minimum;
    m_maximumLength = maximum;
}

int64_t ZoomScrollBar2::clampLength(int64_t length) const
{
    if (m_minimumLength >= 0 && m_minimumLength > length)
        length = m_minimumLength;
    if (m_maximumLength >= 0 && m_maximumLength < length)
        length = m_maximumLength;
    return length;
}

wxRect ZoomScrollBar2::thumbRect() const
{
    const wxSize client = GetClientSize();
    const int64_t barLength = along(client);
    int64_t start = 0;
    int64_t extent = barLength;
    if (m_total != 0) {
        const int64_t room = barLength - m_minimumThumbPixels;
        start = room * m_position / m_total;
        extent = m_minimumThumbPixels + room * m_length / m_total;
    }
    wxRect rect =
        isVertical() ? wxRect(0, int(start), client.x, int(extent)) : wxRect(int(start), 0, int(extent), client.y);
    return isVertical() ? rect.Inflate(-1, 0) : rect.Inflate(0, -1);
}

wxRect ZoomScrollBar2::startHandleRect() const
{
    wxRect rect = thumbRect();
    if (isVertical())
        rect.height = m_handlePixels;
    else
        rect.width = m_handlePixels;
    return rect;
}

wxRect ZoomScrollBar2::endHandleRect() const
{
    wxRect rect = thumbRect();
    if (isVertical()) {
        rect.y = rect.GetBottom() + 1 - m_handlePixels;
        rect.height = m_handlePixels;
    } else {
        rect.x = rect.GetRight() + 1 - m_handlePixels;
        rect.width = m_handlePixels;
    }
    return rect;
}

wxRect ZoomScrollBar2::bodyRect() const
{
    wxRect rect = thumbRect();
    if (isVertical()) {
        rect.y += m_handlePixels;
        rect.height -= 2 * m_handlePixels;
    } else {
        rect.x += m_handlePixels;
        rect.width -= 2 * m_handlePixels;
    }
    return rect;
}

ZoomScrollBar2::Zone ZoomScrollBar2::hitTest(const wxPoint& point) const
{
    if (!thumbRect().Contains(point))
        return kTrack;
    if (startHandleRect().Contains(point))
        return kStartHandle;
    if (endHandleRect().Contains(point))
        return kEndHandle;
    return kThumb;
}

void ZoomScrollBar2::paintBar(wxDC& dc)
{
    const wxRect client(GetClientAreaOrigin(), GetClientSize());
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(m_colours.background));
    dc.DrawRectangle(client);

    const bool dragged = DragEventHandler::instance().isDragging(this);
    for (Zone zone : {kThumb, kStartHandle, kEndHandle}) {
        wxRect rect = zone == kThumb ? bodyRect() : zone == kStartHandle ? startHandleRect() : endHandleRect();
        if (isVertical())
            rect.Inflate(-m_thumbInset, 0);
        else
            rect.Inflate(0, -m_thumbInset);
        if (rect.width <= 0 || rect.height <= 0)
            continue;
        wxColour colour = m_colours.thumb;
        if (zone == m_hoverZone)
            colour = dragged ? m_colours.thumbDragged : m_mouseInside ? m_colours.thumbHover : m_colours.thumb;
        dc.SetBrush(wxBrush(colour));
        dc.DrawRectangle(rect);
    }

    if (m_handlePixels > 2) {
        const wxRect t = thumbRect();
        dc.SetPen(wxPen(m_colours.background, 1));
        if (isVertical()) {
            dc.DrawLine(t.x, t.y + m_handlePixels, t.x + t.width, t.y + m_handlePixels);
            dc.DrawLine(t.x, t.y + t.height - m_handlePixels - 1, t.x + t.width, t.y + t.height - m_handlePixels - 1);
        } else {
            dc.DrawLine(t.x + m_handlePixels, t.y, t.x + m_handlePixels, t.y + t.height);
            dc.DrawLine(t.x + t.width - m_handlePixels - 1, t.y, t.x + t.width - m_handlePixels - 1, t.y + t.height);
        }
    }
}

void ZoomScrollBar2::onEraseBackground(wxEraseEvent& /*event*/)
{
}

void ZoomScrollBar2::onPaint(wxPaintEvent& /*event*/)
{
    BufferedPaintDC dc(sharedBuffer(isVertical()), this);
    callAtBoundary([&] { paintBar(dc); });
}

void ZoomScrollBar2::startScrollTimer()
{
    if (!m_scrollTimer) {
        m_scrollTimer = std::make_unique<ScrollTimer>([bar = GuardedPtr<ZoomScrollBar2>(this)] {
            if (ZoomScrollBar2* alive = bar.get())
                alive->scrollBy(alive->m_scrollStep);
        });
    }
    m_scrollTimer->Start(ScrollTimer::kRepeatMs);
}

void ZoomScrollBar2::stopScrollTimer()
{
    if (!m_scrollTimer)
        return;
    m_scrollTimer->Stop();
    m_scrollTimer.reset();
}

void ZoomScrollBar2::trackPress(const wxPoint& point)
{
    GuardedPtr<ZoomScrollBar2> self(this);
    m_scrollStep = along(point) < along(thumbRect().GetPosition()) ? -kTrackStep : kTrackStep;
    scrollBy(m_scrollStep);
    if (self)
        startScrollTimer();
}

void ZoomScrollBar2::onMouse(wxMouseEvent& event)
{
    // The owner sees every mouse event as well, unless a slot destroyed the bar: then the toolkit must not look
    // for further handlers of this window.
    event.Skip();
    GuardedPtr<ZoomScrollBar2> self(this);
    callAtBoundary([&] { handleMouse(event); });
    if (!self)
        event.Skip(false);
}

void ZoomScrollBar2::handleMouse(wxMouseEvent& event)
{
    GuardedPtr<ZoomScrollBar2> self(this);
    const wxPoint point = event.GetPosition();
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOTION) {
        const Zone zone = hitTest(point);
        if (zone != m_hoverZone) {
            m_hoverZone = zone;
            Refresh();
        }
        switch (zone) {
        case kThumb:
            SetCursor(wxCursor(wxCURSOR_HAND));
            break;
        case kStartHandle:
        case kEndHandle:
            SetCursor(wxCursor(isVertical() ? wxCURSOR_SIZENS : wxCURSOR_SIZEWE));
            break;
        default:
            SetCursor(wxNullCursor);
            break;
        }
    } else if (type == wxEVT_LEFT_DOWN) {
        m_hoverZone = hitTest(point);
        if (m_hoverZone == kTrack) {
            trackPress(point);
        } else {
            m_dragStartPosition = m_position;
            m_dragStartEnd = m_position + m_length;
            BeginDrag(this, event.GetButton(), ClientToScreen(point), nullptr);
        }
    } else if (type == wxEVT_LEFT_DCLICK) {
        doubleClicked.emit(point);
        if (!self)
            return;
        m_hoverZone = hitTest(point);
        if (m_hoverZone == kThumb)
            thumbDoubleClicked.emit(point);
        else if (m_hoverZone == kTrack)
            trackPress(point);
    }
    if (!self)
        return;

    if (type == wxEVT_LEFT_UP) {
        stopScrollTimer();
    } else if (type == wxEVT_ENTER_WINDOW) {
        m_mouseInside = true;
        Refresh();
    } else if (type == wxEVT_LEAVE_WINDOW) {
        stopScrollTimer();
        m_mouseInside = false;
        Refresh();
    }
}

bool ZoomScrollBar2::startsImmediately(const DragInfo& /*info*/)
{
    return true;
}

void ZoomScrollBar2::onDragEnd(bool /*notDropped*/, const DragInfo& /*info*/)
{
    Refresh();
}

void ZoomScrollBar2::onDragMove(const DragInfo& info)
{
    dragTo(info.position, info.startPosition);
}

void ZoomScrollBar2::dragTo(const wxPoint& current, const wxPoint& start)
{
    const int64_t moved = along(current) - along(start);
    const int64_t room = int64_t(along(GetClientSize())) - m_minimumThumbPixels;
    // A bar no longer than the smallest thumb has no room to move the thumb in.
    if (room <= 0)
        return;

    Signal<int64_t, int64_t, int64_t>* zoneSignal = nullptr;
    switch (m_hoverZone) {
    case kThumb: {
        const int64_t p = std::max<int64_t>(m_dragStartPosition + m_total * moved / room, 0);
        m_position = p + m_length < m_total ? p : m_total - m_length;
        zoneSignal = &thumbDragged;
        break;
    }
    case kStartHandle: {
        int64_t p = std::max<int64_t>(m_dragStartPosition + moved * m_total / room, 0);
        if (p >= m_dragStartEnd)
            p = m_dragStartEnd - 1;
        m_position = p;
        m_length = clampLength(m_dragStartEnd - p);
        zoneSignal = &startHandleDragged;
        break;
    }
    case kEndHandle: {
        int64_t e = std::min(m_dragStartEnd + m_total * moved / room, m_total);
        if (e <= m_dragStartPosition)
            e = m_dragStartPosition + 1;
        m_length = clampLength(e - m_dragStartPosition);
        zoneSignal = &endHandleDragged;
        break;
    }
    default:
        return;
    }

    GuardedPtr<ZoomScrollBar2> self(this);
    changed.emit(m_position, m_length, m_total);
    if (!self)
        return;
    zoneSignal->emit(m_position, m_length, m_total);
    if (!self)
        return;
    Refresh();
    Update();
}

} // namespace quor::gui::wx
