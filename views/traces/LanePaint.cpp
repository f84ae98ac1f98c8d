// The paint of one lane: background, grid and value axes through the toolkit's DC, then alarm columns, selection,
// non-primary shading, traces and limit lines with Anti-Grain Geometry straight into the bitmap's pixels, then
// marker lines and the loading text; the legend goes on the panel's overlay.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include "gui/grid/AxisTickGen.h"
#include "views/layers/ChannelsModel.h"
#include "views/layers/Layer.h"
#include "views/layers/Layers.h"
#include "views/layers/LogContext.h"
#include "views/logview/LanePainter.h"
#include "views/logview/TraceLayerData.h"
#include "views/traces/LogLane.h"
#include "views/traces/LogTracePanel.h"
#include "views/traces/TracePanelHost.h"

namespace zel {

namespace {

quor::Rgba8 withAlphaFactor(quor::Rgba8 c, double factor)
{
    c.alpha = uint8_t(std::clamp(c.alpha * factor, 0.0, 255.0));
    return c;
}

wxColour namedWxColour(const wchar_t* name)
{
    return quor::gui::wx::SmartColour::parse(name).toWxColour();
}

// The width of one axis column of the margin: the digits' text and 8 pixels.
int axisColumnWidth(wxDC& dc)
{
    return dc.GetTextExtent(L"0123456789.").x + 8;
}

} // namespace

void LogLane::paint(wxMemoryDC& dc, wxBitmap& bitmap)
{
    paintBackground(dc);
    // The pixels are written directly: the DC lets go of the bitmap meanwhile.
    dc.SelectObject(wxNullBitmap);
    LaneCanvas& canvas = LaneCanvas::shared();
    if (canvas.attach(bitmap, m_plotRect)) {
        paintPixels();
        canvas.detach();
    }
    dc.SelectObject(bitmap);
    paintForeground(dc);
}

void LogLane::paintBackground(wxDC& dc)
{
    TracePanelHost* laneHost = host();
    if (!laneHost || !m_panel)
        return;
    const wxRect plot = m_plotRect;
    if (plot.width > 0) {
        const RangeVariant range = laneHost->viewRange();
        for (const LogTracePtr& t : m_traces) {
            if (t)
                t->requestPlots(plot.width, range);
        }
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(m_panel->preferenceColour(LogTracePanel::kBackground)));
    dc.DrawRectangle(plot);
    if (plot.width > 0 && plot.height > 0)
        paintAxes(dc);
}

uint64_t LogLane::plotRevision() const
{
    uint64_t stamp = m_traces.size();
    for (const LogTracePtr& t : m_traces) {
        const size_t count = t ? t->layerPlotCount() : 0;
        stamp = stamp * 1000003u + count;
        for (size_t i = 0; i < count; ++i)
            stamp = stamp * 1000003u + t->layerPlot(i)->revision();
    }
    return stamp;
}

void LogLane::paintPixels()
{
    TracePanelHost* laneHost = host();
    m_showedLoading = false;
    ++m_pixelPaints;
    // Taken after the paint: the paint itself collects what the loader holds.
    struct StampAfterPaint {
        LogLane& lane;
        ~StampAfterPaint() { lane.m_paintedRevision = lane.plotRevision(); }
    } stamp{*this};
    if (!laneHost || !m_panel || m_plotRect.width <= 0 || m_plotRect.height <= 0)
        return;
    double minimum = 0;
    double maximum = 1;
    visibleRange(minimum, maximum);
    LanePainter painter(laneHost, m_points, m_plotRect.width, m_plotRect.height, minimum, maximum,
                        m_panel->backgroundColour().value());
    if (!painter.canvas.isAttached())
        return;
    painter.canvas.setArea(m_plotRect);
    paintAlarms(painter);
    paintSelection(painter);
    paintNonPrimary(painter);
    paintTraces(painter);
    paintLimitLines(painter);
    m_showedLoading = painter.loading;
}

void LogLane::paintForeground(wxDC& dc)
{
    TracePanelHost* laneHost = host();
    if (!laneHost || !m_panel)
        return;
    const wxRect plot = m_plotRect;
    dc.SetClippingRegion(plot);
    if (laneHost->traceViewOptions().showMarkers && plot.width > 0) {
        std::vector<int> columns;
        laneHost->markerColumns(plot.width, columns);
        std::vector<bool> drawn(size_t(plot.width), false);
        wxPen pen(quor::gui::wx::SmartColour::parse(L"MarkerLap").toWxColour(), 1, wxPENSTYLE_USER_DASH);
        static const wxDash kDashes[] = {4, 4};
        pen.SetDashes(2, kDashes);
        dc.SetPen(pen);
        for (int c : columns) {
            if (c < 0 || c >= plot.width || drawn[size_t(c)])
                continue;
            drawn[size_t(c)] = true;
            dc.DrawLine(plot.x + c, plot.y, plot.x + c, plot.y + plot.height);
        }
    }
    if (m_showedLoading) {
        dc.SetFont(m_panel->GetFont());
        dc.SetTextForeground(namedWxColour(L"GraphText"));
        dc.DrawText(L"Generating Preview...", plot.x + 5, plot.y + 5);
    }
    dc.DestroyClippingRegion();
}

void LogLane::paintAlarms(LanePainter& painter)
{
    const quor::Rgba8 colour = withAlphaFactor(painter.alarmColour.value(), LanePainter::kAlarmAlphaFactor);
    for (const LogTracePtr& t : m_traces) {
        if (!t || !t->config().drawAlarms)
            continue;
        t->alarmColumns(painter.width, m_points, painter.range);
        for (const TracePoint& p : m_points) {
            const int32_t c = signedColumn(p);
            if (c >= 0 && c < painter.width)
                painter.canvas.blendRect(wxRect(m_plotRect.x + c, m_plotRect.y, 1, m_plotRect.height), colour);
        }
    }
}

void LogLane::paintSelection(LanePainter& painter)
{
    TracePanelHost* laneHost = host();
    const RangeVariant selection = laneHost->selection();
    if (!sameKind(selection, painter.range) || !(axisSpan(selection) != 0))
        return;
    double a = 0;
    double b = 0;
    if (const TimeRange* t = std::get_if<TimeRange>(&selection)) {
        a = rangeFraction(painter.range, t->start, 0);
        b = rangeFraction(painter.range, t->end, 0);
    } else {
        const DistanceRange& d = std::get<DistanceRange>(selection);
        a = rangeFraction(painter.range, 0, d.start);
        b = rangeFraction(painter.range, 0, d.end);
    }
    if (!std::isfinite(a) || !std::isfinite(b))
        return;
    if (a > b)
        std::swap(a, b);
    const double left = std::clamp(a * painter.width, -1.0, painter.width + 1.0);
    const double right = std::clamp(b * painter.width, -1.0, painter.width + 1.0);
    const int x0 = m_plotRect.x + int(left);
    const int x1 = m_plotRect.x + int(right);
    painter.canvas.blendRect(wxRect(x0, m_plotRect.y, std::max(x1 - x0, 1), m_plotRect.height),
                             withAlphaFactor(painter.selectionColour.value(), LanePainter::kSelectionAlphaFactor));
}

void LogLane::paintNonPrimary(LanePainter& painter)
{
    TracePanelHost* laneHost = host();
    if (!laneHost->traceViewOptions().highlightNonPrimary || !painter.layer0 || !painter.layer0->logFile())
        return;
    const TimeRange* view = std::get_if<TimeRange>(&painter.range);
    if (!view || painter.layer0->lap() < 0)
        return;
    const TimeRange& lap = painter.layer0->lapRange();
    if (lap.end <= lap.start)
        return;
    const double a = rangeFraction(painter.range, lap.start, 0);
    const double b = rangeFraction(painter.range, lap.end, 0);
    if (!std::isfinite(a) || !std::isfinite(b))
        return;
    const int startColumn = int(std::clamp(a * painter.width, 0.0, double(painter.width)));
    const int endColumn = int(std::clamp(b * painter.width, 0.0, double(painter.width)));
    const quor::Rgba8 top{170, 170, 170, 16};
    const quor::Rgba8 bottom{170, 170, 170, 48};
    if (startColumn > 0) {
        painter.canvas.setArea(wxRect(m_plotRect.x, m_plotRect.y, startColumn, m_plotRect.height));
        painter.canvas.fillVerticalGradient(top, bottom);
    }
    if (endColumn < painter.width) {
        painter.canvas.setArea(
            wxRect(m_plotRect.x + endColumn, m_plotRect.y, painter.width - endColumn, m_plotRect.height));
        painter.canvas.fillVerticalGradient(top, bottom);
    }
    painter.canvas.setArea(m_plotRect);
}

void LogLane::paintTraces(LanePainter& painter)
{
    const double h = painter.height - 1;
    const quor::String& flash = m_panel->flashChannelName();
    for (size_t ti = 0; ti < m_traces.size(); ++ti) {
        LogTrace* trace = m_traces[ti].get();
        if (!trace)
            continue;
        double lo = 0;
        double hi = 1;
        traceRange(*trace, lo, hi);
        for (size_t layer = painter.layerCount; layer-- > 0;) {
            trace->plotPoints(layer, h, painter.width, m_points, lo, hi, painter.range);
            if (m_points.empty()) {
                if (trace->isPending())
                    painter.loading = true;
                continue;
            }
            double alpha = 1;
            double width = 1;
            if (painter.layers) {
                if (!painter.layers->layerAt(layer))
                    continue;
                alpha = painter.layers->opacity(layer);
                width = painter.layers->lineWidth(layer);
            }
            quor::Rgba8 colour = trace->colour(ti, layer);
            colour.alpha = uint8_t(std::clamp(alpha * 255.0, 0.0, 255.0));
            TraceLineSource source{m_points.data(), m_points.size(), 0, -100.0, double(painter.height) + 100.0};

            const double phase = (!flash.empty() && trace->config().channelName == flash) ? m_panel->flashPhase() : 1;
            if (phase >= 0 && phase < 1) {
                const double l = 0.5 - 0.5 * std::cos(phase * 2 * std::numbers::pi * 2);
                quor::Rgba8 halo = colour;
                halo.alpha = uint8_t(std::clamp(l * alpha * 255.0, 0.0, 255.0));
                const quor::Rgba8 target = painter.flashColour.value();
                colour.red = uint8_t(colour.red + (target.red - colour.red) * l);
                colour.green = uint8_t(colour.green + (target.green - colour.green) * l);
                colour.blue = uint8_t(colour.blue + (target.blue - colour.blue) * l);
                painter.canvas.setLine(width + 2, halo);
                painter.canvas.drawTraceLine(source, m_plotRect.GetTopLeft());
            }
            painter.canvas.setLine(width, colour);
            painter.canvas.drawTraceLine(source, m_plotRect.GetTopLeft());

            // Sample marks where a sample is at least 4 pixels from the next, fading in up to 6 pixels.
            const uint64_t n = trace->sampleCount(layer);
            const double w4 = painter.width / 4.0;
            const double w6 = painter.width / 6.0;
            if (host()->traceViewOptions().showSamplePoints && n > 0 && double(n) <= w4) {
                double markAlpha = alpha * 255.0 * 2.0 / 3.0;
                if (double(n) > w6)
                    markAlpha *= (w4 - double(n)) / (w4 - w6);
                quor::Rgba8 mark = trace->colour(ti, layer);
                mark.alpha = uint8_t(std::clamp(markAlpha, 0.0, 255.0));
                for (const TracePoint& p : m_points) {
                    if (!p.isSingleSample() || std::isnan(p.value) || p.value < 0 || p.value > painter.height)
                        continue;
                    const int x = m_plotRect.x + signedColumn(p);
                    const int y = m_plotRect.y + int(std::floor(p.value));
                    painter.canvas.blendRect(wxRect(x - 1, y - 1, 3, 3), mark);
                }
            }
        }
    }
}

void LogLane::paintLimitLines(LanePainter& painter)
{
    if (!painter.channels)
        return;
    const double h = painter.height - 1;
    for (const LogTracePtr& t : m_traces) {
        if (!t || !t->config().drawAlarmBounds)
            continue;
        const ChannelLimits& alarms = painter.channels->alarms(t->config().channelName);
        if (!alarms.min.enabled && !alarms.max.enabled)
            continue;
        double lo = 0;
        double hi = 1;
        traceRange(*t, lo, hi);
        for (const ChannelLimit* limit : {&alarms.min, &alarms.max}) {
            if (!limit->enabled)
                continue;
            const double y = std::round(h - h / (hi - lo) * (limit->value - lo));
            if (!std::isfinite(y) || y < 0 || y >= painter.height)
                continue;
            painter.canvas.blendRect(wxRect(m_plotRect.x, m_plotRect.y + int(y), painter.width, 1),
                                     painter.boundsColour);
        }
    }
}

void LogLane::paintAxes(wxDC& dc)
{
    TracePanelHost* laneHost = host();
    std::vector<TraceGridTick> ticks;
    laneHost->gridTicks(m_plotRect.width, ticks);
    const wxPen minorPen(m_panel->preferenceColour(LogTracePanel::kMinorGrid), 1);
    const wxPen majorPen(m_panel->preferenceColour(LogTracePanel::kMajorGrid), 1);
    for (const TraceGridTick& tick : ticks) {
        if (tick.column < 0)
            continue;
        dc.SetPen(tick.major ? majorPen : minorPen);
        dc.DrawLine(m_plotRect.x + tick.column, m_plotRect.y, m_plotRect.x + tick.column, m_plotRect.GetBottom() + 1);
    }

    std::vector<wxRect> bands;
    if (!m_multiAxis) {
        LogTraceInfoConfig config;
        visibleRange(config.minimum, config.maximum);
        paintAxis(dc, config, 0, bands, nullptr, 0);
        return;
    }
    std::vector<int> claimed;
    for (const LogTracePtr& t : m_traces) {
        if (t && t->config().drawAxis && t->config().axisColumn >= 0)
            claimed.push_back(t->config().axisColumn);
    }
    std::sort(claimed.begin(), claimed.end());
    int freeColumn = 0;
    for (size_t ti = 0; ti < m_traces.size(); ++ti) {
        LogTrace* t = m_traces[ti].get();
        if (!t || (!t->config().drawAxis && !t->config().drawHlines))
            continue;
        int column = t->config().axisColumn;
        if (column < 0) {
            while (std::binary_search(claimed.begin(), claimed.end(), freeColumn))
                ++freeColumn;
            column = freeColumn++;
        }
        t->updateRange();
        paintAxis(dc, t->config(), column, bands, t, ti);
    }
}

void LogLane::paintAxis(wxDC& dc, const LogTraceInfoConfig& config, int column, std::vector<wxRect>& bands,
                        LogTrace* trace, size_t traceIndex)
{
    const wxRect& plot = m_plotRect;
    if (m_traces.empty() || plot.height <= 0 || !(config.minimum < config.maximum))
        return;
    const wxFont font =
        m_panel->GetFont().IsOk() ? m_panel->GetFont() : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    dc.SetFont(font);

    double lo = config.minimum;
    double hi = config.maximum;
    wxColour axisColour = m_panel->preferenceColour(LogTracePanel::kAxis);
    wxColour textColour = namedWxColour(L"GraphMarginText");
    int bandTop = plot.y;
    int bandBottom = plot.GetBottom();
    if (m_multiAxis && trace) {
        applyPercentBand(config, lo, hi);
        applyZoom(lo, hi);
        const double h = plot.height - 1;
        const double yMax = plot.y + h - h / (hi - lo) * (config.maximum - lo);
        const double yMin = plot.y + h - h / (hi - lo) * (config.minimum - lo);
        if (!std::isfinite(yMax) || !std::isfinite(yMin))
            return;
        bandTop = int(std::clamp(yMax, -1e6, 1e6));
        bandBottom = int(std::clamp(yMin, -1e6, 1e6));
        const quor::Rgba8 c = trace->colour(traceIndex, 0);
        axisColour = textColour = wxColour(c.red, c.green, c.blue);
    }
    if (!(lo < hi))
        return;
    const wxRect band(plot.x, bandTop, plot.width, std::max(bandBottom - bandTop + 1, 1));
    bool hlines = config.drawHlines;
    if (hlines && m_multiAxis) {
        const bool overlaps =
            std::any_of(bands.begin(), bands.end(), [&](const wxRect& r) { return r.Intersects(band); });
        if (overlaps)
            hlines = false;
        else
            bands.push_back(band);
    }

    quor::gui::wx::AxisTickGen ticks;
    ticks.configure(lo, hi, plot.height, font, false, false, false);
    const int axisX = m_laneRect.x + m_margin - 1 - column * axisColumnWidth(dc);
    if (config.drawAxis) {
        dc.SetPen(wxPen(axisColour, 1));
        const int top = std::max(bandTop, plot.y - 1);
        const int bottom = std::min(bandBottom, plot.GetBottom());
        if (bottom > top)
            dc.DrawLine(axisX, top, axisX, bottom + 1);
    }
    const wxPen minorPen(m_panel->preferenceColour(LogTracePanel::kMinorGrid), 1);
    const wxPen majorPen(m_panel->preferenceColour(LogTracePanel::kMajorGrid), 1);
    dc.SetTextForeground(textColour);
    ticks.resetIteration();
    bool minor = false;
    bool labelled = false;
    int position = 0;
    quor::String label;
    while (ticks.next(minor, labelled, position)) {
        const int y = plot.GetBottom() - position;
        if (y < plot.y || y > plot.GetBottom() || y < bandTop || y > bandBottom)
            continue;
        if (hlines) {
            dc.SetPen(minor ? minorPen : majorPen);
            dc.DrawLine(m_innerRect.x, y, m_innerRect.GetRight() + 1, y);
        }
        if (!config.drawAxis)
            continue;
        dc.SetPen(wxPen(axisColour, 1));
        dc.DrawLine(axisX - (minor ? 2 : 4), y, axisX, y);
        if (!labelled)
            continue;
        ticks.currentLabelText(label);
        const wxSize extent = dc.GetTextExtent(label);
        if (m_multiAxis)
            dc.DrawRotatedText(label, axisX - 6 - extent.y, y + extent.x / 2, 90);
        else
            dc.DrawText(label, axisX - 6 - extent.x, y - extent.y / 2);
    }
    if (hlines && lo < 0 && hi > 0) {
        const int y = plot.GetBottom() - ticks.zeroPosition();
        if (y > plot.y && y < plot.GetBottom()) {
            wxPen zero(m_panel->preferenceColour(LogTracePanel::kZeroGrid), 1, wxPENSTYLE_USER_DASH);
            static const wxDash kZeroDashes[] = {1, 2};
            zero.SetDashes(2, kZeroDashes);
            dc.SetPen(zero);
            dc.DrawLine(m_innerRect.x, y, m_innerRect.GetRight() + 1, y);
        }
    }
}

// ---- legend ----

void LogLane::buildLegend(wxDC& dc)
{
    (void)dc;
    std::vector<LogLegendEntry> previous = std::move(m_legend);
    m_legend.clear();
    LogContext* laneContext = context();
    ChannelsModel* channels = channelsModel();
    const size_t layerCount = laneContext ? laneContext->layers().layerCount() : 0;
    for (size_t ti = 0; ti < m_traces.size(); ++ti) {
        LogTrace* trace = m_traces[ti].get();
        if (!trace)
            continue;
        LogLegendEntry entry;
        entry.trace = trace;
        entry.channelName = trace->config().channelName;
        if (!channels) {
            entry.displayName = entry.channelName;
            entry.value0 = entry.value1 = entry.delta = L"-";
        } else {
            entry.displayName = laneContext->channelDisplayName(entry.channelName);
            entry.value0 = channels->valueText(entry.channelName, 0);
            if (m_showLayerLegend && layerCount >= 2)
                entry.value1 = channels->valueText(entry.channelName, 1);
            if (m_showDeltaLegend && layerCount >= 2) {
                const double a = channels->cursorValue(entry.channelName, 0);
                const double b = channels->cursorValue(entry.channelName, 1);
                entry.delta = std::isfinite(a) && std::isfinite(b)
                                  ? quor::String(L"\u0394 ") +
                                        ChannelsModel::plainNumber(b - a, channels->decimalPlaces(entry.channelName))
                                  : quor::String(L"-");
            }
        }
        const quor::Rgba8 c0 = trace->colour(ti, 0);
        const quor::Rgba8 c1 = trace->colour(ti, 1);
        entry.colour0 = wxColour(c0.red, c0.green, c0.blue);
        entry.colour1 = wxColour(c1.red, c1.green, c1.blue);
        for (const LogLegendEntry& old : previous) {
            if (old.trace == trace)
                entry.hovered = old.hovered;
        }
        m_legend.push_back(std::move(entry));
    }
}

void LogLane::paintLegend(wxDC& dc)
{
    buildLegend(dc);
    const wxRect& plot = m_plotRect;
    if (m_highlighted) {
        const wxColour h = m_highlightColour.toWxColour();
        dc.GradientFillLinear(plot, wxColour(h.Red(), h.Green(), h.Blue(), 16),
                              wxColour(h.Red(), h.Green(), h.Blue(), 80), wxDOWN);
    }
    if (!legendShown() || m_legend.empty() || plot.width <= 0 || plot.height <= 0)
        return;

    dc.SetFont(m_panel->GetFont());
    int nameWidth = 0;
    int valueWidth = 0;
    int layer1Width = 0;
    int deltaWidth = 0;
    int rowHeight = 0;
    for (const LogLegendEntry& e : m_legend) {
        const wxSize name = dc.GetTextExtent(e.displayName);
        nameWidth = std::max(nameWidth, name.x);
        rowHeight = std::max(rowHeight, name.y);
        valueWidth = std::max(valueWidth, dc.GetTextExtent(e.value0).x);
        layer1Width = std::max(layer1Width, dc.GetTextExtent(e.value1).x);
        deltaWidth = std::max(deltaWidth, dc.GetTextExtent(e.delta).x);
    }
    const int o = plot.x + plot.width - 1;
    const int deltaColumn = o - 5 - std::max(deltaWidth, 50);
    int edge = m_showDeltaLegend ? deltaColumn - 5 : o - 5;
    int layer1Column = edge;
    if (m_showLayerLegend) {
        layer1Column = edge - std::max(layer1Width, 50);
        edge = layer1Column - 5;
    }
    const int valueColumn = edge - std::max(valueWidth, 50);
    const int nameColumn = valueColumn - std::max(nameWidth, 50) - 5;
    const int n = int(m_legend.size());
    const wxRect box(nameColumn - 18, plot.y + 2, o - nameColumn + 16, n * rowHeight + 2 * (n + 2));
    m_legendRect = box;

    const wxColour legend = m_legendColour.toWxColour();
    dc.SetBrush(wxBrush(wxColour(legend.Red(), legend.Green(), legend.Blue(), 127)));
    dc.SetPen(wxPen(wxColour(0, 0, 0, 85), 1));
    dc.DrawRoundedRectangle(box, 2);
    dc.SetTextForeground(m_legendTextColour.toWxColour());
    for (int i = 0; i < n; ++i) {
        LogLegendEntry& e = m_legend[size_t(i)];
        const int rowTop = plot.y + 5 + i * (rowHeight + 2);
        e.hitRect = wxRect(box.x + 2, rowTop - 1, box.width - 5, rowHeight + 2);
        if (e.hovered) {
            const wxColour h = m_highlightColour.toWxColour();
            dc.GradientFillLinear(e.hitRect, wxColour(h.Red(), h.Green(), h.Blue(), 16),
                                  wxColour(h.Red(), h.Green(), h.Blue(), 80), wxDOWN);
        }
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(e.colour0));
        dc.DrawRectangle(nameColumn - 15, rowTop + (rowHeight - 10) / 2, 10, 10);
        dc.DrawText(e.displayName, nameColumn, rowTop - 1);
        dc.DrawText(e.value0, valueColumn, rowTop - 1);
        if (m_showLayerLegend && !e.value1.empty())
            dc.DrawText(e.value1, layer1Column, rowTop - 1);
        if (m_showDeltaLegend && !e.delta.empty())
            dc.DrawText(e.delta, deltaColumn, rowTop - 1);
    }
}

} // namespace zel
