#include "core/models/ModelProxyOrient.h"

#include "core/tests/support/ProxyTestModels.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>

namespace quor {
namespace {

using test::Recorder;
using test::TableModel;

TEST(ModelProxyOrient, MovesCellsByTheFlags)
{
    struct Case {
        std::uint32_t orientation;
        int sourceRows, sourceColumns;
        int rows, columns; // of the proxy
        ModelIndex proxy, source;
    };
    const Case cases[] = {
        {0x0, 2, 3, 2, 3, ModelIndex(1, 2), ModelIndex(1, 2)},
        {0x1, 2, 3, 3, 2, ModelIndex(0, 1), ModelIndex(1, 0)},
        {0x2, 2, 3, 2, 3, ModelIndex(0, 0), ModelIndex(0, 2)},
        {0x4, 5, 1, 5, 1, ModelIndex(0, 0), ModelIndex(4, 0)},
        {0x3, 2, 3, 3, 2, ModelIndex(2, 1), ModelIndex(0, 2)},
        {0x5, 2, 3, 3, 2, ModelIndex(0, 0), ModelIndex(0, 2)},
        {0x7, 2, 3, 3, 2, ModelIndex(0, 0), ModelIndex(1, 2)},
        // Whole rows and columns stay whole; the transpose turns one into the other.
        {0x4, 5, 1, 5, 1, ModelIndex(0, -1), ModelIndex(4, -1)},
        {0x3, 2, 3, 3, 2, ModelIndex(1, -1), ModelIndex(-1, 1)},
        {0x6, 2, 3, 2, 3, ModelIndex(-1, 0), ModelIndex(-1, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " proxy " << c.proxy.row() << ","
                                        << c.proxy.column());
        TableModel source(c.sourceRows, c.sourceColumns);
        ModelProxyOrient proxy(c.orientation);
        proxy.setSourceModel(&source);
        EXPECT_EQ(proxy.rowCount(ModelIndex::root()), c.rows);
        EXPECT_EQ(proxy.columnCount(ModelIndex::root()), c.columns);
        EXPECT_EQ(proxy.mapToSource(c.proxy), c.source);
        EXPECT_EQ(proxy.mapFromSource(c.source), c.proxy);
    }
}

TEST(ModelProxyOrient, EveryOrientationIsABijectionOfTheCells)
{
    TableModel source(2, 3);
    for (std::uint32_t orientation = 0; orientation < 8; ++orientation) {
        SCOPED_TRACE(testing::Message() << "orientation " << orientation);
        ModelProxyOrient proxy(orientation);
        proxy.setSourceModel(&source);
        std::set<std::pair<int, int>> seen;
        const ModelIndex& root = ModelIndex::root();
        for (int r = 0; r < proxy.rowCount(root); ++r) {
            for (int c = 0; c < proxy.columnCount(root); ++c) {
                const ModelIndex cell(r, c);
                const ModelIndex mapped = proxy.mapToSource(cell);
                ASSERT_TRUE(source.isValidIndex(mapped));
                seen.insert({mapped.row(), mapped.column()});
                EXPECT_EQ(proxy.mapFromSource(mapped), cell);
                EXPECT_EQ(proxy.text(cell, ModelRole::Display), source.text(mapped, ModelRole::Display));
            }
        }
        EXPECT_EQ(seen.size(), 6u);
    }
}

TEST(ModelProxyOrient, HeadersKeepTheirSectionsAndFollowTheTranspose)
{
    TableModel source(2, 3);
    ModelProxyOrient proxy(ModelProxyOrient::Transpose);
    proxy.setSourceModel(&source);
    const ModelIndex& root = ModelIndex::root();
    EXPECT_EQ(proxy.rowHeaderText(1, root), L"C1");
    EXPECT_EQ(proxy.columnHeaderText(0, root), L"R0");
    EXPECT_EQ(proxy.columnHeaderData(ModelIndex(-1, 1), ModelRole::Display).toString(), L"R1");
    EXPECT_EQ(proxy.rowHeaderData(ModelIndex(2, -1), ModelRole::Display).toString(), L"C2");

    proxy.setOrientation(ModelProxyOrient::MirrorColumns | ModelProxyOrient::MirrorRows);
    EXPECT_EQ(proxy.rowHeaderText(0, root), L"R0");
    EXPECT_EQ(proxy.columnHeaderText(0, root), L"C0");
    EXPECT_EQ(proxy.columnHeaderData(ModelIndex(-1, 0), ModelRole::Display).toString(), L"C0");
    EXPECT_EQ(proxy.rowHeaderData(ModelIndex(1, -1), ModelRole::Display).toString(), L"R1");
}

TEST(ModelProxyOrient, SelectionsRoundTripWithTheirMarks)
{
    TableModel source(2, 3);
    ModelProxyOrient proxy(ModelProxyOrient::Transpose);
    proxy.setSourceModel(&source);

    ModelSelection selection;
    selection.select(ModelIndex(0, 1));
    selection.select(ModelIndex(2, -1));
    const ModelSelection mapped = proxy.mapSelectionToSource(selection);
    ASSERT_EQ(mapped.count(), 2);
    EXPECT_EQ(mapped.at(0), ModelIndex(1, 0));
    EXPECT_EQ(mapped.at(1), ModelIndex(-1, 2));
    EXPECT_EQ(mapped.anchor(), ModelIndex(-1, 2));
    const ModelSelection back = proxy.mapSelectionFromSource(mapped);
    EXPECT_EQ(back, selection);
    EXPECT_EQ(back.current(), ModelIndex(2, -1));
    EXPECT_EQ(proxy.mapSelectionToRoot(selection), mapped);
    EXPECT_EQ(proxy.mapSelectionFromRoot(mapped), selection);

    proxy.setOrientation(0);
    EXPECT_EQ(proxy.mapSelectionToSource(selection), selection);
}

TEST(ModelProxyOrient, SourceChangesResetOrArriveAtTheirCells)
{
    TableModel source(2, 3);
    ModelProxyOrient proxy(ModelProxyOrient::Transpose);
    proxy.setSourceModel(&source);
    Recorder recorder;
    recorder.watch(proxy);

    source.insertRows(2, 2);
    source.insertColumns(3, 3);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"resetDone", "changed(all)", "resetDone", "changed(all)"}));
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 4);
    EXPECT_EQ(proxy.columnCount(ModelIndex::root()), 3);

    recorder.clear();
    source.notifyChanged(ModelSelection(ModelIndex(1, 0)));
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0], ModelSelection(ModelIndex(0, 1)));

    recorder.clear();
    proxy.setOrientation(ModelProxyOrient::Transpose);
    EXPECT_TRUE(recorder.events.empty());
    proxy.setOrientation(0);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"changed(all)"}));
}

TEST(ModelProxyOrient, GoneSourceGivesNeutralAnswers)
{
    auto source = std::make_unique<TableModel>(2, 3);
    ModelProxyOrient proxy(ModelProxyOrient::Transpose | ModelProxyOrient::MirrorRows);
    proxy.setSourceModel(source.get());
    source.reset();
    const ModelIndex& root = ModelIndex::root();
    EXPECT_EQ(proxy.rowCount(root), 0);
    EXPECT_EQ(proxy.columnCount(root), 0);
    EXPECT_EQ(proxy.rowHeaderText(0, root), String());
    EXPECT_EQ(proxy.columnHeaderData(ModelIndex(-1, 0), ModelRole::Display).toString(), String());
    EXPECT_EQ(proxy.mapToSource(ModelIndex(1, 1)), ModelIndex(1, 1));
    EXPECT_EQ(proxy.text(ModelIndex(1, 1), ModelRole::Display), String());
    ModelSelection selection(ModelIndex(1, 1));
    EXPECT_EQ(proxy.mapSelectionToRoot(selection), selection);
}

} // namespace
} // namespace quor
