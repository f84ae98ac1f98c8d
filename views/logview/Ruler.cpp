#include "views/logview/Ruler.h"

#include <algorithm>
#include <cmath>

#include <wx/cursor.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/graphics.h>
#include <wx/tooltip.h>
#include <wx/utils.h>

#include "core/threads/TickSource.h"
#include "gui/wx/App.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/DragEventHandler.h"
#include "gui/wx/HandlerBoundary.h"
#include "gui/wx/ResourceIndex.h"
#include "logdata/channels/LogFormatting.h"
#include "logdata/source/Marker.h"
#include "units/colour/ColourGroup.h"
#include "units/colour/SmartColour.h"

namespace zel {

namespace {

// Pixels kept free at the top and the bottom of the display while a drag re-centres the pointer.
constexpr int kRulerDragAreaInset = 10;
// How long motion may go on reporting the pointer's place from before a warp: past that the warp is taken as lost
// and the pointer as being where the motion says.
constexpr uint32_t kRulerWarpSettleMs = 200;
// A north-east to south-west double arrow for the drag icon when the resources have none.
constexpr const char* kRulerDragArrowPath = "M9 1h6v6l-2.2-2.2-7.6 7.6L7.4 14.6H1.4V8.6l2.2 2.2 7.6-7.6z";

int64_t rulerDistanceSquared(const wxPoint& a, const wxPoint& b)
{
    const int64_t dx = a.x - b.x;
    const int64_t dy = a.y - b.y;
    return dx * dx + dy * dy;
}

int64_t rulerPowerOfTen(int64_t step)
{
    int64_t power = 1;
    while (power <= step / 10)
        power *= 10;
    return power;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// RulerPointer

RulerPointer::~RulerPointer() = default;

void RulerPointer::hide(wxWindow& window)
{
    window.SetCursor(wxCursor(wxCURSOR_BLANK));
    // The drag captures the mouse for the top window and the pointer is re-centred over other windows: the blank
    // pointer must hold everywhere.
    wxSetCursor(wxCursor(wxCURSOR_BLANK));
}

void RulerPointer::restore(wxWindow& window)
{
    wxSetCursor(wxNullCursor);
    window.SetCursor(wxCursor(wxCURSOR_HAND));
}

bool RulerPointer::canWarp() const
{
    return wxGetDisplayInfo().type == wxDisplayX11;
}

void RulerPointer::warp(wxWindow& window, const wxPoint& screenPoint)
{
    const wxPoint client = window.ScreenToClient(screenPoint);
    window.WarpPointer(client.x, client.y);
}

uint32_t RulerPointer::tickMs() const
{
    return quor::tickMs();
}

wxRect RulerPointer::displayArea(const wxPoint& screenPoint) const
{
    const int index = wxDisplay::GetFromPoint(screenPoint);
    return wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetGeometry();
}

// ---------------------------------------------------------------------------------------------------------------
// RulerBase

RulerBase::RulerBase(wxWindow* parent) : Panel(parent, 0), m_pointer(std::make_unique<RulerPointer>())
{
    SetCursor(wxCursor(wxCURSOR_HAND));
    // The themed icon when the resources hold one (asked only then: a missing icon is logged as an error of the
    // resources), else a drawing of its own.
    if (quor::gui::wx::App* app = quor::gui::wx::App::instance()) {
        const quor::gui::wx::ResourceIndex& resources = app->resourceIndex();
        if (resources.contains("svg", L"arrow-nesw.svg") || resources.contains("png", L"arrow-nesw.png"))
            m_dragIcon = app->iconSource(L"arrow-nesw");
    }
    if (m_dragIcon.isEmpty())
        m_dragIcon = quor::gui::wx::Icon::fromSvgPath(kRulerDragArrowPath);
    m_canvas.attach(this, quor::gui::wx::CanvasDraw::of<RulerBase, &RulerBase::drawCanvas>(this));
    Bind(wxEVT_LEFT_DOWN, &RulerBase::onLeftDown, this);
    Bind(wxEVT_MOTION, &RulerBase::onMotion, this);
    Bind(wxEVT_SIZE, &RulerBase::onSize, this);
    const int textHeight = quor::gui::wx::DefaultTextHeight();
    SetMinSize(wxSize(1, textHeight + textHeight / 6));
}

RulerBase::~RulerBase()
{
    restorePointer();
}

void RulerBase::setMargins(int left, int right)
{
    m_leftMargin = left;
    m_rightMargin = right;
    recompute();
    m_canvas.invalidate();
}

void RulerBase::setRanges(const RangeVariant& fullRange, const RangeVariant& viewRange)
{
    m_fullRange = fullRange;
    m_viewRange = viewRange;
    recompute();
    m_canvas.invalidate();
}

int RulerBase::plotWidth() const
{
    return GetClientSize().GetWidth() - m_leftMargin - m_rightMargin;
}

AxisValue RulerBase::valueAtPixel(int x) const
{
    const int w = plotWidth();
    const double fraction = w < 2 ? 0.0 : static_cast<double>(x) / static_cast<double>(w - 1);
    const AxisValue value = lerp(m_viewRange, fraction);
    if (isEmpty(m_viewRange) || w <= 0)
        return value;
    if (const auto* t = std::get_if<TimeRange>(&m_viewRange)) {
        const int64_t step = (t->end - t->start) / w;
        if (step <= 0)
            return value;
        const int64_t c = rulerPowerOfTen(step);
        return AxisValue::fromTime(c * (value.time() / c));
    }
    const auto& d = std::get<DistanceRange>(m_viewRange);
    const double step = (d.end - d.start) / w;
    if (!(step > 0) || !std::isfinite(step))
        return value;
    const double c = std::pow(10.0, std::floor(std::log10(step)));
    return AxisValue::fromDistance(c * std::round(value.distance() / c));
}

int RulerBase::pixelOfValue(const AxisValue& value) const
{
    if (isEmpty(m_viewRange))
        return 0;
    const double pixel = invLerp(m_viewRange, value) * (plotWidth() - 1);
    // A distance that is not a number (a gap of the distance channel) has no pixel: it goes to the start. Far
    // outside the view the pixel saturates instead of overflowing.
    if (std::isnan(pixel))
        return 0;
    constexpr double kLimit = 1 << 30;
    return static_cast<int>(std::clamp(pixel, -kLimit, kLimit));
}

int RulerBase::pixelOfMarker(const AxisValue& value) const
{
    if (value.kind() == kindOf(m_viewRange) && contains(m_viewRange, value))
        return m_leftMargin + pixelOfValue(value);
    if (value < rangeStart(m_viewRange))
        return -1;
    return m_leftMargin + plotWidth();
}

wxRect RulerBase::markerRect(int x) const
{
    const int h = GetClientSize().GetHeight();
    int mw = h / 4;
    if (mw % 2 == 0)
        ++mw;
    const int mh = h * 14 / 16;
    return wxRect(x - mw / 2, h - mh, mw, mh);
}

void RulerBase::rebuildMarkers()
{
    if (!m_markerListDirty)
        return;
    m_markerListDirty = false;
    if (m_markerListProvider)
        m_markerListProvider(*this, m_markerList);
    else
        m_markerList.clear();
}

const RulerBase::MarkerEntry* RulerBase::markerAt(const wxPoint& point)
{
    rebuildMarkers();
    if (m_markerList.empty())
        return nullptr;
    const wxRect r = markerRect(point.x);
    const AxisValue lo = valueAtPixel(r.x - m_leftMargin);
    const AxisValue hi = valueAtPixel(r.x + r.width - m_leftMargin - 1);
    for (auto it = m_markerList.rbegin(); it != m_markerList.rend(); ++it) {
        if (lo <= it->position && it->position <= hi)
            return &*it;
    }
    return nullptr;
}

quor::String RulerBase::markerToolTipAt(const wxPoint& point)
{
    if (!m_markerRecordProvider)
        return {};
    const MarkerEntry* entry = markerAt(point);
    Marker marker;
    if (!entry || !m_markerRecordProvider(entry->index, marker))
        return {};
    // Marker types have no display names yet: the type is named by its number.
    quor::String text = quor::translate(L"Marker type %0").arg(int(marker.kind)).str();
    text += L"\n";
    text += formatTimeOfDay(marker.time, -1);
    if (!marker.name.empty()) {
        text += L" - ";
        text += marker.name;
    }
    text += L"\n";
    if (!marker.comment.empty()) {
        text += L"\n";
        text += marker.comment;
    }
    return text;
}

void RulerBase::updateToolTip(const wxPoint& point)
{
    const quor::String text = markerToolTipAt(point);
    const wxToolTip* current = GetToolTip();
    const wxString shown = current ? current->GetTip() : wxString();
    if (text == shown)
        return;
    if (text.empty())
        UnsetToolTip();
    else
        SetToolTip(text);
}

void RulerBase::setMarkerListProvider(MarkerListProvider provider)
{
    m_markerListProvider = std::move(provider);
    invalidateMarkers();
}

void RulerBase::setMarkerRecordProvider(MarkerRecordProvider provider)
{
    m_markerRecordProvider = std::move(provider);
    // A window not on the screen has no pointer over it (and cannot map screen points); its next motion updates it.
    if (IsShownOnScreen())
        updateToolTip(ScreenToClient(wxGetMousePosition()));
}

void RulerBase::invalidateMarkers()
{
    m_markerListDirty = true;
    m_canvas.invalidate();
}

void RulerBase::setDistanceScale(double scale, double offset)
{
    m_distanceScale = scale;
    m_distanceOffset = offset;
}

void RulerBase::setPointer(std::unique_ptr<RulerPointer> pointer)
{
    restorePointer();
    m_pointer = pointer ? std::move(pointer) : std::make_unique<RulerPointer>();
}

void RulerBase::drawCanvas(wxBitmap& bitmap)
{
    wxMemoryDC dc(bitmap);
    paint(dc);
}

wxBitmap RulerBase::renderBitmap()
{
    const wxSize size = GetClientSize();
    wxBitmap bitmap(std::max(size.x, 1), std::max(size.y, 1), 24);
    drawCanvas(bitmap);
    return bitmap;
}

void RulerBase::drawMarkers(wxDC& dc)
{
    rebuildMarkers();
    if (m_markerList.empty())
        return;
    const wxSize size = GetClientSize();
    m_usedColumns.assign(static_cast<size_t>(std::max(size.x, 0)), false);
    std::unique_ptr<wxGraphicsContext> gc;
    const int viewKind = kindOf(m_viewRange);
    for (const MarkerEntry& entry : m_markerList) {
        if (entry.position.kind() != viewKind || !contains(m_viewRange, entry.position))
            continue;
        const int b = pixelOfMarker(entry.position);
        if (b < 0 || b >= static_cast<int>(m_usedColumns.size()) || m_usedColumns[static_cast<size_t>(b)])
            continue;
        m_usedColumns[static_cast<size_t>(b)] = true;
        if (!gc) {
            gc.reset(wxGraphicsContext::CreateFromUnknownDC(dc));
            if (!gc)
                return;
            gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        }
        const wxRect r = markerRect(b);
        const double half = r.width / 2;
        const double y0 = r.y + 0.5;
        const double bx = b + 0.5;
        const double mh = r.height;
        wxGraphicsPath path = gc->CreatePath();
        path.MoveToPoint(bx - half, y0);
        path.AddLineToPoint(bx + half, y0);
        path.AddLineToPoint(bx + half, y0 + mh - half - 1);
        path.AddLineToPoint(bx, y0 + mh);
        path.AddLineToPoint(bx - half, y0 + mh - half - 1);
        path.CloseSubpath();
        gc->SetBrush(wxBrush(wxColour(entry.red, entry.green, entry.blue, 96)));
        gc->SetPen(wxPen(wxColour(entry.red, entry.green, entry.blue, 144), 1));
        gc->DrawPath(path);
    }
}

void RulerBase::pressAt(const wxPoint& clientPoint, const wxPoint& screenPoint)
{
    AxisValue value = valueAtPixel(clientPoint.x - m_leftMargin);
    const quor::GuardedPtr<RulerBase> self(this);
    valueClicked.emit(value);
    if (self)
        quor::gui::wx::BeginDrag(this, wxMOUSE_BTN_LEFT, screenPoint);
}

void RulerBase::onLeftDown(wxMouseEvent& event)
{
    quor::gui::wx::callAtBoundary([&] { pressAt(event.GetPosition(), ClientToScreen(event.GetPosition())); });
}

void RulerBase::onMotion(wxMouseEvent& event)
{
    event.Skip();
    quor::gui::wx::callAtBoundary([&] { updateToolTip(event.GetPosition()); });
}

void RulerBase::onSize(wxSizeEvent& event)
{
    event.Skip();
    quor::gui::wx::callAtBoundary([&] { recompute(); });
}

void RulerBase::onDragStart(const quor::gui::wx::DragInfo& info)
{
    m_pointer->hide(*this);
    m_dragCursorSet = true;
    const wxRect area = m_pointer->displayArea(info.position);
    m_dragAreaTop = area.GetTop() + kRulerDragAreaInset;
    m_dragAreaBottom = area.GetBottom() - kRulerDragAreaInset;
    m_lastDragPosition = info.position;
    m_warpPending = false;
    if (m_pointer->canWarp())
        recentre(info.position);
    m_dragging = true;
    m_dragX = ScreenToClient(info.position).x;
    m_canvas.invalidate();
}

void RulerBase::recentre(const wxPoint& from)
{
    m_preWarpPosition = from;
    m_warpTarget = wxPoint(from.x, (m_dragAreaTop + m_dragAreaBottom) / 2);
    m_warpPending = true;
    m_warpTick = m_pointer->tickMs();
    m_lastDragPosition = m_warpTarget;
    m_pointer->warp(*this, m_warpTarget);
}

void RulerBase::onDragMove(const quor::gui::wx::DragInfo& info)
{
    // After a warp the pointer reports positions around the warp target, but motion queued before the warp still
    // arrives with positions around where the pointer was: such motion is measured from there. The first position
    // nearer the target than the old place shows that the warp has taken effect; a warp that has not shown for a
    // while is taken as lost, and the pointer as being where the motion says.
    bool stale = false;
    wxPoint reference = m_lastDragPosition;
    if (m_warpPending) {
        if (rulerDistanceSquared(info.position, m_warpTarget) <=
            rulerDistanceSquared(info.position, m_preWarpPosition)) {
            m_warpPending = false;
        } else {
            reference = m_preWarpPosition;
            if (m_pointer->tickMs() - m_warpTick > kRulerWarpSettleMs) {
                m_warpPending = false;
            } else {
                stale = true;
                m_preWarpPosition = info.position;
            }
        }
    }
    const int dx = info.position.x - reference.x;
    const int dy = info.position.y - reference.y;
    if (!stale)
        m_lastDragPosition = info.position;
    const wxPoint client = ScreenToClient(info.position);
    m_dragX = client.x;
    m_canvas.invalidate();
    const quor::GuardedPtr<RulerBase> self(this);
    dragged.emit(dx, dy, client.x - m_leftMargin, client.y);
    if (!self)
        return;
    // Vertical dragging never runs out of screen: the pointer goes back to the middle at the same x. A position
    // from before the pending warp says nothing of where the pointer is now.
    if (!stale && m_pointer->canWarp() && (info.position.y < m_dragAreaTop || info.position.y > m_dragAreaBottom))
        recentre(info.position);
}

bool RulerBase::onDrop(bool /*cancelled*/, const quor::gui::wx::DragInfo& /*info*/)
{
    return false;
}

void RulerBase::onDragEnd(bool /*notDropped*/, const quor::gui::wx::DragInfo& info)
{
    if (m_dragging && m_pointer->canWarp())
        m_pointer->warp(*this, wxPoint(info.position.x, info.startPosition.y));
    m_dragging = false;
    m_warpPending = false;
    m_canvas.invalidate();
    restorePointer();
}

bool RulerBase::startsImmediately(const quor::gui::wx::DragInfo& /*info*/)
{
    return true;
}

void RulerBase::onClick(const quor::gui::wx::DragInfo& /*info*/)
{
}

void RulerBase::restorePointer()
{
    if (!m_dragCursorSet)
        return;
    m_dragCursorSet = false;
    if (m_pointer)
        m_pointer->restore(*this);
}

// ---------------------------------------------------------------------------------------------------------------
// Ruler

Ruler::Ruler(wxWindow* parent) : RulerBase(parent)
{
}

Ruler::~Ruler() = default;

void Ruler::setTitle(const quor::String& title)
{
    m_title = title;
    canvas().invalidate();
}

void Ruler::recompute()
{
    const int w = plotWidth();
    if (w <= 0)
        return;
    double start = 0;
    double end = 0;
    const bool time = kindOf(viewRange()) == kAxisTime;
    if (time) {
        const auto& t = std::get<TimeRange>(viewRange());
        start = static_cast<double>(t.start) / 1e9;
        end = static_cast<double>(t.end) / 1e9;
    } else {
        const auto& d = std::get<DistanceRange>(viewRange());
        start = distanceScale() * d.start + distanceOffset();
        end = distanceScale() * d.end + distanceOffset();
    }
    m_ticks.configure(start, end, w, GetFont(), time, true, false);
    canvas().invalidate();
}

void Ruler::paint(wxDC& dc)
{
    const wxColour background = quor::builtinColour(5);
    const wxColour text = quor::builtinColour(8);
    const wxColour middle = quor::gui::wx::blendBuiltinColours(8, 5, 0.5);
    const wxColour edge = quor::gui::wx::blendBuiltinColours(8, 5, 0.2);
    dc.SetBackground(wxBrush(background));
    dc.SetTextForeground(text);
    dc.Clear();
    dc.SetFont(GetFont());
    const wxSize size = GetClientSize();
    const int w = size.x;
    const int h = size.y;
    const int left = leftMargin();
    const int right = rightMargin();

    if (left > 0) {
        dc.SetPen(wxPen(edge));
        dc.DrawLine(left - 1, 0, left - 1, h);
        dc.SetPen(wxPen(text));
        dc.DrawLine(left + 1, 2, left + 1, h - 4);
    }
    if (right > 0) {
        dc.SetPen(wxPen(edge));
        dc.DrawLine(w - right - 1, 0, w - right - 1, h);
        dc.SetPen(wxPen(text));
        dc.DrawLine(w - right, 2, w - right, h - 4);
    }
    dc.SetPen(wxPen(middle));
    dc.DrawLine(0, h - 1, w, h - 1);

    {
        wxDCClipper clip(dc, wxRect(left, 0, std::max(w - right - left, 0), h));
        m_ticks.resetIteration();
        bool minor = false;
        bool labelled = false;
        int position = 0;
        unsigned index = 0;
        quor::String label;
        for (; m_ticks.next(minor, labelled, position); ++index) {
            const int x = left + position;
            if (x > w - right)
                break;
            if (x < left)
                continue;
            if (minor) {
                dc.SetPen(wxPen(middle));
                // The generator counts its ticks from 0 in the order it hands them out.
                dc.DrawLine(x, m_ticks.isHalfTick(index) ? h - 6 : h - 3, x, h);
                continue;
            }
            dc.SetPen(wxPen(text));
            label.clear();
            if (labelled)
                m_ticks.currentLabelText(label);
            if (!label.empty()) {
                dc.DrawLine(x, 1, x, h);
                dc.DrawText(label, x + 4, 0);
            } else {
                dc.DrawLine(x, h - 5, x, h);
            }
        }
    }

    drawMarkers(dc);

    if (!m_title.empty() && left > 0) {
        wxDCClipper clip(dc, wxRect(0, 0, left, h));
        dc.DrawText(m_title, 2, 0);
    }

    if (isDragging()) {
        const wxBitmap icon = dragIcon().bitmap(this);
        if (icon.IsOk()) {
            const int x = std::clamp(dragX(), left, std::max(left, w - right));
            dc.DrawBitmap(icon, x - icon.GetWidth() / 2 + 1, (h - icon.GetHeight()) / 2, true);
        }
    }
}

} // namespace zel
