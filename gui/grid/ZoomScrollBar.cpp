#include "gui/grid/ZoomScrollBar.h"

#include "core/objects/GuardedPtr.h"
#include "gui/wx/App.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/DragEventHandler.h"
#include "gui/wx/HandlerBoundary.h"

#include <algorithm>
#include <cmath>

#include <wx/brush.h>
#include <wx/cursor.h>
#include <wx/dcmemory.h>
#include <wx/pen.h>

namespace quor::gui::wx {

namespace zoom_bar_detail {

RefCountedGuardedPtr<ZoomScrollBarTimer>& sharedTimerSlot()
{
    static RefCountedGuardedPtr<ZoomScrollBarTimer> s_timer;
    return s_timer;
}

} // namespace zoom_bar_detail

// ---- bar ----

ZoomScrollBar::ZoomScrollBar(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, L"panel")
{
    m_minThumbLength = ScaleForDpi(this, kMinThumbPixels);
    m_handleLength = ScaleForDpi(this, kHandlePixels);
    m_partInset = ScaleForDpi(this, kPartInset);
    m_canvas.attach(this, CanvasDraw::of<ZoomScrollBar, &ZoomScrollBar::drawLayer>(this));
    SetMinSize(ScaleSizeForDpi(this, wxSize(16, 18)));
    m_canvas.invalidateAll();
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
                             wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION,
                             wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL})
        Bind(type, &ZoomScrollBar::onMouse, this);
}

ZoomScrollBar::~ZoomScrollBar()
{
    // The shared timer would otherwise tick for a dead bar until its next operation.
    stopStepping();
}

void ZoomScrollBar::setOrientation(int orientation)
{
    m_orientation = orientation == wxHORIZONTAL ? wxHORIZONTAL : wxVERTICAL;
    SetMinSize(ScaleSizeForDpi(this, isVertical() ? wxSize(16, 18) : wxSize(18, 16)));
    m_canvas.invalidateAll();
}

double ZoomScrollBar::clampZoom(double zoom)
{
    return zoom > 1.0 ? 1.0 : std::max(kMinZoom, zoom);
}

double ZoomScrollBar::clamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

void ZoomScrollBar::store(double zoom, double position)
{
    m_zoom = zoom;
    m_position = position;
    GuardedPtr<ZoomScrollBar> self(this);
    rangeChanged.emit(m_zoom, m_position);
    if (self)
        m_canvas.invalidateAll();
}

void ZoomScrollBar::setZoom(double zoom)
{
    if (std::isnan(zoom))
        return;
    zoom = clampZoom(zoom);
    if (zoom != m_zoom)
        store(zoom, m_position);
}

void ZoomScrollBar::setPosition(double position)
{
    if (std::isnan(position))
        return;
    position = clamp01(position);
    if (position != m_position)
        store(m_zoom, position);
}

void ZoomScrollBar::setRange(double zoom, double position)
{
    if (std::isnan(zoom) || std::isnan(position))
        return;
    zoom = clampZoom(zoom);
    position = clamp01(position);
    if (zoom != m_zoom || position != m_position)
        store(zoom, position);
}

void ZoomScrollBar::setColours(const ScrollBarColours& colours)
{
    m_colours = colours;
    m_canvas.invalidateAll();
}

void ZoomScrollBar::scrollBy(int pixels)
{
    const int free = freeTrackLength();
    if (free <= 0)
        return;
    setPosition(m_position + static_cast<double>(pixels) / free);
}

void ZoomScrollBar::scrollStep()
{
    scrollBy(m_step);
}

int ZoomScrollBar::trackLength() const
{
    return along(GetClientSize());
}

wxRect ZoomScrollBar::thumbRect() const
{
    const int track = trackLength();
    const double length =
        std::trunc((track - m_minThumbLength) * (m_zoom - m_minZoom) / (1.0 - m_minZoom) + m_minThumbLength);
    const int thumb = static_cast<int>(length);
    const int start = static_cast<int>(std::floor((track - thumb) * m_position + 0.5));
    const wxSize client = GetClientSize();
    return isVertical() ? wxRect(0, start, client.x, thumb) : wxRect(start, 0, thumb, client.y);
}

wxRect ZoomScrollBar::handleRect(const wxRect& thumb, bool end) const
{
    wxRect rect = thumb;
    if (isVertical()) {
        if (end)
            rect.y = thumb.y + thumb.height - m_handleLength;
        rect.height = m_handleLength;
    } else {
        if (end)
            rect.x = thumb.x + thumb.width - m_handleLength;
        rect.width = m_handleLength;
    }
    return rect;
}

wxRect ZoomScrollBar::partRect(int part) const
{
    const wxRect thumb = thumbRect();
    switch (part) {
    case kBody: {
        wxRect rect = thumb;
        if (isVertical()) {
            rect.y += m_handleLength;
            rect.height -= 2 * m_handleLength;
        } else {
            rect.x += m_handleLength;
            rect.width -= 2 * m_handleLength;
        }
        return rect;
    }
    case kStartHandle:
        return handleRect(thumb, false);
    case kEndHandle:
        return handleRect(thumb, true);
    default:
        return wxRect(GetClientSize());
    }
}

