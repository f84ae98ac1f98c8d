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

} // namespace
