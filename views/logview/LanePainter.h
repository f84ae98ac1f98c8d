// What one lane paint draws with Anti-Grain Geometry: the shared drawing surface over a bitmap's 24-bit RGB pixels,
// the per-paint record of colours, sizes, ranges and options, the vertical gradient fill and the anti-aliased trace
// line over a lane's mapped points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/gdicmn.h>

#include "units/colour/ColourRgba.h"
#include "units/colour/SmartColour.h"
#include "views/layers/LogTypes.h"
#include "views/traces/TracePoint.h"

class wxBitmap;

namespace zel {

class ChannelsModel;
class Layer;
class Layers;
class TracePanelHost;

// The vertex source of one trace line: the points (pixel rows in their values), a read index and the row limits
// (100 pixels above and below the plot) that every vertex is clamped to.
struct TraceLineSource {
    const TracePoint* points = nullptr;
    size_t count = 0;
    size_t index = 0;
    double lowerLimit = -100;
    double upperLimit = 100;

    void rewind() { index = 0; }
    // The next vertex: false when the points are exhausted; move is set for a vertex that starts a new polyline
    // after a gap. x = column + 0.5, y = floor(clamped row) + 0.5.
    bool next(double& x, double& y, bool& move);
};

// The one process-wide drawing surface of lanes (GUI thread only): a rendering buffer attached to a bitmap's pixels
// and a clip rectangle, with one outline rasterizer and line profile.
class LaneCanvas {
public:
    static LaneCanvas& shared();

    LaneCanvas();
    ~LaneCanvas();
    LaneCanvas(const LaneCanvas&) = delete;
    LaneCanvas& operator=(const LaneCanvas&) = delete;

    // Attaches to the bitmap's pixels and clips to area (within the bitmap); false when the bitmap has no 24-bit
    // pixel access. Every drawing call needs an attached canvas. Coordinates are the bitmap's shifted by origin: a
    // bitmap that holds one band of a larger picture takes the band's top-left corner as origin, and whoever draws
    // keeps the larger picture's coordinates.
    bool attach(wxBitmap& bitmap, const wxRect& area, const wxPoint& origin = wxPoint());
    // Writes the pixels back into the bitmap and detaches.
    void detach();
    bool isAttached() const;
    const wxRect& area() const;
    // Moves the clip rectangle (within the attached bitmap, in the canvas' coordinates) without attaching again.
    void setArea(const wxRect& area);

    // Rows of the attached area blended with the RGBA8 gradient from c0 (top) to c1 (bottom).
    void fillVerticalGradient(quor::Rgba8 c0, quor::Rgba8 c1);
    // The rectangle (clipped to the area) blended with colour at its alpha.
    void blendRect(const wxRect& rect, quor::Rgba8 colour);

    // The line settings of the next trace lines: width (pixels; a miter join above 1, none otherwise) and colour
    // with its alpha.
    void setLine(double width, quor::Rgba8 colour);
    // Renders every polyline of the source (origin: the bitmap's top-left corner plus offset).
    void drawTraceLine(TraceLineSource& source, const wxPoint& offset = wxPoint());
    // Thin lines draw their segments between neighbouring columns directly (the default) or, for comparisons,
    // through the general rasterizer.
    void setDirectSegments(bool direct);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// Feeds all vertices of the source to the shared rasterizer with its current colour, profile and join.
void drawTraceLine(TraceLineSource& source);

// The record one lane paint draws with.
class LanePainter {
public:
    static constexpr double kBoundsAlphaFactor = 0.4;
    static constexpr double kSelectionAlphaFactor = 0.5;
    static constexpr double kAlarmAlphaFactor = 0.5;

    // Colours from the named colours and the panel's background; options, layers and ranges from the host.
    LanePainter(TracePanelHost* host, std::vector<TracePoint>& points, int width, int height, double valueMin,
                double valueMax, quor::Rgba8 background);

    LaneCanvas& canvas;
    std::vector<TracePoint>& points;
    TracePanelHost* view;
    Layers* layers = nullptr;
    int width = 0;
    int height = 0;
    quor::Rgba8 highlight;
    quor::Rgba8 background;
    quor::Rgba8 boundsColour;
    double valueMin = 0;
    double valueMax = 1;
    size_t layerCount = 1;
    RangeVariant range = TimeRange{};
    ChannelsModel* channels = nullptr;
    Layer* layer0 = nullptr;
    bool loading = false;
    bool showMarkers = true;
    quor::gui::wx::SmartColour selectionColour;
    quor::gui::wx::SmartColour alarmColour;
    quor::gui::wx::SmartColour flashColour;
    quor::gui::wx::SmartColour textColour;
    quor::gui::wx::SmartColour lapMarkerColour;
};

// Number of layers a lane draws: the layer count, 1 with showLayers off and more than one, 1 without layers.
size_t laneLayerCount(size_t layers, bool showLayers);

} // namespace zel
