#include "gui/wx/SvgImage.h"

#include "core/diag/Exception.h"
#include "units/colour/SmartColour.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>

#include <wx/bmpbndl.h>
#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/settings.h>

namespace quor::gui::wx {

namespace {

using Segment = SvgImage::Segment;

[[noreturn]] void throwPathError(const char* what, std::size_t position)
{
    throw Exception(String(L"SVG path data: %0 at position %1").arg(what).arg(position).str());
}

// Reads the "d" mini-language: commands with their numbers, separated by white space and commas.
class PathParser {
public:
    explicit PathParser(const std::string& text) : m_text(text) {}

    std::vector<Segment> parse()
    {
        char command = 0;
        for (;;) {
            skipSeparators();
            if (m_pos >= m_text.size())
                break;
            const char c = m_text[m_pos];
            if (std::isalpha(static_cast<unsigned char>(c))) {
                if (!std::strchr("MmLlHhVvCcSsQqTtAaZz", c))
                    invalidCharacter();
                ++m_pos;
                command = c;
                if (m_segments.empty() && command != 'M' && command != 'm')
                    throwPathError("a path must begin with a move", m_pos - 1);
                if (command == 'Z' || command == 'z') {
                    close();
                    continue;
                }
            } else if (command == 0 || command == 'Z' || command == 'z') {
                invalidCharacter();
            }
            parameters(command);
            // Coordinates after a move are implicit lines.
            if (command == 'M')
                command = 'L';
            else if (command == 'm')
                command = 'l';
        }
        return std::move(m_segments);
    }

private:
    [[noreturn]] void invalidCharacter()
    {
        char what[40];
        std::snprintf(what, sizeof what, "invalid character '%c'", m_text[m_pos]);
        throwPathError(what, m_pos);
    }

