#include "core/models/ModelProxyHide.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace quor {

ModelProxyHide::ModelProxyHide() = default;

ModelProxyHide::~ModelProxyHide() = default;

// ---- model operations ----

int ModelProxyHide::rowCount(const ModelIndex& parent) const
{
    if (m_filtering)
        return sourceModel() ? int(m_rows.size()) : 0;
    return ModelProxy::rowCount(parent);
}

ModelIndex ModelProxyHide::index(int row, int column, const ModelIndex& parent) const
{
    if (parent == ModelIndex::root())
        return ModelIndex(row, column);
    if (Model* source = sourceModel())
        return source->index(row, column, parent);
    return ModelIndex();
}

ModelIndex ModelProxyHide::mapToSource(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    if (!m_filtering || !index.isValid() || !(source->parent(index) == ModelIndex::root()))
        return index;
    const int row = index.row();
    if (row < 0)
        return source->index(-1, index.column(), ModelIndex::root());
    // A row past the visible ones has no source row (it must not become a whole column).
    const int mapped = sourceRow(row);
    if (mapped < 0)
        return ModelIndex();
    return source->index(mapped, index.column(), ModelIndex::root());
}

ModelIndex ModelProxyHide::mapFromSource(const ModelIndex& index) const
{
    if (!m_filtering || !index.isValid())
        return index;
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    if (!(source->parent(index) == ModelIndex::root()))
        return index;
    const int row = index.row();
    if (row < 0)
        return ModelIndex(row, index.column());
    // A hidden row is not shown here at all (it must not become a whole column).
    const int mapped = proxyRow(row);
    if (mapped < 0)
        return ModelIndex();
    return ModelIndex(mapped, index.column());
}

ModelSelection ModelProxyHide::mapSelectionToRoot(const ModelSelection& selection) const
{
    Model* source = sourceModel();
    if (!source)
        return selection;
    if (!m_filtering)
        return source->mapSelectionToRoot(selection);
    ModelSelection mapped;
    for (const ModelIndex& entry : selection) {
        const int row = entry.row();
        if (row < 0)
            mapped.select(entry);
        else if (std::size_t(row) < m_rows.size())
            mapped.select(ModelIndex(m_rows[std::size_t(row)], entry.column()));
    }
    return source->mapSelectionToRoot(mapped);
}

void ModelProxyHide::sourceModelChanged(Model* newSource)
{
    refilter();
    ModelProxy::sourceModelChanged(newSource);
}

// ---- source notifications ----

void ModelProxyHide::onSourceRowsInserted(const ModelIndex& parent, int first, int last)
{
    if (!recomputeForRowChange(parent, first, last, true))
        rowsInserted.emit(parent, first, last);
}

void ModelProxyHide::onSourceRowsRemoved(const ModelIndex& parent, int first, int last)
{
    if (!recomputeForRowChange(parent, first, last, false))
        rowsRemoved.emit(parent, first, last);
}

bool ModelProxyHide::recomputeForRowChange(const ModelIndex& parent, int first, int last, bool inserted)
{
    Model* source = sourceModel();
    if (!source)
        return false;
    if (!isActive()) {
        if (!m_filtering)
            return false;
        // The filter went since the rows were computed: from now on everything shows.
        aboutToReset.emit();
        m_filtering = false;
        endReset();
        return true;
    }
    if (!computeRows(m_previousRows))
        return false;
    const bool topLevel = parent == ModelIndex::root();
    if (!m_filtering) {
        // Until now every source row showed: that is the view the change applies to.
        const long count = long(std::max(source->rowCount(ModelIndex::root()), 0));
        const long changed = topLevel ? long(last) - first + 1 : 0;
        const long before = std::max(inserted ? count - changed : count + changed, 0L);
        m_rows.resize(std::size_t(before));
        std::iota(m_rows.begin(), m_rows.end(), 0);
    }
    if (!topLevel) {
        // Rows below the top level are not shown; only a change of what else is hidden counts.
        if (m_previousRows == m_rows)
            m_rows.swap(m_previousRows);
        else
            commitAsReset();
    } else if (inserted) {
        commitAfterInsertion(first, last);
    } else {
        commitAfterRemoval(first, last);
    }
    m_filtering = true;
    return true;
}

void ModelProxyHide::onSourceColumnsInserted(const ModelIndex& parent, int first, int last)
{
    columnsInserted.emit(mapFromSource(parent), first, last);
}

void ModelProxyHide::onSourceColumnsRemoved(const ModelIndex& parent, int first, int last)
{
    columnsRemoved.emit(mapFromSource(parent), first, last);
}

