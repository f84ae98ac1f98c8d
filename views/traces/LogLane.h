// One horizontal band of a log view's trace panel: its ordered traces, the vertical value range they share, its
// vertical zoom slider, its legend and its layout rectangles; it paints itself into the panel's bitmap.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/colour.h>
#include <wx/gdicmn.h>

#include "core/objects/GuardedPtr.h"
#include "core/objects/RefCountedGuardedObject.h"
#include "core/text/String.h"
#include "units/colour/SmartColour.h"
#include "views/layers/LogTypes.h"
#include "views/traces/LogTrace.h"
#include "views/traces/TracePoint.h"

class wxBitmap;
class wxDC;
class wxMemoryDC;
class wxMouseEvent;

namespace quor {
class Archive;
}
namespace quor::gui::wx {
class ZoomScrollBar;
}

namespace zel {

class ChannelsModel;
class LanePainter;
class LogChannel;
class LogContext;
class LogTracePanel;
class TracePanelHost;

// One row of a lane's legend, rebuilt at every legend paint.
struct LogLegendEntry {
    quor::String channelName;
    quor::String displayName;
    quor::String value0;
    quor::String value1;
    quor::String delta;
    bool noValues = false;
    wxColour colour0;
    wxColour colour1;
    wxRect hitRect;
    bool hovered = false;
    LogTrace* trace = nullptr;
};

class LogLane : public quor::RefCountedGuardedObject {
public:
    // Height of the band left free above and below the plot rectangle.
    static constexpr int kPlotInset = 8;

    // Creates the vertical slider in the panel host's window (none without one).
    explicit LogLane(LogTracePanel* panel);
    // Destroys the slider when it is still alive.
    ~LogLane() override;
    LogLane(const LogLane&) = delete;
    LogLane& operator=(const LogLane&) = delete;

    LogTracePanel* panel() const { return m_panel; }
    // The panel's host, null without a panel.
    TracePanelHost* host() const;
    LogContext* context() const;
    ChannelsModel* channelsModel() const;

    // ---- configuration ----
    void config(LogTraceInfoConfig& out) const;
    void applyConfig(const LogTraceInfoConfig& config);
    void setShowLegend(bool on);
    void setShowLayerLegend(bool on);
    void setShowDeltaLegend(bool on);
    void setMultiAxis(bool on);
    void setAutoMinMax(bool on);
    void setUserRange(double minimum, double maximum);
    bool showLegend() const { return m_showLegend; }
    bool showLayerLegend() const { return m_showLayerLegend; }
    bool showDeltaLegend() const { return m_showDeltaLegend; }
    bool multiAxis() const { return m_multiAxis; }
    bool autoMinMax() const { return m_autoMinMax; }
    double userMinimum() const { return m_userMinimum; }
    double userMaximum() const { return m_userMaximum; }
    double vzoom() const { return m_vzoom; }
    double voffset() const { return m_voffset; }
    double layoutProportion() const { return m_layoutProportion; }
    void setLayoutProportion(double proportion) { m_layoutProportion = proportion; }
    bool isHighlighted() const { return m_highlighted; }
    // Stores the drop-target highlight; answers whether it changed.
    bool setHighlighted(bool on);

    // ---- traces ----
    size_t traceCount() const { return m_traces.size(); }
    // Null for an index out of range or a dead trace.
    LogTrace* traceAt(size_t index) const;
    LogTrace* addTrace(const LogTraceInfoConfig& config);
    // Refuses a name the lane shows already and one the channels model does not list.
    bool addChannel(const quor::String& name);
    void removeChannel(const quor::String& name);
    void keepOnlyChannel(const quor::String& name);
    void clearTraces();
    int traceIndex(const LogTrace* trace) const;
    void setTraceConfig(int index, const LogTraceInfoConfig& config);
    bool hasChannel(const LogChannel* channel) const;
    bool hasChannelName(const quor::String& name) const;
    bool renameChannel(const quor::String& oldName, const quor::String& newName);
    void channelNames(std::vector<quor::String>& names) const;
    bool isPending();
    void refreshChannelColours();
    void rebuildLayerPlots();
    void requestPlots();

    // ---- vertical range ----
    void baseRange(double& minimum, double& maximum);
    double visibleRange(double& minimum, double& maximum);
    double applyZoom(double& minimum, double& maximum) const;
    // The vertical range of one trace: its own band zoomed by the lane with multi axis, else the lane's visible
    // range.
    void traceRange(LogTrace& trace, double& minimum, double& maximum);
    void fitToData();
    void onSliderRange(double zoom, double position);
    void onSliderDoubleClick();
    // Zoom 1 (the whole base range), through the slider while it lives so that its thumb shows it.
    void resetZoom();

