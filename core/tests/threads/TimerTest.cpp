#include "core/threads/TimeOfDayClock.h"
#include "core/threads/TimerService.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A tick and a time of day the test sets by hand.
class ManualTicks : public quor::TickSource {
public:
    uint32_t tick = 0;
    uint32_t timeOfDay = 0;
    int tickReads = 0;
    uint32_t tickMs() override
    {
        ++tickReads;
        return tick;
    }
    uint32_t timeOfDayMs() override { return timeOfDay; }
};

constexpr uint32_t hms(int h, int m, int s, int ms = 0)
{
    return uint32_t(((h * 3600 + m * 60 + s) * 1000) + ms);
}

TEST(TimeOfDayClockTest, CountsFromTheSynchronisationAndResynchronisesOnlyWhenTheTickWraps)
{
    ManualTicks ticks;
    quor::TimeOfDayClock clock(ticks);

    // Started one second before midnight: it keeps counting past 86,400,000 instead of wrapping.
    ticks.tick = 5000;
    ticks.timeOfDay = hms(23, 59, 59);
    EXPECT_EQ(clock.start(), 86399000u);
    ticks.tick = 6500;
    ticks.timeOfDay = hms(0, 0, 0, 500); // the wall clock is not read while the tick runs on
    EXPECT_EQ(clock.now(), 86400500u);

    // The tick wraps: the clock takes the wall clock again.
    ticks.tick = 0xFFFFFF00u;
    EXPECT_EQ(clock.now(), 86399000u + (0xFFFFFF00u - 5000u));
    ticks.tick = 0x20;
    ticks.timeOfDay = hms(8, 15, 0);
    EXPECT_EQ(clock.now(), hms(8, 15, 0));
    ticks.tick = 0x20 + 250;
    EXPECT_EQ(clock.now(), hms(8, 15, 0, 250));
}

TEST(TimerServiceTest, ClockKeepsCountingAcrossTheTickWrap)
{
    ManualTicks ticks;
    ticks.tick = 0xFFFFFF00u;
    quor::TimerService service(ticks);
    const int64_t before = service.now();
    ticks.tick = 0x100; // 512 ms later, past the wrap
    EXPECT_EQ(service.now() - before, 512);
    ticks.tick = 0x7FFFFFFFu; // half a wrap later: still forward
    EXPECT_EQ(service.now() - before, int64_t(512) + 0x7FFFFFFF - 0x100);

    // A shot scheduled just before the wrap fires after it.
    ticks.tick = 0xFFFFFFF0u;
    int fired = 0;
    auto shot = service.singleShot(100);
    shot->fired.connect([&] { ++fired; });
    ticks.tick = 0x40; // 80 ms later: not yet due
    service.dispatch();
    EXPECT_EQ(fired, 0);
    ticks.tick = 0x54; // 100 ms after scheduling
    service.dispatch();
    EXPECT_EQ(fired, 1);
}

TEST(TimerServiceTest, DispatchFiresDueShotsInSchedulingOrder)
{
    ManualTicks ticks;
    ticks.tick = 1000;
    quor::TimerService service(ticks);
    std::vector<std::string> order;
    auto a = service.singleShot(100);
    auto b = service.singleShot(100);
    auto c = service.singleShot(50);
    auto d = service.singleShot(300);
    a->fired.connect([&] { order.push_back("a"); });
    b->fired.connect([&] { order.push_back("b"); });
    c->fired.connect([&] { order.push_back("c"); });
    d->fired.connect([&] { order.push_back("d"); });

    ticks.tick = 1100;
    service.dispatch();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
    // Fired shots are held only by their callers now; the toolkit timer waits for the next one.
    EXPECT_EQ(a->refCount(), 1);
    EXPECT_EQ(service.scheduledCount(), 1u);
    EXPECT_TRUE(service.isTimerPending());
    EXPECT_EQ(service.nextDue(), d->due());

    ticks.tick = 1300;
    service.dispatch();
    EXPECT_EQ(order.back(), "d");
    EXPECT_EQ(service.scheduledCount(), 0u);
    EXPECT_FALSE(service.isTimerPending());
}

TEST(TimerServiceTest, EarlierShotRestartsTheToolkitTimerLaterOneDoesNot)
{
    ManualTicks ticks;
    ticks.tick = 0;
    quor::TimerService service(ticks);
    const int64_t start = service.now();
    auto first = service.singleShot(100);
    EXPECT_EQ(service.nextDue(), start + 100);
    auto later = service.singleShot(500);
    EXPECT_EQ(service.nextDue(), start + 100);
    auto earlier = service.singleShot(40);
    EXPECT_EQ(service.nextDue(), start + 40);
    auto same = service.singleShot(40);
    EXPECT_EQ(service.nextDue(), start + 40);
}

TEST(TimerServiceTest, ShotScheduledFromAFiredSlotIsDispatched)
{
    ManualTicks ticks;
    ticks.tick = 0;
    quor::TimerService service(ticks);
    int secondFired = 0;
    quor::RefCountedGuardedPtr<quor::TimerSingleShot> second;
    auto first = service.singleShot(10);
    first->fired.connect([&] {
        second = service.singleShot(20);
        second->fired.connect([&] { ++secondFired; });
    });

    ticks.tick = 10;
    service.dispatch();
    ASSERT_TRUE(second);
    EXPECT_TRUE(service.isTimerPending());
    EXPECT_EQ(service.nextDue(), 30);

    ticks.tick = 30;
    service.dispatch();
    EXPECT_EQ(secondFired, 1);

    // A shot whose caller let go is kept by the service until it fires, then deleted.
    quor::GuardedPtr<quor::TimerSingleShot> watched;
    {
        auto dropped = service.singleShot(5);
        watched = dropped.get();
    }
    EXPECT_TRUE(watched);
    ticks.tick = 35;
    service.dispatch();
    EXPECT_FALSE(watched);
}

TEST(TimerServiceTest, ToolkitTimerDrivesTheSharedService)
{
    if (!quor::test::haveGui())
        GTEST_SKIP() << "the toolkit timer needs the GUI event loop";
    auto& service = quor::TimerService::instance();
    EXPECT_EQ(&service, &quor::TimerService::instance());
    bool fired = false;
    auto shot = service.singleShot(5);
    shot->fired.connect([&] { fired = true; });
    EXPECT_TRUE(quor::test::pumpUntil([&] { return fired; }, 10s));
}

} // namespace
