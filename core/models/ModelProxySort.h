// The proxy that shows the top-level rows of its source in the order of one column, ascending or descending.
#pragma once

#include "core/models/ModelProxyTopRows.h"
#include "core/models/ModelRowMap.h"
#include "core/models/ModelSortPolicy.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quor {

class SettingsProperty;

// Sorts the top-level rows of its source by the source's own compare of the cells of the sort column (or by a
// sort policy the owner installs), without touching the source. The sort is stable: rows that compare equal keep
// the order they had on screen. The order is built lazily on the first mapping after a change of source or sort
// settings; once built it follows the source's row insertions, removals and cell changes incrementally and
// announces them at the rows where they appear here (as a reset when they are scattered, or when a sort policy
// moved rows shown before). While the mode is None the proxy passes its source through.
class ModelProxySort : public ModelProxyTopRows {
public:
    ModelProxySort();
    ModelProxySort(const ModelProxySort&) = delete;
    ~ModelProxySort() override;

    // ---- model operations ----

    int rowCount(const ModelIndex& parent) const override;
    int columnCount(const ModelIndex& parent) const override;
    ModelIndex index(int row, int column, const ModelIndex& parent) const override;
    ModelIndex mapToSource(const ModelIndex& index) const override;
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelSelection mapSelectionToRoot(const ModelSelection& selection) const override;
    void sourceModelChanged(Model* newSource) override;

    // ---- source notifications ----

    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceReset() override;
    void onSourceChanged(const ModelSelection& selection, Model* model) override;

    // ---- sorting ----

    // Stores column and mode and announces a whole-model change; the slot a grid connects to its header's sort
    // request.
    void setSort(int column, ModelSortMode mode);
    void setSortMode(ModelSortMode mode);
    // true sorts ascending, false switches sorting off.
    void setSortMode(bool ascending);
    // Replaces the built-in sort from the next rebuild on (not owned; null restores the built-in sort). Nothing is
    // re-sorted or announced now.
    void setSortPolicy(ModelSortPolicy* policy);
    // The order no longer matches: the next mapping rebuilds it. Nothing is announced.
    void invalidate();
    void ensureSorted() const;
    int sortColumn() const { return m_sortColumn; }
    ModelSortMode sortMode() const { return m_sortMode; }
    bool isSorting() const { return m_sortMode != ModelSortMode::None; }

    // A setting under key whose value is saveState as text and whose writes go to restoreState; it does nothing
    // once this proxy has gone.
    std::shared_ptr<SettingsProperty> stateSetting(const String& key);
    // The sort column and mode as XML text: an element "sorting" with the attributes "col" and "mode"; the empty
    // text when it cannot be written.
    String saveState() const;
    // Applies a text of saveState; announces a whole-model change only when column or mode differ. Text that
    // cannot be read changes nothing.
    void restoreState(const String& text);

    // The largest number of separate row runs a source insertion or removal is announced in; scattered beyond
    // that it is announced as a reset.
    static constexpr std::size_t kMaxAnnouncedRuns = 32;

protected:
    // Builds the order when sorting.
    bool rearrangesRows() const override;

private:
    // Sorting state changes that drop the order; leaving None restarts from source order (what was shown).
    void applySort(int column, ModelSortMode mode);
    void rebuildMap() const;
    // Stable sort of source rows by the sort column (built-in comparison, not the policy).
    void sortRows(std::vector<std::int32_t>& rows) const;
    // Whether source row a goes before source row b.
    bool before(std::int32_t a, std::int32_t b) const;
    void ensurePositions() const;
    std::int32_t positionOf(std::int32_t sourceRow) const;
    bool mapMatchesSource() const;

    bool insertIncrementally(int first, int last);
    // Whether the map, without the new source rows first..last, still holds old (the rows shown before the
    // insertion, renumbered) in the same order.
    bool keepsRelativeOrder(const std::vector<std::int32_t>& old, int first, int last) const;
    bool removeIncrementally(int first, int last);
    // Keeps a stale map in step with the source's row numbers so that a later rebuild keeps the on-screen order.
    void shiftForInsertion(int first, int last);
    void shiftForRemoval(int first, int last);
    // The rows of the sort column that a change touches; false when the whole column (or an unknown part) is.
    bool changedSortRows(const ModelSelection& selection, std::vector<std::int32_t>& rows) const;
    bool repositionRow(std::int32_t sourceRow);
    bool resortChanged();
    void announceInserted(std::vector<std::int32_t>& positions);
    void announceRemoved(std::vector<std::int32_t>& positions);
    void announceReset();

    // Source row shown at each proxy row.
    mutable ModelRowMap m_rows;
    // Proxy row of each source row (-1 for none); rebuilt lazily from m_rows.
    mutable std::vector<std::int32_t> m_positions;
    int m_sortColumn = 0;
    ModelSortMode m_sortMode = ModelSortMode::None;
    ModelSortPolicy* m_sortPolicy = nullptr;
    mutable bool m_mapValid = false;
    mutable bool m_positionsValid = false;
};

} // namespace quor
