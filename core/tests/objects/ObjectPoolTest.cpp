#include "core/objects/ObjectPool.h"

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using quor::CriticalSection;
using quor::ObjectPool;

namespace {

struct Item {
    std::atomic<bool> inUse{false};
    int value = 0;
};

} // namespace

TEST(ObjectPoolTest, GrowsByItsStepAndRefillsToKeep)
{
    CriticalSection lock;
    ObjectPool<Item> pool(64, 64);
    EXPECT_EQ(pool.freeCount(), 0u);
    Item* first = pool.acquire(lock);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pool.freeCount(), 63u);
    EXPECT_EQ(pool.usedCount(), 1u);
    pool.release(first, lock);
    EXPECT_EQ(pool.freeCount(), 64u);
    EXPECT_EQ(pool.usedCount(), 0u);

    struct Row {
        size_t free, keep;
    } rows[] = {{70, 64}, {0, 1}, {3, 3}, {10, 2}, {10, 9}, {5, 0}};
    for (const Row& row : rows) {
        ObjectPool<Item> sized(row.free == 0 ? 1 : row.free, row.keep);
        if (row.free != 0)
            sized.release(sized.acquire(lock), lock);
        ASSERT_EQ(sized.freeCount(), row.free);
        sized.refill();
        EXPECT_EQ(sized.freeCount(), row.keep) << row.free << " -> " << row.keep;
    }
}

TEST(ObjectPoolTest, ObjectsComeBackInTheOrderReturned)
{
    CriticalSection lock;
    ObjectPool<Item> pool(1, 1);
    pool.refill();
    Item* a = pool.acquire(lock);
    Item* b = pool.acquire(lock);
    ASSERT_NE(a, b);
    pool.release(a, lock);
    pool.release(b, lock);
    EXPECT_EQ(pool.acquire(lock), a);
    EXPECT_EQ(pool.acquire(lock), b);

    Item stranger;
    pool.release(&stranger, lock); // not from this pool: nothing happens
    pool.release(nullptr, lock);
    EXPECT_EQ(pool.usedCount(), 2u);
    EXPECT_EQ(pool.freeCount(), 0u);
}

TEST(ObjectPoolTest, HandlesMaximumAndLockedUse)
{
    CriticalSection lock;
    ObjectPool<Item> pool(1, 1, 2);
    {
        auto one = pool.acquireHandle(lock);
        auto two = pool.acquireHandle(lock);
        ASSERT_TRUE(one && two);
        EXPECT_FALSE(pool.acquireHandle(lock)); // the maximum is reached
        EXPECT_EQ(pool.acquire(lock), nullptr);
        auto moved = std::move(one);
        EXPECT_FALSE(one);
        EXPECT_EQ(pool.usedCount(), 2u);
    }
    EXPECT_EQ(pool.usedCount(), 0u);
    EXPECT_EQ(pool.freeCount(), 2u);

    // The owner locks around the calls.
    ObjectPool<int*> queue(64, 64);
    CriticalSection::Lock guard(lock);
    int** slot = queue.acquireLocked();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, nullptr);
    EXPECT_EQ(queue.freeCount(), 63u);
    queue.releaseLocked(slot);
    EXPECT_EQ(queue.freeCount(), 64u);
}

TEST(ObjectPoolTest, FailedBuildLeavesThePoolAsItWas)
{
    CriticalSection lock;
    int built = 0;
    ObjectPool<Item> pool(3, 3, 0, [&built](std::list<Item>& list) {
        if (++built == 3)
            throw std::runtime_error("no memory");
        list.emplace_back();
    });
    EXPECT_THROW(pool.acquire(lock), std::runtime_error);
    EXPECT_EQ(pool.freeCount(), 0u);
    EXPECT_EQ(pool.usedCount(), 0u);
    EXPECT_NE(pool.acquire(lock), nullptr); // builds go on working afterwards
}

TEST(ObjectPoolTest, ThreadsNeverShareAnObject)
{
    CriticalSection lock;
    ObjectPool<Item> pool(1, 1);
    pool.refill();
    std::atomic<int> shared{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < 2000; ++i) {
                Item* item = pool.acquire(lock);
                if (item->inUse.exchange(true))
                    ++shared;
                ++item->value;
                item->inUse.store(false);
                pool.release(item, lock);
            }
        });
    }
    go.store(true);
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(shared.load(), 0);
    EXPECT_EQ(pool.usedCount(), 0u);
    EXPECT_GE(pool.freeCount(), 1u);

    // Two threads acquiring from a pool with one free object both get one.
    ObjectPool<Item> one(1, 1);
    one.refill();
    Item* got[2] = {};
    std::thread a([&] { got[0] = one.acquire(lock); });
    std::thread b([&] { got[1] = one.acquire(lock); });
    a.join();
    b.join();
    ASSERT_TRUE(got[0] && got[1]);
    EXPECT_NE(got[0], got[1]);
    one.release(got[0], lock);
    one.release(got[1], lock);
    EXPECT_EQ(one.freeCount(), 2u);
}
