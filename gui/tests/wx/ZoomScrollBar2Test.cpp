#include "gui/wx/ZoomScrollBar2.h"

#include "gui/tests/support/GuiTestWindows.h"
#include "gui/tests/support/ThemeScope.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/DragEventHandler.h"
#include "gui/wx/ScrollTimer.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/uiaction.h>

namespace zoombar_test {

using namespace std::chrono_literals;
using quor::gui::wx::DragInfo;
using quor::gui::wx::ZoomScrollBar2;
using Values = std::tuple<int64_t, int64_t, int64_t>; // position, length, total

Values values(const ZoomScrollBar2& bar)
{
    return {bar.position(), bar.length(), bar.total()};
}

class ZoomScrollBar2Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "zoom", wxPoint(40, 40), wxSize(400, 200));
        bar = new ZoomScrollBar2(frame, wxHORIZONTAL);
        // Shown, so that a press can start a drag that captures the mouse; the pointer rests below the bar.
        ASSERT_TRUE(quor::test::showWithPointer(*frame));
        minThumb = quor::gui::wx::ScaleForDpi(bar, ZoomScrollBar2::kMinimumThumbPixels);
        handle = quor::gui::wx::ScaleForDpi(bar, ZoomScrollBar2::kHandlePixels);
        // 200 pixels of room for the thumb: one pixel is 5 units of a total of 1000.
        bar->SetSize(0, 0, minThumb + 200, 16);
        bar->setValues(250, 500, 1000);
        bar->changed.connect([this](int64_t p, int64_t l, int64_t t) { log.push_back(text("changed", p, l, t)); });
        bar->thumbDragged.connect([this](int64_t p, int64_t l, int64_t t) { log.push_back(text("thumb", p, l, t)); });
        bar->startHandleDragged.connect(
            [this](int64_t p, int64_t l, int64_t t) { log.push_back(text("start", p, l, t)); });
        bar->endHandleDragged.connect([this](int64_t p, int64_t l, int64_t t) { log.push_back(text("end", p, l, t)); });
        bar->doubleClicked.connect([this](const wxPoint&) { log.push_back("double"); });
        bar->thumbDoubleClicked.connect([this](const wxPoint&) { log.push_back("thumb double"); });
    }
    void TearDown() override
    {
        quor::gui::wx::DragEventHandler::instance().end(true);
        frame->Destroy();
        quor::test::pumpFor(10ms);
    }

    static std::string text(const char* what, int64_t p, int64_t l, int64_t t)
    {
        return std::string(what) + " " + std::to_string(p) + "," + std::to_string(l) + "," + std::to_string(t);
    }
    void mouse(wxEventType type, const wxPoint& point)
    {
        wxMouseEvent event(type);
        event.SetEventObject(bar);
        event.SetPosition(point);
        bar->GetEventHandler()->ProcessEvent(event);
    }
    // Presses on a part (which starts a drag through the machine) and moves by dx pixels.
    void drag(const wxPoint& press, int dx)
    {
        mouse(wxEVT_LEFT_DOWN, press);
        const wxPoint start = bar->ClientToScreen(press);
        bar->onDragMove(DragInfo{start + wxPoint(dx, 0), start, wxMOUSE_BTN_LEFT, nullptr});
        quor::gui::wx::DragEventHandler::instance().end(false);
    }
    int middleY() const { return 8; }

    wxFrame* frame = nullptr;
    ZoomScrollBar2* bar = nullptr;
    int minThumb = 0;
    int handle = 0;
    std::vector<std::string> log;
};

