#include "views/traces/TracePanelHost.h"

#include <cmath>
#include <limits>

#include <wx/settings.h>

#include "gui/grid/AxisTickGen.h"
#include "units/colour/SmartColour.h"
#include "views/layers/ChannelsModel.h"
#include "views/layers/LogContext.h"
#include "views/logview/Axis.h"

namespace zel {

double axisSpan(const RangeVariant& range)
{
    if (const TimeRange* t = std::get_if<TimeRange>(&range))
        return double(t->end - t->start) / 1e9;
    const DistanceRange& d = std::get<DistanceRange>(range);
    return d.end - d.start;
}

double axisStart(const RangeVariant& range)
{
    if (const TimeRange* t = std::get_if<TimeRange>(&range))
        return double(t->start) / 1e9;
    return std::get<DistanceRange>(range).start;
}

bool sameKind(const RangeVariant& a, const RangeVariant& b)
{
    return a.index() == b.index();
}

double rangeFraction(const RangeVariant& range, int64_t time, double distance)
{
    const double span = axisSpan(range);
    if (!(span != 0) || !std::isfinite(span))
        return std::numeric_limits<double>::quiet_NaN();
    return invLerp(range, kindOf(range) == kPlotTime ? AxisValue::fromTime(time) : AxisValue::fromDistance(distance));
}

TracePanelHost::~TracePanelHost() = default;

RangeVariant TracePanelHost::selection()
{
    if (LogContext* context = logContext())
        return context->selectionRange(context->plotMode());
    return TimeRange{};
}

int TracePanelHost::cursorColumn(int width)
{
    LogContext* context = logContext();
    if (!context)
        return -1;
    const LogCursor& cursor = context->cursor();
    const RangeVariant range = viewRange();
    const bool time = std::holds_alternative<TimeRange>(range);
    if ((cursor.valid & (time ? kTimeValid : kDistanceValid)) == 0)
        return -1;
    const double f = rangeFraction(range, cursor.time, cursor.distance);
    if (!std::isfinite(f))
        return -1;
    const double column = std::trunc(f * width);
    if (column < -1e9 || column > 1e9)
        return -1;
    return int(column);
}

void TracePanelHost::gridTicks(int width, std::vector<TraceGridTick>& out)
{
    out.clear();
    if (width <= 0)
        return;
    const RangeVariant range = viewRange();
    const double start = axisStart(range);
    const double span = axisSpan(range);
    if (!(span > 0) || !std::isfinite(span))
        return;
    quor::gui::wx::AxisTickGen ticks;
    ticks.configure(start, start + span, width, wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT),
                    std::holds_alternative<TimeRange>(range), true, false);
    ticks.resetIteration();
    bool minor = false;
    bool labelled = false;
    int position = 0;
    while (ticks.next(minor, labelled, position)) {
        if (position >= 0 && position < width)
            out.push_back(TraceGridTick{position, !minor});
    }
}

void TracePanelHost::markerColumns(int /*width*/, std::vector<int>& out)
{
    out.clear();
}

bool TracePanelHost::viewBoxColumns(int width, int& start, int& end)
{
    LogContext* context = logContext();
    if (!context)
        return false;
    const RangeVariant own = viewRange();
    const RangeVariant shared = context->viewRange(std::holds_alternative<TimeRange>(own) ? kPlotTime : kPlotDistance);
    if (!sameKind(own, shared))
        return false;
    double a = 0;
    double b = 0;
    if (const TimeRange* t = std::get_if<TimeRange>(&shared)) {
        a = rangeFraction(own, t->start, 0);
        b = rangeFraction(own, t->end, 0);
    } else {
        const DistanceRange& d = std::get<DistanceRange>(shared);
        a = rangeFraction(own, 0, d.start);
        b = rangeFraction(own, 0, d.end);
    }
    if (!std::isfinite(a) || !std::isfinite(b))
        return false;
    start = int(std::clamp(std::trunc(a * width), -1e6, 1e6));
    end = int(std::clamp(std::trunc(b * width), -1e6, 1e6));
    return true;
}

Palette* TracePanelHost::palette()
{
    LogContext* context = logContext();
    return context ? context->palette() : nullptr;
}

std::pair<const quor::gui::wx::SmartColour*, bool> TracePanelHost::channelColourSource(const quor::String& name)
{
    LogContext* context = logContext();
    ChannelsModel* channels = context ? context->channelsModel() : nullptr;
    if (!channels)
        return {nullptr, false};
    return channels->colourInfo(name);
}

void TracePanelHost::viewChanged()
{
}

void TracePanelHost::setModified()
{
    if (LogContext* context = logContext())
        context->setModified();
}

} // namespace zel
