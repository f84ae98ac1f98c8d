#include "core/models/ModelProxyHeader.h"

#include "core/tests/support/ProxyTestModels.h"

#include <gtest/gtest.h>

#include <memory>

namespace quor {
namespace {

using test::Recorder;
using test::TableModel;

TEST(ModelProxyHeader, ListsTheHeadersOfOneDirection)
{
    TableModel source(10, 4);
    const ModelIndex& root = ModelIndex::root();

    ModelProxyHeader rows(ModelProxyHeader::Vertical);
    rows.setSourceModel(&source);
    EXPECT_EQ(rows.rowCount(root), 10);
    EXPECT_EQ(rows.columnCount(root), 1);
    EXPECT_EQ(rows.text(ModelIndex(3, 0), ModelRole::Display), L"R3");
    const Variant value = rows.data(ModelIndex(3, 0), ModelRole::Display);
    EXPECT_EQ(value.type(), Variant::Type::String);
    EXPECT_EQ(value.toString(), L"R3");
    // A role the source has no header value for still answers a (empty) text.
    EXPECT_EQ(rows.data(ModelIndex(3, 0), ModelRole::ToolTip).type(), Variant::Type::String);
    EXPECT_EQ(rows.text(ModelIndex(3, 0), ModelRole::ToolTip), String());

    ModelProxyHeader columns(ModelProxyHeader::Horizontal);
    columns.setSourceModel(&source);
    EXPECT_EQ(columns.rowCount(root), 1);
    EXPECT_EQ(columns.columnCount(root), 4);
    EXPECT_EQ(columns.text(ModelIndex(0, 2), ModelRole::Display), L"C2");

    // Every cell has the same flags; no cell or selection reaches the source.
    EXPECT_EQ(rows.flags(ModelIndex(3, 0)), ItemFlags(5));
    EXPECT_EQ(rows.flags(ModelIndex(99, 7)), ItemFlags(5));
    rows.setItemFlags(ItemFlags(1));
    EXPECT_EQ(rows.flags(ModelIndex(0, 0)), ItemFlags(1));
    EXPECT_FALSE(rows.mapToSource(ModelIndex(3, 0)).isValid());
    EXPECT_FALSE(rows.mapFromSource(ModelIndex(3, 0)).isValid());
    const ModelSelection selection(ModelIndex(3, 0));
    EXPECT_TRUE(rows.mapSelectionToSource(selection).isEmpty());
    EXPECT_TRUE(rows.mapSelectionFromSource(selection).isEmpty());
    EXPECT_TRUE(rows.mapSelectionToRoot(selection).isEmpty());
    EXPECT_TRUE(rows.mapSelectionFromRoot(selection).isEmpty());
}

TEST(ModelProxyHeader, ReannouncesOnlyChangesOfItsDirection)
{
    TableModel source(3, 2);
    ModelProxyHeader columns(ModelProxyHeader::Horizontal);
    columns.setSourceModel(&source);
    ModelProxyHeader rows(ModelProxyHeader::Vertical);
    rows.setSourceModel(&source);
    Recorder columnEvents;
    columnEvents.watch(columns);
    Recorder rowEvents;
    rowEvents.watch(rows);

    source.insertRows(3, 3);
    EXPECT_TRUE(columnEvents.events.empty());
    EXPECT_EQ(rowEvents.events, (std::vector<std::string>{"sourceChanged", "changed(all)"}));
    source.insertColumns(2, 2);
    EXPECT_EQ(columnEvents.events, (std::vector<std::string>{"sourceChanged", "changed(all)"}));
    EXPECT_EQ(rowEvents.events.size(), 2u);
    EXPECT_EQ(columns.columnCount(ModelIndex::root()), 3);

    // Any cell change of the source may change a header.
    columnEvents.clear();
    source.notifyChanged(ModelSelection(ModelIndex(1, 1)));
    EXPECT_EQ(columnEvents.events, (std::vector<std::string>{"changed(all)"}));

    columnEvents.clear();
    columns.setOrientation(ModelProxyHeader::Horizontal);
    EXPECT_TRUE(columnEvents.events.empty());
    columns.setOrientation(ModelProxyHeader::Vertical);
    EXPECT_EQ(columnEvents.events, (std::vector<std::string>{"sourceChanged", "changed(all)"}));
    EXPECT_EQ(columns.rowCount(ModelIndex::root()), 4);
    EXPECT_EQ(columns.columnCount(ModelIndex::root()), 1);
}

TEST(ModelProxyHeader, GoneSourceAnswersOneEmptyCell)
{
    auto source = std::make_unique<TableModel>(10, 4);
    ModelProxyHeader rows(ModelProxyHeader::Vertical);
    rows.setSourceModel(source.get());
    source.reset();
    EXPECT_EQ(rows.rowCount(ModelIndex::root()), 1);
    EXPECT_EQ(rows.columnCount(ModelIndex::root()), 1);
    const Variant value = rows.data(ModelIndex(3, 0), ModelRole::Display);
    EXPECT_EQ(value.type(), Variant::Type::String);
    EXPECT_EQ(value.toString(), String());

    Recorder recorder;
    recorder.watch(rows);
    rows.setOrientation(ModelProxyHeader::Horizontal);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"sourceChanged(null)", "changed(all)"}));
}

} // namespace
} // namespace quor
