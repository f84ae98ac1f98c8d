#include "core/models/ModelProxyIndexList.h"

#include "core/tests/support/ProxyTestModels.h"

#include <gtest/gtest.h>

#include <memory>

namespace quor {
namespace {

using test::TableModel;
using test::TreeModel;

TEST(ModelProxyIndexList, ShowsTheChosenRowsInListOrder)
{
    TableModel source(6, 2);
    ModelProxyIndexList list;
    list.setSource(&source);
    EXPECT_TRUE(list.isEmpty());
    list.append(ModelIndex(5, 0));
    list.append(ModelIndex(2, 0));

    const ModelIndex& root = ModelIndex::root();
    EXPECT_EQ(list.rowCount(root), 2);
    EXPECT_EQ(list.rowCount(ModelIndex(0, 0)), 2);
    EXPECT_EQ(list.mapToSource(ModelIndex(1, 0)), ModelIndex(2, 0));
    EXPECT_EQ(list.text(ModelIndex(0, 0), ModelRole::Display), L"r5c0");
    EXPECT_EQ(list.text(ModelIndex(2, 0), ModelRole::Display), String());
    EXPECT_FALSE(list.mapToSource(ModelIndex(-1, 0)).isValid());
    EXPECT_EQ(list.flags(ModelIndex(2, 0)), ItemFlags(0));

    // Back from the source: the row of the entry and the asked column; rows not listed map to nothing.
    EXPECT_EQ(list.mapFromSource(ModelIndex(2, 0)), ModelIndex(1, 0));
    EXPECT_FALSE(list.mapFromSource(ModelIndex(3, 0)).isValid());
    EXPECT_FALSE(list.mapFromSource(ModelIndex(2, 1)).isValid());
    EXPECT_EQ(list.mapFromRoot(ModelIndex(5, 0)), ModelIndex(0, 0));
    EXPECT_EQ(list.mapToRoot(ModelIndex(1, 0)), ModelIndex(2, 0));

    ModelSelection selection;
    selection.select(ModelIndex(1, 0));
    selection.select(ModelIndex(0, 0));
    EXPECT_EQ(list.mapSelectionFromSource(list.mapSelectionToSource(selection)), selection);
    EXPECT_EQ(list.mapSelectionToSource(selection).anchor(), ModelIndex(5, 0));

    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(list.mapFromSource(ModelIndex(2, 0)).isValid());
}

TEST(ModelProxyIndexList, FindsTheFirstEqualEntryAmongManyAlike)
{
    // Tree matches share row and column numbers under different parents: the node tells them apart.
    TreeModel tree;
    std::vector<ModelIndex> matches;
    for (int i = 0; i < 50; ++i) {
        TreeModel::Item* parent = tree.add(nullptr, String::Format(L"p%d", i));
        tree.add(parent, String::Format(L"p%d/0", i));
        matches.push_back(tree.index(0, 0, tree.indexOf(parent)));
    }
    ModelProxyIndexList list;
    list.setSource(&tree);
    for (const ModelIndex& match : matches)
        list.append(match);
    list.append(matches[7]); // a duplicate maps to its first row

    for (int row = 0; row < int(matches.size()); ++row) {
        EXPECT_EQ(list.mapFromSource(matches[std::size_t(row)]), ModelIndex(row, 0)) << row;
        EXPECT_EQ(list.text(ModelIndex(row, 0), ModelRole::Display), String::Format(L"p%d/0", row));
    }
    EXPECT_FALSE(list.mapFromSource(tree.index(0, 0, ModelIndex::root())).isValid());

    // The list is flat whatever the source's shape: walking it visits each row once and ends.
    EXPECT_EQ(list.parent(ModelIndex(3, 0)), ModelIndex::root());
    EXPECT_FALSE(list.hasChildren(ModelIndex(3, 0)));
    int visited = 0;
    for (ModelIndex i = list.nextIndex(ModelIndex()); i.isValid() && visited < 1000; i = list.nextIndex(i))
        ++visited;
    EXPECT_EQ(visited, 51);
}

TEST(ModelProxyIndexList, LongListsMapEveryRowBack)
{
    constexpr int rows = 100000;
    TableModel source(0, 1);
    ModelProxyIndexList list;
    list.setSource(&source);
    for (int row = rows - 1; row >= 0; --row)
        list.append(ModelIndex(row, 0));
    int wrong = 0;
    for (int row = 0; row < rows; ++row)
        wrong += !(list.mapFromSource(ModelIndex(row, 0)) == ModelIndex(rows - 1 - row, 0));
    EXPECT_EQ(wrong, 0);
}

TEST(ModelProxyIndexList, GoneSourceLeavesAnEmptyList)
{
    auto source = std::make_unique<TableModel>(4, 1);
    ModelProxyIndexList list;
    list.setSource(source.get());
    list.append(ModelIndex(3, 0));
    source.reset();

    EXPECT_EQ(list.sourceModel(), nullptr);
    EXPECT_EQ(list.rowCount(ModelIndex::root()), 0);
    EXPECT_FALSE(list.mapToSource(ModelIndex(0, 0)).isValid());
    EXPECT_FALSE(list.mapToRoot(ModelIndex(0, 0)).isValid());
    EXPECT_FALSE(list.mapFromSource(ModelIndex(3, 0)).isValid());
    EXPECT_FALSE(list.mapFromRoot(ModelIndex(3, 0)).isValid());
    EXPECT_EQ(list.text(ModelIndex(0, 0), ModelRole::Display), String());

    // A new source starts with an empty list.
    TableModel next(2, 1);
    list.setSource(&next);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.rowCount(ModelIndex::root()), 0);
}

} // namespace
} // namespace quor