    // ---- layout ----
    void setRect(const wxRect& rect, int margin);
    void placeSlider();
    const wxRect& laneRect() const { return m_laneRect; }
    const wxRect& innerRect() const { return m_innerRect; }
    const wxRect& plotRect() const { return m_plotRect; }
    const wxRect& legendRect() const { return m_legendRect; }
    quor::gui::wx::ZoomScrollBar* slider() const { return m_slider.get(); }
    void refreshSliderColours();
    void notifyLane();

    // ---- legend ----
    LogLegendEntry* hoveredLegendEntry();
    LogLegendEntry* updateLegendHover(const wxMouseEvent& event);
    LogLegendEntry* legendEntryAt(const wxPoint& point);
    const std::vector<LogLegendEntry>& legendEntries() const { return m_legend; }

    // ---- painting (into the panel's base bitmap, and the legend on its overlay) ----
    // dc has bitmap selected; the AGG part deselects it for the time it writes the pixels.
    void paint(wxMemoryDC& dc, wxBitmap& bitmap);
    // The three passes of paint, for a panel that paints every lane's pixels in one pass: background and axes
    // through the DC; alarm columns, selection, shading, traces and limit lines through the shared lane canvas,
    // already attached to the bitmap; marker lines and the loading text through the DC.
    void paintBackground(wxDC& dc);
    void paintPixels();
    void paintForeground(wxDC& dc);
    void paintLegend(wxDC& dc);
    // Whether the last paint wrote "Generating Preview..." (a trace without points was still loading).
    bool showedLoadingText() const { return m_showedLoading; }
    // A stamp of what the traces' plots hold (their revisions): equal stamps draw the same traces.
    uint64_t plotRevision() const;
    // Whether the traces' plots changed since the last paint of the lane's pixels (always before the first).
    bool needsPaint() const { return plotRevision() != m_paintedRevision; }
    // How often the lane's pixels were painted.
    int pixelPaints() const { return m_pixelPaints; }

    void serialize(quor::Archive& archive);

    // Opens a change scope; the outermost one emits the panel's lane-changed signal on exit.
    class ChangeScope {
    public:
        explicit ChangeScope(LogLane& lane);
        ~ChangeScope();
        ChangeScope(const ChangeScope&) = delete;
        ChangeScope& operator=(const ChangeScope&) = delete;

    private:
        LogLane& m_lane;
    };

private:
    void redrawPanel();
    void tracesChanged(size_t before);
    bool legendShown() const;
    void buildLegend(wxDC& dc);
    void paintTraces(LanePainter& painter);
    void paintAlarms(LanePainter& painter);
    void paintSelection(LanePainter& painter);
    void paintNonPrimary(LanePainter& painter);
    void paintLimitLines(LanePainter& painter);
    void paintAxes(wxDC& dc);
    // One value axis in a margin column; trace is null for the lane's own axis.
    void paintAxis(wxDC& dc, const LogTraceInfoConfig& config, int column, std::vector<wxRect>& bands, LogTrace* trace,
                   size_t traceIndex);

    LogTracePanel* m_panel = nullptr;
    wxRect m_laneRect;
    wxRect m_innerRect;
    wxRect m_plotRect;
    wxRect m_legendRect;
    int m_margin = 0;
    std::vector<LogTracePtr> m_traces;
    quor::GuardedPtr<quor::gui::wx::ZoomScrollBar> m_slider;
    double m_vzoom = 1;
    double m_voffset = 0;
    std::vector<TracePoint> m_points;
    double m_layoutProportion = 1;
    bool m_highlighted = false;
    bool m_showLegend = true;
    bool m_showLayerLegend = true;
    bool m_showDeltaLegend = false;
    bool m_multiAxis = true;
    bool m_autoMinMax = true;
    double m_userMinimum = 0;
    double m_userMaximum = 1;
    std::vector<LogLegendEntry> m_legend;
    quor::gui::wx::SmartColour m_highlightColour;
    quor::gui::wx::SmartColour m_legendColour;
    quor::gui::wx::SmartColour m_legendTextColour;
    int m_changeDepth = 0;
    bool m_showedLoading = false;
    uint64_t m_paintedRevision = ~uint64_t(0);
    int m_pixelPaints = 0;
};

using LogLanePtr = quor::RefCountedGuardedPtr<LogLane>;

} // namespace zel
