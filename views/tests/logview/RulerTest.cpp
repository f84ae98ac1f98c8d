// The ruler: pixel and value mapping with one-pixel rounding, marker geometry, placement and hit order, drawing of
// ticks, margins and markers, and drags that hide the pointer, re-centre it on the display and always restore it.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include "gui/tests/support/GuiTestWindows.h"
#include "gui/wx/DragEventHandler.h"
#include "logdata/source/Marker.h"
#include "units/colour/ColourGroup.h"
#include "units/colour/SmartColour.h"
#include "views/logview/Ruler.h"

using zel::AxisValue;
using zel::DistanceRange;
using zel::Ruler;
using zel::RulerBase;
using zel::TimeRange;

namespace {

constexpr int64_t kRulerSecond = 1'000'000'000;
constexpr int64_t kRulerMs = 1'000'000;

// What a ruler did to the pointer, kept apart from the ruler so that it outlives it.
struct RulerPointerLog {
    int hides = 0;
    int restores = 0;
    std::vector<wxPoint> warps;
};

// A pointer on a display 200 pixels high that can be moved.
class FakeRulerPointer : public zel::RulerPointer {
public:
    explicit FakeRulerPointer(std::shared_ptr<RulerPointerLog> log, bool warps = true)
        : m_log(std::move(log)), m_warps(warps)
    {
    }
    void hide(wxWindow&) override { ++m_log->hides; }
    void restore(wxWindow&) override { ++m_log->restores; }
    bool canWarp() const override { return m_warps; }
    void warp(wxWindow&, const wxPoint& point) override { m_log->warps.push_back(point); }
    wxRect displayArea(const wxPoint&) const override { return wxRect(0, 0, 800, 200); }

private:
    std::shared_ptr<RulerPointerLog> m_log;
    bool m_warps;
};

class RulerFixture : public testing::Test {
protected:
    void SetUp() override
    {
        if (!quor::test::haveGui())
            GTEST_SKIP() << "the ruler is a window";
        frame = new wxFrame(nullptr, wxID_ANY, "ruler", wxPoint(40, 40), wxSize(1100, 200));
        // The frame sizes its one child: the ruler sits inside it at its own size.
        auto* holder = new wxPanel(frame);
        ruler = new Ruler(holder);
        // A plotting area 1000 pixels wide between margins of 40 and 10.
        ruler->SetSize(0, 0, 1050, 20);
        ruler->setMargins(40, 10);
    }
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        quor::test::pumpFor(std::chrono::milliseconds(10));
    }

    std::shared_ptr<RulerPointerLog> fakePointer(bool warps = true)
    {
        auto log = std::make_shared<RulerPointerLog>();
        ruler->setPointer(std::make_unique<FakeRulerPointer>(log, warps));
        return log;
    }

    static quor::gui::wx::DragInfo dragAt(const wxPoint& screen, const wxPoint& start)
    {
        quor::gui::wx::DragInfo info;
        info.position = screen;
        info.startPosition = start;
        info.button = 1;
        return info;
    }

    wxFrame* frame = nullptr;
    Ruler* ruler = nullptr;
};

} // namespace

TEST_F(RulerFixture, ValueAtPixelRoundsToOnePixelsPowerOfTen)
{
    ASSERT_EQ(ruler->plotWidth(), 1000);
    // 10 s: 10 ms per pixel; pixel 123 lies at 1.231231 s.
    ruler->setRanges(TimeRange{0, 10 * kRulerSecond}, TimeRange{0, 10 * kRulerSecond});
    EXPECT_EQ(ruler->valueAtPixel(123).time(), 1230 * kRulerMs);
    EXPECT_EQ(ruler->valueAtPixel(999).time(), 10 * kRulerSecond);
    // 7 s: 7 ms per pixel, truncated to whole milliseconds (0.861861 s).
    ruler->setRanges(TimeRange{0, 7 * kRulerSecond}, TimeRange{0, 7 * kRulerSecond});
    EXPECT_EQ(ruler->valueAtPixel(123).time(), 861 * kRulerMs);

    // 1234 m: 1.234 m per pixel, rounded to whole metres (617.6 m).
    ruler->setRanges(DistanceRange{0, 1234}, DistanceRange{0, 1234});
    EXPECT_EQ(ruler->valueAtPixel(500).distance(), 618);
    // Exactly 2 m per column from -2.5 m: halves round away from zero.
    ruler->setRanges(DistanceRange{-2.5, 1995.5}, DistanceRange{-2.5, 1995.5});
    EXPECT_EQ(ruler->valueAtPixel(0).distance(), -3);
    EXPECT_EQ(ruler->valueAtPixel(1).distance(), -1);
    EXPECT_EQ(ruler->valueAtPixel(2).distance(), 2);

    // An empty view maps every pixel to its start, unrounded, and every value to pixel 0.
    ruler->setRanges(TimeRange{0, 0}, TimeRange{1234567, 1234567});
    EXPECT_EQ(ruler->valueAtPixel(700).time(), 1234567);
    EXPECT_EQ(ruler->pixelOfValue(AxisValue::fromTime(99)), 0);
}

