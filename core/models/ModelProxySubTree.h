// A proxy that shows the part of a tree model below one chosen index; with no root chosen it passes the whole
// source through.
#pragma once

#include "core/models/ModelProxy.h"

namespace quor {

// Shows the children of `subtreeRoot` (an index of the source) as its own top-level rows, and everything below
// them unchanged: indexes below the top level are source indexes. Texts, data and flags come through the
// forwarding defaults. The tree grid keeps one between its sorting proxy and its source.
class ModelProxySubTree : public ModelProxy {
public:
    ModelProxySubTree() = default;
    ModelProxySubTree(const ModelProxySubTree& other) = default;
    ~ModelProxySubTree() override;

    // The source index whose children are this proxy's top-level rows; the invalid index shows the whole source.
    const ModelIndex& subtreeRoot() const noexcept { return m_subtreeRoot; }
    // Chooses another branch of the current source and announces it as a reset (aboutToReset, then endReset).
    void setSubtreeRoot(const ModelIndex& root);

    ModelIndex index(int row, int column, const ModelIndex& parent) const override;
    ModelIndex parent(const ModelIndex& index) const override;
    ModelIndex mapToSource(const ModelIndex& index) const override;
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelIndex mapToRoot(const ModelIndex& index) const override;
    ModelIndex mapFromRoot(const ModelIndex& index) const override;

    // A different source drops the sub-tree root: it names an item of the old source.
    void setSourceModel(Model* newSource) override;

    // Insertions and removals inside the sub-tree are announced in this proxy's coordinates; those outside it
    // are not.
    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;

private:
    // The proxy parent under which a source range of rows appears, or false when it lies outside the sub-tree.
    bool mapRangeParent(const ModelIndex& sourceParent, ModelIndex& parent) const;

    ModelIndex m_subtreeRoot;
};

} // namespace quor