TEST_F(ZoomScrollBar2Fixture, ValuesZoomAndLimits)
{
    // setValues stores without notifying, keeps a position beyond the end, and reports no change as false.
    EXPECT_FALSE(bar->setValues(250, 500, 1000));
    EXPECT_TRUE(bar->setValues(990, 100, 1000));
    EXPECT_EQ(values(*bar), Values(990, 100, 1000));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(bar->setValuesAndNotify(900, 100, 1000));
    EXPECT_FALSE(bar->setPosition(900));
    EXPECT_EQ(log, std::vector<std::string>{"changed 900,100,1000"});

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double zoom, offset;
        int64_t minimum, maximum;
        Values expected;
    } cases[] = {
        {2.0, -1.0, -1, -1, {0, 1000, 1000}},  // clamped to zoom 1, offset 0
        {0.25, 1.0, -1, -1, {750, 250, 1000}}, // offset 1: at the end
        {0.25, 0.5, -1, -1, {375, 250, 1000}},
        {0.0001, 0.5, -1, -1, {499, 1, 1000}}, // no unit at all: one
        {nan, nan, -1, -1, {0, 1, 1000}},
        {0.05, 0.0, 100, 400, {0, 100, 1000}}, // the limits apply to the new length
        {0.9, 1.0, 100, 400, {600, 400, 1000}},
    };
    for (const auto& c : cases) {
        bar->setLengthLimits(c.minimum, c.maximum);
        bar->setZoom(c.zoom, c.offset);
        EXPECT_EQ(values(*bar), c.expected) << c.zoom << " " << c.offset;
    }
    bar->setLengthLimits(-1, -1);
    bar->setValues(600, 400, 1000);
    EXPECT_DOUBLE_EQ(bar->zoom(), 0.4);
    EXPECT_DOUBLE_EQ(bar->offset(), 1.0);
    bar->setValues(0, 0, 0);
    EXPECT_DOUBLE_EQ(bar->zoom(), 1.0);
    EXPECT_DOUBLE_EQ(bar->offset(), 0.0);

    // Units per pixel use the client width, truncated toward zero.
    bar->setValues(250, 100, 1000);
    const int width = bar->GetClientSize().x;
    EXPECT_EQ(bar->unitsForPixels(5), 900 * 5 / width);
    EXPECT_EQ(bar->unitsForPixels(-5), -(900 * 5 / width));
    bar->SetSize(0, 0, 0, 16);
    EXPECT_EQ(bar->unitsForPixels(5), 0);
}

TEST_F(ZoomScrollBar2Fixture, GeometryAndHitTestAlongBothOrientations)
{
    // Thumb: start 200 × 250 / 1000 = 50, length 17 + 200 × 500 / 1000 = 117 pixels, one pixel in from the sides.
    EXPECT_EQ(bar->thumbRect(), wxRect(50, 1, minThumb + 100, 14));
    EXPECT_EQ(bar->startHandleRect(), wxRect(50, 1, handle, 14));
    EXPECT_EQ(bar->endHandleRect(), wxRect(50 + minThumb + 100 - handle, 1, handle, 14));
    const int end = 50 + minThumb + 100 - 1;
    const struct {
        wxPoint point;
        ZoomScrollBar2::Zone zone;
    } cases[] = {
        {{49, 8}, ZoomScrollBar2::kTrack},
        {{50, 8}, ZoomScrollBar2::kStartHandle},
        {{50 + handle - 1, 8}, ZoomScrollBar2::kStartHandle},
        {{50 + handle, 8}, ZoomScrollBar2::kThumb},
        {{end - handle, 8}, ZoomScrollBar2::kThumb},
        {{end - handle + 1, 8}, ZoomScrollBar2::kEndHandle},
        {{end, 8}, ZoomScrollBar2::kEndHandle},
        {{end + 1, 8}, ZoomScrollBar2::kTrack},
        {{100, 0}, ZoomScrollBar2::kTrack}, // the outer pixel row is track
    };
    for (const auto& c : cases)
        EXPECT_EQ(bar->hitTest(c.point), c.zone) << c.point.x << "," << c.point.y;

    auto* vertical = new ZoomScrollBar2(frame, wxVERTICAL);
    vertical->SetSize(100, 0, 16, minThumb + 200);
    vertical->setValues(0, 1000, 1000);
    EXPECT_EQ(vertical->thumbRect(), wxRect(1, 0, 14, minThumb + 200));
    EXPECT_EQ(vertical->hitTest(wxPoint(8, minThumb + 199)), ZoomScrollBar2::kEndHandle);
    EXPECT_EQ(vertical->GetMinSize(), quor::gui::wx::ScaleSizeForDpi(vertical, wxSize(16, 18)));
    EXPECT_EQ(bar->GetMinSize(), quor::gui::wx::ScaleSizeForDpi(bar, wxSize(18, 16)));
}

