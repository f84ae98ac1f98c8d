#include "core/objects/Signal.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quor {
namespace {

using Log = std::vector<std::string>;

struct Receiver : GuardedObject {
    Receiver(Log& log, std::string name) : log(log), name(std::move(name)) {}
    void onBoth(int a, const std::string& b) { log.push_back(name + ":" + std::to_string(a) + b); }
    void onFirst(int a) { log.push_back(name + ":" + std::to_string(a)); }
    void onNone() { log.push_back(name); }
    void onConst(int a) const { log.push_back(name + " const " + std::to_string(a)); }
    Log& log;
    std::string name;
};

// Counts copies, so the test can see that every slot gets its own copy of a by-value argument.
struct Payload {
    Payload() = default;
    Payload(const Payload& other) : value(other.value) { ++copies; }
    Payload(Payload&& other) noexcept : value(other.value) {}
    int value = 0;
    static inline int copies = 0;
};

TEST(Signal, CallsLiveSlotsInConnectionOrderWithTheirArity)
{
    Log log;
    Signal<int, const std::string&> signal;
    Receiver r(log, "r");
    signal.connect([&](int a, const std::string& b) { log.push_back("lambda:" + std::to_string(a) + b); });
    signal.connect(&r, &Receiver::onBoth);
    signal.connectN(Arity<1>(), &r, &Receiver::onFirst);
    signal.connectN(Arity<0>(), &r, &Receiver::onNone); // a member without arguments on a two-argument signal
    signal.connect(&r, &Receiver::onConst);
    std::function<void(int, const std::string&)> function = [&](int, const std::string& b) { log.push_back(b); };
    signal.connect(function);

    signal.emit(7, "x");
    EXPECT_EQ(log, (Log{"lambda:7x", "r:7x", "r:7", "r", "r const 7", "x"}));
}

TEST(Signal, ByValueArgumentsAreCopiedPerSlotAndReferencesPassThrough)
{
    Signal<Payload> byValue;
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i)
        byValue.connect([&seen](Payload p) {
            seen.push_back(p.value);
            p.value = 99; // changes this slot's copy only
        });
    Payload::copies = 0;
    Payload payload;
    payload.value = 5;
    byValue.emit(std::move(payload));
    EXPECT_EQ(seen, (std::vector<int>{5, 5, 5}));
    EXPECT_EQ(Payload::copies, 3);

    Signal<int&> byReference;
    byReference.connect([](int& v) { v += 1; });
    byReference.connect([](int& v) { v *= 10; });
    int value = 1;
    byReference.emit(value);
    EXPECT_EQ(value, 20);
}

TEST(Signal, DeadReceiversAreSkippedAndUnlinked)
{
    Log log;
    Signal<int> signal;
    Receiver first(log, "first");
    auto doomed = std::make_unique<Receiver>(log, "doomed");
    Receiver last(log, "last");
    signal.connect(&first, &Receiver::onFirst);
    signal.connect(doomed.get(), &Receiver::onFirst);
    signal.connect(doomed.get(), [&log](int) { log.push_back("owned lambda"); });
    signal.connect(&last, &Receiver::onFirst);
    doomed.reset();
    EXPECT_EQ(signal.impl()->nodeCount(), 4u) << "a receiver's death does not touch the list at once";

    signal.emit(1);
    EXPECT_EQ(log, (Log{"first:1", "last:1"}));
    EXPECT_EQ(signal.impl()->nodeCount(), 2u);
}

TEST(Signal, DisconnectDuringEmission)
{
    Log log;
    Signal<> signal;
    SignalConnection self, later;
    self = signal.connect([&] {
        log.push_back("self");
        self.disconnect(); // its own node is emptied; the walk has passed it
        later.disconnect();
    });
    later = signal.connect([&] { log.push_back("later"); });
    signal.connect([&] { log.push_back("tail"); });

    signal.emit();
    EXPECT_EQ(log, (Log{"self", "tail"}));
    EXPECT_EQ(signal.impl()->nodeCount(), 2u) << "the later node is unlinked in the same emission, the own one not";
    EXPECT_FALSE(signal.isConnected(self.slot().get()));

    signal.emit();
    EXPECT_EQ(log, (Log{"self", "tail", "tail"}));
    EXPECT_EQ(signal.impl()->nodeCount(), 1u);
}

