#include "core/models/ModelProxyBackInserter.h"

namespace quor {

ModelProxyBackInserter::~ModelProxyBackInserter() = default;

bool ModelProxyBackInserter::isAppendRow(const ModelIndex& index) const
{
    if (!m_showAppendRow || index.node())
        return false;
    Model* source = sourceModel();
    return source && index.row() == source->rowCount(ModelIndex::root());
}

int ModelProxyBackInserter::rowCount(const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return 0;
    const int rows = source->rowCount(ModelIndex::root());
    return m_showAppendRow && !parent.isValid() ? rows + 1 : rows;
}

ModelIndex ModelProxyBackInserter::index(int row, int column, const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    if (m_showAppendRow && !parent.isValid() && row == source->rowCount(ModelIndex::root()))
        return ModelIndex(row, column);
    return source->index(row, column, mapToSource(parent));
}

ItemFlags ModelProxyBackInserter::flags(const ModelIndex& index) const
{
    if (isAppendRow(index))
        return ItemFlags(ItemFlags::Default);
    return ModelProxy::flags(index);
}

ModelIndex ModelProxyBackInserter::appendSourceRow(Model& source, const ModelIndex& index)
{
    const ModelIndex& root = ModelIndex::root();
    // Most models answer false and make the row when the row past their end is written; the answer says nothing.
    source.insertRow(-1, root);
    return source.index(index.row(), index.column(), root);
}

bool ModelProxyBackInserter::setData(const ModelIndex& index, int role, const Variant& value)
{
    Model* source = sourceModel();
    if (!source)
        return false;
    if (isAppendRow(index))
        return source->setData(appendSourceRow(*source, index), role, value);
    return source->setData(index, role, value);
}

void ModelProxyBackInserter::itemEdited(const ModelIndex& index, int first, int second)
{
    Model* source = sourceModel();
    if (!source)
        return;
    if (isAppendRow(index))
        source->itemEdited(appendSourceRow(*source, index), first, second);
    else
        source->itemEdited(index, first, second);
}

ModelIndex ModelProxyBackInserter::mapToSource(const ModelIndex& index) const
{
    return index;
}

ModelIndex ModelProxyBackInserter::mapFromSource(const ModelIndex& index) const
{
    return index;
}

ModelSelection ModelProxyBackInserter::mapSelectionToSource(const ModelSelection& selection) const
{
    if (!sourceModel())
        return selection;
    ModelSelection result;
    for (const ModelIndex& entry : selection) {
        if (entry.isValid())
            result.select(entry);
    }
    return result;
}

ModelSelection ModelProxyBackInserter::mapSelectionFromSource(const ModelSelection& selection) const
{
    if (!sourceModel())
        return selection;
    ModelSelection result;
    for (const ModelIndex& entry : selection)
        result.select(entry);
    return result;
}

ModelSelection ModelProxyBackInserter::mapSelectionFromRoot(const ModelSelection& selection) const
{
    if (Model* source = sourceModel())
        return mapSelectionFromSource(source->mapSelectionFromRoot(selection));
    return selection;
}

ModelSelection ModelProxyBackInserter::mapSelectionToRoot(const ModelSelection& selection) const
{
    if (Model* source = sourceModel())
        return source->mapSelectionToRoot(mapSelectionToSource(selection));
    return selection;
}

void ModelProxyBackInserter::onSourceRowsInserted(const ModelIndex& parent, int first, int last)
{
    rowsInserted.emit(parent, first, last);
}

void ModelProxyBackInserter::onSourceRowsRemoved(const ModelIndex& parent, int first, int last)
{
    rowsRemoved.emit(parent, first, last);
}

void ModelProxyBackInserter::onSourceColumnsInserted(const ModelIndex& parent, int first, int last)
{
    columnsInserted.emit(parent, first, last);
}

void ModelProxyBackInserter::onSourceColumnsRemoved(const ModelIndex& parent, int first, int last)
{
    columnsRemoved.emit(parent, first, last);
}

} // namespace quor
