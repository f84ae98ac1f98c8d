// The view range of the log view engine: the full extent, following or driving the context's view range, zooming
// about a position with a minimum span, panning, centring and the zoom bar.
#include <algorithm>
#include <cmath>

#include <wx/window.h>

#include "core/diag/Exception.h"
#include "gui/wx/ZoomScrollBar2.h"
#include "views/layers/Layer.h"
#include "views/layers/LogContext.h"
#include "views/layers/LogFileModel.h"
#include "views/logview/LogViewImpl.h"
#include "views/logview/LogViewShared.h"
#include "views/logview/RangeConversion.h"
#include "views/logview/Ruler.h"
#include "views/logview/SegmentStrip.h"
#include "views/traces/LogTracePanel.h"

namespace zel {

namespace {

// A value of the kind of the reference scaled by a factor; time is truncated toward zero.
AxisValue scaled(const AxisValue& value, double factor)
{
    if (value.isTime())
        return AxisValue::fromTime(int64_t(double(value.time()) * factor));
    return AxisValue::fromDistance(value.distance() * factor);
}

AxisValue maxOf(const AxisValue& a, const AxisValue& b)
{
    return a < b ? b : a;
}

} // namespace

RangeVariant LogViewImpl::fullRange()
{
    if (m_plotMode == kPlotDistance)
        return m_distanceExtent;
    if (m_plotMode != kPlotTime)
        return TimeRange{0, 0};
    LogFile* log = mainLogFile();
    if (!log || !log->isLoaded())
        return TimeRange{0, 1'000'000'000};
    return logLapTimeRange(log, -1);
}

AxisValue LogViewImpl::minimumRange() const
{
    if (std::holds_alternative<TimeRange>(m_viewRange))
        return AxisValue::fromTime(kMinimumTimeSpan);
    if (std::holds_alternative<DistanceRange>(m_viewRange))
        return AxisValue::fromDistance(kMinimumDistanceSpan);
    throw quor::Exception(L"LogViewImpl::minimumRange() not handled for axis value type.");
}

RangeVariant LogViewImpl::refreshTarget()
{
    if (m_options.trackGlobalViewRange && m_context)
        return m_context->viewRange(m_plotMode);
    return m_localRange->range(m_plotMode == kPlotDistance ? kAxisDistance : kAxisTime);
}

bool LogViewImpl::setViewRange(const RangeVariant& range)
{
    if (m_options.trackGlobalViewRange && m_context && kindOf(range) == m_plotMode)
        m_context->setViewRange(range);
    if (!m_options.trackGlobalViewRange)
        m_localRange->requestConversion(range, m_zoomLayer.get());
    return setViewRangeRefresh();
}

bool LogViewImpl::setViewRangeRefresh()
{
    const RangeVariant target = refreshTarget();
    if (target == m_viewRange)
        return false;
    m_viewRange = target;
    applyViewRange();
    return true;
}

void LogViewImpl::takeContextViewRange()
{
    if (m_context)
        setViewRangeRefresh();
}

void LogViewImpl::applyViewRange()
{
    const RangeVariant full = fullRange();
    if (m_ruler)
        m_ruler->setRanges(full, m_viewRange);
    if (m_segmentStrip)
        m_segmentStrip->setRanges(full, m_viewRange);
    updateZoomBar();
    redraw();
    if (m_tracePanel)
        m_tracePanel->updateCursor();
    m_parent->Refresh();
}

void LogViewImpl::zoomAll()
{
    setViewRange(fullRange());
}

void LogViewImpl::zoomToMainLayer()
{
    Layer* layer = mainLayer();
    if (!layer)
        return;
    layer->refreshLapRange();
    setViewRange(layer->lapRange());
}

void LogViewImpl::zoomToSelection()
{
    setViewRange(m_selection);
}

RangeVariant LogViewImpl::clampRange(const AxisValue& start, const AxisValue& span)
{
    const RangeVariant full = fullRange();
    const AxisValue first = rangeStart(full);
    const AxisValue last = rangeEnd(full);
    AxisValue s = maxOf(start, first);
    AxisValue e = s + span;
    if (last < e) {
        e = last;
        s = maxOf(e - span, first);
    }
    return makeRange(s, e);
}

void LogViewImpl::zoomAbout(double exponent, const LogCursor& cursor)
{
    zoomAround(exponent, positionOf(cursor));
}

void LogViewImpl::zoomAround(double exponent, const AxisValue& v)
{
    const AxisValue minimum = minimumRange();
    const double f = std::exp(-exponent);
    const AxisValue start = rangeStart(m_viewRange);
    const AxisValue end = rangeEnd(m_viewRange);
    const RangeVariant a = makeRange(start, v);
    const RangeVariant b = makeRange(v, end);
    AxisValue left = lerp(a, f) - rangeStart(a);
    const AxisValue right = lerp(b, f) - rangeStart(b);
    AxisValue newStart = v - left;
    AxisValue newSpan = left + right;
    if (newSpan < minimum) {
        const double g = invLerp(m_viewRange, v);
        left = scaled(minimum, g);
        newStart = v - left;
        newSpan = minimum;
    }
    setViewRange(clampRange(newStart, newSpan));
}

void LogViewImpl::pan(double pixels)
{
    const double width = double(rulerWidth());
    const AxisValue d = lerp(m_viewRange, pixels / width);
    setViewRange(clampRange(d, rangeEnd(m_viewRange) - rangeStart(m_viewRange)));
}

void LogViewImpl::centreOnCursor()
{
    const AxisValue half = lerp(m_viewRange, 0.5) - rangeStart(m_viewRange);
    setViewRange(clampRange(positionOf(m_cursor) - half, rangeEnd(m_viewRange) - rangeStart(m_viewRange)));
}

// The bar runs from 0 to the span of the full range: positions are counted from the full range's start, which in
// distance lies below 0 when the main layer begins after the log's start.
void LogViewImpl::updateZoomBar()
{
    if (!m_zoomBar)
        return;
    if (!m_context) {
        m_zoomBar->setValues(0, 1, 2);
        return;
    }
    const RangeVariant full = fullRange();
    if (const TimeRange* time = std::get_if<TimeRange>(&m_viewRange)) {
        const TimeRange* extent = std::get_if<TimeRange>(&full);
        const int64_t start = extent ? extent->start : 0;
        const int64_t total = extent ? extent->end - extent->start : 0;
        m_zoomBar->setValues(time->start - start, time->end - time->start, total);
    } else {
        const DistanceRange& distance = std::get<DistanceRange>(m_viewRange);
        const DistanceRange* extent = std::get_if<DistanceRange>(&full);
        const double start = extent ? extent->start : 0.0;
        const double total = extent ? extent->end - extent->start : 0.0;
        m_zoomBar->setValues(int64_t((distance.start - start) * 1e6), int64_t((distance.end - distance.start) * 1e6),
                             int64_t(total * 1e6));
    }
}

void LogViewImpl::onZoomBarPosition(int64_t position, int64_t thumb)
{
    const RangeVariant full = fullRange();
    if (const TimeRange* extent = std::get_if<TimeRange>(&full)) {
        const int64_t start = extent->start + position;
        setViewRange(makeRange(AxisValue::fromTime(start), AxisValue::fromTime(start + thumb)));
    } else {
        const double start = std::get<DistanceRange>(full).start;
        setViewRange(makeRange(AxisValue::fromDistance(start + double(position) / 1e6),
                               AxisValue::fromDistance(start + double(position + thumb) / 1e6)));
    }
}

void LogViewImpl::onZoomBarDoubleClick()
{
    if (m_zoomBar && m_zoomBar->length() == m_zoomBar->total())
        zoomToMainLayer();
    else
        zoomAll();
}

int LogViewImpl::rulerWidth() const
{
    return m_ruler ? std::max(1, m_ruler->plotWidth()) : 1;
}

AxisValue LogViewImpl::valueAtPixel(int x) const
{
    if (m_ruler)
        return m_ruler->valueAtPixel(x);
    return lerp(m_viewRange, double(x));
}

AxisValue LogViewImpl::valueAtPanelColumn(int x) const
{
    return valueAtPixel(x - (m_ruler ? m_ruler->leftMargin() : 0));
}

} // namespace zel
