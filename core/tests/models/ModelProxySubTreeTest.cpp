#include "core/models/ModelProxySubTree.h"

#include "core/tests/support/ProxyTestModels.h"

#include <gtest/gtest.h>

#include <memory>

namespace quor {
namespace {

using test::Recorder;
using test::TreeModel;

// A: A0 / B / C: C0, C1 (C1a, C1b), C2 / D
struct Tree {
    TreeModel model;
    TreeModel::Item* a;
    TreeModel::Item* b;
    TreeModel::Item* c;
    TreeModel::Item* c1;

    Tree()
    {
        a = model.add(nullptr, L"A");
        model.add(a, L"A0");
        b = model.add(nullptr, L"B");
        c = model.add(nullptr, L"C");
        model.add(c, L"C0");
        c1 = model.add(c, L"C1");
        model.add(c1, L"C1a");
        model.add(c1, L"C1b");
        model.add(c, L"C2");
        model.add(nullptr, L"D");
    }
};

// The display texts of a depth-first walk with nextIndex.
std::vector<String> walk(const Model& model)
{
    std::vector<String> names;
    for (ModelIndex i = model.nextIndex(ModelIndex()); i.isValid() && names.size() < 100; i = model.nextIndex(i))
        names.push_back(model.text(i, ModelRole::Display));
    return names;
}

TEST(ModelProxySubTree, ShowsTheBranchBelowTheChosenRoot)
{
    Tree tree;
    ModelProxySubTree proxy;
    proxy.setSourceModel(&tree.model);
    const ModelIndex cIndex = tree.model.indexOf(tree.c);
    proxy.setSubtreeRoot(cIndex);
    const ModelIndex& root = ModelIndex::root();

    EXPECT_EQ(proxy.rowCount(root), 3);
    EXPECT_EQ(proxy.mapToSource(root), cIndex);
    const ModelIndex c1 = proxy.index(1, 0, root);
    EXPECT_EQ(proxy.text(c1, ModelRole::Display), L"C1");
    EXPECT_EQ(proxy.parent(c1), root);
    EXPECT_EQ(proxy.rowCount(c1), 2);
    const ModelIndex c1b = proxy.index(1, 1, c1);
    EXPECT_EQ(proxy.text(c1b, ModelRole::Display), L"C1b#1");
    EXPECT_EQ(proxy.parent(c1b), c1);
    EXPECT_EQ(walk(proxy), (std::vector<String>{L"C0", L"C1", L"C1a", L"C1b", L"C2"}));
    // A top-level row that a caller built without node still means C1, not the source's top-level row 1.
    EXPECT_EQ(proxy.index(1, 1, ModelIndex(1, 0)), c1b);
    EXPECT_EQ(proxy.text(ModelIndex(1, 0), ModelRole::Display), L"C1");

    // Every index of the branch maps to the source and back; the chosen root is the proxy's root.
    for (ModelIndex i = proxy.nextIndex(ModelIndex()); i.isValid(); i = proxy.nextIndex(i)) {
        const ModelIndex source = proxy.mapToSource(i);
        EXPECT_EQ(tree.model.text(source, ModelRole::Display), proxy.text(i, ModelRole::Display));
        EXPECT_EQ(proxy.mapFromSource(source), i);
        EXPECT_EQ(proxy.mapFromRoot(proxy.mapToRoot(i)), i);
    }
    EXPECT_EQ(proxy.mapFromSource(cIndex), root);

    // Indexes outside the branch map to nothing, at any depth.
    const ModelIndex a0 = tree.model.index(0, 0, tree.model.indexOf(tree.a));
    for (const ModelIndex& outside : {tree.model.indexOf(tree.a), a0, tree.model.indexOf(tree.b)})
        EXPECT_FALSE(proxy.mapFromSource(outside).isValid()) << tree.model.text(outside, ModelRole::Display);

    // Selections round-trip and drop what lies outside.
    ModelSelection selection;
    selection.add(c1);
    selection.add(c1b);
    EXPECT_EQ(proxy.mapSelectionFromSource(proxy.mapSelectionToSource(selection)), selection);
    ModelSelection sourceCells;
    sourceCells.add(a0);
    sourceCells.add(proxy.mapToSource(c1b));
    EXPECT_EQ(proxy.mapSelectionFromSource(sourceCells), ModelSelection(c1b));
}

TEST(ModelProxySubTree, WithoutRootMirrorsTheWholeSource)
{
    Tree tree;
    ModelProxySubTree proxy;
    proxy.setSourceModel(&tree.model);
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 4);
    EXPECT_EQ(walk(proxy), walk(tree.model));
    const ModelIndex a0 = tree.model.index(0, 0, tree.model.indexOf(tree.a));
    EXPECT_EQ(proxy.mapFromSource(a0), a0);
    EXPECT_EQ(proxy.parent(a0), tree.model.indexOf(tree.a));
}

TEST(ModelProxySubTree, RowChangesInsideTheBranchArriveInProxyCoordinates)
{
    struct Case {
        const char* name;
        bool withRoot;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"root C",
         true,
         {"rowsInserted(root,3,3)", "rowsInserted(1,2,2)", "rowsRemoved(1,2,2)", "rowsRemoved(root,3,3)"}},
        // Without a root every change is passed on, also those directly below a top-level row (B gains a child).
        {"no root",
         false,
         {"rowsInserted(2,3,3)", "rowsInserted(1,2,2)", "rowsInserted(0,1,1)", "rowsInserted(1,0,0)",
          "rowsInserted(root,4,4)", "rowsRemoved(1,2,2)", "rowsRemoved(2,3,3)"}},
    };
    for (const Case& c : cases) {
        Tree tree;
        ModelProxySubTree proxy;
        proxy.setSourceModel(&tree.model);
        if (c.withRoot)
            proxy.setSubtreeRoot(tree.model.indexOf(tree.c));
        Recorder recorder;
        recorder.watch(proxy);

        tree.model.append(tree.c, L"C3");
        tree.model.append(tree.c1, L"C1c");
        tree.model.append(tree.a, L"A1"); // outside the branch C
        tree.model.append(tree.b, L"B0"); // below a top-level row
        tree.model.append(nullptr, L"E"); // top level
        tree.model.removeLast(tree.c1);
        tree.model.removeLast(tree.c);
        EXPECT_EQ(recorder.events, c.expected) << c.name;
    }
}

