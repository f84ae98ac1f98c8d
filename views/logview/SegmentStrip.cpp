#include "views/logview/SegmentStrip.h"

#include <algorithm>
#include <cmath>

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/menu.h>

#include "core/objects/SettingsChangedEvent.h"
#include "gui/wx/App.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/DragEventHandler.h"
#include "gui/wx/HandlerBoundary.h"
#include "gui/wx/MenuPopup.h"
#include "logdata/source/LapInfo.h"
#include "logdata/source/LogDataSource.h"
#include "logdata/source/LogFile.h"
#include "views/layers/Layer.h"
#include "views/layers/Layers.h"
#include "views/layers/LogContext.h"
#include "views/logview/Axis.h"

namespace zel {

namespace {

// a + (b - a) × t per channel, truncated, opaque.
wxColour segmentStripMix(const wxColour& a, const wxColour& b, double t)
{
    auto channel = [t](unsigned char x, unsigned char y) {
        return static_cast<unsigned char>(static_cast<int>(x + (static_cast<double>(y) - x) * t));
    };
    return wxColour(channel(a.Red(), b.Red()), channel(a.Green(), b.Green()), channel(a.Blue(), b.Blue()), 255);
}

// Black on light colours, white on dark ones.
wxColour segmentStripContrast(const wxColour& colour)
{
    const double darkness = 255 - (0.299 * colour.Red() + 0.587 * colour.Green() + 0.114 * colour.Blue());
    return darkness < 128 ? *wxBLACK : *wxWHITE;
}

// Blends every pixel of the columns [x0, x1) and rows [0, height) of what the DC holds with the colour at
// alpha / 255: the area is copied out, blended as an image and drawn back.
void segmentStripBlendColumns(wxDC& dc, int x0, int x1, int height, const wxColour& colour, int alpha)
{
    const int width = x1 - x0;
    if (width <= 0 || height <= 0)
        return;
    wxBitmap part(width, height, 24);
    {
        wxMemoryDC copy(part);
        copy.Blit(0, 0, width, height, &dc, x0, 0);
    }
    wxImage image = part.ConvertToImage();
    unsigned char* pixel = image.GetData();
    const unsigned char over[3] = {colour.Red(), colour.Green(), colour.Blue()};
    for (int i = 0; i < width * height; ++i)
        for (int c = 0; c < 3; ++c, ++pixel)
            *pixel = static_cast<unsigned char>((*pixel * (255 - alpha) + over[c] * alpha) / 255);
    dc.DrawBitmap(wxBitmap(image), x0, 0);
}

} // namespace

SegmentStrip::SegmentStrip(wxWindow* parent, int flags) : RulerBase(parent), m_flags(flags)
{
    Bind(wxEVT_LEFT_DOWN, &SegmentStrip::onLeftDown, this);
    Bind(wxEVT_MOTION, &SegmentStrip::onMouseMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &SegmentStrip::onMouseLeave, this);
    Bind(wxEVT_LEFT_DCLICK, &SegmentStrip::onLeftDoubleClick, this);
    Bind(wxEVT_CONTEXT_MENU, &SegmentStrip::onContextMenu, this);
    Bind(quor::gui::wx::EVT_SETTINGS_CHANGED, &SegmentStrip::onSettingsChanged, this);
    updateMinSize();
    quor::gui::wx::SmartColour::fromString(L"Preferences/TrackLeftCorner", m_leftCornerColour);
    quor::gui::wx::SmartColour::fromString(L"Preferences/TrackRightCorner", m_rightCornerColour);
    quor::gui::wx::SmartColour::fromString(L"Preferences/GraphCursor", m_cursorColour);
    quor::gui::wx::SmartColour::fromString(L"Preferences/GraphLaneHighlight", m_highlightColour);
}

SegmentStrip::~SegmentStrip()
{
    if (m_context)
        m_context->removeEventHandler(this);
}

void SegmentStrip::setLogContext(LogContext* context)
{
    if (m_context)
        m_context->removeEventHandler(this);
    m_context = context;
    recompute();
    if (m_context)
        m_context->addEventHandler(this);
}

void SegmentStrip::setShowLaps(bool show)
{
    m_flags = show ? (m_flags | ShowLaps) : (m_flags & ~ShowLaps);
    updateMinSize();
}

void SegmentStrip::setShowSegments(bool show)
{
    m_flags = show ? (m_flags | ShowSegments) : (m_flags & ~ShowSegments);
    updateMinSize();
}

void SegmentStrip::updateMinSize()
{
    const int rows = ((m_flags & ShowLaps) ? 1 : 0) + ((m_flags & ShowSegments) ? 1 : 0);
    const int textHeight = quor::gui::wx::DefaultTextHeight();
    SetMinSize(wxSize(1, rows * (textHeight + textHeight / 6)));
}

quor::String SegmentStrip::shortLabelOf(const quor::String& label)
{
    if (label.empty())
        return {};
    std::wstring text(1, label[0]);
    size_t i = 1;
    while (i < label.length() && !(label[i] >= L'0' && label[i] <= L'9'))
        ++i;
    while (i < label.length() && label[i] >= L'0' && label[i] <= L'9')
        text.push_back(label[i++]);
    return quor::String(text);
}

quor::String SegmentStrip::fittedLabel(wxDC& dc, const Item& item, int t)
{
    if (dc.GetTextExtent(item.label).x + 4 < t)
        return item.label;
    if (dc.GetTextExtent(item.shortLabel).x + 4 <= t)
        return item.shortLabel;
    return {};
}

void SegmentStrip::rebuild()
{
    m_rebuildNeeded = false;
    m_laps.clear();
    m_segments.clear();
    if (plotWidth() <= 0 || !m_context || !m_context->logFileModel())
        return;
    LogFile* log = m_context->mainLogFile();
    if (!log || !log->dataSource() || !log->isLoaded())
        return;
    Layer* main = m_context->layers().mainLayer();
    m_mainLap = main ? main->lap() : -1;

    LogDataLapInfoPtr lapTable;
    log->lapInfo(lapTable);
    if (!lapTable)
        return;
    // Segment boxes need the track's named segments with their kinds, which the track map computes; until it
    // exists the segments row stays empty.
    const RangeVariant& view = viewRange();
    const bool time = kindOf(view) == kAxisTime;
    for (size_t i = 0; i < lapTable->laps.size(); ++i) {
        const LapRecord& lap = lapTable->laps[i];
        RangeVariant range;
        if (time) {
            range = TimeRange{std::min(lap.start, lap.end), std::max(lap.start, lap.end)};
        } else {
            const double d0 = m_context->timeToDistance(lap.start);
            const double d1 = m_context->timeToDistance(lap.end);
            range = DistanceRange{std::min(d0, d1), std::max(d0, d1)};
        }
        if (!overlaps(range, view))
            continue;
        Item item;
        item.x0 = pixelOfMarker(rangeStart(range));
        item.x1 = pixelOfMarker(rangeEnd(range));
        item.label = Layer(log, static_cast<int32_t>(i)).lapName();
        item.shortLabel = shortLabelOf(item.label);
        item.range = range;
        item.lapIndex = static_cast<int>(i);
        m_laps.push_back(std::move(item));
    }
}

int SegmentStrip::hitTest(const std::vector<Item>& row, int x) const
{
    if (x < leftMargin() || x > GetClientSize().x - rightMargin())
        return -1;
    for (size_t i = 0; i < row.size(); ++i)
        if (row[i].x0 <= x && x < row[i].x1)
            return static_cast<int>(i);
    return -1;
}

wxRect SegmentStrip::rangeRect(const RangeVariant& range) const
{
    const RangeVariant& view = viewRange();
    if (kindOf(range) != kindOf(view))
        return {};
    const RangeVariant clipped = intersection(range, view);
    if (isEmpty(clipped))
        return {};
    const int x0 = pixelOfMarker(rangeStart(clipped));
    const int x1 = pixelOfMarker(rangeEnd(clipped));
    return wxRect(x0, 0, x1 - x0 + 1, GetClientSize().y);
}

void SegmentStrip::recompute()
{
    m_rebuildNeeded = true;
    repaint();
}

void SegmentStrip::repaint()
{
    canvas().invalidate();
}

void SegmentStrip::paint(wxDC& dc)
{
    if (m_rebuildNeeded)
        rebuild();
    const wxSize size = GetClientSize();
    const int w = size.x;
    const int h = size.y;
    const int left = leftMargin();
    const int right = rightMargin();

    const wxColour background = effectiveBackgroundColour();
    dc.SetBackground(wxBrush(background));
    dc.SetTextForeground(GetForegroundColour());
    dc.Clear();
    dc.SetFont(GetFont());

    const wxColour grey(221, 221, 221);
    if (left > 0) {
        dc.SetPen(wxPen(grey));
        dc.DrawLine(left - 1, 0, left - 1, h);
        dc.SetPen(*wxWHITE_PEN);
        dc.DrawLine(left + 1, 2, left + 1, h - 4);
    }
    if (right > 0) {
        const int xr = w - right;
        dc.SetPen(wxPen(grey));
        dc.DrawLine(xr - 1, 0, xr - 1, h);
        dc.SetPen(*wxWHITE_PEN);
        dc.DrawLine(xr, 2, xr, h - 4);
    }

    const wxColour frame = segmentStripMix(background, segmentStripContrast(background), 0.1);
    dc.SetPen(wxPen(frame));
    dc.DrawLine(0, 0, w, 0);
    dc.DrawLine(0, h - 1, w, h - 1);

    drawRows(dc, 0, frame, background);

    if ((m_flags & ShowSelection) && m_context)
        drawSelection(dc);

    m_viewBox = wxRect();
    if ((m_flags & ShowViewRange) && m_context) {
        m_viewBox = rangeRect(m_context->viewRange(kindOf(viewRange())));
        if (m_viewBox.width > 0 && m_viewBox.height > 0) {
            dc.SetPen(wxPen(wxColour(170, 0, 0)));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(m_viewBox);
        }
    }

    drawRows(dc, 1, frame, background);

    if ((m_flags & ShowCursor) && m_context) {
        const LogCursor& cursor = m_context->cursor();
        const bool time = kindOf(viewRange()) == kAxisTime;
        const AxisValue position = time ? AxisValue::fromTime(cursor.time) : AxisValue::fromDistance(cursor.distance);
        if ((cursor.valid & (time ? kTimeValid : kDistanceValid)) && contains(viewRange(), position)) {
            const int x = pixelOfMarker(position);
            dc.SetPen(wxPen(m_cursorColour.toWxColour()));
            dc.DrawLine(x, 0, x, h);
        }
    }

    if (isDragging()) {
        const wxBitmap icon = dragIcon().bitmap(this);
        if (icon.IsOk()) {
            const int x = std::clamp(dragX(), left, std::max(left, w - right));
            dc.DrawBitmap(icon, x - icon.GetWidth() / 2 + 1, (h - icon.GetHeight()) / 2, true);
        }
    }
}

void SegmentStrip::drawRows(wxDC& dc, int pass, const wxColour& frame, const wxColour& background)
{
    const wxSize size = GetClientSize();
    const int w = size.x;
    const int h = size.y;
    const bool laps = (m_flags & ShowLaps) != 0;
    const bool segments = (m_flags & ShowSegments) != 0;
    const int lapHover = m_hoverRow == 0 ? m_hoverIndex : -1;
    const int segmentHover = m_hoverRow == 1 ? m_hoverIndex : -1;
    if (laps && segments) {
        drawItems(dc, m_laps, true, 0, h / 2 + 1, h, lapHover, pass, frame, background);
        if (pass == 0) {
            dc.SetPen(wxPen(frame));
            dc.DrawLine(0, h / 2, w, h / 2);
        }
        drawItems(dc, m_segments, false, h / 2, h - h / 2, h - h / 2, segmentHover, pass, frame, background);
    } else if (laps) {
        drawItems(dc, m_laps, true, 0, h, h, lapHover, pass, frame, background);
    } else if (segments) {
        drawItems(dc, m_segments, false, 0, h, h, segmentHover, pass, frame, background);
    }
}

void SegmentStrip::drawItems(wxDC& dc, const std::vector<Item>& row, bool lapsRow, int top, int boxHeight,
                             int lineLength, int hovered, int pass, const wxColour& frame, const wxColour& background)
{
    const int left = leftMargin();
    const int f = GetClientSize().x - rightMargin();
    for (size_t i = 0; i < row.size(); ++i) {
        const Item& item = row[i];
        const int xs = std::max(item.x0, left);
        const int t = std::min(item.x1, f) - xs;
        if (t <= 0)
            continue;
        dc.SetClippingRegion(xs, top + 1, t, boxHeight - 2);
        if (pass == 0) {
            wxColour fill = item.colour ? item.colour->toWxColour() : background;
            if (static_cast<int>(i) == hovered)
                fill = segmentStripMix(fill, *wxBLACK, 0.1);
            else if (lapsRow && m_mainLap >= 0 && item.lapIndex != m_mainLap)
                fill = segmentStripMix(fill, *wxBLACK, 0.05);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(fill));
            dc.DrawRectangle(xs, top + 1, t, boxHeight - 2);
            dc.SetPen(wxPen(frame));
            if (item.x0 >= left && item.x0 <= f)
                dc.DrawLine(item.x0, top + 1, item.x0, top + lineLength);
            if (item.x1 >= left && item.x1 <= f)
                dc.DrawLine(item.x1, top + 1, item.x1, top + lineLength);
        } else {
            m_labelText = fittedLabel(dc, item, t);
            if (!m_labelText.empty()) {
                const wxCoord width = dc.GetTextExtent(m_labelText).x;
                dc.DrawText(m_labelText, item.x0 + (item.x1 - item.x0) / 2 - width / 2 + 1, top);
            }
        }
        dc.DestroyClippingRegion();
    }
}

