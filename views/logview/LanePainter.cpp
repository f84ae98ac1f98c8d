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

// Blends the colour into one pixel at alpha (0 to 255), as the pixel format's blender does.
inline void blendLanePixel(agg::int8u* pixel, const agg::rgba8& colour, unsigned alpha)
{
    using Order = LanePixelFormat::order_type;
    const auto a = agg::int8u(alpha);
    pixel[Order::R] = agg::rgba8::lerp(pixel[Order::R], colour.r, a);
    pixel[Order::G] = agg::rgba8::lerp(pixel[Order::G], colour.g, a);
    pixel[Order::B] = agg::rgba8::lerp(pixel[Order::B], colour.b, a);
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
    // The clip rectangle in the bitmap's coordinates, and in the canvas' (shifted by origin).
    wxRect area;
    wxRect canvasArea;
    wxPoint origin;
    wxSize bitmapSize;
    bool attached = false;
    agg::rgba8 lineColour;
    double lineWidth = 1;
    bool directSegments = true;

    void blendPixel(int x, int y, unsigned alpha)
    {
        if (area.Contains(x, y))
            blendLanePixel(buffer.row_ptr(y) + x * 3, lineColour, alpha);
    }
    void neighbourSegment(int x0, int y0, int x1, int y1);
    void drawThinLine(TraceLineSource& source, const wxPoint& offset);
};

// The segment from pixel (x0, y0) to the pixel (x1, y1) of a neighbouring column, anti-aliased as the outline
// renderer draws a line of width 1 cut square at both ends: a pixel's cover falls linearly with its distance from
// the line through the two pixel centres, to none at one pixel. With n = |y1 - y0| and L = sqrt(1 + n²), the pixel k
// rows from y0 (k = 0..n) has the cover 1 - k / L in the start column and, for k < n, 1 - (n - k) / L in the end
// column; no other pixel is within one pixel of the segment between its end cuts, and the end pixel belongs to what
// follows. Each row costs two blended pixels instead of the rasterizer's distance interpolation and span.
void LaneCanvas::Impl::neighbourSegment(int x0, int y0, int x1, int y1)
{
    if (area.IsEmpty())
        return;
    const int step = y1 >= y0 ? 1 : -1;
    const int n = std::abs(y1 - y0);
    const int top = area.y;
    const int bottom = area.GetBottom();
    // Rows of the segment inside the area: k from kFirst to kLast.
    const int kFirst = std::max(0, step > 0 ? top - y0 : y0 - bottom);
    const int kLast = std::min(n, step > 0 ? bottom - y0 : y0 - top);
    if (kFirst > kLast)
        return;
    const bool startVisible = x0 >= area.x && x0 <= area.GetRight();
    const bool endVisible = x1 >= area.x && x1 <= area.GetRight();
    if (!startVisible && !endVisible)
        return;
    // Alphas in 16.16 fixed point, stepped by the fade per row: start column a - k × a / L, end column
    // a - (n - k) × a / L (both stay above 0 since n < L).
    const int32_t fade = int32_t(double(lineColour.a) * 65536.0 / std::sqrt(1.0 + double(n) * double(n)) + 0.5);
    int32_t startAlpha = (int32_t(lineColour.a) << 16) + 32768 - kFirst * fade;
    int32_t endAlpha = (int32_t(lineColour.a) << 16) + 32768 - (n - kFirst) * fade;
    const ptrdiff_t rowStep = ptrdiff_t(step) * buffer.stride();
    agg::int8u* row = buffer.row_ptr(y0 + step * kFirst);
    agg::int8u* start = row + x0 * 3;
    agg::int8u* end = row + x1 * 3;
    for (int k = kFirst; k <= kLast; ++k, start += rowStep, end += rowStep, startAlpha -= fade, endAlpha += fade) {
        if (startVisible)
            blendLanePixel(start, lineColour, unsigned(startAlpha >> 16));
        if (endVisible && k < n)
            blendLanePixel(end, lineColour, unsigned(std::max(endAlpha, 0) >> 16));
    }
}

