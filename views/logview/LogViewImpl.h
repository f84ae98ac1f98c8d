// The engine of one log view: builds the view's strip, ruler, trace panel and zoom bar over the panel's window, keeps
// its axis state (plot mode, view range, full extent, selection, cursor, markers, options) in step with the log
// context, and runs its background loader.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "core/objects/GuardedObject.h"
#include "core/objects/GuardedPtr.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "core/threads/EventHandlerList.h"
#include "logdata/source/LapInfo.h"
#include "logdata/source/LogFileEvents.h"
#include "logdata/source/Marker.h"
#include "views/layers/LogContextEvents.h"
#include "views/layers/LogTypes.h"
#include "views/logview/Axis.h"
#include "views/logview/LogViewLoader.h"
#include "views/traces/TracePanelHost.h"

class wxBoxSizer;
class wxPoint;
class wxWindow;

namespace quor {
class Archive;
namespace gui::wx {
class ZoomScrollBar2;
}
} // namespace quor

namespace zel {

class Layer;
class LogContext;
class LogFile;
class LogLane;
class LogTracePanel;
class LogViewInput;
class Palette;
class RangeAsync;
class Ruler;
class SegmentStrip;
struct LaneTreeNode;

// The minimum spans of a zoom: 100 ns in time, 0.0001 m in distance.
inline constexpr int64_t kMinimumTimeSpan = 100;
inline constexpr double kMinimumDistanceSpan = 0.0001;

// Colours (red, green, blue, alpha) of the markers the ruler draws, by marker type.
struct MarkerColour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;

    friend bool operator==(const MarkerColour& a, const MarkerColour& b) = default;
};
MarkerColour markerColourOf(uint8_t markerType);

// The full distance extent of a log relative to its distance origin: the origin is the distance of the log's first
// own lap entry while its lap information is valid, else fallbackOrigin (a non-finite origin counts as 0); the extent
// is [min, max] of both ends of the log's distance range less the origin.
DistanceRange distanceExtentOf(const LapInformation& laps, double fallbackOrigin, std::pair<double, double> range);

// The display options of a log view.
struct LogViewOptions {
    bool trackGlobalViewRange = true;
    bool showViewBox = false;
    bool showMarkers = true;
    bool showLegends = true;
    bool highlightNonPrimary = true;
    bool showSamplePoints = true;
    bool showLapStrip = true;
    bool showSegmentStrip = true;
    bool showLayers = true;
};