TEST(Signal, DisconnectOutsideEmissionUnlinksMatchesAndDeadNodes)
{
    Log log;
    Signal<int> signal;
    Receiver a(log, "a");
    auto dead = std::make_unique<Receiver>(log, "dead");
    SignalConnection kept = signal.connect(&a, &Receiver::onFirst);
    signal.connect(&a, &Receiver::onNone);
    signal.connect(dead.get(), &Receiver::onNone);
    SignalConnection other = signal.connect([&](int) { log.push_back("free"); });
    dead.reset();

    signal.disconnect(&a); // the receiver form removes both of a's slots, and the dead node goes too
    EXPECT_EQ(signal.impl()->nodeCount(), 1u);
    EXPECT_FALSE(signal.isConnected(kept.slot().get()));
    EXPECT_TRUE(signal.isConnected(other.slot().get()));

    SignalConnection moved(std::move(other));
    EXPECT_EQ(other.slot().get(), nullptr);
    moved.disconnect();
    EXPECT_EQ(signal.impl()->nodeCount(), 0u);
    moved.disconnect(); // the slot is gone: nothing happens
    signal.emit(1);
    EXPECT_TRUE(log.empty());

    // A connection kept past its signal does nothing.
    SignalConnection orphan;
    {
        Signal<> shortLived;
        orphan = shortLived.connect([] {});
        SignalConnection dropped = shortLived.connect([] {});
    } // destroying a connection leaves it in place; destroying the signal frees every slot
    EXPECT_EQ(orphan.signal().get(), nullptr);
    EXPECT_EQ(orphan.slot().get(), nullptr);
    orphan.disconnect();
}

TEST(Signal, SlotConnectedDuringEmissionIsCalledWhenTheWalkReachesIt)
{
    Log log;
    Signal<> signal;
    bool connected = false;
    signal.connect([&] {
        log.push_back("first");
        if (!connected) {
            connected = true;
            signal.connect([&] { log.push_back("added"); });
        }
    });
    signal.connect([&] { log.push_back("second"); });
    signal.emit();
    EXPECT_EQ(log, (Log{"first", "second", "added"}));
}

TEST(Signal, NestedEmissionCallsLiveSlotsAndLeavesUnlinkingToTheOuterOne)
{
    Log log;
    Signal<int> signal;
    auto dead = std::make_unique<Receiver>(log, "dead");
    signal.connect(dead.get(), &Receiver::onFirst);
    std::size_t nodesSeenInside = 0;
    signal.connect([&](int depth) {
        log.push_back("outer-slot:" + std::to_string(depth));
        if (depth == 0) {
            signal.emit(1);
            nodesSeenInside = signal.impl()->nodeCount();
        }
    });
    signal.connect([&](int depth) { log.push_back("tail:" + std::to_string(depth)); });
    dead.reset();

    signal.emit(0);
    EXPECT_EQ(log, (Log{"outer-slot:0", "outer-slot:1", "tail:1", "tail:0"}));
    EXPECT_EQ(nodesSeenInside, 2u) << "the outer emission unlinked the dead head before its first call";

    // A dead node behind the running slot is only skipped by the inner emission.
    Log nested;
    Signal<int> second;
    auto dying = std::make_unique<Receiver>(nested, "dying");
    second.connect([&](int depth) {
        if (depth == 0) {
            dying.reset();
            second.emit(1);
            nodesSeenInside = second.impl()->nodeCount();
        }
    });
    second.connect(dying.get(), &Receiver::onFirst);
    second.connect([&](int depth) { nested.push_back("tail:" + std::to_string(depth)); });
    second.emit(0);
    EXPECT_EQ(nodesSeenInside, 3u);
    EXPECT_EQ(second.impl()->nodeCount(), 2u);
    EXPECT_EQ(nested, (Log{"tail:1", "tail:0"}));
}

