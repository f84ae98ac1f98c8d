#include "core/objects/GuardedPtr.h"
#include "core/objects/RCObject.h"
#include "core/objects/RCPtr.h"
#include "core/objects/RefCountedGuardedObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace quor {
namespace {

struct Watched : GuardedObject {
    int value = 0;
};

// Counts its destructions; used through both counting families.
struct Shared : RefCountedGuardedObject {
    explicit Shared(int* destroyed) : destroyed(destroyed) {}
    ~Shared() override { ++*destroyed; }
    int* destroyed;
};

struct Counted : RCObject {
    Counted(int* lastReleases, int* destroyed) : lastReleases(lastReleases), destroyed(destroyed) {}
    ~Counted() override { ++*destroyed; }
    void onLastRelease() override
    {
        EXPECT_EQ(*destroyed, *lastReleases) << "onLastRelease runs before the object is deleted";
        ++*lastReleases;
    }
    int* lastReleases;
    int* destroyed;
};

std::uint32_t wordValue(const GuardedObject& object)
{
    return object.guardWord()->load();
}

TEST(GuardedPtr, GuardWordIsMadeOnDemandAndCountsItsHolders)
{
    {
        Watched never;
        GuardedPtr<Watched> none(nullptr);
        EXPECT_EQ(never.guardWord(), nullptr);
        EXPECT_EQ(none.get(), nullptr);
        EXPECT_FALSE(none.isAlive());
    } // destroying an object that was never observed frees nothing

    Watched object;
    GuardedPtr<Watched> a(&object);
    ASSERT_NE(object.guardWord(), nullptr);
    EXPECT_EQ(a.guardWord(), object.guardWord());
    EXPECT_EQ(wordValue(object), 0x80000001u);

    GuardedPtr<Watched> b(a);
    GuardedPtr<GuardedObject> base(b); // converting copy keeps the most derived object pointer
    EXPECT_EQ(wordValue(object), 0x80000003u);
    EXPECT_EQ(base.get(), static_cast<GuardedObject*>(&object));

    GuardedPtr<Watched> moved(std::move(b));
    EXPECT_EQ(b.guardWord(), nullptr);
    EXPECT_EQ(wordValue(object), 0x80000003u);
    EXPECT_EQ(moved.get(), &object);
    EXPECT_TRUE(moved == &object);
}

TEST(GuardedPtr, PointersReadNullAfterTheObjectDies)
{
    // The word outlives the object while pointers hold it; the last pointer frees it (the sanitizer checks both
    // the free and that nothing touches the word afterwards).
    auto* object = new Watched;
    auto a = std::make_unique<GuardedPtr<Watched>>(object);
    auto b = std::make_unique<GuardedPtr<Watched>>(*a);
    auto c = std::make_unique<GuardedPtr<Watched>>(*a);
    detail::GuardWord* word = a->guardWord();
    delete object;

    EXPECT_EQ(word->load(), 3u) << "alive bit cleared, three holders left";
    for (auto* p : {a.get(), b.get(), c.get()}) {
        EXPECT_FALSE(p->isAlive());
        EXPECT_EQ(p->get(), nullptr);
        EXPECT_TRUE(*p == nullptr);
        EXPECT_FALSE(static_cast<bool>(*p));
    }
    a.reset();
    EXPECT_EQ(word->load(), 2u);
    b.reset();
    EXPECT_EQ(word->load(), 1u);
    c.reset(); // frees the word

    // Pointers gone before the object: the object's destructor finds no holder and frees the word itself.
    auto* second = new Watched;
    {
        GuardedPtr<Watched> p(second);
    }
    EXPECT_EQ(wordValue(*second), 0x80000000u);
    delete second;
}

TEST(GuardedPtr, ResetAndAssignment)
{
    alignas(Watched) unsigned char storage[sizeof(Watched)];
    auto* first = new (storage) Watched;
    GuardedPtr<Watched> p(first);
    detail::GuardWord* firstWord = p.guardWord();

    p.reset(first); // the same live object: nothing changes
    EXPECT_EQ(p.guardWord(), firstWord);
    EXPECT_EQ(firstWord->load(), 0x80000001u);

    p = p; // self-assignment keeps exactly one count
    EXPECT_EQ(firstWord->load(), 0x80000001u);

    // A new object at the old address is a different object: reset gives it its own guard.
    first->~Watched();
    EXPECT_EQ(p.get(), nullptr);
    auto* second = new (storage) Watched;
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    p.reset(second);
    EXPECT_EQ(p.get(), second);
    EXPECT_EQ(p.guardWord(), second->guardWord());
    EXPECT_EQ(wordValue(*second), 0x80000001u);

    p = nullptr;
    EXPECT_EQ(p.guardWord(), nullptr);
    EXPECT_EQ(wordValue(*second), 0x80000000u);
    second->~Watched();
}

TEST(GuardedPtr, UnguardedPointerIsAlwaysAlive)
{
    Watched object;
    auto p = GuardedPtr<Watched>::unguarded(&object);
    GuardedPtr<Watched> copy(p);
    EXPECT_TRUE(copy.isAlive());
    EXPECT_EQ(copy.get(), &object);
    EXPECT_EQ(object.guardWord(), nullptr) << "an unguarded pointer takes no guard";
    EXPECT_TRUE(GuardedPtr<Watched>::unguarded(nullptr).isAlive());
}

TEST(GuardedPtr, EBadGuardedPtrOnlyWhenTheCountWouldOverflow)
{
    EXPECT_STREQ(EBadGuardedPtr().what(), "EBadGuardedPtr");

    Watched object;
    GuardedPtr<Watched> p(&object);
    detail::GuardWord* word = object.guardWord();
    // Pretend 2^31 - 2 pointers hold the word: one more fits, the next would reach the alive bit.
    word->store(0x80000000u | 0x7FFFFFFEu);
    {
        GuardedPtr<Watched> last(p);
        EXPECT_EQ(word->load(), 0xFFFFFFFFu);
        EXPECT_THROW(GuardedPtr<Watched> overflow(p), EBadGuardedPtr);
        EXPECT_THROW(GuardedPtr<Watched> fromObject(&object), EBadGuardedPtr);
        GuardedPtr<Watched> target;
        EXPECT_THROW(target = p, EBadGuardedPtr);
        EXPECT_EQ(target.guardWord(), nullptr);
        EXPECT_EQ(word->load(), 0xFFFFFFFFu) << "a refused copy leaves the word unchanged";
        GuardedPtr<Watched> moved(std::move(last)); // moving takes no count
        EXPECT_EQ(word->load(), 0xFFFFFFFFu);
    }
    EXPECT_EQ(word->load(), 0x80000000u | 0x7FFFFFFEu);
    word->store(0x80000001u); // back to the one real holder
}

TEST(GuardedPtr, ConcurrentFirstGuardsShareOneWord)
{
    constexpr int threadCount = 4;
    for (int round = 0; round < 50; ++round) {
        Watched object;
        std::vector<GuardedPtr<Watched>> pointers(threadCount);
        std::barrier start(threadCount);
        std::vector<std::thread> threads;
        for (int i = 0; i < threadCount; ++i)
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                pointers[i] = &object;
            });
        for (auto& t : threads)
            t.join();
        for (auto& p : pointers)
            ASSERT_EQ(p.guardWord(), object.guardWord());
        ASSERT_EQ(wordValue(object), 0x80000000u | threadCount);
    }
}

