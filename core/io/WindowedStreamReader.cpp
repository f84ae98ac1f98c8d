#include "core/io/WindowedStreamReader.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "core/io/CompoundFile.h"

namespace zel {

WindowedStreamReader::WindowedStreamReader(quor::CompoundFileStream& stream, uint32_t windowSize)
    : m_stream(stream), m_window(new uint8_t[windowSize]), m_windowSize(windowSize),
      m_startMask(~(static_cast<uint64_t>(windowSize) - 1)), m_offsetMask(static_cast<uint64_t>(windowSize) - 1)
{
    assert(windowSize > 0 && (windowSize & (windowSize - 1)) == 0);
}

WindowedStreamReader::~WindowedStreamReader() = default;

bool WindowedStreamReader::fill()
{
    const int64_t length = m_stream.length();
    if (m_position < 0 || m_position >= length)
        return false;
    const int64_t start = static_cast<int64_t>(static_cast<uint64_t>(m_position) & m_startMask);
    const uint32_t windowLength = static_cast<uint32_t>(std::min<int64_t>(m_windowSize, length - start));
    m_windowLength = 0;
    if (!m_stream.seek(start) || !m_stream.read(m_window.get(), windowLength))
        return false;
    m_windowStart = start;
    m_windowLength = windowLength;
    return true;
}

bool WindowedStreamReader::read(void* destination, uint64_t n)
{
    if (n == 0)
        return true;
    const int64_t length = m_stream.length();
    if (m_position < 0 || m_position >= length || static_cast<uint64_t>(length - m_position) < n)
        return false;

    const int64_t start = m_position;
    auto* out = static_cast<uint8_t*>(destination);
    while (n > 0) {
        if (m_windowLength == 0 || m_position < m_windowStart || m_position >= m_windowStart + m_windowLength) {
            if (!fill()) {
                m_position = start;
                return false;
            }
        }
        const uint64_t offset = static_cast<uint64_t>(m_position) & m_offsetMask;
        const uint64_t chunk = std::min<uint64_t>(n, m_windowLength - offset);
        std::memcpy(out, m_window.get() + offset, chunk);
        out += chunk;
        n -= chunk;
        m_position += static_cast<int64_t>(chunk);
    }
    return true;
}

} // namespace zel
