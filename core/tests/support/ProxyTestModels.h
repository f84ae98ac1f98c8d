// Small source models over vectors for the tests of proxies: a flat table, a tree with counted nodes, and a
// recorder of what a model announces.
#pragma once

#include "core/models/Model.h"
#include "core/objects/RCPtr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quor::test {

// A flat table of texts "r<row>c<column>" with row headers "R<row>" and column headers "C<column>". Like the
// system's list models it answers its row count for every parent, refuses insertRow, and grows by one row when
// the row just past its end is written.
class TableModel : public Model {
public:
    TableModel(int rows, int columns) : m_columns(columns)
    {
        for (int r = 0; r < rows; ++r)
            m_cells.push_back(makeRow(r));
    }

    int rowCount(const ModelIndex&) const override { return int(m_cells.size()); }
    int columnCount(const ModelIndex&) const override { return m_columns; }
    String text(const ModelIndex& index, int role) const override
    {
        if (role != ModelRole::Display || !holds(index))
            return String();
        return m_cells[std::size_t(index.row())][std::size_t(index.column())];
    }
    Variant data(const ModelIndex& index, int role) const override { return Variant(text(index, role)); }
    bool setData(const ModelIndex& index, int role, const Variant& value) override
    {
        if (role != ModelRole::Display || index.row() < 0 || index.column() < 0 || index.column() >= m_columns)
            return false;
        if (index.row() == rowCount(ModelIndex::root()))
            m_cells.push_back(std::vector<String>(std::size_t(m_columns)));
        if (!holds(index))
            return false;
        m_cells[std::size_t(index.row())][std::size_t(index.column())] = value.toString();
        return true;
    }
    ItemFlags flags(const ModelIndex& index) const override
    {
        return holds(index) ? ItemFlags(ItemFlags::Default | ItemFlags::CheckBox) : ItemFlags(0);
    }
    String rowHeaderText(int row, const ModelIndex&) const override { return String::Format(L"R%d", row); }
    String columnHeaderText(int column, const ModelIndex&) const override { return String::Format(L"C%d", column); }
    bool insertRow(int row, const ModelIndex&) override
    {
        insertRowCalls.push_back(row);
        return false;
    }
    void itemEdited(const ModelIndex& index, int, int) override { edited.push_back(index); }

    // Inserts rows first..last and announces them.
    void insertRows(int first, int last)
    {
        for (int r = first; r <= last; ++r)
            m_cells.insert(m_cells.begin() + r, makeRow(r));
        emitRowsInserted(ModelIndex::root(), first, last);
    }
    void removeRows(int first, int last)
    {
        m_cells.erase(m_cells.begin() + first, m_cells.begin() + last + 1);
        emitRowsRemoved(ModelIndex::root(), first, last);
    }
    void insertColumns(int first, int last)
    {
        m_columns += last - first + 1;
        for (auto& row : m_cells)
            row.resize(std::size_t(m_columns));
        emitColumnsInserted(ModelIndex::root(), first, last);
    }

    std::vector<int> insertRowCalls;
    std::vector<ModelIndex> edited;

private:
    bool holds(const ModelIndex& index) const
    {
        return index.row() >= 0 && index.row() < int(m_cells.size()) && index.column() >= 0 &&
               index.column() < m_columns;
    }
    std::vector<String> makeRow(int r) const
    {
        std::vector<String> row;
        for (int c = 0; c < m_columns; ++c)
            row.push_back(String::Format(L"r%dc%d", r, c));
        return row;
    }

    int m_columns;
    std::vector<std::vector<String>> m_cells;
};

// A tree of named items. An index carries the node of its parent item (none for top-level rows), so the parent of
// an index is found from its node alone. Column 0 shows the name, column 1 the name followed by "#1".
class TreeModel : public Model {
public:
    struct Item : ModelPrivate {
        String name;
        Item* up = nullptr;
        int row = 0;
        std::vector<RCPtr<Item>> children;
    };

    // Adds a child at the end of parent (null: top level) without announcing it.
    Item* add(Item* parent, const String& name)
    {
        auto& list = parent ? parent->children : m_top;
        RCPtr<Item> item(new Item);
        item->name = name;
        item->up = parent;
        item->row = int(list.size());
        list.push_back(item);
        return item.get();
    }
    // Adds a child at the end of parent and announces it.
    Item* append(Item* parent, const String& name)
    {
        Item* item = add(parent, name);
        emitRowsInserted(indexOf(parent), item->row, item->row);
        return item;
    }
    // Removes the last child of parent and announces it.
    void removeLast(Item* parent)
    {
        auto& list = parent ? parent->children : m_top;
        const int row = int(list.size()) - 1;
        list.pop_back();
        emitRowsRemoved(indexOf(parent), row, row);
    }

    ModelIndex indexOf(const Item* item, int column = 0) const
    {
        return item ? ModelIndex(item->row, column, item->up) : ModelIndex();
    }
    Item* itemOf(const ModelIndex& index) const
    {
        if (!index.isValid() || index.row() < 0)
            return nullptr;
        const auto& list = index.node() ? static_cast<Item*>(index.node())->children : m_top;
        return std::size_t(index.row()) < list.size() ? list[std::size_t(index.row())].get() : nullptr;
    }

