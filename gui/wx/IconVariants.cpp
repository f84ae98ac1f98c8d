#include "gui/wx/IconVariants.h"

#include "core/diag/Exception.h"
#include "gui/wx/App.h"
#include "gui/wx/DpiScale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <wx/image.h>
#include <wx/settings.h>

namespace quor::gui::wx {

namespace {

// The bitmap's pixels as an image whose transparency, if any, is an alpha channel (a mask becomes alpha).
wxImage imageWithAlpha(const wxBitmap& bitmap)
{
    wxImage image = bitmap.ConvertToImage();
    if (image.HasMask())
        image.InitAlpha();
    return image;
}

// The result of a pixel transform: a bitmap from the image with the input's scale factor.
wxBitmap transformed(const wxImage& image, const wxBitmap& input)
{
    wxBitmap result(image);
    result.SetScaleFactor(input.GetScaleFactor());
    return result;
}

// A fully transparent image of the size, with alpha.
wxImage transparentImage(int width, int height)
{
    wxImage image(width, height, true);
    image.InitAlpha();
    std::memset(image.GetAlpha(), 0, std::size_t(width) * std::size_t(height));
    return image;
}

// Draws source over destination at (x, y), clipped, blending by the source's alpha the way the toolkit's
// DrawBitmap does (straight alpha on both sides).
void drawOver(wxImage& destination, const wxImage& source, int x, int y)
{
    const int width = destination.GetWidth();
    const int height = destination.GetHeight();
    const bool sourceAlpha = source.HasAlpha();
    const bool destinationAlpha = destination.HasAlpha();
    for (int sy = 0; sy < source.GetHeight(); ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= height)
            continue;
        for (int sx = 0; sx < source.GetWidth(); ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= width)
                continue;
            const unsigned char* s = source.GetData() + 3 * (std::size_t(sy) * source.GetWidth() + sx);
            unsigned char* d = destination.GetData() + 3 * (std::size_t(dy) * width + dx);
            const double sa = sourceAlpha ? source.GetAlpha()[std::size_t(sy) * source.GetWidth() + sx] / 255.0 : 1.0;
            unsigned char* da = destinationAlpha ? destination.GetAlpha() + std::size_t(dy) * width + dx : nullptr;
            const double dAlpha = da ? *da / 255.0 : 1.0;
            const double outAlpha = sa + dAlpha * (1.0 - sa);
            for (int c = 0; c < 3; ++c) {
                const double value = outAlpha > 0.0 ? (s[c] * sa + d[c] * dAlpha * (1.0 - sa)) / outAlpha : 0.0;
                d[c] = static_cast<unsigned char>(std::lround(std::clamp(value, 0.0, 255.0)));
            }
            if (da)
                *da = static_cast<unsigned char>(std::lround(outAlpha * 255.0));
        }
    }
}

void putPixel(wxImage& image, int x, int y, const Rgba8& colour)
{
    image.SetRGB(x, y, colour.red, colour.green, colour.blue);
    image.SetAlpha(x, y, colour.alpha);
}

