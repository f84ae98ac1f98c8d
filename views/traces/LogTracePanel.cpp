#include "views/traces/LogTracePanel.h"

#include <algorithm>
#include <cmath>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/region.h>
#include <wx/timer.h>

#include "core/threads/AnimTimer.h"
#include "gui/wx/App.h"
#include "gui/wx/HandlerBoundary.h"
#include "logdata/channels/LogChannel.h"
#include "views/logview/LanePainter.h"
#include "views/traces/TracePanelHost.h"

namespace zel {

namespace {

// The preference colours of the panel, in ColourIndex order.
const wchar_t* const kPanelColourNames[] = {
    L"Preferences/GraphBackground",       L"Preferences/GraphText",
    L"Preferences/GraphMinorGrid",        L"Preferences/GraphMajorGrid",
    L"Preferences/GraphZeroGrid",         L"Preferences/GraphAxis",
    L"Preferences/GraphLaneHighlight",    L"Preferences/GraphSeparatorLine",
    L"Preferences/GraphViewBox",          L"Preferences/GraphCursor",
    L"Preferences/GraphMarginBackground",
};
static_assert(std::size(kPanelColourNames) == LogTracePanel::kColourCount);

wxColour blendHalf(const wxColour& a, const wxColour& b)
{
    return wxColour((a.Red() + b.Red()) / 2, (a.Green() + b.Green()) / 2, (a.Blue() + b.Blue()) / 2);
}

} // namespace

LogTracePanel::LogTracePanel(TracePanelHost* host, int margin)
    : quor::gui::wx::Panel(host->hostWindow(), wxWANTS_CHARS | wxBORDER_NONE, L"LogTracePanel"), m_host(host),
      m_margin(margin), m_laneChanged(std::make_shared<quor::Signal<LogLane*>>()),
      m_traceChanged(std::make_shared<quor::Signal<LogTrace*>>())
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_colours.reserve(kColourCount);
    for (const wchar_t* name : kPanelColourNames)
        m_colours.push_back(quor::gui::wx::SmartColour::parse(name));
    SetBackgroundColour(quor::gui::wx::SmartColour::parse(L"GraphMarginBackground").toWxColour());
    Bind(wxEVT_SIZE, &LogTracePanel::onSize, this);
    m_arrivalTimer = std::make_unique<wxTimer>(this);
    Bind(wxEVT_TIMER, &LogTracePanel::onArrivalTimer, this, m_arrivalTimer->GetId());
}

LogTracePanel::~LogTracePanel()
{
    m_arrivalTimer->Stop();
    m_flashConnection.disconnect();
    m_lanes.clear();
}

// ---- lanes ----

LogLane* LogTracePanel::lane(size_t index) const
{
    return index < m_lanes.size() ? m_lanes[index].get() : nullptr;
}

void LogTracePanel::postLanesChanged()
{
    if (quor::gui::wx::App* app = quor::gui::wx::App::instance())
        app->postDelegate(m_lanesChanged);
    else
        m_lanesChanged.emit();
}

void LogTracePanel::afterLaneListChange(bool changedView)
{
    layout();
    redraw();
    m_host->setModified();
    if (changedView)
        m_host->viewChanged();
    postLanesChanged();
}

LogLane* LogTracePanel::addLane(LogLane* lane)
{
    LogLanePtr entry(lane);
    if (!entry)
        entry = LogLanePtr(new LogLane(this));
    m_lanes.push_back(entry);
    afterLaneListChange(false);
    return entry.get();
}

LogLane* LogTracePanel::insertLaneBefore(LogLane* lane)
{
    const int index = laneIndex(lane);
    LogLanePtr entry(new LogLane(this));
    m_lanes.insert(index < 0 ? m_lanes.end() : m_lanes.begin() + index, entry);
    afterLaneListChange(true);
    return entry.get();
}

LogLane* LogTracePanel::insertLaneAfter(LogLane* lane)
{
    const int index = laneIndex(lane);
    LogLanePtr entry(new LogLane(this));
    m_lanes.insert(index < 0 ? m_lanes.end() : m_lanes.begin() + index + 1, entry);
    afterLaneListChange(true);
    return entry.get();
}

