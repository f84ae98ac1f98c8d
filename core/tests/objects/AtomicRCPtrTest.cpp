#include "core/objects/AtomicRCPtr.h"
#include "core/objects/RCObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_alive{0};

struct Snapshot : quor::RCObject {
    explicit Snapshot(int v) : value(v), check(v * 3) { ++g_alive; }
    ~Snapshot() override { --g_alive; }
    int value;
    int check;
};

TEST(AtomicRCPtrTest, OldSnapshotSurvivesPublication)
{
    {
        quor::AtomicRCPtr<Snapshot> current(quor::RCPtr<Snapshot>(new Snapshot(1)));
        quor::RCPtr<Snapshot> before = current.load();
        quor::RCPtr<Snapshot> previous = current.exchange(quor::RCPtr<Snapshot>(new Snapshot(2)));
        EXPECT_EQ(previous.get(), before.get());
        previous.reset();
        EXPECT_EQ(before->value, 1);
        EXPECT_EQ(current.load()->value, 2);
        EXPECT_EQ(g_alive.load(), 2);
        before.reset();
        EXPECT_EQ(g_alive.load(), 1);
    }
    EXPECT_EQ(g_alive.load(), 0);
}

// Readers keep taking snapshots while a writer replaces the object; every snapshot must be a whole, live object
// (the sanitizers catch a reader that counts an object whose last reference is being dropped).
TEST(AtomicRCPtrTest, ReadersNeverSeeAFreedObject)
{
    {
        quor::AtomicRCPtr<Snapshot> current(quor::RCPtr<Snapshot>(new Snapshot(0)));
        std::atomic<bool> stop{false};
        std::atomic<int> bad{0};
        std::vector<std::thread> readers;
        for (int r = 0; r < 3; ++r)
            readers.emplace_back([&] {
                while (!stop.load(std::memory_order_relaxed)) {
                    quor::RCPtr<Snapshot> s = current.load();
                    if (!s || s->check != s->value * 3)
                        ++bad;
                }
            });
        for (int i = 1; i <= 20000; ++i)
            current.store(quor::RCPtr<Snapshot>(new Snapshot(i)));
        stop = true;
        for (auto& t : readers)
            t.join();
        EXPECT_EQ(bad.load(), 0);
        EXPECT_EQ(current.load()->value, 20000);
    }
    EXPECT_EQ(g_alive.load(), 0);
}

} // namespace
