#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

namespace quor {

// Growable owning byte buffer with an explicit size and capacity; growing keeps the bytes in use.
class ByteBuffer {
public:
    ByteBuffer() = default;
    ByteBuffer(const ByteBuffer& other) { *this = other; }
    ByteBuffer(ByteBuffer&& other) noexcept { swap(other); }
    ByteBuffer& operator=(const ByteBuffer& other)
    {
        if (this != &other) {
            ByteBuffer copy;
            copy.reserve(other.m_size);
            if (other.m_size)
                std::memcpy(copy.m_data.get(), other.m_data.get(), other.m_size);
            copy.m_size = other.m_size;
            swap(copy);
        }
        return *this;
    }
    ByteBuffer& operator=(ByteBuffer&& other) noexcept
    {
        ByteBuffer moved(std::move(other));
        swap(moved);
        return *this;
    }

    uint8_t* data() { return m_data.get(); }
    const uint8_t* data() const { return m_data.get(); }
    uint64_t size() const { return m_size; }
    uint64_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }

    // When the capacity is below n: allocates exactly n bytes and moves the bytes in use there. The size is kept.
    void reserve(uint64_t n)
    {
        if (m_capacity >= n)
            return;
        std::unique_ptr<uint8_t[]> data(new uint8_t[n]);
        if (m_size)
            std::memcpy(data.get(), m_data.get(), m_size);
        m_data = std::move(data);
        m_capacity = n;
    }

    // Appends [begin, end); an empty or inverted range does nothing. Grows to the larger of twice the capacity and
    // the new size.
    void append(const uint8_t* begin, const uint8_t* end)
    {
        if (!begin || !end || end <= begin)
            return;
        const uint64_t count = static_cast<uint64_t>(end - begin);
        const uint64_t needed = m_size + count;
        if (needed > m_capacity)
            reserve(std::max(m_capacity * 2, needed));
        std::memcpy(m_data.get() + m_size, begin, count);
        m_size = needed;
    }
    void append(const void* data, uint64_t count)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        append(p, p + count);
    }

    // Sets the number of bytes in use; 0 empties the buffer without freeing it. A size above the capacity throws
    // std::length_error (the bytes would not exist).
    void setSize(uint64_t n)
    {
        if (n > m_capacity)
            throw std::length_error("ByteBuffer: size beyond capacity");
        m_size = n;
    }
    void clear() { m_size = 0; }

    void swap(ByteBuffer& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

private:
    std::unique_ptr<uint8_t[]> m_data;
    uint64_t m_size = 0;
    uint64_t m_capacity = 0;
};

namespace buffer_detail {

// Owning scratch array of T whose contents do not survive growing.
template <class T, uint64_t MaxCount> class Scratch {
public:
    Scratch() = default;
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    Scratch(Scratch&& other) noexcept { swap(other); }
    Scratch& operator=(Scratch&& other) noexcept
    {
        Scratch moved(std::move(other));
        swap(moved);
        return *this;
    }

    T* data() { return m_data.get(); }
    const T* data() const { return m_data.get(); }
    uint64_t size() const { return m_size; }
    uint64_t capacity() const { return m_capacity; }

    // Makes room for n elements and sets the size to n. When the capacity is too small the old array is released
    // first (the object is then empty, and stays so when the allocation fails) and exactly n elements are
    // allocated; contents are not kept.
    void resize(uint64_t n)
    {
        if (m_capacity < n) {
            m_data.reset();
            m_size = 0;
            m_capacity = 0;
            if (n >= MaxCount)
                throw std::bad_array_new_length();
            m_data.reset(new T[n]);
            m_capacity = n;
        }
        m_size = n;
    }

    void swap(Scratch& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

private:
    std::unique_ptr<T[]> m_data;
    uint64_t m_size = 0;
    uint64_t m_capacity = 0;
};

} // namespace buffer_detail

// Byte buffer for temporary data: resizing never copies, so its contents are undefined after growing.
class ScratchBuffer : public buffer_detail::Scratch<uint8_t, (uint64_t(1) << 63)> {};

// Scratch array of 8-byte elements: resizing never copies; counts of 2^61 or more fail with std::bad_alloc's
// array-length form, since their byte size does not fit in 64 bits.
class ScratchArray : public buffer_detail::Scratch<uint64_t, (uint64_t(1) << 61)> {};

} // namespace quor