void LogTracePanel::removeLane(LogLane* lane)
{
    const int index = laneIndex(lane);
    if (index < 0)
        return;
    m_lanes.erase(m_lanes.begin() + index);
    if (m_lanes.empty())
        m_lanes.push_back(LogLanePtr(new LogLane(this)));
    afterLaneListChange(true);
}

void LogTracePanel::clearLanes()
{
    m_lanes.clear();
    m_host->setModified();
    postLanesChanged();
}

int LogTracePanel::laneIndex(const LogLane* lane) const
{
    if (!lane)
        return -1;
    for (size_t i = 0; i < m_lanes.size(); ++i) {
        if (m_lanes[i].get() == lane)
            return int(i);
    }
    return -1;
}

LogLane* LogTracePanel::laneAt(const wxPoint& point) const
{
    const int index = laneIndexAt(point);
    return index < 0 ? nullptr : lane(size_t(index));
}

int LogTracePanel::laneIndexAt(const wxPoint& point) const
{
    if (!wxRect(GetClientSize()).Contains(point))
        return -1;
    for (size_t i = 0; i < m_lanes.size(); ++i) {
        if (LogLane* l = m_lanes[i].get(); l && l->plotRect().Contains(point))
            return int(i);
    }
    return -1;
}

int LogTracePanel::insertionIndexAt(const wxPoint& point) const
{
    if (!wxRect(GetClientSize()).Contains(point) || m_lanes.empty())
        return -1;
    const LogLane* first = m_lanes[0].get();
    if (first && point.y < first->plotRect().y)
        return 0;
    for (size_t i = 1; i < m_lanes.size(); ++i) {
        const LogLane* above = m_lanes[i - 1].get();
        const LogLane* below = m_lanes[i].get();
        if (!above || !below)
            continue;
        if (point.y > above->plotRect().GetBottom() && point.y < below->plotRect().y)
            return int(i);
    }
    return int(m_lanes.size());
}

int LogTracePanel::splitterIndexAt(const wxPoint& point) const
{
    if (!wxRect(GetClientSize()).Contains(point) || m_lanes.size() < 2)
        return -1;
    for (size_t i = 1; i < m_lanes.size(); ++i) {
        const LogLane* above = m_lanes[i - 1].get();
        const LogLane* below = m_lanes[i].get();
        if (!above || !below)
            continue;
        if (point.y > above->plotRect().GetBottom() && point.y < below->plotRect().y)
            return int(i) - 1;
    }
    return -1;
}

LogLegendEntry* LogTracePanel::legendEntryAt(const wxPoint& screenPoint)
{
    const wxPoint client = ScreenToClient(screenPoint);
    for (const LogLanePtr& l : m_lanes) {
        if (l) {
            if (LogLegendEntry* entry = l->legendEntryAt(client))
                return entry;
        }
    }
    for (const LogLanePtr& l : m_lanes) {
        if (l) {
            if (LogLegendEntry* entry = l->hoveredLegendEntry())
                return entry;
        }
    }
    return nullptr;
}

void LogTracePanel::channelNames(std::vector<quor::String>& names) const
{
    for (const LogLanePtr& l : m_lanes) {
        if (l)
            l->channelNames(names);
    }
}

bool LogTracePanel::usesChannel(const LogChannel* channel) const
{
    return std::any_of(m_lanes.begin(), m_lanes.end(),
                       [&](const LogLanePtr& l) { return l && l->hasChannel(channel); });
}

// ---- drawing ----

void LogTracePanel::updatePlotRequests()
{
    if (m_lanes.empty())
        return;
    for (const LogLanePtr& l : m_lanes) {
        if (l)
            l->requestPlots();
    }
}

void LogTracePanel::redraw()
{
    if (!IsShown())
        return;
    updatePlotRequests();
    m_baseDirty = true;
    Refresh(false);
}

void LogTracePanel::repaintCanvas()
{
    if (!IsShown())
        return;
    m_baseDirty = true;
    Refresh(false);
}

void LogTracePanel::refreshOverlay()
{
    if (!IsShown())
        return;
    m_overlayDirty = true;
    Refresh(false);
}

void LogTracePanel::refreshLegends()
{
    if (m_host->traceViewOptions().showLegends)
        refreshOverlay();
}

