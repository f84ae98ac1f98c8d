#include "gui/grid/Canvas.h"

#include "gui/tests/support/GuiTestWindows.h"
#include "tools/testmain/GuiTestApp.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <wx/brush.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/pen.h>

namespace canvas_test {

using namespace std::chrono_literals;
using quor::gui::wx::Canvas;
using quor::gui::wx::CanvasDraw;
using quor::test::pixel;

const wxColour kRed(255, 0, 0);
const wxColour kGreen(0, 255, 0);
const wxColour kBlue(0, 0, 255);
const wxColour kWhite(255, 255, 255);
const wxColour kBlack(0, 0, 0);

// Layer callbacks that count their calls: the background fills the client area with one colour, the foreground
// draws a small square in another (or nothing).
struct Painter {
    Canvas* canvas = nullptr;
    int background = 0;
    int foreground = 0;
    wxColour backgroundColour = kRed;
    wxColour foregroundColour = kBlue;
    wxRect square = wxRect(2, 2, 4, 4);
    bool drawSquare = true;
    bool throwInBackground = false;

    void drawBackground(wxBitmap& bitmap)
    {
        ++background;
        if (throwInBackground)
            throw std::runtime_error("background failed");
        wxMemoryDC dc(bitmap);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(backgroundColour));
        dc.DrawRectangle(wxRect(canvas->clientSize()));
    }
    void drawForeground(wxBitmap& bitmap)
    {
        ++foreground;
        if (!drawSquare)
            return;
        wxMemoryDC dc(bitmap);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(foregroundColour));
        dc.DrawRectangle(square);
    }
    CanvasDraw backgroundDraw() { return CanvasDraw::of<Painter, &Painter::drawBackground>(this); }
    CanvasDraw foregroundDraw() { return CanvasDraw::of<Painter, &Painter::drawForeground>(this); }
};

class CanvasFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "canvas", wxPoint(40, 40), wxSize(300, 200));
        panel = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(40, 30));
        panel->SetBackgroundColour(kGreen);
        painter.canvas = &canvas;
    }
    void TearDown() override
    {
        canvas.attach(nullptr, {}, {});
        frame->Destroy();
        quor::test::pumpFor(10ms);
    }

    // What a full paint copies onto a white target of the panel's size.
    wxBitmap paintAll()
    {
        wxBitmap target(panel->GetClientSize().x, panel->GetClientSize().y, 24);
        wxMemoryDC dc(target);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        canvas.paint(dc, false);
        dc.SelectObject(wxNullBitmap);
        return target;
    }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    Canvas canvas;
    Painter painter;
};

TEST_F(CanvasFixture, LayersAreDrawnOnlyWhenOutOfDate)
{
    canvas.attach(panel, painter.backgroundDraw(), painter.foregroundDraw());
    EXPECT_EQ(panel->GetBackgroundStyle(), wxBG_STYLE_PAINT);

    wxBitmap shown = paintAll();
    EXPECT_EQ(painter.background, 1);
    EXPECT_EQ(painter.foreground, 1);
    EXPECT_EQ(pixel(shown, 3, 3), kBlue);
    EXPECT_EQ(pixel(shown, 20, 20), kRed);

    // A repaint caused by something else copies the cached result.
    shown = paintAll();
    EXPECT_EQ(painter.background, 1);
    EXPECT_EQ(painter.foreground, 1);
    EXPECT_EQ(pixel(shown, 3, 3), kBlue);

    // Moving content: only the foreground, over a fresh copy of the background.
    painter.square = wxRect(10, 10, 4, 4);
    canvas.invalidate();
    shown = paintAll();
    EXPECT_EQ(painter.background, 1);
    EXPECT_EQ(painter.foreground, 2);
    EXPECT_EQ(pixel(shown, 3, 3), kRed);
    EXPECT_EQ(pixel(shown, 11, 11), kBlue);

    canvas.invalidateAll();
    paintAll();
    EXPECT_EQ(painter.background, 2);
    EXPECT_EQ(painter.foreground, 3);

    canvas.markBackgroundDirty();
    canvas.invalidate();
    painter.backgroundColour = kBlack;
    shown = paintAll();
    EXPECT_EQ(painter.background, 3);
    EXPECT_EQ(pixel(shown, 20, 20), kBlack);

    // A new size redraws both layers.
    panel->SetSize(50, 30);
    shown = paintAll();
    EXPECT_EQ(painter.background, 4);
    EXPECT_EQ(painter.foreground, 5);
    EXPECT_EQ(pixel(shown, 45, 20), kBlack);
}