ZoomScrollBar::Part ZoomScrollBar::hitTest(const wxPoint& point) const
{
    const wxRect thumb = thumbRect();
    if (!thumb.Contains(point))
        return kTrack;
    if (handleRect(thumb, false).Contains(point))
        return kStartHandle;
    if (handleRect(thumb, true).Contains(point))
        return kEndHandle;
    return kBody;
}

int ZoomScrollBar::freeTrackLength() const
{
    return std::max(0, trackLength() - along(thumbRect().GetSize()));
}

void ZoomScrollBar::paintBar(wxDC& dc)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(m_colours.background));
    dc.DrawRectangle(wxRect(GetClientAreaOrigin(), GetClientSize()));

    const bool dragged = DragEventHandler::instance().isDragging(this);
    for (int part : {kBody, kStartHandle, kEndHandle}) {
        wxRect rect = partRect(part);
        if (isVertical())
            rect.Deflate(m_partInset, 0);
        else
            rect.Deflate(0, m_partInset);
        if (rect.width <= 0 || rect.height <= 0)
            continue;
        wxColour colour = m_colours.thumb;
        if (part == m_hoverPart)
            colour = dragged ? m_colours.thumbDragged : m_mouseInside ? m_colours.thumbHover : m_colours.thumb;
        dc.SetBrush(wxBrush(colour));
        dc.DrawRectangle(rect);
    }

    if (m_handleLength > 2) {
        const wxRect t = thumbRect();
        dc.SetPen(wxPen(m_colours.background, 1, wxPENSTYLE_SOLID));
        if (isVertical()) {
            const int first = t.y + m_handleLength;
            const int last = t.y + t.height - m_handleLength - 1;
            dc.DrawLine(t.x, first, t.x + t.width, first);
            dc.DrawLine(t.x, last, t.x + t.width, last);
        } else {
            const int first = t.x + m_handleLength;
            const int last = t.x + t.width - m_handleLength - 1;
            dc.DrawLine(first, t.y, first, t.y + t.height);
            dc.DrawLine(last, t.y, last, t.y + t.height);
        }
    }
}

void ZoomScrollBar::drawLayer(wxBitmap& bitmap)
{
    wxMemoryDC dc(bitmap);
    paintBar(dc);
}

void ZoomScrollBar::startStepping(const wxPoint& point)
{
    m_step = along(point) < along(thumbRect().GetPosition()) ? -kTrackStep : kTrackStep;
    GuardedPtr<ZoomScrollBar> self(this);
    scrollBy(m_step);
    if (self)
        ZoomScrollBarTimer::sharedTimerOrNew().add(this);
}

void ZoomScrollBar::stopStepping()
{
    if (ZoomScrollBarTimer* timer = ZoomScrollBarTimer::sharedTimer())
        timer->remove(this);
}

void ZoomScrollBar::onMouse(wxMouseEvent& event)
{
    // The owner sees every mouse event too, unless a slot destroyed the bar: then the toolkit must not look for
    // further handlers of this window.
    event.Skip();
    GuardedPtr<ZoomScrollBar> self(this);
    callAtBoundary([&] { handleMouse(event); });
    if (!self)
        event.Skip(false);
}

void ZoomScrollBar::handleMouse(wxMouseEvent& event)
{
    GuardedPtr<ZoomScrollBar> self(this);
    wxPoint point = event.GetPosition();
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOTION) {
        const Part part = hitTest(point);
        if (part != m_hoverPart) {
            m_hoverPart = part;
            m_canvas.invalidateAll();
        }
        if (part == kBody)
            SetCursor(wxCursor(wxCURSOR_HAND));
        else if (part == kStartHandle || part == kEndHandle)
            SetCursor(wxCursor(isVertical() ? wxCURSOR_SIZENS : wxCURSOR_SIZEWE));
        else
            SetCursor(wxNullCursor);
    } else if (type == wxEVT_LEFT_DOWN) {
        m_canvas.invalidateAll();
        m_hoverPart = hitTest(point);
        if (m_hoverPart != kTrack) {
            m_dragStartThumb = thumbRect();
            BeginDrag(this, event.GetButton(), ClientToScreen(point));
        } else {
            startStepping(point);
        }
    } else if (type == wxEVT_LEFT_DCLICK) {
        m_canvas.invalidateAll();
        doubleClicked.emit(point);
        if (!self)
            return;
        m_hoverPart = hitTest(point);
        if (m_hoverPart == kBody)
            thumbDoubleClicked.emit(point);
        else if (m_hoverPart == kTrack)
            startStepping(point);
    } else if (type == wxEVT_LEFT_UP) {
        stopStepping();
    } else if (type == wxEVT_ENTER_WINDOW) {
        m_mouseInside = true;
        m_canvas.invalidateAll();
    } else if (type == wxEVT_LEAVE_WINDOW) {
        stopStepping();
        m_mouseInside = false;
        m_canvas.invalidateAll();
    }
}

