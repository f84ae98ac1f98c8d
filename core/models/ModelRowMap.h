// The row map of a sorting proxy: the source row shown at each proxy row, kept in fixed-size blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace quor {

// Source row numbers in separately allocated blocks (262,144 entries, 1 MiB, by default) reached through a table of
// block pointers: growing never moves or copies existing entries and never asks for one huge allocation; shrinking
// only lowers the count and keeps the blocks. Its iterators are random access, so the standard sorts work on it.
class ModelRowMap {
public:
    static constexpr std::size_t DefaultBlockSize = 0x40000;

    template <class Map, class Value> class BasicIterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = std::int32_t;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        BasicIterator() noexcept = default;
        BasicIterator(Map* map, difference_type position) noexcept : m_map(map), m_position(position) {}
        // A mutable iterator converts to a constant one.
        operator BasicIterator<const ModelRowMap, const std::int32_t>() const noexcept { return {m_map, m_position}; }

        reference operator*() const { return (*m_map)[std::size_t(m_position)]; }
        pointer operator->() const { return &**this; }
        reference operator[](difference_type n) const { return (*m_map)[std::size_t(m_position + n)]; }

        BasicIterator& operator++() noexcept
        {
            ++m_position;
            return *this;
        }
        BasicIterator operator++(int) noexcept
        {
            BasicIterator old = *this;
            ++m_position;
            return old;
        }
        BasicIterator& operator--() noexcept
        {
            --m_position;
            return *this;
        }
        BasicIterator operator--(int) noexcept
        {
            BasicIterator old = *this;
            --m_position;
            return old;
        }
        BasicIterator& operator+=(difference_type n) noexcept
        {
            m_position += n;
            return *this;
        }
        BasicIterator& operator-=(difference_type n) noexcept
        {
            m_position -= n;
            return *this;
        }
        friend BasicIterator operator+(BasicIterator it, difference_type n) noexcept { return it += n; }
        friend BasicIterator operator+(difference_type n, BasicIterator it) noexcept { return it += n; }
        friend BasicIterator operator-(BasicIterator it, difference_type n) noexcept { return it -= n; }
        friend difference_type operator-(const BasicIterator& a, const BasicIterator& b) noexcept
        {
            return a.m_position - b.m_position;
        }
        friend bool operator==(const BasicIterator& a, const BasicIterator& b) noexcept
        {
            return a.m_position == b.m_position;
        }
        friend auto operator<=>(const BasicIterator& a, const BasicIterator& b) noexcept
        {
            return a.m_position <=> b.m_position;
        }

    private:
        Map* m_map = nullptr;
        difference_type m_position = 0;
    };

    using iterator = BasicIterator<ModelRowMap, std::int32_t>;
    using const_iterator = BasicIterator<const ModelRowMap, const std::int32_t>;

    explicit ModelRowMap(std::size_t blockSize = DefaultBlockSize);
    // Same block size, resized to the other's count and filled block by block.
    ModelRowMap(const ModelRowMap& other);
    ModelRowMap& operator=(const ModelRowMap& other);
    ModelRowMap(ModelRowMap&& other) noexcept;
    ModelRowMap& operator=(ModelRowMap&& other) noexcept;
    ~ModelRowMap() = default;

    std::size_t size() const noexcept { return m_count; }
    bool empty() const noexcept { return m_count == 0; }
    // Entries that fit in the allocated blocks.
    std::size_t capacity() const noexcept { return m_blocks.size() * m_blockSize; }
    std::size_t blockSize() const noexcept { return m_blockSize; }
    std::size_t blockCount() const noexcept { return m_blocks.size(); }

    // Grows by whole blocks when n exceeds the capacity (the block table at least doubles); never frees blocks.
    // New entries are 0.
    void resize(std::size_t n);
    void clear() noexcept { m_count = 0; }
    void push_back(std::int32_t row);
    // Makes the map 0, 1, ..., n - 1: the identity order of n source rows.
    void assignIdentity(std::size_t n);

    std::int32_t& operator[](std::size_t i) noexcept { return m_blocks[i / m_blockSize][i % m_blockSize]; }
    const std::int32_t& operator[](std::size_t i) const noexcept { return m_blocks[i / m_blockSize][i % m_blockSize]; }

    iterator begin() noexcept { return iterator(this, 0); }
    iterator end() noexcept { return iterator(this, std::ptrdiff_t(m_count)); }
    const_iterator begin() const noexcept { return const_iterator(this, 0); }
    const_iterator end() const noexcept { return const_iterator(this, std::ptrdiff_t(m_count)); }

private:
    std::vector<std::unique_ptr<std::int32_t[]>> m_blocks;
    std::size_t m_count = 0;
    std::size_t m_blockSize;
};

} // namespace quor
