#include "gui/grid/AxisRenderer.h"

#include "gui/tests/support/GuiTestWindows.h"
#include "gui/tests/support/ThemeScope.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

namespace axis_renderer_test {

using quor::gui::wx::AxisRenderer;
using quor::gui::wx::AxisRendererStyle;
using quor::gui::wx::AxisScale;
using quor::gui::wx::AxisTickPainter;
using quor::test::pixel;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const wxColour kWhite(255, 255, 255);
const wxColour kMinorGrid(240, 240, 240);
const wxColour kMajorGrid(224, 224, 224);

// A white canvas with a memory DC in the default GUI font.
class AxisCanvas {
public:
    AxisCanvas(int width, int height) : m_bitmap(width, height, 24), m_dc(m_bitmap)
    {
        m_dc.SetBackground(*wxWHITE_BRUSH);
        m_dc.Clear();
        m_dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    }
    wxMemoryDC& dc() { return m_dc; }
    wxImage image()
    {
        m_dc.SelectObject(wxNullBitmap);
        wxImage image = m_bitmap.ConvertToImage();
        m_dc.SelectObject(m_bitmap);
        return image;
    }
    wxColour at(int x, int y)
    {
        const wxImage i = image();
        return wxColour(i.GetRed(x, y), i.GetGreen(x, y), i.GetBlue(x, y));
    }
    bool allWhite()
    {
        const wxImage i = image();
        const unsigned char* data = i.GetData();
        for (int n = 0; n < i.GetWidth() * i.GetHeight() * 3; ++n) {
            if (data[n] != 255)
                return false;
        }
        return true;
    }

private:
    wxBitmap m_bitmap;
    wxMemoryDC m_dc;
};

bool dark(const wxColour& colour)
{
    return colour.Red() < 64 && colour.Green() < 64 && colour.Blue() < 64;
}

struct PaintedTick {
    int x1, y1, offset;
    bool minor, labelled, outside;
    wxSize labelSize;
    wxPoint labelPosition;
};

std::vector<PaintedTick> pass(AxisRenderer& renderer, wxDC& dc, const wxRect& rect, int drawLabels)
{
    std::vector<PaintedTick> ticks;
    AxisTickPainter painter(renderer, dc, rect, drawLabels);
    while (painter.next()) {
        ticks.push_back({painter.x1(), painter.y1(), painter.offset(), painter.isMinor(), painter.isLabelled(),
                         painter.isOutside(), painter.labelSize(), painter.labelPosition()});
    }
    return ticks;
}

TEST(AxisRenderer, TickGeometryAtTheRectangleEdges)
{
    AxisCanvas canvas(200, 200);
    AxisRenderer renderer;
    // 0..10 on a rectangle 11 pixels wide: 10 pixels of axis, one tick per pixel.
    renderer.setRange(0, 10);
    renderer.ticks().setValueSpacing(1);
    const wxRect rect(50, 60, 11, 20);

    std::vector<PaintedTick> ticks = pass(renderer, canvas.dc(), rect, 0);
    ASSERT_EQ(ticks.size(), 12u);
    // Offset width - 1 is drawn, offset width is outside.
    EXPECT_EQ(ticks[10].offset, 10);
    EXPECT_FALSE(ticks[10].outside);
    EXPECT_EQ(ticks[10].x1, 60);
    EXPECT_EQ(ticks[10].y1, 80); // just below the rectangle
    EXPECT_EQ(ticks[11].offset, 11);
    EXPECT_TRUE(ticks[11].outside);
    // No labels asked for: labelled ticks report no label size.
    EXPECT_TRUE(ticks[0].labelled);
    EXPECT_EQ(ticks[0].labelSize, wxSize(0, 0));

    renderer.setMirrored(true);
    ticks = pass(renderer, canvas.dc(), rect, 0);
    EXPECT_EQ(ticks[0].y1, 59); // just above

    // Vertical: offset 0 is the bottom row, values grow upwards; beyond the top is outside.
    renderer.setMirrored(false);
    renderer.setHorizontal(false);
    const wxRect tall(50, 60, 20, 11);
    ticks = pass(renderer, canvas.dc(), tall, 0);
    ASSERT_EQ(ticks.size(), 12u);
    EXPECT_EQ(ticks[0].y1, 70);
    EXPECT_EQ(ticks[0].x1, 49);
    EXPECT_EQ(ticks[10].y1, 60);
    EXPECT_FALSE(ticks[10].outside);
    EXPECT_TRUE(ticks[11].outside);
    renderer.setMirrored(true);
    EXPECT_EQ(pass(renderer, canvas.dc(), tall, 0)[0].x1, 70);
}

TEST(AxisRenderer, LabelPlacement)
{
    AxisCanvas canvas(400, 300);
    AxisRenderer renderer;
    renderer.setRange(0, 10);
    renderer.ticks().setValueSpacing(40);
    const wxRect rect(100, 50, 201, 150);
    const AxisRendererStyle& style = renderer.style();
    const int major = style.majorTickLength;
    const int gap = style.labelGap;

    struct Case {
        bool horizontal, mirrored;
    };
    for (const Case& c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
        renderer.setHorizontal(c.horizontal);
        renderer.setMirrored(c.mirrored);
        const std::vector<PaintedTick> ticks = pass(renderer, canvas.dc(), rect, 1);
        bool any = false;
        for (const PaintedTick& t : ticks) {
            if (!t.labelled || t.outside)
                continue;
            any = true;
            const wxSize size = t.labelSize;
            ASSERT_GT(size.x, 0);
            if (c.horizontal) {
                EXPECT_EQ(t.labelPosition.x, t.x1 - size.x / 2);
                EXPECT_EQ(t.labelPosition.y, c.mirrored ? t.y1 - size.y - major - gap : t.y1 + major + gap);
            } else {
                EXPECT_EQ(t.labelPosition.y, t.y1 - size.y / 2);
                EXPECT_EQ(t.labelPosition.x, c.mirrored ? t.x1 + major + gap : t.x1 - size.x - major - gap);
            }
        }
        EXPECT_TRUE(any) << c.horizontal << c.mirrored;

        // The measured area reaches from the rectangle's edge to the far side of the labels.
        const wxRect area = renderer.measure(canvas.dc(), rect);
        ASSERT_FALSE(area.IsEmpty());
        if (c.horizontal && !c.mirrored) {
            EXPECT_EQ(area.y, rect.GetBottom() + 1);
        } else if (c.horizontal) {
            EXPECT_EQ(area.GetBottom(), rect.y - 1 - 1);
        } else if (!c.mirrored) {
            EXPECT_EQ(area.GetRight(), rect.x - 1 - 1);
        } else {
            EXPECT_EQ(area.x, rect.GetRight() + 1);
        }
    }
}

TEST(AxisRenderer, DrawsGridMarksInTheirColours)
{
    AxisCanvas canvas(300, 200);
    AxisRenderer renderer;
    renderer.setRange(0, 10);
    renderer.ticks().setValueSpacing(40); // 200 / 40 = 5 majors: step 2, a minor between
    const wxRect rect(40, 20, 201, 100);
    renderer.draw(canvas.dc(), rect);

    // Majors at 0, 40, 80 …, minors at 20, 60 …: grid lines across the rectangle.
    EXPECT_EQ(canvas.at(40 + 80, 60), kMajorGrid);
    EXPECT_EQ(canvas.at(40 + 60, 60), kMinorGrid);
    EXPECT_EQ(canvas.at(40 + 70, 60), kWhite);
    // Marks below the rectangle in the text colour: 4 pixels for majors, 2 for minors (the toolkit's lines may
    // cover their end point as well), then the gap before the labels.
    const int y0 = rect.GetBottom() + 1;
    EXPECT_TRUE(dark(canvas.at(40 + 80, y0)));
    EXPECT_TRUE(dark(canvas.at(40 + 80, y0 + 3)));
    EXPECT_EQ(canvas.at(40 + 80, y0 + 5), kWhite);
    EXPECT_EQ(canvas.at(40 + 81, y0 + 2), kWhite);
    EXPECT_TRUE(dark(canvas.at(40 + 60, y0 + 1)));
    EXPECT_EQ(canvas.at(40 + 60, y0 + 3), kWhite);
    // Nothing left of the axis.
    EXPECT_EQ(canvas.at(30, y0 + 1), kWhite);

    // Without the grid only marks and labels are drawn.
    AxisCanvas plain(300, 200);
    renderer.hideGrid();
    renderer.draw(plain.dc(), rect);
    EXPECT_EQ(plain.at(40 + 80, 60), kWhite);
    EXPECT_TRUE(dark(plain.at(40 + 80, y0 + 3)));

    // The dark set: a dark grid, marks in the themed window text colour.
    quor::test::ThemeScope dark(1);
    const AxisRendererStyle darkStyle;
    EXPECT_EQ(darkStyle.majorGridColour.toWxColour(), wxColour(62, 62, 66));
    EXPECT_EQ(darkStyle.textColour.toWxColour(), wxColour(0xF1, 0xF1, 0xF1));
}

TEST(AxisRenderer, BadRangesDrawNothing)
{
    struct Row {
        const char* name;
        double min, max;
        bool log;
        wxRect rect;
    };
    const wxRect good(20, 20, 150, 100);
    const Row rows[] = {
        {"empty", 3, 3, false, good},
        {"reversed", 10, 0, false, good},
        {"NaN", kNaN, 10, false, good},
        {"infinite", 0, kInf, false, good},
        {"log from 0", 0, 100, true, good},
        {"log negative", -10, 100, true, good},
        {"no width", 0, 10, false, wxRect(20, 20, 0, 100)},
        {"negative width", 0, 10, false, wxRect(20, 20, -4, 100)},
        {"one pixel", 0, 10, false, wxRect(20, 20, 1, 100)},
    };
    for (const Row& row : rows) {
        AxisRenderer renderer;
        // A good pass first: a refused one must not draw its ticks.
        AxisCanvas scratch(200, 160);
        renderer.draw(scratch.dc(), good);
        AxisScale scale;
        scale.min = row.min;
        scale.max = row.max;
        scale.log = row.log;
        renderer.setScale(scale);
        AxisCanvas canvas(200, 160);
        renderer.draw(canvas.dc(), row.rect);
        EXPECT_TRUE(canvas.allWhite()) << row.name;
        EXPECT_TRUE(renderer.measure(canvas.dc(), row.rect).IsEmpty()) << row.name;
    }

    // The alternative range is the one used when it is chosen.
    AxisRenderer renderer;
    AxisScale scale;
    scale.useAltRange = true;
    scale.altMin = 5;
    scale.altMax = 5;
    renderer.setScale(scale);
    AxisCanvas canvas(200, 160);
    EXPECT_FALSE(renderer.prepare(canvas.dc(), good));
    scale.altMax = 6;
    renderer.setScale(scale);
    EXPECT_TRUE(renderer.prepare(canvas.dc(), good));
    EXPECT_DOUBLE_EQ(renderer.ticks().min(), 5);
    EXPECT_EQ(renderer.ticks().length(), 149);
}

} // namespace axis_renderer_test