void SegmentStrip::drawSelection(wxDC& dc)
{
    const RangeVariant& view = viewRange();
    const RangeVariant selection = m_context->selectionRange(kindOf(view));
    if (isEmpty(selection) || kindOf(selection) != kindOf(view))
        return;
    const RangeVariant clipped = intersection(selection, view);
    const int x0 = std::max(pixelOfMarker(rangeStart(clipped)), 0);
    const int x1 = std::min(pixelOfMarker(rangeEnd(clipped)), GetClientSize().x);
    if (x0 >= x1)
        return;
    segmentStripBlendColumns(dc, x0, x1, GetClientSize().y, m_highlightColour.toWxColour(), 64);
}

const SegmentStrip::Item* SegmentStrip::hoveredItem() const
{
    if (m_hoverIndex < 0)
        return nullptr;
    const std::vector<Item>* row = m_hoverRow == 0 ? &m_laps : m_hoverRow == 1 ? &m_segments : nullptr;
    if (!row || static_cast<size_t>(m_hoverIndex) >= row->size())
        return nullptr;
    return &(*row)[static_cast<size_t>(m_hoverIndex)];
}

void SegmentStrip::onMouseMotion(wxMouseEvent& event)
{
    event.Skip();
    // While a drag of this strip runs, the edge it took and the hover stay as they were.
    if (quor::gui::wx::DragEventHandler::instance().isDragging(this))
        return;
    quor::gui::wx::callAtBoundary([&] {
        const wxPoint point = event.GetPosition();
        m_dragEdge = -1;
        if ((m_flags & ShowViewRange) && m_viewBox.width > 0 && m_viewBox.height > 0) {
            const wxRect& box = m_viewBox;
            const wxRect rightZone(box.x + box.width - 1 - 3, box.y, 7, box.height);
            wxRect leftZone(box.x - 3, box.y, 7, box.height);
            if (leftZone.GetRight() >= rightZone.x)
                leftZone.width = rightZone.x - leftZone.x;
            if (leftZone.width > 0 && leftZone.Contains(point))
                m_dragEdge = 0;
            else if (rightZone.Contains(point))
                m_dragEdge = 1;
        }
        SetCursor(m_dragEdge >= 0 ? wxCursor(wxCURSOR_SIZEWE) : *wxSTANDARD_CURSOR);

        const int h = GetClientSize().y;
        int row = -1;
        int index = m_hoverIndex;
        if (point.y >= 0 && point.y <= h) {
            if (m_flags & ShowLaps) {
                const int split = (m_flags & ShowSegments) ? h / 2 : h;
                row = point.y >= split ? 1 : 0;
                index = hitTest(row == 0 ? m_laps : m_segments, point.x);
            } else if (m_flags & ShowSegments) {
                row = 1;
                index = hitTest(m_segments, point.x);
            }
        }
        if (row != m_hoverRow || index != m_hoverIndex) {
            m_hoverRow = row;
            m_hoverIndex = index;
            repaint();
        }
    });
}

