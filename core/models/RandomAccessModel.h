// Flat list models over a random-access container of plain items, with their columns described by a traits class.
#pragma once

#include "core/diag/Exception.h"
#include "core/models/FieldTraits.h"
#include "core/models/Model.h"
#include "core/models/ModelEditorFactory.h"
#include "core/models/ModelRowMap.h"
#include "core/models/ModelSortPolicy.h"
#include "core/objects/GuardedPtr.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace quor {

// The row store of a list model: a container C of T whose elements are the rows in order, and an optional item
// prototype (owned by the model's owner) from which setting data on the row just past the end appends a new item.
// The owner fills the container through the operations below, which announce themselves, or directly through
// items() and then announces the change with the Model signals.
template <class T, class C> class RandomAccessModelBase : public Model {
public:
    using item_type = T;
    using container_type = C;

    // ---- the owner's container operations ----

    const C& items() const noexcept { return m_items; }
    C& items() noexcept { return m_items; }
    int count() const { return narrow_cast<int>(m_items.size()); }
    const T& at(int row) const { return m_items[std::size_t(row)]; }
    T& at(int row) { return m_items[std::size_t(row)]; }
    // The item of an index's row, null when the row is not one of the items.
    T* itemForIndex(const ModelIndex& index) const
    {
        const int row = index.row();
        if (row < 0 || std::size_t(row) >= m_items.size())
            return nullptr;
        return const_cast<T*>(&m_items[std::size_t(row)]);
    }

    // Appends an item: rowsInserted (root, n, n), then a whole-model change.
    void append(T item)
    {
        m_items.push_back(std::move(item));
        const int row = count() - 1;
        emitRowsInserted(ModelIndex::root(), row, row);
        notifyChanged();
    }
    // Inserts an item before row (clamped to 0..count): rowsInserted (root, row, row), then a whole-model change.
    void insert(int row, T item)
    {
        row = std::clamp(row, 0, count());
        m_items.insert(m_items.begin() + row, std::move(item));
        emitRowsInserted(ModelIndex::root(), row, row);
        notifyChanged();
    }
    // Replaces the item of an existing row and announces the row as changed; false for a row out of range.
    bool replace(int row, T item)
    {
        if (row < 0 || row >= count())
            return false;
        m_items[std::size_t(row)] = std::move(item);
        notifyChanged(ModelSelection(ModelIndex(row, -1)));
        return true;
    }
    // Replaces every item: rowsRemoved for the old ones, rowsInserted for the new ones, then a whole-model change.
    void assign(C items)
    {
        const int old = count();
        m_items.clear();
        if (old > 0)
            emitRowsRemoved(ModelIndex::root(), 0, old - 1);
        m_items = std::move(items);
        const int now = count();
        if (now > 0)
            emitRowsInserted(ModelIndex::root(), 0, now - 1);
        notifyChanged();
    }

    void setPrototype(const T* prototype) noexcept { m_prototype = prototype; }
    const T* prototype() const noexcept { return m_prototype; }

    // ---- Model ----

    // The row past the end with a prototype: appends a copy of the prototype, announces it, then sets the data
    // on the new item. Anything else: false.
    bool setData(const ModelIndex& index, int role, const Variant& value) override
    {
        if (!m_prototype || index.row() < 0 || index.row() != count())
            return false;
        const int row = count();
        const GuardedPtr<Model> self(this);
        m_items.push_back(T(*m_prototype));
        emitRowsInserted(ModelIndex::root(), row, row);
        if (!self)
            return false;
        notifyChanged();
        if (!self || row >= count())
            return false;
        return setData(index, role, value);
    }
    int rowCount(const ModelIndex& /*parent*/) const override { return count(); }
    bool insertRow(int row, const ModelIndex& parent) override = 0;
    bool removeRow(int row, const ModelIndex& /*parent*/) override
    {
        if (row < 0 || row >= count())
            return false;
        const GuardedPtr<Model> self(this);
        eraseRow(row);
        if (self)
            notifyChanged();
        return true;
    }
    // The selected rows are erased from the highest down, each run of neighbouring rows in one step with one
    // rowsRemoved (a selected range costs one pass, not one pass per row); then one whole-model change.
    bool removeRows(ModelSelection selection) override
    {
        if (selection.isEmpty())
            return true;
        if (selection.count() == 1)
            return removeRow(selection.at(0).row(), ModelIndex::root());
        const std::vector<int> rows = selection.selectedRows();
        const GuardedPtr<Model> self(this);
        for (std::size_t end = rows.size(); end > 0 && self;) {
            std::size_t begin = end - 1;
            while (begin > 0 && rows[begin - 1] == rows[begin] - 1)
                --begin;
            const int first = std::max(rows[begin], 0);
            const int last = std::min(rows[end - 1], count() - 1);
            if (first <= last)
                eraseRows(first, last);
            end = begin;
        }
        if (self)
            notifyChanged();
        return true;
    }
    // delta < 0 moves the selected rows up by one, otherwise down by one; nothing moves when a selected row is
    // already at that end.
    bool moveRows(ModelSelection selection, int delta) override
    {
        const std::vector<int> rows = validRows(selection);
        if (rows.empty())
            return false;
        if (delta < 0) {
            if (rows.front() == 0)
                return false;
            for (int row : rows)
                std::swap(m_items[std::size_t(row)], m_items[std::size_t(row - 1)]);
        } else {
            if (rows.back() == count() - 1)
                return false;
            for (auto it = rows.rbegin(); it != rows.rend(); ++it)
                std::swap(m_items[std::size_t(*it)], m_items[std::size_t(*it + 1)]);
        }
        notifyChanged();
        return true;
    }
    // Only the row decides: 0 <= row < item count.
    bool isValidIndex(const ModelIndex& index) const override
    {
        return index.row() >= 0 && std::size_t(index.row()) < m_items.size();
    }

    // ---- added operations ----

    // Removes every item: rowsRemoved (root, 0, n-1) when there were any, then a whole-model change in any case.
    virtual void clear()
    {
        const std::size_t old = m_items.size();
        m_items.clear();
        if (old > 0)
            emitRowsRemoved(ModelIndex::root(), 0, narrow_cast<int>(old - 1));
        notifyChanged();
    }
    // Erases one item and emits rowsRemoved (root, row, row); no change notification.
    virtual void eraseRow(int row) { eraseRows(row, row); }
    // Moves the selected items, in their order, directly before the item at target (the end for a negative
    // target); answers the row of the first moved item, -1 for an empty selection. One pass over the items.
    virtual int moveRowsTo(ModelSelection selection, int target)
    {
        const std::vector<int> rows = validRows(selection);
        if (rows.empty())
            return -1;
        const int n = count();
        if (target < 0 || target > n)
            target = n;
        std::vector<char> selected(std::size_t(n), 0);
        for (int row : rows)
            selected[std::size_t(row)] = 1;
        C moved;
        C others;
        int before = 0; // unselected items above the target: the first moved item lands after them
        for (int row = 0; row < n; ++row) {
            T& item = m_items[std::size_t(row)];
            if (selected[std::size_t(row)]) {
                moved.push_back(std::move(item));
            } else {
                if (row < target)
                    ++before;
                others.push_back(std::move(item));
            }
        }
        C result;
        auto mid = others.begin() + before;
        std::move(others.begin(), mid, std::back_inserter(result));
        std::move(moved.begin(), moved.end(), std::back_inserter(result));
        std::move(mid, others.end(), std::back_inserter(result));
        m_items = std::move(result);
        notifyChanged();
        return before;
    }

protected:
    // Erases the items first..last (inside the items) and emits rowsRemoved (root, first, last).
    virtual void eraseRows(int first, int last)
    {
        m_items.erase(m_items.begin() + first, m_items.begin() + last + 1);
        emitRowsRemoved(ModelIndex::root(), first, last);
    }

    // The selected rows that are items, sorted and without repeats.
    std::vector<int> validRows(const ModelSelection& selection) const
    {
        std::vector<int> rows = selection.selectedRows();
        const int n = count();
        rows.erase(std::remove_if(rows.begin(), rows.end(), [n](int row) { return row < 0 || row >= n; }), rows.end());
        return rows;
    }

    C m_items;
    const T* m_prototype = nullptr;
};

