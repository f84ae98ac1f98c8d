#include "core/models/ModelProxyTree.h"

#include "core/objects/RCPtr.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace quor {
namespace {

// A tree source: every index carries the item of its parent row as node (the top-level rows carry the invisible
// root item). Its owner changes it by hand and announces the changes with the row signals.
class TreeSource : public Model {
public:
    struct Item : ModelPrivate {
        String name;
        Item* parent = nullptr;
        int row = -1;
        bool expanded = false;
        std::uint32_t flags = ItemFlags::Default;
        std::vector<RCPtr<Item>> children;
    };

    TreeSource() : m_root(new Item) {}

    Item* root() const { return m_root.get(); }

    Item* itemAt(const ModelIndex& index) const
    {
        if (!index.isValid())
            return m_root.get();
        auto* parentItem = static_cast<Item*>(index.node());
        if (!parentItem || index.row() < 0 || index.row() >= int(parentItem->children.size()))
            return nullptr;
        return parentItem->children[std::size_t(index.row())].get();
    }
    ModelIndex indexOf(const Item* item) const
    {
        if (!item || item == m_root.get())
            return ModelIndex();
        return ModelIndex(item->row, 0, item->parent);
    }

    // Adds the named children at row (end when -1) without announcing them.
    Item* add(Item* parentItem, const std::string& name, int row = -1)
    {
        RCPtr<Item> item(new Item);
        item->name = String(name);
        item->parent = parentItem;
        auto& list = parentItem->children;
        if (row < 0) {
            item->row = int(list.size());
            list.push_back(item);
        } else {
            list.insert(list.begin() + row, item);
            renumber(parentItem);
        }
        return item.get();
    }
    void insertAnnounced(Item* parentItem, int row, const std::vector<std::string>& names)
    {
        for (std::size_t i = 0; i < names.size(); ++i)
            add(parentItem, names[i], row + int(i));
        emitRowsInserted(indexOf(parentItem), row, row + int(names.size()) - 1);
    }
    void removeAnnounced(Item* parentItem, int first, int last)
    {
        auto& list = parentItem->children;
        list.erase(list.begin() + first, list.begin() + last + 1);
        renumber(parentItem);
        emitRowsRemoved(indexOf(parentItem), first, last);
    }

    int rowCount(const ModelIndex& parent) const override
    {
        const Item* item = itemAt(parent);
        return item ? int(item->children.size()) : 0;
    }
    ModelIndex index(int row, int column, const ModelIndex& parent) const override
    {
        Item* item = itemAt(parent);
        if (!item || row < 0 || row >= int(item->children.size()))
            return ModelIndex();
        return ModelIndex(row, column, item);
    }
    ModelIndex parent(const ModelIndex& index) const override
    {
        auto* parentItem = static_cast<Item*>(index.node());
        return index.isValid() && parentItem ? indexOf(parentItem) : ModelIndex();
    }
    String text(const ModelIndex& index, int) const override
    {
        const Item* item = index.isValid() ? itemAt(index) : nullptr;
        return item ? item->name : String();
    }
    bool hasChildren(const ModelIndex& index) const override
    {
        const Item* item = itemAt(index);
        return item && !item->children.empty();
    }
    ItemFlags flags(const ModelIndex& index) const override
    {
        const Item* item = index.isValid() ? itemAt(index) : nullptr;
        return item ? ItemFlags(item->flags) : ItemFlags(0);
    }
    bool isExpanded(const ModelIndex& index) const override
    {
        const Item* item = index.isValid() ? itemAt(index) : nullptr;
        return item ? item->expanded : index == ModelIndex::root();
    }
    void setExpanded(const ModelIndex& index, bool expanded) override
    {
        if (Item* item = index.isValid() ? itemAt(index) : nullptr)
            item->expanded = expanded;
        ++setExpandedCalls;
    }