TEST(ModelProxySubTree, CellChangesOutsideTheBranchAreDropped)
{
    Tree tree;
    ModelProxySubTree proxy;
    proxy.setSourceModel(&tree.model);
    proxy.setSubtreeRoot(tree.model.indexOf(tree.c));
    Recorder recorder;
    recorder.watch(proxy);

    tree.model.notifyChanged(ModelSelection(tree.model.index(0, 1, tree.model.indexOf(tree.a))));
    EXPECT_TRUE(recorder.events.empty());
    const ModelIndex c0 = tree.model.index(0, 1, tree.model.indexOf(tree.c));
    tree.model.notifyChanged(ModelSelection(c0));
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0], ModelSelection(proxy.index(0, 1, ModelIndex::root())));
}

TEST(ModelProxySubTree, ChoosingARootIsAReset)
{
    Tree tree;
    ModelProxySubTree proxy;
    proxy.setSourceModel(&tree.model);
    Recorder recorder;
    recorder.watch(proxy);
    proxy.setSubtreeRoot(tree.model.indexOf(tree.c1));
    proxy.setSubtreeRoot(tree.model.indexOf(tree.c1));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"aboutToReset", "resetDone", "changed(all)"}));
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 2);

    // A root of one source means nothing to another.
    TreeModel other;
    other.add(nullptr, L"X");
    proxy.setSourceModel(&other);
    EXPECT_FALSE(proxy.subtreeRoot().isValid());
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 1);
}

TEST(ModelProxySubTree, GoneSourceGivesNeutralAnswers)
{
    auto tree = std::make_unique<Tree>();
    ModelProxySubTree proxy;
    proxy.setSourceModel(&tree->model);
    proxy.setSubtreeRoot(tree->model.indexOf(tree->c));
    const ModelIndex c1 = proxy.index(1, 0, ModelIndex::root());
    tree.reset();

    const ModelIndex& root = ModelIndex::root();
    EXPECT_EQ(proxy.sourceModel(), nullptr);
    EXPECT_EQ(proxy.rowCount(root), 0);
    EXPECT_EQ(proxy.index(1, 0, root), ModelIndex(1, 0));
    EXPECT_EQ(proxy.parent(c1), root);
    EXPECT_EQ(proxy.text(c1, ModelRole::Display), String());
    EXPECT_EQ(proxy.mapFromSource(c1), c1);
    EXPECT_EQ(proxy.mapToRoot(c1), c1);
    EXPECT_FALSE(proxy.isValidIndex(proxy.index(0, 0, root)));
}

} // namespace
} // namespace quor