TEST_F(ZoomScrollBar2Fixture, TrackPressStepsAtOnceThenEveryRepeatUntilReleaseOrLeave)
{
    bar->setValues(250, 100, 1000);
    const int64_t step = 900 * 5 / bar->GetClientSize().x;
    mouse(wxEVT_LEFT_DOWN, wxPoint(5, middleY())); // left of the thumb
    EXPECT_EQ(bar->position(), 250 - step);
    quor::gui::wx::ScrollTimer* timer = bar->scrollTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_EQ(timer->GetInterval(), 100);
    timer->Notify();
    timer->Notify();
    EXPECT_EQ(bar->position(), 250 - 3 * step);
    mouse(wxEVT_LEFT_UP, wxPoint(5, middleY()));
    EXPECT_EQ(bar->scrollTimer(), nullptr);

    // Level with the thumb's start (above it, on the track) counts as after it; leaving the bar stops the repeat.
    const wxRect thumb = bar->thumbRect();
    mouse(wxEVT_LEFT_DOWN, wxPoint(thumb.x, 0));
    EXPECT_EQ(bar->position(), 250 - 2 * step);
    mouse(wxEVT_LEAVE_WINDOW, wxPoint(-1, -1));
    EXPECT_EQ(bar->scrollTimer(), nullptr);

    // The repeat stops moving at the ends.
    mouse(wxEVT_LEFT_DOWN, wxPoint(bar->GetClientSize().x - 1, middleY()));
    for (int i = 0; i < 100; ++i)
        bar->scrollTimer()->Notify();
    EXPECT_EQ(bar->position(), 900);
    mouse(wxEVT_LEFT_UP, wxPoint(0, 0));
}

TEST_F(ZoomScrollBar2Fixture, DraggingThumbAndHandlesMovesTheWindowWithinItsLimits)
{
    const int body = 50 + handle + 10;
    const int endHandle = 50 + minThumb + 100 - 2;
    const struct {
        const char* what;
        int press;
        int dx;
        int64_t minimum, maximum;
        std::vector<std::string> expected;
    } cases[] = {
        {"thumb right", body, 40, -1, -1, {"changed 450,500,1000", "thumb 450,500,1000"}},
        {"thumb past the end", body, 1000, -1, -1, {"changed 500,500,1000", "thumb 500,500,1000"}},
        {"thumb past the start", body, -1000, -1, -1, {"changed 0,500,1000", "thumb 0,500,1000"}},
        // The start handle past the end handle: one unit, ending where the window ended.
        {"start past end", 51, 200, -1, -1, {"changed 749,1,1000", "start 749,1,1000"}},
        // The end handle before the start: one unit, starting where the window started.
        {"end before start", endHandle, -200, -1, -1, {"changed 250,1,1000", "end 250,1,1000"}},
        {"end past total", endHandle, 500, -1, -1, {"changed 250,750,1000", "end 250,750,1000"}},
        // With a maximum the window grows no further while the position follows the pointer.
        {"start outward with a maximum", 51, -40, -1, 600, {"changed 50,600,1000", "start 50,600,1000"}},
        {"end inward with a minimum", endHandle, -80, 200, -1, {"changed 250,200,1000", "end 250,200,1000"}},
    };
    for (const auto& c : cases) {
        bar->setLengthLimits(-1, -1);
        bar->setValues(250, 500, 1000);
        bar->setLengthLimits(c.minimum, c.maximum);
        log.clear();
        drag(wxPoint(c.press, middleY()), c.dx);
        EXPECT_EQ(log, c.expected) << c.what;
    }
}

