#include "views/logview/LanePainter.h"

#include <agg_color_rgba.h>
#include <agg_pixfmt_rgb.h>
#include <agg_rasterizer_outline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_outline_aa.h>
#include <agg_rendering_buffer.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include <wx/bitmap.h>
#include <wx/rawbmp.h>

#include "views/layers/LogContext.h"
#include "views/traces/TracePanelHost.h"

namespace zel {

namespace {

// The toolkit's 24-bit pixel order: RGB on GTK, BGR on Windows.
using LanePixelFormat = std::conditional_t<wxNativePixelFormat::RED == 0, agg::pixfmt_rgb24, agg::pixfmt_bgr24>;
using LaneRendererBase = agg::renderer_base<LanePixelFormat>;
using LaneOutlineRenderer = agg::renderer_outline_aa<LaneRendererBase>;
using LaneOutlineRasterizer = agg::rasterizer_outline_aa<LaneOutlineRenderer>;

agg::rgba8 toAgg(quor::Rgba8 c)
{
    return agg::rgba8(c.red, c.green, c.blue, c.alpha);
}

} // namespace

bool TraceLineSource::next(double& x, double& y, bool& move)
{
    bool gap = false;
    while (index < count) {
        const TracePoint& p = points[index++];
        if (std::isnan(p.value)) {
            gap = true;
            continue;
        }
        const double row = std::clamp(p.value, lowerLimit, upperLimit);
        x = double(int32_t(p.column << 1) >> 1) + 0.5;
        y = std::floor(row) + 0.5;
        move = gap;
        return true;
    }
    return false;
}

struct LaneCanvas::Impl {
    Impl() : renderer(base, profile), rasterizer(renderer) {}

