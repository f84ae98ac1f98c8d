#include "core/models/ModelProxyIndexList.h"

#include <limits>
#include <stdexcept>

namespace quor {

ModelProxyIndexList::~ModelProxyIndexList() = default;

std::uint64_t ModelProxyIndexList::keyOf(const ModelIndex& index) noexcept
{
    return (std::uint64_t(std::uint32_t(index.row())) << 32) | (index.columnWord() & ModelIndex::ColumnMask);
}

void ModelProxyIndexList::setSource(Model* model)
{
    clear();
    m_source = model;
}

void ModelProxyIndexList::clear()
{
    m_entries.clear();
    m_next.clear();
    m_chains.clear();
}

void ModelProxyIndexList::append(const ModelIndex& sourceIndex)
{
    if (m_entries.size() >= std::size_t(std::numeric_limits<std::int32_t>::max()))
        throw std::length_error("ModelProxyIndexList: too many entries");
    const auto position = std::int32_t(m_entries.size());
    m_entries.push_back(sourceIndex);
    m_next.push_back(-1);
    const auto [chain, inserted] = m_chains.try_emplace(keyOf(sourceIndex), Chain{position, position});
    if (!inserted) {
        m_next[std::size_t(chain->second.last)] = position;
        chain->second.last = position;
    }
}

int ModelProxyIndexList::rowCount(const ModelIndex& /*parent*/) const
{
    return m_source ? int(m_entries.size()) : 0;
}

ModelIndex ModelProxyIndexList::parent(const ModelIndex& /*index*/) const
{
    return ModelIndex::root();
}

bool ModelProxyIndexList::hasChildren(const ModelIndex& /*index*/) const
{
    return false;
}

bool ModelProxyIndexList::isExpandable(const ModelIndex& /*index*/) const
{
    return false;
}

Model* ModelProxyIndexList::sourceModel() const
{
    return m_source.get();
}

ModelIndex ModelProxyIndexList::mapToSource(const ModelIndex& index) const
{
    const int row = index.row();
    if (!m_source || row < 0 || std::size_t(row) >= m_entries.size())
        return ModelIndex();
    return m_entries[std::size_t(row)];
}

ModelIndex ModelProxyIndexList::mapFromSource(const ModelIndex& index) const
{
    if (!m_source)
        return ModelIndex();
    const auto chain = m_chains.find(keyOf(index));
    if (chain == m_chains.end())
        return ModelIndex();
    for (std::int32_t position = chain->second.first; position >= 0; position = m_next[std::size_t(position)]) {
        if (m_entries[std::size_t(position)] == index)
            return ModelIndex(position, index.column());
    }
    return ModelIndex();
}

ModelIndex ModelProxyIndexList::mapToRoot(const ModelIndex& index) const
{
    Model* source = m_source.get();
    ModelIndex mapped = mapToSource(index);
    if (!source || !mapped.isValid())
        return mapped;
    return source->mapToRoot(mapped);
}

ModelIndex ModelProxyIndexList::mapFromRoot(const ModelIndex& index) const
{
    if (Model* source = m_source.get())
        return mapFromSource(source->mapFromRoot(index));
    return ModelIndex();
}

} // namespace quor
