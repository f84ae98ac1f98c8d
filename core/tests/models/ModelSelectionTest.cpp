#include "core/models/ModelSelection.h"
#include "core/models/Model.h"

#include "core/diag/Exception.h"
#include "core/objects/RCPtr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace quor {
namespace {

// A flat model with a fixed shape; rows listed in `unselectable` lack the selectable flag.
class GridModel : public Model {
public:
    GridModel(int rows, int columns) : m_rows(rows), m_columns(columns) {}
    int rowCount(const ModelIndex&) const override { return m_rows; }
    int columnCount(const ModelIndex&) const override { return m_columns; }
    ItemFlags flags(const ModelIndex& index) const override
    {
        for (int row : unselectable)
            if (row == index.row())
                return ItemFlags(ItemFlags::Enabled);
        return ItemFlags();
    }
    std::vector<int> unselectable;

private:
    int m_rows;
    int m_columns;
};

// An in-memory archive of 32-bit words with the loading flag and the transfers the selection uses.
struct WordArchive {
    bool loading = false;
    std::vector<std::int32_t> words;
    std::size_t position = 0;

    void transfer(int& value)
    {
        if (loading) {
            if (position >= words.size())
                throw std::runtime_error("end of data");
            value = words[position++];
        } else {
            words.push_back(value);
        }
    }
    void transfer(unsigned& value)
    {
        int word = int(value);
        transfer(word);
        value = unsigned(word);
    }
};

std::vector<ModelIndex> entries(const ModelSelection& selection)
{
    return std::vector<ModelIndex>(selection.begin(), selection.end());
}

TEST(ModelSelection, ContainsTreatsWholeRowsAndColumnsAsWildcards)
{
    ModelSelection selection;
    EXPECT_TRUE(selection.add(ModelIndex(2, -1)));
    EXPECT_FALSE(selection.add(ModelIndex(2, 7)));  // inside the whole row
    EXPECT_FALSE(selection.add(ModelIndex(-1, 4))); // a whole column meets the whole row: both are wildcards
    EXPECT_FALSE(selection.add(ModelIndex()));      // the invalid index
    EXPECT_FALSE(selection.contains(ModelIndex(3, 7)));
    EXPECT_EQ(selection.count(), 1);

    ModelSelection column;
    EXPECT_TRUE(column.add(ModelIndex(-1, 4)));
    EXPECT_TRUE(column.contains(ModelIndex(9, 4)));
    EXPECT_FALSE(column.contains(ModelIndex(9, 3)));

    ModelSelection everything;
    everything.append(ModelIndex(-1, -1));
    EXPECT_TRUE(everything.contains(ModelIndex(123, 45)));

    // Nodes must denote the same item.
    RCPtr<ModelPrivate> node(new ModelPrivate);
    EXPECT_FALSE(selection.contains(ModelIndex(2, 1, node.get())));
}

TEST(ModelSelection, ToggleAndRemoveUseExactEquality)
{
    ModelSelection selection;
    selection.add(ModelIndex(1, -1));
    selection.toggle(ModelIndex(1, 3)); // contained through the whole row: nothing to remove, nothing changes
    EXPECT_EQ(entries(selection), (std::vector<ModelIndex>{ModelIndex(1, -1)}));
    selection.toggle(ModelIndex(2, 3));
    EXPECT_EQ(selection.count(), 2);
    selection.toggle(ModelIndex(2, 3));
    EXPECT_EQ(entries(selection), (std::vector<ModelIndex>{ModelIndex(1, -1)}));
    EXPECT_FALSE(selection.remove(ModelIndex(1, 0)));
    EXPECT_TRUE(selection.remove(ModelIndex(1, -1)));
    EXPECT_TRUE(selection.isEmpty());
}

TEST(ModelSelection, SelectRangeEnumeratesRowsOuterColumnsInner)
{
    struct Case {
        const char* name;
        ModelIndex from;
        ModelIndex to;
        std::vector<ModelIndex> expected;
    };
    const Case cases[] = {
        {"cells",
         ModelIndex(4, 0),
         ModelIndex(2, 1),
         {ModelIndex(2, 0), ModelIndex(2, 1), ModelIndex(3, 0), ModelIndex(3, 1), ModelIndex(4, 0), ModelIndex(4, 1)}},
        {"whole columns",
         ModelIndex(-1, 5),
         ModelIndex(-1, 2),
         {ModelIndex(-1, 2), ModelIndex(-1, 3), ModelIndex(-1, 4), ModelIndex(-1, 5)}},
        {"whole rows", ModelIndex(1, -1), ModelIndex(3, 2), {ModelIndex(1, -1), ModelIndex(2, -1), ModelIndex(3, -1)}},
        {"everything is refused", ModelIndex(-1, -1), ModelIndex(-1, -1), {}},
    };
    GridModel model(10, 10);
    for (const Case& c : cases) {
        ModelSelection plain;
        EXPECT_EQ(plain.selectRange(c.from, c.to), !c.expected.empty()) << c.name;
        EXPECT_EQ(entries(plain), c.expected) << c.name;
        EXPECT_EQ(plain.anchor(), c.from) << c.name;
        EXPECT_EQ(plain.current(), c.to) << c.name;

        ModelSelection viaModel;
        viaModel.selectRange(c.from, c.to, model);
        EXPECT_EQ(entries(viaModel), c.expected) << c.name;
    }
}

TEST(ModelSelection, SelectRangeSkipsWhatIsAlreadyContained)
{
    ModelSelection selection;
    selection.add(ModelIndex(3, -1));
    EXPECT_TRUE(selection.selectRange(ModelIndex(2, 0), ModelIndex(4, 0)));
    EXPECT_EQ(entries(selection), (std::vector<ModelIndex>{ModelIndex(3, -1), ModelIndex(2, 0), ModelIndex(4, 0)}));
    EXPECT_FALSE(selection.selectRange(ModelIndex(3, 0), ModelIndex(3, 5)));

    GridModel model(5, 5);
    EXPECT_TRUE(selection.deselectRange(ModelIndex(2, 0), ModelIndex(4, 0), model));
    EXPECT_EQ(entries(selection), (std::vector<ModelIndex>{ModelIndex(3, -1)}));
    EXPECT_EQ(selection.anchor(), ModelIndex(3, 0)); // deselecting keeps the marks
}

TEST(ModelSelection, RowsAndSelectedRows)
{
    ModelSelection selection;
    for (const ModelIndex& index :
         {ModelIndex(3, 0), ModelIndex(1, 0), ModelIndex(3, 1), ModelIndex(-1, 2), ModelIndex(1, 2), ModelIndex(1, 3)})
        selection.append(index);
    std::vector<int> rows{42};
    selection.rows(rows);
    EXPECT_EQ(rows, (std::vector<int>{42, 3, 1, 3, 1}));
    EXPECT_EQ(selection.selectedRows(), (std::vector<int>{1, 3}));
    EXPECT_EQ(selection.selectedRowCount(), 2);
}

TEST(ModelSelection, ValueSemanticsAndEquality)
{
    ModelSelection a;
    a.add(ModelIndex(1, 0));
    a.add(ModelIndex(2, 0));
    ModelSelection b;
    b.add(ModelIndex(2, 0));
    b.add(ModelIndex(1, 0));
    EXPECT_FALSE(a == b); // order counts
    ModelSelection copy(a);
    EXPECT_EQ(copy, a);

    a.setMarks(ModelIndex(1, 0), ModelIndex(2, 0));
    ModelSelection moved;
    moved = std::move(a);
    EXPECT_TRUE(a.isEmpty());
    EXPECT_FALSE(a.anchor().isValid());
    EXPECT_EQ(moved.anchor(), ModelIndex(1, 0));
    EXPECT_EQ(moved.at(1), ModelIndex(2, 0));
    EXPECT_EQ(moved.at(2), ModelIndex());
    EXPECT_EQ(moved.at(-1), ModelIndex());

    moved.swap(b);
    EXPECT_EQ(b.anchor(), ModelIndex(1, 0));
    EXPECT_EQ(moved.at(0), ModelIndex(2, 0));

    ModelSelection other;
    other.addSelection(copy);
    EXPECT_EQ(other, copy);
    EXPECT_EQ(other.current(), ModelIndex(2, 0));
}

TEST(ModelSelection, ExpandAndReduce)
{
    ModelSelection selection;
    selection.append(ModelIndex(1, 2));
    selection.append(ModelIndex(-1, 3));
    selection.append(ModelIndex(4, -1));
    selection.setMarks(ModelIndex(1, 2), ModelIndex(4, 5));

    ModelSelection rows = selection;
    rows.toRows();
    EXPECT_EQ(entries(rows), (std::vector<ModelIndex>{ModelIndex(1, -1), ModelIndex(4, -1)}));
    EXPECT_EQ(rows.current(), ModelIndex(4, -1));

    ModelSelection columns = selection;
    columns.toColumns();
    EXPECT_EQ(entries(columns), (std::vector<ModelIndex>{ModelIndex(-1, 2), ModelIndex(-1, 3)}));
    EXPECT_EQ(columns.anchor(), ModelIndex(-1, 2));

    RCPtr<ModelPrivate> node(new ModelPrivate);
    ModelSelection withNode;
    withNode.append(ModelIndex(0, 0));
    withNode.append(ModelIndex(1, 0, node.get()));
    EXPECT_THROW(withNode.expandToColumns(), Exception);
    EXPECT_EQ(withNode.at(0), ModelIndex(-1, 0)); // entries before the failing one are changed already
}

TEST(ModelSelection, RemoveUnselectable)
{
    GridModel model(3, 2);
    model.unselectable = {1};
    ModelSelection selection;
    for (const ModelIndex& index : {ModelIndex(0, 0), ModelIndex(1, 0), ModelIndex(2, 1), ModelIndex(3, 0)})
        selection.add(index);
    EXPECT_TRUE(selection.removeUnselectable(model));
    EXPECT_EQ(entries(selection), (std::vector<ModelIndex>{ModelIndex(0, 0), ModelIndex(2, 1)}));
    EXPECT_FALSE(selection.removeUnselectable(model));
}

TEST(ModelSelection, OffsetIsAllOrNothing)
{
    GridModel model(3, 2);
    ModelSelection selection;
    selection.select(ModelIndex(0, 0));
    selection.select(ModelIndex(1, 1));
    EXPECT_TRUE(selection.offset(model, 0, 1));
    EXPECT_EQ(entries(selection), (std::vector<ModelIndex>{ModelIndex(1, 0), ModelIndex(2, 1)}));
    EXPECT_EQ(selection.current(), ModelIndex(2, 1));

    const ModelSelection before = selection;
    EXPECT_FALSE(selection.offset(model, 0, 1)); // row 2 is the last row
    EXPECT_EQ(selection, before);
    EXPECT_EQ(selection.current(), ModelIndex(2, 1));
}

TEST(ModelSelection, SerializeRoundTripDropsDuplicatesAndNodes)
{
    RCPtr<ModelPrivate> node(new ModelPrivate);
    ModelSelection selection;
    selection.append(ModelIndex(1, 2));
    selection.append(ModelIndex(1, 2));
    selection.append(ModelIndex(3, -1, node.get()));
    selection.setMarks(ModelIndex(1, 2), ModelIndex(3, -1));

    WordArchive archive;
    selection.serialize(archive, 0);
    EXPECT_EQ(archive.words, (std::vector<std::int32_t>{3, 1, 2, 1, 2, 3, -1, 1, 2, 3, -1}));

    archive.loading = true;
    ModelSelection read;
    read.add(ModelIndex(7, 7));
    read.serialize(archive, 0);
    EXPECT_EQ(entries(read), (std::vector<ModelIndex>{ModelIndex(1, 2), ModelIndex(3, -1)}));
    EXPECT_EQ(read.at(1).node(), nullptr);
    EXPECT_EQ(read.anchor(), ModelIndex(1, 2));
    EXPECT_EQ(read.current(), ModelIndex(3, -1));
}

// A large selection answers from its coordinate counts; every answer must match the plain rule of one entry
// covering another, through appends, removals, a node entry and the changes that rebuild the counts.
TEST(ModelSelection, LargeSelectionAnswersLikeTheWalk)
{
    struct Node : ModelPrivate {};
    RCPtr<Node> node(new Node);
    ModelSelection selection;
    for (int row = 0; row < 200; row += 2)
        selection.add(ModelIndex(row, row % 5));
    EXPECT_TRUE(selection.add(ModelIndex(-1, 9)));
    const auto walk = [&selection](const ModelIndex& index) {
        for (const ModelIndex& entry : selection) {
            const bool rows = entry.row() == index.row() || entry.row() == -1 || index.row() == -1;
            const bool columns = entry.column() == index.column() || entry.column() == -1 || index.column() == -1;
            if (rows && columns && entry.node() == index.node())
                return true;
        }
        return false;
    };
    const auto check = [&](const char* stage) {
        for (int row = -1; row < 202; ++row)
            for (int column = -1; column < 11; ++column) {
                ASSERT_EQ(selection.contains(ModelIndex(row, column)), walk(ModelIndex(row, column)))
                    << stage << " row " << row << " column " << column;
                ASSERT_EQ(selection.contains(ModelIndex(row, column, node.get())),
                          walk(ModelIndex(row, column, node.get())))
                    << stage << " node row " << row << " column " << column;
            }
    };
    check("added");
    EXPECT_FALSE(selection.add(ModelIndex(4, 4)));
    EXPECT_TRUE(selection.remove(ModelIndex(4, 4)));
    EXPECT_FALSE(selection.remove(ModelIndex(4, 4)));
    EXPECT_TRUE(selection.remove(ModelIndex(-1, 9)));
    EXPECT_TRUE(selection.add(ModelIndex(7, -1)));
    check("removed");
    selection.add(ModelIndex(3, 1, node.get()));
    check("node entry");
    selection.expandToRows();
    check("rows");
    ModelSelection copy(selection);
    EXPECT_EQ(copy, selection);
    copy.removeWholeRows();
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_FALSE(copy.contains(ModelIndex(0, -1)));
    check("after copy");
}

} // namespace
} // namespace quor
