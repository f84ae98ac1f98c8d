#pragma once

#include <memory>
#include <string>
#include <utility>

#include "core/text/String.h"

class wxBitmap;
class wxBitmapBundle;
class wxColour;
class wxSize;
class wxWindow;

namespace quor::gui::wx {

// Supplier of the images of themed icons at any display scale; the widget library defines the concrete sources.
class IconSource;

// The rectangle of path coordinates that an icon drawn from SVG path data shows.
struct IconBox {
    double x = 0.0;
    double y = 0.0;
    double width = 16.0;
    double height = 16.0;
};

// A named themed icon: the shared source it comes from and the icon's name (the file path of an icon loaded from
// a file, else empty). Copies share the source. The operations that draw come with the widget library
// (gui/wx/IconSource.cpp and the icon source files), which every caller of them links.
class Icon {
public:
    Icon() = default;
    explicit Icon(std::shared_ptr<IconSource> source, String name = String())
        : m_source(std::move(source)), m_name(std::move(name))
    {
    }

    const std::shared_ptr<IconSource>& source() const { return m_source; }
    const String& name() const { return m_name; }
    bool isEmpty() const { return !m_source && m_name.empty(); }

    // The size in device pixels of the bitmap for the window; (0, 0) without a source or picture.
    wxSize size(wxWindow* window) const;
    // The bitmap for the window's display scale; the null bitmap without a source.
    wxBitmap bitmap(wxWindow* window) const;
    // The bitmaps at the six prepared scales, for toolbars and the toolkit's own controls.
    wxBitmapBundle bundle() const;

    // Clears the icon, then loads the image file; on success the name is the path and the source draws the
    // file's picture. A file that cannot be read leaves the icon empty, logs a line and gives false.
    bool loadFile(const String& path);
    // An icon over one bitmap drawn at basePercent; the empty icon for an invalid bitmap.
    static Icon fromBitmap(const wxBitmap& bitmap, int basePercent = 100);
    // An icon drawn from SVG path data (the "d" attribute) filled with the colour, showing the box; the shorter
    // forms show (0, 0, 16, 16) and fill with the window text colour. Malformed path data throws quor::Exception.
    static Icon fromSvgPath(const std::string& pathData, const wxColour& colour, const IconBox& box);
    static Icon fromSvgPath(const std::string& pathData, const wxColour& colour);
    static Icon fromSvgPath(const std::string& pathData);

    // Variants: each shares this icon's source and has an empty name.
    // The overlay drawn over this icon.
    Icon withOverlay(const Icon& overlay) const;
    // This icon over a rectangle filled with the colour.
    Icon withBackground(const wxColour& colour) const;
    // This icon over a shade one tenth of the way from the window background towards the window text.
    Icon withShadedBackground() const;
    // Every pixel in the colour, transparency kept.
    Icon colourized(const wxColour& colour) const;
    // Greyed in the colour of disabled text; the empty icon without a source.
    Icon disabled() const;

private:
    std::shared_ptr<IconSource> m_source;
    String m_name;
};

} // namespace quor::gui::wx