    // The visible rows a tree grid should show: pre-order over the expanded items.
    std::vector<std::string> flattened() const
    {
        std::vector<std::string> rows;
        std::vector<const Item*> stack;
        for (auto it = m_root->children.rbegin(); it != m_root->children.rend(); ++it)
            stack.push_back(it->get());
        while (!stack.empty()) {
            const Item* item = stack.back();
            stack.pop_back();
            rows.push_back(item->name.ToStdString());
            if (item->expanded)
                for (auto it = item->children.rbegin(); it != item->children.rend(); ++it)
                    stack.push_back(it->get());
        }
        return rows;
    }

    int setExpandedCalls = 0;

private:
    static void renumber(Item* parentItem)
    {
        for (std::size_t i = 0; i < parentItem->children.size(); ++i)
            parentItem->children[i]->row = int(i);
    }

    RCPtr<Item> m_root;
};

std::vector<std::string> rowsOf(const Model& model)
{
    std::vector<std::string> rows;
    const int count = model.rowCount(ModelIndex::root());
    for (int row = 0; row < count; ++row)
        rows.push_back(model.text(ModelIndex(row, 0), ModelRole::Display).ToStdString());
    return rows;
}

using Rows = std::vector<std::string>;

// Records the proxy's announcements.
struct TreeRecorder {
    std::vector<std::string> events;
    void watch(Model& model)
    {
        model.rowsInserted.connect([this](const ModelIndex& parent, int first, int last) {
            events.push_back("inserted(" + std::to_string(parent.row()) + "," + std::to_string(first) + "," +
                             std::to_string(last) + ")");
        });
        model.rowsRemoved.connect([this](const ModelIndex& parent, int first, int last) {
            events.push_back("removed(" + std::to_string(parent.row()) + "," + std::to_string(first) + "," +
                             std::to_string(last) + ")");
        });
        model.changed.connect(
            [this](const ModelSelection& s, Model*) { events.push_back(s.isEmpty() ? "changed(all)" : "changed"); });
        model.resetDone.connect([this] { events.push_back("resetDone"); });
    }
};

// Top-level A, B (children B1 with B1a, and B2), C.
struct SmallTree : ::testing::Test {
    SmallTree()
    {
        auto* root = source.root();
        a = source.add(root, "A");
        b = source.add(root, "B");
        b1 = source.add(b, "B1");
        b1a = source.add(b1, "B1a");
        b2 = source.add(b, "B2");
        c = source.add(root, "C");
        proxy.setSourceModel(&source);
    }
    TreeSource source;
    ModelProxyTree proxy;
    TreeSource::Item *a, *b, *b1, *b1a, *b2, *c;
};

TEST_F(SmallTree, ExpandCollapseAndRestoreBelow)
{
    EXPECT_EQ(rowsOf(proxy), (Rows{"A", "B", "C"}));
    EXPECT_FALSE(proxy.isRowOpen(ModelIndex(1, 0)));

    ASSERT_TRUE(proxy.expandRow(ModelIndex(1, 0)));
    EXPECT_EQ(rowsOf(proxy), (Rows{"A", "B", "B1", "B2", "C"}));
    EXPECT_TRUE(proxy.isRowOpen(ModelIndex(1, 0)));
    EXPECT_TRUE(b->expanded); // mirrored to the source

    ASSERT_TRUE(proxy.expandRow(ModelIndex(2, 0)));
    EXPECT_EQ(rowsOf(proxy), (Rows{"A", "B", "B1", "B1a", "B2", "C"}));

    ASSERT_TRUE(proxy.collapseRow(ModelIndex(1, 0)));
    EXPECT_EQ(rowsOf(proxy), (Rows{"A", "B", "C"}));
    EXPECT_FALSE(b->expanded);
    EXPECT_TRUE(b1->expanded);

    ASSERT_TRUE(proxy.expandRow(ModelIndex(1, 0))); // B1 comes back expanded
    EXPECT_EQ(rowsOf(proxy), (Rows{"A", "B", "B1", "B1a", "B2", "C"}));
    EXPECT_EQ(rowsOf(proxy), source.flattened());
}

TEST_F(SmallTree, RepeatedOrImpossibleExpansionChangesNothing)
{
    TreeRecorder recorder;
    recorder.watch(proxy);
    EXPECT_FALSE(proxy.expandRow(ModelIndex(0, 0)));   // A has no children
    EXPECT_FALSE(proxy.collapseRow(ModelIndex(1, 0))); // B is collapsed
    EXPECT_FALSE(proxy.expandRow(ModelIndex(7, 0)));   // no such row
    EXPECT_TRUE(recorder.events.empty());

    ASSERT_TRUE(proxy.expandRow(ModelIndex(1, 0)));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"changed(all)"}));
    recorder.events.clear();
    EXPECT_FALSE(proxy.expandRow(ModelIndex(1, 0)));
    EXPECT_TRUE(recorder.events.empty());

    proxy.toggleRow(ModelIndex(1, 0));
    EXPECT_EQ(rowsOf(proxy), (Rows{"A", "B", "C"}));
    proxy.toggleRow(ModelIndex(1, 0));
    EXPECT_EQ(rowsOf(proxy), (Rows{"A", "B", "B1", "B2", "C"}));
    proxy.setRowExpanded(ModelIndex(1, 0), false);
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 3);
}