    void skipSeparators()
    {
        while (m_pos < m_text.size() &&
               (std::isspace(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == ','))
            ++m_pos;
    }

    double number()
    {
        skipSeparators();
        if (m_pos >= m_text.size())
            throwPathError("a number is missing", m_pos);
        const std::size_t start = m_pos;
        std::size_t end = m_pos;
        if (m_text[end] == '+' || m_text[end] == '-')
            ++end;
        bool digits = false;
        while (end < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[end])))
            ++end, digits = true;
        if (end < m_text.size() && m_text[end] == '.') {
            ++end;
            while (end < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[end])))
                ++end, digits = true;
        }
        if (!digits) {
            m_pos = end < m_text.size() ? end : start;
            invalidCharacter();
        }
        if (end < m_text.size() && (m_text[end] == 'e' || m_text[end] == 'E')) {
            std::size_t exponent = end + 1;
            if (exponent < m_text.size() && (m_text[exponent] == '+' || m_text[exponent] == '-'))
                ++exponent;
            if (exponent < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[exponent]))) {
                end = exponent;
                while (end < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[end])))
                    ++end;
            }
        }
        m_pos = end;
        const double value = std::strtod(m_text.substr(start, end - start).c_str(), nullptr);
        if (!std::isfinite(value))
            throwPathError("a number is out of range", start);
        return value;
    }

    // An arc flag: one digit 0 or 1, which needs no separator before the next number.
    bool flag()
    {
        skipSeparators();
        if (m_pos >= m_text.size())
            throwPathError("an arc flag is missing", m_pos);
        const char c = m_text[m_pos];
        if (c != '0' && c != '1')
            invalidCharacter();
        ++m_pos;
        return c == '1';
    }

    void parameters(char command)
    {
        const bool relative = std::islower(static_cast<unsigned char>(command));
        const double baseX = relative ? m_x : 0.0;
        const double baseY = relative ? m_y : 0.0;
        switch (std::toupper(static_cast<unsigned char>(command))) {
        case 'M': {
            const double x = baseX + number();
            const double y = baseY + number();
            add(Segment::MoveTo, {x, y});
            m_startX = m_x = x;
            m_startY = m_y = y;
            m_lastControl = false;
            break;
        }
        case 'L': {
            const double x = baseX + number();
            const double y = baseY + number();
            lineTo(x, y);
            break;
        }
        case 'H':
            lineTo(baseX + number(), m_y);
            break;
        case 'V':
            lineTo(m_x, baseY + number());
            break;
        case 'C': {
            const double x1 = baseX + number(), y1 = baseY + number();
            const double x2 = baseX + number(), y2 = baseY + number();
            const double x = baseX + number(), y = baseY + number();
            cubicTo(x1, y1, x2, y2, x, y);
            break;
        }
        case 'S': {
            const double x2 = baseX + number(), y2 = baseY + number();
            const double x = baseX + number(), y = baseY + number();
            const bool smooth = m_lastControl && m_lastCubic;
            cubicTo(smooth ? 2 * m_x - m_controlX : m_x, smooth ? 2 * m_y - m_controlY : m_y, x2, y2, x, y);
            break;
        }
        case 'Q': {
            const double x1 = baseX + number(), y1 = baseY + number();
            const double x = baseX + number(), y = baseY + number();
            quadTo(x1, y1, x, y);
            break;
        }
        case 'T': {
            const double x = baseX + number(), y = baseY + number();
            const bool smooth = m_lastControl && !m_lastCubic;
            quadTo(smooth ? 2 * m_x - m_controlX : m_x, smooth ? 2 * m_y - m_controlY : m_y, x, y);
            break;
        }
        case 'A': {
            const double rx = number(), ry = number(), rotation = number();
            const bool large = flag();
            const bool sweep = flag();
            const double x = baseX + number(), y = baseY + number();
            arcTo(rx, ry, rotation, large, sweep, x, y);
            break;
        }
        }
    }

    void add(Segment::Kind kind, std::initializer_list<double> points)
    {
        Segment segment{kind, {}};
        std::copy(points.begin(), points.end(), segment.points);
        m_segments.push_back(segment);
    }

    void lineTo(double x, double y)
    {
        add(Segment::LineTo, {x, y});
        m_x = x;
        m_y = y;
        m_lastControl = false;
    }

    void cubicTo(double x1, double y1, double x2, double y2, double x, double y)
    {
        add(Segment::CubicTo, {x1, y1, x2, y2, x, y});
        m_controlX = x2;
        m_controlY = y2;
        m_lastControl = true;
        m_lastCubic = true;
        m_x = x;
        m_y = y;
    }

    void quadTo(double x1, double y1, double x, double y)
    {
        add(Segment::QuadTo, {x1, y1, x, y});
        m_controlX = x1;
        m_controlY = y1;
        m_lastControl = true;
        m_lastCubic = false;
        m_x = x;
        m_y = y;
    }

    void close()
    {
        add(Segment::Close, {});
        m_x = m_startX;
        m_y = m_startY;
        m_lastControl = false;
    }

    // The arc from the current point to (x, y) as cubic curves of at most a quarter turn each, through the
    // centre form of the ellipse (radii enlarged when they cannot reach the end point).
    void arcTo(double rx, double ry, double rotationDegrees, bool large, bool sweep, double x, double y)
    {
        rx = std::fabs(rx);
        ry = std::fabs(ry);
        if ((x == m_x && y == m_y))
            return;
        if (rx == 0.0 || ry == 0.0) {
            lineTo(x, y);
            return;
        }
        const double phi = rotationDegrees * std::numbers::pi / 180.0;
        const double cosPhi = std::cos(phi);
        const double sinPhi = std::sin(phi);
        const double dx = (m_x - x) / 2.0;
        const double dy = (m_y - y) / 2.0;
        const double x1 = cosPhi * dx + sinPhi * dy;
        const double y1 = -sinPhi * dx + cosPhi * dy;
        const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
        if (lambda > 1.0) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        const double numerator = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
        const double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
        double factor = denominator > 0.0 ? std::sqrt(std::max(0.0, numerator / denominator)) : 0.0;
        if (large == sweep)
            factor = -factor;
        const double cx1 = factor * rx * y1 / ry;
        const double cy1 = -factor * ry * x1 / rx;
        const double cx = cosPhi * cx1 - sinPhi * cy1 + (m_x + x) / 2.0;
        const double cy = sinPhi * cx1 + cosPhi * cy1 + (m_y + y) / 2.0;

        auto angle = [](double ux, double uy, double vx, double vy) {
            return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        };
        const double start = angle(1.0, 0.0, (x1 - cx1) / rx, (y1 - cy1) / ry);
        double sweepAngle = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
        if (!sweep && sweepAngle > 0)
            sweepAngle -= 2 * std::numbers::pi;
        else if (sweep && sweepAngle < 0)
            sweepAngle += 2 * std::numbers::pi;

        const int pieces = std::max(1, int(std::ceil(std::fabs(sweepAngle) / (std::numbers::pi / 2) - 1e-9)));
        const double step = sweepAngle / pieces;
        const double k = 4.0 / 3.0 * std::tan(step / 4.0);
        auto point = [&](double theta, double& px, double& py) {
            const double ex = rx * std::cos(theta);
            const double ey = ry * std::sin(theta);
            px = cosPhi * ex - sinPhi * ey + cx;
            py = sinPhi * ex + cosPhi * ey + cy;
        };
        auto derivative = [&](double theta, double& px, double& py) {
            const double ex = -rx * std::sin(theta);
            const double ey = ry * std::cos(theta);
            px = cosPhi * ex - sinPhi * ey;
            py = sinPhi * ex + cosPhi * ey;
        };
        double theta = start;
        for (int i = 0; i < pieces; ++i) {
            const double next = theta + step;
            double ax, ay, bx, by, da_x, da_y, db_x, db_y;
            point(theta, ax, ay);
            point(next, bx, by);
            derivative(theta, da_x, da_y);
            derivative(next, db_x, db_y);
            if (i == pieces - 1) {
                bx = x;
                by = y;
            }
            cubicTo(ax + k * da_x, ay + k * da_y, bx - k * db_x, by - k * db_y, bx, by);
            theta = next;
        }
        m_lastControl = false;
    }

    const std::string& m_text;
    std::size_t m_pos = 0;
    std::vector<Segment> m_segments;
    double m_x = 0.0, m_y = 0.0;
    double m_startX = 0.0, m_startY = 0.0;
    double m_controlX = 0.0, m_controlY = 0.0;
    bool m_lastControl = false;
    bool m_lastCubic = false;
};

