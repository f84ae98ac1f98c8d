// Presents a tree-shaped source model as the flat list of its visible rows, so that a row-and-column grid can show
// a tree with expand, collapse, reveal and indentation.
#pragma once

#include "core/models/ModelProxy.h"

#include <cstdint>

namespace quor {

// The proxy's rows are the source's top-level rows, each followed at once by the visible rows below it when it is
// expanded (depth-first, pre-order). The proxy keeps its own record of the expanded source rows (a node per row
// that was ever expanded; a collapsed node keeps its children so that expanding it again restores what lay below),
// mirrors expansion changes to the source with setExpanded and re-reads them with isExpanded after a new source or
// a reset. Flat indexes carry no node and their parent is always the root index.
//
// Each node keeps its children in a balanced search tree ordered by source row and annotated with the flat-row
// counts of its subtrees, so finding a flat row, mapping a source index and expanding or collapsing one row cost
// O(depth * log(children)); expanding every row of a tree is linear-logarithmic in its size.
class ModelProxyTree : public ModelProxy {
public:
    class Node;

    ModelProxyTree();
    ModelProxyTree(const ModelProxyTree&) = delete;
    ModelProxyTree& operator=(const ModelProxyTree&) = delete;
    ~ModelProxyTree() override;

    // ---- Model ----

    // The number of visible rows, for any parent; 0 while there is no live source.
    int rowCount(const ModelIndex& parent) const override;
    // The root index for any index.
    ModelIndex parent(const ModelIndex& index) const override;
    // The source index of a flat row (invalid without a live source or for a row that does not exist).
    ModelIndex mapToSource(const ModelIndex& index) const override;
    // The flat row of a source index with its column, or the invalid index when the row is not visible.
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelIndex mapToRoot(const ModelIndex& index) const override;
    ModelIndex mapFromRoot(const ModelIndex& index) const override;
    // Whether the flat row is one of this proxy's expanded rows.
    bool isRowOpen(const ModelIndex& index) const override;
    // The forwarding drop; afterwards the expansion of every dropped row is re-read from the source.
    bool dropItems(int action, const ModelIndex& target, ModelSelection selection, ModelSelection* result) override;
    // Rebuilds the nodes from the new source's expansion state, then announces the new source.
    void sourceModelChanged(Model* newSource) override;

    // ---- ModelProxy ----

    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceAboutToReset() override;
    void onSourceReset() override;
    void onSourceChanged(const ModelSelection& selection, Model* model) override;

    // ---- the tree grid's operations (flat indexes) ----

    // Expands an expandable row; false when it already is expanded or cannot be.
    bool expandRow(const ModelIndex& index);
    // Collapses an expanded row; false when it is not expanded.
    bool collapseRow(const ModelIndex& index);
    void setRowExpanded(const ModelIndex& index, bool expanded);
    // Flips the expansion of a row that has children.
    void toggleRow(const ModelIndex& index);
    // true: expands every row, those that become visible included; false: leaves only the top-level rows.
    void setAllExpanded(bool expanded);
    // Expands the ancestors of a root-model index so that it becomes visible.
    void revealIndex(const ModelIndex& rootIndex);
    // The number of source ancestors of the row that are not category rows (flag 0x10).
    int indentLevel(const ModelIndex& index) const;

    // Re-reads the expansion of a visible source row, and below it, from the source.
    void syncExpansion(const ModelIndex& sourceIndex);
    // syncExpansion of every top-level source row.
    void restoreExpansion();
    // Forgets every node, then recounts and restores the expansion from the source.
    void rebuild();
    // Recomputes the counts of every expanded node from the source's row counts.
    void recount();

private:
    // Where a flat row lies: the node whose child rows it belongs to and its source row there.
    struct Location {
        Node* node = nullptr;
        int sourceRow = -1;
    };

    Location locate(int flatRow) const;
    // The node of a source index (root for the root index), null when the index was never expanded.
    Node* findNode(const ModelIndex& sourceIndex) const;
    // The flat row of a source index, -1 when it is not visible; node receives the index's own node, if any.
    std::int64_t flatRowOf(const ModelIndex& sourceIndex, Node** node) const;
    // The flat row of source row `row` under `parent` (whose rows must be visible), optionally moved to the last
    // row of its visible subtree; -1 when not visible.
    std::int64_t flatRowUnder(const ModelIndex& parent, int row, bool includeBelow) const;

    // Expands or collapses the child for source row `row` of node, creating it when expanding. Answers whether the
    // expansion changed. Does not notify.
    bool setExpanded_i(Node* node, int row, int column, bool expand);
    // Expands or collapses the flat row when it is expandable; notify emits a whole-model change on success.
    bool setRowExpanded_i(const ModelIndex& index, bool expand, bool notify);
    // Answers whether any row's expansion changed. Does not notify.
    bool syncExpansion_i(const ModelIndex& sourceIndex);
    // Adds delta to the count of node and of every ancestor that shows it.
    void propagate(Node* node, std::int64_t delta);
    std::int64_t recountNode(Node* node);
    void clearNodes();
    void invalidateCache() const;
    // Runs f (a call into the source) with the row handlers muted; answers false when the node structure had to be
    // rebuilt meanwhile (a reset or the source's death), in which case node pointers held by the caller are gone.
    template <class F> bool callSource(F&& f);
    std::uint32_t nextPriority();

    Node* m_root;
    mutable std::int64_t m_cachedRow = -1;
    mutable Node* m_cachedNode = nullptr;
    mutable int m_cachedSourceRow = -1;
    int m_busy = 0;
    bool m_rebuildPending = false;
    std::uint32_t m_seed = 0x9E3779B9u;
};

} // namespace quor