void SegmentStrip::onMouseLeave(wxMouseEvent& event)
{
    event.Skip();
    quor::gui::wx::callAtBoundary([&] {
        if (m_hoverRow >= 0) {
            m_hoverRow = -1;
            repaint();
        }
    });
}

void SegmentStrip::onLeftDown(wxMouseEvent& event)
{
    quor::gui::wx::callAtBoundary([&] {
        if (m_dragEdge >= 0) {
            quor::gui::wx::BeginDrag(this, event.GetButton(), ClientToScreen(event.GetPosition()));
            return;
        }
        if (m_flags & PassClick) {
            event.Skip();
            return;
        }
        if (const Item* item = hoveredItem()) {
            RangeVariant range = item->range;
            rangeSelected.emit(range);
        }
    });
}

void SegmentStrip::onLeftDoubleClick(wxMouseEvent& /*event*/)
{
    quor::gui::wx::callAtBoundary([&] {
        const Item* item = hoveredItem();
        if (!item)
            return;
        RangeVariant range = item->range;
        const int lap = item->lapIndex;
        const quor::GuardedPtr<SegmentStrip> self(this);
        rangeSelected.emit(range);
        if (lap >= 0 && self)
            lapActivated.emit(lap);
    });
}

void SegmentStrip::onDragStart(const quor::gui::wx::DragInfo& info)
{
    if (m_dragEdge < 0)
        RulerBase::onDragStart(info);
}