TEST_F(RulerFixture, PixelsOfValuesAndMarkers)
{
    ruler->setRanges(TimeRange{0, 20 * kRulerSecond}, TimeRange{0, 999 * kRulerMs});
    EXPECT_EQ(ruler->pixelOfValue(AxisValue::fromTime(500 * kRulerMs)), 500);
    EXPECT_EQ(ruler->pixelOfValue(AxisValue::fromTime(2 * kRulerSecond)), 2000) << "outside the view";
    EXPECT_EQ(ruler->pixelOfMarker(AxisValue::fromTime(500 * kRulerMs)), 540);
    EXPECT_EQ(ruler->pixelOfMarker(AxisValue::fromTime(999 * kRulerMs)), 40 + 999) << "the view end is inside";
    EXPECT_EQ(ruler->pixelOfMarker(AxisValue::fromTime(-1)), -1);
    EXPECT_EQ(ruler->pixelOfMarker(AxisValue::fromTime(kRulerSecond)), 1040);
    // The other kind: distances order after times (right end), times before distances (-1).
    EXPECT_EQ(ruler->pixelOfMarker(AxisValue::fromDistance(0)), 1040);
    ruler->setRanges(DistanceRange{0, 100}, DistanceRange{0, 100});
    EXPECT_EQ(ruler->pixelOfMarker(AxisValue::fromTime(50)), -1);
    // Distances that are not numbers or lie far away (gaps of a distance channel, unbounded views) map to pixels
    // without overflow.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(ruler->pixelOfValue(AxisValue::fromDistance(nan)), 0);
    EXPECT_EQ(ruler->pixelOfMarker(AxisValue::fromDistance(nan)), 1040);
    EXPECT_EQ(ruler->pixelOfValue(AxisValue::fromDistance(1e300)), 1 << 30);
    ruler->setRanges(DistanceRange{-inf, inf}, DistanceRange{-inf, inf});
    EXPECT_EQ(ruler->pixelOfValue(AxisValue::fromDistance(5)), 0);

    // Marker rectangles: always an odd width, standing on the bottom edge.
    struct Case {
        int height;
        int width;
        int markerHeight;
    };
    for (const Case c : {Case{20, 5, 17}, Case{24, 7, 21}, Case{16, 5, 14}}) {
        ruler->SetSize(0, 0, 1050, c.height);
        const wxRect r = ruler->markerRect(100);
        EXPECT_EQ(r, wxRect(100 - c.width / 2, c.height - c.markerHeight, c.width, c.markerHeight)) << c.height;
    }
}