// The standard hue-to-RGB step of the HSL conversion.
double hueToChannel(double p, double q, double t)
{
    if (t < 0.0)
        t += 1.0;
    if (t > 1.0)
        t -= 1.0;
    if (t < 1.0 / 6.0)
        return p + (q - p) * 6.0 * t;
    if (t < 1.0 / 2.0)
        return q;
    if (t < 2.0 / 3.0)
        return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

void invertPixel(unsigned char* rgb)
{
    const float r = rgb[0] / 255.0f;
    const float g = rgb[1] / 255.0f;
    const float b = rgb[2] / 255.0f;
    const float high = std::max({r, g, b});
    const float low = std::min({r, g, b});
    float lightness = (high + low) / 2.0f;
    float hue = 0.0f;
    float saturation = 0.0f;
    if (high != low) {
        const float range = high - low;
        saturation = range / (lightness > 0.5f ? 2.0f - high - low : high + low);
        if (high == r)
            hue = ((g - b) / range + (g < b ? 6.0f : 0.0f)) / 6.0f;
        else if (high == g)
            hue = ((b - r) / range + 2.0f) / 6.0f;
        else
            hue = ((r - g) / range + 4.0f) / 6.0f;
    }
    lightness = 1.0f - lightness;
    if (saturation == 0.0f) {
        // Formed in single precision and truncated, as the grey branch always was.
        const auto grey = static_cast<unsigned char>(lightness * 255.0f);
        rgb[0] = rgb[1] = rgb[2] = grey;
        return;
    }
    const double l = lightness;
    const double s = saturation;
    const double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double p = 2.0 * l - q;
    const double h = hue;
    const double channels[3] = {hueToChannel(p, q, h + 1.0 / 3.0), hueToChannel(p, q, h),
                                hueToChannel(p, q, h - 1.0 / 3.0)};
    for (int c = 0; c < 3; ++c)
        rgb[c] = static_cast<unsigned char>(std::clamp(std::floor(channels[c] * 255.0 + 0.5), 0.0, 255.0));
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Pixel transforms

wxBitmap InvertLightness(const wxBitmap& bitmap)
{
    if (!bitmap.IsOk())
        return wxBitmap();
    wxImage image = imageWithAlpha(bitmap);
    unsigned char* rgb = image.GetData();
    const std::size_t pixels = std::size_t(image.GetWidth()) * std::size_t(image.GetHeight());
    for (std::size_t i = 0; i < pixels; ++i, rgb += 3)
        invertPixel(rgb);
    return transformed(image, bitmap);
}

wxBitmap Colourize(const wxBitmap& bitmap, const wxColour& colour)
{
    if (!bitmap.IsOk())
        return wxBitmap();
    if (bitmap.GetDepth() != 32 && !bitmap.HasAlpha() && !bitmap.GetMask())
        return bitmap;
    wxImage image = imageWithAlpha(bitmap);
    unsigned char* rgb = image.GetData();
    const std::size_t pixels = std::size_t(image.GetWidth()) * std::size_t(image.GetHeight());
    for (std::size_t i = 0; i < pixels; ++i, rgb += 3) {
        rgb[0] = colour.Red();
        rgb[1] = colour.Green();
        rgb[2] = colour.Blue();
    }
    return transformed(image, bitmap);
}

void scalePixels(wxImage& image, const wxRect& rect, int factor)
{
    if (!image.IsOk())
        return;
    if (!image.HasAlpha())
        image.InitAlpha();
    const wxRect area = rect.Intersect(wxRect(0, 0, image.GetWidth(), image.GetHeight()));
    if (area.IsEmpty())
        return;
    const unsigned scale = unsigned(std::clamp(factor, 0, 255));
    const auto faded = [scale](unsigned value) { return (value * scale + 1) / 256; };
    for (int y = area.GetTop(); y <= area.GetBottom(); ++y) {
        const std::size_t row = std::size_t(y) * std::size_t(image.GetWidth());
        for (int x = area.GetLeft(); x <= area.GetRight(); ++x) {
            unsigned char* rgb = image.GetData() + 3 * (row + x);
            unsigned char& alpha = image.GetAlpha()[row + x];
            // The image keeps straight colours: premultiplied, scaled, then divided by the new alpha again.
            const unsigned oldAlpha = alpha;
            const unsigned newAlpha = faded(oldAlpha);
            for (int c = 0; c < 3; ++c) {
                const unsigned premultiplied = (rgb[c] * oldAlpha + 127) / 255;
                const unsigned value = faded(premultiplied);
                rgb[c] =
                    static_cast<unsigned char>(newAlpha ? std::min(255u, (value * 255 + newAlpha / 2) / newAlpha) : 0);
            }
            alpha = static_cast<unsigned char>(newAlpha);
        }
    }
}

wxBitmap fadeBitmap(const wxBitmap& bitmap)
{
    if (!bitmap.IsOk())
        return wxBitmap();
    // A mask becomes alpha 0 here, and a pixel of alpha 0 ends with every channel 0.
    wxImage image = imageWithAlpha(bitmap);
    if (!image.HasAlpha())
        image.InitAlpha();
    scalePixels(image, wxRect(0, 0, image.GetWidth(), image.GetHeight()), 127);
    wxBitmap result(image, 32);
    result.SetScaleFactor(bitmap.GetScaleFactor());
    return result;
}

// ---------------------------------------------------------------------------------------------------------------
// IconSourceBackground

IconSourceBackground::IconSourceBackground(std::shared_ptr<IconSource> inner, const wxColour& fill,
                                           const wxColour& frame, int frameWidth)
    : m_inner(std::move(inner)), m_fill(fill), m_frame(frame), m_frameWidth(frameWidth)
{
}

wxBitmap IconSourceBackground::scaled(int percent) const
{
    if (percent == m_cachedPercent)
        return m_cachedBitmap;
    const wxBitmap inner = m_inner ? m_inner->scaled(percent) : wxBitmap();
    wxBitmap result;
    if (inner.IsOk()) {
        const int width = inner.GetWidth();
        const int height = inner.GetHeight();
        int frame = int(percent / 100.0 * m_frameWidth);
        if (frame <= 0 && m_frameWidth > 0)
            frame = 1;
        wxImage image = transparentImage(width, height);
        wxRect area(0, 0, width, height);
        if (frame > 0)
            area.Inflate(frame / -2);
        const Rgba8 fill = m_fill.value();
        for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
            for (int x = area.GetLeft(); x <= area.GetRight(); ++x)
                putPixel(image, x, y, fill);
        if (frame > 0 && !area.IsEmpty()) {
            const Rgba8 outline = m_frame.value();
            for (int x = area.GetLeft(); x <= area.GetRight(); ++x) {
                putPixel(image, x, area.GetTop(), outline);
                putPixel(image, x, area.GetBottom(), outline);
            }
            for (int y = area.GetTop(); y <= area.GetBottom(); ++y) {
                putPixel(image, area.GetLeft(), y, outline);
                putPixel(image, area.GetRight(), y, outline);
            }
        }
        drawOver(image, imageWithAlpha(inner), 0, 0);
        result = wxBitmap(image, 32);
        result.SetScaleFactor(inner.GetScaleFactor());
    }
    m_cachedBitmap = result;
    m_cachedPercent = percent;
    return result;
}

wxBitmap IconSourceBackground::scaledInside(const wxSize&) const
{
    throw Exception(L"IconSourceBackground::scaledInside not implemented");
}

bool IconSourceBackground::equals(const IconSource& other) const
{
    const auto* background = dynamic_cast<const IconSourceBackground*>(&other);
    return background && background->m_frameWidth == m_frameWidth && background->m_fill == m_fill &&
           background->m_frame == m_frame && sameSource(m_inner, background->m_inner);
}

// ---------------------------------------------------------------------------------------------------------------
// IconSourceLayered

IconSourceLayered::IconSourceLayered(std::shared_ptr<IconSource> base, std::shared_ptr<IconSource> overlay, int offsetX,
                                     int offsetY)
    : m_base(std::move(base)), m_overlay(std::move(overlay)), m_offsetX(offsetX), m_offsetY(offsetY)
{
}

wxBitmap IconSourceLayered::scaled(int percent) const
{
    if (percent == m_cachedPercent)
        return m_cachedBitmap;
    const wxBitmap base = m_base ? m_base->scaled(percent) : wxBitmap();
    const wxBitmap overlay = m_overlay ? m_overlay->scaled(percent) : wxBitmap();
    wxBitmap result;
    if (base.IsOk()) {
        wxImage image = imageWithAlpha(base);
        if (overlay.IsOk())
            drawOver(image, imageWithAlpha(overlay), int(m_offsetX * percent / 100.0),
                     int(m_offsetY * percent / 100.0));
        result = wxBitmap(image);
        result.SetScaleFactor(percent / 100.0);
    }
    m_cachedBitmap = result;
    m_cachedPercent = percent;
    return result;
}

wxBitmap IconSourceLayered::scaledInside(const wxSize&) const
{
    throw Exception(L"IconSourceLayered::scaledInside not implemented");
}

int IconSourceLayered::maxScalePercent() const
{
    return std::max(m_overlay ? m_overlay->maxScalePercent() : 100, m_base ? m_base->maxScalePercent() : 100);
}

bool IconSourceLayered::equals(const IconSource& other) const
{
    const auto* layered = dynamic_cast<const IconSourceLayered*>(&other);
    return layered && layered->m_offsetX == m_offsetX && layered->m_offsetY == m_offsetY &&
           sameSource(m_base, layered->m_base) && sameSource(m_overlay, layered->m_overlay);
}

// ---------------------------------------------------------------------------------------------------------------
// IconSourceInvertLightness

IconSourceInvertLightness::IconSourceInvertLightness(std::shared_ptr<IconSource> inner, String name)
    : m_inner(std::move(inner)), m_name(std::move(name))
{
}

wxBitmap IconSourceInvertLightness::scaled(int percent) const
{
    if (percent == m_cachedPercent)
        return m_cachedBitmap;
    m_cachedBitmap = InvertLightness(m_inner ? m_inner->scaled(percent) : wxBitmap());
    m_cachedPercent = percent;
    return m_cachedBitmap;
}

wxBitmap IconSourceInvertLightness::scaledInside(const wxSize&) const
{
    throw Exception(L"IconSourceInvertLightness::scaledInside not implemented");
}

bool IconSourceInvertLightness::equals(const IconSource& other) const
{
    const auto* invert = dynamic_cast<const IconSourceInvertLightness*>(&other);
    return invert && invert->m_name == m_name && sameSource(m_inner, invert->m_inner);
}

// ---------------------------------------------------------------------------------------------------------------
// IconSourceColourized

IconSourceColourized::IconSourceColourized(std::shared_ptr<IconSource> inner, const wxColour& colour, String name)
    : m_inner(std::move(inner)), m_colour(colour), m_name(std::move(name))
{
}

wxBitmap IconSourceColourized::scaled(int percent) const
{
    if (percent == m_cachedPercent)
        return m_cachedBitmap;
    m_cachedBitmap = Colourize(m_inner ? m_inner->scaled(percent) : wxBitmap(), m_colour);
    m_cachedPercent = percent;
    return m_cachedBitmap;
}

wxBitmap IconSourceColourized::scaledInside(const wxSize&) const
{
    throw Exception(L"IconSourceColourized::scaledInside not implemented");
}

bool IconSourceColourized::equals(const IconSource& other) const
{
    const auto* colourized = dynamic_cast<const IconSourceColourized*>(&other);
    return colourized && colourized->m_colour == m_colour && colourized->m_name == m_name &&
           sameSource(m_inner, colourized->m_inner);
}

// ---------------------------------------------------------------------------------------------------------------
// IconSourceFaded

IconSourceFaded::IconSourceFaded(std::shared_ptr<IconSource> inner) : m_inner(std::move(inner))
{
}

wxBitmap IconSourceFaded::scaled(int percent) const
{
    const wxBitmap inner = m_inner ? m_inner->scaled(percent) : wxBitmap();
    if (percent != m_cachedPercent || !inner.IsSameAs(m_cachedInner)) {
        m_cachedBitmap = fadeBitmap(inner);
        m_cachedInner = inner;
        m_cachedPercent = percent;
    }
    return m_cachedBitmap;
}

wxBitmap IconSourceFaded::scaledInside(const wxSize& size) const
{
    return fadeBitmap(m_inner ? m_inner->scaledInside(size) : wxBitmap());
}

bool IconSourceFaded::equals(const IconSource& other) const
{
    const auto* faded = dynamic_cast<const IconSourceFaded*>(&other);
    return faded && sameSource(m_inner, faded->m_inner);
}

// ---------------------------------------------------------------------------------------------------------------
// IconSourceAutoTheme

IconSourceAutoTheme::IconSourceAutoTheme(std::shared_ptr<IconSource> light) : m_light(std::move(light))
{
}

const IconSource& IconSourceAutoTheme::chosen() const
{
    if (App::currentThemeMode() == 1) {
        if (!m_dark)
            m_dark = std::make_shared<IconSourceInvertLightness>(m_light);
        return *m_dark;
    }
    return *m_light;
}

bool IconSourceAutoTheme::equals(const IconSource& other) const
{
    const auto* automatic = dynamic_cast<const IconSourceAutoTheme*>(&other);
    return automatic && sameSource(m_light, automatic->m_light);
}

// ---------------------------------------------------------------------------------------------------------------
// TintedIcon

wxBitmap TintedIcon::bitmapAt(int percent) const
{
    return Colourize(m_icon.source() ? m_icon.source()->scaled(percent) : wxBitmap(), m_colour);
}

wxBitmap TintedIcon::bitmap(wxWindow* window)
{
    const int percent = int(IconScalePercent(window));
    if (percent != m_cachedPercent) {
        m_cachedBitmap = bitmapAt(percent);
        if (m_cachedBitmap.IsOk())
            m_cachedBitmap.SetScaleFactor(IconContentScale(window));
        m_cachedPercent = percent;
    }
    return m_cachedBitmap;
}

void TintedIcon::setColour(const wxColour& colour)
{
    const bool same = colour.IsOk() == m_colour.IsOk() && (!colour.IsOk() || colour == m_colour);
    if (same)
        return;
    m_colour = colour;
    m_cachedBitmap = wxBitmap();
    m_cachedPercent = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Icon variants

Icon Icon::withOverlay(const Icon& overlay) const
{
    return Icon(std::make_shared<IconSourceLayered>(m_source, overlay.source()));
}

Icon Icon::withBackground(const wxColour& colour) const
{
    return Icon(std::make_shared<IconSourceBackground>(m_source, colour, colour, 0));
}

Icon Icon::withShadedBackground() const
{
    const wxColour face = builtinColour(wxSYS_COLOUR_BTNFACE);
    const wxColour text = builtinColour(wxSYS_COLOUR_BTNTEXT);
    auto shade = [](unsigned char from, unsigned char to) {
        return static_cast<unsigned char>(from + (to - from) * 0.1);
    };
    return withBackground(wxColour(shade(face.Red(), text.Red()), shade(face.Green(), text.Green()),
                                   shade(face.Blue(), text.Blue()), 255));
}

Icon Icon::colourized(const wxColour& colour) const
{
    return Icon(std::make_shared<IconSourceColourized>(m_source, colour));
}

Icon Icon::disabled() const
{
    if (!m_source)
        return Icon();
    return colourized(builtinColour(wxSYS_COLOUR_GRAYTEXT));
}

Icon fadedIcon(const Icon& icon)
{
    if (!icon.source())
        return Icon();
    return Icon(std::make_shared<IconSourceFaded>(icon.source()));
}

} // namespace quor::gui::wx
