// The flat-tree sort order: parents before children and subtrees together in both directions, model order above
// the natural-order depth, case-insensitive texts below it.
#include "app/project/ProjectTreeSortPolicy.h"

#include <gtest/gtest.h>

#include "app/project/ProjectModel.h"
#include "core/models/ModelProxySort.h"
#include "core/models/ModelProxyTree.h"

using quor::String;

namespace {

// b-log (zeta, Alpha (y, X)), a-log (m): the rows of a flattened, fully expanded tree.
class FlatTreeSort : public testing::Test {
protected:
    void SetUp() override
    {
        auto add = [](AbstractProjectItem& parent, const wchar_t* name) {
            ProjectItemPtr item(new ProjectItemFolder(name));
            parent.addChild(item);
            return item;
        };
        ProjectItemPtr b = add(m_model->rootItem(), L"b-log");
        add(*b, L"zeta");
        ProjectItemPtr alpha = add(*b, L"Alpha");
        add(*alpha, L"y");
        add(*alpha, L"X");
        ProjectItemPtr a = add(m_model->rootItem(), L"a-log");
        add(*a, L"m");
        m_tree.setSourceModel(m_model.get());
        m_tree.setAllExpanded(true);
        m_sort.setSourceModel(&m_tree);
        m_sort.setSortPolicy(&m_policy);
    }

    std::vector<String> sorted(int depth, quor::ModelSortMode mode)
    {
        m_policy.setNaturalDepth(depth);
        m_sort.setSort(0, mode);
        std::vector<String> rows;
        for (int row = 0; row < m_sort.rowCount({}); ++row)
            rows.push_back(m_sort.text(m_sort.index(row, 0, {}), quor::ModelRole::Display));
        return rows;
    }

    quor::RCPtr<ProjectModel> m_model{new ProjectModel(nullptr)};
    quor::ModelProxyTree m_tree;
    quor::ModelProxySort m_sort;
    quor::FlatTreeModelSortPolicy m_policy;
};

using Rows = std::vector<String>;

} // namespace

TEST_F(FlatTreeSort, OrdersSiblingsOnlyAndKeepsSubtreesTogether)
{
    ASSERT_EQ(sorted(2, quor::ModelSortMode::None), (Rows{L"b-log", L"zeta", L"Alpha", L"y", L"X", L"a-log", L"m"}));
    struct Case {
        int depth;
        quor::ModelSortMode mode;
        Rows rows;
    };
    const Case cases[] = {
        // Top-level rows and their children keep the model's order; grandchildren go by text, ignoring case.
        {2, quor::ModelSortMode::Ascending, {L"b-log", L"zeta", L"Alpha", L"X", L"y", L"a-log", L"m"}},
        {2, quor::ModelSortMode::Descending, {L"b-log", L"zeta", L"Alpha", L"y", L"X", L"a-log", L"m"}},
        // Without a natural-order depth every level goes by text; descending still puts parents first.
        {0, quor::ModelSortMode::Ascending, {L"a-log", L"m", L"b-log", L"Alpha", L"X", L"y", L"zeta"}},
        {0, quor::ModelSortMode::Descending, {L"b-log", L"zeta", L"Alpha", L"y", L"X", L"a-log", L"m"}},
        {1, quor::ModelSortMode::Ascending, {L"b-log", L"Alpha", L"X", L"y", L"zeta", L"a-log", L"m"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sorted(c.depth, c.mode), c.rows) << c.depth << " " << int(c.mode);
}

TEST_F(FlatTreeSort, AnOrderOtherThanAscendingOrDescendingLeavesTheRows)
{
    quor::ModelRowMap rows;
    for (int32_t row : {6, 0, 3})
        rows.push_back(row);
    m_policy.sort(&m_tree, rows, 0, quor::ModelSortMode(7));
    EXPECT_EQ(rows[0], 6);
    EXPECT_EQ(rows[1], 0);
    EXPECT_EQ(rows[2], 3);
}

TEST_F(FlatTreeSort, TextsDifferingOnlyInCaseAreEqualKeys)
{
    ProjectItemPtr parent = m_model->rootItem().childAt(1);
    ProjectItemPtr upper(new ProjectItemFolder(L"M"));
    parent->addChild(upper);
    m_model->emitRowsInserted(m_model->indexOf(parent.get()), 1, 1);
    const Rows rows = sorted(0, quor::ModelSortMode::Ascending);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0], L"a-log");
    EXPECT_TRUE((rows[1] == L"m" && rows[2] == L"M") || (rows[1] == L"M" && rows[2] == L"m"));
    EXPECT_EQ(rows[3], L"b-log");
}
