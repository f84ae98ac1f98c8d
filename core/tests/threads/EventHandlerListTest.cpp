#include "core/threads/EventHandlerList.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct CursorMoved {
    int position;
};
struct LogLoaded {};

std::vector<std::string> s_calls;

// Subscribes to both event types; what it does on a cursor event is set per test.
class Both : public quor::GuardedObject, public quor::EventHandler<CursorMoved>, public quor::EventHandler<LogLoaded> {
public:
    explicit Both(std::string name) : m_name(std::move(name)) {}
    void handle(const CursorMoved& e) override
    {
        s_calls.push_back(m_name + ":cursor" + std::to_string(e.position));
        if (onCursor)
            onCursor();
    }
    void handle(const LogLoaded&) override { s_calls.push_back(m_name + ":loaded"); }
    std::function<void()> onCursor;

private:
    std::string m_name;
};

// Subscribes to log events only.
class LoadedOnly : public quor::GuardedObject, public quor::EventHandler<LogLoaded> {
public:
    void handle(const LogLoaded&) override { s_calls.push_back("loadedOnly"); }
};

class EventHandlerListTest : public testing::Test {
protected:
    void SetUp() override { s_calls.clear(); }
};

TEST_F(EventHandlerListTest, DeliversInOrderToTheSubscribersOfEachType)
{
    quor::EventHandlerList list;
    Both a("a"), b("b");
    LoadedOnly c;
    list.add(&a);
    list.add(&c);
    list.add(&b);
    list.add(&a); // already there
    EXPECT_EQ(list.size(), 3u);

    list.deliver(CursorMoved{7});
    list.deliver(LogLoaded{});
    EXPECT_EQ(s_calls, (std::vector<std::string>{"a:cursor7", "b:cursor7", "a:loaded", "loadedOnly", "b:loaded"}));

    list.remove(&c);
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(EventHandlerListTest, RemovalAndDeathDuringDeliveryTakeEffectAtOnceAndPurgeAtTheEnd)
{
    quor::EventHandlerList list;
    Both first("first"), second("second");
    auto doomed = std::make_unique<Both>("doomed");
    list.add(&first);
    list.add(&second);
    list.add(doomed.get());

    first.onCursor = [&] {
        list.remove(&second);
        doomed.reset();
        EXPECT_EQ(list.size(), 3u); // nothing is unlinked while the delivery runs
    };
    list.deliver(CursorMoved{1});
    EXPECT_EQ(s_calls, std::vector<std::string>{"first:cursor1"});
    EXPECT_EQ(list.size(), 1u);
    EXPECT_FALSE(list.isDispatching());
}

TEST_F(EventHandlerListTest, NestedDeliveryLeavesTheListToTheOutermost)
{
    std::unique_ptr<Both> lateOwner;
    quor::EventHandlerList list;
    Both outer("outer"), other("other");
    list.add(&outer);
    list.add(&other);

    outer.onCursor = [&] {
        list.remove(&other);
        list.deliver(LogLoaded{}); // nested: must not unlink the node the outer walk stands on
        EXPECT_TRUE(list.isDispatching());
        EXPECT_EQ(list.size(), 2u);
        Both* late = new Both("late"); // added during the delivery: reached by the same walk
        list.add(late);
        lateOwner.reset(late);
    };
    list.deliver(CursorMoved{2});
    EXPECT_EQ(s_calls, (std::vector<std::string>{"outer:cursor2", "outer:loaded", "late:cursor2"}));
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(EventHandlerListTest, ThrowingHandlerStillEndsTheDelivery)
{
    quor::EventHandlerList list;
    Both thrower("thrower"), gone("gone");
    list.add(&thrower);
    list.add(&gone);
    thrower.onCursor = [&] {
        list.remove(&gone);
        throw std::runtime_error("handler failed");
    };
    EXPECT_THROW(list.deliver(CursorMoved{3}), std::runtime_error);
    EXPECT_FALSE(list.isDispatching());
    EXPECT_EQ(list.size(), 1u);
}

} // namespace
