#include "logdata/source/LogDataFuture.h"
#include "logdata/source/LogDataBlock.h"

#include <memory>

#include <gtest/gtest.h>

using zel::LogDataFuture;
using zel::LogDataFuturePtr;
using zel::LogDataRange;
using zel::LogDistanceRange;
using zel::LogTimeRange;

namespace {

// A range request with a time range in and a distance range out.
void fillBlock(zel::LogDataBlock& block)
{
    block.input = LogTimeRange{10, 20};
    block.result = LogDistanceRange{1.5, 2.5};
}

// The log file's side: answers the block's ranges once ready, takes futures back.
class Owner : public quor::GuardedObject, public zel::LogDataFutureOwner {
public:
    bool futureResult(const LogDataFuture& future, LogDataRange& first, LogDataRange& second) override
    {
        if (!future.isReady())
            return false;
        first = future.block() ? future.block()->input : LogDataRange();
        second = future.block() ? future.block()->result : LogDataRange();
        return true;
    }
    void returnFuture(LogDataFuture& future) override
    {
        ++returned;
        future.abandon();
        future.setBlock(nullptr);
    }
    int returned = 0;
};

void start(LogDataFuture& future, zel::LogDataBlock* block, Owner& owner, LogDataFuture::Completion completion = {})
{
    future.reset(block, &owner, quor::GuardedPtr<quor::GuardedObject>(static_cast<quor::GuardedObject*>(&owner)),
                 std::move(completion));
}

} // namespace

TEST(LogDataFuture, ResultOnceReady)
{
    Owner owner;
    zel::LogDataBlock block;
    fillBlock(block);
    LogDataFuture future;
    LogDataRange first, second;
    EXPECT_FALSE(future.result(first, second)); // no owner yet

    start(future, &block, owner);
    EXPECT_FALSE(future.result(first, second));
    EXPECT_EQ(future.setReady(), 0u);
    EXPECT_EQ(future.setReady(), 1u);
    ASSERT_TRUE(future.result(first, second));
    EXPECT_EQ(first, LogDataRange(LogTimeRange{10, 20}));
    EXPECT_EQ(second, LogDataRange(LogDistanceRange{1.5, 2.5}));
}

TEST(LogDataFuture, CompletionAndAbandon)
{
    Owner owner;
    LogDataFuture future;
    int calls = 0;
    LogDataFuture* seen = nullptr;
    start(future, nullptr, owner, [&](LogDataFuture* f) {
        ++calls;
        seen = f;
    });
    future.notifyCompleted();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, &future);

    EXPECT_EQ(future.abandon(), 0u);
    future.notifyCompleted();
    EXPECT_EQ(calls, 1);
}

TEST(LogDataFuture, ResetAnswersThePreviousAbandonedFlag)
{
    Owner owner;
    LogDataFuture future;
    EXPECT_EQ(future.reset(nullptr, &owner, quor::GuardedPtr<quor::GuardedObject>(&owner), {}), 0u);
    future.setReady();
    future.abandon();
    EXPECT_NE(future.reset(nullptr, &owner, quor::GuardedPtr<quor::GuardedObject>(&owner), {}), 0u);
    EXPECT_FALSE(future.isReady());
    EXPECT_FALSE(future.isAbandoned());
    future.notifyCompleted(); // empty completion: nothing to call
}

TEST(LogDataFuture, LastUserHandsTheFutureBack)
{
    Owner owner;
    zel::LogDataBlock block;
    fillBlock(block);
    LogDataFuture future;
    start(future, &block, owner);
    {
        LogDataFuturePtr first = LogDataFuturePtr::adding(&future);
        LogDataFuturePtr second = first;
        EXPECT_EQ(future.users(), 2u);
        first.reset();
        EXPECT_EQ(owner.returned, 0); // another holder remains
        LogDataFuturePtr moved = std::move(second);
        EXPECT_EQ(future.users(), 1u);
    }
    EXPECT_EQ(owner.returned, 1);
    EXPECT_EQ(future.block(), nullptr);
    EXPECT_TRUE(future.isAbandoned());

    future.release(); // unbalanced: nothing happens
    EXPECT_EQ(future.users(), 0u);
    EXPECT_EQ(owner.returned, 1);
}

TEST(LogDataFuture, ClosedOwnerIsNotCalled)
{
    auto owner = std::make_unique<Owner>();
    LogDataFuture future;
    start(future, nullptr, *owner);
    future.setReady();
    LogDataFuturePtr holder = LogDataFuturePtr::adding(&future);
    owner.reset(); // the log file closed
    LogDataRange first, second;
    EXPECT_FALSE(future.result(first, second));
    holder.reset(); // no call into the dead owner
    EXPECT_EQ(future.users(), 0u);

    // A holder outliving the future itself releases nothing.
    LogDataFuturePtr orphan;
    {
        auto shortLived = std::make_unique<LogDataFuture>();
        orphan = LogDataFuturePtr::adding(shortLived.get());
    }
    EXPECT_FALSE(orphan);
}