void LogTracePanel::layout()
{
    if (m_lanes.empty())
        return;
    const wxSize size = GetClientSize();
    double total = 0;
    for (const LogLanePtr& l : m_lanes)
        total += l ? l->layoutProportion() : 0;
    if (!(total > 0))
        total = 1;
    double sum = 0;
    for (const LogLanePtr& l : m_lanes) {
        if (!l)
            continue;
        const int top = int(sum / total * size.y);
        sum += l->layoutProportion();
        const int bottom = int(sum / total * size.y);
        l->setRect(wxRect(0, top, size.x, bottom - top), m_margin);
    }
}

void LogTracePanel::dropCache()
{
    m_base = wxBitmap();
    m_composed = wxBitmap();
    m_baseDirty = true;
    m_overlayDirty = true;
}

void LogTracePanel::setMargin(int width)
{
    if (width == m_margin)
        return;
    m_margin = width;
    layout();
    redraw();
}

int LogTracePanel::plotWidth() const
{
    const LogLane* first = m_lanes.empty() ? nullptr : m_lanes[0].get();
    return first ? std::max(first->plotRect().width, 0) : 0;
}

void LogTracePanel::onSize(wxSizeEvent& event)
{
    event.Skip();
    layout();
    updatePlotRequests();
    m_baseDirty = true;
    Refresh(false);
}

// ---- what the view forwards ----

void LogTracePanel::refreshLayers()
{
    for (const LogLanePtr& l : m_lanes) {
        if (l)
            l->rebuildLayerPlots();
    }
    redraw();
}

void LogTracePanel::refreshChannelColours()
{
    for (const LogLanePtr& l : m_lanes) {
        if (l)
            l->refreshChannelColours();
    }
}

void LogTracePanel::channelChanged(const LogChannel* channel)
{
    if (usesChannel(channel))
        redraw();
}

void LogTracePanel::renameChannel(const quor::String& oldName, const quor::String& newName)
{
    bool any = false;
    for (const LogLanePtr& l : m_lanes) {
        if (l && l->renameChannel(oldName, newName))
            any = true;
    }
    if (any)
        redraw();
}

void LogTracePanel::plotResultsArrived()
{
    // Takes what the loader holds for every plot, so that the lanes' revisions tell which changed.
    const bool done = allPlotsDone();
    if (!IsShown())
        return;
    if (m_baseDirty) {
        Refresh(false);
        return;
    }
    if (!hasStaleLanes())
        return;
    const auto since = std::chrono::steady_clock::now() - m_lastLaneDraw;
    const auto interval = std::chrono::milliseconds(kArrivalIntervalMs);
    if (done || since >= interval) {
        refreshStaleLanes();
        return;
    }
    if (!m_arrivalTimer->IsRunning()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(interval - since).count();
        m_arrivalTimer->StartOnce(int(std::clamp<int64_t>(left, 1, kArrivalIntervalMs)));
    }
}

bool LogTracePanel::hasStaleLanes() const
{
    return std::any_of(m_lanes.begin(), m_lanes.end(), [](const LogLanePtr& l) { return l && l->needsPaint(); });
}

bool LogTracePanel::arrivalsWaiting() const
{
    return m_arrivalTimer->IsRunning();
}

void LogTracePanel::refreshStaleLanes()
{
    m_arrivalTimer->Stop();
    std::vector<wxRect> bands;
    staleBands(bands);
    for (const wxRect& band : bands)
        RefreshRect(band, false);
}

void LogTracePanel::onArrivalTimer(wxTimerEvent& /*event*/)
{
    quor::gui::wx::callAtBoundary([&] {
        if (IsShown())
            refreshStaleLanes();
    });
}

void LogTracePanel::staleBands(std::vector<wxRect>& out, bool merge) const
{
    out.clear();
    const int width = GetClientSize().x;
    bool extend = false;
    for (const LogLanePtr& l : m_lanes) {
        if (!l || !l->needsPaint() || l->laneRect().height <= 0) {
            extend = false;
            continue;
        }
        const wxRect& r = l->laneRect();
        if (extend)
            out.back().height = r.GetBottom() + 1 - out.back().y;
        else
            out.push_back(wxRect(0, r.y, width, r.height));
        extend = merge;
    }
}