TEST_F(ZoomScrollBar2Fixture, ABarNoLongerThanTheSmallestThumbIgnoresDragSteps)
{
    bar->SetSize(0, 0, minThumb, 16);
    bar->setValues(0, 500, 1000);
    drag(wxPoint(minThumb / 2, middleY()), 30);
    EXPECT_EQ(values(*bar), Values(0, 500, 1000));
    EXPECT_TRUE(log.empty());
}

TEST_F(ZoomScrollBar2Fixture, DoubleClicksAndSlotsThatDestroyTheBar)
{
    mouse(wxEVT_LEFT_DCLICK, wxPoint(100, middleY()));
    EXPECT_EQ(log, (std::vector<std::string>{"double", "thumb double"}));
    log.clear();
    bar->setValues(250, 100, 1000);
    mouse(wxEVT_LEFT_DCLICK, wxPoint(2, middleY()));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "double");
    EXPECT_LT(bar->position(), 250);
    mouse(wxEVT_LEFT_UP, wxPoint(2, middleY()));

    // A slot may destroy the bar: in a double click, and in a drag step (the zone signal is not emitted then).
    bar->doubleClicked.connect([this](const wxPoint&) {
        delete bar;
        bar = nullptr;
    });
    {
        wxMouseEvent event(wxEVT_LEFT_DCLICK);
        event.SetPosition(wxPoint(100, middleY()));
        event.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(event);
    }
    EXPECT_EQ(bar, nullptr);

    bar = new ZoomScrollBar2(frame, wxHORIZONTAL);
    bar->SetSize(0, 0, minThumb + 200, 16);
    bar->setValues(250, 500, 1000);
    bool zoneSignal = false;
    bar->changed.connect([this](int64_t, int64_t, int64_t) {
        delete bar;
        bar = nullptr;
    });
    bar->thumbDragged.connect([&](int64_t, int64_t, int64_t) { zoneSignal = true; });
    mouse(wxEVT_LEFT_DOWN, wxPoint(100, middleY()));
    ASSERT_TRUE(quor::gui::wx::DragEventHandler::instance().isDragging(bar));
    const wxPoint start = bar->ClientToScreen(wxPoint(100, middleY()));
    bar->onDragMove(DragInfo{start + wxPoint(10, 0), start, wxMOUSE_BTN_LEFT, nullptr});
    EXPECT_EQ(bar, nullptr);
    EXPECT_FALSE(zoneSignal);
    // The destroyed handler's drag has ended quietly.
    EXPECT_FALSE(quor::gui::wx::DragEventHandler::instance().isActive());
}