bool ZoomScrollBar::startsImmediately(const DragInfo& /*info*/)
{
    return true;
}

void ZoomScrollBar::onDragEnd(bool /*notDropped*/, const DragInfo& /*info*/)
{
    m_canvas.invalidateAll();
}

void ZoomScrollBar::onDragMove(const DragInfo& info)
{
    const int delta = along(info.position) - along(info.startPosition);
    const int track = trackLength();
    const int oldStart = along(m_dragStartThumb.GetPosition());
    const int oldLength = along(m_dragStartThumb.GetSize());
    int start = oldStart;
    int length = oldLength;
    switch (m_hoverPart) {
    case kBody:
        start = std::max(std::min(oldStart + delta, track - length), 0);
        break;
    case kStartHandle:
        // The end stays where it was.
        length = std::max(m_minThumbLength, oldLength - delta);
        start = oldStart + oldLength - length;
        break;
    case kEndHandle:
        length = std::max(m_minThumbLength, oldLength + delta);
        break;
    default:
        return;
    }

    // The new thumb within the client area.
    const int clippedStart = std::max(start, 0);
    const int clippedLength = std::min(start + length, track) - clippedStart;
    if (clippedLength > 0) {
        const int room = track - m_minThumbLength;
        if (m_hoverPart != kBody && room > 0)
            m_zoom = clampZoom((clippedLength - m_minThumbLength) * (1.0 - m_minZoom) / room + m_minZoom);
        if (clippedLength < track)
            m_position = clamp01(static_cast<double>(clippedStart) / (track - clippedLength));
    }

    GuardedPtr<ZoomScrollBar> self(this);
    rangeChanged.emit(m_zoom, m_position);
    if (!self)
        return;
    m_canvas.invalidateAll();
    Update();
}

// ---- shared repeat timer ----

ZoomScrollBarTimerImpl::ZoomScrollBarTimerImpl(ZoomScrollBarTimer* owner) : ScrollTimer([owner] { owner->tick(); })
{
}

ZoomScrollBarTimer::ZoomScrollBarTimer()
{
    if (App* app = App::instance())
        app->exiting.connect(this, [this] { m_impl.reset(); });
    m_impl = std::make_unique<ZoomScrollBarTimerImpl>(this);
}

ZoomScrollBarTimer::~ZoomScrollBarTimer() = default;

ZoomScrollBarTimer* ZoomScrollBarTimer::sharedTimer()
{
    return zoom_bar_detail::sharedTimerSlot().get();
}

void ZoomScrollBarTimer::setSharedTimer(ZoomScrollBarTimer* timer)
{
    zoom_bar_detail::sharedTimerSlot() = RefCountedGuardedPtr<ZoomScrollBarTimer>(timer);
}

ZoomScrollBarTimer& ZoomScrollBarTimer::sharedTimerOrNew()
{
    if (ZoomScrollBarTimer* timer = sharedTimer())
        return *timer;
    setSharedTimer(new ZoomScrollBarTimer);
    return *sharedTimer();
}

void ZoomScrollBarTimer::dropDead()
{
    std::erase_if(m_bars, [](const GuardedPtr<ZoomScrollBar>& bar) { return !bar; });
}

bool ZoomScrollBarTimer::contains(const ZoomScrollBar* bar) const
{
    return std::any_of(m_bars.begin(), m_bars.end(), [bar](const auto& listed) { return listed.get() == bar; });
}

void ZoomScrollBarTimer::add(ZoomScrollBar* bar)
{
    if (!m_impl)
        return;
    dropDead();
    if (bar && !contains(bar))
        m_bars.emplace_back(bar);
    m_impl->Start(ScrollTimer::kRepeatMs, wxTIMER_CONTINUOUS);
}

void ZoomScrollBarTimer::remove(ZoomScrollBar* bar)
{
    if (!m_impl)
        return;
    std::erase_if(m_bars, [bar](const GuardedPtr<ZoomScrollBar>& listed) { return !listed || listed.get() == bar; });
    if (m_bars.empty())
        m_impl->Stop();
}

void ZoomScrollBarTimer::tick()
{
    if (!m_impl)
        return;
    dropDead();
    if (m_bars.empty()) {
        m_impl->Stop();
        return;
    }
    // A step may destroy bars, change the list (a slot releasing the button) or even release this timer: the pass
    // runs over a copy.
    const std::vector<GuardedPtr<ZoomScrollBar>> bars = m_bars;
    for (const GuardedPtr<ZoomScrollBar>& bar : bars) {
        if (ZoomScrollBar* alive = bar.get())
            alive->scrollStep();
    }
}

bool ZoomScrollBarTimer::isRunning() const
{
    return m_impl && m_impl->IsRunning();
}

} // namespace quor::gui::wx
