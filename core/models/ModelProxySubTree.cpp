#include "core/models/ModelProxySubTree.h"

namespace quor {

ModelProxySubTree::~ModelProxySubTree() = default;

void ModelProxySubTree::setSubtreeRoot(const ModelIndex& root)
{
    if (root == m_subtreeRoot && root.node() == m_subtreeRoot.node())
        return;
    aboutToReset.emit();
    m_subtreeRoot = root;
    endReset();
}

ModelIndex ModelProxySubTree::index(int row, int column, const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex(row, column);
    // The root stands for the sub-tree root, and an index of a top-level row that a caller built without node is
    // still a child of the sub-tree root: mapToSource gives the source parent in every case.
    return source->index(row, column, mapToSource(parent));
}

ModelIndex ModelProxySubTree::parent(const ModelIndex& index) const
{
    const ModelIndex& root = ModelIndex::root();
    Model* source = sourceModel();
    if (!source)
        return root;
    if (m_subtreeRoot == root)
        return source->parent(index);
    if (index == m_subtreeRoot)
        return root;
    ModelIndex p = source->parent(index);
    if (p == m_subtreeRoot)
        return root; // a top-level row of this proxy
    // Deeper rows keep their source parent when they lie inside the sub-tree; rows outside it hang at the root.
    while (!(p == root)) {
        if (p == m_subtreeRoot)
            return source->parent(index);
        ModelIndex up = source->parent(p);
        if (up == p && up.node() == p.node())
            break; // a source whose parent walk stands still: never loop
        p = std::move(up);
    }
    return root;
}

ModelIndex ModelProxySubTree::mapToSource(const ModelIndex& index) const
{
    if (index == ModelIndex::root())
        return m_subtreeRoot;
    if (index.holdsNode())
        return index; // below the top level, proxy and source indexes are the same
    Model* source = sourceModel();
    if (!source)
        return index;
    return source->index(index.row(), index.column(), m_subtreeRoot);
}

ModelIndex ModelProxySubTree::mapFromSource(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return index;
    if (index == m_subtreeRoot)
        return ModelIndex::root();
    if (source->parent(index) == m_subtreeRoot)
        return index;
    if (parent(index) == ModelIndex::root())
        return ModelIndex(); // outside the sub-tree
    return index;
}

ModelIndex ModelProxySubTree::mapToRoot(const ModelIndex& index) const
{
    if (Model* source = sourceModel())
        return source->mapToRoot(mapToSource(index));
    return index;
}

ModelIndex ModelProxySubTree::mapFromRoot(const ModelIndex& index) const
{
    if (Model* source = sourceModel())
        return mapFromSource(source->mapFromRoot(index));
    return index;
}

void ModelProxySubTree::setSourceModel(Model* newSource)
{
    if (newSource != sourceModel())
        m_subtreeRoot = ModelIndex();
    ModelProxy::setSourceModel(newSource);
}

bool ModelProxySubTree::mapRangeParent(const ModelIndex& sourceParent, ModelIndex& parent) const
{
    if (sourceParent == m_subtreeRoot) {
        parent = ModelIndex::root();
        return true;
    }
    if (!sourceModel())
        return false;
    ModelIndex mapped = mapFromSource(sourceParent);
    if (!mapped.isValid())
        return false;
    parent = std::move(mapped);
    return true;
}

void ModelProxySubTree::onSourceRowsInserted(const ModelIndex& parent, int first, int last)
{
    ModelIndex mapped;
    if (mapRangeParent(parent, mapped))
        rowsInserted.emit(mapped, first, last);
}

void ModelProxySubTree::onSourceRowsRemoved(const ModelIndex& parent, int first, int last)
{
    ModelIndex mapped;
    if (mapRangeParent(parent, mapped))
        rowsRemoved.emit(mapped, first, last);
}

void ModelProxySubTree::onSourceColumnsInserted(const ModelIndex& parent, int first, int last)
{
    columnsInserted.emit(mapFromSource(parent), first, last);
}

void ModelProxySubTree::onSourceColumnsRemoved(const ModelIndex& parent, int first, int last)
{
    columnsRemoved.emit(mapFromSource(parent), first, last);
}

} // namespace quor
