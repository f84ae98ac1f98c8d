#include "gui/grid/ZoomScrollBar.h"

#include "gui/tests/support/GuiTestWindows.h"
#include "gui/tests/support/ThemeScope.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/DragEventHandler.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/frame.h>

namespace zoom_scroll_bar_test {

using namespace std::chrono_literals;
using quor::gui::wx::DragEventHandler;
using quor::gui::wx::DragInfo;
using quor::gui::wx::ScrollBarColours;
using quor::gui::wx::ZoomScrollBar;
using quor::gui::wx::ZoomScrollBarTimer;
using quor::test::pixel;

class ZoomScrollBarFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZoomScrollBarTimer::setSharedTimer(nullptr);
        frame = new wxFrame(nullptr, wxID_ANY, "zoom", wxPoint(40, 40), wxSize(400, 200));
        bar = new ZoomScrollBar(frame);
        bar->setOrientation(wxHORIZONTAL);
        // Shown, so that a press can start a drag that captures the mouse.
        ASSERT_TRUE(quor::test::showWithPointer(*frame));
        minThumb = bar->minThumbLength();
        handle = bar->handleLength();
        // 200 pixels of track beyond the smallest thumb.
        bar->SetSize(0, 0, minThumb + 200, 16);
        bar->rangeChanged.connect([this](double zoom, double position) { emitted.push_back({zoom, position}); });
    }
    void TearDown() override
    {
        DragEventHandler::instance().end(true);
        frame->Destroy();
        quor::test::pumpFor(10ms);
        ZoomScrollBarTimer::setSharedTimer(nullptr);
    }

    void mouse(wxEventType type, const wxPoint& point, ZoomScrollBar* target = nullptr)
    {
        target = target ? target : bar;
        wxMouseEvent event(type);
        event.SetEventObject(target);
        event.SetPosition(point);
        target->GetEventHandler()->ProcessEvent(event);
    }
    // Presses on a part (a drag through the machine starts at once) and moves dx pixels along the bar.
    void drag(const wxPoint& press, int dx)
    {
        mouse(wxEVT_LEFT_DOWN, press);
        const wxPoint start = bar->ClientToScreen(press);
        bar->onDragMove(DragInfo{start + wxPoint(dx, 0), start, wxMOUSE_BTN_LEFT, nullptr});
    }
    wxPoint middleOf(const wxRect& rect) const { return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2); }
    wxBitmap painted()
    {
        wxBitmap bitmap(bar->GetClientSize().x, bar->GetClientSize().y, 24);
        wxMemoryDC dc(bitmap);
        bar->paintBar(dc);
        dc.SelectObject(wxNullBitmap);
        return bitmap;
    }

    struct Range {
        double zoom, position;
        bool operator==(const Range&) const = default;
    };
    wxFrame* frame = nullptr;
    ZoomScrollBar* bar = nullptr;
    int minThumb = 0;
    int handle = 0;
    std::vector<Range> emitted;
};

TEST_F(ZoomScrollBarFixture, SettersClampAndEmitOnChange)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Step {
        const char* name;
        void (*apply)(ZoomScrollBar&);
        double zoom, position;
        size_t emissions;
    };
    const Step steps[] = {
        {"zoom 2", [](ZoomScrollBar& b) { b.setZoom(2); }, 1.0, 0.0, 0},
        {"zoom 0", [](ZoomScrollBar& b) { b.setZoom(0); }, ZoomScrollBar::kMinZoom, 0.0, 1},
        {"zoom again", [](ZoomScrollBar& b) { b.setZoom(-3); }, ZoomScrollBar::kMinZoom, 0.0, 1},
        {"zoom 0.5", [](ZoomScrollBar& b) { b.setZoom(0.5); }, 0.5, 0.0, 2},
        {"position -1", [](ZoomScrollBar& b) { b.setPosition(-1); }, 0.5, 0.0, 2},
        {"position 2", [](ZoomScrollBar& b) { b.setPosition(2); }, 0.5, 1.0, 3},
        {"NaN", [](ZoomScrollBar& b) { b.setRange(nan, nan); }, 0.5, 1.0, 3},
        {"NaN zoom", [](ZoomScrollBar& b) { b.setZoom(nan); }, 0.5, 1.0, 3},
        {"range", [](ZoomScrollBar& b) { b.setRange(0.25, 0.75); }, 0.25, 0.75, 4},
        {"same range", [](ZoomScrollBar& b) { b.setRange(0.25, 0.75); }, 0.25, 0.75, 4},
        {"range clamped", [](ZoomScrollBar& b) { b.setRange(5, -5); }, 1.0, 0.0, 5},
    };
    for (const Step& step : steps) {
        step.apply(*bar);
        EXPECT_EQ(bar->zoom(), step.zoom) << step.name;
        EXPECT_EQ(bar->position(), step.position) << step.name;
        EXPECT_EQ(emitted.size(), step.emissions) << step.name;
    }
    EXPECT_EQ(emitted.back(), (Range{1.0, 0.0}));
}

