#include "gui/wx/AutoScroller.h"

#include "core/threads/TickSource.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>

namespace autoscroller_test {

using namespace std::chrono_literals;
using quor::gui::wx::AutoScroller;

class ManualTicks : public quor::TickSource {
public:
    uint32_t tick = 5000;
    uint32_t tickMs() override { return tick; }
    uint32_t timeOfDayMs() override { return 36000000; }
};

// A scrolled window that records the lines it is asked to scroll.
class LinesWindow : public wxScrolledWindow {
public:
    explicit LinesWindow(wxWindow* parent) : wxScrolledWindow(parent, wxID_ANY, wxPoint(0, 0), wxSize(400, 300)) {}
    bool ScrollLines(int lines) override
    {
        scrolled.push_back(lines);
        return true;
    }
    std::vector<int> scrolled;
};

struct Steps {
    std::vector<std::string> log;
    static void record(void* context, const wxPoint* position, int orientation, int direction)
    {
        static_cast<Steps*>(context)->log.push_back((orientation == wxVERTICAL ? "v" : "h") +
                                                    std::to_string(direction) + "@" + std::to_string(position->x) +
                                                    "," + std::to_string(position->y));
    }
};

class AutoScrollerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "auto", wxPoint(40, 40), wxSize(500, 400));
        window = new LinesWindow(frame);
        new wxPanel(frame, wxID_ANY, wxPoint(450, 0), wxSize(10, 10)); // a second child: no filling of the frame
        window->SetClientSize(400, 300);
        frame->Show();
        quor::test::pumpUntil([this] { return frame->IsShownOnScreen(); });
        origin = window->ClientToScreen(wxPoint(0, 0));
        ASSERT_EQ(window->GetClientSize(), wxSize(400, 300));
    }
    void TearDown() override { frame->Destroy(); }

    ManualTicks ticks;
    wxFrame* frame = nullptr;
    LinesWindow* window = nullptr;
    wxPoint origin;
};

TEST_F(AutoScrollerFixture, DirectionsAndIntervalsFollowThePointsPlaceByTheEdges)
{
    const double onLimit = 0.5;
    const double tenInside = 0.45 * std::exp(-5.0) + 0.05; // about 0.053 s
    const struct {
        wxPoint point; // relative to the client origin
        int horizontal, vertical;
        double horizontalInterval, verticalInterval;
    } cases[] = {
        {{200, 150}, 0, 0, onLimit, onLimit}, // the middle: no scrolling
        {{200, 20}, 0, -1, onLimit, onLimit}, // exactly on the top limit
        {{200, 10}, 0, -1, onLimit, tenInside},
        {{200, 279}, 0, 1, onLimit, onLimit}, // the bottom limit: 300 - 1 - 20
        {{200, 278}, 0, 0, onLimit, onLimit}, // one pixel inside: no zone
        {{200, 500}, 0, 1, onLimit, 0.45 * std::exp(-110.5) + 0.05}, // far beyond the edge
        {{10, 150}, -1, 0, tenInside, onLimit},
        {{379, 0}, 1, -1, onLimit, 0.45 * std::exp(-10.0) + 0.05},
    };
    for (const auto& c : cases) {
        AutoScroller scroller(ticks);
        scroller.update(window, origin + c.point);
        EXPECT_EQ(scroller.horizontalDirection(), c.horizontal) << c.point.x << "," << c.point.y;
        EXPECT_EQ(scroller.verticalDirection(), c.vertical) << c.point.x << "," << c.point.y;
        EXPECT_NEAR(scroller.horizontalInterval(), c.horizontalInterval, 1e-12) << c.point.x << "," << c.point.y;
        EXPECT_NEAR(scroller.verticalInterval(), c.verticalInterval, 1e-12) << c.point.x << "," << c.point.y;
        // Running from the first update, even with nothing to scroll, until stopped.
        EXPECT_TRUE(scroller.isRunning());
    }
}