TEST_F(RulerFixture, MarkersShareAColumnByListOrderAndShowTheirRecord)
{
    ruler->SetSize(0, 0, 1050, 24);
    ruler->setRanges(TimeRange{0, 999 * kRulerMs}, TimeRange{0, 999 * kRulerMs});
    // The same ruler without markers, for the pixels that markers leave alone.
    const wxBitmap plain = ruler->renderBitmap();
    int rebuilds = 0;
    // Two markers on column 300 (red first, then blue), one at the view end, one of the other kind, one after the
    // view.
    ruler->setMarkerListProvider([&](RulerBase&, RulerBase::MarkerList& list) {
        ++rebuilds;
        list = {{0, AxisValue::fromTime(300 * kRulerMs), 255, 0, 0, 255},
                {1, AxisValue::fromTime(300 * kRulerMs + 100), 0, 0, 255, 255},
                {2, AxisValue::fromTime(999 * kRulerMs), 0, 160, 0, 255},
                {3, AxisValue::fromDistance(5), 255, 0, 255, 255},
                {4, AxisValue::fromTime(2 * kRulerSecond), 255, 0, 255, 255}};
    });
    ruler->setMarkerRecordProvider([](int64_t index, zel::Marker& marker) {
        marker = zel::Marker(static_cast<uint32_t>(index), index == 1 ? 300 * kRulerMs + 100 : 999 * kRulerMs);
        marker.kind = static_cast<uint8_t>(index + 3);
        marker.name = index == 1 ? L"Pit" : L"";
        marker.comment = index == 1 ? L"box this lap" : L"";
        return true;
    });

    const wxBitmap bitmap = ruler->renderBitmap();
    const wxBitmap again = ruler->renderBitmap();
    EXPECT_EQ(rebuilds, 1) << "the list is rebuilt only when marked";
    const int bottom = 24 - 3;
    const wxColour atShared = quor::test::pixel(bitmap, 340, bottom);
    EXPECT_GT(atShared.Red(), atShared.Blue()) << "the first marker in list order wins the column";
    const wxColour atEnd = quor::test::pixel(bitmap, 40 + 999, bottom);
    EXPECT_GT(atEnd.Green(), atEnd.Red()) << "a marker at the view end is drawn";
    EXPECT_EQ(quor::test::pixel(bitmap, 700, bottom), quor::test::pixel(plain, 700, bottom));
    // The marker of the other kind and the one after the view would stand at the right end: neither is drawn.
    const wxColour rightEnd = quor::test::pixel(bitmap, 1040, bottom);
    EXPECT_GT(rightEnd.Green(), rightEnd.Red()) << "only the green marker's edge, no magenta";

    // Hits scan from the end of the list: the later marker of the shared column.
    const RulerBase::MarkerEntry* hit = ruler->markerAt(wxPoint(341, 10));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->index, 1);
    EXPECT_EQ(ruler->markerAt(wxPoint(700, 10)), nullptr);
    const std::wstring tip = ruler->markerToolTipAt(wxPoint(341, 10)).ToStdWstring();
    EXPECT_NE(tip.find(L"4\n"), std::wstring::npos) << "the type by its number";
    EXPECT_NE(tip.find(L" - Pit\n\nbox this lap"), std::wstring::npos);
    EXPECT_TRUE(ruler->markerToolTipAt(wxPoint(700, 10)).empty());

    ruler->invalidateMarkers();
    ruler->rebuildMarkers();
    EXPECT_EQ(rebuilds, 2);
}

