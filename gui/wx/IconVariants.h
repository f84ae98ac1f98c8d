// Icon sources that draw another source and change the result: a filled background, an overlay, the lightness
// inverted, one colour, or the automatic choice between the light icon and its inversion in the dark theme. Also
// the tinted icon that controls keep per colour.
#pragma once

#include "gui/wx/IconSource.h"
#include "units/colour/SmartColour.h"

#include <memory>

#include <wx/bitmap.h>
#include <wx/colour.h>

class wxImage;
class wxRect;

namespace quor::gui::wx {

// The inner icon over a filled rectangle, optionally framed (colour swatches, highlighted icons).
class IconSourceBackground final : public IconSource {
public:
    // frameWidth is in pixels at 100 %; 0 draws no frame.
    IconSourceBackground(std::shared_ptr<IconSource> inner, const wxColour& fill, const wxColour& frame,
                         int frameWidth);

    wxBitmap scaled(int percent) const override;
    wxBitmap scaledInside(const wxSize& size) const override;
    int maxScalePercent() const override { return m_inner->maxScalePercent(); }
    bool equals(const IconSource& other) const override;

private:
    std::shared_ptr<IconSource> m_inner;
    SmartColour m_fill;
    SmartColour m_frame;
    int m_frameWidth;
    mutable wxBitmap m_cachedBitmap;
    mutable int m_cachedPercent = 0;
};

// An overlay icon drawn over a base icon at an offset (badges).
class IconSourceLayered final : public IconSource {
public:
    // The offset is in pixels at 100 %.
    IconSourceLayered(std::shared_ptr<IconSource> base, std::shared_ptr<IconSource> overlay, int offsetX = 0,
                      int offsetY = 0);

    wxBitmap scaled(int percent) const override;
    wxBitmap scaledInside(const wxSize& size) const override;
    int maxScalePercent() const override;
    bool equals(const IconSource& other) const override;

private:
    std::shared_ptr<IconSource> m_base;
    std::shared_ptr<IconSource> m_overlay;
    int m_offsetX;
    int m_offsetY;
    mutable wxBitmap m_cachedBitmap;
    mutable int m_cachedPercent = 0;
};

// The inner icon with every pixel's lightness inverted, hue and saturation kept: dark-on-light becomes
// light-on-dark.
class IconSourceInvertLightness final : public IconSource {
public:
    explicit IconSourceInvertLightness(std::shared_ptr<IconSource> inner, String name = String());

    wxBitmap scaled(int percent) const override;
    String name() const override { return m_name; }
    wxBitmap scaledInside(const wxSize& size) const override;
    int maxScalePercent() const override { return m_inner->maxScalePercent(); }
    bool equals(const IconSource& other) const override;

private:
    std::shared_ptr<IconSource> m_inner;
    mutable wxBitmap m_cachedBitmap;
    mutable int m_cachedPercent = 0;
    String m_name;
};

// The inner icon with every pixel in one colour and its transparency kept (greyed and tinted icons).
class IconSourceColourized final : public IconSource {
public:
    IconSourceColourized(std::shared_ptr<IconSource> inner, const wxColour& colour, String name = String());

    wxBitmap scaled(int percent) const override;
    String name() const override { return m_name; }
    wxBitmap scaledInside(const wxSize& size) const override;
    int maxScalePercent() const override { return m_inner->maxScalePercent(); }
    bool equals(const IconSource& other) const override;

private:
    std::shared_ptr<IconSource> m_inner;
    mutable wxBitmap m_cachedBitmap;
    mutable int m_cachedPercent = 0;
    wxColour m_colour;
    String m_name;
};

// The inner icon faded to half its opacity (fadeBitmap): the picture a disabled tool shows. The faded bitmap is
// kept while the inner source hands out the same bitmap for the percent, so a theme change fades the new picture.
class IconSourceFaded final : public IconSource {
public:
    explicit IconSourceFaded(std::shared_ptr<IconSource> inner);

    wxBitmap scaled(int percent) const override;
    String name() const override { return String(); }
    wxBitmap scaledInside(const wxSize& size) const override;
    int maxScalePercent() const override { return m_inner->maxScalePercent(); }
    bool equals(const IconSource& other) const override;

private:
    std::shared_ptr<IconSource> m_inner;
    mutable wxBitmap m_cachedInner;
    mutable wxBitmap m_cachedBitmap;
    mutable int m_cachedPercent = 0;
};

// The light icon in the light theme, its lightness inversion in the dark theme (made on first need and kept).
// Each of the two keeps its own cache.
class IconSourceAutoTheme final : public IconSource {
public:
    explicit IconSourceAutoTheme(std::shared_ptr<IconSource> light);

    wxBitmap scaled(int percent) const override { return chosen().scaled(percent); }
    String name() const override { return m_light ? m_light->name() : String(); }
    wxBitmap scaledInside(const wxSize& size) const override { return chosen().scaledInside(size); }
    int maxScalePercent() const override { return m_light->maxScalePercent(); }
    bool equals(const IconSource& other) const override;

    // The inversion used in the dark theme, or null before the dark theme first asked for it.
    const std::shared_ptr<IconSource>& darkSource() const { return m_dark; }

private:
    const IconSource& chosen() const;

    std::shared_ptr<IconSource> m_light;
    mutable std::shared_ptr<IconSource> m_dark;
};

// An icon shown in a colour of the owner's, with the bitmap of the last percent kept.
class TintedIcon {
public:
    TintedIcon() = default;
    TintedIcon(const Icon& icon, const wxColour& colour) : m_icon(icon), m_colour(colour) {}

    // The icon at the percent passed through Colourize; nothing is cached.
    wxBitmap bitmapAt(int percent) const;
    // The bitmap for the window's display (the application's top window when null), rendered again only when the
    // percent changed since the last call.
    wxBitmap bitmap(wxWindow* window);
    // A different colour drops the cached bitmap.
    void setColour(const wxColour& colour);
    const wxColour& colour() const { return m_colour; }
    const Icon& icon() const { return m_icon; }

private:
    Icon m_icon;
    wxBitmap m_cachedBitmap;
    int m_cachedPercent = 0;
    wxColour m_colour;
};

// The bitmap with each pixel's lightness inverted (HSL), alpha and mask kept; the null bitmap for an invalid one.
wxBitmap InvertLightness(const wxBitmap& bitmap);
// The bitmap with every pixel's colour replaced by the colour, alpha kept. A bitmap with neither alpha nor mask
// comes back unchanged; an invalid one gives the null bitmap.
wxBitmap Colourize(const wxBitmap& bitmap, const wxColour& colour);
// Scales the pixels of the image inside the rectangle (clipped to the image) by factor ÷ 256: in premultiplied
// terms every channel v, alpha included, becomes (v × factor + 1) / 256, so a pixel keeps its colour and fades
// toward transparency. An image without alpha is given alpha first.
void scalePixels(wxImage& image, const wxRect& rect, int factor);
// The faded copy that disabled tools show: every pixel at half its opacity, colours kept, so the picture stays
// recognisable over any background; pixels that a mask hides become fully transparent. The null bitmap for an
// invalid one.
wxBitmap fadeBitmap(const wxBitmap& bitmap);

// The icon faded as fadeBitmap fades a bitmap, at every scale; the empty icon without a source.
Icon fadedIcon(const Icon& icon);

} // namespace quor::gui::wx