TEST_F(ZoomScrollBarFixture, Geometry)
{
    const int track = minThumb + 200;
    EXPECT_EQ(bar->trackLength(), track);
    // Zoom 1: the thumb fills the track.
    EXPECT_EQ(bar->thumbRect(), wxRect(0, 0, track, 16));
    EXPECT_EQ(bar->freeTrackLength(), 0);

    bar->setRange(0.5, 0.5);
    const int length =
        static_cast<int>(200 * (0.5 - ZoomScrollBar::kMinZoom) / (1 - ZoomScrollBar::kMinZoom)) + minThumb;
    const int start = static_cast<int>(std::floor((track - length) * 0.5 + 0.5));
    const wxRect thumb(start, 0, length, 16);
    EXPECT_EQ(bar->thumbRect(), thumb);
    EXPECT_EQ(bar->freeTrackLength(), track - length);
    EXPECT_EQ(bar->partRect(ZoomScrollBar::kStartHandle), wxRect(start, 0, handle, 16));
    EXPECT_EQ(bar->partRect(ZoomScrollBar::kEndHandle), wxRect(start + length - handle, 0, handle, 16));
    EXPECT_EQ(bar->partRect(ZoomScrollBar::kBody), wxRect(start + handle, 0, length - 2 * handle, 16));
    EXPECT_EQ(bar->partRect(0), wxRect(0, 0, track, 16));

    struct Hit {
        int x;
        ZoomScrollBar::Part part;
    };
    for (const Hit& hit :
         {Hit{start - 1, ZoomScrollBar::kTrack}, Hit{start, ZoomScrollBar::kStartHandle},
          Hit{start + handle - 1, ZoomScrollBar::kStartHandle}, Hit{start + handle, ZoomScrollBar::kBody},
          Hit{start + length - handle - 1, ZoomScrollBar::kBody},
          Hit{start + length - handle, ZoomScrollBar::kEndHandle}, Hit{start + length - 1, ZoomScrollBar::kEndHandle},
          Hit{start + length, ZoomScrollBar::kTrack}})
        EXPECT_EQ(bar->hitTest(wxPoint(hit.x, 8)), hit.part) << hit.x;

    // A bar 3 pixels longer than the smallest thumb has 3 pixels of free track at the smallest zoom.
    bar->SetSize(0, 0, minThumb + 3, 16);
    bar->setZoom(0);
    EXPECT_EQ(bar->freeTrackLength(), 3);
    // Shorter than the smallest thumb: nothing to move.
    bar->SetSize(0, 0, minThumb - 5, 16);
    EXPECT_EQ(bar->freeTrackLength(), 0);
    bar->setPosition(0.5);
    const double before = bar->position();
    bar->scrollBy(5);
    EXPECT_EQ(bar->position(), before);

    // Vertical bars measure along their height.
    bar->setOrientation(wxVERTICAL);
    bar->SetSize(0, 0, 16, minThumb + 100);
    bar->setRange(ZoomScrollBar::kMinZoom, 1);
    EXPECT_EQ(bar->thumbRect(), wxRect(0, 100, 16, minThumb));
}