TEST_F(RulerFixture, PaintsMarginsBaselineTicksAndTitle)
{
    ruler->SetSize(0, 0, 1050, 24);
    ruler->setTitle(L"Time");
    ruler->setRanges(TimeRange{0, 60 * kRulerSecond}, TimeRange{0, 60 * kRulerSecond});
    ASSERT_TRUE(ruler->ticks().isLaidOut());
    const wxBitmap bitmap = ruler->renderBitmap();
    bitmap.ConvertToImage().SaveFile("/tmp/a22-debug.png", wxBITMAP_TYPE_PNG);
    const wxColour background = quor::builtinColour(5);
    const wxColour text = quor::builtinColour(8);
    const wxColour middle = quor::gui::wx::blendBuiltinColours(8, 5, 0.5);
    EXPECT_EQ(quor::test::pixel(bitmap, 41, 10), text) << "left margin edge";
    EXPECT_EQ(quor::test::pixel(bitmap, 1040, 10), text) << "right margin edge";
    EXPECT_EQ(quor::test::pixel(bitmap, 1045, 10), background);
    EXPECT_EQ(quor::test::pixel(bitmap, 1045, 23), middle) << "baseline";
    // Labelled major ticks are lines in the text colour over the full height, inside the plotting area only.
    const wxImage image = bitmap.ConvertToImage();
    auto isText = [&](int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) == text;
    };
    int labelledLines = 0;
    for (int x = 0; x < 1050; ++x) {
        bool line = true;
        for (int y = 2; y < 23 && line; ++y)
            line = isText(x, y);
        if (line) {
            EXPECT_GE(x, 40) << x;
            EXPECT_LE(x, 1040) << x;
            ++labelledLines;
        }
    }
    EXPECT_GE(labelledLines, 2);

    // Distances show through the scale: 1000 m shown as 1 + 0.001 × metres keeps its ticks within 1 .. 2.
    ruler->setDistanceScale(0.001, 1);
    ruler->setRanges(DistanceRange{0, 1000}, DistanceRange{0, 1000});
    EXPECT_DOUBLE_EQ(ruler->ticks().min(), 1.0);
    EXPECT_DOUBLE_EQ(ruler->ticks().max(), 2.0);
    // No plotting width: the ticks stay as they were.
    ruler->SetSize(0, 0, 50, 24);
    ruler->setRanges(DistanceRange{0, 5000}, DistanceRange{0, 5000});
    EXPECT_DOUBLE_EQ(ruler->ticks().max(), 2.0);
    ruler->SetSize(0, 0, 1050, 24);

    // Screenshot: the time ruler with two markers, stacked with the drag icon drawn, four times enlarged.
    ruler->setRanges(TimeRange{0, 60 * kRulerSecond}, TimeRange{0, 60 * kRulerSecond});
    ruler->setMarkerListProvider([](RulerBase&, RulerBase::MarkerList& list) {
        list = {{0, AxisValue::fromTime(12 * kRulerSecond), 230, 40, 40, 255},
                {1, AxisValue::fromTime(37 * kRulerSecond), 40, 90, 230, 255}};
    });
    const wxImage still = ruler->renderBitmap().ConvertToImage();
    auto log = fakePointer();
    ruler->onDragStart(dragAt(ruler->ClientToScreen(wxPoint(500, 10)), ruler->ClientToScreen(wxPoint(500, 10))));
    const wxImage dragging = ruler->renderBitmap().ConvertToImage();
    ruler->onDragEnd(true, dragAt(ruler->ClientToScreen(wxPoint(500, 10)), ruler->ClientToScreen(wxPoint(500, 10))));
    wxImage both(still.GetWidth(), 2 * still.GetHeight());
    both.Paste(still, 0, 0);
    both.Paste(dragging, 0, still.GetHeight());
    both.Rescale(both.GetWidth() * 2, both.GetHeight() * 4, wxIMAGE_QUALITY_NEAREST)
        .SaveFile("/work/shots/a22-ruler.png", wxBITMAP_TYPE_PNG);
}

TEST_F(RulerFixture, PaintsOnScreenThroughItsCanvas)
{
    // Other test programs on the display keep their windows away while this one reads the screen.
    quor::test::DisplayInputLock displayLock;
    ASSERT_TRUE(quor::test::showWithPointer(*frame));
    ruler->SetSize(0, 0, 1050, 24);
    ruler->setTitle(L"[m]");
    ruler->setRanges(DistanceRange{0, 2500}, DistanceRange{0, 2500});
    ruler->setMarkerListProvider([](RulerBase&, RulerBase::MarkerList& list) {
        list = {{0, AxisValue::fromDistance(800), 230, 40, 40, 255}};
    });
    ruler->Refresh();
    ruler->Update();
    quor::test::pumpFor(std::chrono::milliseconds(100));
    // Read the window back from the screen.
    wxBitmap shown(1050, 24, 24);
    {
        wxMemoryDC memory(shown);
        wxScreenDC screen;
        const wxPoint origin = ruler->ClientToScreen(wxPoint(0, 0));
        memory.Blit(0, 0, 1050, 24, &screen, origin.x, origin.y);
    }
    shown.ConvertToImage()
        .Rescale(2100, 96, wxIMAGE_QUALITY_NEAREST)
        .SaveFile("/work/shots/a22-ruler-screen.png", wxBITMAP_TYPE_PNG);
    const wxColour text = quor::builtinColour(8);
    EXPECT_EQ(quor::test::pixel(shown, 41, 10), text) << "left margin edge";
    EXPECT_EQ(quor::test::pixel(shown, 1040, 10), text) << "right margin edge";
    const wxColour marker = quor::test::pixel(shown, ruler->pixelOfMarker(AxisValue::fromDistance(800)), 21);
    EXPECT_GT(marker.Red(), marker.Blue()) << "the marker";
}

