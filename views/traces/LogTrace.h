// One channel plotted in one lane of a log view: its display settings, its vertical range and one plot state per
// layer of the current layer set; it turns the loader's points into pixel rows for the lane painter.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/objects/GuardedPtr.h"
#include "core/objects/RefCountedGuardedObject.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "units/colour/ColourRgba.h"
#include "units/colour/SmartColour.h"
#include "views/layers/LogTypes.h"
#include "views/traces/TracePoint.h"

namespace quor {
class Archive;
}

namespace zel {

class LogLane;
class LogTrace;
class TraceLayerData;
class Layers;

// The display settings of a lane (node kind 1) or a trace (node kind 0); the configuration panels edit both
// through it.
struct LogTraceInfoConfig {
    int nodeKind = 1;
    quor::String channelName;
    bool autoMinMax = true;
    double channelMinimum = 0;
    double channelMaximum = 1;
    double userMinimum = 0;
    double userMaximum = 1;
    double minimum = 0;
    double maximum = 0;
    double vzoom = 1;
    double voffset = 0;
    double percentMul = 100;
    double percentOffset = 0;
    bool drawAlarms = true;
    bool drawAlarmBounds = true;
    bool showLegend = true;
    bool showLayerLegend = true;
    bool showDeltaLegend = true;
    bool multiAxis = true;
    bool drawAxis = true;
    bool drawHlines = true;
    int axisColumn = -1;
    bool colourOverride = false;
    quor::gui::wx::SmartColour userColour;
    // Run time: the channels model says the channel uses its global colour, and that colour.
    bool channelHasColour = false;
    quor::gui::wx::SmartColour channelColour;
    quor::GuardedPtr<LogTrace> ownerTrace;
    quor::GuardedPtr<LogLane> ownerLane;
};

// A trace's own range [p, q] widened by its percent band: with m = percentMul / 100 not zero, the span becomes
// (q - p) / m and the lower bound p - percentOffset / 100 × that span.
void applyPercentBand(const LogTraceInfoConfig& config, double& minimum, double& maximum);

// One warning line in the program's log about a stored lane or trace value that was replaced by its default.
void logLaneWarning(const quor::String& text);

class LogTrace : public quor::RefCountedGuardedObject {
public:
    LogTrace();
    ~LogTrace() override;
    LogTrace(const LogTrace&) = delete;
    LogTrace& operator=(const LogTrace&) = delete;

    // Copies config (node kind 0, owners this trace and lane), then updates the range, the plot states and the
    // channel colour.
    void init(LogLane* lane, const LogTraceInfoConfig& config);
    // The same copy, keeping the owner lane.
    void setConfig(const LogTraceInfoConfig& config);
    const LogTraceInfoConfig& config() const { return m_config; }
    LogLane* lane() const { return m_lane; }

    // Element "channel" always, then the optional display elements.
    void serialize(quor::Archive& archive);

    // Channel minimum and maximum from the channels model, then the effective minimum and maximum.
    void updateRange();
    void range(double& minimum, double& maximum);

    // One plot state per layer, bound to the view's loader; none without layers or loader.
    void rebuildLayerPlots(Layers* layers);
    void requestPlots(int width, const RangeVariant& viewRange);
    // Rows of the points of one layer for a plot of height h over [min, max]; false for a layer index out of
    // range, else whether that layer's plot is complete.
    bool plotPoints(size_t layerIndex, double height, int width, std::vector<TracePoint>& out, double minimum,
                    double maximum, const RangeVariant& viewRange);
    // Columns of the main layer where the channel breaks an enabled alarm limit of the channels model.
    bool alarmColumns(int width, std::vector<TracePoint>& out, const RangeVariant& viewRange);
    // Smallest and largest plotted value over all layers; true only when every layer's plot is complete.
    bool dataRange(double& minimum, double& maximum);
    bool isPending();
    uint64_t sampleCount(size_t layerIndex) const;
    size_t layerPlotCount() const { return m_plots.size(); }
    TraceLayerData* layerPlot(size_t layerIndex) const;

    // The colour of the trace at a position of its lane in a layer; smartColour follows the same order for the
    // main layer.
    quor::Rgba8 colour(size_t traceIndex, size_t layerIndex);
    quor::gui::wx::SmartColour smartColour(size_t traceIndex);

    void renameChannel(const quor::String& newName);
    // The channel's global colour from the channels model, with its presence flag.
    void refreshChannelColour();

    // Emitted with the trace when the outermost change scope ends.
    quor::Signal<LogTrace*>& changed() { return *m_changed; }

    // Opens a change scope; the outermost one emits on exit.
    class ChangeScope {
    public:
        explicit ChangeScope(LogTrace& trace);
        ~ChangeScope();
        ChangeScope(const ChangeScope&) = delete;
        ChangeScope& operator=(const ChangeScope&) = delete;

    private:
        LogTrace& m_trace;
    };

private:
    void copyConfig(const LogTraceInfoConfig& config);
    void notifyChanged();
    // Values read from a workspace that would break the drawing go back to their defaults, each with a warning.
    void sanitizeLoaded();

    LogLane* m_lane = nullptr;
    std::vector<std::unique_ptr<TraceLayerData>> m_plots;
    LogTraceInfoConfig m_config;
    std::shared_ptr<quor::Signal<LogTrace*>> m_changed;
    int m_changeDepth = 0;
};

using LogTracePtr = quor::RefCountedGuardedPtr<LogTrace>;

} // namespace zel
