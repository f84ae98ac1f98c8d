// The log view engine: construction, binding to the log context, options, lanes, persistence and events. The view
// range is in LogViewRange.cpp, the cursor and the markers in LogViewCursor.cpp.
#include "views/logview/LogViewImpl.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include <wx/sizer.h>
#include <wx/window.h>

#include "core/archive/Archive.h"
#include "core/diag/Logger.h"
#include "core/text/String.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/FreezeScope.h"
#include "gui/wx/ZoomScrollBar2.h"
#include "logdata/source/LogDataSource.h"
#include "units/palette/Palette.h"
#include "views/layers/Layer.h"
#include "views/layers/LogContext.h"
#include "views/layers/LogFileModel.h"
#include "views/layers/SnapSettings.h"
#include "views/logview/LaneTree.h"
#include "views/logview/LogViewInput.h"
#include "views/logview/LogViewShared.h"
#include "views/logview/RangeConversion.h"
#include "views/logview/Ruler.h"
#include "views/logview/SegmentStrip.h"
#include "views/traces/LogLane.h"
#include "views/traces/LogTracePanel.h"

namespace zel {

namespace {

// Reads a value from an attribute when the archive has it, or writes it.
template <class T> bool transferAttribute(quor::Archive& archive, const wchar_t* name, T& value)
{
    const quor::ArchiveAttributeScope scope(archive, name);
    if (!scope.isOpen())
        return false;
    archive.transfer(value);
    return true;
}

bool transferRange(quor::Archive& archive, const wchar_t* name, TimeRange& range)
{
    const quor::ArchiveAttributeScope scope(archive, name);
    if (!scope.isOpen())
        return false;
    quor::String text;
    if (archive.isSaving())
        text = quor::String(std::to_wstring(range.start) + L"," + std::to_wstring(range.end));
    archive.serializeValue(text);
    if (archive.isLoading()) {
        const std::wstring wide = text.toStdWString();
        const size_t comma = wide.find(L',');
        if (comma == std::wstring::npos)
            throw std::invalid_argument("a time range needs two numbers");
        range.start = std::stoll(wide.substr(0, comma));
        range.end = std::stoll(wide.substr(comma + 1));
    }
    return true;
}

void logWarning(const std::string& text)
{
    if (quor::logging::Logger* logger = quor::logging::globalLogger())
        logger->log(quor::logging::Level::Warning, "Log view: ", text);
}

} // namespace

void logViewFailure(const char* where, const std::exception& error)
{
    if (quor::logging::Logger* logger = quor::logging::globalLogger())
        logger->log(quor::logging::Level::Error, where, ": ", error.what());
}

MarkerColour markerColourOf(uint8_t markerType)
{
    switch (markerType) {
    case 0:
        return {255, 0, 0, 255};
    case 1:
        return {0, 0, 255, 255};
    case 2:
        return {0, 255, 0, 255};
    case 255:
        return {0, 255, 255, 255};
    default:
        return {255, 0, 255, 255};
    }
}

// Whether the context's snapping is on, with its mode (0 fastest sample rate, 1 ruler line) and divisor.
bool readSnapSettings(LogContext* context, int32_t& mode, uint32_t& divisor)
{
    const SnapSettings* snap = context ? context->snapSettings() : nullptr;
    if (!snap || !snap->enabled)
        return false;
    mode = snap->mode;
    divisor = snap->divisor;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Construction

LogViewImpl::LogViewImpl(wxWindow* parent) : m_parent(parent)
{
    syncTraceOptions();
    m_loader = std::make_unique<LogViewAsync>();
    m_loader->start();
    m_loader->tracesDone().connect(this, [this] {
        guardedCall("traces done", [this] {
            if (m_tracePanel)
                m_tracePanel->plotResultsArrived();
        });
    });
    m_loader->traceProgress().connect(this, [this](const LogTraceFuturePtr&) {
        guardedCall("trace progress", [this] {
            if (m_tracePanel)
                m_tracePanel->plotResultsArrived();
        });
    });
    m_loader->markersDone().connect(this, [this] {
        guardedCall("markers done", [this] {
            m_markerQuery->collect();
            redraw();
            if (m_ruler)
                m_ruler->invalidateMarkers();
        });
    });
    m_markerQuery = std::make_unique<MarkerLoader>(m_loader.get());
    m_localRange = std::make_unique<RangeAsync>();
    m_localRange->setConverted([this](RangeAsync&, const RangeVariant&) {
        guardedCall("range conversion", [this] {
            if (!setViewRangeRefresh())
                applyViewRange();
        });
    });

    const int left = 5 * quor::gui::wx::DefaultTextHeight();
    const int right = quor::gui::wx::ScaleForDpi(parent, 16) + 1;
    m_marginSize = left;

    m_zoomBar = new quor::gui::wx::ZoomScrollBar2(parent, wxHORIZONTAL);
    m_zoomBar->SetToolTip(quor::translate(L"Double click slider to switch zoom between 'all' and 'main layer'"));
    m_zoomBar->changed.connect(this, [this](int64_t position, int64_t thumb, int64_t) {
        guardedCall("zoom bar", [&] { onZoomBarPosition(position, thumb); });
    });
    m_zoomBar->thumbDoubleClicked.connect(
        this, [this](const wxPoint&) { guardedCall("zoom bar", [this] { onZoomBarDoubleClick(); }); });

    m_tracePanel = new LogTracePanel(this, left);
    m_input = std::make_unique<LogViewInput>(*this, *m_tracePanel);
    m_segmentStrip =
        new SegmentStrip(parent, SegmentStrip::ShowLaps | SegmentStrip::ShowSegments | SegmentStrip::PassClick);
    m_ruler = new Ruler(parent);
    m_ruler->setMargins(left, right);
    m_segmentStrip->setMargins(left, right);

    m_ruler->setMarkerListProvider(
        [this](RulerBase&, RulerBase::MarkerList& list) { fillRulerMarkerList(*this, list); });
    m_ruler->setMarkerRecordProvider(
        [this](int64_t index, Marker& out) { return index >= 0 && markerAt(size_t(index), out); });

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_segmentStrip, 0, wxEXPAND);
    sizer->Add(m_ruler, 0, wxEXPAND);
    m_traceRow = new wxBoxSizer(wxHORIZONTAL);
    m_traceRow->Add(m_tracePanel, 1, wxEXPAND);
    m_traceRow->AddSpacer(right);
    sizer->Add(m_traceRow, 1, wxEXPAND);
    sizer->AddSpacer(1);
    auto* barRow = new wxBoxSizer(wxHORIZONTAL);
    barRow->Add(m_zoomBar, 1, wxEXPAND);
    barRow->AddSpacer(right);
    sizer->Add(barRow, 0, wxEXPAND);
    parent->SetSizerAndFit(sizer, true);

    for (RulerBase* axis : {static_cast<RulerBase*>(m_ruler), static_cast<RulerBase*>(m_segmentStrip)}) {
        axis->valueClicked.connect(
            this, [this](AxisValue& value) { guardedCall("axis click", [&] { onAxisClick(value); }); });
        axis->dragged.connect(this, [this](int dx, int dy, int x, int y) {
            guardedCall("axis drag", [&] { onAxisDrag(dx, dy, x, y); });
        });
    }
    m_segmentStrip->rangeSelected.connect(
        this, [this](RangeVariant& range) { guardedCall("strip range", [&] { setViewRange(range); }); });
    updateRulerTitle();
    updateZoomBar();
}

LogViewImpl::~LogViewImpl()
{
    // The loader first: no result arrives once it is gone. The children that call back into the engine go with it
    // (the panel's window would destroy them only after the engine).
    if (m_loader)
        m_loader->cancelAll();
    m_loader.reset();
    if (m_context) {
        m_context->removeEventHandler(this);
        m_context = nullptr;
    }
    m_paletteConnection.disconnect();
    if (m_segmentStrip)
        m_segmentStrip->setLogContext(nullptr);
    m_parent->SetSizer(nullptr);
    m_input.reset();
    delete m_tracePanel;
    delete m_ruler;
    delete m_segmentStrip;
    delete m_zoomBar;
    m_markerQuery.reset();
    m_localRange.reset();
}

void LogViewImpl::guardedCall(const char* where, const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        logViewFailure(where, error);
    }
}

