// What the trace panel, its lanes and traces read of the log view that hosts them: host window, context, loader,
// view range, selection, cursor, options, grid ticks and markers. The log view engine implements it; the defaults
// below derive what they can from the log context.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/text/String.h"
#include "views/layers/LogTypes.h"

class wxWindow;

namespace quor::gui::wx {
class SmartColour;
}

namespace zel {

class ITraceLoader;
class LogContext;
class Palette;

// The display options of a log view that lanes and the trace panel read while they draw.
struct TraceViewOptions {
    bool showViewBox = false;
    bool showMarkers = true;
    bool showLegends = true;
    bool highlightNonPrimary = true;
    bool showSamplePoints = true;
    bool showLayers = true;
};

// A vertical grid line of the plot: its column from the plot's left edge and whether it is a major tick.
struct TraceGridTick {
    int column = 0;
    bool major = false;
};

class TracePanelHost {
public:
    virtual ~TracePanelHost();

    // The parent of the trace panel and of the lanes' sliders.
    virtual wxWindow* hostWindow() = 0;
    // May be null: everything that needs the context is then left out.
    virtual LogContext* logContext() = 0;
    // May be null: traces then request nothing.
    virtual ITraceLoader* traceLoader() = 0;
    virtual const TraceViewOptions& traceViewOptions() const = 0;
    // The view's own range and selection (of the view's axis kind).
    virtual RangeVariant viewRange() = 0;
    virtual RangeVariant selection();
    // The column of the cursor within a plot of width columns; -1 when the view has no cursor on its axis.
    virtual int cursorColumn(int width);
    // The grid columns of the ruler's ticks for a plot of width columns. The default places time or distance ticks
    // over the view range.
    virtual void gridTicks(int width, std::vector<TraceGridTick>& out);
    // Columns of the view's markers for a plot of width columns (the default: none).
    virtual void markerColumns(int width, std::vector<int>& out);
    // The start and end columns of the context's shared view range of the view's axis kind in a plot of width
    // columns; false without one.
    virtual bool viewBoxColumns(int width, int& start, int& end);
    // The context's palette; null without a context.
    virtual Palette* palette();
    // The colour that the view assigns to a channel and whether it assigns one (the channels model's global colour).
    virtual std::pair<const quor::gui::wx::SmartColour*, bool> channelColourSource(const quor::String& name);
    // The view's change signal: lanes or traces were added or removed.
    virtual void viewChanged();
    // Marks the project modified (through the context; nothing without one).
    virtual void setModified();
};

// The fraction of range at which a time (kind 0) or distance (kind 1) lies; NaN for a range of zero length.
double rangeFraction(const RangeVariant& range, int64_t time, double distance);
// The span of a range in seconds (time) or metres (distance), and its start in the same unit.
double axisSpan(const RangeVariant& range);
double axisStart(const RangeVariant& range);
bool sameKind(const RangeVariant& a, const RangeVariant& b);

} // namespace zel