TEST(GuardedPtr, ObjectDiesWhileOtherThreadsCopyPointers)
{
    // Copies and destruction race with the object's destructor; afterwards every pointer reads null and the
    // sanitizer sees the word freed exactly once.
    constexpr int threadCount = 4;
    auto* object = new Watched;
    GuardedPtr<Watched> origin(object);
    std::atomic<int> running{threadCount};
    std::vector<std::thread> threads;
    std::vector<GuardedPtr<Watched>> survivors(threadCount);
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back([&, i] {
            GuardedPtr<Watched> mine(origin);
            running.fetch_sub(1);
            for (int n = 0; n < 20000; ++n) {
                GuardedPtr<Watched> copy(mine);
                GuardedPtr<Watched> other(std::move(copy));
                (void)other.get();
            }
            survivors[i] = mine;
        });
    while (running.load() > 0)
        std::this_thread::yield();
    delete object;
    for (auto& t : threads)
        t.join();
    for (auto& p : survivors)
        EXPECT_EQ(p.get(), nullptr);
    EXPECT_EQ(origin.guardWord()->load(), std::uint32_t(threadCount + 1));
}

TEST(RefCountedGuardedPtr, CountsWhileAliveAndToleratesOtherDeletion)
{
    int destroyed = 0;
    auto* object = new Shared(&destroyed);
    {
        RefCountedGuardedPtr<Shared> a(object);
        EXPECT_EQ(object->refCount(), 1);
        RefCountedGuardedPtr<Shared> b(a);
        EXPECT_EQ(object->refCount(), 2);
        b = std::move(b); // self move changes nothing
        EXPECT_EQ(object->refCount(), 2);
        EXPECT_EQ(b.get(), object);
        RefCountedGuardedPtr<Shared> c(std::move(b));
        EXPECT_EQ(b.get(), nullptr);
        EXPECT_EQ(object->refCount(), 2);
        c.reset();
        EXPECT_EQ(object->refCount(), 1);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1) << "the last strong reference deletes";

    // Deleted by its owner while a pointer still holds it: the pointer goes dead and releasing it never touches
    // the dead object's count (the sanitizer would see the use after free).
    auto* owned = new Shared(&destroyed);
    RefCountedGuardedPtr<Shared> p(owned);
    RefCountedGuardedPtr<Shared> q{GuardedPtr<Shared>(owned)};
    delete owned;
    EXPECT_EQ(destroyed, 2);
    EXPECT_FALSE(p.isAlive());
    RefCountedGuardedPtr<Shared> deadCopy(p); // only the guard is copied
    EXPECT_EQ(deadCopy.get(), nullptr);
    p.reset();
    q = std::move(deadCopy);
    q.reset();
    EXPECT_EQ(destroyed, 2);
}

