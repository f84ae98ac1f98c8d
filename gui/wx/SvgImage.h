// Vector icons: an SVG picture held either as filled paths (icons that controls build from SVG path data, drawn
// with the toolkit's graphics context) or as a whole SVG document (drawn by the toolkit's SVG rasteriser), and
// the icon source that draws it at any scale.
#pragma once

#include "gui/wx/IconSource.h"

#include <memory>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/colour.h>

namespace quor::gui::wx {

class SvgImage {
public:
    struct Rect {
        double x = 0.0;
        double y = 0.0;
        double width = 0.0;
        double height = 0.0;
        bool operator==(const Rect&) const = default;
    };
    // One segment of a path in absolute coordinates; arcs are stored as cubic curves.
    struct Segment {
        enum Kind { MoveTo, LineTo, CubicTo, QuadTo, Close } kind;
        double points[6];
    };

    SvgImage();
    ~SvgImage();
    SvgImage(const SvgImage&) = delete;
    SvgImage& operator=(const SvgImage&) = delete;

    // Keeps the text as the picture when the toolkit's rasteriser reads it and it states its size (width and
    // height, or a view box); false otherwise, and the image stays as it was.
    bool loadDocument(const std::string& text);
    // Appends one path filled with the colour. Malformed path data throws quor::Exception; the paths added
    // before stay.
    void addFilledPath(const std::string& pathData, const wxColour& colour);

    // The SVG text of a document; empty for an image made of paths.
    const std::string& source() const { return m_source; }
    // The stored view rectangle when it has a width and a height; otherwise the bounds of every point of every
    // path ((1, 1, -1, -1) without any).
    Rect viewRect() const;
    void setViewRect(double x, double y, double width, double height);
    // What makes two images draw the same: the document text, or the view rectangle, colours and segments.
    std::string contentText() const;

    // Draws the content of the view rectangle into a transparent 32-bit bitmap of the pixel size, scaled by
    // scale and moved by (offsetX, offsetY) pixels.
    wxBitmap render(const wxSize& pixels, double scale, double offsetX = 0.0, double offsetY = 0.0) const;

    // Parses SVG path data into absolute segments; throws quor::Exception on malformed data.
    static std::vector<Segment> parsePathData(const std::string& pathData);

private:
    struct Path {
        std::vector<Segment> segments;
        wxColour fill;
    };
    struct Document;

    Rect m_viewRect;
    std::vector<Path> m_paths;
    std::string m_source;
    std::unique_ptr<Document> m_document;
};

// A vector drawing drawn at any scale; baseSize is the width in pixels at 100 %, negative for the picture's own
// width.
class IconSourceSvg final : public IconSource {
public:
    IconSourceSvg(std::unique_ptr<SvgImage> image, int baseSize);

    wxBitmap scaled(int percent) const override;
    String name() const override { return String(); }
    // A bitmap of exactly the size, the drawing fitted inside it and centred, transparent elsewhere; the cache is
    // left alone.
    wxBitmap scaledInside(const wxSize& size) const override;
    int maxScalePercent() const override { return 100; }
    bool equals(const IconSource& other) const override;

    const SvgImage& image() const { return *m_image; }

private:
    std::unique_ptr<SvgImage> m_image;
    int m_baseSize;
    mutable wxBitmap m_cachedBitmap;
    mutable int m_cachedPercent = 0;
};

} // namespace quor::gui::wx
