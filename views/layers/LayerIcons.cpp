// The icons of layer positions: an antialiased rounded colour swatch, and the same swatch numbered with the
// position, at the six display scales.
#include <agg_conv_stroke.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_rounded_rect.h>
#include <agg_scanline_u.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/rawbmp.h>
#include <wx/settings.h>

#include "gui/wx/IconSources.h"
#include "views/layers/Layers.h"

namespace zel {

namespace {

constexpr int kLayerIconScales[] = {100, 125, 150, 200, 300, 400};

// An RGBA picture (not premultiplied), row after row from the top.
struct LayerPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    LayerPixels(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0) {}
    uint8_t* at(int x, int y) { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

int layerIconSize(int scalePercent)
{
    return 16 * scalePercent / 100;
}

// The rounded rectangle at (x, y) of the picture: its edges on the outer pixel centres of the icon square shrunk
// by scale / 50 pixels, filled with the colour and outlined in opaque black one pixel wide.
void drawLayerSwatchShape(LayerPixels& pixels, int x, int y, int scalePercent, quor::Rgba8 colour)
{
    const int size = layerIconSize(scalePercent);
    const int margin = scalePercent / 50;
    agg::rendering_buffer buffer(pixels.rgba.data(), static_cast<unsigned>(pixels.width),
                                 static_cast<unsigned>(pixels.height), pixels.width * 4);
    agg::pixfmt_rgba32_plain format(buffer);
    agg::renderer_base<agg::pixfmt_rgba32_plain> base(format);
    agg::rasterizer_scanline_aa<> rasterizer;
    agg::scanline_u8 scanline;

    const double left = x + margin + 0.5;
    const double top = y + margin + 0.5;
    const double right = x + size - margin - 0.5;
    const double bottom = y + size - margin - 0.5;
    agg::rounded_rect shape(left, top, right, bottom, 2.0 * scalePercent / 100.0);
    shape.normalize_radius();

    rasterizer.add_path(shape);
    agg::render_scanlines_aa_solid(rasterizer, scanline, base,
                                   agg::rgba8(colour.red, colour.green, colour.blue, colour.alpha));

    agg::conv_stroke<agg::rounded_rect> outline(shape);
    outline.width(1.0);
    rasterizer.reset();
    rasterizer.add_path(outline);
    agg::render_scanlines_aa_solid(rasterizer, scanline, base, agg::rgba8(0, 0, 0, 255));
}

// The number position + 1 centred in the icon square at (x, y), black on a light colour and white on a dark one.
// The text's coverage is taken from a grey rendering and blended into the colour channels; alpha stays.
void drawLayerSwatchNumber(LayerPixels& pixels, int x, int y, int scalePercent, size_t position, quor::Rgba8 colour)
{
    const int size = layerIconSize(scalePercent);
    const int luminance = static_cast<int>(0.299 * colour.red + 0.587 * colour.green + 0.114 * colour.blue);
    const uint8_t ink = luminance > 127 ? 0 : 255;

    wxBitmap mask(size, size, 24);
    {
        wxMemoryDC dc(mask);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
        font.SetPixelSize(wxSize(0, std::max(1, size * 80 / 100)));
        dc.SetFont(font);
        dc.SetTextForeground(*wxWHITE);
        const wxString text = wxString::Format(wxS("%zu"), position + 1);
        const wxSize extent = dc.GetTextExtent(text);
        dc.DrawText(text, (size - extent.x) / 2, (size - extent.y) / 2);
        dc.SelectObject(wxNullBitmap);
    }
    const wxImage coverage = mask.ConvertToImage();
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            const int px = x + column;
            const int py = y + row;
            if (px < 0 || py < 0 || px >= pixels.width || py >= pixels.height)
                continue;
            const int cover = coverage.GetRed(column, row);
            if (cover == 0)
                continue;
            uint8_t* p = pixels.at(px, py);
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>((p[c] * (255 - cover) + ink * cover) / 255);
        }
    }
}

wxBitmap layerPixelsToBitmap(const LayerPixels& pixels, int scalePercent)
{
    wxBitmap bitmap(pixels.width, pixels.height, 32);
    bitmap.UseAlpha();
    wxAlphaPixelData data(bitmap);
    if (data) {
        wxAlphaPixelData::Iterator rowStart(data);
        for (int y = 0; y < pixels.height; ++y) {
            wxAlphaPixelData::Iterator p = rowStart;
            for (int x = 0; x < pixels.width; ++x, ++p) {
                const uint8_t* source = pixels.rgba.data() + (static_cast<size_t>(y) * pixels.width + x) * 4;
                p.Red() = source[0];
                p.Green() = source[1];
                p.Blue() = source[2];
                p.Alpha() = source[3];
            }
            rowStart.OffsetY(data, 1);
        }
    }
    bitmap.SetScaleFactor(scalePercent / 100.0);
    return bitmap;
}

LayerPixels layerSwatchPixels(int scalePercent, size_t position, quor::Rgba8 colour, bool numbered)
{
    const int size = layerIconSize(scalePercent);
    LayerPixels pixels(size, size);
    drawLayerSwatchShape(pixels, 0, 0, scalePercent, colour);
    if (numbered) {
        drawLayerSwatchNumber(pixels, 0, 0, scalePercent, position, colour);
        const int inset = 3 * scalePercent / 100;
        for (int y = inset; y < size - inset; ++y) {
            for (int x = inset; x < size - inset; ++x)
                pixels.at(x, y)[3] = 255;
        }
    }
    return pixels;
}

} // namespace

wxBitmap drawLayerSwatchBitmap(int scalePercent, size_t position, quor::Rgba8 colour, bool numbered)
{
    return layerPixelsToBitmap(layerSwatchPixels(scalePercent, position, colour, numbered), scalePercent);
}

void drawNumberedSwatch(wxBitmap& bitmap, int x, int y, int scalePercent, size_t position, quor::Rgba8 colour)
{
    if (!bitmap.IsOk())
        return;
    wxImage image = bitmap.ConvertToImage();
    if (!image.HasAlpha())
        image.InitAlpha();
    LayerPixels pixels(image.GetWidth(), image.GetHeight());
    for (int py = 0; py < pixels.height; ++py) {
        for (int px = 0; px < pixels.width; ++px) {
            uint8_t* p = pixels.at(px, py);
            p[0] = image.GetRed(px, py);
            p[1] = image.GetGreen(px, py);
            p[2] = image.GetBlue(px, py);
            p[3] = image.GetAlpha(px, py);
        }
    }
    drawLayerSwatchShape(pixels, x, y, scalePercent, colour);
    drawLayerSwatchNumber(pixels, x, y, scalePercent, position, colour);
    bitmap = layerPixelsToBitmap(pixels, static_cast<int>(bitmap.GetScaleFactor() * 100));
}

std::shared_ptr<quor::gui::wx::IconSource> makeLayerIconSource(size_t position, quor::Rgba8 colour, bool numbered)
{
    auto source = std::make_shared<quor::gui::wx::IconSourceBitmaps>();
    for (int scale : kLayerIconScales)
        source->add(scale, drawLayerSwatchBitmap(scale, position, colour, numbered));
    return source;
}

const quor::gui::wx::Icon& defaultLayerIcon()
{
    static const quor::gui::wx::Icon icon(makeLayerIconSource(0, quor::Rgba8{255, 255, 255, 255}, true));
    return icon;
}

} // namespace zel
