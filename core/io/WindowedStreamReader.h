#pragma once

#include <cstdint>
#include <memory>

namespace quor {
class CompoundFileStream;
}

namespace zel {

// Sequential reader over one stream of a compound file through a read window, so many small reads cost one
// stream read per window. The window starts at a multiple of its size (a power of two).
class WindowedStreamReader {
public:
    // windowSize must be a power of two.
    explicit WindowedStreamReader(quor::CompoundFileStream& stream, uint32_t windowSize = 4096);
    WindowedStreamReader(const WindowedStreamReader&) = delete;
    WindowedStreamReader& operator=(const WindowedStreamReader&) = delete;
    ~WindowedStreamReader();

    // Copies the next n bytes to destination and advances by n; false (nothing consumed) when the stream ends
    // before n bytes. n = 0 always succeeds.
    bool read(void* destination, uint64_t n);
    int64_t position() const { return m_position; }
    // Moves the read position; the window is refilled when a read needs it.
    void setPosition(int64_t position) { m_position = position; }
    uint32_t windowSize() const { return m_windowSize; }

private:
    // Loads the window that holds the read position; false when the stream cannot give it.
    bool fill();

    quor::CompoundFileStream& m_stream;
    int64_t m_position = 0;
    std::unique_ptr<uint8_t[]> m_window;
    int64_t m_windowStart = 0;
    uint32_t m_windowLength = 0; // bytes held
    uint32_t m_windowSize;
    uint64_t m_startMask;  // clears the offset within the window
    uint64_t m_offsetMask; // keeps the offset within the window
};

} // namespace zel
