#include "core/models/ModelRowMap.h"
#include "core/models/ModelRowFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

namespace quor {
namespace {

std::vector<int> contents(const ModelRowMap& map)
{
    return std::vector<int>(map.begin(), map.end());
}

TEST(ModelRowMap, GrowsByWholeBlocksAndShrinkingKeepsThem)
{
    ModelRowMap map(4);
    EXPECT_EQ(map.capacity(), 0u);
    map.resize(4); // exactly one block
    EXPECT_EQ(map.blockCount(), 1u);
    map.resize(5); // one past the block
    EXPECT_EQ(map.blockCount(), 2u);
    EXPECT_EQ(map.capacity(), 8u);
    map.assignIdentity(8);
    EXPECT_EQ(map.blockCount(), 2u);

    map.resize(2);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.capacity(), 8u);
    map.resize(7); // within the capacity: no new block, and the re-grown entries are cleared
    EXPECT_EQ(map.blockCount(), 2u);
    EXPECT_EQ(contents(map), (std::vector<int>{0, 1, 0, 0, 0, 0, 0}));
    map.resize(9);
    EXPECT_EQ(map.blockCount(), 3u);
    EXPECT_EQ(ModelRowMap().blockSize(), 0x40000u);
}

TEST(ModelRowMap, SortsAcrossBlocksAndCopiesEntryByEntry)
{
    ModelRowMap map(3);
    const std::vector<int> rows{5, 3, 9, 1, 3, 7, 0};
    for (int row : rows)
        map.push_back(row);
    std::stable_sort(map.begin(), map.end(), std::greater<int>());
    std::vector<int> expected = rows;
    std::stable_sort(expected.begin(), expected.end(), std::greater<int>());
    EXPECT_EQ(contents(map), expected);

    const ModelRowMap copy(map);
    EXPECT_EQ(copy.blockSize(), 3u);
    EXPECT_EQ(contents(copy), expected);
    map[0] = 42; // the copy has its own blocks
    EXPECT_EQ(copy[0], 9);

    ModelRowMap moved(std::move(map));
    EXPECT_EQ(moved[0], 42);
    EXPECT_TRUE(map.empty());
}

TEST(ModelRowFilter, RemovesHiddenRowsKeepingOrder)
{
    struct Case {
        const char* name;
        std::deque<int> rows;
        std::function<bool(int)> hidden;
        bool removed;
        std::deque<int> expected;
    };
    const Case cases[] = {
        {"none hidden", {4, 1, 3}, [](int) { return false; }, false, {4, 1, 3}},
        {"odd hidden", {4, 1, 3, 2}, [](int r) { return r % 2 == 1; }, true, {4, 2}},
        {"all hidden", {1, 2}, [](int) { return true; }, true, {}},
        {"empty list", {}, [](int) { return true; }, false, {}},
    };
    for (const Case& c : cases) {
        std::deque<int> rows = c.rows;
        const ModelRowFilter filter = [&c](Model* source, int row) {
            EXPECT_EQ(source, nullptr);
            return c.hidden(row);
        };
        EXPECT_EQ(removeHiddenRows(rows, nullptr, filter), c.removed) << c.name;
        EXPECT_EQ(rows, c.expected) << c.name;
    }
    std::deque<int> rows{1};
    EXPECT_THROW(removeHiddenRows(rows, nullptr, ModelRowFilter()), std::bad_function_call);
}

} // namespace
} // namespace quor