TEST_F(SmallTree, IndexAndSelectionMappingRoundTrip)
{
    proxy.expandRow(ModelIndex(1, 0));
    proxy.expandRow(ModelIndex(2, 0));
    // A B B1 B1a B2 C
    for (int row = 0; row < proxy.rowCount(ModelIndex::root()); ++row) {
        const ModelIndex flat(row, 1);
        const ModelIndex sourceIndex = proxy.mapToSource(flat);
        ASSERT_TRUE(sourceIndex.isValid()) << row;
        EXPECT_EQ(sourceIndex.column(), 1);
        EXPECT_EQ(proxy.mapFromSource(sourceIndex), flat) << row;
        EXPECT_EQ(proxy.parent(flat), ModelIndex::root());
        EXPECT_EQ(proxy.mapFromRoot(proxy.mapToRoot(flat)), flat);
    }
    EXPECT_EQ(source.itemAt(proxy.mapToSource(ModelIndex(3, 0))), b1a);
    EXPECT_EQ(source.itemAt(proxy.mapToSource(ModelIndex(5, 0))), c);
    EXPECT_FALSE(proxy.mapToSource(ModelIndex(6, 0)).isValid());

    ModelSelection selection;
    selection.select(ModelIndex(3, 0));
    selection.select(ModelIndex(5, -1));
    const ModelSelection inSource = proxy.mapSelectionToSource(selection);
    ASSERT_EQ(inSource.count(), 2);
    EXPECT_EQ(source.itemAt(inSource.at(0)), b1a);
    EXPECT_TRUE(inSource.at(1).isWholeRow());
    EXPECT_EQ(proxy.mapSelectionFromSource(inSource), selection);

    // A row below a collapsed row is not visible.
    proxy.collapseRow(ModelIndex(2, 0));
    EXPECT_FALSE(proxy.mapFromSource(source.indexOf(b1a)).isValid());
    EXPECT_EQ(proxy.mapSelectionFromSource(inSource).count(), 1);
}

