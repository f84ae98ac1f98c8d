#include "core/models/ModelProxyTopRows.h"

namespace quor {

ModelIndex ModelProxyTopRows::mapToRoot(const ModelIndex& index) const
{
    ModelIndex mapped = mapToSource(index);
    if (!mapped.isValid())
        return mapped;
    Model* source = sourceModel();
    return source ? source->mapToRoot(mapped) : ModelIndex();
}

ModelIndex ModelProxyTopRows::mapFromRoot(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    return mapFromSource(source->mapFromRoot(index));
}

ModelSelection ModelProxyTopRows::mapSelectionFromRoot(const ModelSelection& selection) const
{
    Model* source = sourceModel();
    if (!source)
        return selection;
    ModelSelection fromRoot = source->mapSelectionFromRoot(selection);
    if (!rearrangesRows())
        return fromRoot;
    ModelSelection mapped;
    for (const ModelIndex& entry : fromRoot) {
        ModelIndex index = mapFromSource(entry);
        if (index.isValid())
            mapped.select(index);
    }
    return mapped;
}

} // namespace quor
