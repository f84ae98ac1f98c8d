#include "core/io/MemStream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace quor {
namespace detail {

bool memStreamSeek(int64_t& position, int64_t size, int64_t offset, int origin)
{
    int64_t base;
    switch (origin) {
    case SeekFromStart:
        base = 0;
        break;
    case SeekFromCurrent:
        base = position;
        break;
    case SeekFromEnd:
        base = size;
        break;
    default:
        return true;
    }
    int64_t target;
    if (__builtin_add_overflow(base, offset, &target) || target < 0 || target > size)
        return false;
    position = target;
    return true;
}

void throwMemReadPastEnd()
{
    throw EReadError(L"Failed to read from stream", StreamErrorEndOfData);
}

void throwMemWritePastEnd()
{
    throw EWriteError(L"Failed to write to stream", StreamErrorEndOfData);
}

void throwMemSizeLimit()
{
    throw std::domain_error("Resize of buffer exceeds size limit");
}

} // namespace detail

namespace {

// Bytes from position to the end; position always lies within [0, size].
inline uint64_t remaining(int64_t position, uint64_t size)
{
    return size - static_cast<uint64_t>(position);
}

// Copies count bytes out of data at position, or raises code 38 and leaves the position alone.
inline void readMemory(const uint8_t* data, uint64_t size, int64_t& position, void* buffer, uint64_t count)
{
    if (count > remaining(position, size))
        detail::throwMemReadPastEnd();
    if (count == 0)
        return;
    std::memcpy(buffer, data + position, count);
    position += static_cast<int64_t>(count);
}

// End of a write of count bytes at position; values past the limit all read as "too large".
inline uint64_t writeEnd(int64_t position, uint64_t count)
{
    uint64_t end;
    if (__builtin_add_overflow(static_cast<uint64_t>(position), count, &end))
        return UINT64_MAX;
    return end;
}

} // namespace

// ---- TStdStringStream ----

bool TStdStringStream::seek(int64_t offset, int origin)
{
    return detail::memStreamSeek(m_position, size(), offset, origin);
}

void TStdStringStream::read(void* buffer, uint64_t count)
{
    readMemory(reinterpret_cast<const uint8_t*>(m_data.data()), m_data.size(), m_position, buffer, count);
}

void TStdStringStream::write(const void* buffer, uint64_t count)
{
    if (count == 0)
        return;
    const uint64_t end = writeEnd(m_position, count);
    if (end > m_data.size()) {
        if (end > MemStreamSizeLimit)
            detail::throwMemSizeLimit();
        m_data.resize(end);
    }
    std::memcpy(m_data.data() + m_position, buffer, count);
    m_position = static_cast<int64_t>(end);
}

std::unique_ptr<TStream> TStdStringStream::clone() const
{
    return std::make_unique<TStdStringStream>(*this);
}

// ---- TConstMemRefStream ----

bool TConstMemRefStream::seek(int64_t offset, int origin)
{
    return detail::memStreamSeek(m_position, size(), offset, origin);
}

void TConstMemRefStream::read(void* buffer, uint64_t count)
{
    readMemory(m_data, m_size, m_position, buffer, count);
}

void TConstMemRefStream::write(const void*, uint64_t)
{
    throw EWriteError(L"Failed to write to read-only stream", StreamErrorWriteProtected);
}

std::unique_ptr<TStream> TConstMemRefStream::clone() const
{
    return std::make_unique<TConstMemRefStream>(*this);
}

StringView<char> TConstMemRefStream::viewNext12()
{
    constexpr uint64_t headerSize = 12;
    if (remaining(m_position, m_size) < headerSize)
        detail::throwMemReadPastEnd();
    const char* begin = reinterpret_cast<const char*>(m_data + m_position);
    m_position += headerSize;
    return StringView<char>(begin, begin + headerSize);
}

// ---- TMemRefStream ----

bool TMemRefStream::seek(int64_t offset, int origin)
{
    return detail::memStreamSeek(m_position, size(), offset, origin);
}

void TMemRefStream::read(void* buffer, uint64_t count)
{
    readMemory(m_data, m_size, m_position, buffer, count);
}

void TMemRefStream::write(const void* buffer, uint64_t count)
{
    if (count > remaining(m_position, m_size))
        detail::throwMemWritePastEnd();
    if (count == 0)
        return;
    std::memcpy(m_data + m_position, buffer, count);
    m_position += static_cast<int64_t>(count);
}

std::unique_ptr<TStream> TMemRefStream::clone() const
{
    return std::make_unique<TMemRefStream>(*this);
}

// ---- TDynamicMemStream ----

TDynamicMemStream::TDynamicMemStream(const TDynamicMemStream& other)
    : TStream(other), m_size(other.m_size), m_capacity(other.m_size), m_position(other.m_position)
{
    if (m_size > 0) {
        m_data.reset(static_cast<uint8_t*>(std::malloc(m_size)));
        if (!m_data)
            throw std::bad_alloc();
        std::memcpy(m_data.get(), other.m_data.get(), m_size);
    }
}

bool TDynamicMemStream::seek(int64_t offset, int origin)
{
    return detail::memStreamSeek(m_position, size(), offset, origin);
}

void TDynamicMemStream::read(void* buffer, uint64_t count)
{
    readMemory(m_data.get(), m_size, m_position, buffer, count);
}

void TDynamicMemStream::write(const void* buffer, uint64_t count)
{
    if (count == 0)
        return;
    const uint64_t end = writeEnd(m_position, count);
    if (end > m_size) {
        if (end > MemStreamSizeLimit)
            detail::throwMemSizeLimit();
        if (end > m_capacity) {
            const uint64_t capacity = std::max(m_capacity * 2, end);
            auto* grown = static_cast<uint8_t*>(std::realloc(m_data.get(), capacity));
            if (!grown)
                throw std::bad_alloc();
            m_data.release();
            m_data.reset(grown);
            m_capacity = capacity;
        }
        m_size = end;
    }
    std::memcpy(m_data.get() + m_position, buffer, count);
    m_position = static_cast<int64_t>(end);
}

std::unique_ptr<TStream> TDynamicMemStream::clone() const
{
    return std::make_unique<TDynamicMemStream>(*this);
}

} // namespace quor