TEST_F(ZoomScrollBar2Fixture, PaintsTrackThumbAndTheHoveredOrDraggedPart)
{
    for (int theme : {0, 1}) {
        quor::test::ThemeScope scope(theme);
        auto* painted = new ZoomScrollBar2(frame, wxHORIZONTAL);
        painted->SetSize(0, 20, minThumb + 200, 16);
        painted->setValues(250, 500, 1000);
        const quor::gui::wx::ScrollBarColours colours;
        const wxRect body = painted->bodyRect();
        const wxPoint inBody(body.x + body.width / 2, 8);
        const wxPoint inStart(painted->startHandleRect().x + 1, 8);
        auto paint = [&] {
            wxBitmap bitmap(painted->GetClientSize(), 24);
            wxMemoryDC dc(bitmap);
            painted->paintBar(dc);
            dc.SelectObject(wxNullBitmap);
            return bitmap;
        };
        auto event = [&](wxEventType type, const wxPoint& point) {
            wxMouseEvent mouseEvent(type);
            mouseEvent.SetEventObject(painted);
            mouseEvent.SetPosition(point);
            painted->GetEventHandler()->ProcessEvent(mouseEvent);
        };

        // The three states stacked, four times enlarged, for a person to look at.
        const wxSize size = painted->GetClientSize();
        wxImage states(size.x, 3 * size.y);
        auto keep = [&](const wxBitmap& state, int row) { states.Paste(state.ConvertToImage(), 0, row * size.y); };

        // Mouse outside: no part in the hover colour.
        wxBitmap bitmap = paint();
        keep(bitmap, 0);
        EXPECT_EQ(quor::test::pixel(bitmap, 5, 8), colours.background) << theme;
        EXPECT_EQ(quor::test::pixel(bitmap, inBody.x, 2), colours.background) << theme; // inset across
        EXPECT_EQ(quor::test::pixel(bitmap, inBody.x, inBody.y), colours.thumb) << theme;
        EXPECT_EQ(quor::test::pixel(bitmap, inStart.x, 8), colours.thumb) << theme;
        // The separator between handle and body.
        EXPECT_EQ(quor::test::pixel(bitmap, painted->thumbRect().x + handle, 8), colours.background) << theme;

        event(wxEVT_ENTER_WINDOW, inBody);
        event(wxEVT_MOTION, inBody);
        bitmap = paint();
        EXPECT_EQ(quor::test::pixel(bitmap, inBody.x, inBody.y), colours.thumbHover) << theme;
        EXPECT_EQ(quor::test::pixel(bitmap, inStart.x, 8), colours.thumb) << theme;
        keep(bitmap, 1);

        event(wxEVT_LEFT_DOWN, inStart);
        bitmap = paint();
        EXPECT_EQ(quor::test::pixel(bitmap, inStart.x, 8), colours.thumbDragged) << theme;
        EXPECT_EQ(quor::test::pixel(bitmap, inBody.x, inBody.y), colours.thumb) << theme;
        keep(bitmap, 2);
        states.Rescale(4 * states.GetWidth(), 4 * states.GetHeight(), wxIMAGE_QUALITY_NEAREST)
            .SaveFile(std::string("/work/shots/g4-zoombar-") + (theme ? "dark" : "light") + ".png", wxBITMAP_TYPE_PNG);
        quor::gui::wx::DragEventHandler::instance().end(false);
        event(wxEVT_LEAVE_WINDOW, wxPoint(-1, -1));
        bitmap = paint();
        EXPECT_EQ(quor::test::pixel(bitmap, inStart.x, 8), colours.thumb) << theme;
        painted->Destroy();
    }
}

TEST_F(ZoomScrollBar2Fixture, ARealDragOfTheThumbScrollsThroughTheDragMachine)
{
    if (!quor::test::haveGui())
        GTEST_SKIP() << "real input needs the display";
    bar->SetSize(0, 0, minThumb + 200, 30);
    wxUIActionSimulator input;
    const wxPoint press = bar->ClientToScreen(wxPoint(100, 15));
    const wxPoint target = press + wxPoint(40, 0);
    // Test programs running beside this one on the same display may move the pointer too: a drag whose pointer
    // did not stay where it was put is tried again.
    bool undisturbed = false;
    for (int attempt = 0; attempt < 5 && !undisturbed; ++attempt) {
        bar->setValues(250, 500, 1000);
        log.clear();
        input.MouseMove(press);
        quor::test::pumpUntil([&] { return wxGetMousePosition() == press; });
        input.MouseDown();
        ASSERT_TRUE(quor::test::pumpUntil([&] { return quor::gui::wx::DragEventHandler::instance().isDragging(bar); }));
        input.MouseMove(press + wxPoint(20, 0));
        quor::test::pumpFor(30ms);
        input.MouseMove(target);
        quor::test::pumpUntil([&] { return bar->position() != 250 && wxGetMousePosition() == target; });
        undisturbed = wxGetMousePosition() == target;
        input.MouseUp();
        ASSERT_TRUE(quor::test::pumpUntil([] { return !quor::gui::wx::DragEventHandler::instance().isActive(); }));
    }
    ASSERT_TRUE(undisturbed);
    EXPECT_EQ(values(*bar), Values(450, 500, 1000));
    EXPECT_EQ(log.back(), "thumb 450,500,1000");
    EXPECT_FALSE(frame->HasCapture());
}

} // namespace zoombar_test
