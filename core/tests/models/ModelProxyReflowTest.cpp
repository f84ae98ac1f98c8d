#include "core/models/ModelProxyReflow.h"

#include "core/diag/Exception.h"
#include "core/tests/support/ProxyTestModels.h"

#include <gtest/gtest.h>

#include <memory>

namespace quor {
namespace {

using test::Recorder;
using test::TableModel;

TEST(ModelProxyReflow, LaysRowsOutInColumns)
{
    TableModel source(7, 1);
    ModelProxyReflow proxy(3);
    proxy.setSourceModel(&source);
    const ModelIndex& root = ModelIndex::root();
    EXPECT_EQ(proxy.rowCount(root), 3);
    EXPECT_EQ(proxy.columnCount(root), 3);

    struct Case {
        ModelIndex proxy;
        ModelIndex source; // invalid: an empty cell
    };
    const Case cases[] = {
        {ModelIndex(0, 0), ModelIndex(0, 0)}, {ModelIndex(0, 2), ModelIndex(2, 0)},
        {ModelIndex(1, 1), ModelIndex(4, 0)}, {ModelIndex(2, 0), ModelIndex(6, 0)},
        {ModelIndex(2, 1), ModelIndex()},     {ModelIndex(3, 0), ModelIndex()},
        {ModelIndex(0, 3), ModelIndex()},     {ModelIndex(1, -1), ModelIndex()},
        {ModelIndex(-1, 1), ModelIndex()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "proxy " << c.proxy.row() << "," << c.proxy.column());
        EXPECT_EQ(proxy.mapToSource(c.proxy), c.source);
        if (c.source.isValid()) {
            EXPECT_EQ(proxy.mapFromSource(c.source), c.proxy);
            EXPECT_EQ(proxy.text(c.proxy, ModelRole::Display), source.text(c.source, ModelRole::Display));
        } else {
            EXPECT_EQ(proxy.text(c.proxy, ModelRole::Display), String());
            EXPECT_EQ(proxy.flags(c.proxy), ItemFlags(0));
        }
    }
    EXPECT_FALSE(proxy.mapFromSource(ModelIndex()).isValid());

    ModelSelection selection;
    selection.select(ModelIndex(0, 1));
    selection.select(ModelIndex(2, 0));
    const ModelSelection mapped = proxy.mapSelectionToSource(selection);
    ASSERT_EQ(mapped.count(), 2);
    EXPECT_EQ(mapped.at(0), ModelIndex(1, 0));
    EXPECT_EQ(mapped.at(1), ModelIndex(6, 0));
    EXPECT_EQ(proxy.mapSelectionFromSource(mapped), selection);
}

TEST(ModelProxyReflow, ColumnCountRules)
{
    TableModel source(7, 1);
    ModelProxyReflow proxy;
    EXPECT_EQ(proxy.columns(), 1);
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 0); // no source
    proxy.setSourceModel(&source);
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 7);

    Recorder recorder;
    recorder.watch(proxy);
    for (int bad : {0, -3}) {
        try {
            proxy.setColumns(bad);
            ADD_FAILURE() << bad;
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), L"ModelProxyReflow: Invalid number of columns.");
        }
    }
    EXPECT_THROW(ModelProxyReflow(0), Exception);
    proxy.setColumns(1);
    EXPECT_TRUE(recorder.events.empty());
    proxy.setColumnCount(7);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"changed(all)"}));
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 1);
    proxy.setColumns(8);
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 1);
}

TEST(ModelProxyReflow, SourceChangesResetOrMoveToTheirCells)
{
    TableModel source(7, 1);
    ModelProxyReflow proxy(3);
    proxy.setSourceModel(&source);
    Recorder recorder;
    recorder.watch(proxy);

    source.insertRows(7, 7);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"resetDone", "changed(all)"}));
    EXPECT_EQ(proxy.text(ModelIndex(2, 1), ModelRole::Display), L"r7c0");
    recorder.clear();
    source.removeRows(0, 1);
    source.insertColumns(1, 1);
    EXPECT_EQ(recorder.events.size(), 4u);
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 2);

    recorder.clear();
    source.notifyChanged(ModelSelection(ModelIndex(4, 0)));
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0], ModelSelection(ModelIndex(1, 1)));
    // A whole source column covers every cell.
    source.notifyChanged(ModelSelection(ModelIndex(-1, 0)));
    EXPECT_EQ(recorder.events.back(), "changed(all)");
}

TEST(ModelProxyReflow, GoneSourceLeavesItEmpty)
{
    auto source = std::make_unique<TableModel>(7, 1);
    ModelProxyReflow proxy(3);
    proxy.setSourceModel(source.get());
    source.reset();
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 0);
    EXPECT_FALSE(proxy.mapToSource(ModelIndex(0, 0)).isValid());
    EXPECT_EQ(proxy.text(ModelIndex(0, 0), ModelRole::Display), String());
}

} // namespace
} // namespace quor