int pointCount(Segment::Kind kind)
{
    switch (kind) {
    case Segment::MoveTo:
    case Segment::LineTo:
        return 1;
    case Segment::CubicTo:
        return 3;
    case Segment::QuadTo:
        return 2;
    case Segment::Close:
        return 0;
    }
    return 0;
}

// The value of an attribute of the document's root element, or empty.
std::string rootAttribute(const std::string& text, const char* name)
{
    std::size_t start = 0;
    for (;;) {
        start = text.find("<svg", start);
        if (start == std::string::npos)
            return {};
        const char after = start + 4 < text.size() ? text[start + 4] : '\0';
        if (std::isspace(static_cast<unsigned char>(after)) || after == '>' || after == '/')
            break;
        start += 4;
    }
    const std::size_t end = text.find('>', start);
    const std::string tag = text.substr(start + 4, end == std::string::npos ? std::string::npos : end - start - 4);
    const std::string key = name;
    std::size_t at = 0;
    while ((at = tag.find(key, at)) != std::string::npos) {
        const bool boundary = at == 0 || std::isspace(static_cast<unsigned char>(tag[at - 1]));
        std::size_t p = at + key.size();
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p])))
            ++p;
        if (boundary && p < tag.size() && tag[p] == '=') {
            ++p;
            while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p])))
                ++p;
            if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
                const std::size_t close = tag.find(tag[p], p + 1);
                if (close != std::string::npos)
                    return tag.substr(p + 1, close - p - 1);
            }
            return {};
        }
        at += key.size();
    }
    return {};
}

// A length in pixels: a plain number or one in "px"; anything else counts as absent.
double pixelLength(const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str())
        return 0.0;
    const std::string unit(end);
    return unit.empty() || unit == "px" ? value : 0.0;
}

} // namespace

// The picture of a whole SVG document: the toolkit's rasteriser and the size the document states.
struct SvgImage::Document {
    wxBitmapBundle bundle;
    double width = 0.0;
    double height = 0.0;
};

SvgImage::SvgImage() = default;
SvgImage::~SvgImage() = default;