TEST_F(ZoomScrollBarFixture, FullZoomNeverMoves)
{
    bar->scrollBy(50);
    EXPECT_EQ(bar->position(), 0.0);
    drag(middleOf(bar->partRect(ZoomScrollBar::kBody)), 40);
    EXPECT_EQ(bar->position(), 0.0);
    EXPECT_EQ(bar->zoom(), 1.0);
    // A drag step announces the range even when nothing changed.
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0], (Range{1.0, 0.0}));
}

TEST_F(ZoomScrollBarFixture, Drags)
{
    const int track = minThumb + 200;
    bar->setRange(0.5, 0.5);
    const wxRect thumb = bar->thumbRect();
    emitted.clear();

    // The body keeps its length and moves with the mouse, at most to the end of the track.
    drag(middleOf(bar->partRect(ZoomScrollBar::kBody)), 20);
    EXPECT_DOUBLE_EQ(bar->position(), double(thumb.x + 20) / (track - thumb.width));
    EXPECT_DOUBLE_EQ(bar->zoom(), 0.5);
    EXPECT_EQ(bar->hoverPart(), ZoomScrollBar::kBody);
    EXPECT_TRUE(DragEventHandler::instance().isDragging(bar));
    bar->onDragMove(DragInfo{wxPoint(5000, 0), wxPoint(0, 0), wxMOUSE_BTN_LEFT, nullptr});
    EXPECT_EQ(bar->position(), 1.0);
    EXPECT_EQ(emitted.size(), 2u);
    DragEventHandler::instance().end(false);

    // The end handle: the start stays, the length follows.
    bar->setRange(0.5, 0.5);
    drag(middleOf(bar->partRect(ZoomScrollBar::kEndHandle)), 30);
    const int length = thumb.width + 30;
    const double zoom =
        (length - minThumb) * (1 - ZoomScrollBar::kMinZoom) / (track - minThumb) + ZoomScrollBar::kMinZoom;
    EXPECT_DOUBLE_EQ(bar->zoom(), zoom);
    EXPECT_DOUBLE_EQ(bar->position(), double(thumb.x) / (track - length));
    DragEventHandler::instance().end(false);

    // The start handle dragged past the end handle stops at the smallest thumb, its end where it was.
    bar->setRange(0.5, 0.5);
    drag(middleOf(bar->partRect(ZoomScrollBar::kStartHandle)), 1000);
    EXPECT_DOUBLE_EQ(bar->zoom(), ZoomScrollBar::kMinZoom);
    const int end = thumb.x + thumb.width;
    EXPECT_DOUBLE_EQ(bar->position(), double(end - minThumb) / (track - minThumb));
    EXPECT_EQ(bar->thumbRect().GetRight() + 1, end);
    DragEventHandler::instance().end(false);

    // Dragged out beyond the start: clipped to the track.
    bar->setRange(0.5, 0.5);
    drag(middleOf(bar->partRect(ZoomScrollBar::kStartHandle)), -1000);
    EXPECT_EQ(bar->position(), 0.0);
    EXPECT_DOUBLE_EQ(bar->zoom(),
                     (end - minThumb) * (1 - ZoomScrollBar::kMinZoom) / (track - minThumb) + ZoomScrollBar::kMinZoom);
    DragEventHandler::instance().end(false);
}

