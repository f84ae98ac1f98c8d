#include "core/threads/CriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

using quor::CriticalSection;

TEST(CriticalSectionTest, NestedEntriesRecordOwnerAndDepth)
{
    CriticalSection section;
    EXPECT_EQ(section.ownerThread(), 0u);
    EXPECT_EQ(section.depth(), 0);
    const uint32_t self = CriticalSection::currentThreadId();
    EXPECT_NE(self, 0u);
    {
        CriticalSection::Lock a(section);
        {
            CriticalSection::Lock b(section);
            {
                CriticalSection::Lock c(section);
                EXPECT_EQ(section.ownerThread(), self);
                EXPECT_EQ(section.depth(), 3);
                EXPECT_TRUE(section.isHeldByCurrentThread());
            }
            EXPECT_EQ(section.depth(), 2);
            EXPECT_EQ(section.ownerThread(), self);
        }
        EXPECT_EQ(section.depth(), 1);
    }
    EXPECT_EQ(section.ownerThread(), 0u);
    EXPECT_EQ(section.depth(), 0);
    EXPECT_FALSE(section.isHeldByCurrentThread());
}

TEST(CriticalSectionTest, AnotherThreadEntersOnlyAfterTheLastLeave)
{
    CriticalSection section;
    std::atomic<bool> started{false};
    std::atomic<bool> entered{false};
    uint32_t ownerSeen = 0;
    int32_t depthSeen = 0;
    uint32_t otherId = 0;

    std::optional<CriticalSection::Lock> first(section);
    std::optional<CriticalSection::Lock> second(section);
    std::optional<CriticalSection::Lock> third(section);
    std::thread other([&] {
        otherId = CriticalSection::currentThreadId();
        started = true;
        CriticalSection::Lock lock(section);
        entered = true;
        ownerSeen = section.ownerThread();
        depthSeen = section.depth();
    });
    while (!started)
        std::this_thread::yield();
    // Give the other thread a chance to reach the section; it must still be waiting after two of three leaves.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    third.reset();
    second.reset();
    EXPECT_FALSE(entered);
    EXPECT_EQ(section.depth(), 1);
    first.reset();
    other.join();
    EXPECT_TRUE(entered);
    EXPECT_EQ(ownerSeen, otherId);
    EXPECT_NE(otherId, CriticalSection::currentThreadId());
    EXPECT_EQ(depthSeen, 1);
    EXPECT_EQ(section.ownerThread(), 0u);
    EXPECT_EQ(section.depth(), 0);
}

TEST(CriticalSectionTest, LockIsLeftWhenAnExceptionPasses)
{
    CriticalSection section;
    try {
        CriticalSection::Lock lock(section);
        throw std::runtime_error("fail");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(section.depth(), 0);
    std::thread other([&] { CriticalSection::Lock lock(section); });
    other.join();
}

} // namespace