TEST_F(RulerFixture, DragHidesRecentresAndRestoresThePointer)
{
    auto log = fakePointer();
    ruler->setRanges(TimeRange{0, 10 * kRulerSecond}, TimeRange{0, 10 * kRulerSecond});
    std::vector<std::vector<int>> moves;
    ruler->dragged.connect([&](int dx, int dy, int x, int y) { moves.push_back({dx, dy, x, y}); });

    // The display is 200 high: the drag area is y 10 .. 189, its middle 99.
    const wxPoint start = ruler->ClientToScreen(wxPoint(300, 5));
    ruler->onDragStart(dragAt(start, start));
    EXPECT_TRUE(ruler->isPointerHidden());
    EXPECT_TRUE(ruler->isDragging());
    EXPECT_EQ(log->hides, 1);
    ASSERT_EQ(log->warps.size(), 1u);
    EXPECT_EQ(log->warps[0], wxPoint(start.x, 99));

    // 300 pixels down in steps of 30, each step from where the pointer was put last.
    wxPoint pointer = log->warps[0];
    int sum = 0;
    for (int step = 0; step < 10; ++step) {
        const size_t warpsBefore = log->warps.size();
        pointer += wxPoint(step == 0 ? 4 : 0, 30);
        ruler->onDragMove(dragAt(pointer, start));
        sum += moves.back()[1];
        if (log->warps.size() > warpsBefore)
            pointer = log->warps.back();
    }
    EXPECT_EQ(sum, 300) << "vertical dragging never runs out of screen";
    EXPECT_GT(log->warps.size(), 2u);
    const wxPoint firstClient = ruler->ScreenToClient(wxPoint(start.x + 4, 129));
    EXPECT_EQ(moves.front(), (std::vector<int>{4, 30, firstClient.x - 40, firstClient.y}));
    for (size_t i = 1; i < log->warps.size(); ++i)
        EXPECT_EQ(log->warps[i].y, 99);

    // The release puts the pointer at the current x and the height the drag began at, visible again.
    ruler->onDragEnd(true, dragAt(pointer, start));
    EXPECT_EQ(log->warps.back(), wxPoint(pointer.x, start.y));
    EXPECT_FALSE(ruler->isPointerHidden());
    EXPECT_FALSE(ruler->isDragging());
    EXPECT_EQ(log->restores, 1);
}

TEST_F(RulerFixture, WherePointersCannotMoveTheDragLeavesThemInPlace)
{
    auto log = fakePointer(false);
    ruler->setRanges(TimeRange{0, 10 * kRulerSecond}, TimeRange{0, 10 * kRulerSecond});
    int dySum = 0;
    ruler->dragged.connect([&](int, int dy, int, int) { dySum += dy; });
    const wxPoint start(300, 150);
    ruler->onDragStart(dragAt(start, start));
    EXPECT_TRUE(ruler->isPointerHidden());
    // Far below the drag area: the movement still counts in full, and nothing tries to move the pointer.
    ruler->onDragMove(dragAt(start + wxPoint(0, 120), start));
    ruler->onDragMove(dragAt(start + wxPoint(0, 100), start));
    EXPECT_EQ(dySum, 100);
    ruler->onDragEnd(true, dragAt(start + wxPoint(0, 100), start));
    EXPECT_TRUE(log->warps.empty());
    EXPECT_EQ(log->hides, 1);
    EXPECT_EQ(log->restores, 1);
    EXPECT_FALSE(ruler->isPointerHidden());
}