TEST_F(ZoomScrollBarFixture, HeldTrackStepsThroughTheSharedTimer)
{
    bar->setRange(0.5, 0.5);
    const double free = bar->freeTrackLength();
    const wxRect thumb = bar->thumbRect();
    EXPECT_EQ(ZoomScrollBarTimer::sharedTimer(), nullptr);

    // A press before the thumb steps back 5 pixels at once and starts the repeat.
    mouse(wxEVT_LEFT_DOWN, wxPoint(thumb.x - 2, 8));
    EXPECT_EQ(bar->step(), -ZoomScrollBar::kTrackStep);
    EXPECT_DOUBLE_EQ(bar->position(), 0.5 - 5 / free);
    ZoomScrollBarTimer* timer = ZoomScrollBarTimer::sharedTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->contains(bar));
    EXPECT_TRUE(timer->isRunning());
    EXPECT_EQ(timer->impl()->GetInterval(), 100);
    EXPECT_FALSE(timer->impl()->IsOneShot());

    // Each tick steps again, whether or not the thumb has passed the mouse, until the track's end.
    timer->tick();
    EXPECT_DOUBLE_EQ(bar->position(), 0.5 - 10 / free);
    for (int i = 0; i < 100; ++i)
        timer->tick();
    EXPECT_EQ(bar->position(), 0.0);
    const size_t emissions = emitted.size();
    timer->tick();
    EXPECT_EQ(emitted.size(), emissions);

    // Releasing the button ends it, and the timer stops with its last bar.
    mouse(wxEVT_LEFT_UP, wxPoint(thumb.x - 2, 8));
    EXPECT_FALSE(timer->contains(bar));
    EXPECT_FALSE(timer->isRunning());
    EXPECT_EQ(ZoomScrollBarTimer::sharedTimer(), timer);

    // A press after the thumb steps forward; leaving the bar ends it.
    mouse(wxEVT_LEFT_DOWN, wxPoint(bar->thumbRect().GetRight() + 3, 8));
    EXPECT_EQ(bar->step(), ZoomScrollBar::kTrackStep);
    EXPECT_DOUBLE_EQ(bar->position(), 5 / free);
    EXPECT_TRUE(timer->isRunning());
    mouse(wxEVT_LEAVE_WINDOW, wxPoint(-1, 8));
    EXPECT_FALSE(timer->isRunning());
    EXPECT_FALSE(bar->isMouseInside());
}

TEST_F(ZoomScrollBarFixture, OneTimerServesEveryBar)
{
    auto* other = new ZoomScrollBar(frame);
    other->setOrientation(wxHORIZONTAL);
    other->SetSize(0, 40, minThumb + 100, 16);
    other->setRange(0.5, 0.5);
    bar->setRange(0.5, 0.5);

    mouse(wxEVT_LEFT_DOWN, wxPoint(2, 8));
    mouse(wxEVT_LEFT_DOWN, wxPoint(other->thumbRect().GetRight() + 2, 8), other);
    ZoomScrollBarTimer* timer = ZoomScrollBarTimer::sharedTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->barCount(), 2u);
    const double barBefore = bar->position();
    const double otherBefore = other->position();
    timer->tick();
    EXPECT_LT(bar->position(), barBefore);
    EXPECT_GT(other->position(), otherBefore);

    // A bar destroyed while listed leaves the list; the other goes on.
    other->Destroy();
    EXPECT_FALSE(timer->contains(other));
    timer->tick();
    EXPECT_EQ(timer->barCount(), 1u);
    EXPECT_TRUE(timer->isRunning());

    // The real 100 ms timer steps a listed bar without further input (crossing events of the display, which end
    // a held press, are let through first).
    quor::test::pumpFor(50ms);
    bar->setPosition(0.9);
    timer->add(bar);
    const double start = bar->position();
    const double twoSteps = 2 * 5 / double(bar->freeTrackLength());
    EXPECT_TRUE(quor::test::pumpUntil([&] { return bar->position() <= start - twoSteps + 1e-12; }, 3000ms));
    mouse(wxEVT_LEFT_UP, wxPoint(2, 8));
    EXPECT_FALSE(timer->isRunning());
}