DistanceRange distanceExtentOf(const LapInformation& laps, double fallbackOrigin, std::pair<double, double> range)
{
    const LapEntry* own = laps.firstOwnEntry();
    double origin = own ? own->distance : fallbackOrigin;
    if (!std::isfinite(origin))
        origin = 0;
    const double a = range.first - origin;
    const double b = range.second - origin;
    return DistanceRange{std::min(a, b), std::max(a, b)};
}

// ---------------------------------------------------------------------------------------------------------------
// Binding

void LogViewImpl::setLogContext(LogContext* context)
{
    LogContext* old = m_context;
    if (old && old != context) {
        old->removeEventHandler(this);
        m_paletteConnection.disconnect();
    }
    if (m_segmentStrip)
        m_segmentStrip->setLogContext(nullptr);
    m_context = context;
    if (context && context != old) {
        context->addEventHandler(this);
        // Trace colours come from the palette when they are drawn: a changed cell only needs a redraw.
        if (Palette* contextPalette = context->palette())
            m_paletteConnection =
                contextPalette->changed.connect(this, [this](const quor::ModelSelection&, quor::Model*) {
                    guardedCall("palette changed", [this] { redraw(); });
                });
    }
    if (m_tracePanel && m_tracePanel->laneCount() == 0)
        m_tracePanel->addLane();
    recomputeDistanceExtent();
    if (m_context) {
        if (LogFileModel* model = m_context->logFileModel()) {
            m_plotMode = model->plotMode();
            updateRulerTitle();
            takeContextViewRange();
            setCursor(model->globalCursor());
        }
    }
    if (m_segmentStrip)
        m_segmentStrip->setLogContext(m_context);
    refreshSelection();
    reloadMarkers();
}