bool SvgImage::loadDocument(const std::string& text)
{
    double width = pixelLength(rootAttribute(text, "width"));
    double height = pixelLength(rootAttribute(text, "height"));
    if (width <= 0.0 || height <= 0.0) {
        double box[4] = {0.0, 0.0, 0.0, 0.0};
        const std::string viewBox = rootAttribute(text, "viewBox");
        if (std::sscanf(viewBox.c_str(), "%lf%*[ ,]%lf%*[ ,]%lf%*[ ,]%lf", &box[0], &box[1], &box[2], &box[3]) != 4)
            return false;
        width = box[2];
        height = box[3];
    }
    if (!(width > 0.0 && height > 0.0 && width < 1e6 && height < 1e6))
        return false;
    wxBitmapBundle bundle =
        wxBitmapBundle::FromSVG(text.c_str(), wxSize(int(std::ceil(width)), int(std::ceil(height))));
    if (!bundle.IsOk())
        return false;
    m_document = std::make_unique<Document>(Document{bundle, width, height});
    m_source = text;
    m_paths.clear();
    m_viewRect = Rect{0.0, 0.0, width, height};
    return true;
}

void SvgImage::addFilledPath(const std::string& pathData, const wxColour& colour)
{
    m_paths.push_back(Path{parsePathData(pathData), colour});
}

std::vector<SvgImage::Segment> SvgImage::parsePathData(const std::string& pathData)
{
    return PathParser(pathData).parse();
}