TEST(Signal, SlotThatDestroysTheSignalEndsTheEmission)
{
    struct Owner {
        Signal<> changed;
    };
    Log log;
    auto owner = std::make_unique<Owner>();
    owner->changed.connect([&] { log.push_back("before"); });
    owner->changed.connect([&] {
        log.push_back("destroying");
        owner.reset(); // frees the signal and every slot, this one included while it runs
        log.push_back("still running");
    });
    owner->changed.connect([&] { log.push_back("never"); });
    owner->changed.emit();
    EXPECT_EQ(log, (Log{"before", "destroying", "still running"}));
    EXPECT_EQ(owner, nullptr);

    // The same inside a nested emission: both frames stop without touching the dead signal.
    log.clear();
    owner = std::make_unique<Owner>();
    int depth = 0;
    owner->changed.connect([&] {
        if (depth++ == 0)
            owner->changed.emit();
        else
            owner.reset();
    });
    owner->changed.connect([&] { log.push_back("never"); });
    owner->changed.emit();
    EXPECT_TRUE(log.empty());
}

TEST(Signal, ThrowingSlotLeavesTheSignalConsistent)
{
    Log log;
    Signal<> signal;
    auto dead = std::make_unique<Receiver>(log, "dead");
    signal.connect([&] { throw std::runtime_error("slot failed"); });
    signal.connect(dead.get(), &Receiver::onNone);
    signal.connect([&] { log.push_back("after"); });
    dead.reset();

    EXPECT_THROW(signal.emit(), std::runtime_error);
    EXPECT_TRUE(log.empty()) << "the remaining slots of a failed emission are not called";
    EXPECT_EQ(signal.impl()->nodeCount(), 3u);

    // The frame was popped: a disconnect now runs outside any emission and unlinks the dead node.
    signal.disconnect(static_cast<const BasicSlot*>(nullptr));
    EXPECT_EQ(signal.impl()->nodeCount(), 2u);
}

TEST(Signal, BlockersNestAndOutlivingTheSignalIsHarmless)
{
    int calls = 0;
    auto signal = std::make_unique<Signal<>>();
    signal->connect([&] { ++calls; });
    {
        SignalBlocker outer(*signal);
        {
            SignalBlocker inner(*signal);
            signal->emit();
        }
        EXPECT_TRUE(signal->isBlocked());
        signal->emit();
    }
    EXPECT_FALSE(signal->isBlocked());
    signal->emit();
    EXPECT_EQ(calls, 1);

    auto lingering = std::make_unique<SignalBlocker>(*signal);
    signal.reset();
    lingering.reset();
}

TEST(Signal, ForwardsToAnotherSignalWhileItExists)
{
    Log log;
    Signal<int, const std::string&> source;
    auto sameTypes = std::make_unique<Signal<int, const std::string&>>();
    Signal<> parameterless;
    sameTypes->connect([&](int a, const std::string& b) { log.push_back(std::to_string(a) + b); });
    parameterless.connect([&] { log.push_back("ping"); });
    source.connect(*sameTypes);
    source.connect(parameterless);

    source.emit(3, "a");
    EXPECT_EQ(log, (Log{"3a", "ping"}));
    sameTypes.reset();
    source.emit(4, "b");
    EXPECT_EQ(log, (Log{"3a", "ping", "ping"}));

    // The proxy alone, as the message delegates use it.
    Signal<int> target;
    int received = 0;
    target.connect([&](int v) { received = v; });
    SignalProxy<Signal<int>, int> proxy(target);
    proxy(42);
    EXPECT_EQ(received, 42);
}

} // namespace
} // namespace quor
