#include "core/models/Model.h"
#include "core/models/ModelProxy.h"

#include "core/diag/Exception.h"
#include "core/objects/RCPtr.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace quor {
namespace {

// A flat model of texts in one column.
class ListModel : public Model {
public:
    explicit ListModel(std::vector<String> rows = {}) : m_rows(std::move(rows)) {}
    ListModel(const ListModel&) = default;

    int rowCount(const ModelIndex&) const override { return int(m_rows.size()); }
    String text(const ModelIndex& index, int role) const override
    {
        if (role != ModelRole::Display || index.row() < 0 || index.row() >= int(m_rows.size()))
            return String();
        return m_rows[std::size_t(index.row())];
    }

    std::vector<String> m_rows;
};

// A node of the tree model: the parent of the rows that hang on it.
struct TreeNode : ModelPrivate {
    TreeNode* parentNode = nullptr;
    int rowInParent = -1;
    std::vector<RCPtr<TreeNode>> children;
};

// A small tree model whose indexes carry the node of their parent (null for top-level rows).
class NodeTreeModel : public Model {
public:
    NodeTreeModel() : m_root(new TreeNode) {}

    // Adds a child under node (the root when null) and returns it.
    TreeNode* add(TreeNode* under = nullptr)
    {
        TreeNode* parentNode = under ? under : m_root.get();
        auto* child = new TreeNode;
        child->parentNode = parentNode;
        child->rowInParent = int(parentNode->children.size());
        parentNode->children.emplace_back(child);
        return child;
    }

    TreeNode* nodeOf(const ModelIndex& index) const
    {
        TreeNode* owner = index.node() ? static_cast<TreeNode*>(index.node()) : m_root.get();
        if (index.row() < 0 || index.row() >= int(owner->children.size()))
            return nullptr;
        return owner->children[std::size_t(index.row())].get();
    }

    int rowCount(const ModelIndex& parent) const override
    {
        const TreeNode* node = parent.isValid() ? nodeOf(parent) : m_root.get();
        return node ? int(node->children.size()) : 0;
    }
    bool hasChildren(const ModelIndex& index) const override { return rowCount(index) > 0; }
    ModelIndex index(int row, int column, const ModelIndex& parent) const override
    {
        if (!parent.isValid())
            return ModelIndex(row, column, nullptr);
        TreeNode* node = nodeOf(parent);
        return node ? ModelIndex(row, column, node) : ModelIndex();
    }
    ModelIndex parent(const ModelIndex& index) const override
    {
        auto* owner = static_cast<TreeNode*>(index.node());
        if (!owner || owner == m_root.get())
            return ModelIndex();
        return ModelIndex(owner->rowInParent, index.column(),
                          owner->parentNode == m_root.get() ? nullptr : owner->parentNode);
    }

private:
    RCPtr<TreeNode> m_root;
};

// A proxy that shows its source with the rows in reverse order.
class ReverseProxy : public ModelProxy {
public:
    ReverseProxy() = default;
    ReverseProxy(const ReverseProxy&) = default;