TEST_F(SmallTree, SourceRowsArriveAtTheirFlatRows)
{
    proxy.expandRow(ModelIndex(1, 0)); // A B B1 B2 C
    TreeRecorder recorder;
    recorder.watch(proxy);

    source.insertAnnounced(source.root(), 0, {"X", "Y"}); // before the expanded B
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"inserted(-1,0,1)"}));
    EXPECT_EQ(rowsOf(proxy), (Rows{"X", "Y", "A", "B", "B1", "B2", "C"}));
    EXPECT_TRUE(proxy.isRowOpen(ModelIndex(3, 0)));
    EXPECT_EQ(source.itemAt(proxy.mapToSource(ModelIndex(4, 0))), b1);

    recorder.events.clear();
    source.insertAnnounced(b, 0, {"B0"}); // first row under the expanded B stands directly after it
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"inserted(-1,4,4)"}));
    EXPECT_EQ(rowsOf(proxy), (Rows{"X", "Y", "A", "B", "B0", "B1", "B2", "C"}));

    recorder.events.clear();
    source.insertAnnounced(b1, 1, {"B1b"}); // under the collapsed B1
    source.removeAnnounced(b1, 0, 0);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(rowsOf(proxy), (Rows{"X", "Y", "A", "B", "B0", "B1", "B2", "C"}));

    proxy.expandRow(ModelIndex(5, 0)); // B1 shows its one remaining child
    EXPECT_EQ(rowsOf(proxy), (Rows{"X", "Y", "A", "B", "B0", "B1", "B1b", "B2", "C"}));

    recorder.events.clear();
    source.removeAnnounced(source.root(), 3, 3); // B with everything visible below it
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"removed(-1,3,7)"}));
    EXPECT_EQ(rowsOf(proxy), (Rows{"X", "Y", "A", "C"}));
    EXPECT_EQ(proxy.mapFromSource(source.indexOf(c)), ModelIndex(3, 0));
}

TEST_F(SmallTree, InsertedTopLevelRowsTakeTheSourceExpansion)
{
    TreeSource::Item* d = source.add(source.root(), "D", 3);
    source.add(d, "D1");
    d->expanded = true;
    source.emitRowsInserted(ModelIndex::root(), 3, 3);
    EXPECT_EQ(rowsOf(proxy), (Rows{"A", "B", "C", "D", "D1"}));
}

TEST_F(SmallTree, ExpandAllAndCollapseAll)
{
    proxy.setAllExpanded(true);
    EXPECT_EQ(rowsOf(proxy), (Rows{"A", "B", "B1", "B1a", "B2", "C"}));
    EXPECT_EQ(rowsOf(proxy), source.flattened());
    proxy.setAllExpanded(false);
    EXPECT_EQ(rowsOf(proxy), (Rows{"A", "B", "C"}));
    EXPECT_FALSE(b1->expanded);
}

TEST_F(SmallTree, RevealAndIndent)
{
    b->flags |= ItemFlags::Category;
    proxy.revealIndex(source.indexOf(b1a));
    EXPECT_EQ(rowsOf(proxy), (Rows{"A", "B", "B1", "B1a", "B2", "C"}));
    EXPECT_EQ(proxy.indentLevel(ModelIndex(0, 0)), 0);
    EXPECT_EQ(proxy.indentLevel(ModelIndex(2, 0)), 0); // parent B is a category
    EXPECT_EQ(proxy.indentLevel(ModelIndex(3, 0)), 1); // B1 counts, B does not
}

TEST_F(SmallTree, NewSourceAndResetReadTheSourceExpansion)
{
    b->expanded = true;
    b1->expanded = true;
    TreeRecorder recorder;
    recorder.watch(proxy);
    source.aboutToReset.emit();
    source.endReset();
    EXPECT_EQ(rowsOf(proxy), (Rows{"A", "B", "B1", "B1a", "B2", "C"}));
    ASSERT_GE(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events.front(), "resetDone");

    ModelProxyTree other;
    other.setSourceModel(&source);
    EXPECT_EQ(rowsOf(other), source.flattened());
}

TEST_F(SmallTree, ColumnsAndChangesArePassedOn)
{
    TreeRecorder recorder;
    recorder.watch(proxy);
    int columnSignals = 0;
    proxy.columnsInserted.connect([&](const ModelIndex& parent, int first, int last) {
        EXPECT_EQ(parent, ModelIndex::root());
        EXPECT_EQ(first, 1);
        EXPECT_EQ(last, 2);
        ++columnSignals;
    });
    source.emitColumnsInserted(source.indexOf(b), 1, 2);
    EXPECT_EQ(columnSignals, 1);

    ModelSelection changedCell;
    changedCell.select(source.index(2, 0, ModelIndex::root()));
    source.notifyChanged(changedCell);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"changed"}));
}