    std::optional<wxNativePixelData> data;
    agg::rendering_buffer buffer;
    LanePixelFormat format{buffer};
    LaneRendererBase base{format};
    agg::line_profile_aa profile;
    LaneOutlineRenderer renderer;
    LaneOutlineRasterizer rasterizer;
    wxRect area;
    wxSize bitmapSize;
    bool attached = false;
    agg::rgba8 lineColour;
    double lineWidth = 1;
};

LaneCanvas& LaneCanvas::shared()
{
    static LaneCanvas s_canvas;
    return s_canvas;
}

LaneCanvas::LaneCanvas() : m_impl(std::make_unique<Impl>())
{
}

LaneCanvas::~LaneCanvas() = default;

bool LaneCanvas::attach(wxBitmap& bitmap, const wxRect& area)
{
    detach();
    if (!bitmap.IsOk() || bitmap.GetDepth() != 24)
        return false;
    Impl& d = *m_impl;
    d.data.emplace(bitmap);
    if (!*d.data) {
        d.data.reset();
        return false;
    }
    wxNativePixelData::Iterator it = d.data->GetPixels();
    d.buffer.attach(reinterpret_cast<agg::int8u*>(it.m_ptr), unsigned(bitmap.GetWidth()), unsigned(bitmap.GetHeight()),
                    d.data->GetRowStride());
    d.format.attach(d.buffer);
    d.base.attach(d.format);
    d.bitmapSize = bitmap.GetSize();
    d.attached = true;
    setArea(area);
    return true;
}

void LaneCanvas::setArea(const wxRect& area)
{
    Impl& d = *m_impl;
    d.area = area.Intersect(wxRect(d.bitmapSize));
    if (d.area.width <= 0 || d.area.height <= 0) {
        d.area = wxRect();
        d.base.clip_box(1, 1, 0, 0);
    } else {
        d.base.clip_box(d.area.x, d.area.y, d.area.GetRight(), d.area.GetBottom());
    }
    d.renderer.clip_box(d.area.x, d.area.y, d.area.x + d.area.width, d.area.y + d.area.height);
}

void LaneCanvas::detach()
{
    Impl& d = *m_impl;
    d.attached = false;
    d.data.reset();
}

bool LaneCanvas::isAttached() const
{
    return m_impl->attached;
}

const wxRect& LaneCanvas::area() const
{
    return m_impl->area;
}

void LaneCanvas::fillVerticalGradient(quor::Rgba8 c0, quor::Rgba8 c1)
{
    Impl& d = *m_impl;
    if (!d.attached || d.area.width <= 0 || d.area.height <= 0)
        return;
    const int n = d.area.height;
    const agg::rgba8 from = toAgg(c0);
    const agg::rgba8 to = toAgg(c1);
    for (int i = 0; i < n; ++i) {
        const double k = double((i * 256) / n) / 256.0;
        d.base.blend_hline(d.area.x, d.area.y + i, d.area.x + d.area.width - 1, from.gradient(to, k), agg::cover_full);
    }
}

void LaneCanvas::blendRect(const wxRect& rect, quor::Rgba8 colour)
{
    Impl& d = *m_impl;
    if (!d.attached)
        return;
    const wxRect r = rect.Intersect(d.area);
    if (r.width <= 0 || r.height <= 0)
        return;
    const agg::rgba8 c = toAgg(colour);
    for (int y = r.y; y < r.y + r.height; ++y)
        d.base.blend_hline(r.x, y, r.x + r.width - 1, c, agg::cover_full);
}

void LaneCanvas::setLine(double width, quor::Rgba8 colour)
{
    Impl& d = *m_impl;
    d.profile.width(width);
    d.renderer.profile(d.profile);
    d.lineColour = toAgg(colour);
    d.lineWidth = width;
    d.renderer.color(d.lineColour);
    d.rasterizer.line_join(width > 1 ? agg::outline_miter_join : agg::outline_no_join);
    d.rasterizer.round_cap(false);
}

void LaneCanvas::drawTraceLine(TraceLineSource& source, const wxPoint& offset)
{
    Impl& d = *m_impl;
    if (!d.attached)
        return;
    source.rewind();
    // A stroke within one column, between two vertices on the column's pixel centre line: a line of width 1 there
    // covers exactly that column's pixels from one vertex row to the other, so it is filled directly. Those strokes
    // are most of a dense trace's rows, and the anti-aliasing rasterizer costs many times more per row.
    const bool directStrokes = d.lineWidth <= 1.0;
    double x = 0;
    double y = 0;
    double lastX = 0;
    double lastY = 0;
    bool any = false;
    bool move = false;
    while (source.next(x, y, move)) {
        const double px = x + offset.x;
        const double py = y + offset.y;
        if (directStrokes && any && !move && px == lastX) {
            d.base.blend_vline(int(std::floor(px)), int(std::floor(lastY)), int(std::floor(py)), d.lineColour,
                               agg::cover_full);
            d.rasterizer.add_vertex(px, py, agg::path_cmd_move_to);
        } else if (move) {
            d.rasterizer.add_vertex(px, py, agg::path_cmd_move_to);
        } else {
            d.rasterizer.line_to_d(px, py);
        }
        lastX = px;
        lastY = py;
        any = true;
    }
    d.rasterizer.render(false);
}

void drawTraceLine(TraceLineSource& source)
{
    LaneCanvas::shared().drawTraceLine(source);
}

size_t laneLayerCount(size_t layers, bool showLayers)
{
    if (layers == 0)
        return 1;
    if (!showLayers && layers > 1)
        return 1;
    return layers;
}

namespace {

quor::Rgba8 namedColour(const wchar_t* name)
{
    return quor::gui::wx::SmartColour::parse(name).value();
}

} // namespace

LanePainter::LanePainter(TracePanelHost* host, std::vector<TracePoint>& buffer, int plotWidth, int plotHeight,
                         double minimum, double maximum, quor::Rgba8 backgroundColour)
    : canvas(LaneCanvas::shared()), points(buffer), view(host), width(plotWidth), height(plotHeight),
      highlight(namedColour(L"GraphLaneHighlight")), background(backgroundColour), valueMin(minimum), valueMax(maximum),
      selectionColour(quor::gui::wx::SmartColour::parse(L"GraphSelection")),
      alarmColour(quor::gui::wx::SmartColour::parse(L"GraphAlarm")),
      flashColour(quor::gui::wx::SmartColour::parse(L"GraphFlashChannel")),
      textColour(quor::gui::wx::SmartColour::parse(L"GraphText")),
      lapMarkerColour(quor::gui::wx::SmartColour::parse(L"MarkerLap"))
{
    boundsColour = namedColour(L"GraphAlarmBounds");
    boundsColour.alpha = uint8_t(boundsColour.alpha * kBoundsAlphaFactor);
    if (!view)
        return;
    range = view->viewRange();
    showMarkers = view->traceViewOptions().showMarkers;
    if (LogContext* context = view->logContext()) {
        layers = &context->layers();
        channels = context->channelsModel();
        layer0 = layers->layerAt(0);
    }
    layerCount = laneLayerCount(layers ? layers->layerCount() : 0, view->traceViewOptions().showLayers);
}

} // namespace zel