    int rowCount(const ModelIndex& parent) const override
    {
        if (!parent.isValid())
            return int(m_top.size());
        const Item* item = itemOf(parent);
        return item ? int(item->children.size()) : 0;
    }
    int columnCount(const ModelIndex&) const override { return 2; }
    bool hasChildren(const ModelIndex& index) const override { return rowCount(index) > 0; }
    ModelIndex index(int row, int column, const ModelIndex& parent) const override
    {
        if (!parent.isValid())
            return ModelIndex(row, column);
        Item* item = itemOf(parent);
        return item ? ModelIndex(row, column, item) : ModelIndex();
    }
    ModelIndex parent(const ModelIndex& index) const override
    {
        const auto* node = static_cast<const Item*>(index.node());
        return node ? indexOf(node) : ModelIndex();
    }
    String text(const ModelIndex& index, int role) const override
    {
        const Item* item = itemOf(index);
        if (!item || role != ModelRole::Display)
            return String();
        return index.column() == 1 ? item->name + L"#1" : item->name;
    }
    ItemFlags flags(const ModelIndex& index) const override { return itemOf(index) ? ItemFlags() : ItemFlags(0); }

private:
    std::vector<RCPtr<Item>> m_top;
};

// The tags of the rows a model shows, top to bottom: column 1's sort values.
inline std::vector<int> tags(const Model& model)
{
    std::vector<int> result;
    const int rows = model.rowCount(ModelIndex::root());
    for (int row = 0; row < rows; ++row)
        result.push_back(model.data(model.index(row, 1, ModelIndex::root()), ModelRole::SortValue).toInt());
    return result;
}

// The display texts of one column of a model's top-level rows, top to bottom.
inline std::vector<std::string> rowTexts(const Model& model, int column)
{
    std::vector<std::string> rows;
    const int count = model.rowCount(ModelIndex::root());
    for (int row = 0; row < count; ++row)
        rows.push_back(model.text(model.index(row, column, ModelIndex::root()), ModelRole::Display).ToStdString());
    return rows;
}

// Keeps a copy of a model's rows (the texts of one column) up to date from the model's signals alone, as a view
// does: a model that leaves a change of its rows unannounced ends up different from the copy.
struct SignalMirror {
    std::vector<std::string> rows;
    const Model* model = nullptr;
    int column = 0;

    std::string textAt(int row) const
    {
        return model->text(model->index(row, column, ModelIndex::root()), ModelRole::Display).ToStdString();
    }
    void watch(Model& watched, int watchedColumn = 0)
    {
        model = &watched;
        column = watchedColumn;
        rows = rowTexts(watched, column);
        watched.rowsInserted.connect([this](const ModelIndex& parent, int first, int last) {
            ASSERT_FALSE(parent.isValid());
            ASSERT_LE(first, int(rows.size()));
            for (int row = first; row <= last; ++row)
                rows.insert(rows.begin() + row, textAt(row));
        });
        watched.rowsRemoved.connect([this](const ModelIndex& parent, int first, int last) {
            ASSERT_FALSE(parent.isValid());
            ASSERT_LT(last, int(rows.size()));
            rows.erase(rows.begin() + first, rows.begin() + last + 1);
        });
        watched.resetDone.connect([this] { rows = rowTexts(*model, column); });
        watched.changed.connect([this](const ModelSelection& selection, Model*) {
            bool whole = selection.isEmpty();
            for (const ModelIndex& index : selection)
                whole = whole || index.row() < 0 || index.row() >= int(rows.size());
            if (whole) {
                rows = rowTexts(*model, column);
                return;
            }
            for (const ModelIndex& index : selection)
                rows[std::size_t(index.row())] = textAt(index.row());
        });
    }
};

// Records what a model announces, one line per signal.
struct Recorder {
    std::vector<std::string> events;
    std::vector<ModelSelection> changes;

    static std::string range(const char* name, const ModelIndex& parent, int first, int last)
    {
        return std::string(name) + "(" + (parent.isValid() ? std::to_string(parent.row()) : std::string("root")) + "," +
               std::to_string(first) + "," + std::to_string(last) + ")";
    }

    void watch(Model& model)
    {
        model.changed.connect([this](const ModelSelection& s, Model*) {
            events.push_back(s.isEmpty() ? "changed(all)" : "changed");
            changes.push_back(s);
        });
        model.rowsInserted.connect(
            [this](const ModelIndex& p, int f, int l) { events.push_back(range("rowsInserted", p, f, l)); });
        model.rowsRemoved.connect(
            [this](const ModelIndex& p, int f, int l) { events.push_back(range("rowsRemoved", p, f, l)); });
        model.columnsInserted.connect(
            [this](const ModelIndex& p, int f, int l) { events.push_back(range("columnsInserted", p, f, l)); });
        model.columnsRemoved.connect(
            [this](const ModelIndex& p, int f, int l) { events.push_back(range("columnsRemoved", p, f, l)); });
        model.aboutToReset.connect([this] { events.push_back("aboutToReset"); });
        model.resetDone.connect([this] { events.push_back("resetDone"); });
        model.sourceChanged.connect(
            [this](Model*, Model* source) { events.push_back(source ? "sourceChanged" : "sourceChanged(null)"); });
    }
    void clear()
    {
        events.clear();
        changes.clear();
    }
};

} // namespace quor::test