TEST_F(CanvasFixture, RectanglesAreUnitedUntilThePaint)
{
    painter.drawSquare = false;
    canvas.attach(panel, painter.backgroundDraw(), painter.foregroundDraw());
    paintAll();

    // The background changes behind the canvas's back; only the recorded area is copied into the foreground.
    {
        wxMemoryDC dc(canvas.backgroundBitmap());
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(kBlack));
        dc.DrawRectangle(0, 0, 40, 30);
    }
    canvas.invalidateRect(wxRect(2, 2, 3, 3));
    canvas.invalidateRect(wxRect(10, 12, 4, 4));
    EXPECT_EQ(canvas.foreground().dirtyRect, wxRect(2, 2, 12, 14));
    const wxBitmap shown = paintAll();
    EXPECT_EQ(painter.background, 1);
    EXPECT_EQ(painter.foreground, 2);
    EXPECT_EQ(pixel(shown, 2, 2), kBlack);
    EXPECT_EQ(pixel(shown, 13, 15), kBlack);
    // Inside the union, outside both rectangles: copied as well.
    EXPECT_EQ(pixel(shown, 12, 3), kBlack);
    // Outside the union: the old background.
    EXPECT_EQ(pixel(shown, 1, 1), kRed);
    EXPECT_EQ(pixel(shown, 14, 16), kRed);
    EXPECT_EQ(pixel(shown, 30, 20), kRed);
    // The record is cleared by the paint.
    EXPECT_EQ(canvas.foreground().dirtyRect, wxRect());

    // A redrawn background reaches the whole foreground, whatever rectangle was recorded.
    painter.backgroundColour = kBlue;
    canvas.markBackgroundDirty();
    canvas.invalidateRect(wxRect(1, 1, 2, 2));
    const wxBitmap redrawn = paintAll();
    EXPECT_EQ(painter.background, 2);
    EXPECT_EQ(pixel(redrawn, 30, 20), kBlue);
}

TEST_F(CanvasFixture, ZeroSizePaintsNothing)
{
    canvas.attach(panel, painter.backgroundDraw(), painter.foregroundDraw());
    for (const wxSize& size : {wxSize(0, 30), wxSize(40, 0), wxSize(0, 0)}) {
        panel->SetSize(size);
        wxBitmap target(10, 10, 24);
        wxMemoryDC dc(target);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        canvas.paint(dc, false);
        canvas.paint(dc, true);
        dc.SelectObject(wxNullBitmap);
        EXPECT_EQ(painter.background, 0) << size.x << "x" << size.y;
        EXPECT_EQ(painter.foreground, 0) << size.x << "x" << size.y;
        EXPECT_EQ(pixel(target, 5, 5), kWhite) << size.x << "x" << size.y;
    }
    // Back to a size: drawn again.
    panel->SetSize(40, 30);
    EXPECT_EQ(pixel(paintAll(), 20, 20), kRed);
    EXPECT_EQ(painter.background, 1);
}

TEST_F(CanvasFixture, BuffersOnlyGrow)
{
    canvas.attach(panel, painter.backgroundDraw(), painter.foregroundDraw());
    paintAll();
    const auto& buffer = canvas.background().buffer;
    EXPECT_EQ(buffer.allocations(), 1);
    EXPECT_EQ(buffer.logicalSize(), wxSize(40, 30));

    struct Step {
        wxSize size;
        int allocations;
        wxSize maximum;
    };
    const Step steps[] = {
        {{20, 10}, 1, {40, 30}},                          // shrinking reuses the bitmap
        {{40, 30}, 1, {40, 30}}, {{41, 30}, 2, {41, 30}}, // one dimension grows: a new bitmap
        {{10, 31}, 3, {41, 31}}, {{41, 31}, 3, {41, 31}},
    };
    int backgrounds = painter.background;
    for (const Step& step : steps) {
        panel->SetSize(step.size);
        paintAll();
        EXPECT_EQ(buffer.allocations(), step.allocations) << step.size.x << "x" << step.size.y;
        EXPECT_EQ(wxSize(buffer.maxWidth(), buffer.maxHeight()), step.maximum) << step.size.x << "x" << step.size.y;
        EXPECT_EQ(buffer.logicalSize(), step.size);
        EXPECT_EQ(canvas.foreground().buffer.allocations(), step.allocations);
        // Every new size is drawn anew, reused bitmap or not.
        EXPECT_EQ(painter.background, ++backgrounds);
    }
}

