// The proxy that hides the top-level rows of a flat source that a filter function picks.
#pragma once

#include "core/models/ModelProxyTopRows.h"
#include "core/models/ModelRowFilter.h"

#include <deque>

namespace quor {

// Shows the rows of its source that the owner's filter does not hide, in source order. Hiding can be switched off
// as a whole; without a filter, or with hiding off, the proxy passes its source through. The visible rows are
// recomputed on every source change, and observers are told only when they really changed: a source insertion or
// removal that leaves the other rows as they were arrives as the matching insertion or removal of visible rows.
class ModelProxyHide : public ModelProxyTopRows {
public:
    ModelProxyHide();
    ModelProxyHide(const ModelProxyHide&) = delete;
    ~ModelProxyHide() override;

    // ---- model operations ----

    int rowCount(const ModelIndex& parent) const override;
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

    // ---- hiding ----

    // Replaces the filter (true hides a row). Nothing is recomputed or announced, and the proxy keeps answering as
    // before, until the next source change or setHidingEnabled.
    void setFilter(ModelRowFilter filter);
    // Stores the flag, recomputes the visible rows and announces a whole-model change.
    void setHidingEnabled(bool enabled);
    bool hidingEnabled() const { return m_hidingEnabled; }
    // Hiding is on and there is a filter: the next recomputation filters.
    bool isActive() const { return m_hidingEnabled && static_cast<bool>(m_filter); }
    // The visible rows were computed with a filter at the last recomputation, and the proxy answers from them;
    // otherwise it passes its source through.
    bool isFiltering() const { return m_filtering; }
    // The source row shown at a proxy row, or -1 outside the visible rows.
    int sourceRow(int proxyRow) const;
    // The proxy row of a source row: a negative row unchanged, -1 for a hidden row or one past the source.
    int proxyRow(int sourceRow) const;
    // Recomputes the visible rows; announces a whole-model change when they differ from before. The filter is
    // called once per source row in ascending order; when it throws, the visible rows stay as they were.
    void refilter();

protected:
    bool rearrangesRows() const override { return m_filtering; }

private:
    // Fills rows with the visible source rows; false (rows untouched) without source or while not active.
    bool computeRows(std::deque<int>& rows) const;
    // Recomputes the rows after a source insertion or removal and announces what changed; false when the change
    // is to be passed through unchanged.
    bool recomputeForRowChange(const ModelIndex& parent, int first, int last, bool inserted);
    // Takes the recomputed rows (in m_previousRows) and announces them: as the given insertion or removal when
    // the other rows are unchanged, else as a reset.
    void commitAfterInsertion(int first, int last);
    void commitAfterRemoval(int first, int last);
    void commitAsReset();

    // Visible source rows, ascending.
    std::deque<int> m_rows;
    // Scratch space for the recomputed rows.
    std::deque<int> m_previousRows;
    bool m_hidingEnabled = true;
    bool m_filtering = false;
    ModelRowFilter m_filter;
};

} // namespace quor