// Adds the column layer of a traits object X to a base model B whose rows are items (B::item_type, reached by
// B::itemForIndex): texts, data, flags, colours, headers and editors come from the traits for the item of the
// index's row. B is a row store or a proxy over a list model.
template <class B, class X> class ModelAddTraits : public B, public gui::wx::ModelEditorFactory {
public:
    using item_type = typename B::item_type;
    using traits_type = X;

    explicit ModelAddTraits(X traits = X()) : m_traits(std::move(traits)) {}

    X& traits() noexcept { return m_traits; }
    const X& traits() const noexcept { return m_traits; }

    // ---- Model ----

    String text(const ModelIndex& index, int role) const override
    {
        if (const item_type* item = validItem(index))
            return m_traits.text(*item, index, role);
        return String();
    }
    Variant data(const ModelIndex& index, int role) const override
    {
        if (index.row() == -1)
            return m_traits.columnLevelData(index.column(), role);
        if (const item_type* item = validItem(index))
            return m_traits.data(*item, index, role);
        return detail::invalidVariant();
    }
    // An item that accepts the value is announced as a changed cell; a refusal falls back to the base (which may
    // append the prototype for the row past the end). A model destroyed by the setter answers false.
    bool setData(const ModelIndex& index, int role, const Variant& value) override
    {
        item_type* item = validItem(index);
        if (!item)
            return B::setData(index, role, value);
        const GuardedPtr<Model> self(this);
        const bool accepted = m_traits.setData(*item, index, role, value);
        if (!self)
            return false;
        if (accepted) {
            this->notifyChanged(ModelSelection(index));
            return true;
        }
        return B::setData(index, role, value);
    }
    Variant columnHeaderData(const ModelIndex& index, int role) const override
    {
        return m_traits.columnHeaderData(index.column(), role);
    }
    void itemEdited(const ModelIndex& index, int /*first*/, int /*second*/) override
    {
        if (validItem(index))
            this->notifyChanged();
    }
    String rowHeaderText(int /*row*/, const ModelIndex& /*parent*/) const override { return String(); }
    int columnCount(const ModelIndex& /*parent*/) const override { return narrow_cast<int>(m_traits.columnCount()); }
    String columnHeaderText(int column, const ModelIndex& /*parent*/) const override
    {
        return m_traits.columnName(column);
    }
    ItemFlags flags(const ModelIndex& index) const override
    {
        if (const item_type* item = validItem(index))
            return m_traits.flags(*item, index);
        return m_traits.invalidFlags();
    }
    Variant columnData(const ModelIndex& index, int role) const override
    {
        if (const item_type* item = validItem(index))
            return m_traits.data(*item, ModelIndex(0, index.column()), role);
        return detail::invalidVariant();
    }
    bool colour(const ModelIndex& index, int role, wxColour& colour) const override
    {
        if (const item_type* item = validItem(index))
            return m_traits.colour(*item, index, role, colour);
        return false;
    }
    int columnSpan(const ModelIndex& /*index*/) const override { return 1; }
    int rowSpan(const ModelIndex& /*index*/) const override { return 1; }

    // ---- ModelEditorFactory ----

    // Editors are made for this model's own indexes.
    bool usesSourceModel() const override { return false; }
    wxWindow* createEditor(wxWindow* parent, Model& model, const ModelIndex& index,
                           const gui::wx::ModelEditorStyle& style, ModelEditorHost* host) override
    {
        FieldTraitsEditorParams params;
        params.model = this;
        params.parent = parent;
        params.index = model.mapToModel(index, this);
        params.style = style;
        params.host = host;
        params.alignment = style.alignment;
        if (item_type* item = validItem(params.index))
            return m_traits.createEditor(item, params);
        return createEditorPastEnd(params);
    }

protected:
    // The editor for an index that is not an item; the row-past-the-end models override it.
    virtual wxWindow* createEditorPastEnd(FieldTraitsEditorParams& /*params*/) { return nullptr; }

    item_type* validItem(const ModelIndex& index) const
    {
        if (!index.isValid() || !this->isValidIndex(index))
            return nullptr;
        return this->itemForIndex(index);
    }

    X m_traits;
};