Palette* LogViewImpl::palette()
{
    if (m_context)
        if (Palette* palette = m_context->palette())
            return palette;
    static Palette* fallback = new Palette;
    return fallback;
}

Layer* LogViewImpl::mainLayer() const
{
    if (!m_context)
        return nullptr;
    return m_context->layers().mainLayer();
}

LogFile* LogViewImpl::mainLogFile() const
{
    Layer* layer = mainLayer();
    return layer ? layer->logFile() : nullptr;
}

void LogViewImpl::recomputeDistanceExtent()
{
    if (!m_context)
        return;
    if (Layer* layer = mainLayer()) {
        LogFile* log = layer->logFile();
        if (log && log->isLoaded())
            m_zoomLayer = layer;
        m_lapInformation = log ? log->lapInformation() : LapInformation();
        // While the main log's lap information is valid the extent counts from the start of its first own lap.
        // Without it, and whenever the main layer shows one lap, the extent counts from where the main layer starts:
        // the log file model measures every distance of the view (cursor, markers, traces, view range) from the
        // main layer's lap start, so an extent counted from the log's first lap would not line up with them.
        const LayerAlignment alignment = layer->alignment();
        const double layerStart =
            m_context->distanceAtTime(alignment.start + alignment.timeOffset) + alignment.distanceOffset;
        m_distanceExtent = distanceExtentOf(layer->lap() < 0 ? m_lapInformation : LapInformation(), layerStart,
                                            log ? log->distanceRange() : std::pair<double, double>());
    }
    if (m_tracePanel)
        m_tracePanel->layersChanged();
}

