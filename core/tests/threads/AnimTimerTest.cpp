#include "core/threads/AnimTimer.h"
#include "core/threads/AnimTimerThread.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace animtimer_test {

using namespace std::chrono_literals;
using quor::gui::wx::AnimTimerThread;

// Waits for a worker thread without pumping the toolkit's events, so that posted ticks stay unhandled.
bool waitWithoutPumping(const std::function<bool()>& pred, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(AnimTimer, DefaultRateIsClampedAndZeroIgnored)
{
    const int saved = quor::gui::wx::AnimTimer::defaultRate();
    const struct {
        int rate;
        int expected;
    } cases[] = {{30, 30}, {0, 30}, {5000, 1000}, {1000, 1000}, {1001, 1000}, {24, 24}};
    for (const auto& c : cases) {
        quor::gui::wx::AnimTimer::setDefaultRate(c.rate);
        EXPECT_EQ(quor::gui::wx::AnimTimer::defaultRate(), c.expected) << "rate " << c.rate;
    }
    quor::gui::wx::AnimTimer::setDefaultRate(saved);
}

TEST(AnimTimer, SharedInstancesTickOnTheGuiThreadWhileHeld)
{
    using quor::gui::wx::AnimTimer;
    quor::GuardedPtr<AnimTimer> watched;
    {
        auto timer = AnimTimer::instance();
        auto again = AnimTimer::instance();
        ASSERT_TRUE(timer);
        EXPECT_EQ(timer.get(), again.get());
        EXPECT_EQ(timer->effectiveRate(), AnimTimer::defaultRate());
        auto fast = AnimTimer::fixedRateInstance();
        EXPECT_NE(fast.get(), timer.get());
        EXPECT_EQ(fast->effectiveRate(), 60);

        const std::thread::id gui = std::this_thread::get_id();
        int ticks = 0;
        bool onGui = true;
        timer->connect([&] {
            ++ticks;
            onGui = onGui && std::this_thread::get_id() == gui;
        });
        EXPECT_TRUE(quor::test::pumpUntil([&] { return ticks >= 3; }, 10s));
        EXPECT_TRUE(onGui);
        watched = timer.get();
    }
    // The last holder let go: the timer and its thread are gone, and the next call makes a new one.
    EXPECT_FALSE(watched);
    auto fresh = AnimTimer::instance();
    EXPECT_TRUE(fresh);
    AnimTimer::shutdownAll();
    quor::test::pumpFor(20ms); // ticks still queued find their signal gone
}

TEST(AnimTimerThread, IntervalsAreStoredAsRelativeTimesAndGiveTheWorkersSleep)
{
    AnimTimerThread thread;
    // Never set: 20 ms.
    EXPECT_EQ(thread.interval(), 200000);
    EXPECT_EQ(AnimTimerThread::sleepMillisFor(thread.interval()), 20);

    const struct {
        int64_t micros;
        int64_t stored; // 100 ns units
        int64_t sleepMs;
    } cases[] = {
        {41000, -410000, 41}, // the default 24 frames per second
        {0, 0, 1},            // as fast as the GUI takes the ticks
        {-5000, -50000, 5},   // already negative: stored as it is
        {500, -5000, 1},      // below 1 ms
        {1000, -10000, 1},
        {999999, -9999990, 999},
    };
    for (const auto& c : cases) {
        thread.setIntervalMicros(c.micros);
        EXPECT_EQ(thread.interval(), c.stored) << c.micros;
        EXPECT_EQ(AnimTimerThread::sleepMillisFor(thread.interval()), c.sleepMs) << c.micros;
    }
    thread.setInterval(41);
    EXPECT_EQ(thread.interval(), -410000);
}

TEST(AnimTimerThread, ANewIntervalEndsTheWaitForTheGuiAtOnce)
{
    if (!quor::test::haveGui())
        GTEST_SKIP() << "ticks are posted to the GUI thread";
    {
        AnimTimerThread thread;
        thread.setInterval(1);
        thread.start();
        // The tick is posted, and this thread (the GUI thread) does not run it: the worker waits for it.
        ASSERT_TRUE(waitWithoutPumping([&] { return thread.postedTicks() == 1; }, 5s));
        // A new interval releases the worker long before the 10 s limit of its wait.
        thread.setIntervalMicros(2000);
        EXPECT_TRUE(waitWithoutPumping([&] { return thread.postedTicks() >= 2; }, 3s));
    }
    // The queued ticks find their signal gone.
    quor::test::pumpFor(20ms);
}

TEST(AnimTimerThread, TicksCallTheCallbackOnTheGuiThreadWhichMayDestroyTheThread)
{
    if (!quor::test::haveGui())
        GTEST_SKIP() << "ticks are posted to the GUI thread";
    struct Owner {
        AnimTimerThread* thread;
        int calls = 0;
        bool onGui = true;
        std::thread::id gui = std::this_thread::get_id();
    } owner{new AnimTimerThread};
    owner.thread->setCallback(&owner, [](void* context) {
        auto* o = static_cast<Owner*>(context);
        o->onGui = o->onGui && std::this_thread::get_id() == o->gui;
        if (++o->calls == 3) {
            // The destructor's wake releases the worker, which is waiting for this very tick.
            delete o->thread;
            o->thread = nullptr;
        }
    });
    owner.thread->setInterval(1);
    owner.thread->start();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return owner.thread == nullptr; }, 10s));
    quor::test::pumpFor(20ms);
    EXPECT_EQ(owner.calls, 3);
    EXPECT_TRUE(owner.onGui);
}

} // namespace animtimer_test