    int rowCount(const ModelIndex& parent) const override
    {
        Model* source = sourceModel();
        return source ? source->rowCount(mapToSource(parent)) : 0;
    }
    ModelIndex mapToSource(const ModelIndex& index) const override { return flip(index); }
    ModelIndex mapFromSource(const ModelIndex& index) const override { return flip(index); }

private:
    ModelIndex flip(const ModelIndex& index) const
    {
        Model* source = sourceModel();
        if (!source || index.row() < 0)
            return index;
        const int rows = source->rowCount(ModelIndex::root());
        if (index.row() >= rows)
            return ModelIndex();
        return ModelIndex(rows - 1 - index.row(), index.column());
    }
};

// Counts the nodes still alive.
struct CountedNode : ModelPrivate {
    explicit CountedNode(int& alive) : m_alive(alive) { ++m_alive; }
    ~CountedNode() override { --m_alive; }
    int& m_alive;
};

// Two distinct node objects that denote the same item when their keys match.
struct KeyNode : ModelPrivate {
    explicit KeyNode(int k) : key(k) {}
    bool equals(const ModelPrivate* other) const override
    {
        auto* node = dynamic_cast<const KeyNode*>(other);
        return node && node->key == key;
    }
    int key;
};

TEST(ModelIndex, InvalidRootAndColumnWord)
{
    EXPECT_EQ(ModelIndex::invalid(), ModelIndex::root());
    EXPECT_FALSE(ModelIndex::root().isValid());
    EXPECT_EQ(ModelIndex::invalid().row(), -1);
    EXPECT_EQ(ModelIndex::invalid().columnWord(), 0x7FFFFFFFu);
    EXPECT_EQ(ModelIndex::invalid().column(), -1);

    const ModelIndex wholeRow(3, -1);
    EXPECT_EQ(wholeRow.columnWord(), 0x7FFFFFFFu);
    EXPECT_EQ(wholeRow.column(), -1);
    EXPECT_TRUE(wholeRow.isWholeRow());
    EXPECT_FALSE(wholeRow.isHeader());
    EXPECT_TRUE(wholeRow.isValid());

    const ModelIndex header(0, 2 | int(ModelIndex::HeaderFlag));
    EXPECT_TRUE(header.isHeader());
    EXPECT_LT(header.column(), 0);
}

TEST(ModelIndex, NodeReferencesFollowCopyMoveAndDestruction)
{
    int alive = 0;
    auto* node = new CountedNode(alive);
    {
        ModelIndex a(1, 0, node);
        EXPECT_EQ(node->refCount(), 1);
        EXPECT_NE(a.columnWord() & ModelIndex::NodeFlag, 0u);
        ModelIndex b(a);
        EXPECT_EQ(node->refCount(), 2);
        EXPECT_EQ(a, b);
        ModelIndex c(std::move(a));
        EXPECT_EQ(node->refCount(), 2);
        EXPECT_EQ(a.node(), nullptr);
        EXPECT_EQ(a.columnWord() & ModelIndex::NodeFlag, 0u);
        b = c; // same node: the count stays
        EXPECT_EQ(node->refCount(), 2);
        b = ModelIndex();
        EXPECT_EQ(node->refCount(), 1);
        c = c; // self-assignment keeps the reference
        EXPECT_EQ(node->refCount(), 1);
    }
    EXPECT_EQ(alive, 0);
}

TEST(ModelIndex, EqualityComparesLow31BitsAndNodesByEquals)
{
    RCPtr<KeyNode> n1(new KeyNode(7));
    RCPtr<KeyNode> n2(new KeyNode(7));
    RCPtr<KeyNode> n3(new KeyNode(8));
    EXPECT_EQ(ModelIndex(2, 1, n1.get()), ModelIndex(2, 1, n2.get()));
    EXPECT_FALSE(ModelIndex(2, 1, n1.get()) == ModelIndex(2, 1, n3.get()));
    EXPECT_FALSE(ModelIndex(2, 1, n1.get()) == ModelIndex(2, 1));
    EXPECT_FALSE(ModelIndex(2, 1) == ModelIndex(2, 2));

    // Bit 31 with equal (null) nodes is not compared.
    ModelIndex withNode(2, 1, n1.get());
    ModelIndex moved(std::move(withNode)); // leaves withNode as {2, 1} without bit 31 and node
    EXPECT_EQ(withNode, ModelIndex(2, 1));
}

TEST(ModelIndex, SetRow)
{
    ModelIndex plain(1, 2);
    plain.setRow(5, nullptr);
    EXPECT_EQ(plain, ModelIndex(5, 2));

    RCPtr<KeyNode> node(new KeyNode(1));
    ModelIndex withNode(1, 2, node.get());
    withNode.setRow(1, nullptr); // same row: nothing happens
    EXPECT_THROW(withNode.setRow(4, nullptr), Exception);
    EXPECT_EQ(withNode.row(), 1);

    NodeTreeModel tree;
    TreeNode* top = tree.add();
    tree.add(top);
    tree.add(top);
    ModelIndex child = tree.index(0, 0, tree.index(0, 0, ModelIndex::root()));
    child.setRow(1, &tree);
    EXPECT_EQ(child, ModelIndex(1, 0, top));
}

TEST(Model, BareModelAnswersNeutralValues)
{
    ListModel bare;
    const ModelIndex& root = ModelIndex::root();
    EXPECT_EQ(bare.rowCount(root), 0);
    EXPECT_EQ(bare.columnCount(root), 1);
    EXPECT_EQ(bare.flags(ModelIndex(0, 0)), ItemFlags(7));
    EXPECT_TRUE(bare.isExpanded(root));
    EXPECT_FALSE(bare.isExpanded(ModelIndex(0, 0)));
    EXPECT_EQ(bare.data(ModelIndex(0, 0), ModelRole::Display).type(), Variant::Type::Invalid);
    EXPECT_EQ(bare.sourceModel(), nullptr);
    EXPECT_EQ(bare.rootModel(), &bare);
    EXPECT_EQ(bare.index(2, -1, ModelIndex(5, 5)).columnWord(), 0x7FFFFFFFu);
    EXPECT_FALSE(bare.setData(ModelIndex(0, 0), ModelRole::Display, Variant(1)));
    EXPECT_EQ(bare.columnHeaderData(ModelIndex(-1, 0), ModelRole::ToolTip).type(), Variant::Type::Invalid);
}

TEST(Model, IsValidIndex)
{
    ListModel model({L"a", L"b"});
    struct Case {
        ModelIndex index;
        bool valid;
    };
    const Case cases[] = {
        {ModelIndex(0, 0), true},  {ModelIndex(1, 0), true},
        {ModelIndex(2, 0), false}, {ModelIndex(-1, 0), false},
        {ModelIndex(1, -1), true}, // whole row
        {ModelIndex(0, 1), false}, {ModelIndex(0, int(ModelIndex::HeaderFlag)), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.isValidIndex(c.index), c.valid) << c.index.row() << "," << c.index.column();
}

TEST(Model, FindIndexExactAndIgnoringCase)
{
    ListModel model({L"alpha", L"Beta", L"beta"});
    EXPECT_EQ(model.findIndex(L"beta", ModelRole::Display, true), ModelIndex(2, 0));
    EXPECT_EQ(model.findIndex(L"beta", ModelRole::Display, false), ModelIndex(1, 0));
    EXPECT_EQ(model.findIndex(L"ALPHA", ModelRole::Display, true), ModelIndex());
    EXPECT_EQ(model.findIndex(L"ALPHA", ModelRole::Display, false), ModelIndex(0, 0));
    EXPECT_EQ(model.findIndex(L"alp", ModelRole::Display, false), ModelIndex());
}

TEST(Model, CompareUsesSortValueElseTextIgnoringCase)
{
    class Sorted : public ListModel {
    public:
        using ListModel::ListModel;
        Variant data(const ModelIndex& index, int role) const override
        {
            if (role == ModelRole::SortValue && withSortValues)
                return Variant(10 - index.row());
            return Model::data(index, role);
        }
        bool withSortValues = false;
    };
    Sorted model({L"apple", L"Banana", L"apple pie", String(L"a\0z", 3), String(L"a\0z", 3)});
    EXPECT_LT(model.compare(ModelIndex(0, 0), ModelIndex(1, 0)), 0); // ignoring case
    EXPECT_LT(model.compare(ModelIndex(0, 0), ModelIndex(2, 0)), 0); // prefix first
    EXPECT_LT(model.compare(ModelIndex(3, 0), ModelIndex(0, 0)), 0); // zero separates
    EXPECT_EQ(model.compare(ModelIndex(3, 0), ModelIndex(4, 0)), 0);
    model.withSortValues = true;
    EXPECT_GT(model.compare(ModelIndex(0, 0), ModelIndex(1, 0)), 0);
    EXPECT_EQ(model.compare(ModelIndex(1, 0), ModelIndex(1, 0)), 0);
}

TEST(Model, NotifyChangedStopsAfterDepth100AndRestoresTheDepth)
{
    ListModel model;
    int emissions = 0;
    std::uint64_t deepest = 0;
    model.changed.connect([&](const ModelSelection& selection, Model* m) {
        EXPECT_TRUE(selection.isEmpty());
        EXPECT_EQ(m, &model);
        ++emissions;
        deepest = std::max(deepest, model.notifyDepth());
        model.notifyChanged();
    });
    model.notifyChanged();
    EXPECT_EQ(emissions, 101);
    EXPECT_EQ(deepest, 101u);
    EXPECT_EQ(model.notifyDepth(), 0u);

    ListModel throwing;
    throwing.changed.connect([](const ModelSelection&, Model*) { throw std::runtime_error("slot"); });
    EXPECT_THROW(throwing.notifyChanged(ModelSelection(ModelIndex(0, 0))), std::runtime_error);
    EXPECT_EQ(throwing.notifyDepth(), 0u);
}

TEST(Model, SlotThatReleasesTheModelDuringChangedIsSafe)
{
    auto* model = new ListModel;
    RCPtr<ListModel> holder(model);
    int calls = 0;
    model->changed.connect([&](const ModelSelection&, Model*) {
        ++calls;
        holder.reset();
    });
    model->changed.connect([&](const ModelSelection&, Model*) { ++calls; });
    model->notifyChanged();
    EXPECT_GE(calls, 1);
}

TEST(Model, EndResetEmitsResetDoneThenChanged)
{
    ListModel model;
    std::vector<std::string> order;
    model.resetDone.connect([&] { order.push_back("reset"); });
    model.changed.connect([&](const ModelSelection& s, Model*) { order.push_back(s.isEmpty() ? "all" : "cells"); });
    model.endReset();
    EXPECT_EQ(order, (std::vector<std::string>{"reset", "all"}));
}

TEST(Model, CopiedModelSignalsReachTheObserversOfTheOriginal)
{
    auto* original = new ListModel({L"x"});
    int heard = 0;
    original->changed.connect([&](const ModelSelection&, Model*) { ++heard; });
    ListModel copy(*original);
    copy.notifyChanged();
    EXPECT_EQ(heard, 1);
    delete original; // the copy keeps its own list of the shared slots
    copy.notifyChanged();
    EXPECT_EQ(heard, 2);
}

TEST(Model, NextAndPreviousIndexWalkTheTreeDepthFirst)
{
    // a, a/0, a/1, a/1/0, b
    NodeTreeModel tree;
    TreeNode* a = tree.add();
    tree.add(a);
    TreeNode* a1 = tree.add(a);
    tree.add(a1);
    tree.add();

    const ModelIndex& root = ModelIndex::root();
    const ModelIndex ia = tree.index(0, 0, root);
    const ModelIndex ia0 = tree.index(0, 0, ia);
    const ModelIndex ia1 = tree.index(1, 0, ia);
    const ModelIndex ia10 = tree.index(0, 0, ia1);
    const ModelIndex ib = tree.index(1, 0, root);
    const std::vector<ModelIndex> order{ia, ia0, ia1, ia10, ib};

    std::vector<ModelIndex> walked;
    for (ModelIndex i = tree.nextIndex(ModelIndex()); i.isValid(); i = tree.nextIndex(i))
        walked.push_back(i);
    EXPECT_EQ(walked, order);

    std::vector<ModelIndex> back;
    for (ModelIndex i = tree.previousIndex(ModelIndex()); i.isValid(); i = tree.previousIndex(i))
        back.push_back(i);
    EXPECT_EQ(back, (std::vector<ModelIndex>{ib, ia10, ia1, ia0, ia}));
    EXPECT_EQ(tree.previousIndex(ia0), ia); // row 0 gives its parent
    EXPECT_EQ(tree.previousIndex(ia), ModelIndex());
}

TEST(Model, NextAndPreviousIndexOnAFlatModelEnd)
{
    ListModel model({L"a", L"b", L"c"});
    EXPECT_EQ(model.nextIndex(ModelIndex()), ModelIndex(0, 0));
    EXPECT_EQ(model.nextIndex(ModelIndex(0, 0)), ModelIndex(1, 0));
    EXPECT_EQ(model.nextIndex(ModelIndex(2, 0)), ModelIndex());
    EXPECT_EQ(model.previousIndex(ModelIndex()), ModelIndex(2, 0));
    EXPECT_EQ(model.previousIndex(ModelIndex(2, 0)), ModelIndex(1, 0));
    EXPECT_EQ(model.previousIndex(ModelIndex(0, 0)), ModelIndex());
}

TEST(Model, OffsetIndex)
{
    ListModel model({L"a", L"b", L"c"});
    struct Case {
        ModelIndex index;
        int columnDelta;
        int rowDelta;
        bool ok;
        ModelIndex expected;
    };
    const Case cases[] = {
        {ModelIndex(0, 0), 0, 1, true, ModelIndex(1, 0)},
        {ModelIndex(2, 0), 0, 1, false, ModelIndex(2, 0)},  // past the last row
        {ModelIndex(0, 0), 0, -1, false, ModelIndex(0, 0)}, // negative row
        {ModelIndex(0, 0), 1, 0, false, ModelIndex(0, 0)},  // one column only
        {ModelIndex(-1, 0), 0, 1, true, ModelIndex(-1, 0)}, // a whole column keeps row -1
        {ModelIndex(1, -1), 3, 1, true, ModelIndex(2, -1)}, // a whole row keeps column -1
    };
    for (const Case& c : cases) {
        ModelIndex index = c.index;
        EXPECT_EQ(model.offsetIndex(index, c.columnDelta, c.rowDelta), c.ok) << c.index.row() << "," << c.rowDelta;
        EXPECT_EQ(index, c.expected) << c.index.row() << "," << c.rowDelta;
    }
}

TEST(Model, MappingAlongTheChain)
{
    ListModel list({L"a", L"b", L"c"});
    ReverseProxy inner;
    inner.setSourceModel(&list);
    ReverseProxy outer;
    outer.setSourceModel(&inner);
    ListModel stranger;

    EXPECT_EQ(outer.rootModel(), &list);
    EXPECT_EQ(inner.mapToModel(ModelIndex(0, 0), &inner), ModelIndex(0, 0));
    EXPECT_EQ(inner.mapToModel(ModelIndex(0, 0), &list), ModelIndex(2, 0));
    EXPECT_EQ(outer.mapToModel(ModelIndex(0, 0), &list), ModelIndex(0, 0));
    EXPECT_EQ(outer.mapToModel(ModelIndex(0, 0), &stranger), ModelIndex());
    EXPECT_EQ(inner.mapFromModel(&list, ModelIndex(0, 0)), ModelIndex(2, 0));
    EXPECT_EQ(outer.mapFromModel(&list, ModelIndex(0, 0)), ModelIndex(0, 0));
    EXPECT_EQ(inner.mapToRoot(ModelIndex(5, 0)), ModelIndex()); // unmappable
    EXPECT_EQ(inner.mapFromRoot(ModelIndex(0, 0)), ModelIndex(2, 0));
    EXPECT_EQ(inner.text(ModelIndex(0, 0), ModelRole::Display), L"c");
    EXPECT_EQ(inner.rootIndex(0, 0), ModelIndex(2, 0));

    ModelSelection selection;
    selection.select(ModelIndex(0, 0));
    selection.select(ModelIndex(9, 0)); // maps to nothing
    selection.setMarks(ModelIndex(0, 0), ModelIndex(1, 0));
    const ModelSelection toSource = inner.mapSelectionToSource(selection);
    EXPECT_EQ(toSource, ModelSelection(ModelIndex(2, 0)));
    EXPECT_EQ(toSource.anchor(), ModelIndex(2, 0));
    EXPECT_EQ(toSource.current(), ModelIndex(1, 0));
    const ModelSelection toRoot = inner.mapSelectionToRoot(selection);
    EXPECT_EQ(toRoot.current(), ModelIndex(2, 0)); // marks end at the last index added
    EXPECT_EQ(inner.mapSelectionToModel(selection, &list), toSource);
    EXPECT_TRUE(inner.mapSelectionToModel(selection, &stranger).isEmpty());
    EXPECT_EQ(outer.mapSelectionFromModel(&list, ModelSelection(ModelIndex(1, 0))), ModelSelection(ModelIndex(1, 0)));
}

} // namespace
} // namespace quor