bool LogTracePanel::allPlotsDone()
{
    return std::none_of(m_lanes.begin(), m_lanes.end(), [](const LogLanePtr& l) { return l && l->isPending(); });
}

// ---- pictures ----

void LogTracePanel::drawBand(wxBitmap& bitmap, const wxRect& band)
{
    const wxSize size = GetClientSize();
    // Drawing keeps the panel's coordinates: the DC and the canvas are shifted to the band's corner, and what falls
    // outside the bitmap is dropped.
    wxMemoryDC dc(bitmap);
    dc.SetDeviceOrigin(-band.x, -band.y);
    const wxColour background = preferenceColour(kBackground);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(background));
    dc.DrawRectangle(band);

    if (!m_lanes.empty()) {
        const wxBrush gapBrush(blendHalf(background, preferenceColour(kLaneHighlight)));
        const wxBrush plainBrush(background);
        dc.SetPen(wxPen(preferenceColour(kSeparatorLine), 1));
        const int x = m_margin - 1;
        const int w = size.x - m_margin + 2;
        int top = 0;
        for (size_t i = 0; i <= m_lanes.size(); ++i) {
            const LogLane* l = i < m_lanes.size() ? m_lanes[i].get() : nullptr;
            if (i < m_lanes.size() && !l)
                continue;
            const int bottom = l ? l->plotRect().y : size.y + 1;
            dc.SetBrush(int(i) == m_dropInsertion ? gapBrush : plainBrush);
            if (bottom - top + 1 > 0)
                dc.DrawRectangle(x, top - 1, w, bottom - top + 1);
            if (l)
                top = l->plotRect().GetBottom() + 1;
        }
    }

    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(preferenceColour(kMarginBackground)));
    dc.DrawRectangle(0, 0, m_margin, size.y);
    dc.SetPen(wxPen(preferenceColour(kAxis), 1));
    dc.DrawLine(m_margin - 1, 0, m_margin - 1, size.y);

    // The lanes in the band, and for their DC part also those whose axis labels may reach into it.
    const int labelReach = 4 * LogLane::kPlotInset;
    wxRect near = band;
    near.Inflate(0, labelReach);
    std::vector<LogLane*> inside;
    std::vector<LogLane*> nearby;
    for (const LogLanePtr& l : m_lanes) {
        if (!l)
            continue;
        if (l->laneRect().Intersects(band))
            inside.push_back(l.get());
        if (l->laneRect().Intersects(near))
            nearby.push_back(l.get());
    }

    // Their DC parts, then all their pixels in one attachment of the bitmap (taking a GTK bitmap's pixels converts
    // the whole bitmap), then their DC parts on top.
    for (LogLane* l : nearby)
        l->paintBackground(dc);
    dc.SelectObject(wxNullBitmap);
    LaneCanvas& canvas = LaneCanvas::shared();
    if (canvas.attach(bitmap, band, band.GetTopLeft())) {
        for (LogLane* l : inside)
            l->paintPixels();
        canvas.detach();
    }
    dc.SelectObject(bitmap);
    dc.SetDeviceOrigin(-band.x, -band.y);
    for (LogLane* l : inside)
        l->paintForeground(dc);
    dc.SelectObject(wxNullBitmap);
}

void LogTracePanel::drawOverlay(wxBitmap& bitmap, const wxRect& clip)
{
    wxMemoryDC dc(bitmap);
    dc.SetClippingRegion(clip);
    for (const LogLanePtr& l : m_lanes) {
        if (l && l->laneRect().Intersects(clip))
            l->paintLegend(dc);
    }
    int start = 0;
    int end = 0;
    const int width = bitmap.GetWidth() - m_margin;
    if (m_host->traceViewOptions().showViewBox && m_host->viewBoxColumns(plotWidth(), start, end) && end >= start) {
        const wxRect box(start + m_margin, 3, end - start, bitmap.GetHeight() - 6);
        const wxRect area = wxRect(m_margin, 0, width, bitmap.GetHeight()).Intersect(clip);
        if (box.width > 0 && box.height > 0 && area.width > 0 && area.height > 0) {
            dc.DestroyClippingRegion();
            dc.SetClippingRegion(area);
            dc.SetPen(wxPen(preferenceColour(kViewBox), 3));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(box);
        }
    }
    dc.DestroyClippingRegion();
    dc.SelectObject(wxNullBitmap);
}

