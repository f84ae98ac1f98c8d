#include "views/traces/LogLane.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <wx/event.h>
#include <wx/window.h>

#include "core/archive/Archive.h"
#include "gui/grid/ZoomScrollBar.h"
#include "logdata/channels/LogChannel.h"
#include "views/layers/ChannelsModel.h"
#include "views/layers/Layers.h"
#include "views/layers/LogContext.h"
#include "views/traces/LogTracePanel.h"
#include "views/traces/TracePanelHost.h"

namespace zel {

namespace {

template <class T> bool laneElement(quor::Archive& archive, const wchar_t* name, T& value)
{
    const bool present = archive.beginElement(name);
    if (present)
        archive.transfer(value);
    archive.endElement();
    return present;
}

void laneValueWarning(const wchar_t* name, double value, double fallback)
{
    logLaneWarning(quor::String(L"Log view: lane value \"") + name + L"\" " + quor::String::Format(L"%g", value) +
                   L" is out of range; " + quor::String::Format(L"%g", fallback) + L" used");
}

} // namespace

LogLane::LogLane(LogTracePanel* panel)
    : m_panel(panel), m_highlightColour(quor::gui::wx::SmartColour::parse(L"GraphLaneHighlight")),
      m_legendColour(quor::gui::wx::SmartColour::parse(L"GraphLegend")),
      m_legendTextColour(quor::gui::wx::SmartColour::parse(L"GraphLegendText"))
{
    TracePanelHost* laneHost = host();
    wxWindow* window = laneHost ? laneHost->hostWindow() : nullptr;
    if (!window)
        return;
    auto* slider = new quor::gui::wx::ZoomScrollBar(window);
    slider->setOrientation(wxVERTICAL);
    slider->SetToolTip(L"Double click slider to reset");
    m_slider = slider;
    slider->rangeChanged.connect(this, [this](double zoom, double position) { onSliderRange(zoom, position); });
    slider->thumbDoubleClicked.connect(this, [this](wxPoint&) { onSliderDoubleClick(); });
    slider->doubleClicked.connect(this, [this](wxPoint&) { onSliderDoubleClick(); });
}

LogLane::~LogLane()
{
    m_traces.clear();
    if (quor::gui::wx::ZoomScrollBar* slider = m_slider.get())
        slider->Destroy();
}

TracePanelHost* LogLane::host() const
{
    return m_panel ? m_panel->host() : nullptr;
}

LogContext* LogLane::context() const
{
    TracePanelHost* laneHost = host();
    return laneHost ? laneHost->logContext() : nullptr;
}

ChannelsModel* LogLane::channelsModel() const
{
    LogContext* laneContext = context();
    return laneContext ? laneContext->channelsModel() : nullptr;
}

LogLane::ChangeScope::ChangeScope(LogLane& lane) : m_lane(lane)
{
    ++m_lane.m_changeDepth;
}

LogLane::ChangeScope::~ChangeScope()
{
    if (--m_lane.m_changeDepth == 0)
        m_lane.notifyLane();
}

void LogLane::notifyLane()
{
    if (m_panel)
        m_panel->laneChanged().emit(this);
}

void LogLane::redrawPanel()
{
    if (m_panel)
        m_panel->redraw();
}

// ---- configuration ----

void LogLane::config(LogTraceInfoConfig& out) const
{
    out.autoMinMax = m_autoMinMax;
    out.userMinimum = m_userMinimum;
    out.userMaximum = m_userMaximum;
    out.vzoom = m_vzoom;
    out.voffset = m_voffset;
    out.showLegend = m_showLegend;
    out.showLayerLegend = m_showLayerLegend;
    out.showDeltaLegend = m_showDeltaLegend;
    out.multiAxis = m_multiAxis;
}

void LogLane::applyConfig(const LogTraceInfoConfig& config)
{
    ChangeScope scope(*this);
    // Zoom and position are limited as the slider limits them, also without a slider; a NaN keeps the old value.
    if (quor::gui::wx::ZoomScrollBar* slider = m_slider.get()) {
        slider->setRange(config.vzoom, config.voffset);
    } else if (!std::isnan(config.vzoom) && !std::isnan(config.voffset)) {
        m_vzoom = quor::gui::wx::ZoomScrollBar::clampZoom(config.vzoom);
        m_voffset = quor::gui::wx::ZoomScrollBar::clamp01(config.voffset);
    }
    setShowLegend(config.showLegend);
    setShowLayerLegend(config.showLayerLegend);
    setShowDeltaLegend(config.showDeltaLegend);
    setMultiAxis(config.multiAxis);
    setAutoMinMax(config.autoMinMax);
    // A bound that is not a number would leave nothing to draw: the lane keeps its own.
    setUserRange(std::isfinite(config.userMinimum) ? config.userMinimum : m_userMinimum,
                 std::isfinite(config.userMaximum) ? config.userMaximum : m_userMaximum);
}

namespace {

template <class T> bool storeChanged(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

void LogLane::setShowLegend(bool on)
{
    ChangeScope scope(*this);
    if (storeChanged(m_showLegend, on))
        redrawPanel();
}

void LogLane::setShowLayerLegend(bool on)
{
    ChangeScope scope(*this);
    if (storeChanged(m_showLayerLegend, on))
        redrawPanel();
}

void LogLane::setShowDeltaLegend(bool on)
{
    ChangeScope scope(*this);
    if (storeChanged(m_showDeltaLegend, on))
        redrawPanel();
}

void LogLane::setMultiAxis(bool on)
{
    ChangeScope scope(*this);
    if (storeChanged(m_multiAxis, on))
        redrawPanel();
}

void LogLane::setAutoMinMax(bool on)
{
    ChangeScope scope(*this);
    if (storeChanged(m_autoMinMax, on))
        redrawPanel();
}

void LogLane::setUserRange(double minimum, double maximum)
{
    ChangeScope scope(*this);
    const bool a = storeChanged(m_userMinimum, minimum);
    const bool b = storeChanged(m_userMaximum, maximum);
    if (a || b)
        redrawPanel();
}

bool LogLane::setHighlighted(bool on)
{
    return storeChanged(m_highlighted, on);
}

// ---- traces ----

LogTrace* LogLane::traceAt(size_t index) const
{
    return index < m_traces.size() ? m_traces[index].get() : nullptr;
}

LogTrace* LogLane::addTrace(const LogTraceInfoConfig& config)
{
    LogTracePtr trace(new LogTrace());
    m_traces.push_back(trace);
    trace->init(this, config);
    if (TracePanelHost* laneHost = host())
        laneHost->setModified();
    return trace.get();
}

bool LogLane::addChannel(const quor::String& name)
{
    if (hasChannelName(name))
        return false;
    ChannelsModel* channels = channelsModel();
    if (!channels || !channels->findName(name))
        return false;
    LogTraceInfoConfig config;
    config.nodeKind = 0;
    config.channelName = name;
    addTrace(config);
    return true;
}

void LogLane::tracesChanged(size_t before)
{
    redrawPanel();
    if (m_traces.size() == before)
        return;
    if (TracePanelHost* laneHost = host()) {
        laneHost->setModified();
        laneHost->viewChanged();
    }
}

void LogLane::removeChannel(const quor::String& name)
{
    const size_t before = m_traces.size();
    std::erase_if(m_traces, [&](const LogTracePtr& t) { return !t || t->config().channelName == name; });
    tracesChanged(before);
}

void LogLane::keepOnlyChannel(const quor::String& name)
{
    const size_t before = m_traces.size();
    std::erase_if(m_traces, [&](const LogTracePtr& t) { return !t || t->config().channelName != name; });
    tracesChanged(before);
}

void LogLane::clearTraces()
{
    m_traces.clear();
}

int LogLane::traceIndex(const LogTrace* trace) const
{
    for (size_t i = 0; i < m_traces.size(); ++i) {
        if (m_traces[i].get() == trace && trace)
            return int(i);
    }
    return -1;
}

void LogLane::setTraceConfig(int index, const LogTraceInfoConfig& config)
{
    if (index < 0 || size_t(index) >= m_traces.size() || !m_traces[size_t(index)])
        return;
    m_traces[size_t(index)]->setConfig(config);
    if (TracePanelHost* laneHost = host())
        laneHost->setModified();
    redrawPanel();
}

bool LogLane::hasChannel(const LogChannel* channel) const
{
    return channel && hasChannelName(channel->name());
}

bool LogLane::hasChannelName(const quor::String& name) const
{
    return std::any_of(m_traces.begin(), m_traces.end(),
                       [&](const LogTracePtr& t) { return t && t->config().channelName == name; });
}

bool LogLane::renameChannel(const quor::String& oldName, const quor::String& newName)
{
    bool renamed = false;
    for (const LogTracePtr& t : m_traces) {
        if (t && t->config().channelName == oldName) {
            t->renameChannel(newName);
            renamed = true;
        }
    }
    return renamed;
}

void LogLane::channelNames(std::vector<quor::String>& names) const
{
    for (const LogTracePtr& t : m_traces) {
        if (t && std::find(names.begin(), names.end(), t->config().channelName) == names.end())
            names.push_back(t->config().channelName);
    }
}

bool LogLane::isPending()
{
    return std::any_of(m_traces.begin(), m_traces.end(), [](const LogTracePtr& t) { return t && t->isPending(); });
}

void LogLane::refreshChannelColours()
{
    for (const LogTracePtr& t : m_traces) {
        if (t)
            t->refreshChannelColour();
    }
}

void LogLane::rebuildLayerPlots()
{
    LogContext* laneContext = context();
    if (!laneContext)
        return;
    for (const LogTracePtr& t : m_traces) {
        if (t)
            t->rebuildLayerPlots(&laneContext->layers());
    }
}

void LogLane::requestPlots()
{
    TracePanelHost* laneHost = host();
    if (!laneHost || m_innerRect.width <= 0)
        return;
    const RangeVariant range = laneHost->viewRange();
    for (const LogTracePtr& t : m_traces) {
        if (t)
            t->requestPlots(m_plotRect.width, range);
    }
}

// ---- vertical range ----

void LogLane::baseRange(double& minimum, double& maximum)
{
    if (!m_autoMinMax) {
        minimum = m_userMinimum;
        maximum = m_userMaximum;
        return;
    }
    bool any = false;
    for (const LogTracePtr& t : m_traces) {
        if (!t)
            continue;
        double a = 0;
        double b = 0;
        t->range(a, b);
        if (!any) {
            minimum = a;
            maximum = b;
            any = true;
        } else {
            minimum = std::min(minimum, a);
            maximum = std::max(maximum, b);
        }
    }
    if (!any) {
        minimum = 0;
        maximum = 1;
    }
}

double LogLane::applyZoom(double& minimum, double& maximum) const
{
    const double s = maximum - minimum;
    const double a = s * m_vzoom;
    minimum = minimum + (1 - m_voffset) * (s - a);
    maximum = minimum + a;
    return s - a;
}

double LogLane::visibleRange(double& minimum, double& maximum)
{
    baseRange(minimum, maximum);
    return applyZoom(minimum, maximum);
}

void LogLane::traceRange(LogTrace& trace, double& minimum, double& maximum)
{
    if (!m_multiAxis) {
        visibleRange(minimum, maximum);
        return;
    }
    trace.range(minimum, maximum);
    applyPercentBand(trace.config(), minimum, maximum);
    applyZoom(minimum, maximum);
}

void LogLane::fitToData()
{
    double a = 0;
    double b = 1;
    bool any = false;
    for (const LogTracePtr& t : m_traces) {
        if (!t)
            continue;
        double lo = 0;
        double hi = 0;
        bool had = false;
        // dataRange leaves the inputs alone without points: seed them with NaN to tell.
        lo = hi = std::nan("");
        t->dataRange(lo, hi);
        had = !std::isnan(lo);
        if (!had)
            continue;
        if (!any) {
            a = lo;
            b = hi;
            any = true;
        } else {
            a = std::min(a, lo);
            b = std::max(b, hi);
        }
    }
    if (!any) {
        a = 0;
        b = 1;
    }
    double c = 0;
    double top = 1;
    baseRange(c, top);
    const double span = top - c;
    if (!(span > 0))
        return;
    double zoom = (b - a) / span;
    const double free = span - (b - a);
    double position = free > 0 ? 1 - (a - c) / free : 0;
    if (quor::gui::wx::ZoomScrollBar* slider = m_slider.get()) {
        slider->setRange(zoom, position);
        return;
    }
    zoom = quor::gui::wx::ZoomScrollBar::clampZoom(zoom);
    position = quor::gui::wx::ZoomScrollBar::clamp01(position);
    m_vzoom = zoom;
    m_voffset = position;
    redrawPanel();
}

void LogLane::onSliderRange(double zoom, double position)
{
    m_vzoom = zoom;
    m_voffset = position;
    redrawPanel();
}

void LogLane::resetZoom()
{
    if (quor::gui::wx::ZoomScrollBar* slider = m_slider.get()) {
        slider->setRange(1, 0);
        return;
    }
    onSliderRange(1, 0);
}

void LogLane::onSliderDoubleClick()
{
    quor::gui::wx::ZoomScrollBar* slider = m_slider.get();
    if (slider && slider->zoom() != 1) {
        slider->setZoom(1);
        return;
    }
    if (!slider && m_vzoom != 1) {
        m_vzoom = 1;
        redrawPanel();
        return;
    }
    fitToData();
}

// ---- layout ----

void LogLane::setRect(const wxRect& rect, int margin)
{
    m_margin = margin;
    m_laneRect = rect;
    m_innerRect = wxRect(rect.x + margin, rect.y, std::max(rect.width - margin, 0), rect.height);
    if (m_innerRect.height < 2 * kPlotInset) {
        m_plotRect = wxRect(m_innerRect.x, m_innerRect.y + m_innerRect.height / 2, m_innerRect.width, 0);
    } else {
        m_plotRect =
            wxRect(m_innerRect.x, m_innerRect.y + kPlotInset, m_innerRect.width, m_innerRect.height - 2 * kPlotInset);
    }
    placeSlider();
}

void LogLane::placeSlider()
{
    quor::gui::wx::ZoomScrollBar* slider = m_slider.get();
    if (!slider || !m_panel)
        return;
    const wxPoint at = m_panel->GetPosition();
    const int width = slider->GetBestSize().x;
    slider->SetSize(at.x + m_panel->GetSize().x, at.y + m_laneRect.y, width, std::max(m_laneRect.height, 1));
}

void LogLane::refreshSliderColours()
{
    if (quor::gui::wx::ZoomScrollBar* slider = m_slider.get())
        slider->Refresh();
}

// ---- legend hit tests ----

bool LogLane::legendShown() const
{
    TracePanelHost* laneHost = host();
    return m_showLegend && laneHost && laneHost->traceViewOptions().showLegends;
}

LogLegendEntry* LogLane::hoveredLegendEntry()
{
    if (!legendShown())
        return nullptr;
    for (LogLegendEntry& entry : m_legend) {
        if (entry.hovered)
            return &entry;
    }
    return nullptr;
}

LogLegendEntry* LogLane::updateLegendHover(const wxMouseEvent& event)
{
    if (!legendShown())
        return nullptr;
    bool changed = false;
    LogLegendEntry* last = nullptr;
    const bool leaving = event.GetEventType() == wxEVT_LEAVE_WINDOW;
    for (LogLegendEntry& entry : m_legend) {
        const bool hovered = !leaving && entry.hitRect.Contains(event.GetPosition());
        changed = changed || hovered != entry.hovered;
        entry.hovered = hovered;
        if (hovered)
            last = &entry;
    }
    if (changed)
        redrawPanel();
    return last;
}

LogLegendEntry* LogLane::legendEntryAt(const wxPoint& point)
{
    if (!legendShown())
        return nullptr;
    for (LogLegendEntry& entry : m_legend) {
        if (entry.hitRect.Contains(point))
            return &entry;
    }
    return nullptr;
}

// ---- archive ----

void LogLane::serialize(quor::Archive& archive)
{
    double proportion = m_layoutProportion;
    double vzoom = m_vzoom;
    double voffset = m_voffset;
    double userMinimum = m_userMinimum;
    double userMaximum = m_userMaximum;
    laneElement(archive, L"layout_proportion", proportion);
    laneElement(archive, L"vzoom", vzoom);
    laneElement(archive, L"voffset", voffset);
    laneElement(archive, L"show_legend", m_showLegend);
    laneElement(archive, L"show_layer_legend", m_showLayerLegend);
    laneElement(archive, L"show_delta_legend", m_showDeltaLegend);
    laneElement(archive, L"multi_axis", m_multiAxis);
    laneElement(archive, L"auto_minmax", m_autoMinMax);
    laneElement(archive, L"user_minimum", userMinimum);
    laneElement(archive, L"user_maximum", userMaximum);

    if (archive.isSaving()) {
        for (const LogTracePtr& t : m_traces) {
            if (!t)
                continue;
            archive.beginElement(L"trace");
            t->serialize(archive);
            archive.endElement();
        }
        return;
    }

    // Values that would break the layout or the drawing read as their defaults, each with a warning.
    if (!(proportion > 0) || !std::isfinite(proportion)) {
        laneValueWarning(L"layout_proportion", proportion, 1);
        proportion = 1;
    }
    if (!(vzoom > 0) || vzoom > 1 || !std::isfinite(vzoom)) {
        laneValueWarning(L"vzoom", vzoom, 1);
        vzoom = 1;
    }
    if (!(voffset >= 0) || voffset > 1) {
        laneValueWarning(L"voffset", voffset, 0);
        voffset = 0;
    }
    if (!std::isfinite(userMinimum)) {
        laneValueWarning(L"user_minimum", userMinimum, 0);
        userMinimum = 0;
    }
    if (!std::isfinite(userMaximum)) {
        laneValueWarning(L"user_maximum", userMaximum, 1);
        userMaximum = 1;
    }
    m_layoutProportion = proportion;
    m_userMinimum = userMinimum;
    m_userMaximum = userMaximum;

    m_traces.clear();
    if (archive.beginFirstChild()) {
        do {
            if (archive.elementName() == L"trace") {
                LogTracePtr trace(new LogTrace());
                m_traces.push_back(trace);
                trace->init(this, LogTraceInfoConfig{});
                trace->serialize(archive);
                const quor::String& name = trace->config().channelName;
                ChannelsModel* channels = channelsModel();
                if (name.empty()) {
                    // A trace without a channel can never show anything.
                    logLaneWarning(L"Log view: a stored trace without a channel name was dropped");
                    m_traces.pop_back();
                } else if (channels && !channels->findName(name)) {
                    // Kept: a log opened later may have the channel.
                    logLaneWarning(L"Log view: the stored trace channel \"" + name + L"\" is in none of the logs");
                }
            }
            archive.endElement();
        } while (archive.beginNextChild());
    }
    m_vzoom = quor::gui::wx::ZoomScrollBar::clampZoom(vzoom);
    m_voffset = voffset;
    if (quor::gui::wx::ZoomScrollBar* slider = m_slider.get())
        slider->setRange(m_vzoom, m_voffset);
}

} // namespace zel
