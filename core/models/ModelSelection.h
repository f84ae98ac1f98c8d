// A set of cells of one model: what a grid has selected, what a change notification names, what row operations and
// drag and drop act on.
#pragma once

#include "core/models/ModelIndex.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace quor {

class Model;

// An ordered list of indexes (single cells, whole rows with column -1, whole columns with row -1) and two marks,
// the anchor and the current index, that a grid uses for range selection and keyboard navigation. The adding
// operations keep out the invalid index and anything the selection already contains; `append` checks nothing.
class ModelSelection {
public:
    // Walks the entries by position; dereferencing gives a copy of the entry.
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = ModelIndex;
        using difference_type = std::ptrdiff_t;
        using reference = ModelIndex;
        using pointer = void;

        Iterator() noexcept = default;
        Iterator(const ModelSelection* selection, int position) noexcept : m_selection(selection), m_position(position)
        {
        }
        ModelIndex operator*() const { return m_selection->at(m_position); }
        Iterator& operator++() noexcept
        {
            ++m_position;
            return *this;
        }
        Iterator operator++(int) noexcept
        {
            Iterator old = *this;
            ++m_position;
            return old;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) noexcept
        {
            return a.m_selection == b.m_selection && a.m_position == b.m_position;
        }

    private:
        const ModelSelection* m_selection = nullptr;
        int m_position = 0;
    };

    ModelSelection() = default;
    // A selection of one index (it also becomes both marks).
    explicit ModelSelection(const ModelIndex& index);
    // The cells between two indexes, as selectRange without a model.
    ModelSelection(const ModelIndex& from, const ModelIndex& to);
    ModelSelection(const ModelSelection&) = default;
    ModelSelection& operator=(const ModelSelection&) = default;
    ModelSelection(ModelSelection&& other) noexcept;
    // Takes over the entries and marks; the other is left empty with invalid marks.
    ModelSelection& operator=(ModelSelection&& other) noexcept;
    ~ModelSelection() = default;

    void swap(ModelSelection& other) noexcept;

    // Same entries in the same order; the marks are not compared.
    friend bool operator==(const ModelSelection& a, const ModelSelection& b) { return a.m_indexes == b.m_indexes; }

    // ---- queries ----

    int count() const noexcept { return int(m_indexes.size()); }
    bool isEmpty() const noexcept { return m_indexes.empty(); }
    // A copy of the entry, or the invalid index for a position out of range.
    ModelIndex at(int position) const;
    // True when an entry covers the index: rows equal or either is -1, columns equal or either is the whole row,
    // and the same node.
    bool contains(const ModelIndex& index) const;
    // Appends the row of each entry with a row (>= 0), in entry order, skipping a row equal to the last appended.
    void rows(std::vector<int>& out) const;
    // The rows of the entries, ascending, without duplicates.
    std::vector<int> selectedRows() const;
    int selectedRowCount() const { return int(selectedRows().size()); }

    const ModelIndex& anchor() const noexcept { return m_anchor; }
    const ModelIndex& current() const noexcept { return m_current; }

    Iterator begin() const noexcept { return Iterator(this, 0); }
    Iterator end() const noexcept { return Iterator(this, count()); }

    // ---- changes ----

    // Adds at the back without any check.
    void append(const ModelIndex& index);
    // Adds the index unless it is invalid or already contained; answers whether it was added.
    bool add(const ModelIndex& index);
    // Erases the first entry exactly equal to the index (no wildcards).
    bool remove(const ModelIndex& index);
    // Removes the index when contained, else appends it.
    void toggle(const ModelIndex& index);
    // Makes the index both marks, then adds it.
    bool select(const ModelIndex& index);
    void setMarks(const ModelIndex& anchor, const ModelIndex& current);
    // Selects each entry of other in order.
    void addSelection(const ModelSelection& other);
    // Removes every entry; both marks become invalid.
    void clear();

    // Adds the cells, whole rows or whole columns between two indexes (rows outer, columns inner); the marks
    // become from and to. With a model, each candidate is the model's index (row, column, root index). Answers
    // whether anything was added.
    bool selectRange(ModelIndex from, ModelIndex to);
    bool selectRange(ModelIndex from, ModelIndex to, const Model& model);
    // Removes the same enumeration of the model's indexes; the marks stay. Answers whether anything was removed.
    bool deselectRange(ModelIndex from, ModelIndex to, const Model& model);

    // Every entry and both marks become whole rows.
    void expandToRows();
    // Every entry and both marks become whole columns; an entry holding a node throws quor::Exception.
    void expandToColumns();
    // Erases the whole-row entries / the whole-column entries; the others keep their order.
    void removeWholeRows();
    void removeRowless();
    void toRows()
    {
        removeRowless();
        expandToRows();
    }
    void toColumns()
    {
        removeWholeRows();
        expandToColumns();
    }
    // Erases entries past the row count of their parent or without the selectable flag; answers whether any went.
    bool removeUnselectable(const Model& model);
    // Moves every entry and both marks with the model's offsetIndex; all or nothing for the entries.
    bool offset(const Model& model, int columnDelta, int rowDelta);

    // Reads (archive loading) or writes the entries and marks as 32-bit rows and columns; nodes are never
    // written, and read entries go through `add`. The archive offers a loading flag and transfer of int and
    // unsigned int.
    template <class Archive> void serialize(Archive& archive, unsigned version);