void SegmentStrip::onDragMove(const quor::gui::wx::DragInfo& info)
{
    if (m_dragEdge < 0) {
        RulerBase::onDragMove(info);
        return;
    }
    moveViewEdge(ScreenToClient(info.position));
}

void SegmentStrip::onDragEnd(bool notDropped, const quor::gui::wx::DragInfo& info)
{
    if (m_dragEdge < 0)
        RulerBase::onDragEnd(notDropped, info);
}

void SegmentStrip::moveViewEdge(const wxPoint& client)
{
    if (!m_context)
        return;
    const PlotMode mode = m_context->plotMode();
    if (mode != kPlotTime && mode != kPlotDistance)
        return;
    const RangeVariant view = m_context->viewRange(mode);
    if (kindOf(view) != kindOf(viewRange()))
        return;
    RangeVariant moved;
    if (m_dragEdge == 0) {
        const int p = std::min(client.x, m_viewBox.x + m_viewBox.width - 2) + 1;
        moved = makeRange(valueAtPixel(p - leftMargin()), rangeEnd(view));
    } else {
        const int p = std::max(client.x, m_viewBox.x + 1) + 1;
        moved = makeRange(rangeStart(view), valueAtPixel(p - leftMargin()));
    }
    m_context->setViewRange(moved);
    repaint();
}