// A source whose drops open the target row, as a folder tree that shows where the items went.
class DropIntoSource : public TreeSource {
public:
    bool dropItems(int, const ModelIndex& target, ModelSelection selection, ModelSelection* result) override
    {
        if (selection.isEmpty())
            return false;
        itemAt(target)->expanded = true;
        if (result)
            *result = ModelSelection(target);
        return true;
    }
};

TEST(ModelProxyTree, DroppedRowsTakeTheirExpansionFromTheSource)
{
    DropIntoSource source;
    source.add(source.root(), "A");
    auto* b = source.add(source.root(), "B");
    source.add(b, "B1");
    ModelProxyTree proxy;
    proxy.setSourceModel(&source);

    ModelSelection result;
    ASSERT_TRUE(proxy.dropItems(0, ModelIndex(1, 0), ModelSelection(ModelIndex(0, 0)), &result));
    EXPECT_EQ(result, ModelSelection(ModelIndex(1, 0)));
    EXPECT_EQ(rowsOf(proxy), (Rows{"A", "B", "B1"}));
    EXPECT_FALSE(proxy.dropItems(0, ModelIndex(1, 0), ModelSelection(), nullptr));
}

TEST(ModelProxyTree, GoneSourceAnswersNeutralValues)
{
    ModelProxyTree proxy;
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 0);
    EXPECT_FALSE(proxy.mapToSource(ModelIndex(0, 0)).isValid());
    EXPECT_FALSE(proxy.mapToRoot(ModelIndex(0, 0)).isValid());
    {
        auto source = std::make_unique<TreeSource>();
        auto* x = source->add(source->root(), "X");
        source->add(x, "X1");
        proxy.setSourceModel(source.get());
        proxy.expandRow(ModelIndex(0, 0));
        EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 2);
    }
    EXPECT_EQ(proxy.sourceModel(), nullptr);
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 0);
    EXPECT_FALSE(proxy.mapToSource(ModelIndex(1, 0)).isValid());
    EXPECT_FALSE(proxy.mapFromSource(ModelIndex(0, 0)).isValid());
    EXPECT_EQ(proxy.text(ModelIndex(1, 0), ModelRole::Display), String());
    EXPECT_FALSE(proxy.expandRow(ModelIndex(0, 0)));
    EXPECT_FALSE(proxy.collapseRow(ModelIndex(0, 0)));
    EXPECT_FALSE(proxy.isRowOpen(ModelIndex(0, 0)));
    proxy.toggleRow(ModelIndex(0, 0));
    proxy.setAllExpanded(true);
    EXPECT_EQ(proxy.indentLevel(ModelIndex(1, 0)), 0);
    proxy.recount();
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 0);
}

// A source that empties itself while it is being told to expand a row.
class ResettingSource : public TreeSource {
public:
    void setExpanded(const ModelIndex& index, bool expanded) override
    {
        TreeSource::setExpanded(index, expanded);
        if (resetOnExpand) {
            resetOnExpand = false;
            aboutToReset.emit();
            root()->children.clear();
            endReset();
        }
    }
    bool resetOnExpand = false;
};

TEST(ModelProxyTree, SourceResetDuringExpansionIsCaughtUp)
{
    ResettingSource source;
    auto* x = source.add(source.root(), "X");
    source.add(x, "X1");
    ModelProxyTree proxy;
    proxy.setSourceModel(&source);
    source.resetOnExpand = true;
    proxy.expandRow(ModelIndex(0, 0));
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 0);
    EXPECT_FALSE(proxy.mapToSource(ModelIndex(0, 0)).isValid());
}

