#include "core/models/ModelProxyOrient.h"

namespace quor {

ModelProxyOrient::~ModelProxyOrient() = default;

void ModelProxyOrient::setOrientation(std::uint32_t orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    notifyChanged();
}

int ModelProxyOrient::rowCount(const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return 0;
    const ModelIndex mapped = mapToSource(parent);
    return transposed() ? source->columnCount(mapped) : source->rowCount(mapped);
}

int ModelProxyOrient::columnCount(const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return 0;
    const ModelIndex mapped = mapToSource(parent);
    return transposed() ? source->rowCount(mapped) : source->columnCount(mapped);
}

String ModelProxyOrient::rowHeaderText(int row, const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return String();
    const ModelIndex mapped = mapToSource(parent);
    return transposed() ? source->columnHeaderText(row, mapped) : source->rowHeaderText(row, mapped);
}

String ModelProxyOrient::columnHeaderText(int column, const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return String();
    const ModelIndex mapped = mapToSource(parent);
    return transposed() ? source->rowHeaderText(column, mapped) : source->columnHeaderText(column, mapped);
}

ModelIndex ModelProxyOrient::headerToSource(const ModelIndex& index) const
{
    if (!transposed())
        return index;
    return ModelIndex(index.column(), index.row());
}

Variant ModelProxyOrient::columnHeaderData(const ModelIndex& index, int role) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelProxy::columnHeaderData(index, role);
    const ModelIndex mapped = headerToSource(index);
    return transposed() ? source->rowHeaderData(mapped, role) : source->columnHeaderData(mapped, role);
}

bool ModelProxyOrient::setColumnHeaderData(const ModelIndex& index, int role, const Variant& value)
{
    Model* source = sourceModel();
    if (!source)
        return false;
    const ModelIndex mapped = headerToSource(index);
    return transposed() ? source->setRowHeaderData(mapped, role, value)
                        : source->setColumnHeaderData(mapped, role, value);
}

Variant ModelProxyOrient::rowHeaderData(const ModelIndex& index, int role) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelProxy::rowHeaderData(index, role);
    const ModelIndex mapped = headerToSource(index);
    return transposed() ? source->columnHeaderData(mapped, role) : source->rowHeaderData(mapped, role);
}

bool ModelProxyOrient::setRowHeaderData(const ModelIndex& index, int role, const Variant& value)
{
    Model* source = sourceModel();
    if (!source)
        return false;
    const ModelIndex mapped = headerToSource(index);
    return transposed() ? source->setColumnHeaderData(mapped, role, value)
                        : source->setRowHeaderData(mapped, role, value);
}

void ModelProxyOrient::mirror(int& row, int& column) const
{
    const ModelIndex& root = ModelIndex::root();
    if ((m_orientation & MirrorRows) && row >= 0)
        row = rowCount(root) - row - 1;
    if ((m_orientation & MirrorColumns) && column >= 0)
        column = columnCount(root) - column - 1;
}

ModelIndex ModelProxyOrient::mapToSource(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (m_orientation == 0 || !source || index == ModelIndex::root())
        return index;
    int row = index.row();
    int column = index.column();
    mirror(row, column);
    const bool t = transposed();
    return source->index(t ? column : row, t ? row : column, ModelIndex::root());
}

ModelIndex ModelProxyOrient::mapFromSource(const ModelIndex& index) const
{
    if (m_orientation == 0 || !sourceModel() || index == ModelIndex::root())
        return index;
    const bool t = transposed();
    int row = t ? index.column() : index.row();
    int column = t ? index.row() : index.column();
    mirror(row, column);
    return this->index(row, column, ModelIndex::root());
}

template <class Map> ModelSelection ModelProxyOrient::mapSelection(const ModelSelection& selection, Map map) const
{
    if (m_orientation == 0 || !sourceModel())
        return selection;
    ModelSelection result;
    for (const ModelIndex& entry : selection)
        result.select(map(entry));
    result.setMarks(map(selection.anchor()), map(selection.current()));
    return result;
}

ModelSelection ModelProxyOrient::mapSelectionToSource(const ModelSelection& selection) const
{
    return mapSelection(selection, [this](const ModelIndex& index) { return mapToSource(index); });
}

ModelSelection ModelProxyOrient::mapSelectionFromSource(const ModelSelection& selection) const
{
    return mapSelection(selection, [this](const ModelIndex& index) { return mapFromSource(index); });
}

ModelSelection ModelProxyOrient::mapSelectionFromRoot(const ModelSelection& selection) const
{
    Model* source = sourceModel();
    if (!source)
        return selection;
    if (m_orientation == 0)
        return source->mapSelectionFromRoot(selection);
    return mapSelectionFromSource(source->mapSelectionFromRoot(selection));
}

ModelSelection ModelProxyOrient::mapSelectionToRoot(const ModelSelection& selection) const
{
    Model* source = sourceModel();
    if (!source)
        return selection;
    if (m_orientation == 0)
        return source->mapSelectionToRoot(selection);
    return source->mapSelectionToRoot(mapSelectionToSource(selection));
}

void ModelProxyOrient::onSourceRowsInserted(const ModelIndex& /*parent*/, int /*first*/, int /*last*/)
{
    endReset();
}

void ModelProxyOrient::onSourceRowsRemoved(const ModelIndex& /*parent*/, int /*first*/, int /*last*/)
{
    endReset();
}

void ModelProxyOrient::onSourceColumnsInserted(const ModelIndex& /*parent*/, int /*first*/, int /*last*/)
{
    endReset();
}

void ModelProxyOrient::onSourceColumnsRemoved(const ModelIndex& /*parent*/, int /*first*/, int /*last*/)
{
    endReset();
}

} // namespace quor
