#include "views/traces/LogTrace.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/archive/Archive.h"
#include "core/diag/Logger.h"
#include "gui/wx/App.h"
#include "units/palette/DefaultPaletteColours.h"
#include "units/palette/Palette.h"
#include "views/layers/ChannelsModel.h"
#include "views/layers/Layers.h"
#include "views/layers/LogContext.h"
#include "views/logview/TraceLayerData.h"
#include "views/traces/LogLane.h"
#include "views/traces/LogTracePanel.h"
#include "views/traces/TracePanelHost.h"

namespace zel {

namespace {

template <class T> void optionalElement(quor::Archive& archive, const wchar_t* name, T& value)
{
    if (archive.beginElement(name))
        archive.transfer(value);
    archive.endElement();
}

quor::Rgba8 builtinPaletteColour(size_t traceIndex, size_t layerIndex)
{
    const std::vector<quor::Rgba8>& colours =
        quor::gui::wx::App::isDarkTheme() ? defaultPaletteColoursDark() : defaultPaletteColoursLight();
    if (colours.empty())
        return quor::Rgba8{0, 0, 0, 255};
    return colours[(traceIndex + layerIndex * 7) % colours.size()];
}

// A stored double that must be finite: replaced by the default, with a warning naming it, when it is not.
void finiteOrDefault(double& value, double fallback, const wchar_t* name)
{
    if (std::isfinite(value))
        return;
    logLaneWarning(quor::String(L"Log view: trace value \"") + name + L"\" is not a number; " +
                   quor::String::Format(L"%g", fallback) + L" used");
    value = fallback;
}

} // namespace

void logLaneWarning(const quor::String& text)
{
    if (quor::logging::Logger* logger = quor::logging::globalLogger())
        logger->logText(quor::logging::Level::Warning, "", text);
}

void applyPercentBand(const LogTraceInfoConfig& config, double& minimum, double& maximum)
{
    const double m = config.percentMul / 100.0;
    if (m == 0)
        return;
    const double span = (maximum - minimum) / m;
    minimum = minimum - config.percentOffset / 100.0 * span;
    maximum = minimum + span;
}

LogTrace::LogTrace() : m_changed(std::make_shared<quor::Signal<LogTrace*>>())
{
}

LogTrace::~LogTrace() = default;

LogTrace::ChangeScope::ChangeScope(LogTrace& trace) : m_trace(trace)
{
    ++m_trace.m_changeDepth;
}

LogTrace::ChangeScope::~ChangeScope()
{
    if (--m_trace.m_changeDepth == 0)
        m_trace.notifyChanged();
}

void LogTrace::notifyChanged()
{
    // Either signal's slots may drop the last reference to this trace.
    quor::RefCountedGuardedPtr<LogTrace> self(this);
    std::shared_ptr<quor::Signal<LogTrace*>> own = m_changed;
    own->emit(this);
    if (!self)
        return;
    if (m_lane && m_lane->panel())
        m_lane->panel()->traceChanged().emit(this);
}

void LogTrace::copyConfig(const LogTraceInfoConfig& config)
{
    m_config = config;
    m_config.nodeKind = 0;
    m_config.ownerTrace = this;
    m_config.ownerLane = m_lane;
}

void LogTrace::init(LogLane* lane, const LogTraceInfoConfig& config)
{
    ChangeScope scope(*this);
    m_lane = lane;
    copyConfig(config);
    updateRange();
    LogContext* context = m_lane ? m_lane->context() : nullptr;
    rebuildLayerPlots(context ? &context->layers() : nullptr);
    refreshChannelColour();
}

void LogTrace::setConfig(const LogTraceInfoConfig& config)
{
    ChangeScope scope(*this);
    copyConfig(config);
    updateRange();
    refreshChannelColour();
}

void LogTrace::updateRange()
{
    ChangeScope scope(*this);
    ChannelsModel* channels = m_lane ? m_lane->channelsModel() : nullptr;
    if (channels) {
        double minimum = 0;
        double maximum = 1;
        channels->viewRange(m_config.channelName, &minimum, &maximum);
        if (minimum > maximum)
            std::swap(minimum, maximum);
        m_config.channelMinimum = minimum;
        m_config.channelMaximum = maximum;
    }
    if (m_config.autoMinMax) {
        m_config.minimum = m_config.channelMinimum;
        m_config.maximum = m_config.channelMaximum;
    } else {
        m_config.minimum = m_config.userMinimum;
        m_config.maximum = m_config.userMaximum;
    }
}

void LogTrace::range(double& minimum, double& maximum)
{
    updateRange();
    minimum = m_config.minimum;
    maximum = m_config.maximum;
}

void LogTrace::rebuildLayerPlots(Layers* layers)
{
    m_plots.clear();
    TracePanelHost* host = m_lane ? m_lane->host() : nullptr;
    ITraceLoader* loader = host ? host->traceLoader() : nullptr;
    if (!layers)
        return;
    for (size_t i = 0; i < layers->layerCount(); ++i)
        m_plots.push_back(std::make_unique<TraceLayerData>(loader, layers->layerAt(i)));
}

void LogTrace::requestPlots(int width, const RangeVariant& viewRange)
{
    for (const std::unique_ptr<TraceLayerData>& plot : m_plots)
        plot->request(m_config.channelName, width, viewRange);
}

bool LogTrace::plotPoints(size_t layerIndex, double height, int width, std::vector<TracePoint>& out, double minimum,
                          double maximum, const RangeVariant& viewRange)
{
    if (layerIndex >= m_plots.size()) {
        out.clear();
        return false;
    }
    return m_plots[layerIndex]->points(m_config.channelName, height, width, out, minimum, maximum, viewRange);
}

bool LogTrace::alarmColumns(int width, std::vector<TracePoint>& out, const RangeVariant& viewRange)
{
    out.clear();
    ChannelsModel* channels = m_lane ? m_lane->channelsModel() : nullptr;
    if (m_plots.empty() || !channels)
        return false;
    const ChannelLimits limits = channels->alarms(m_config.channelName);
    if (!limits.min.enabled && !limits.max.enabled)
        return false;
    return m_plots[0]->alarmColumns(m_config.channelName, width, out, limits, viewRange);
}

bool LogTrace::dataRange(double& minimum, double& maximum)
{
    bool complete = true;
    bool any = false;
    for (const std::unique_ptr<TraceLayerData>& plot : m_plots) {
        plot->collectResults();
        for (const TracePoint& p : plot->current().points) {
            if (std::isnan(p.value))
                continue;
            if (!any) {
                minimum = maximum = p.value;
                any = true;
            } else {
                minimum = std::min(minimum, p.value);
                maximum = std::max(maximum, p.value);
            }
        }
        complete = complete && !plot->isLoading();
    }
    return complete;
}

bool LogTrace::isPending()
{
    return std::any_of(m_plots.begin(), m_plots.end(),
                       [](const std::unique_ptr<TraceLayerData>& plot) { return plot->isLoading(); });
}

uint64_t LogTrace::sampleCount(size_t layerIndex) const
{
    return layerIndex < m_plots.size() ? m_plots[layerIndex]->sampleCount() : 0;
}

TraceLayerData* LogTrace::layerPlot(size_t layerIndex) const
{
    return layerIndex < m_plots.size() ? m_plots[layerIndex].get() : nullptr;
}

quor::Rgba8 LogTrace::colour(size_t traceIndex, size_t layerIndex)
{
    LogContext* context = m_lane ? m_lane->context() : nullptr;
    TracePanelHost* host = m_lane ? m_lane->host() : nullptr;
    Palette* palette = host ? host->palette() : nullptr;
    Layers* layers = context ? &context->layers() : nullptr;

    bool hasBase = false;
    quor::Rgba8 base{0, 0, 0, 255};
    if (m_config.channelHasColour) {
        base = m_config.channelColour.value();
        hasBase = true;
    } else if (m_config.colourOverride) {
        base = m_config.userColour.value();
        hasBase = true;
    }
    if (hasBase) {
        if (layerIndex == 0 || !layers)
            return base;
        return layers->traceColour(base, traceIndex, layerIndex, palette);
    }
    if (layers && layers->layerCount() > 0)
        return layers->colourValue(traceIndex, layerIndex, palette);
    if (palette)
        return palette->colourValue(traceIndex, layerIndex);
    return builtinPaletteColour(traceIndex, layerIndex);
}

quor::gui::wx::SmartColour LogTrace::smartColour(size_t traceIndex)
{
    if (m_config.channelHasColour)
        return m_config.channelColour;
    if (m_config.colourOverride)
        return m_config.userColour;
    return quor::gui::wx::SmartColour(colour(traceIndex, 0));
}

void LogTrace::renameChannel(const quor::String& newName)
{
    ChangeScope scope(*this);
    m_config.channelName = newName;
    refreshChannelColour();
}

void LogTrace::refreshChannelColour()
{
    TracePanelHost* host = m_lane ? m_lane->host() : nullptr;
    if (!host) {
        m_config.channelHasColour = false;
        return;
    }
    const auto [source, assigned] = host->channelColourSource(m_config.channelName);
    m_config.channelHasColour = assigned && source;
    if (source)
        m_config.channelColour = *source;
}

void LogTrace::sanitizeLoaded()
{
    finiteOrDefault(m_config.minimum, 0, L"minimum");
    finiteOrDefault(m_config.maximum, 0, L"maximum");
    finiteOrDefault(m_config.userMinimum, 0, L"user_minimum");
    finiteOrDefault(m_config.userMaximum, 1, L"user_maximum");
    finiteOrDefault(m_config.percentMul, 100, L"percent_mul");
    finiteOrDefault(m_config.percentOffset, 0, L"percent_offset");
    if (m_config.axisColumn < -1 || m_config.axisColumn > 64) {
        logLaneWarning(
            quor::String::Format(L"Log view: trace axis column %d out of range; -1 used", m_config.axisColumn));
        m_config.axisColumn = -1;
    }
}

void LogTrace::serialize(quor::Archive& archive)
{
    quor::String name = m_config.channelName;
    archive.serialize(L"channel", name);
    optionalElement(archive, L"minimum", m_config.minimum);
    optionalElement(archive, L"maximum", m_config.maximum);
    optionalElement(archive, L"draw_alarms", m_config.drawAlarms);
    optionalElement(archive, L"draw_alarm_bounds", m_config.drawAlarmBounds);
    optionalElement(archive, L"auto_minmax", m_config.autoMinMax);
    optionalElement(archive, L"user_minimum", m_config.userMinimum);
    optionalElement(archive, L"user_maximum", m_config.userMaximum);
    optionalElement(archive, L"percent_mul", m_config.percentMul);
    optionalElement(archive, L"percent_offset", m_config.percentOffset);
    optionalElement(archive, L"colour_override", m_config.colourOverride);
    archive.serializeElement(L"user_colour", m_config.userColour);
    optionalElement(archive, L"draw_axis", m_config.drawAxis);
    optionalElement(archive, L"draw_hlines", m_config.drawHlines);
    optionalElement(archive, L"axis_column", m_config.axisColumn);
    if (archive.isLoading()) {
        ChangeScope scope(*this);
        m_config.channelName = name;
        sanitizeLoaded();
        refreshChannelColour();
    }
}

} // namespace zel