void LogViewImpl::updateRulerTitle()
{
    quor::String title;
    double scale = 1.0;
    double offset = 0.0;
    if (m_plotMode == kPlotTime) {
        title = quor::translate(L"Time");
    } else if (m_plotMode == kPlotDistance) {
        LogFileModel* model = m_context ? m_context->logFileModel() : nullptr;
        if (model) {
            title = L"[" + model->distanceUnit() + L"]";
            std::tie(scale, offset) = model->distanceScale();
        } else {
            title = L"[m]";
        }
    }
    if (m_ruler) {
        m_ruler->setTitle(title);
        m_ruler->setDistanceScale(scale, offset);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Selection

void LogViewImpl::selectAll()
{
    if (m_context)
        m_context->setSelection(fullRange());
}

void LogViewImpl::clearSelection()
{
    if (m_context)
        m_context->setSelection(TimeRange{0, 0});
}

void LogViewImpl::refreshSelection()
{
    if (!m_context)
        return;
    const RangeVariant selection = m_context->selectionRange(m_plotMode);
    if (selection == m_selection)
        return;
    const bool bothEmpty = isEmpty(selection) && isEmpty(m_selection);
    m_selection = selection;
    if (!bothEmpty)
        redraw();
    m_selectionChanged.emit();
}

// ---------------------------------------------------------------------------------------------------------------
// Options

void LogViewImpl::syncTraceOptions()
{
    m_traceOptions.showViewBox = m_options.showViewBox;
    m_traceOptions.showMarkers = m_options.showMarkers;
    m_traceOptions.showLegends = m_options.showLegends;
    m_traceOptions.highlightNonPrimary = m_options.highlightNonPrimary;
    m_traceOptions.showSamplePoints = m_options.showSamplePoints;
    m_traceOptions.showLayers = m_options.showLayers;
}

void LogViewImpl::markModified()
{
    if (m_context && !m_reading)
        m_context->setModified();
}

void LogViewImpl::setModified()
{
    markModified();
}

void LogViewImpl::viewChanged()
{
    m_lanesChanged.emit();
}

// Each option setter compares first: an unchanged option changes nothing and leaves the project unmodified.

void LogViewImpl::setTrackGlobalViewRange(bool on)
{
    if (m_options.trackGlobalViewRange == on)
        return;
    m_options.trackGlobalViewRange = on;
    markModified();
}

void LogViewImpl::setShowViewBox(bool on)
{
    if (m_options.showViewBox == on)
        return;
    m_options.showViewBox = on;
    syncTraceOptions();
    repaint();
    markModified();
}

void LogViewImpl::setShowMarkers(bool on)
{
    if (m_options.showMarkers == on)
        return;
    m_options.showMarkers = on;
    syncTraceOptions();
    if (m_ruler)
        m_ruler->invalidateMarkers();
    redraw();
    markModified();
}

void LogViewImpl::setShowLegends(bool on)
{
    if (m_options.showLegends == on)
        return;
    m_options.showLegends = on;
    syncTraceOptions();
    repaint();
    markModified();
}

void LogViewImpl::setHighlightNonPrimary(bool on)
{
    if (m_options.highlightNonPrimary == on)
        return;
    m_options.highlightNonPrimary = on;
    syncTraceOptions();
    markModified();
    redraw();
}

void LogViewImpl::setShowSamplePoints(bool on)
{
    if (m_options.showSamplePoints == on)
        return;
    m_options.showSamplePoints = on;
    syncTraceOptions();
    markModified();
    redraw();
}

void LogViewImpl::setShowLapStrip(bool on)
{
    if (m_options.showLapStrip == on)
        return;
    m_options.showLapStrip = on;
    markModified();
    if (m_segmentStrip)
        m_segmentStrip->setShowLaps(on);
    m_parent->Layout();
}

void LogViewImpl::setShowSegmentStrip(bool on)
{
    if (m_options.showSegmentStrip == on)
        return;
    m_options.showSegmentStrip = on;
    markModified();
    if (m_segmentStrip)
        m_segmentStrip->setShowSegments(on);
    m_parent->Layout();
}

void LogViewImpl::setShowLayers(bool on)
{
    if (m_options.showLayers == on)
        return;
    m_options.showLayers = on;
    syncTraceOptions();
    markModified();
    redraw();
}

void LogViewImpl::setMarginSize(int pixels)
{
    m_marginSize = std::max(0, pixels);
    const int right = quor::gui::wx::ScaleForDpi(m_parent, 16) + 1;
    if (m_tracePanel)
        m_tracePanel->setMargin(m_marginSize);
    if (m_ruler)
        m_ruler->setMargins(m_marginSize, right);
    if (m_segmentStrip)
        m_segmentStrip->setMargins(m_marginSize, right);
}

int LogViewImpl::marginSize() const
{
    return m_tracePanel ? m_tracePanel->margin() : m_marginSize;
}

void LogViewImpl::applyDockedPreset()
{
    m_options.trackGlobalViewRange = false;
    markModified();
    setShowSegmentStrip(false);
    setShowViewBox(true);
    setShowLegends(false);
    setShowLayers(false);
    zoomAll();
}

// ---------------------------------------------------------------------------------------------------------------
// Lanes

LogLane* LogViewImpl::laneAt(size_t index) const
{
    return m_tracePanel ? m_tracePanel->lane(index) : nullptr;
}

size_t LogViewImpl::laneCount() const
{
    return m_tracePanel ? m_tracePanel->laneCount() : 0;
}

LogLane* LogViewImpl::laneAtScreenPoint(const wxPoint& screenPoint) const
{
    return m_tracePanel ? m_tracePanel->laneAt(m_tracePanel->ScreenToClient(screenPoint)) : nullptr;
}

void LogViewImpl::expandAllLanes()
{
    for (size_t i = 0; i < laneCount(); ++i)
        if (LogLane* lane = laneAt(i))
            lane->fitToData();
    redraw();
}

void LogViewImpl::unexpandAllLanes()
{
    for (size_t i = 0; i < laneCount(); ++i)
        if (LogLane* lane = laneAt(i))
            lane->resetZoom();
    redraw();
}

void LogViewImpl::resetLanes()
{
    if (!m_tracePanel)
        return;
    m_tracePanel->clearLanes();
    for (int i = 0; i < 3; ++i)
        m_tracePanel->addLane();
    m_tracePanel->layout();
    if (m_context) {
        LogFile* log = mainLogFile();
        LogFilePtr first;
        if (!log && !mainLayer() && m_context->logFileCount() > 0) {
            first = m_context->logFileAt(0);
            log = first.get();
        }
        if (log && log->isLoaded()) {
            m_viewRange = refreshTarget();
            applyViewRange();
        }
    }
    redraw();
}

void LogViewImpl::fillLaneTree(LaneTree& tree) const
{
    tree.clear();
    for (size_t i = 0; i < laneCount(); ++i) {
        LogLane* lane = laneAt(i);
        if (!lane)
            continue;
        LaneTreeNode& node = tree.emplace_back();
        node.lane.nodeKind = 1;
        node.lane.ownerLane = lane;
        lane->config(node.lane);
        for (size_t t = 0; t < lane->traceCount(); ++t)
            if (LogTrace* trace = lane->traceAt(t))
                node.traces.push_back(trace->config());
    }
}

void LogViewImpl::applyLaneTree(const LaneTree& tree)
{
    if (!m_tracePanel)
        return;
    const quor::gui::wx::FreezeScope freeze(m_parent);
    // The lanes the tree names are held here: clearing the panel drops the panel's references to them. A lane of
    // another view, or one named a second time, is not taken: its node gets a new lane.
    std::vector<LogLanePtr> reused(tree.size());
    for (size_t i = 0; i < tree.size(); ++i) {
        LogLane* lane = tree[i].lane.ownerLane.get();
        if (!lane || lane->panel() != m_tracePanel)
            continue;
        const bool taken = std::any_of(reused.begin(), reused.begin() + ptrdiff_t(i),
                                       [&](const LogLanePtr& p) { return p.get() == lane; });
        if (!taken)
            reused[i] = LogLanePtr(lane);
    }
    m_tracePanel->clearLanes();
    for (size_t i = 0; i < tree.size(); ++i) {
        LogLane* lane = m_tracePanel->addLane(reused[i].get());
        lane->clearTraces();
        lane->applyConfig(tree[i].lane);
        for (const LogTraceInfoConfig& trace : tree[i].traces) {
            // A trace without a channel can never show anything (the workspace reader drops it too).
            if (trace.channelName.empty()) {
                logWarning("a trace without a channel name was left out of the lanes");
                continue;
            }
            lane->addTrace(trace);
        }
    }
    if (m_tracePanel->laneCount() == 0)
        m_tracePanel->addLane();
    m_tracePanel->layout();
    // Again, now that every lane has its height: a slider's thumb follows the zoom only at its final size.
    for (size_t i = 0; i < tree.size(); ++i)
        if (LogLane* lane = laneAt(i))
            lane->applyConfig(tree[i].lane);
    m_parent->Layout();
    m_lanesChanged.emit();
    redraw();
}

void LogViewImpl::setShown(bool shown)
{
    m_shown = shown;
    if (!m_tracePanel)
        return;
    m_tracePanel->Show(shown);
    if (shown)
        redraw();
    else
        m_tracePanel->dropCache();
}

void LogViewImpl::redraw()
{
    if (m_tracePanel && m_tracePanel->IsShown())
        m_tracePanel->redraw();
}

void LogViewImpl::repaint()
{
    if (m_tracePanel && m_tracePanel->IsShown())
        m_tracePanel->repaintCanvas();
}

// ---------------------------------------------------------------------------------------------------------------
// Persistence

void LogViewImpl::serialize(quor::Archive& archive)
{
    if (archive.isSaving()) {
        double zoom = m_zoomBar ? m_zoomBar->zoom() : 1.0;
        double offset = m_zoomBar ? m_zoomBar->offset() : 0.0;
        transferAttribute(archive, L"hzoom", zoom);
        transferAttribute(archive, L"hoffset", offset);
        transferAttribute(archive, L"track_global_view_range", m_options.trackGlobalViewRange);
        TimeRange range = m_localRange->timeRange();
        transferRange(archive, L"range", range);
        transferAttribute(archive, L"show_view_box", m_options.showViewBox);
        transferAttribute(archive, L"show_markers", m_options.showMarkers);
        transferAttribute(archive, L"show_legends", m_options.showLegends);
        transferAttribute(archive, L"highlight_non_primary", m_options.highlightNonPrimary);
        transferAttribute(archive, L"show_sample_points", m_options.showSamplePoints);
        transferAttribute(archive, L"show_lap_strip", m_options.showLapStrip);
        transferAttribute(archive, L"show_segment_strip", m_options.showSegmentStrip);
        transferAttribute(archive, L"show_overlays", m_options.showLayers);
        int margin = marginSize();
        transferAttribute(archive, L"xmargin", margin);
        quor::ArchiveElementScope lanes(archive);
        lanes.begin(L"lanes");
        for (size_t i = 0; i < laneCount(); ++i)
            if (LogLane* lane = laneAt(i)) {
                quor::ArchiveElementScope element(archive);
                element.begin(L"lane");
                lane->serialize(archive);
            }
        return;
    }

    // Reading: the context first, then the keys the archive has; corrupt values keep the defaults. What the record
    // sets up comes from the file, so it does not mark the project modified.
    m_reading = true;
    struct ReadingEnd {
        bool& flag;
        ~ReadingEnd() { flag = false; }
    } readingEnd{m_reading};
    for (size_t i = archive.contextDepth(); i-- > 0;) {
        if (auto* context = dynamic_cast<LogContext*>(archive.contextObjectAt(i))) {
            setLogContext(context);
            break;
        }
        if (auto* context = dynamic_cast<LogContext*>(archive.contextWindowAt(i))) {
            setLogContext(context);
            break;
        }
    }
    const bool wasShown = m_tracePanel && m_tracePanel->IsShown();
    if (m_tracePanel)
        m_tracePanel->Hide();

    double zoom = 1.0;
    double offset = 0.0;
    bool haveZoom = false;
    TimeRange stored;
    bool haveRange = false;
    auto readOr = [&](auto&& read, const char* key) {
        try {
            return read();
        } catch (const std::exception& error) {
            logWarning(std::string("unreadable \"") + key + "\" (" + error.what() + "), default kept");
            return false;
        }
    };
    haveZoom = readOr([&] { return transferAttribute(archive, L"hzoom", zoom); }, "hzoom");
    if (haveZoom && (!std::isfinite(zoom) || zoom <= 0.0 || zoom > 1.0)) {
        logWarning("\"hzoom\" " + std::to_string(zoom) + " out of range, the whole log is shown");
        zoom = 1.0;
    }
    if (readOr([&] { return transferAttribute(archive, L"hoffset", offset); }, "hoffset") &&
        (!std::isfinite(offset) || offset < 0.0 || offset > 1.0)) {
        logWarning("\"hoffset\" " + std::to_string(offset) + " out of range, 0 used");
        offset = 0.0;
    }
    readOr([&] { return transferAttribute(archive, L"track_global_view_range", m_options.trackGlobalViewRange); },
           "track_global_view_range");
    haveRange = readOr([&] { return transferRange(archive, L"range", stored); }, "range");
    if (haveRange && stored.end < stored.start) {
        logWarning("reversed \"range\" [" + std::to_string(stored.start) + ", " + std::to_string(stored.end) +
                   "] ignored");
        stored = TimeRange{};
    }
    const std::pair<const wchar_t*, bool*> flags[] = {
        {L"show_view_box", &m_options.showViewBox},
        {L"show_markers", &m_options.showMarkers},
        {L"show_legends", &m_options.showLegends},
        {L"highlight_non_primary", &m_options.highlightNonPrimary},
        {L"show_sample_points", &m_options.showSamplePoints},
        {L"show_lap_strip", &m_options.showLapStrip},
        {L"show_segment_strip", &m_options.showSegmentStrip},
        {L"show_overlays", &m_options.showLayers},
    };
    for (const auto& [key, flag] : flags)
        readOr([&] { return transferAttribute(archive, key, *flag); }, "option");
    syncTraceOptions();
    int margin = marginSize();
    if (readOr([&] { return transferAttribute(archive, L"xmargin", margin); }, "xmargin") &&
        (margin < 0 || margin > 2000)) {
        logWarning("\"xmargin\" " + std::to_string(margin) + " out of range, default kept");
        margin = marginSize();
    }
    {
        quor::ArchiveElementScope lanes(archive);
        if (lanes.begin(L"lanes") && m_tracePanel) {
            m_tracePanel->clearLanes();
            quor::ArchiveChildScope children(archive, L"lane");
            while (children.next()) {
                LogLane* lane = m_tracePanel->addLane();
                try {
                    lane->serialize(archive);
                } catch (const std::exception& error) {
                    logWarning(std::string("a lane could not be read (") + error.what() + "), it stays empty");
                }
            }
            if (m_tracePanel->laneCount() == 0)
                m_tracePanel->addLane();
        }
    }
    if (m_tracePanel) {
        m_tracePanel->Show(wasShown);
        m_tracePanel->layout();
    }
    recomputeDistanceExtent();
    const bool rangeGiven = haveRange && stored.start < stored.end;
    if (rangeGiven)
        m_localRange->requestConversion(stored, m_zoomLayer.get());
    if (m_options.trackGlobalViewRange) {
        takeContextViewRange();
    } else if (!rangeGiven) {
        const RangeVariant full = fullRange();
        if (const TimeRange* time = std::get_if<TimeRange>(&full)) {
            const double span = double(time->end - time->start);
            const double length = span * zoom;
            const double start = double(time->start) + (span - length) * offset;
            setViewRange(TimeRange{int64_t(start), int64_t(start + length)});
        } else {
            const DistanceRange& distance = std::get<DistanceRange>(full);
            const double span = distance.end - distance.start;
            const double length = span * zoom;
            const double start = distance.start + (span - length) * offset;
            setViewRange(DistanceRange{start, start + length});
        }
    } else {
        setViewRangeRefresh();
    }
    updateZoomBar();
    if (m_segmentStrip) {
        m_segmentStrip->setShowLaps(m_options.showLapStrip);
        m_segmentStrip->setShowSegments(m_options.showSegmentStrip);
    }
    setMarginSize(margin);
    redraw();
    m_parent->Layout();
}

// ---------------------------------------------------------------------------------------------------------------
// Events

void LogViewImpl::handle(const events::PlotModeChanged& event)
{
    guardedCall("PlotModeChanged", [&] {
        if (event.mode == m_plotMode)
            return;
        m_plotMode = event.mode;
        if (!setViewRangeRefresh())
            applyViewRange();
        updateRulerTitle();
    });
}

void LogViewImpl::handle(const events::ViewChanged&)
{
    guardedCall("ViewChanged", [&] {
        recomputeDistanceExtent();
        updateRulerTitle();
        applyViewRange();
    });
}

void LogViewImpl::handle(const events::SelectionTime&)
{
    guardedCall("SelectionTime", [&] { refreshSelection(); });
}

void LogViewImpl::handle(const events::SelectionDistance&)
{
    guardedCall("SelectionDistance", [&] { refreshSelection(); });
}

void LogViewImpl::handle(const events::DistanceScaleChanged&)
{
    guardedCall("DistanceScaleChanged", [&] {
        recomputeDistanceExtent();
        updateRulerTitle();
        applyViewRange();
    });
}

void LogViewImpl::handle(const events::CursorChanged& event)
{
    if (m_emittingCursor || !event.cursor)
        return;
    guardedCall("CursorChanged", [&] { setCursor(*event.cursor); });
}

void LogViewImpl::handle(const events::CursorData&)
{
    guardedCall("CursorData", [&] {
        if (m_tracePanel)
            m_tracePanel->refreshLegends();
    });
}

void LogViewImpl::handle(const events::LogLoaded& event)
{
    guardedCall("LogLoaded", [&] {
        m_parent->SetCursor(wxNullCursor);
        if (!event.success || !event.logFile || event.logFile != mainLogFile())
            return;
        recomputeDistanceExtent();
        if (m_options.trackGlobalViewRange)
            takeContextViewRange();
        reloadMarkers();
    });
}

void LogViewImpl::handle(const events::ChannelPropertiesChanged&)
{
    guardedCall("ChannelPropertiesChanged", [&] {
        if (m_tracePanel)
            m_tracePanel->refreshChannelColours();
        redraw();
    });
}

void LogViewImpl::handle(const events::AlarmsChanged&)
{
    redraw();
}

void LogViewImpl::handle(const events::ViewTime& event)
{
    if (m_plotMode != kPlotTime || !event.range)
        return;
    guardedCall("ViewTime", [&] {
        if (m_options.trackGlobalViewRange)
            setViewRange(*event.range);
        if (m_options.showViewBox)
            repaint();
    });
}

void LogViewImpl::handle(const events::ViewDistance& event)
{
    if (m_plotMode != kPlotDistance || !event.range)
        return;
    guardedCall("ViewDistance", [&] {
        if (m_options.trackGlobalViewRange)
            setViewRange(*event.range);
        if (m_options.showViewBox)
            repaint();
    });
}

void LogViewImpl::handle(const events::ChannelSelected& event)
{
    guardedCall("ChannelSelected", [&] {
        if (m_tracePanel && event.channelName)
            m_tracePanel->refreshOverlay();
    });
}

void LogViewImpl::handle(const events::OffsetsChanged&)
{
    redraw();
}

void LogViewImpl::handle(const events::ChannelRenamed& event)
{
    guardedCall("ChannelRenamed", [&] {
        if (m_tracePanel && event.oldName && event.newName)
            m_tracePanel->renameChannel(*event.oldName, *event.newName);
    });
}

void LogViewImpl::handle(const events::MarkersChanged&)
{
    guardedCall("MarkersChanged", [&] { reloadMarkers(); });
}

void LogViewImpl::handle(const events::LimitsChanged&)
{
    redraw();
}

void LogViewImpl::handle(const events::PeakDataChanged& event)
{
    guardedCall("PeakDataChanged", [&] {
        if (m_tracePanel && m_tracePanel->usesChannel(event.channel))
            redraw();
    });
}

void LogViewImpl::handle(const events::LayersChanged& event)
{
    guardedCall("LayersChanged", [&] {
        recomputeDistanceExtent();
        if (event.mainLayerChanged)
            reloadMarkers();
    });
}

void LogViewImpl::handle(const events::LapDataChanged& event)
{
    guardedCall("LapDataChanged", [&] {
        if (event.logFile && event.logFile == mainLogFile())
            recomputeDistanceExtent();
    });
}

void LogViewImpl::handle(const events::ContextDestroyed&)
{
    guardedCall("ContextDestroyed", [&] { setLogContext(nullptr); });
}

} // namespace zel