// Random edits of source and expansion: the proxy must always show the source's pre-order of expanded rows, and
// the row signals must describe each source change exactly.
TEST(ModelProxyTree, RandomEditsKeepTheFlatListAndSignalsExact)
{
    std::mt19937 random(12345);
    TreeSource source;
    std::vector<TreeSource::Item*> items;
    int names = 0;
    auto newName = [&] { return "n" + std::to_string(names++); };
    for (int i = 0; i < 6; ++i)
        items.push_back(source.add(source.root(), newName()));
    for (int i = 0; i < 40; ++i) {
        TreeSource::Item* parent = items[random() % items.size()];
        items.push_back(source.add(parent, newName()));
    }
    ModelProxyTree proxy;
    proxy.setSourceModel(&source);

    Rows shadow = rowsOf(proxy);
    proxy.rowsInserted.connect([&](const ModelIndex&, int first, int last) {
        for (int row = first; row <= last; ++row)
            shadow.insert(shadow.begin() + row, proxy.text(ModelIndex(row, 0), ModelRole::Display).ToStdString());
    });
    proxy.rowsRemoved.connect([&](const ModelIndex&, int first, int last) {
        shadow.erase(shadow.begin() + first, shadow.begin() + last + 1);
    });

    // Items are collected afresh each step since removals delete them.
    auto allItems = [&] {
        std::vector<TreeSource::Item*> list;
        std::vector<TreeSource::Item*> stack{source.root()};
        while (!stack.empty()) {
            auto* item = stack.back();
            stack.pop_back();
            list.push_back(item);
            for (auto& child : item->children)
                stack.push_back(child.get());
        }
        return list;
    };

    for (int step = 0; step < 600; ++step) {
        const int rows = proxy.rowCount(ModelIndex::root());
        const auto kind = random() % 6;
        if (kind <= 1 && rows > 0) {
            proxy.toggleRow(ModelIndex(int(random() % unsigned(rows)), 0));
            shadow = rowsOf(proxy);
        } else if (kind == 2) {
            auto list = allItems();
            auto* parent = list[random() % list.size()];
            const int at = int(random() % (parent->children.size() + 1));
            std::vector<std::string> added;
            for (unsigned i = 0, n = 1 + random() % 3; i < n; ++i)
                added.push_back(newName());
            source.insertAnnounced(parent, at, added);
        } else if (kind == 3) {
            auto list = allItems();
            auto* parent = list[random() % list.size()];
            if (parent->children.empty() || (parent == source.root() && parent->children.size() < 3))
                continue;
            const int first = int(random() % parent->children.size());
            const int last = std::min(int(parent->children.size()) - 1, first + int(random() % 2));
            source.removeAnnounced(parent, first, last);
        } else if (kind == 4) {
            proxy.setAllExpanded(random() % 4 != 0);
            shadow = rowsOf(proxy);
        } else if (rows > 0) {
            const ModelIndex flat(int(random() % unsigned(rows)), 0);
            EXPECT_EQ(proxy.mapFromSource(proxy.mapToSource(flat)), flat);
        }
        const Rows expected = source.flattened();
        ASSERT_EQ(rowsOf(proxy), expected) << "step " << step;
        ASSERT_EQ(shadow, expected) << "step " << step;
    }
}

// Wide and deep trees: expanding and collapsing everything must stay far from quadratic (hundreds of thousands of
// rows would take minutes otherwise).
TEST(ModelProxyTree, LargeTreesExpandWithoutQuadraticCost)
{
    constexpr int Wide = 100000;
    TreeSource source;
    auto* top = source.add(source.root(), "top");
    for (int i = 0; i < Wide; ++i)
        source.add(source.add(top, "c"), "g");
    ModelProxyTree proxy;
    proxy.setSourceModel(&source);

    // The last child expanded first, so every later expansion lands before it among its siblings.
    proxy.expandRow(ModelIndex(0, 0));
    proxy.expandRow(ModelIndex(Wide, 0));
    proxy.setAllExpanded(true);
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 1 + 2 * Wide);
    EXPECT_EQ(source.itemAt(proxy.mapToSource(ModelIndex(2 * Wide, 0))), top->children.back()->children[0].get());
    EXPECT_EQ(proxy.mapFromSource(source.indexOf(top->children[Wide / 2].get())), ModelIndex(1 + Wide, 0));

    source.insertAnnounced(top, 0, {"first"});
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 2 + 2 * Wide);
    source.removeAnnounced(top, 0, Wide / 2);
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 1 + 2 * (Wide - Wide / 2));

    proxy.setAllExpanded(false);
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 1);
}

} // namespace
} // namespace quor