TEST_F(RulerFixture, PointerComesBackOnLostCaptureAndDestruction)
{
    ASSERT_TRUE(quor::test::showWithPointer(*frame));
    auto log = fakePointer();
    ruler->setRanges(TimeRange{0, 10 * kRulerSecond}, TimeRange{0, 10 * kRulerSecond});
    AxisValue clicked = AxisValue::fromDistance(-1);
    ruler->valueClicked.connect([&](AxisValue& value) { clicked = value; });
    auto& machine = quor::gui::wx::DragEventHandler::instance();

    // A press through the drag machine, which starts the drag at once with the first movement.
    ruler->pressAt(wxPoint(540, 5), ruler->ClientToScreen(wxPoint(540, 5)));
    EXPECT_EQ(clicked, AxisValue::fromTime(5000 * kRulerMs)) << "pixel 500 of 1000 over 10 s (5.005 s), cut to 10 ms";
    ASSERT_TRUE(machine.isDragging(ruler));
    wxWindow* captured = machine.window();
    ASSERT_NE(captured, nullptr);
    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetPosition(captured->ScreenToClient(ruler->ClientToScreen(wxPoint(545, 8))));
    motion.SetEventObject(captured);
    captured->GetEventHandler()->ProcessEvent(motion);
    ASSERT_TRUE(machine.hasStarted());
    EXPECT_TRUE(ruler->isPointerHidden());

    // The capture is lost (another program grabbed the pointer): the drag ends and the pointer comes back.
    wxMouseCaptureLostEvent lost(captured->GetId());
    lost.SetEventObject(captured);
    captured->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(machine.isActive());
    EXPECT_FALSE(ruler->isPointerHidden());
    EXPECT_EQ(log->restores, 1);

    // Destroyed during a drag: the destructor restores the pointer.
    ruler->onDragStart(dragAt(ruler->ClientToScreen(wxPoint(100, 5)), ruler->ClientToScreen(wxPoint(100, 5))));
    EXPECT_EQ(log->hides, 2);
    delete ruler;
    ruler = nullptr;
    EXPECT_EQ(log->restores, 2);
}

TEST_F(RulerFixture, RealDragHundredPixelsDownThroughTheDisplay)
{
    if (!zel::RulerPointer().canWarp())
        GTEST_SKIP() << "the pointer can be moved only under X11";
    quor::test::DisplayInputLock inputLock;
    ASSERT_TRUE(quor::test::showWithPointer(*frame));
    ruler->setRanges(TimeRange{0, 10 * kRulerSecond}, TimeRange{0, 10 * kRulerSecond});
    int dySum = 0;
    int dxSum = 0;
    ruler->dragged.connect([&](int dx, int dy, int, int) {
        dxSum += dx;
        dySum += dy;
    });
    auto& machine = quor::gui::wx::DragEventHandler::instance();
    wxUIActionSimulator input;
    const wxPoint press = ruler->ClientToScreen(wxPoint(400, 10));
    input.MouseMove(press);
    ASSERT_TRUE(quor::test::pumpUntil([&] { return wxGetMousePosition() == press; }));
    input.MouseDown();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return machine.isDragging(ruler); }));
    // The simulator moves the pointer back until it stands where it was sent, which would undo the ruler's own
    // moves: during the drag the pointer moves through the display's own warp, as a real mouse would.
    auto moveTo = [&](const wxPoint& screen) {
        const wxPoint client = ruler->ScreenToClient(screen);
        ruler->WarpPointer(client.x, client.y);
    };
    quor::test::pumpFor(std::chrono::milliseconds(50));
    if (!ruler->isDragging())
        moveTo(press + wxPoint(0, 1));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return ruler->isDragging(); }));
    EXPECT_TRUE(ruler->isPointerHidden());

    // The pointer was moved to the vertical middle of the display, at the press's x.
    const wxRect display = zel::RulerPointer().displayArea(press);
    const wxPoint centre(press.x, (display.GetTop() + 10 + display.GetBottom() - 10) / 2);
    ASSERT_TRUE(quor::test::pumpUntil([&] { return wxGetMousePosition() == centre; }))
        << wxGetMousePosition().x << "," << wxGetMousePosition().y << " " << display.GetBottom();
    quor::test::pumpFor(std::chrono::milliseconds(30));
    dySum = 0;
    for (int step = 1; step <= 10; ++step) {
        moveTo(centre + wxPoint(0, 10 * step));
        quor::test::pumpUntil([&] { return dySum == 10 * step; }, std::chrono::milliseconds(1000));
    }
    EXPECT_EQ(dySum, 100);
    input.MouseUp();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return !machine.isActive(); }));
    EXPECT_FALSE(ruler->isPointerHidden());
    EXPECT_FALSE(ruler->isDragging());
    // Back at the height where the drag began.
    EXPECT_TRUE(quor::test::pumpUntil([&] { return wxGetMousePosition() == wxPoint(centre.x, press.y); }));
}
