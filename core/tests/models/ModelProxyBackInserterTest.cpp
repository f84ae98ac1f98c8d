#include "core/models/ModelProxyBackInserter.h"

#include "core/tests/support/ProxyTestModels.h"

#include <gtest/gtest.h>

#include <memory>

namespace quor {
namespace {

using test::Recorder;
using test::TableModel;

TEST(ModelProxyBackInserter, ShowsOneEmptyRowAfterTheLast)
{
    TableModel source(3, 2);
    ModelProxyBackInserter proxy;
    proxy.setSourceModel(&source);
    const ModelIndex& root = ModelIndex::root();

    EXPECT_EQ(proxy.rowCount(root), 4);
    EXPECT_EQ(proxy.rowCount(ModelIndex(1, 0)), 3); // a valid parent gets no extra row
    EXPECT_EQ(proxy.index(3, 1, root), ModelIndex(3, 1));
    EXPECT_TRUE(proxy.isAppendRow(ModelIndex(3, 1)));
    EXPECT_FALSE(proxy.isAppendRow(ModelIndex(2, 1)));
    EXPECT_EQ(proxy.flags(ModelIndex(3, 0)), ItemFlags(7));
    EXPECT_EQ(proxy.flags(ModelIndex(2, 0)).bits(), 0x27u);
    EXPECT_EQ(proxy.flags(ModelIndex(4, 0)).bits(), 0u);
    EXPECT_EQ(proxy.text(ModelIndex(1, 1), ModelRole::Display), L"r1c1");
    EXPECT_EQ(proxy.text(ModelIndex(3, 1), ModelRole::Display), String());
    EXPECT_TRUE(proxy.isValidIndex(ModelIndex(3, 1)));

    ModelProxyBackInserter hidden(false);
    hidden.setSourceModel(&source);
    EXPECT_EQ(hidden.rowCount(root), 3);
    EXPECT_FALSE(hidden.isAppendRow(ModelIndex(3, 0)));
}

TEST(ModelProxyBackInserter, WritingTheAppendRowAppendsToTheSource)
{
    TableModel source(3, 2);
    ModelProxyBackInserter proxy;
    proxy.setSourceModel(&source);

    EXPECT_TRUE(proxy.setData(ModelIndex(3, 1), ModelRole::Display, Variant(String(L"new"))));
    EXPECT_EQ(source.insertRowCalls, (std::vector<int>{-1}));
    EXPECT_EQ(source.rowCount(ModelIndex::root()), 4);
    EXPECT_EQ(source.text(ModelIndex(3, 1), ModelRole::Display), L"new");
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 5);

    // An ordinary row is written as it is, without asking for a row.
    EXPECT_TRUE(proxy.setData(ModelIndex(0, 0), ModelRole::Display, Variant(String(L"first"))));
    EXPECT_EQ(source.text(ModelIndex(0, 0), ModelRole::Display), L"first");
    EXPECT_EQ(source.insertRowCalls.size(), 1u);

    proxy.itemEdited(ModelIndex(4, 0), 0, 0);
    proxy.itemEdited(ModelIndex(1, 1), 0, 0);
    EXPECT_EQ(source.insertRowCalls, (std::vector<int>{-1, -1}));
    EXPECT_EQ(source.edited, (std::vector<ModelIndex>{ModelIndex(4, 0), ModelIndex(1, 1)}));
}

TEST(ModelProxyBackInserter, SourceSignalsAndSelectionsPassUnchanged)
{
    TableModel source(3, 2);
    ModelProxyBackInserter proxy;
    proxy.setSourceModel(&source);
    Recorder recorder;
    recorder.watch(proxy);

    source.insertRows(1, 2);
    source.removeRows(0, 0);
    source.insertColumns(2, 2);
    source.notifyChanged(ModelSelection(ModelIndex(2, 1)));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"rowsInserted(root,1,2)", "rowsRemoved(root,0,0)",
                                                         "columnsInserted(root,2,2)", "changed"}));
    EXPECT_EQ(recorder.changes.back(), ModelSelection(ModelIndex(2, 1)));

    ModelSelection selection;
    selection.select(ModelIndex(1, -1));
    selection.select(ModelIndex(4, 0)); // the append row is an ordinary index for the source
    selection.append(ModelIndex());
    const ModelSelection mapped = proxy.mapSelectionToSource(selection);
    EXPECT_EQ(mapped.count(), 2);
    EXPECT_EQ(mapped.current(), ModelIndex(4, 0));
    EXPECT_EQ(proxy.mapSelectionFromSource(mapped), mapped);
    EXPECT_EQ(proxy.mapSelectionToRoot(selection), mapped);
    EXPECT_EQ(proxy.mapSelectionFromRoot(mapped), mapped);
}

TEST(ModelProxyBackInserter, GoneSourceLeavesItEmpty)
{
    auto source = std::make_unique<TableModel>(3, 2);
    ModelProxyBackInserter proxy;
    proxy.setSourceModel(source.get());
    source.reset();

    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 0);
    EXPECT_FALSE(proxy.index(0, 0, ModelIndex::root()).isValid());
    EXPECT_FALSE(proxy.isAppendRow(ModelIndex(3, 0)));
    EXPECT_FALSE(proxy.setData(ModelIndex(3, 0), ModelRole::Display, Variant(String(L"x"))));
    proxy.itemEdited(ModelIndex(3, 0), 0, 0);
    EXPECT_EQ(proxy.text(ModelIndex(0, 0), ModelRole::Display), String());
    ModelSelection selection(ModelIndex(1, 0));
    EXPECT_EQ(proxy.mapSelectionToRoot(selection), selection);
}

} // namespace
} // namespace quor
