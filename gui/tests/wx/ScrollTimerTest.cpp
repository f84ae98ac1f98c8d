#include "gui/wx/ScrollTimer.h"

#include "tools/testmain/GuiTestApp.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include <wx/frame.h>
#include <wx/panel.h>

namespace scrolltimer_test {

using quor::gui::wx::ScrollTimer;

size_t reportedCount()
{
    quor::test::GuiTestApp* app = quor::test::guiTestApp();
    return app ? app->reportedExceptions.size() : 0;
}

TEST(ScrollTimer, EveryTickRunsThePressAgainWhileTheBarExists)
{
    wxFrame frame(nullptr, wxID_ANY, "repeat");
    auto* bar = new wxPanel(&frame);
    std::vector<wxPoint> clicks;
    ScrollTimer timer(ScrollTimer::pressRepeat(
        bar, [&](const wxPoint& point) { clicks.push_back(point); }, wxPoint(7, 3)));
    timer.Start(ScrollTimer::kRepeatMs);
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_FALSE(timer.IsOneShot());
    EXPECT_EQ(timer.GetInterval(), 100);

    timer.Notify();
    timer.Notify();
    EXPECT_EQ(clicks, (std::vector<wxPoint>{wxPoint(7, 3), wxPoint(7, 3)}));

    // The bar is destroyed while its repeat timer lives on: later ticks do nothing.
    delete bar;
    timer.Notify();
    EXPECT_EQ(clicks.size(), 2u);
}

TEST(ScrollTimer, AFailingTickStopsTheTimerAndReportsInsteadOfThrowing)
{
    ScrollTimer empty{std::function<void()>()};
    ScrollTimer throwing([] { throw std::runtime_error("repeat failed"); });
    for (ScrollTimer* timer : {&empty, &throwing}) {
        const size_t reported = reportedCount();
        timer->Start(ScrollTimer::kRepeatMs);
        EXPECT_NO_THROW(timer->Notify());
        EXPECT_FALSE(timer->IsRunning());
        if (quor::test::guiTestApp()) {
            EXPECT_EQ(reportedCount(), reported + 1);
        }
    }
}

TEST(ScrollTimer, ATimerMayBeDeletedByItsOwnTick)
{
    if (!quor::test::haveGui())
        GTEST_SKIP() << "the toolkit's timer needs the GUI event loop";
    // The owner of a repeat (a bar) destroyed by a slot its step emitted deletes the running timer.
    bool deleted = false;
    ScrollTimer* timer = nullptr;
    timer = new ScrollTimer([&] {
        delete timer;
        deleted = true;
    });
    timer->Start(1);
    EXPECT_TRUE(quor::test::pumpUntil([&] { return deleted; }));
    quor::test::pumpFor(std::chrono::milliseconds(20));
}

} // namespace scrolltimer_test