class LogViewImpl : public quor::GuardedObject,
                    public TracePanelHost,
                    public quor::EventHandler<events::PlotModeChanged>,
                    public quor::EventHandler<events::ViewChanged>,
                    public quor::EventHandler<events::SelectionTime>,
                    public quor::EventHandler<events::SelectionDistance>,
                    public quor::EventHandler<events::DistanceScaleChanged>,
                    public quor::EventHandler<events::CursorChanged>,
                    public quor::EventHandler<events::CursorData>,
                    public quor::EventHandler<events::LogLoaded>,
                    public quor::EventHandler<events::ChannelPropertiesChanged>,
                    public quor::EventHandler<events::AlarmsChanged>,
                    public quor::EventHandler<events::ViewTime>,
                    public quor::EventHandler<events::ViewDistance>,
                    public quor::EventHandler<events::ChannelSelected>,
                    public quor::EventHandler<events::OffsetsChanged>,
                    public quor::EventHandler<events::ChannelRenamed>,
                    public quor::EventHandler<events::MarkersChanged>,
                    public quor::EventHandler<events::LimitsChanged>,
                    public quor::EventHandler<events::PeakDataChanged>,
                    public quor::EventHandler<events::LayersChanged>,
                    public quor::EventHandler<events::LapDataChanged>,
                    public quor::EventHandler<events::ContextDestroyed> {
public:
    // Builds the child windows over the parent (the view panel) and starts the loader thread.
    explicit LogViewImpl(wxWindow* parent);
    // Stops and joins the loader, unbinds from the context.
    ~LogViewImpl() override;
    LogViewImpl(const LogViewImpl&) = delete;
    LogViewImpl& operator=(const LogViewImpl&) = delete;

    // ---- binding ----
    void setLogContext(LogContext* context);
    LogContext* context() const { return m_context; }
    wxWindow* parentWindow() const { return m_parent; }

    // ---- children ----
    Ruler* ruler() const { return m_ruler; }
    SegmentStrip* segmentStrip() const { return m_segmentStrip; }
    LogTracePanel* tracePanel() const { return m_tracePanel; }
    quor::gui::wx::ZoomScrollBar2* zoomBar() const { return m_zoomBar; }
    LogViewAsync& loader() { return *m_loader; }
    MarkerLoader& markerQuery() { return *m_markerQuery; }
    LogViewInput* input() const { return m_input.get(); }
    RangeAsync& localRange() { return *m_localRange; }

    // ---- axis state ----
    PlotMode plotMode() const { return m_plotMode; }
    const RangeVariant& currentViewRange() const { return m_viewRange; }
    const RangeVariant& currentSelection() const { return m_selection; }
    const LogCursor& cursor() const { return m_cursor; }
    const DistanceRange& distanceExtent() const { return m_distanceExtent; }
    // The main log's lap information as the distance extent was last computed from it.
    const LapInformation& lapInformation() const { return m_lapInformation; }

    // ---- range and zoom ----
    // The extent zooming and panning may not leave.
    RangeVariant fullRange();
    // Answers whether the shown range changed.
    bool setViewRange(const RangeVariant& range);
    void zoomAll();
    void zoomToMainLayer();
    void zoomToSelection();
    // Zooms by e^-exponent about the cursor's position (positive zooms in), never below the minimum span.
    void zoomAbout(double exponent, const LogCursor& cursor);
    void zoomAround(double exponent, const AxisValue& position);
    // Shifts the view by pixels of the ruler.
    void pan(double pixels);
    void centreOnCursor();
    // The context's view range for the plot mode, shown without setting it again.
    void takeContextViewRange();
    // [start, start + span] inside the full range, keeping the span where it fits.
    RangeVariant clampRange(const AxisValue& start, const AxisValue& span);
    // 100 ns for a time view range, 0.0001 m for a distance one.
    AxisValue minimumRange() const;
    // Applies the view range unconditionally: ruler, strip, zoom bar, redraws.
    void applyViewRange();
    // The zoom bar's handlers.
    void onZoomBarPosition(int64_t position, int64_t thumb);
    void onZoomBarDoubleClick();

    // ---- cursor ----
    // The cursor's column in the ruler's plotting area; 0 when its kind differs from the view range's.
    double cursorPixel(const LogCursor& cursor);
    // Stores the snapped cursor and tells the trace panel the given one; does not publish.
    void setCursor(const LogCursor& cursor);
    // Emits cursorChanged and sets the context's cursor (guarded against the echo).
    void publishCursor();
    LogCursor snapCursor(const LogCursor& cursor);
    // The snap step in nanoseconds (time) or metres (distance) for the plot mode; 0 when snapping is off.
    double snapStep();
    // The ruler's value signals: a click at a value, a drag by (dx, dy) at (x, y) of the plotting area.
    void onAxisClick(const AxisValue& value);
    void onAxisDrag(int dx, int dy, int x, int y);
    void stepCursorByPixels(int pixels);
    void stepCursorBySamples(int samples);
    LogCursor clampCursor(const LogCursor& cursor);
    LogCursor cursorAtLapStart(int32_t lap);
    LogCursor cursorAtLapEnd(int32_t lap);
    int32_t lapAtCursor(const LogCursor& cursor);
    // The cursor at a position, clamped into the view range, snapped, stored, given to the trace panel and
    // published when it changed.
    void moveCursorTo(const AxisValue& position);
    // The position of the cursor (its time for a time cursor, else its distance).
    static AxisValue positionOf(const LogCursor& cursor);
    static LogCursor cursorOf(const AxisValue& value);
    // The value at a column of the ruler's plotting area, and at a column of the trace panel (less its margin).
    AxisValue valueAtPixel(int x) const;
    AxisValue valueAtPanelColumn(int x) const;
    int rulerWidth() const;

    // ---- markers ----
    void reloadMarkers();
    void queryMarkers(uint64_t key, bool force);
    void collectMarkers(uint64_t key);
    // The markers become the marker loader's current ones.
    void refreshMarkersFromQuery();
    // One marker of the last queried markers by index.
    bool markerAt(size_t index, Marker& out) const;
    const std::deque<ViewMarker>& markers() const { return m_markers; }

    // ---- selection ----
    void selectAll();
    void clearSelection();
    void refreshSelection();

    // ---- options ----
    const LogViewOptions& options() const { return m_options; }
    void setTrackGlobalViewRange(bool on);
    void setShowViewBox(bool on);
    void setShowMarkers(bool on);
    void setShowLegends(bool on);
    void setHighlightNonPrimary(bool on);
    void setShowSamplePoints(bool on);
    void setShowLapStrip(bool on);
    void setShowSegmentStrip(bool on);
    void setShowLayers(bool on);
    void setMarginSize(int pixels);
    int marginSize() const;
    void applyDockedPreset();

    // ---- lanes ----
    LogLane* laneAt(size_t index) const;
    size_t laneCount() const;
    // The lane under a point of the screen, or null.
    LogLane* laneAtScreenPoint(const wxPoint& screenPoint) const;
    void expandAllLanes();
    void unexpandAllLanes();
    // Three empty lanes; the view range of the main log once it is loaded.
    void resetLanes();
    // The lanes and traces as a tree of their settings, each node naming the lane or trace it was read from.
    void fillLaneTree(std::vector<LaneTreeNode>& tree) const;
    // Replaces the lanes by the tree's: a node's lane is reused while it lives in this view (once), else a new lane
    // is made; every lane gets the node's settings and one trace per trace record. Emits lanesChanged.
    void applyLaneTree(const std::vector<LaneTreeNode>& tree);
    void applyLaneConfiguration(const std::vector<LaneTreeNode>& configuration) { applyLaneTree(configuration); }
    void setShown(bool shown);
    // Recomputes lane layout and repaints the trace panel (only while shown); repaints without layout.
    void redraw();
    void repaint();

    // ---- persistence ----
    void serialize(quor::Archive& archive);

    // Runs a call from a toolkit callback: an exception is logged, never passed on.
    static void guardedCall(const char* where, const std::function<void()>& call);

    // ---- signals ----
    quor::Signal<LogCursor&>& cursorChanged() { return m_cursorChanged; }
    quor::Signal<>& lanesChanged() { return m_lanesChanged; }
    quor::Signal<>& selectionChanged() { return m_selectionChanged; }

    // ---- the main layer ----
    Layer* mainLayer() const;
    LogFile* mainLogFile() const;
    void recomputeDistanceExtent();
    void updateRulerTitle();

    // ---- event handlers ----
    void handle(const events::PlotModeChanged& event) override;
    void handle(const events::ViewChanged& event) override;
    void handle(const events::SelectionTime& event) override;
    void handle(const events::SelectionDistance& event) override;
    void handle(const events::DistanceScaleChanged& event) override;
    void handle(const events::CursorChanged& event) override;
    void handle(const events::CursorData& event) override;
    void handle(const events::LogLoaded& event) override;
    void handle(const events::ChannelPropertiesChanged& event) override;
    void handle(const events::AlarmsChanged& event) override;
    void handle(const events::ViewTime& event) override;
    void handle(const events::ViewDistance& event) override;
    void handle(const events::ChannelSelected& event) override;
    void handle(const events::OffsetsChanged& event) override;
    void handle(const events::ChannelRenamed& event) override;
    void handle(const events::MarkersChanged& event) override;
    void handle(const events::LimitsChanged& event) override;
    void handle(const events::PeakDataChanged& event) override;
    void handle(const events::LayersChanged& event) override;
    // The main log's laps were rebuilt: its lap information is valid again, so the distance origin is taken anew.
    void handle(const events::LapDataChanged& event) override;
    // The context goes: the view unbinds at once.
    void handle(const events::ContextDestroyed& event) override;

    // ---- the trace panel's host ----
    wxWindow* hostWindow() override { return m_parent; }
    LogContext* logContext() override { return m_context; }
    ITraceLoader* traceLoader() override { return m_loader.get(); }
    const TraceViewOptions& traceViewOptions() const override { return m_traceOptions; }
    RangeVariant viewRange() override { return m_viewRange; }
    RangeVariant selection() override { return m_selection; }
    int cursorColumn(int width) override;
    void markerColumns(int width, std::vector<int>& out) override;
    Palette* palette() override;
    void viewChanged() override;
    void setModified() override;

private:
    void markModified();
    void updateZoomBar();
    void syncTraceOptions();
    // The refresh and apply steps of setViewRange: answers whether the shown range changed.
    bool setViewRangeRefresh();
    RangeVariant refreshTarget();

    wxWindow* m_parent;
    LogContext* m_context = nullptr;
    wxBoxSizer* m_traceRow = nullptr;
    SegmentStrip* m_segmentStrip = nullptr;
    Ruler* m_ruler = nullptr;
    quor::gui::wx::ZoomScrollBar2* m_zoomBar = nullptr;
    LogTracePanel* m_tracePanel = nullptr;
    std::unique_ptr<LogViewInput> m_input;
    LogCursor m_cursor;
    quor::Signal<LogCursor&> m_cursorChanged;
    RangeVariant m_viewRange = TimeRange{};
    DistanceRange m_distanceExtent;
    LapInformation m_lapInformation;
    RangeVariant m_selection = TimeRange{};
    PlotMode m_plotMode = kPlotTime;
    std::unique_ptr<LogViewAsync> m_loader;
    std::unique_ptr<MarkerLoader> m_markerQuery;
    std::deque<ViewMarker> m_markers;
    std::unique_ptr<RangeAsync> m_localRange;
    quor::GuardedPtr<Layer> m_zoomLayer;
    bool m_emittingCursor = false;
    bool m_reading = false;
    LogViewOptions m_options;
    TraceViewOptions m_traceOptions;
    int m_marginSize = 0;
    bool m_shown = true;
    quor::Signal<> m_lanesChanged;
    quor::Signal<> m_selectionChanged;
    // The bound context's palette: a change of its colours redraws the traces.
    quor::SignalConnection m_paletteConnection;
};

} // namespace zel