TEST(RCPtr, CountsAndReleasesBothFamilies)
{
    int lastReleases = 0, destroyed = 0;
    auto* object = new Counted(&lastReleases, &destroyed);
    EXPECT_EQ(object->refCount(), 0);
    {
        RCPtr<Counted> a(object);
        RCPtr<Counted> b(a);
        EXPECT_EQ(object->refCount(), 2);
        a = object; // assigning the held object keeps the count and never deletes
        a = a;
        EXPECT_EQ(object->refCount(), 2);
        b = std::move(a);
        EXPECT_EQ(a.get(), nullptr);
        EXPECT_EQ(object->refCount(), 1);
        RCPtr<Counted> last(b);
        b.reset();
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(lastReleases, 1);
    EXPECT_EQ(destroyed, 1);

    // A copied counted object starts with its own count.
    Counted original(&lastReleases, &destroyed);
    RCPtr<Counted> copy(new Counted(original));
    EXPECT_EQ(copy->refCount(), 1);
    EXPECT_EQ(original.refCount(), 0);
    copy.reset();
    EXPECT_EQ(lastReleases, 2);

    int sharedDestroyed = 0;
    auto* shared = new Shared(&sharedDestroyed);
    {
        RCPtr<Shared> strong(shared);
        RefCountedGuardedPtr<Shared> guarded(shared);
        EXPECT_EQ(shared->refCount(), 2);
        strong.reset();
        EXPECT_EQ(sharedDestroyed, 0);
    }
    EXPECT_EQ(sharedDestroyed, 1);
}

} // namespace
} // namespace quor
