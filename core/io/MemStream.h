#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/io/Stream.h"
#include "core/text/TextHelpers.h"

// Streams over memory. Seeking is refused outside [0, size]; a read or write that would pass the end of the data
// raises a stream error with code 38 and leaves the position unchanged. The growable streams stop at
// MemStreamSizeLimit bytes.

namespace quor {

// Largest size a growable memory stream reaches; a write beyond it raises std::domain_error.
inline constexpr uint64_t MemStreamSizeLimit = 0xFFFFFF;

namespace detail {

// The memory streams' seek: the new position, or false when it would fall outside [0, size]. Unknown origins
// succeed and change nothing.
bool memStreamSeek(int64_t& position, int64_t size, int64_t offset, int origin);
[[noreturn]] void throwMemReadPastEnd();
[[noreturn]] void throwMemWritePastEnd();
[[noreturn]] void throwMemSizeLimit();

} // namespace detail

// A stream that owns a narrow byte string; writing past the end grows the string.
class TStdStringStream : public TStream {
public:
    TStdStringStream() = default;
    explicit TStdStringStream(std::string data) : m_data(std::move(data)) {}

    bool seek(int64_t offset, int origin) override;
    void read(void* buffer, uint64_t count) override;
    void write(const void* buffer, uint64_t count) override;
    int64_t size() const override { return static_cast<int64_t>(m_data.size()); }
    int64_t position() const override { return m_position; }
    std::unique_ptr<TStream> clone() const override;

    const std::string& data() const { return m_data; }
    std::string& data() { return m_data; }

private:
    std::string m_data;
    int64_t m_position = 0;
};

// A read-only stream over constant bytes that the caller keeps alive; never copies them.
class TConstMemRefStream : public TStream {
public:
    TConstMemRefStream(const void* data, uint64_t size) : m_data(static_cast<const uint8_t*>(data)), m_size(size) {}

    bool seek(int64_t offset, int origin) override;
    void read(void* buffer, uint64_t count) override;
    // Raises EWriteError "Failed to write to read-only stream", code 19.
    void write(const void* buffer, uint64_t count) override;
    int64_t size() const override { return static_cast<int64_t>(m_size); }
    int64_t position() const override { return m_position; }
    std::unique_ptr<TStream> clone() const override;

    // The next 12 bytes without copying them; advances the position by 12. Raises EReadError (code 38) when fewer
    // remain. Used to test 12-byte file headers.
    StringView<char> viewNext12();

    const uint8_t* data() const { return m_data; }

private:
    const uint8_t* m_data;
    uint64_t m_size;
    int64_t m_position = 0;
};

// A stream over writable bytes that the caller keeps alive; writes in place and never grows.
class TMemRefStream : public TStream {
public:
    TMemRefStream(void* data, uint64_t size) : m_data(static_cast<uint8_t*>(data)), m_size(size) {}

    bool seek(int64_t offset, int origin) override;
    void read(void* buffer, uint64_t count) override;
    void write(const void* buffer, uint64_t count) override;
    int64_t size() const override { return static_cast<int64_t>(m_size); }
    int64_t position() const override { return m_position; }
    std::unique_ptr<TStream> clone() const override;

    uint8_t* data() const { return m_data; }

private:
    uint8_t* m_data;
    uint64_t m_size;
    int64_t m_position = 0;
};

// A stream that owns a growable buffer; the capacity doubles (at least) when a write passes the end.
class TDynamicMemStream : public TStream {
public:
    TDynamicMemStream() = default;
    TDynamicMemStream(const TDynamicMemStream& other);
    TDynamicMemStream& operator=(const TDynamicMemStream&) = delete;

    bool seek(int64_t offset, int origin) override;
    void read(void* buffer, uint64_t count) override;
    void write(const void* buffer, uint64_t count) override;
    int64_t size() const override { return static_cast<int64_t>(m_size); }
    int64_t position() const override { return m_position; }
    std::unique_ptr<TStream> clone() const override;

    const uint8_t* data() const { return m_data.get(); }
    uint8_t* data() { return m_data.get(); }
    uint64_t capacity() const { return m_capacity; }

private:
    struct FreeDeleter {
        void operator()(uint8_t* p) const { std::free(p); }
    };

    std::unique_ptr<uint8_t, FreeDeleter> m_data;
    uint64_t m_size = 0;
    uint64_t m_capacity = 0;
    int64_t m_position = 0;
};

} // namespace quor