TEST_F(ZoomScrollBarFixture, DoubleClicks)
{
    bar->setRange(0.5, 0.5);
    std::vector<std::string> log;
    bar->doubleClicked.connect([&](wxPoint&) { log.push_back("double"); });
    bar->thumbDoubleClicked.connect([&](wxPoint&) { log.push_back("thumb"); });

    mouse(wxEVT_LEFT_DCLICK, middleOf(bar->partRect(ZoomScrollBar::kBody)));
    EXPECT_EQ(log, (std::vector<std::string>{"double", "thumb"}));
    log.clear();
    mouse(wxEVT_LEFT_DCLICK, middleOf(bar->partRect(ZoomScrollBar::kStartHandle)));
    EXPECT_EQ(log, (std::vector<std::string>{"double"}));
    log.clear();
    // On the track it steps like a press.
    const double before = bar->position();
    mouse(wxEVT_LEFT_DCLICK, wxPoint(1, 8));
    EXPECT_EQ(log, (std::vector<std::string>{"double"}));
    EXPECT_LT(bar->position(), before);
    ASSERT_NE(ZoomScrollBarTimer::sharedTimer(), nullptr);
    EXPECT_TRUE(ZoomScrollBarTimer::sharedTimer()->contains(bar));
}

TEST_F(ZoomScrollBarFixture, PaintsPartsInTheirStateColours)
{
    const ScrollBarColours colours;
    bar->setRange(0.5, 0.5);
    const wxRect thumb = bar->thumbRect();
    const int inset = quor::gui::wx::ScaleForDpi(bar, ZoomScrollBar::kPartInset);
    const wxPoint body = middleOf(bar->partRect(ZoomScrollBar::kBody));
    const wxPoint startHandle = middleOf(bar->partRect(ZoomScrollBar::kStartHandle));

    // The bar filled the frame under the pointer before the fixture sized it: the pointer is elsewhere now.
    mouse(wxEVT_LEAVE_WINDOW, wxPoint(-1, -1));
    mouse(wxEVT_MOTION, wxPoint(2, 8));
    wxBitmap shown = painted();
    EXPECT_EQ(pixel(shown, 2, 8), colours.background);
    EXPECT_EQ(pixel(shown, body.x, body.y), colours.thumb);
    EXPECT_EQ(pixel(shown, startHandle.x, startHandle.y), colours.thumb);
    // Inset across the bar; separators in the track colour at the handles' inner edges.
    EXPECT_EQ(pixel(shown, body.x, inset - 1), colours.background);
    EXPECT_EQ(pixel(shown, body.x, inset), colours.thumb);
    EXPECT_EQ(pixel(shown, thumb.x + handle, 8), colours.background);
    EXPECT_EQ(pixel(shown, thumb.x + thumb.width - handle - 1, 8), colours.background);

    // Hovered with the mouse inside, then dragged.
    mouse(wxEVT_ENTER_WINDOW, body);
    mouse(wxEVT_MOTION, body);
    EXPECT_EQ(bar->hoverPart(), ZoomScrollBar::kBody);
    shown = painted();
    EXPECT_EQ(pixel(shown, body.x, body.y), colours.thumbHover);
    EXPECT_EQ(pixel(shown, startHandle.x, startHandle.y), colours.thumb);
    drag(startHandle, 0);
    shown = painted();
    EXPECT_EQ(pixel(shown, startHandle.x, startHandle.y), colours.thumbDragged);
    EXPECT_EQ(pixel(shown, body.x, body.y), colours.thumb);
    DragEventHandler::instance().end(false);

    // The canvas shows what the draw routine paints: the handle is still under the mouse.
    wxBitmap target(bar->GetClientSize().x, bar->GetClientSize().y, 24);
    {
        wxMemoryDC dc(target);
        bar->canvas().paint(dc, false);
    }
    EXPECT_EQ(pixel(target, 2, 8), colours.background);
    EXPECT_EQ(pixel(target, startHandle.x, startHandle.y), colours.thumbHover);
    EXPECT_EQ(pixel(target, body.x, body.y), colours.thumb);

    // A bar made in the dark theme takes the dark set.
    quor::test::ThemeScope dark(1);
    auto* darkBar = new ZoomScrollBar(frame);
    EXPECT_EQ(darkBar->colours().background, wxColour(62, 62, 66));
    EXPECT_EQ(darkBar->colours().thumb, wxColour(104, 104, 104));
}

} // namespace zoom_scroll_bar_test
