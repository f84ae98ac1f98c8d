#include "core/models/ModelProxyHeader.h"

#include <wx/defs.h>

namespace quor {

static_assert(ModelProxyHeader::Vertical == std::uint32_t(wxVERTICAL));
static_assert(ModelProxyHeader::Horizontal == std::uint32_t(wxHORIZONTAL));

ModelProxyHeader::~ModelProxyHeader() = default;

void ModelProxyHeader::setOrientation(std::uint32_t orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    reannounce();
}

void ModelProxyHeader::reannounce()
{
    sourceModelChanged(sourceModel());
    notifyChanged();
}

Variant ModelProxyHeader::data(const ModelIndex& index, int role) const
{
    Model* source = sourceModel();
    if (!source)
        return Variant(String());
    const Variant header = vertical() ? source->rowHeaderData(ModelIndex(index.row(), 0), role)
                                      : source->columnHeaderData(ModelIndex(0, index.column()), role);
    return Variant(header.toString());
}

String ModelProxyHeader::text(const ModelIndex& index, int role) const
{
    return data(index, role).toString();
}

ItemFlags ModelProxyHeader::flags(const ModelIndex& /*index*/) const
{
    return ItemFlags(m_itemFlags);
}

int ModelProxyHeader::rowCount(const ModelIndex& /*parent*/) const
{
    Model* source = sourceModel();
    return source && vertical() ? source->rowCount(ModelIndex::root()) : 1;
}

int ModelProxyHeader::columnCount(const ModelIndex& /*parent*/) const
{
    Model* source = sourceModel();
    return source && m_orientation == Horizontal ? source->columnCount(ModelIndex::root()) : 1;
}

ModelIndex ModelProxyHeader::mapToSource(const ModelIndex& /*index*/) const
{
    return ModelIndex();
}

ModelIndex ModelProxyHeader::mapFromSource(const ModelIndex& /*index*/) const
{
    return ModelIndex();
}

ModelSelection ModelProxyHeader::mapSelectionFromRoot(const ModelSelection& /*selection*/) const
{
    return ModelSelection();
}

ModelSelection ModelProxyHeader::mapSelectionToRoot(const ModelSelection& /*selection*/) const
{
    return ModelSelection();
}

ModelSelection ModelProxyHeader::mapSelectionFromSource(const ModelSelection& /*selection*/) const
{
    return ModelSelection();
}

ModelSelection ModelProxyHeader::mapSelectionToSource(const ModelSelection& /*selection*/) const
{
    return ModelSelection();
}

void ModelProxyHeader::onSourceRowsInserted(const ModelIndex& /*parent*/, int /*first*/, int /*last*/)
{
    if (vertical())
        reannounce();
}

void ModelProxyHeader::onSourceRowsRemoved(const ModelIndex& /*parent*/, int /*first*/, int /*last*/)
{
    if (vertical())
        reannounce();
}

void ModelProxyHeader::onSourceColumnsInserted(const ModelIndex& /*parent*/, int /*first*/, int /*last*/)
{
    if (m_orientation == Horizontal)
        reannounce();
}

void ModelProxyHeader::onSourceColumnsRemoved(const ModelIndex& /*parent*/, int /*first*/, int /*last*/)
{
    if (m_orientation == Horizontal)
        reannounce();
}

void ModelProxyHeader::onSourceChanged(const ModelSelection& /*selection*/, Model* /*model*/)
{
    notifyChanged();
}

} // namespace quor