// A list model over a container C of T with the columns of the traits X.
template <class T, class C, class X> class RandomAccessModel : public ModelAddTraits<RandomAccessModelBase<T, C>, X> {
public:
    using ModelAddTraits<RandomAccessModelBase<T, C>, X>::ModelAddTraits;
};

namespace detail {

// What the deque and vector list models share: no row insertion by the grid, a search through the traits texts and
// the sort policy that orders a sorting proxy's rows with the traits comparison.
template <class T, class C, class X>
class SortableListModel : public RandomAccessModel<T, C, X>, public ModelSortPolicy {
public:
    using RandomAccessModel<T, C, X>::RandomAccessModel;

    bool insertRow(int /*row*/, const ModelIndex& /*parent*/) override { return false; }
    void addAtSelection(ModelSelection /*selection*/) override {}
    // The first row whose column-0 text for the role matches: the same text (exact), or the same text ignoring
    // case; else the invalid index.
    ModelIndex findIndex(const String& text, int role, bool exact) const override
    {
        const int rows = this->count();
        for (int row = 0; row < rows; ++row) {
            const ModelIndex candidate(row, 0);
            const String value = this->m_traits.text(this->at(row), candidate, role);
            if (exact ? value == text : (value.length() == text.length() && value.CmpNoCase(text) == 0))
                return candidate;
        }
        return ModelIndex();
    }

    // Orders rows of model (this list or a proxy over it) by the items they show in column: each row is mapped
    // into this list once, then the items are compared with the traits. Stable; rows that do not reach an item
    // come first.
    void sort(Model* model, ModelRowMap& rows, int column, ModelSortMode mode) override
    {
        if (!model || (mode != ModelSortMode::Ascending && mode != ModelSortMode::Descending))
            return;
        column = ModelIndex(0, column).column(); // bit 31 ignored
        struct Entry {
            std::int32_t row;
            const T* item;
        };
        std::vector<Entry> entries;
        entries.reserve(rows.size());
        for (std::int32_t row : rows)
            entries.push_back({row, this->itemForIndex(model->mapToModel(ModelIndex(row, column), this))});
        const X& traits = this->m_traits;
        auto order = [&traits, column](const Entry& a, const Entry& b) {
            if (!a.item || !b.item)
                return !a.item && b.item;
            return traits.compare(*a.item, *b.item, column) < 0;
        };
        if (mode == ModelSortMode::Ascending)
            std::stable_sort(entries.begin(), entries.end(), order);
        else
            std::stable_sort(entries.begin(), entries.end(),
                             [&order](const Entry& a, const Entry& b) { return order(b, a); });
        for (std::size_t i = 0; i < entries.size(); ++i)
            rows[i] = entries[i].row;
    }
};

} // namespace detail

} // namespace quor
