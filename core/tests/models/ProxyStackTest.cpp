// A grid's usual stack: sorting over row hiding over tree flattening. Whatever the source does, what the top of
// the stack shows must equal a stack freshly built on the source, and an observer that only follows the top's
// signals must end up with the same rows.
#include "core/models/ModelProxyHide.h"
#include "core/models/ModelProxySort.h"
#include "core/models/ModelProxyTree.h"
#include "core/tests/support/ProxyTestModels.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace quor {
namespace {

using Rows = std::vector<std::string>;

// The test tree, keeping which items are expanded the way a tree source does.
class StackTreeModel : public test::TreeModel {
public:
    bool isExpanded(const ModelIndex& index) const override { return m_expanded.count(itemOf(index)) != 0; }
    void setExpanded(const ModelIndex& index, bool expanded) override
    {
        if (Item* item = itemOf(index); item && expanded)
            m_expanded.insert(item);
        else
            m_expanded.erase(item);
    }
    // Removes the last child of parent, forgetting its expansion first (a new item may reuse its address).
    void removeLastItem(Item* parent)
    {
        const int count = rowCount(indexOf(parent));
        m_expanded.erase(itemOf(index(count - 1, 0, indexOf(parent))));
        removeLast(parent);
    }

private:
    std::set<const Item*> m_expanded;
};

// Names containing "x" are hidden.
bool hidesX(Model* source, int row)
{
    return source->text(source->index(row, 0, ModelIndex::root()), ModelRole::Display).Find(L'x') != wxNOT_FOUND;
}

struct Stack {
    ModelProxyTree tree;
    ModelProxyHide hide;
    ModelProxySort sort;

