#include "core/threads/RwMutex.h"
#include "core/threads/CriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using quor::RwMutex;

std::string hex8(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

TEST(RwMutexTest, RecursiveLockingThrowsAndLeavesTheLockUnchanged)
{
    enum Kind { Read, Write };
    const struct {
        Kind held;
        Kind again;
    } cases[] = {{Read, Read}, {Read, Write}, {Write, Read}, {Write, Write}};

    const uint32_t self = quor::CriticalSection::currentThreadId();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "held " << c.held << ", again " << c.again);
        RwMutex mutex;
        c.held == Read ? mutex.lockRead() : mutex.lockWrite();
        try {
            c.again == Read ? mutex.lockRead() : mutex.lockWrite();
            ADD_FAILURE() << "no exception";
        } catch (const quor::RwMutexRecursiveLockException& e) {
            EXPECT_EQ(e.threadId(), self);
            EXPECT_EQ(e.message(), quor::String(L"Recursive lock of RwMutex in thread 0x") + hex8(self));
        }
        EXPECT_EQ(mutex.writers().depth(), c.held == Write ? 1 : 0);
        c.held == Read ? mutex.unlockRead() : mutex.unlockWrite();

        // Fully released: another thread gets the write lock (all 32 counts).
        std::thread([&] { RwMutex::WriteGuard guard(mutex); }).join();
        // And this thread may lock again.
        RwMutex::WriteGuard guard(mutex);
    }
}

TEST(RwMutexTest, UpgradedReadLockReleasesAsWriter)
{
    RwMutex mutex;
    const uint32_t self = quor::CriticalSection::currentThreadId();
    {
        RwMutex::Guard guard(mutex, RwMutex::Guard::Mode::Read);
        EXPECT_EQ(mutex.writers().ownerThread(), 0u);
        guard.upgrade();
        EXPECT_EQ(guard.mode(), RwMutex::Guard::Mode::Write);
        EXPECT_EQ(mutex.writers().ownerThread(), self);
        EXPECT_EQ(mutex.writers().depth(), 1);
        // Upgrading the write lock again would wait for its own counts: reported as recursion instead.
        EXPECT_THROW(mutex.upgradeToWrite(), quor::RwMutexRecursiveLockException);
    }
    EXPECT_EQ(mutex.writers().ownerThread(), 0u);
    EXPECT_EQ(mutex.writers().depth(), 0);

    // All 32 counts came back: 32 readers fit at once again.
    std::vector<std::thread> readers;
    std::atomic<int> inside{0};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    for (int i = 0; i < RwMutex::maxReaders; ++i)
        readers.emplace_back([&] {
            RwMutex::ReadGuard guard(mutex);
            ++inside;
            released.wait();
        });
    while (inside < RwMutex::maxReaders)
        std::this_thread::yield();
    release.set_value();
    for (auto& reader : readers)
        reader.join();

    EXPECT_THROW(mutex.upgradeToWrite(), quor::InternalException); // no read lock to upgrade
}

// Runs `locker` on a thread and tells whether it got through while the test still holds its locks.
struct Contender {
    std::atomic<bool> entered{false};
    std::thread thread;

    template <class F>
    explicit Contender(F locker)
        : thread([this, locker] {
              locker();
              entered = true;
          })
    {
    }
    void join() { thread.join(); }
};

TEST(RwMutexTest, ThirtyThirdReaderAndWritersWaitForTheHolders)
{
    RwMutex mutex;
    std::vector<std::thread> readers;
    std::atomic<int> inside{0};
    std::promise<void> releaseFirst, releaseRest;
    std::shared_future<void> firstReleased = releaseFirst.get_future().share();
    std::shared_future<void> restReleased = releaseRest.get_future().share();
    for (int i = 0; i < RwMutex::maxReaders; ++i)
        readers.emplace_back([&, i] {
            RwMutex::ReadGuard guard(mutex);
            ++inside;
            (i == 0 ? firstReleased : restReleased).wait();
        });
    while (inside < RwMutex::maxReaders)
        std::this_thread::yield();

    Contender extraReader([&] {
        mutex.lockRead();
        mutex.unlockRead();
    });
    std::this_thread::sleep_for(20ms); // gives a faulty lock the chance to let it through; never fails a sound one
    EXPECT_FALSE(extraReader.entered);
    releaseFirst.set_value();
    extraReader.join();
    EXPECT_TRUE(extraReader.entered);

    Contender writer([&] { RwMutex::WriteGuard guard(mutex); });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(writer.entered);
    releaseRest.set_value();
    writer.join();
    EXPECT_TRUE(writer.entered);
    for (auto& reader : readers)
        reader.join();
}

TEST(RwMutexTest, WritersAreExclusiveUnderLoad)
{
    RwMutex mutex;
    int value = 0; // written only under the write lock
    std::atomic<int> writersInside{0};
    std::atomic<int> readersInside{0};
    std::atomic<bool> violated{false};
    constexpr int threads = 8;
    constexpr int rounds = 1500;

    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < rounds; ++i) {
                if ((i + t) % 4 == 0) {
                    RwMutex::WriteGuard guard(mutex);
                    if (++writersInside != 1 || readersInside != 0)
                        violated = true;
                    ++value;
                    --writersInside;
                } else if ((i + t) % 4 == 1) {
                    RwMutex::Guard guard(mutex, RwMutex::Guard::Mode::Read);
                    guard.upgrade();
                    if (++writersInside != 1 || readersInside != 0)
                        violated = true;
                    ++value;
                    --writersInside;
                } else {
                    RwMutex::ReadGuard guard(mutex);
                    ++readersInside;
                    if (writersInside != 0)
                        violated = true;
                    --readersInside;
                }
            }
        });
    for (auto& worker : workers)
        worker.join();
    EXPECT_FALSE(violated);
    EXPECT_EQ(value, threads * rounds / 2);
}

} // namespace
