#include "core/models/ModelSelection.h"

#include "core/models/Model.h"

#include <algorithm>

namespace quor {

namespace {

// An entry covers an index when rows match (or either is -1), columns match (or either is the whole row) and the
// nodes are the same item.
bool covers(const ModelIndex& entry, const ModelIndex& index)
{
    if (entry.row() != index.row() && entry.row() != -1 && index.row() != -1)
        return false;
    if (entry.column() != index.column() && entry.column() != -1 && index.column() != -1)
        return false;
    if (entry.node() == index.node())
        return true;
    return index.holdsNode() && entry.holdsNode() && index.node()->equals(entry.node());
}

std::int64_t cellKey(int row, int column)
{
    return (std::int64_t(row) << 32) | std::uint32_t(column);
}

int countOf(const auto& map, const auto& key)
{
    const auto found = map.find(key);
    return found == map.end() ? 0 : found->second;
}

// Selections smaller than this are searched directly: building the counts would cost more than the walk.
constexpr std::size_t CoverageThreshold = 32;

} // namespace

void ModelSelection::CoverageCounts::note(const ModelIndex& entry, int delta)
{
    const int row = entry.row();
    const int column = entry.column();
    const auto change = [delta](auto& map, const auto& key) {
        const int count = (map[key] += delta);
        if (count == 0)
            map.erase(key);
    };
    change(cells, cellKey(row, column));
    change(rows, row);
    change(columns, column);
    if (entry.node())
        nodeEntries = std::size_t(std::ptrdiff_t(nodeEntries) + delta);
}

const ModelSelection::CoverageCounts& ModelSelection::coverage() const
{
    if (!m_coverage.valid) {
        m_coverage.reset();
        for (const ModelIndex& entry : m_indexes)
            m_coverage.note(entry, 1);
        m_coverage.valid = true;
    }
    return m_coverage;
}

void ModelSelection::noteAppended(const ModelIndex& entry)
{
    if (m_coverage.valid)
        m_coverage.note(entry, 1);
}

ModelSelection::ModelSelection(const ModelIndex& index)
{
    select(index);
}

ModelSelection::ModelSelection(const ModelIndex& from, const ModelIndex& to)
{
    selectRange(from, to);
}

ModelSelection::ModelSelection(ModelSelection&& other) noexcept
    : m_indexes(std::move(other.m_indexes)), m_anchor(std::move(other.m_anchor)), m_current(std::move(other.m_current))
{
    other.m_indexes.clear();
    other.dropCoverage();
    other.m_anchor = ModelIndex();
    other.m_current = ModelIndex();
}

ModelSelection& ModelSelection::operator=(ModelSelection&& other) noexcept
{
    if (this != &other) {
        ModelSelection taken(std::move(other));
        swap(taken);
    }
    return *this;
}

void ModelSelection::swap(ModelSelection& other) noexcept
{
    dropCoverage();
    other.dropCoverage();
    m_indexes.swap(other.m_indexes);
    m_anchor.swap(other.m_anchor);
    m_current.swap(other.m_current);
}

ModelIndex ModelSelection::at(int position) const
{
    if (position < 0 || position >= count())
        return ModelIndex();
    return m_indexes[std::size_t(position)];
}

bool ModelSelection::contains(const ModelIndex& index) const
{
    if (m_indexes.size() >= CoverageThreshold) {
        // Which entries could cover the index by their coordinates alone (the same rule as `covers`).
        const CoverageCounts& counts = coverage();
        const int row = index.row();
        const int column = index.column();
        int candidates = 0;
        if (row != -1 && column != -1)
            candidates = countOf(counts.cells, cellKey(row, column)) + countOf(counts.cells, cellKey(row, -1)) +
                         countOf(counts.cells, cellKey(-1, column)) + countOf(counts.cells, cellKey(-1, -1));
        else if (row != -1)
            candidates = countOf(counts.rows, row) + countOf(counts.rows, -1);
        else if (column != -1)
            candidates = countOf(counts.columns, column) + countOf(counts.columns, -1);
        else
            candidates = int(m_indexes.size());
        if (candidates == 0)
            return false;
        // Without nodes on either side, coordinates decide alone.
        if (!index.node() && counts.nodeEntries == 0)
            return true;
    }
    return std::any_of(m_indexes.begin(), m_indexes.end(),
                       [&index](const ModelIndex& entry) { return covers(entry, index); });
}

void ModelSelection::rows(std::vector<int>& out) const
{
    bool appended = false;
    int last = 0;
    for (const ModelIndex& entry : m_indexes) {
        const int row = entry.row();
        if (row < 0 || (appended && row == last))
            continue;
        out.push_back(row);
        last = row;
        appended = true;
    }
}

std::vector<int> ModelSelection::selectedRows() const
{
    std::vector<int> result;
    rows(result);
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

void ModelSelection::append(const ModelIndex& index)
{
    m_indexes.push_back(index);
    noteAppended(m_indexes.back());
}

bool ModelSelection::add(const ModelIndex& index)
{
    if (!index.isValid() || contains(index))
        return false;
    append(index);
    return true;
}

bool ModelSelection::remove(const ModelIndex& index)
{
    // No entry with the same coordinates: nothing can be equal.
    if (m_indexes.size() >= CoverageThreshold &&
        countOf(coverage().cells, cellKey(index.row(), index.column())) == 0)
        return false;
    const auto found = std::find(m_indexes.begin(), m_indexes.end(), index);
    if (found == m_indexes.end())
        return false;
    if (m_coverage.valid)
        m_coverage.note(*found, -1);
    m_indexes.erase(found);
    return true;
}

void ModelSelection::toggle(const ModelIndex& index)
{
    if (contains(index))
        remove(index);
    else
        append(index);
}

bool ModelSelection::select(const ModelIndex& index)
{
    // The marks are set from a copy first: index may be one of our own entries or marks.
    ModelIndex copy(index);
    m_anchor = copy;
    m_current = copy;
    return add(copy);
}

void ModelSelection::setMarks(const ModelIndex& anchor, const ModelIndex& current)
{
    ModelIndex a(anchor);
    ModelIndex c(current);
    m_anchor = std::move(a);
    m_current = std::move(c);
}

void ModelSelection::addSelection(const ModelSelection& other)
{
    if (&other == this) {
        // Every entry is contained already: only the marks move to the last entry.
        if (!m_indexes.empty())
            setMarks(m_indexes.back(), m_indexes.back());
        return;
    }
    for (const ModelIndex& entry : other.m_indexes)
        select(entry);
}

void ModelSelection::clear()
{
    m_indexes.clear();
    dropCoverage();
    m_anchor = ModelIndex();
    m_current = ModelIndex();
}

template <class Visit>
void ModelSelection::enumerateRange(const ModelIndex& from, const ModelIndex& to, bool deselecting, Visit visit)
{
    const int lowRow = std::min(from.row(), to.row());
    const int highRow = std::max(from.row(), to.row());
    const int lowColumn = std::min(from.column(), to.column());
    const int highColumn = std::max(from.column(), to.column());
    if (lowRow == -1) {
        // Whole columns; {-1, -1} is the whole model. Selecting tests the first column, deselecting the lower one.
        if ((deselecting ? lowColumn : from.column()) == -1) {
            visit(-1, -1);
            return;
        }
        for (int column = lowColumn; column <= highColumn; ++column)
            visit(-1, column);
        return;
    }
    for (int row = lowRow; row <= highRow; ++row) {
        if (lowColumn == -1) {
            visit(row, -1);
            continue;
        }
        for (int column = lowColumn; column <= highColumn; ++column)
            visit(row, column);
    }
}

bool ModelSelection::addRange(const ModelIndex& from, const ModelIndex& to, const Model* model)
{
    // The same as `add` of each candidate; `contains` answers from the coordinate counts, so a large range costs
    // one lookup per candidate.
    bool added = false;
    enumerateRange(from, to, false, [&](int row, int column) {
        ModelIndex candidate = model ? model->index(row, column, ModelIndex::root()) : ModelIndex(row, column);
        if (!candidate.isValid() || contains(candidate))
            return;
        m_indexes.push_back(std::move(candidate));
        noteAppended(m_indexes.back());
        added = true;
    });
    return added;
}

bool ModelSelection::selectRange(ModelIndex from, ModelIndex to)
{
    const bool added = addRange(from, to, nullptr);
    m_anchor = std::move(from);
    m_current = std::move(to);
    return added;
}

bool ModelSelection::selectRange(ModelIndex from, ModelIndex to, const Model& model)
{
    const bool added = addRange(from, to, &model);
    m_anchor = std::move(from);
    m_current = std::move(to);
    return added;
}

bool ModelSelection::deselectRange(ModelIndex from, ModelIndex to, const Model& model)
{
    bool removed = false;
    const ModelIndex& root = ModelIndex::root();
    enumerateRange(from, to, true, [&](int row, int column) { removed |= remove(model.index(row, column, root)); });
    return removed;
}

void ModelSelection::expandToRows()
{
    dropCoverage();
    for (ModelIndex& entry : m_indexes)
        entry.replaceColumn(-1);
    m_anchor.replaceColumn(-1);
    m_current.replaceColumn(-1);
}

void ModelSelection::expandToColumns()
{
    dropCoverage();
    for (ModelIndex& entry : m_indexes)
        entry.setRow(-1, nullptr);
    // The marks are set directly: a mark with a node becomes a rowless index that still names its node.
    m_anchor = ModelIndex(-1, m_anchor.column(), m_anchor.holdsNode() ? m_anchor.node() : nullptr);
    m_current = ModelIndex(-1, m_current.column(), m_current.holdsNode() ? m_current.node() : nullptr);
}

void ModelSelection::removeWholeRows()
{
    dropCoverage();
    std::erase_if(m_indexes, [](const ModelIndex& entry) { return entry.isWholeRow(); });
}

void ModelSelection::removeRowless()
{
    dropCoverage();
    std::erase_if(m_indexes, [](const ModelIndex& entry) { return entry.row() == -1; });
}

bool ModelSelection::removeUnselectable(const Model& model)
{
    dropCoverage();
    const auto erased = std::erase_if(m_indexes, [&model](const ModelIndex& entry) {
        return entry.row() >= model.rowCount(model.parent(entry)) || !model.flags(entry).has(ItemFlags::Selectable);
    });
    return erased != 0;
}

bool ModelSelection::offset(const Model& model, int columnDelta, int rowDelta)
{
    ModelSelection moved;
    std::deque<ModelIndex> copies;
    for (const ModelIndex& entry : m_indexes) {
        ModelIndex copy(entry);
        if (!model.offsetIndex(copy, columnDelta, rowDelta))
            return false;
        copies.push_back(std::move(copy));
    }
    for (const ModelIndex& copy : copies)
        moved.select(copy);
    ModelIndex anchor(m_anchor);
    ModelIndex current(m_current);
    model.offsetIndex(anchor, columnDelta, rowDelta);
    model.offsetIndex(current, columnDelta, rowDelta);
    swap(moved);
    m_anchor = std::move(anchor);
    m_current = std::move(current);
    return true;
}

} // namespace quor
