#include "core/models/ModelProxy.h"

namespace quor {

ModelProxy::~ModelProxy() = default;

Model* ModelProxy::sourceModel() const
{
    return m_source.get();
}

void ModelProxy::sourceModelChanged(Model* newSource)
{
    Model::sourceModelChanged(newSource);
}

void ModelProxy::onSourceRowsInserted(const ModelIndex& parent, int first, int last)
{
    Model* source = sourceModel();
    if (!source || first != last)
        return;
    const ModelIndex mapped = mapFromSource(source->index(first, -1, parent));
    if (!mapped.isValid())
        return;
    const int row = mapped.row();
    rowsInserted.emit(mapFromSource(parent), row, row);
}

void ModelProxy::onSourceRowsRemoved(const ModelIndex& /*parent*/, int /*first*/, int /*last*/)
{
}

void ModelProxy::onSourceColumnsInserted(const ModelIndex& /*parent*/, int /*first*/, int /*last*/)
{
}

void ModelProxy::onSourceColumnsRemoved(const ModelIndex& /*parent*/, int /*first*/, int /*last*/)
{
}

void ModelProxy::setSourceModel(Model* newSource)
{
    if (Model* old = sourceModel()) {
        const GuardedObject* self = this;
        old->changed.disconnect(self);
        old->rowsInserted.disconnect(self);
        old->rowsRemoved.disconnect(self);
        old->columnsInserted.disconnect(self);
        old->columnsRemoved.disconnect(self);
        old->aboutToReset.disconnect(self);
        old->resetDone.disconnect(self);
    }
    m_source = newSource;
    if (Model* source = sourceModel()) {
        source->changed.connect(this, &ModelProxy::onSourceChanged);
        source->rowsInserted.connect(this, &ModelProxy::onSourceRowsInserted);
        source->rowsRemoved.connect(this, &ModelProxy::onSourceRowsRemoved);
        source->columnsInserted.connect(this, &ModelProxy::onSourceColumnsInserted);
        source->columnsRemoved.connect(this, &ModelProxy::onSourceColumnsRemoved);
        source->aboutToReset.connect(this, &ModelProxy::onSourceAboutToReset);
        source->resetDone.connect(this, &ModelProxy::onSourceReset);
    }
    sourceModelChanged(newSource);
    notifyChanged();
}

void ModelProxy::onSourceAboutToReset()
{
    aboutToReset.emit();
}

void ModelProxy::onSourceReset()
{
    endReset();
}

void ModelProxy::onSourceChanged(const ModelSelection& selection, Model* /*model*/)
{
    if (selection.isEmpty()) {
        notifyChanged();
        return;
    }
    const ModelSelection mapped = mapSelectionFromSource(selection);
    if (!mapped.isEmpty())
        notifyChanged(mapped);
}

} // namespace quor