    // A new stack expands every row; a stack built later takes the expansion kept by the source.
    explicit Stack(StackTreeModel& source, ModelSortMode mode = ModelSortMode::Ascending, bool expandAll = true)
    {
        tree.setSourceModel(&source);
        if (expandAll)
            tree.setAllExpanded(true);
        else
            tree.restoreExpansion();
        hide.setSourceModel(&tree);
        hide.setFilter(hidesX);
        hide.refilter();
        sort.setSourceModel(&hide);
        sort.setSort(0, mode);
    }
    Model& top() { return sort; }
};

Rows rowsOf(Model& model)
{
    return test::rowTexts(model, 0);
}

using Mirror = test::SignalMirror;

struct ProxyStack : ::testing::Test {
    ProxyStack()
    {
        // Top-level items and two levels of children, some of them hidden by name.
        const char* top[] = {"m", "c", "xk", "a", "q"};
        for (const char* name : top) {
            StackTreeModel::Item* item = source.add(nullptr, String(name));
            for (int i = 0; i < 3; ++i) {
                StackTreeModel::Item* child = source.add(item, String(name) + String::Format(L"%d", 2 - i));
                if (i == 1)
                    source.add(child, child->name + L"x");
                source.add(child, child->name + L"z");
            }
        }
    }
    StackTreeModel source;
};

TEST_F(ProxyStack, ShowsTheSortedVisibleFlattenedRows)
{
    Stack stack(source);
    Rows expected;
    {
        // Pre-order of the whole tree, hidden names dropped, then sorted by name.
        Stack unsorted(source, ModelSortMode::None);
        expected = rowsOf(unsorted.top());
    }
    for (const std::string& row : expected)
        EXPECT_EQ(row.find('x'), std::string::npos) << row;
    EXPECT_EQ(expected.size(), 28u); // four visible items with three children and one visible grandchild each
    std::stable_sort(expected.begin(), expected.end());
    EXPECT_EQ(rowsOf(stack.top()), expected);
}

TEST_F(ProxyStack, IndexesAndSelectionsRoundTripToTheRoot)
{
    Stack stack(source);
    Model& top = stack.top();
    ModelSelection selection;
    const int count = top.rowCount(ModelIndex::root());
    for (int row = 0; row < count; ++row) {
        const ModelIndex index = top.index(row, 0, ModelIndex::root());
        const ModelIndex rootIndex = top.mapToRoot(index);
        ASSERT_TRUE(rootIndex.isValid()) << row;
        EXPECT_EQ(source.text(rootIndex, ModelRole::Display), top.text(index, ModelRole::Display)) << row;
        EXPECT_EQ(top.mapFromRoot(rootIndex), index) << row;
        if (row % 3 == 0)
            selection.add(ModelIndex(row, -1));
    }
    const ModelSelection atRoot = top.mapSelectionToRoot(selection);
    EXPECT_EQ(atRoot.count(), selection.count());
    EXPECT_EQ(top.mapSelectionFromRoot(atRoot), selection);

    // A hidden source item has no place at the top.
    StackTreeModel::Item* hidden = source.add(nullptr, L"x-late");
    EXPECT_FALSE(top.mapFromRoot(source.indexOf(hidden)).isValid());
}

// Random inserts, removals, expansion changes and re-sorting; after every step the top equals a fresh stack and
// the mirror kept from the top's signals equals the top.
TEST_F(ProxyStack, ChangesArriveAtTheTopWithTheRightRows)
{
    Stack stack(source);
    Mirror mirror;
    mirror.watch(stack.top());
    std::mt19937 random(7);
    std::vector<StackTreeModel::Item*> parents;
    int added = 0;
    for (int step = 0; step < 300; ++step) {
        const int kind = int(random() % 5);
        const int topCount = source.rowCount(ModelIndex::root());
        StackTreeModel::Item* parent = nullptr;
        if (topCount > 0 && random() % 2) {
            parent = source.itemOf(source.index(int(random() % unsigned(topCount)), 0, ModelIndex::root()));
        }
        if (kind <= 1) {
            // Names mix hidden and visible ones and collide often, which exercises ties.
            const std::string name =
                std::string(1, char('a' + random() % 6)) + (random() % 4 == 0 ? "x" : "") + std::to_string(added++ % 7);
            source.append(parent, String(name));
        } else if (kind == 2) {
            if (source.rowCount(source.indexOf(parent)) > 0)
                source.removeLastItem(parent);
        } else if (kind == 3 && parent) {
            stack.tree.setRowExpanded(stack.tree.mapFromSource(source.indexOf(parent)), random() % 2 == 0);
        } else {
            stack.sort.setSort(0, random() % 2 ? ModelSortMode::Ascending : ModelSortMode::Descending);
        }
        Stack fresh(source, stack.sort.sortMode(), false);
        Rows actual = rowsOf(stack.top());
        ASSERT_EQ(mirror.rows, actual) << "step " << step;
        Rows want = rowsOf(fresh.top());
        // Equal names may sit in either order: compare as sorted lists, and check the top is ordered.
        Rows sortedActual = actual;
        std::sort(sortedActual.begin(), sortedActual.end());
        std::sort(want.begin(), want.end());
        ASSERT_EQ(sortedActual, want) << "step " << step;
        for (std::size_t i = 1; i < actual.size(); ++i) {
            const int order = String(actual[i - 1]).CmpNoCase(String(actual[i]));
            ASSERT_TRUE(stack.sort.sortMode() == ModelSortMode::Ascending ? order <= 0 : order >= 0)
                << "step " << step << " row " << i;
        }
    }
}

TEST_F(ProxyStack, SourceGoneLeavesNeutralAnswers)
{
    auto owned = std::make_unique<StackTreeModel>();
    owned->add(nullptr, L"a");
    owned->add(nullptr, L"b");
    Stack stack(*owned);
    Mirror mirror;
    mirror.watch(stack.top());
    ASSERT_EQ(stack.top().rowCount(ModelIndex::root()), 2);
    owned.reset();
    // The proxy over the dead source is empty at once; the ones above still list their rows until they are
    // refreshed, but every row answers nothing.
    EXPECT_EQ(stack.tree.rowCount(ModelIndex::root()), 0);
    EXPECT_FALSE(stack.tree.index(0, 0, ModelIndex::root()).isValid() &&
                 stack.tree.mapToSource(stack.tree.index(0, 0, ModelIndex::root())).isValid());
    Model& top = stack.top();
    for (int row = 0; row < top.rowCount(ModelIndex::root()); ++row) {
        const ModelIndex index = top.index(row, 0, ModelIndex::root());
        EXPECT_EQ(top.text(index, ModelRole::Display), String());
        EXPECT_FALSE(top.mapToRoot(index).isValid());
        EXPECT_FALSE(top.data(index, ModelRole::Display).isValid());
        EXPECT_FALSE(top.hasChildren(index));
    }
    stack.hide.refilter();
    stack.sort.setSort(0, ModelSortMode::Descending);
    EXPECT_EQ(top.rowCount(ModelIndex::root()), 0);
    EXPECT_EQ(mirror.rows, Rows());
}

} // namespace
} // namespace quor