void ModelProxyHide::onSourceReset()
{
    // Observers re-read the model when the reset ends: the visible rows must be those of the new content by then.
    if (!isActive())
        m_filtering = false;
    else if (computeRows(m_previousRows)) {
        m_rows.swap(m_previousRows);
        m_filtering = true;
    }
    ModelProxy::onSourceReset();
}

void ModelProxyHide::onSourceChanged(const ModelSelection& selection, Model* model)
{
    refilter();
    ModelProxy::onSourceChanged(selection, model);
}

// ---- hiding ----

void ModelProxyHide::setFilter(ModelRowFilter filter)
{
    m_filter = std::move(filter);
}

void ModelProxyHide::setHidingEnabled(bool enabled)
{
    m_hidingEnabled = enabled;
    refilter();
    notifyChanged();
}

int ModelProxyHide::sourceRow(int proxyRow) const
{
    if (proxyRow < 0 || std::size_t(proxyRow) >= m_rows.size())
        return -1;
    return m_rows[std::size_t(proxyRow)];
}

int ModelProxyHide::proxyRow(int sourceRow) const
{
    if (sourceRow < 0)
        return sourceRow;
    // The visible rows are ascending: a binary search finds the row.
    const auto found = std::lower_bound(m_rows.begin(), m_rows.end(), sourceRow);
    if (found == m_rows.end() || *found != sourceRow)
        return -1;
    return int(found - m_rows.begin());
}

void ModelProxyHide::refilter()
{
    Model* source = sourceModel();
    if (!source) {
        m_rows.clear();
        return;
    }
    if (!isActive()) {
        if (m_filtering) {
            m_filtering = false;
            notifyChanged();
        }
        return;
    }
    if (!computeRows(m_previousRows))
        return;
    m_rows.swap(m_previousRows);
    // Compared with what was shown: the rows computed before, or every source row while passing through.
    const bool changed = m_filtering ? m_rows != m_previousRows
                                     : m_rows.size() != std::size_t(std::max(source->rowCount(ModelIndex::root()), 0));
    m_filtering = true;
    if (changed)
        notifyChanged();
}

bool ModelProxyHide::computeRows(std::deque<int>& rows) const
{
    Model* source = sourceModel();
    if (!source || !isActive())
        return false;
    const int n = std::max(source->rowCount(ModelIndex::root()), 0);
    std::deque<int> fresh(std::size_t(n), 0);
    std::iota(fresh.begin(), fresh.end(), 0);
    removeHiddenRows(fresh, source, m_filter);
    rows.swap(fresh);
    return true;
}

void ModelProxyHide::commitAfterInsertion(int first, int last)
{
    const std::deque<int>& before = m_rows;
    const std::deque<int>& after = m_previousRows;
    const long added = long(last) - first + 1;
    bool matches = first >= 0 && added > 0;
    const std::size_t at = std::size_t(std::lower_bound(before.begin(), before.end(), first) - before.begin());
    std::size_t end = at;
    if (matches)
        matches = after.size() >= at && std::equal(before.begin(), before.begin() + long(at), after.begin());
    if (matches) {
        // The new rows that are visible sit together where the insertion happened.
        while (end < after.size() && after[end] >= first && after[end] <= last)
            ++end;
        matches = after.size() - end == before.size() - at &&
                  std::equal(before.begin() + long(at), before.end(), after.begin() + long(end),
                             [added](int old, int now) { return long(old) + added == long(now); });
    }
    if (!matches) {
        commitAsReset();
        return;
    }
    m_rows.swap(m_previousRows);
    m_filtering = true;
    if (end > at)
        rowsInserted.emit(ModelIndex::root(), int(at), int(end) - 1);
}

void ModelProxyHide::commitAfterRemoval(int first, int last)
{
    const std::deque<int>& before = m_rows;
    const std::deque<int>& after = m_previousRows;
    const long removed = long(last) - first + 1;
    const auto from = std::lower_bound(before.begin(), before.end(), first);
    const auto to = std::lower_bound(from, before.end(), last + 1);
    const std::size_t at = std::size_t(from - before.begin());
    const std::size_t gone = std::size_t(to - from);
    const bool matches = first >= 0 && removed > 0 && after.size() + gone == before.size() &&
                         std::equal(before.begin(), from, after.begin()) &&
                         std::equal(to, before.end(), after.begin() + long(at),
                                    [removed](int old, int now) { return long(old) - removed == long(now); });
    if (!matches) {
        commitAsReset();
        return;
    }
    m_rows.swap(m_previousRows);
    m_filtering = true;
    if (gone > 0)
        rowsRemoved.emit(ModelIndex::root(), int(at), int(at + gone) - 1);
}

void ModelProxyHide::commitAsReset()
{
    aboutToReset.emit();
    m_rows.swap(m_previousRows);
    m_filtering = true;
    endReset();
}

} // namespace quor
