#include "core/models/ForwardingModelProxy.h"

namespace quor {

ModelIndex ForwardingModelProxy::mapToSource(const ModelIndex& index) const
{
    return index;
}

ModelIndex ForwardingModelProxy::mapFromSource(const ModelIndex& index) const
{
    return index;
}

ModelSelection ForwardingModelProxy::mapSelectionFromSource(const ModelSelection& selection) const
{
    return selection;
}

ModelSelection ForwardingModelProxy::mapSelectionToSource(const ModelSelection& selection) const
{
    return selection;
}

void ForwardingModelProxy::onSourceRowsInserted(const ModelIndex& parent, int first, int last)
{
    rowsInserted.emit(parent, first, last);
}

void ForwardingModelProxy::onSourceRowsRemoved(const ModelIndex& parent, int first, int last)
{
    rowsRemoved.emit(parent, first, last);
}

void ForwardingModelProxy::onSourceColumnsInserted(const ModelIndex& parent, int first, int last)
{
    columnsInserted.emit(parent, first, last);
}

void ForwardingModelProxy::onSourceColumnsRemoved(const ModelIndex& parent, int first, int last)
{
    columnsRemoved.emit(parent, first, last);
}

void ForwardingModelProxy::onSourceChanged(const ModelSelection& selection, Model* /*model*/)
{
    if (selection.isEmpty())
        notifyChanged();
    else
        notifyChanged(selection);
}

} // namespace quor