TEST_F(AutoScrollerFixture, EdgesAreMeasuredOnTheScrollTargetAndMeetInTheMiddleOfASmallOne)
{
    // A target 30 pixels high has no room for two 20-pixel zones: both limits are its middle row, 14.
    auto* target = new wxPanel(window, wxID_ANY, wxPoint(0, 100), wxSize(400, 30));
    window->SetTargetWindow(target);
    const wxPoint targetOrigin = target->ClientToScreen(wxPoint(0, 0));
    const struct {
        int y;
        int vertical;
    } cases[] = {{0, -1}, {14, -1}, {15, 1}, {29, 1}, {-50, -1}};
    for (const auto& c : cases) {
        AutoScroller scroller(ticks);
        scroller.update(window, targetOrigin + wxPoint(200, c.y));
        EXPECT_EQ(scroller.verticalDirection(), c.vertical) << c.y;
    }
}

TEST_F(AutoScrollerFixture, WithoutACallbackOnlyVerticalLinesAtTheirInterval)
{
    AutoScroller scroller(ticks);
    scroller.update(window, origin + wxPoint(0, 10)); // 10 pixels into the top zone, and on the left edge
    EXPECT_TRUE(window->scrolled.empty());            // no immediate step without a callback
    ticks.tick += 40;                                 // 0.04 s of 0.053 s
    scroller.onTick();
    EXPECT_TRUE(window->scrolled.empty());
    ticks.tick += 20;
    scroller.onTick();
    EXPECT_EQ(window->scrolled, std::vector<int>{-1});

    scroller.update(window, origin + wxPoint(0, 20)); // on the limit: 0.5 s
    ticks.tick += 400;
    scroller.onTick();
    ticks.tick += 101;
    scroller.onTick();
    ticks.tick += 10;
    scroller.onTick();
    scroller.update(window, origin + wxPoint(200, 299));
    ticks.tick += 60;
    scroller.onTick();
    // The left edge never scrolled anything.
    EXPECT_EQ(window->scrolled, (std::vector<int>{-1, -1, 1}));
}

TEST_F(AutoScrollerFixture, ACallbackStepsAtOnceAndThenOnBothAxes)
{
    Steps steps;
    AutoScroller scroller(ticks);
    scroller.setCallback(&steps, &Steps::record);
    const wxPoint corner = origin + wxPoint(395, 295);
    const std::string at = "@" + std::to_string(corner.x) + "," + std::to_string(corner.y);
    scroller.update(window, corner);
    EXPECT_EQ(steps.log, (std::vector<std::string>{"v1" + at, "h1" + at}));
    // Further updates only change the values.
    scroller.update(window, corner);
    EXPECT_EQ(steps.log.size(), 2u);
    ticks.tick += 60;
    scroller.onTick();
    EXPECT_EQ(steps.log.size(), 4u);
    ticks.tick += 20;
    scroller.onTick();
    EXPECT_EQ(steps.log.size(), 4u);
    EXPECT_TRUE(window->scrolled.empty());
}

TEST_F(AutoScrollerFixture, StopIsHarmlessAndADestroyedWindowIsNotScrolled)
{
    AutoScroller idle(ticks);
    idle.stop();
    idle.stop();
    EXPECT_FALSE(idle.isRunning());

    AutoScroller scroller(ticks);
    scroller.update(window, origin + wxPoint(200, 0));
    scroller.stop();
    EXPECT_FALSE(scroller.isRunning());
    EXPECT_EQ(scroller.verticalDirection(), 0);
    ticks.tick += 1000;
    scroller.onTick();
    EXPECT_TRUE(window->scrolled.empty());

    scroller.update(window, origin + wxPoint(200, 0));
    delete window;
    window = nullptr;
    ticks.tick += 1000;
    scroller.onTick(); // ASan reports a scroll of the dead window
    scroller.stop();
}

TEST_F(AutoScrollerFixture, TheSharedAnimationTimerDrivesTheSteps)
{
    if (!quor::test::haveGui())
        GTEST_SKIP() << "animation ticks are delivered by the GUI event loop";
    {
        AutoScroller scroller(ticks);
        scroller.update(window, origin + wxPoint(200, 0));
        ticks.tick += 1000;
        EXPECT_TRUE(quor::test::pumpUntil([&] { return !window->scrolled.empty(); }));
        scroller.stop();
        const size_t steps = window->scrolled.size();
        ticks.tick += 1000;
        quor::test::pumpFor(100ms);
        EXPECT_EQ(window->scrolled.size(), steps);
    }
    quor::test::pumpFor(20ms);
}

} // namespace autoscroller_test
