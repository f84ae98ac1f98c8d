#include "core/models/ModelRowMap.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace quor {

ModelRowMap::ModelRowMap(std::size_t blockSize) : m_blockSize(blockSize)
{
    if (blockSize == 0)
        throw std::invalid_argument("ModelRowMap: block size 0");
}

ModelRowMap::ModelRowMap(const ModelRowMap& other) : m_blockSize(other.m_blockSize)
{
    resize(other.m_count);
    for (std::size_t block = 0, left = other.m_count; left > 0; ++block) {
        const std::size_t n = std::min(left, m_blockSize);
        std::copy_n(other.m_blocks[block].get(), n, m_blocks[block].get());
        left -= n;
    }
}

ModelRowMap& ModelRowMap::operator=(const ModelRowMap& other)
{
    if (this != &other) {
        ModelRowMap copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ModelRowMap::ModelRowMap(ModelRowMap&& other) noexcept
    : m_blocks(std::move(other.m_blocks)), m_count(std::exchange(other.m_count, 0)), m_blockSize(other.m_blockSize)
{
    other.m_blocks.clear();
}

ModelRowMap& ModelRowMap::operator=(ModelRowMap&& other) noexcept
{
    if (this != &other) {
        m_blocks = std::move(other.m_blocks);
        other.m_blocks.clear();
        m_count = std::exchange(other.m_count, 0);
        m_blockSize = other.m_blockSize;
    }
    return *this;
}

void ModelRowMap::resize(std::size_t n)
{
    // Entries between the old and the new count inside blocks already held may keep values of an earlier, longer
    // map: clear them block by block (fresh blocks come zeroed).
    const std::size_t reused = std::min(n, capacity());
    for (std::size_t i = m_count; i < reused;) {
        const std::size_t end = std::min(reused, (i / m_blockSize + 1) * m_blockSize);
        std::int32_t* block = m_blocks[i / m_blockSize].get();
        std::fill(block + i % m_blockSize, block + (end - 1) % m_blockSize + 1, 0);
        i = end;
    }
    if (n > capacity()) {
        const std::size_t needed = n / m_blockSize + (n % m_blockSize != 0 ? 1 : 0);
        if (needed > m_blocks.capacity())
            m_blocks.reserve(std::max(needed, 2 * m_blocks.capacity()));
        while (m_blocks.size() < needed)
            m_blocks.push_back(std::make_unique<std::int32_t[]>(m_blockSize));
    }
    m_count = n;
}

void ModelRowMap::push_back(std::int32_t row)
{
    resize(m_count + 1);
    (*this)[m_count - 1] = row;
}

void ModelRowMap::assignIdentity(std::size_t n)
{
    resize(n);
    for (std::size_t i = 0; i < n; ++i)
        (*this)[i] = std::int32_t(i);
}

} // namespace quor