LaneCanvas& LaneCanvas::shared()
{
    static LaneCanvas s_canvas;
    return s_canvas;
}

LaneCanvas::LaneCanvas() : m_impl(std::make_unique<Impl>())
{
}

LaneCanvas::~LaneCanvas() = default;

bool LaneCanvas::attach(wxBitmap& bitmap, const wxRect& area, const wxPoint& origin)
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
    d.origin = origin;
    d.attached = true;
    setArea(area);
    return true;
}

void LaneCanvas::setArea(const wxRect& area)
{
    Impl& d = *m_impl;
    d.area = wxRect(area.GetPosition() - d.origin, area.GetSize()).Intersect(wxRect(d.bitmapSize));
    d.canvasArea = wxRect(d.area.GetPosition() + d.origin, d.area.GetSize());
    if (d.area.width <= 0 || d.area.height <= 0) {
        d.area = wxRect();
        d.canvasArea = wxRect();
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
    return m_impl->canvasArea;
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
    const wxRect r = wxRect(rect.GetPosition() - d.origin, rect.GetSize()).Intersect(d.area);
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

void LaneCanvas::setDirectSegments(bool direct)
{
    m_impl->directSegments = direct;
}

void LaneCanvas::drawTraceLine(TraceLineSource& source, const wxPoint& offset)
{
    Impl& d = *m_impl;
    if (!d.attached)
        return;
    source.rewind();
    const wxPoint shift = offset - d.origin;
    if (d.lineWidth <= 1.0) {
        d.drawThinLine(source, shift);
        return;
    }
    double x = 0;
    double y = 0;
    bool move = false;
    while (source.next(x, y, move)) {
        if (move)
            d.rasterizer.add_vertex(x + shift.x, y + shift.y, agg::path_cmd_move_to);
        else
            d.rasterizer.line_to_d(x + shift.x, y + shift.y);
    }
    d.rasterizer.render(false);
}

// A line of width 1 through pixel centres, drawn in three kinds of pieces. A stroke within one column covers exactly
// that column's pixels from one vertex row to the other and is filled directly; a segment to the neighbouring column
// is blended row by row (neighbourSegment); only longer segments go through the outline rasterizer. The first two are
// nearly all of a dense trace, and the rasterizer costs many times more per row. A polyline of two or more vertices
// also covers its last vertex's pixel, which neither a segment nor the rasterizer draws.
void LaneCanvas::Impl::drawThinLine(TraceLineSource& source, const wxPoint& offset)
{
    double x = 0;
    double y = 0;
    bool move = false;
    int lastX = 0;
    int lastY = 0;
    size_t vertices = 0;
    bool endCovered = false;
    bool rasterizing = false; // the rasterizer's polyline ends at the last vertex
    const auto finish = [&] {
        if (vertices > 1 && !endCovered)
            blendPixel(lastX, lastY, lineColour.a);
        rasterizing = false;
    };
    while (source.next(x, y, move)) {
        const int px = int(std::floor(x)) + offset.x;
        const int py = int(std::floor(y)) + offset.y;
        if (move) {
            finish();
            vertices = 0;
        }
        if (vertices > 0) {
            if (px == lastX) {
                base.blend_vline(px, lastY, py, lineColour, agg::cover_full);
                endCovered = true;
                rasterizing = false;
            } else if (directSegments && std::abs(px - lastX) == 1) {
                neighbourSegment(lastX, lastY, px, py);
                endCovered = false;
                rasterizing = false;
            } else {
                if (!rasterizing)
                    rasterizer.add_vertex(lastX + 0.5, lastY + 0.5, agg::path_cmd_move_to);
                rasterizer.line_to_d(px + 0.5, py + 0.5);
                endCovered = false;
                rasterizing = true;
            }
        }
        lastX = px;
        lastY = py;
        ++vertices;
    }
    finish();
    rasterizer.render(false);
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