void LogTracePanel::ensurePictures(bool budgeted)
{
    m_drawnBands.clear();
    m_lanesLeft = false;
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    if (!m_base.IsOk() || m_base.GetSize() != size) {
        m_base = wxBitmap(size.x, size.y, 24);
        m_composed = wxBitmap(size.x, size.y, 24);
        m_baseDirty = true;
    }
    std::vector<wxRect> bands;
    if (!m_baseDirty) {
        // Unbudgeted, neighbouring lanes are drawn as one band, and a change of every lane as the whole picture.
        staleBands(bands, !budgeted);
        if (!budgeted && bands.size() == 1 && bands[0].y <= 0 && bands[0].GetBottom() >= size.y - 1)
            m_baseDirty = true;
    }
    if (m_baseDirty) {
        m_baseDirty = false;
        m_arrivalTimer->Stop();
        drawBand(m_base, wxRect(size));
        m_overlayDirty = true;
        m_lastLaneDraw = std::chrono::steady_clock::now();
        m_drawnBands.push_back(wxRect(size));
    } else {
        const auto start = std::chrono::steady_clock::now();
        for (const wxRect& band : bands) {
            // The lanes left for later keep the event loop's turns short while plots stream in.
            if (budgeted && !m_drawnBands.empty() &&
                std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kLaneDrawBudgetMs)) {
                m_lanesLeft = true;
                break;
            }
            m_arrivalTimer->Stop();
            if (!m_bandScratch.IsOk() || m_bandScratch.GetWidth() != size.x || m_bandScratch.GetHeight() < band.height)
                m_bandScratch = wxBitmap(size.x, band.height, 24);
            drawBand(m_bandScratch, band);
            wxMemoryDC from;
            from.SelectObjectAsSource(m_bandScratch);
            {
                wxMemoryDC to(m_base);
                to.Blit(band.x, band.y, band.width, band.height, &from, 0, 0, wxCOPY, false);
            }
            if (!m_overlayDirty) {
                wxMemoryDC to(m_composed);
                to.Blit(band.x, band.y, band.width, band.height, &from, 0, 0, wxCOPY, false);
                to.SelectObject(wxNullBitmap);
                drawOverlay(m_composed, band);
            }
            m_drawnBands.push_back(band);
        }
        if (!m_drawnBands.empty())
            m_lastLaneDraw = std::chrono::steady_clock::now();
    }
    if (m_overlayDirty) {
        m_overlayDirty = false;
        {
            wxMemoryDC from;
            from.SelectObjectAsSource(m_base);
            wxMemoryDC to(m_composed);
            to.Blit(0, 0, size.x, size.y, &from, 0, 0, wxCOPY, false);
        }
        drawOverlay(m_composed, wxRect(size));
    }
}

wxColour LogTracePanel::preferenceColour(int index) const
{
    const quor::Rgba8 v = m_colours[size_t(index)].value();
    return wxColour(v.red, v.green, v.blue);
}

wxRect LogTracePanel::cursorStrip(int column) const
{
    return wxRect(m_margin + column - kCursorStrip / 2, 0, kCursorStrip, GetClientSize().y);
}

void LogTracePanel::drawCursorLine(wxDC& dc)
{
    const int width = plotWidth();
    const int c = m_host->cursorColumn(width);
    m_cursorDrawn = c;
    if (c < 0 || c >= GetClientSize().x - m_margin)
        return;
    dc.SetPen(wxPen(preferenceColour(kCursor), 1));
    dc.DrawLine(m_margin + c, 0, m_margin + c, GetClientSize().y);
}

void LogTracePanel::render(wxDC& dc)
{
    ensurePictures(false);
    // The window shows what was drawn here at its next paint.
    for (const wxRect& band : m_drawnBands)
        RefreshRect(band, false);
    if (!m_composed.IsOk())
        return;
    wxMemoryDC source;
    source.SelectObjectAsSource(m_composed);
    dc.Blit(0, 0, m_composed.GetWidth(), m_composed.GetHeight(), &source, 0, 0, wxCOPY, false);
    drawCursorLine(dc);
}

