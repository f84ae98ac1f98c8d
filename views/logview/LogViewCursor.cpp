// The cursor and the markers of the log view engine: clicks and drags on the ruler, keyboard steps, snapping,
// publishing to the log context, lap cursors, and the markers of the view range for the ruler.
#include <algorithm>
#include <cmath>

#include "core/objects/ScopeGuard.h"
#include "logdata/channels/ChannelSampleReader.h"
#include "logdata/source/LogDataSource.h"
#include "views/layers/Layer.h"
#include "views/layers/LogContext.h"
#include "views/layers/LogFileModel.h"
#include "views/logview/LogViewImpl.h"
#include "views/logview/LogViewShared.h"
#include "views/logview/Ruler.h"
#include "views/traces/LogLane.h"
#include "views/traces/LogTracePanel.h"

namespace zel {

AxisValue LogViewImpl::positionOf(const LogCursor& cursor)
{
    return cursor.timeBased ? AxisValue::fromTime(cursor.time) : AxisValue::fromDistance(cursor.distance);
}

LogCursor LogViewImpl::cursorOf(const AxisValue& value)
{
    LogCursor cursor;
    if (value.isTime()) {
        cursor.timeBased = true;
        cursor.valid = kTimeValid;
        cursor.time = value.time();
    } else {
        cursor.timeBased = false;
        cursor.valid = kDistanceValid;
        cursor.distance = value.distance();
    }
    return cursor;
}

namespace {

bool sameCursor(const LogCursor& a, const LogCursor& b)
{
    return a.timeBased == b.timeBased && a.time == b.time && a.distance == b.distance;
}

} // namespace

double LogViewImpl::cursorPixel(const LogCursor& cursor)
{
    const AxisValue position = positionOf(cursor);
    if (position.kind() != kindOf(m_viewRange))
        return 0.0;
    return double(rulerWidth()) * invLerp(m_viewRange, position);
}

int LogViewImpl::cursorColumn(int width)
{
    const AxisValue position = positionOf(m_cursor);
    if (position.kind() != kindOf(m_viewRange) || isEmpty(m_viewRange))
        return -1;
    // A cursor far outside a narrow view lies beyond any int: left of the view (or not a number) it has no column;
    // right of it, the width stands for every column past the plot.
    const double column = std::floor(double(width) * invLerp(m_viewRange, position));
    if (!(column >= 0))
        return -1;
    return column < double(width) ? int(column) : width;
}

double LogViewImpl::snapStep()
{
    int32_t mode = 0;
    uint32_t divisor = 0;
    const bool enabled = readSnapSettings(m_context, mode, divisor);
    const double tick = m_ruler ? m_ruler->ticks().minorStep() : 0.0;
    if (m_plotMode == kPlotDistance) {
        if (!enabled)
            return tick;
        if (mode == 0)
            return 0.001;
        const double step = divisor != 0 ? tick / double(divisor) : tick;
        return step > 0 ? step : 0.001;
    }
    const int64_t ruler = int64_t(tick * 1e9);
    if (!enabled)
        return double(ruler);
    int64_t base = 1;
    if (LogFile* log = mainLogFile())
        if (log->isLoaded())
            if (LogDataSourcePtr source = log->dataSource())
                if (LogChannelPtr channel = source->timeBaseChannel()) {
                    ChannelSampleReader reader(channel, 2);
                    const double rate = reader.sampleRate();
                    if (rate > 0)
                        base = std::max<int64_t>(1, int64_t(1e9 / rate));
                }
    int64_t step = mode == 0 ? base : ruler;
    if (divisor != 0)
        step /= int64_t(divisor);
    return double(step > 0 ? step : base);
}

LogCursor LogViewImpl::snapCursor(const LogCursor& cursor)
{
    int32_t mode = 0;
    uint32_t divisor = 0;
    if (!readSnapSettings(m_context, mode, divisor))
        return cursor;
    const double step = snapStep();
    if (m_plotMode == kPlotTime) {
        LogCursor result = cursor;
        result.timeBased = true;
        result.valid = kTimeValid;
        result.distance = 0;
        const int64_t s = int64_t(step);
        if (s > 0)
            result.time = s * ((cursor.time + s / 2) / s);
        return result;
    }
    LogCursor result = cursor;
    result.timeBased = false;
    result.valid = kDistanceValid;
    result.time = 0;
    if (step > 0)
        result.distance = std::floor((cursor.distance + step / 2) / step) * step;
    return result;
}

void LogViewImpl::setCursor(const LogCursor& cursor)
{
    m_cursor = snapCursor(cursor);
    if (m_tracePanel)
        m_tracePanel->updateCursor();
}

void LogViewImpl::publishCursor()
{
    if (m_emittingCursor)
        return;
    m_emittingCursor = true;
    const auto clear = quor::onScopeExit([this] { m_emittingCursor = false; });
    LogCursor copy = m_cursor;
    m_cursorChanged.emit(copy);
    if (m_context)
        m_context->setCursor(copy, true);
}

void LogViewImpl::onAxisClick(const AxisValue& value)
{
    AxisValue v = value;
    if (rangeEnd(m_viewRange) < v)
        v = rangeEnd(m_viewRange);
    if (v < rangeStart(m_viewRange))
        v = rangeStart(m_viewRange);
    const LogCursor before = m_cursor;
    setCursor(cursorOf(v));
    if (!sameCursor(before, m_cursor))
        publishCursor();
}

void LogViewImpl::onAxisDrag(int, int dy, int x, int)
{
    const int width = rulerWidth();
    x = std::clamp(x, 0, width - 1);
    LogCursor c = m_cursor;
    // The cursor may lie far outside the view: its pixel is compared only while it is a column of the ruler.
    const double pixel = cursorPixel(c);
    if (!(pixel >= 0 && pixel < double(width)) || x != int(pixel))
        c = cursorOf(valueAtPixel(x));
    c = snapCursor(c);
    if (dy != 0)
        zoomAbout(double(dy) / 100.0, c);
    const LogCursor before = m_cursor;
    setCursor(c);
    if (!sameCursor(before, m_cursor))
        publishCursor();
}

LogCursor LogViewImpl::clampCursor(const LogCursor& cursor)
{
    const RangeVariant full = fullRange();
    const AxisValue position = positionOf(cursor);
    if (position.kind() != kindOf(full))
        return cursor;
    if (position < rangeStart(full))
        return cursorOf(rangeStart(full));
    if (rangeEnd(full) < position)
        return cursorOf(rangeEnd(full));
    return cursor;
}

void LogViewImpl::stepCursorByPixels(int n)
{
    const int width = rulerWidth();
    LogCursor c = m_cursor;
    int32_t mode = 0;
    uint32_t divisor = 0;
    const bool snapping = readSnapSettings(m_context, mode, divisor);
    const double snap = snapping ? snapStep() : 0.0;
    if (const DistanceRange* distance = std::get_if<DistanceRange>(&m_viewRange)) {
        double step = (distance->end - distance->start) * double(n) / double(width);
        if (snapping && snap > std::abs(step))
            step = n < 0 ? -snap : snap;
        if (!c.timeBased)
            c.distance += step;
    } else {
        const TimeRange& time = std::get<TimeRange>(m_viewRange);
        int64_t step = int64_t(n) * (time.end - time.start) / int64_t(width);
        if (snapping && snap > double(std::llabs(step)))
            step = n < 0 ? -int64_t(snap) : int64_t(snap);
        if (c.timeBased)
            c.time += step;
    }
    if (snapping)
        c = snapCursor(c);
    c = clampCursor(c);
    const LogCursor before = m_cursor;
    setCursor(c);
    if (!sameCursor(before, m_cursor))
        publishCursor();
}

void LogViewImpl::stepCursorBySamples(int n)
{
    LogCursor c = m_cursor;
    LogFile* log = mainLogFile();
    if (m_context && log && log->isLoaded()) {
        if (m_plotMode == kPlotDistance) {
            c = cursorOf(AxisValue::fromDistance(c.distance + double(n)));
        } else if (LogDataSourcePtr source = log->dataSource()) {
            if (LogChannelPtr channel = source->timeBaseChannel()) {
                ChannelSampleReader reader(channel, 2);
                const int64_t index = std::max<int64_t>(0, reader.indexAtTime(c.time) + n);
                c = cursorOf(AxisValue::fromTime(reader.timeAtIndex(uint64_t(index))));
            }
        }
    }
    c = clampCursor(c);
    const LogCursor before = m_cursor;
    m_cursor = c;
    if (m_tracePanel)
        m_tracePanel->updateCursor();
    if (!sameCursor(before, m_cursor))
        publishCursor();
}

LogCursor LogViewImpl::cursorAtLapStart(int32_t lap)
{
    LogFile* log = mainLogFile();
    if (!log || !log->isLoaded())
        return LogCursor{true, 0, 0, 0};
    const RangeVariant full = fullRange();
    if (lap < 0)
        return cursorOf(rangeStart(full));
    const int32_t count = logLapCount(log);
    if (lap >= count)
        return cursorOf(rangeEnd(full));
    const int64_t time = count > 0 ? logLapTimeRange(log, lap).start : 0;
    if (m_plotMode == kPlotDistance && m_context)
        return cursorOf(AxisValue::fromDistance(m_context->timeToDistance(time)));
    return cursorOf(AxisValue::fromTime(time));
}

LogCursor LogViewImpl::cursorAtLapEnd(int32_t lap)
{
    LogFile* log = mainLogFile();
    if (!log || !log->isLoaded())
        return LogCursor{true, 0, 0, 0};
    const RangeVariant full = fullRange();
    if (lap < 0)
        return cursorOf(rangeEnd(full));
    const int32_t count = logLapCount(log);
    if (lap >= count)
        return cursorOf(rangeEnd(full));
    const int64_t time = count > 0 ? logLapTimeRange(log, lap).end : 0;
    if (m_plotMode == kPlotDistance && m_context)
        return cursorOf(AxisValue::fromDistance(m_context->timeToDistance(time)));
    return cursorOf(AxisValue::fromTime(time));
}

int32_t LogViewImpl::lapAtCursor(const LogCursor& cursor)
{
    LogFile* log = mainLogFile();
    if (!log || !log->isLoaded())
        return 0;
    int64_t time = cursor.time;
    if (!cursor.timeBased && m_context)
        time = m_context->distanceToTime(cursor.distance);
    const int32_t count = logLapCount(log);
    int32_t laps = 0;
    while (laps < count && logLapTimeRange(log, laps).end <= time)
        ++laps;
    return laps;
}

void LogViewImpl::moveCursorTo(const AxisValue& position)
{
    AxisValue v = position;
    if (v.kind() == kindOf(m_viewRange)) {
        if (rangeEnd(m_viewRange) < v)
            v = rangeEnd(m_viewRange);
        if (v < rangeStart(m_viewRange))
            v = rangeStart(m_viewRange);
    }
    const LogCursor before = m_cursor;
    setCursor(cursorOf(v));
    if (!sameCursor(before, m_cursor))
        publishCursor();
}

// ---------------------------------------------------------------------------------------------------------------
// Markers

void LogViewImpl::queryMarkers(uint64_t key, bool force)
{
    Layer* layer = mainLayer();
    LogFile* log = layer ? layer->logFile() : nullptr;
    if (!m_context || !log) {
        m_markerQuery->clear();
        m_markers.clear();
        return;
    }
    layer->refreshLapRange();
    m_markerQuery->request(LogFilePtr(log), m_viewRange, key, layer->alignment().start, force);
}

void LogViewImpl::collectMarkers(uint64_t key)
{
    queryMarkers(key, false);
    std::vector<ViewMarker> markers;
    m_markerQuery->markers(markers);
    m_markers.assign(markers.begin(), markers.end());
}

void LogViewImpl::reloadMarkers()
{
    LogLane* first = laneAt(0);
    const uint64_t key = first ? uint64_t(std::max(0, first->plotRect().width)) : 0;
    m_markerQuery->clear();
    queryMarkers(key, true);
    if (m_ruler)
        m_ruler->invalidateMarkers();
    redraw();
}

bool LogViewImpl::markerAt(size_t index, Marker& out) const
{
    if (index >= m_markers.size())
        return false;
    out = m_markers[index].marker;
    return true;
}

void LogViewImpl::markerColumns(int width, std::vector<int>& out)
{
    out.clear();
    if (!m_options.showMarkers || isEmpty(m_viewRange))
        return;
    for (const ViewMarker& marker : m_markers) {
        const AxisValue position = m_plotMode == kPlotDistance ? AxisValue::fromDistance(marker.distance)
                                                               : AxisValue::fromTime(marker.marker.time);
        if (position.kind() != kindOf(m_viewRange) || !contains(m_viewRange, position))
            continue;
        out.push_back(int(std::floor(double(width) * invLerp(m_viewRange, position))));
    }
}

void fillRulerMarkerList(LogViewImpl& view, RulerBase::MarkerList& list)
{
    list.clear();
    view.refreshMarkersFromQuery();
    if (!view.options().showMarkers)
        return;
    const RangeVariant range = view.currentViewRange();
    const std::deque<ViewMarker>& markers = view.markers();
    for (size_t i = 0; i < markers.size(); ++i) {
        const ViewMarker& marker = markers[i];
        const AxisValue position = view.plotMode() == kPlotDistance ? AxisValue::fromDistance(marker.distance)
                                                                    : AxisValue::fromTime(marker.marker.time);
        if (position.kind() != kindOf(range))
            continue;
        if (rangeEnd(range) < position)
            break;
        if (position < rangeStart(range))
            continue;
        const MarkerColour colour = markerColourOf(marker.marker.kind);
        RulerBase::MarkerEntry entry;
        entry.index = int64_t(i);
        entry.position = position;
        entry.red = colour.red;
        entry.green = colour.green;
        entry.blue = colour.blue;
        entry.alpha = colour.alpha;
        list.push_back(entry);
    }
}

void LogViewImpl::refreshMarkersFromQuery()
{
    std::vector<ViewMarker> markers;
    m_markerQuery->markers(markers);
    m_markers.assign(markers.begin(), markers.end());
}

} // namespace zel
