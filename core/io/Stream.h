#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/diag/Exception.h"

namespace quor {

// A failed stream or file operation; code is the operating system's error number, or one of the stream codes
// (StreamErrorWriteProtected, StreamErrorWriteFault, StreamErrorReadFault, StreamErrorEndOfData).
class EStreamError : public Exception {
public:
    EStreamError(const String& message, int32_t code) : Exception(message), m_code(code) {}

    int32_t code() const { return m_code; }

private:
    int32_t m_code;
};

// A read that could not transfer every byte asked for.
class EReadError : public EStreamError {
public:
    EReadError(const String& message, int32_t code) : EStreamError(message, code) {}
};

// A write that could not transfer every byte asked for.
class EWriteError : public EStreamError {
public:
    EWriteError(const String& message, int32_t code) : EStreamError(message, code) {}
};

// Codes of stream errors that do not come from the operating system.
inline constexpr int32_t StreamErrorWriteProtected = 19; // write to a read-only memory stream
inline constexpr int32_t StreamErrorWriteFault = 29;     // a file write completed with fewer bytes than asked
inline constexpr int32_t StreamErrorReadFault = 30;      // a file read returned fewer bytes than asked
inline constexpr int32_t StreamErrorEndOfData = 38;      // a memory stream read or write passes the end of its data

// Origins of TStream::seek.
inline constexpr int SeekFromStart = 0;
inline constexpr int SeekFromCurrent = 1;
inline constexpr int SeekFromEnd = 2;

// Abstract seekable byte stream over a file or memory. read and write transfer exactly the bytes asked for or raise
// EReadError / EWriteError; bulk callers pass whole buffers so there is one virtual call per transfer.
class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = default;
    TStream& operator=(const TStream&) = default;
    virtual ~TStream();

    // Moves the position; origin SeekFromStart, SeekFromCurrent or SeekFromEnd. False when refused.
    virtual bool seek(int64_t offset, int origin) = 0;
    // Copies exactly count bytes to buffer or raises EReadError.
    virtual void read(void* buffer, uint64_t count) = 0;
    // Writes exactly count bytes or raises EWriteError.
    virtual void write(const void* buffer, uint64_t count) = 0;
    // Length of the data in bytes.
    virtual int64_t size() const = 0;
    virtual int64_t position() const = 0;
    // Pushes buffered data to the medium.
    virtual void flush();
    virtual bool isOpen() const;
    virtual void close();
    // A new, independent stream over the same data, owned by the caller. The base raises quor::Exception
    // "Stream clone not implemented".
    virtual std::unique_ptr<TStream> clone() const;

    // Moves count bytes from source to this stream through one 8192-byte buffer.
    void copyFrom(TStream& source, uint64_t count);
    // Reads count bytes into out; raises EReadError "Failed to read from stream: End of stream" (code 38) before
    // reading anything when fewer than count bytes remain.
    void readString(std::string& out, uint32_t count);

    // Values in the machine's byte order (little-endian), one read or write call each.
    uint8_t read8() { return readValue<uint8_t>(); }
    uint16_t read16() { return readValue<uint16_t>(); }
    uint32_t read32() { return readValue<uint32_t>(); }
    uint64_t read64() { return readValue<uint64_t>(); }
    void read8(uint8_t& value) { read(&value, sizeof value); }
    void read8(int8_t& value) { read(&value, sizeof value); }
    void read16(uint16_t& value) { read(&value, sizeof value); }
    void read16(int16_t& value) { read(&value, sizeof value); }
    void read32(uint32_t& value) { read(&value, sizeof value); }
    void read32(int32_t& value) { read(&value, sizeof value); }
    void read64(uint64_t& value) { read(&value, sizeof value); }
    void read64(int64_t& value) { read(&value, sizeof value); }
    void write8(uint8_t value) { write(&value, sizeof value); }
    void write16(uint16_t value) { write(&value, sizeof value); }
    void write32(uint32_t value) { write(&value, sizeof value); }
    void write64(uint64_t value) { write(&value, sizeof value); }
    // The value high byte first.
    void write16BigEndian(uint16_t value)
    {
        const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
        write(bytes, sizeof bytes);
    }

private:
    template <class T> T readValue()
    {
        T value;
        read(&value, sizeof value);
        return value;
    }
};

} // namespace quor