TEST_F(CanvasFixture, SingleLayerAndNoLayer)
{
    // Background only: invalidate repaints without drawing the background again.
    canvas.attach(panel, painter.backgroundDraw(), {});
    EXPECT_EQ(pixel(paintAll(), 5, 5), kRed);
    canvas.invalidate();
    paintAll();
    EXPECT_EQ(painter.background, 1);
    EXPECT_EQ(canvas.foreground().buffer.bitmap().IsOk(), false);
    canvas.invalidateAll();
    paintAll();
    EXPECT_EQ(painter.background, 2);

    // Foreground only: it draws alone over what its bitmap holds.
    Painter alone;
    alone.canvas = &canvas;
    canvas.attach(panel, {}, alone.foregroundDraw());
    const wxBitmap shown = paintAll();
    EXPECT_EQ(alone.foreground, 1);
    EXPECT_EQ(pixel(shown, 3, 3), kBlue);
    EXPECT_FALSE(canvas.background().buffer.bitmap().IsOk());

    // Neither: the window is cleared in its background colour.
    canvas.attach(panel, {}, {});
    EXPECT_EQ(pixel(paintAll(), 5, 5), kGreen);
}

TEST_F(CanvasFixture, StripsAndBackgroundRectangles)
{
    canvas.attach(panel, painter.backgroundDraw(), painter.foregroundDraw());
    paintAll();

    wxBitmap target(40, 30, 24);
    wxMemoryDC dc(target);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // A strip 3 pixels wide of the top layer (the foreground: the blue square at 2..5).
    canvas.restoreStrip(dc, 3, 0, 10);
    canvas.blitBackgroundRect(wxRect(20, 20, 5, 5), dc);
    EXPECT_EQ(canvas.pendingRect(), wxRect(20, 20, 5, 5));
    dc.SelectObject(wxNullBitmap);
    EXPECT_EQ(pixel(target, 3, 0), kRed);
    EXPECT_EQ(pixel(target, 5, 3), kBlue);
    EXPECT_EQ(pixel(target, 6, 3), kWhite);
    EXPECT_EQ(pixel(target, 3, 10), kWhite);
    EXPECT_EQ(pixel(target, 22, 22), kRed);
    EXPECT_EQ(pixel(target, 25, 22), kWhite);
    paintAll();
    EXPECT_EQ(canvas.pendingRect(), wxRect());
}

TEST_F(CanvasFixture, WindowPaintsThroughTheCanvas)
{
    frame->Show();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return panel->IsShownOnScreen(); }));
    canvas.attach(panel, painter.backgroundDraw(), painter.foregroundDraw());
    ASSERT_TRUE(quor::test::pumpUntil([&] { return painter.foreground >= 1; }));
    const int backgrounds = painter.background;

    // invalidate reaches the window as a paint that draws the foreground only.
    const int foregrounds = painter.foreground;
    canvas.invalidate();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return painter.foreground > foregrounds; }));
    EXPECT_EQ(painter.background, backgrounds);

    // A callback that throws during a paint is reported, and painting goes on afterwards.
    auto* app = quor::test::guiTestApp();
    ASSERT_NE(app, nullptr);
    const size_t reported = app->reportedExceptions.size();
    painter.throwInBackground = true;
    canvas.invalidateAll();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return app->reportedExceptions.size() > reported; }));
    painter.throwInBackground = false;
    const int before = painter.background;
    canvas.invalidateAll();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return painter.background > before; }));
    EXPECT_EQ(pixel(paintAll(), 30, 20), kRed);
}

TEST_F(CanvasFixture, FirstEraseClearsAndPaints)
{
    canvas.setPaintOnFirstErase();
    canvas.attach(panel, painter.backgroundDraw(), {});
    EXPECT_NE(panel->GetBackgroundStyle(), wxBG_STYLE_PAINT);

    wxBitmap target(40, 30, 24);
    wxMemoryDC dc(target);
    wxEraseEvent erase(panel->GetId(), &dc);
    erase.SetEventObject(panel);
    panel->GetEventHandler()->ProcessEvent(erase);
    dc.SelectObject(wxNullBitmap);
    EXPECT_EQ(panel->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    EXPECT_EQ(painter.background, 1);
    EXPECT_EQ(pixel(target, 20, 20), kRed);

    // Later erases leave the window alone.
    wxMemoryDC again(target);
    again.SetBackground(*wxWHITE_BRUSH);
    again.Clear();
    wxEraseEvent second(panel->GetId(), &again);
    panel->GetEventHandler()->ProcessEvent(second);
    again.SelectObject(wxNullBitmap);
    EXPECT_EQ(painter.background, 1);
    EXPECT_EQ(pixel(target, 20, 20), kWhite);
}

} // namespace canvas_test