SvgImage::Rect SvgImage::viewRect() const
{
    if (m_viewRect.width != 0.0 && m_viewRect.height != 0.0)
        return m_viewRect;
    double left = 1.0, top = 1.0, right = 0.0, bottom = 0.0;
    bool first = true;
    for (const Path& path : m_paths) {
        for (const Segment& segment : path.segments) {
            for (int i = 0; i < pointCount(segment.kind); ++i) {
                const double x = segment.points[2 * i];
                const double y = segment.points[2 * i + 1];
                if (first) {
                    left = right = x;
                    top = bottom = y;
                    first = false;
                }
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return Rect{left, top, right - left, bottom - top};
}

void SvgImage::setViewRect(double x, double y, double width, double height)
{
    m_viewRect = Rect{x, y, width, height};
}

std::string SvgImage::contentText() const
{
    if (m_document)
        return "svg:" + m_source;
    std::string text;
    char number[64];
    auto append = [&](double value) {
        std::snprintf(number, sizeof number, "%.17g ", value);
        text += number;
    };
    text = "paths:";
    append(m_viewRect.x);
    append(m_viewRect.y);
    append(m_viewRect.width);
    append(m_viewRect.height);
    for (const Path& path : m_paths) {
        text += path.fill.GetAsString(wxC2S_HTML_SYNTAX).ToStdString();
        text += std::to_string(path.fill.Alpha());
        for (const Segment& segment : path.segments) {
            text += "MLCQZ"[segment.kind];
            for (int i = 0; i < 2 * pointCount(segment.kind); ++i)
                append(segment.points[i]);
        }
        text += ';';
    }
    return text;
}

wxBitmap SvgImage::render(const wxSize& pixels, double scale, double offsetX, double offsetY) const
{
    if (pixels.x <= 0 || pixels.y <= 0)
        return wxBitmap();
    wxImage image(pixels.x, pixels.y, true);
    image.InitAlpha();
    std::memset(image.GetAlpha(), 0, std::size_t(pixels.x) * std::size_t(pixels.y));

    if (m_document) {
        const wxSize drawn(std::max(1, int(std::ceil(m_document->width * scale - 1e-9))),
                           std::max(1, int(std::ceil(m_document->height * scale - 1e-9))));
        const wxImage picture = m_document->bundle.GetBitmap(drawn).ConvertToImage();
        if (drawn == pixels && offsetX == 0.0 && offsetY == 0.0 && picture.HasAlpha())
            return wxBitmap(picture, 32);
        image.Paste(picture, int(std::lround(offsetX)), int(std::lround(offsetY)), wxIMAGE_ALPHA_BLEND_COMPOSE);
        return wxBitmap(image, 32);
    }

    std::unique_ptr<wxGraphicsContext> context(wxGraphicsContext::Create(image));
    if (context) {
        context->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        const Rect view = viewRect();
        context->Translate(offsetX, offsetY);
        context->Scale(scale, scale);
        context->Translate(-view.x, -view.y);
        context->SetPen(wxNullPen);
        for (const Path& path : m_paths) {
            wxGraphicsPath shape = context->CreatePath();
            for (const Segment& segment : path.segments) {
                const double* p = segment.points;
                switch (segment.kind) {
                case Segment::MoveTo:
                    shape.MoveToPoint(p[0], p[1]);
                    break;
                case Segment::LineTo:
                    shape.AddLineToPoint(p[0], p[1]);
                    break;
                case Segment::CubicTo:
                    shape.AddCurveToPoint(p[0], p[1], p[2], p[3], p[4], p[5]);
                    break;
                case Segment::QuadTo:
                    shape.AddQuadCurveToPoint(p[0], p[1], p[2], p[3]);
                    break;
                case Segment::Close:
                    shape.CloseSubpath();
                    break;
                }
            }
            context->SetBrush(wxBrush(path.fill));
            context->FillPath(shape, wxWINDING_RULE);
        }
        // The context writes its pixels back into the image when it goes.
        context.reset();
    }
    return wxBitmap(image, 32);
}

// ---------------------------------------------------------------------------------------------------------------
// IconSourceSvg

IconSourceSvg::IconSourceSvg(std::unique_ptr<SvgImage> image, int baseSize)
    : m_image(std::move(image)), m_baseSize(baseSize)
{
}

wxBitmap IconSourceSvg::scaled(int percent) const
{
    if (percent == m_cachedPercent)
        return m_cachedBitmap;
    m_cachedPercent = percent;
    const SvgImage::Rect view = m_image->viewRect();
    double scale = percent / 100.0;
    if (m_baseSize >= 0 && view.width > 0.0 && std::fabs(view.width - m_baseSize) > 1e-6)
        scale = m_baseSize / view.width * (percent / 100.0);
    wxBitmap result;
    if (view.width > 0.0 && view.height > 0.0) {
        // A tiny excess from the floating-point product must not add a pixel.
        const wxSize pixels(int(std::ceil(view.width * scale - 1e-9)), int(std::ceil(view.height * scale - 1e-9)));
        result = m_image->render(pixels, scale);
        if (result.IsOk())
            result.SetScaleFactor(percent / 100.0);
    }
    m_cachedBitmap = result;
    return result;
}

wxBitmap IconSourceSvg::scaledInside(const wxSize& size) const
{
    const SvgImage::Rect view = m_image->viewRect();
    if (size.x <= 0 || size.y <= 0 || view.width <= 0.0 || view.height <= 0.0)
        return wxBitmap();
    const double scale = std::min(size.x / view.width, size.y / view.height);
    return m_image->render(size, scale, (size.x - view.width * scale) / 2.0, (size.y - view.height * scale) / 2.0);
}

bool IconSourceSvg::equals(const IconSource& other) const
{
    // Path icons compare by their paths, colours and box, so that two different path icons never pass as one.
    const auto* svg = dynamic_cast<const IconSourceSvg*>(&other);
    return svg && svg->m_baseSize == m_baseSize && svg->m_image->contentText() == m_image->contentText();
}

// ---------------------------------------------------------------------------------------------------------------
// Icon from SVG path data

Icon Icon::fromSvgPath(const std::string& pathData, const wxColour& colour, const IconBox& box)
{
    auto image = std::make_unique<SvgImage>();
    image->setViewRect(box.x, box.y, box.width, box.height);
    image->addFilledPath(pathData, colour);
    return Icon(std::make_shared<IconSourceSvg>(std::move(image), -1));
}

Icon Icon::fromSvgPath(const std::string& pathData, const wxColour& colour)
{
    return fromSvgPath(pathData, colour, IconBox{});
}

Icon Icon::fromSvgPath(const std::string& pathData)
{
    return fromSvgPath(pathData, builtinColour(wxSYS_COLOUR_BTNTEXT));
}

} // namespace quor::gui::wx