void LogTracePanel::onPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    quor::gui::wx::callAtBoundary([&] {
        // While plots are pending the changed lanes are drawn within the budget; the picture with the last plot
        // is drawn whole.
        ensurePictures(!allPlotsDone());
        if (!m_composed.IsOk())
            return;
        // Only the damaged rectangles are copied from the cached picture: a cursor move repaints two thin strips.
        wxMemoryDC source;
        source.SelectObjectAsSource(m_composed);
        const wxRegion& damaged = GetUpdateRegion();
        for (wxRegionIterator it(damaged); it; ++it) {
            const wxRect r = it.GetRect();
            dc.Blit(r.x, r.y, r.width, r.height, &source, r.x, r.y, wxCOPY, false);
        }
        drawCursorLine(dc);
        ++m_paintCount;
        // Lanes whose points came after the refresh was asked for were drawn too: show them.
        for (const wxRect& band : m_drawnBands) {
            if (damaged.Contains(band) != wxInRegion)
                RefreshRect(band, false);
        }
        // The lanes the budget left come with a later paint, after the calls already queued for the GUI thread.
        if (m_lanesLeft)
            CallAfter([this] {
                if (IsShown())
                    refreshStaleLanes();
            });
    });
}

// ---- cursor ----

void LogTracePanel::updateCursor()
{
    m_cursorRefresh.clear();
    const int c = m_host->cursorColumn(plotWidth());
    if (c == m_cursorDrawn)
        return;
    const wxRect client(GetClientSize());
    for (int column : {m_cursorDrawn, c}) {
        if (column < 0)
            continue;
        const wxRect strip = cursorStrip(column).Intersect(client);
        if (strip.width <= 0 || strip.height <= 0)
            continue;
        m_cursorRefresh.push_back(strip);
        RefreshRect(strip, false);
    }
    m_cursorDrawn = c;
}

// ---- flash ----

void LogTracePanel::flashChannel(const quor::String& name)
{
    std::vector<quor::String> names;
    channelNames(names);
    wxWindow* hostWindow = m_host->hostWindow();
    if (name.empty() || (hostWindow && !hostWindow->IsShown()) ||
        std::find(names.begin(), names.end(), name) == names.end()) {
        stopFlash();
        return;
    }
    if (m_latchedFlash != name)
        m_latchedFlash.clear();
    if (m_flashing && m_flashChannel == name && !m_latchedFlash.empty())
        return;
    m_flashChannel = name;
    m_flashStart = std::chrono::steady_clock::now();
    if (!m_flashing) {
        m_animTimer = quor::gui::wx::AnimTimer::instance();
        if (m_animTimer)
            m_flashConnection = m_animTimer->connect(this, [this] { onFlashTick(); });
        m_flashing = true;
    }
}

void LogTracePanel::onFlashTick()
{
    m_baseDirty = true;
    Refresh(false);
    if (m_latchedFlash.empty() && flashPhase() > 1)
        stopFlash();
}

double LogTracePanel::flashPhase() const
{
    if (!m_flashing)
        return 1;
    const double ms = double(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_flashStart).count());
    const double phase = ms / 1000.0 * 0.8;
    if (!m_latchedFlash.empty() && m_latchedFlash == m_flashChannel)
        return phase - std::floor(phase);
    return phase;
}

void LogTracePanel::stopFlash()
{
    m_flashChannel.clear();
    m_latchedFlash.clear();
    m_flashConnection.disconnect();
    m_animTimer.reset();
    m_flashing = false;
    repaintCanvas();
}

void LogTracePanel::latchFlash(const quor::String& name)
{
    flashChannel(name);
    if (m_flashing && m_flashChannel == name)
        m_latchedFlash = name;
}

void LogTracePanel::clearLatchedFlash()
{
    m_latchedFlash.clear();
    repaintCanvas();
}

void LogTracePanel::setDropInsertionIndex(int index)
{
    if (index == m_dropInsertion)
        return;
    m_dropInsertion = index;
    repaintCanvas();
}

} // namespace zel
