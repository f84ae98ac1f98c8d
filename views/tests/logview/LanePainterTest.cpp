// The lane canvas drawing into a bitmap's pixels: trace lines with gaps and clamped rows, the colour order of the
// toolkit's pixels, gradient fills and blended rectangles.
#include "views/logview/LanePainter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "views/logview/TraceLayerData.h"

namespace lane_painter_test {

using namespace zel;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

wxBitmap whiteBitmap(int width, int height)
{
    wxBitmap bitmap(width, height, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

bool isWhite(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 255 && image.GetBlue(x, y) == 255;
}

// Rows of column x whose pixel is not white.
std::vector<int> inkedRows(const wxImage& image, int x)
{
    std::vector<int> rows;
    for (int y = 0; y < image.GetHeight(); ++y) {
        if (!isWhite(image, x, y))
            rows.push_back(y);
    }
    return rows;
}

TracePoint pt(int32_t column, double row)
{
    return TracePoint{makeColumnWord(column, false), row};
}

TEST(LanePainter, VerticesOfTheLineSource)
{
    const std::vector<TracePoint> points = {pt(0, 10.7), pt(1, kNaN), pt(2, -500), pt(3, 500), pt(4, 3)};
    TraceLineSource source{points.data(), points.size(), 0, -100, 150};
    struct Vertex {
        double x, y;
        bool move;
    };
    std::vector<Vertex> vertices;
    double x = 0;
    double y = 0;
    bool move = false;
    while (source.next(x, y, move))
        vertices.push_back({x, y, move});
    ASSERT_EQ(vertices.size(), 4u) << "a gap produces no vertex";
    EXPECT_DOUBLE_EQ(vertices[0].x, 0.5);
    EXPECT_DOUBLE_EQ(vertices[0].y, 10.5);
    EXPECT_FALSE(vertices[0].move) << "the first vertex is a line";
    EXPECT_TRUE(vertices[1].move) << "the vertex after a gap starts a new polyline";
    EXPECT_DOUBLE_EQ(vertices[1].y, -99.5) << "clamped to the lower limit, floored, plus 0.5";
    EXPECT_DOUBLE_EQ(vertices[2].y, 150.5);
    EXPECT_FALSE(vertices[3].move);
    source.rewind();
    EXPECT_TRUE(source.next(x, y, move));
    EXPECT_DOUBLE_EQ(x, 0.5);
}

TEST(LanePainter, APureRedLinePaintsRedPixelsAndLeavesGapsEmpty)
{
    wxBitmap bitmap = whiteBitmap(60, 40);
    LaneCanvas& canvas = LaneCanvas::shared();
    ASSERT_TRUE(canvas.attach(bitmap, wxRect(0, 0, 60, 40)));
    // A flat line at row 20 over columns 0 to 20, a gap, and a flat line at row 10 over columns 40 to 59.
    std::vector<TracePoint> points;
    for (int c = 0; c <= 20; ++c)
        points.push_back(pt(c, 20));
    points.push_back(pt(21, kNaN));
    for (int c = 40; c < 60; ++c)
        points.push_back(pt(c, 10));
    TraceLineSource source{points.data(), points.size(), 0, -100, 140};
    canvas.setLine(1, quor::Rgba8{255, 0, 0, 255});
    canvas.drawTraceLine(source);
    canvas.detach();

    const wxImage image = bitmap.ConvertToImage();
    EXPECT_EQ(image.GetRed(10, 20), 255);
    EXPECT_EQ(image.GetGreen(10, 20), 0);
    EXPECT_EQ(image.GetBlue(10, 20), 0) << "the toolkit's pixels are RGB, not BGR";
    for (int c = 22; c < 39; ++c)
        EXPECT_TRUE(inkedRows(image, c).empty()) << "nothing crosses the gap at column " << c;
    EXPECT_EQ(inkedRows(image, 50), std::vector<int>{10});
}

TEST(LanePainter, LinesStayInsideTheAreaAndASinglePointDrawsNothing)
{
    wxBitmap bitmap = whiteBitmap(40, 40);
    LaneCanvas& canvas = LaneCanvas::shared();
    ASSERT_TRUE(canvas.attach(bitmap, wxRect(10, 10, 20, 20)));
    std::vector<TracePoint> single = {pt(5, 5)};
    TraceLineSource one{single.data(), single.size(), 0, -100, 120};
    canvas.setLine(1, quor::Rgba8{0, 0, 255, 255});
    canvas.drawTraceLine(one, wxPoint(10, 10));

    // A steep line from far above the area to its middle: clipped to the area.
    std::vector<TracePoint> steep = {pt(0, -1e6), pt(10, 10), pt(19, 10)};
    TraceLineSource source{steep.data(), steep.size(), 0, -100, 120};
    canvas.drawTraceLine(source, wxPoint(10, 10));
    canvas.detach();

    const wxImage image = bitmap.ConvertToImage();
    EXPECT_TRUE(isWhite(image, 15, 15)) << "one vertex, nothing visible";
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            if (!wxRect(10, 10, 20, 20).Contains(x, y)) {
                EXPECT_TRUE(isWhite(image, x, y)) << x << ", " << y;
            }
        }
    }
    EXPECT_EQ(image.GetBlue(25, 20), 255);
    EXPECT_TRUE(inkedRows(image, 12).empty()) << "the steep part lies above the area";
    EXPECT_GE(inkedRows(image, 20).size(), 5u) << "the line leaves the top edge steeply";
}

TEST(LanePainter, AColumnsStrokeCoversExactlyItsRows)
{
    // Two points in column 5 and a flat stretch after it: the stroke from row 10 to row 30 fills column 5 and nothing
    // beside it; a half-transparent colour is blended once.
    for (const uint8_t alpha : {uint8_t(255), uint8_t(128)}) {
        wxBitmap bitmap = whiteBitmap(20, 40);
        LaneCanvas& canvas = LaneCanvas::shared();
        ASSERT_TRUE(canvas.attach(bitmap, wxRect(0, 0, 20, 40)));
        const std::vector<TracePoint> points = {pt(5, 30), pt(5, 10), pt(6, 10), pt(12, 10)};
        TraceLineSource source{points.data(), points.size(), 0, -100, 140};
        canvas.setLine(1, quor::Rgba8{255, 0, 0, alpha});
        canvas.drawTraceLine(source);
        canvas.detach();
        const wxImage image = bitmap.ConvertToImage();
        std::vector<int> rows;
        for (int y = 10; y <= 30; ++y)
            rows.push_back(y);
        EXPECT_EQ(inkedRows(image, 5), rows) << int(alpha);
        EXPECT_EQ(image.GetRed(5, 20), 255);
        EXPECT_NEAR(image.GetGreen(5, 20), 255 - alpha, 1) << int(alpha);
        for (int x : {4, 6})
            EXPECT_TRUE(isWhite(image, x, 20)) << x << ", alpha " << int(alpha);
        EXPECT_EQ(inkedRows(image, 9), std::vector<int>{10}) << "the flat stretch goes on";
    }
}

// Ink of a pixel on white: how far its green channel fell (a red line's pixels lose green with their cover).
int inkAt(const wxImage& image, int x, int y)
{
    return 255 - image.GetGreen(x, y);
}

TEST(LanePainter, NeighbourSegmentsInkTheRasterizersPixels)
{
    // Two or three points per column with steep, flat and 45-degree steps, partly beyond the area: drawn with the
    // direct segments and through the rasterizer, the pixels either inks at least half are inked by the other, and
    // no pixel differs by more than the shade of a 45-degree step's corner (the rasterizer drops segments shorter
    // than 1.5 pixels).
    std::vector<TracePoint> points;
    uint32_t seed = 12345;
    for (int c = 0; c < 36; ++c) {
        const int count = 2 + int((seed >> 7) % 2);
        for (int k = 0; k < count; ++k) {
            seed = seed * 1103515245u + 12345u;
            const int step = int((seed >> 16) % 7);
            const double row = step < 2                       ? 40.0
                               : step == 2 && !points.empty() ? points.back().value + 1
                                                              : double(int((seed >> 8) % 140) - 20);
            points.push_back(pt(c, row));
        }
    }
    wxImage images[2];
    for (const bool direct : {true, false}) {
        wxBitmap bitmap = whiteBitmap(50, 110);
        LaneCanvas& canvas = LaneCanvas::shared();
        ASSERT_TRUE(canvas.attach(bitmap, wxRect(5, 5, 40, 100)));
        canvas.setDirectSegments(direct);
        TraceLineSource source{points.data(), points.size(), 0, -100, 200};
        canvas.setLine(1, quor::Rgba8{255, 0, 0, 255});
        canvas.drawTraceLine(source, wxPoint(5, 5));
        canvas.setDirectSegments(true);
        canvas.detach();
        images[direct ? 0 : 1] = bitmap.ConvertToImage();
    }
    int inked = 0;
    for (int y = 0; y < 110; ++y) {
        for (int x = 0; x < 50; ++x) {
            const int direct = inkAt(images[0], x, y);
            const int rasterized = inkAt(images[1], x, y);
            inked += direct > 0;
            if (direct >= 128)
                EXPECT_GT(rasterized, 0) << x << ", " << y;
            if (rasterized >= 128)
                EXPECT_GT(direct, 0) << x << ", " << y;
            EXPECT_LE(std::abs(direct - rasterized), 80) << x << ", " << y;
            if (!wxRect(5, 5, 40, 100).Contains(x, y))
                EXPECT_EQ(direct, 0) << "outside the area: " << x << ", " << y;
        }
    }
    EXPECT_GT(inked, 1000);
}

TEST(LanePainter, ASteepNeighbourSegmentFadesAcrossItsColumns)
{
    // From row 10 of column 5 to row 20 of column 6 and back up to row 10 of column 7: each segment fades out of its
    // start column and into its end column over rows 10 to 20; nothing beside them, above or below.
    wxBitmap bitmap = whiteBitmap(12, 30);
    LaneCanvas& canvas = LaneCanvas::shared();
    ASSERT_TRUE(canvas.attach(bitmap, wxRect(0, 0, 12, 30)));
    const std::vector<TracePoint> points = {pt(5, 10), pt(6, 20), pt(7, 10)};
    TraceLineSource source{points.data(), points.size(), 0, -100, 130};
    canvas.setLine(1, quor::Rgba8{255, 0, 0, 255});
    canvas.drawTraceLine(source);
    canvas.detach();
    const wxImage image = bitmap.ConvertToImage();
    std::vector<int> rows;
    for (int y = 10; y <= 20; ++y)
        rows.push_back(y);
    for (int x : {5, 6, 7})
        EXPECT_EQ(inkedRows(image, x), rows) << x;
    for (int x : {4, 8})
        EXPECT_TRUE(inkedRows(image, x).empty()) << x;
    EXPECT_EQ(inkAt(image, 5, 10), 255);
    EXPECT_EQ(inkAt(image, 6, 20), 255);
    EXPECT_EQ(inkAt(image, 7, 10), 255) << "a polyline covers its last vertex";
    for (int y = 10; y < 20; ++y) {
        EXPECT_GT(inkAt(image, 5, y), inkAt(image, 5, y + 1)) << y;
        EXPECT_GT(inkAt(image, 7, y), inkAt(image, 7, y + 1)) << y;
    }
    EXPECT_NEAR(inkAt(image, 5, 15), 255 * (1 - 5 / std::sqrt(101.0)), 2);
}

TEST(LanePainter, APolylineCoversItsLastVertex)
{
    // A flat run ending in column 10, a long segment ending in column 29; the single point in column 35 stays empty.
    wxBitmap bitmap = whiteBitmap(40, 20);
    LaneCanvas& canvas = LaneCanvas::shared();
    ASSERT_TRUE(canvas.attach(bitmap, wxRect(0, 0, 40, 20)));
    std::vector<TracePoint> points;
    for (int c = 5; c <= 10; ++c)
        points.push_back(pt(c, 7));
    points.insert(points.end(), {pt(11, kNaN), pt(20, 12), pt(29, 12), pt(30, kNaN), pt(35, 3)});
    TraceLineSource source{points.data(), points.size(), 0, -100, 120};
    canvas.setLine(1, quor::Rgba8{255, 0, 0, 255});
    canvas.drawTraceLine(source);
    canvas.detach();
    const wxImage image = bitmap.ConvertToImage();
    for (int c = 5; c <= 10; ++c)
        EXPECT_EQ(inkedRows(image, c), std::vector<int>{7}) << c;
    EXPECT_EQ(inkAt(image, 10, 7), 255);
    EXPECT_TRUE(inkedRows(image, 11).empty());
    EXPECT_EQ(inkedRows(image, 29), std::vector<int>{12});
    EXPECT_TRUE(inkedRows(image, 30).empty());
    EXPECT_TRUE(inkedRows(image, 35).empty());
}

TEST(LanePainter, GradientAndBlendedRectangles)
{
    wxBitmap bitmap = whiteBitmap(8, 256);
    LaneCanvas& canvas = LaneCanvas::shared();
    ASSERT_TRUE(canvas.attach(bitmap, wxRect(0, 0, 4, 256)));
    // From opaque black to opaque black with alpha growing: row i is darkened by the gradient's alpha at i.
    canvas.fillVerticalGradient(quor::Rgba8{0, 0, 0, 0}, quor::Rgba8{0, 0, 0, 255});
    canvas.setArea(wxRect(4, 0, 4, 256));
    canvas.blendRect(wxRect(0, 100, 100, 1), quor::Rgba8{0, 0, 255, 255});
    canvas.detach();
    const wxImage image = bitmap.ConvertToImage();
    EXPECT_EQ(image.GetRed(0, 0), 255);
    EXPECT_LT(image.GetRed(0, 255), 5);
    EXPECT_NEAR(image.GetRed(2, 128), 127, 2);
    EXPECT_TRUE(isWhite(image, 5, 128)) << "the gradient keeps to its area";
    EXPECT_EQ(image.GetBlue(3, 100), image.GetRed(3, 100)) << "the rectangle is clipped to the new area";
    EXPECT_EQ(image.GetBlue(5, 100), 255);
    EXPECT_EQ(image.GetRed(5, 100), 0);
}

TEST(LanePainter, LayerCount)
{
    struct Case {
        size_t layers;
        bool showLayers;
        size_t drawn;
    } cases[] = {{0, true, 1}, {0, false, 1}, {1, false, 1}, {3, true, 3}, {3, false, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(laneLayerCount(c.layers, c.showLayers), c.drawn) << c.layers << " " << c.showLayers;
}

TEST(LanePainter, ABandBitmapWithAnOriginGetsThePixelsOfItsPartOfTheWholePicture)
{
    // The same drawing in picture coordinates: once into the whole 60 × 60 picture, once into a bitmap that holds
    // only rows 20 to 39 with the canvas' origin at (0, 20). The band's pixels equal the picture's rows, and a
    // rectangle given in picture coordinates lands in the band.
    const std::vector<TracePoint> points = {pt(0, 5), pt(1, 30), pt(2, 12), pt(20, 50), pt(21, 25), pt(40, 25)};
    auto draw = [&](LaneCanvas& canvas) {
        // Clipped alike in both (as a lane clips to its plot), so that only the origin differs.
        canvas.setArea(wxRect(0, 22, 60, 15));
        canvas.blendRect(wxRect(5, 15, 10, 30), quor::Rgba8{0, 200, 0, 128});
        for (double width : {1.0, 3.0}) {
            TraceLineSource source{points.data(), points.size(), 0, -100, 160};
            canvas.setLine(width, quor::Rgba8{255, 0, 0, 200});
            canvas.drawTraceLine(source, wxPoint(width > 1 ? 10 : 0, 0));
        }
    };
    LaneCanvas& canvas = LaneCanvas::shared();
    wxBitmap whole = whiteBitmap(60, 60);
    ASSERT_TRUE(canvas.attach(whole, wxRect(0, 0, 60, 60)));
    draw(canvas);
    canvas.detach();
    wxBitmap band = whiteBitmap(60, 20);
    ASSERT_TRUE(canvas.attach(band, wxRect(0, 20, 60, 20), wxPoint(0, 20)));
    EXPECT_EQ(canvas.area(), wxRect(0, 20, 60, 20)) << "the area in the picture's coordinates";
    draw(canvas);
    canvas.detach();

    const wxImage a = whole.ConvertToImage();
    const wxImage b = band.ConvertToImage();
    int inked = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 60; ++x) {
            ASSERT_EQ(a.GetRed(x, y + 20), b.GetRed(x, y)) << x << "," << y;
            ASSERT_EQ(a.GetGreen(x, y + 20), b.GetGreen(x, y)) << x << "," << y;
            ASSERT_EQ(a.GetBlue(x, y + 20), b.GetBlue(x, y)) << x << "," << y;
            inked += isWhite(b, x, y) ? 0 : 1;
        }
    }
    EXPECT_GT(inked, 40) << "the band holds part of the drawing";
}

} // namespace lane_painter_test
