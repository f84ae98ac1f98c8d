#include <memory>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "units/colour/ObserverList.h"

namespace {

using quor::gui::wx::detail::ObserverList;

// An entry of the list, known by its number.
struct ListedObserver {
    int id;
};

using List = ObserverList<ListedObserver>;

std::vector<int> visit(List& list)
{
    std::vector<int> seen;
    list.forEach([&](ListedObserver* observer) { seen.push_back(observer->id); });
    return seen;
}

// However a walk ends, the list is left ready for the next one: a throwing observer stops the walk and the
// exception goes on, removals from then on unlink at once, and a list destroyed inside a walk is not touched.
TEST(ObserverList, WalkEndsCleanlyOnEveryPath)
{
    ListedObserver a{1}, b{2}, c{3};
    List list;
    list.add(&a);
    list.add(&b);
    list.add(&c);
    EXPECT_EQ(visit(list), (std::vector<int>{3, 2, 1}));

    // Removed during the walk: blanked, skipped, unlinked when the walk ends.
    list.forEach([&](ListedObserver* observer) {
        if (observer == &c)
            list.remove(&b);
    });
    EXPECT_FALSE(list.contains(nullptr));
    EXPECT_EQ(visit(list), (std::vector<int>{3, 1}));

    // An observer throws after another was removed: the walk is over, the blank goes, later removals unlink.
    list.add(&b);
    std::vector<int> seen;
    EXPECT_THROW(list.forEach([&](ListedObserver* observer) {
        seen.push_back(observer->id);
        list.remove(&a);
        if (observer == &c)
            throw std::runtime_error("observer failed");
    }),
                 std::runtime_error);
    EXPECT_EQ(seen, (std::vector<int>{2, 3}));
    EXPECT_FALSE(list.contains(nullptr));
    list.remove(&c);
    EXPECT_FALSE(list.contains(nullptr));
    EXPECT_EQ(visit(list), (std::vector<int>{2}));

    // The list dies inside a walk, also inside a nested one: both walks stop and report it.
    auto owned = std::make_unique<List>();
    owned->add(&a);
    owned->add(&b);
    std::vector<int> outer;
    bool innerAlive = true;
    const bool outerAlive = owned->forEach([&](ListedObserver* observer) {
        outer.push_back(observer->id);
        innerAlive = owned->forEach([&](ListedObserver*) { owned.reset(); });
    });
    EXPECT_FALSE(innerAlive);
    EXPECT_FALSE(outerAlive);
    EXPECT_EQ(outer, (std::vector<int>{2}));
}


// A short list and one long enough to keep an index answer alike: newest first, duplicates removed together,
// removals during a walk skipped at once and unlinked after it, entries added during a walk not visited.
TEST(ObserverList, ShortAndIndexedListsBehaveAlike)
{
    for (const int size : {5, 200}) {
        SCOPED_TRACE(size);
        std::vector<ListedObserver> observers(static_cast<size_t>(size));
        List list;
        for (int i = 0; i < size; ++i) {
            observers[static_cast<size_t>(i)].id = i;
            list.add(&observers[static_cast<size_t>(i)]);
        }
        list.add(&observers[0]); // a duplicate
        EXPECT_EQ(list.count(), size + 1);
        EXPECT_EQ(list.remove(&observers[0]), 2);
        EXPECT_FALSE(list.contains(&observers[0]));
        EXPECT_TRUE(list.contains(&observers[1]));

        ListedObserver late{-1};
        std::vector<int> seen;
        list.forEach([&](ListedObserver* observer) {
            seen.push_back(observer->id);
            if (observer->id == size - 1) {
                EXPECT_EQ(list.remove(&observers[1]), 1);
                list.add(&late);
            }
        });
        EXPECT_EQ(seen.size(), static_cast<size_t>(size - 2));
        EXPECT_EQ(seen.front(), size - 1);
        EXPECT_EQ(seen.back(), 2);
        EXPECT_EQ(list.count(), size - 1);
        EXPECT_TRUE(list.contains(&late));
        EXPECT_FALSE(list.contains(&observers[1]));

        // Every entry removed one by one leaves an empty list.
        for (int i = 2; i < size; ++i)
            EXPECT_EQ(list.remove(&observers[static_cast<size_t>(i)]), 1);
        EXPECT_EQ(list.remove(&late), 1);
        EXPECT_EQ(list.count(), 0);
        EXPECT_TRUE(visit(list).empty());
    }
}

} // namespace