void SegmentStrip::onContextMenu(wxContextMenuEvent& /*event*/)
{
    quor::gui::wx::callAtBoundary([&] {
        std::unique_ptr<quor::gui::wx::MenuPopup> menu = buildContextMenu();
        if (menu)
            PopupMenu(menu.get());
    });
}

std::unique_ptr<quor::gui::wx::MenuPopup> SegmentStrip::buildContextMenu()
{
    const Item* item = hoveredItem();
    if (!item)
        return nullptr;
    auto menu = std::make_unique<quor::gui::wx::MenuPopup>(item->label);
    quor::gui::wx::App* app = quor::gui::wx::App::instance();
    auto icon = [app](const wchar_t* name) { return app ? app->iconSource(name) : quor::gui::wx::Icon(); };
    const quor::GuardedPtr<SegmentStrip> self(this);
    const RangeVariant range = item->range;
    if (item->lapIndex >= 0) {
        const int lap = item->lapIndex;
        menu->append(quor::translate(L"Set as Main Layer"), icon(L"timer"), [self, lap] {
            if (!self || !self->m_context)
                return;
            LogContext* context = self->m_context;
            context->layers().setMainLayer(context->mainLogFile(), lap < 0 ? -1 : lap);
        });
    }
    menu->append(quor::translate(L"Zoom"), icon(L"zoom-in"), [self, range] {
        if (self && self->m_context)
            self->m_context->setViewRange(range);
    });
    menu->append(quor::translate(L"Select"), icon(L"select-all"), [self, range] {
        if (self && self->m_context)
            self->m_context->setSelection(range);
    });
    return menu;
}

void SegmentStrip::onSettingsChanged(quor::gui::wx::SettingsChangedEvent& event)
{
    event.Skip();
    quor::gui::wx::callAtBoundary([&] { repaint(); });
}

void SegmentStrip::repaintIfKind(int kind)
{
    if (kindOf(viewRange()) == kind && (m_flags & (ShowSelection | ShowViewRange)))
        repaint();
}

void SegmentStrip::handle(const events::SelectionTime& /*event*/)
{
    repaintIfKind(kAxisTime);
}

void SegmentStrip::handle(const events::SelectionDistance& /*event*/)
{
    repaintIfKind(kAxisDistance);
}

void SegmentStrip::handle(const events::ViewTime& /*event*/)
{
    repaintIfKind(kAxisTime);
}

void SegmentStrip::handle(const events::ViewDistance& /*event*/)
{
    repaintIfKind(kAxisDistance);
}

void SegmentStrip::handle(const events::MarkersChanged& /*event*/)
{
    recompute();
}

void SegmentStrip::handle(const events::LayersChanged& event)
{
    if (event.mainLayerChanged)
        recompute();
}

void SegmentStrip::handle(const events::CursorData& /*event*/)
{
    if (m_flags & ShowCursor)
        repaint();
}

void SegmentStrip::handle(const events::TrackChanged& /*event*/)
{
    recompute();
}

void SegmentStrip::handle(const events::ContextDestroyed& /*event*/)
{
    m_context = nullptr;
    recompute();
}

} // namespace zel