private:
    // The enumeration of selectRange / deselectRange: calls visit(row, column) for each candidate.
    template <class Visit>
    static void enumerateRange(const ModelIndex& from, const ModelIndex& to, bool deselecting, Visit visit);
    bool addRange(const ModelIndex& from, const ModelIndex& to, const Model* model);

    // Counts of the entries by coordinates, so that `contains` and `remove` answer without walking every entry
    // when no entry can match (the common case when a grid selects many cells or rows). Built on first use and
    // kept up to date by appends and removals; any other change drops it. A copy starts without it.
    struct CoverageCounts {
        CoverageCounts() = default;
        CoverageCounts(const CoverageCounts&) {}
        CoverageCounts& operator=(const CoverageCounts&)
        {
            reset();
            return *this;
        }
        void reset()
        {
            valid = false;
            cells.clear();
            rows.clear();
            columns.clear();
            nodeEntries = 0;
        }
        void note(const ModelIndex& entry, int delta);

        bool valid = false;
        std::unordered_map<std::int64_t, int> cells;
        std::unordered_map<int, int> rows;
        std::unordered_map<int, int> columns;
        std::size_t nodeEntries = 0;
    };
    const CoverageCounts& coverage() const;
    void noteAppended(const ModelIndex& entry);
    void dropCoverage() noexcept { m_coverage.reset(); }

    std::deque<ModelIndex> m_indexes;
    mutable CoverageCounts m_coverage;
    ModelIndex m_anchor;
    ModelIndex m_current;
};

namespace detail {

template <class Archive> bool archiveIsLoading(const Archive& archive)
{
    if constexpr (requires { archive.isLoading(); })
        return archive.isLoading();
    else
        return archive.loading;
}

} // namespace detail

template <class Archive> void ModelSelection::serialize(Archive& archive, unsigned /*version*/)
{
    auto transferIndex = [&archive](ModelIndex& index, bool loading) {
        int row = index.row();
        int column = index.column();
        archive.transfer(row);
        archive.transfer(column);
        if (loading)
            index = ModelIndex(row, column);
    };
    if (detail::archiveIsLoading(archive)) {
        clear();
        unsigned count = 0;
        archive.transfer(count);
        for (unsigned i = 0; i < count; ++i) {
            ModelIndex index;
            transferIndex(index, true);
            add(index);
        }
        transferIndex(m_anchor, true);
        transferIndex(m_current, true);
    } else {
        unsigned count = unsigned(m_indexes.size());
        archive.transfer(count);
        for (ModelIndex& index : m_indexes)
            transferIndex(index, false);
        transferIndex(m_anchor, false);
        transferIndex(m_current, false);
    }
}

} // namespace quor
