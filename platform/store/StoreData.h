// Values whose bytes live in a file instead of memory: data blocks of a document opened streamed (read-only extents
// of the document's own file) and large new data in the document's spill file (writable extents), with the reads,
// copies and loads that serve them. Reads use pread, so any number of threads may read at once.
#pragma once

#include "platform/store/Ox5.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ox5 {

// Data blocks from this size on stay in the file when a document is opened streamed.
inline constexpr uint64_t kExtentThreshold = 4096;
// New zero-filled data blocks from this size on go to the spill file instead of memory.
inline constexpr uint64_t kSpillThreshold = uint64_t(16) << 20;

// Running XXH3-64 hash of bytes given piece by piece: the checksum of the document form.
class BodyHash {
public:
    BodyHash();
    ~BodyHash();
    BodyHash(const BodyHash&) = delete;
    BodyHash& operator=(const BodyHash&) = delete;
    void add(const void* data, uint64_t size);
    uint64_t digest() const;

private:
    void* m_state;
};

// An open file that values live in, shared by those values and closed with the last of them.
class FileRef {
public:
    FileRef(int fd, bool writable, std::string name);
    ~FileRef();
    FileRef(const FileRef&) = delete;
    FileRef& operator=(const FileRef&) = delete;

    int fd() const { return m_fd; }
    // Spill files are writable; a document's own file never is.
    bool writable() const { return m_writable; }
    const std::string& name() const { return m_name; }

    // Reads exactly length bytes at offset; a file that ends early is a failure.
    void read(uint64_t offset, void* out, uint64_t length) const;
    void write(uint64_t offset, const void* data, uint64_t length);
    // Space for size bytes at the end of a spill file, zero-filled.
    uint64_t allocate(uint64_t size);
    // Gives the space of a released spill extent back to the file system.
    void discard(uint64_t offset, uint64_t size);

    // Whether the bytes [0, m_bodyEnd) hash to m_bodyHash; visit sees each piece read on the way.
    bool bodyMatches(const std::function<void(uint64_t offset, const uint8_t* bytes, uint64_t size)>& visit = {}) const;

    // A document file's trailer: the body hash is verified when the document is loaded into memory.
    bool m_hasChecksum = false;
    uint64_t m_bodyEnd = 0;
    uint64_t m_bodyHash = 0;

private:
    int m_fd;
    bool m_writable;
    std::string m_name;
    uint64_t m_end = 0; // next free offset of a spill file
};

// The folder of spill files: the one set with OX5_setGlobalTempDir, else $TMPDIR, else /tmp.
void setTempFolder(std::string folder);
std::string tempFolder();

// Bytes [offset, offset + length) of a value, from memory or its file; the range must lie inside the value.
void readValueBytes(const OX5_Value& value, uint64_t offset, void* out, uint64_t length);

// Stores a copy of from as the value from.m_vid of item: read-only extents are shared, writable ones are copied into
// the spill file of item's document, in-memory bytes are copied.
OX5_Value& storeCopy(OX5_Item& item, const OX5_Value& from);

// The data block of item becomes size zero bytes in the spill file.
void allocSpillBlock(OX5_Item& item, uint64_t size);
// The data block of item becomes the first count bytes (0: all) of the file at path; large data goes to the spill
// file, not memory.
void insertFile(OX5_Item& item, const char* path, uint64_t count);
// A value in a read-only file is moved to memory or the spill file, so it can be written.
void makeWritable(OX5_Value& value);
// Writes into a value wherever its bytes live; the range must lie inside the value.
void writeValueBytes(OX5_Value& value, uint64_t offset, const void* data, uint64_t length);

// Every value held in a file is loaded into memory; the files close. A document file with a checksum is verified on
// the way, and a mismatch leaves the document as it was.
void moveToRam(OX5_Session& doc);

// Same size and bytes, wherever they live.
bool sameBytes(const OX5_Value& a, const OX5_Value& b);

// Reads of one reader: in-memory values are copied, file values go through a read-ahead buffer of 256 KiB, which
// keeps sequential reads of small pieces and repeated probes of one block cheap. Not shared between threads.
class StreamBuffer {
public:
    void read(const OX5_Session& doc, const OX5_Value& value, uint64_t offset, void* out, uint64_t length);

private:
    std::vector<uint8_t> m_buffer;
    const FileRef* m_file = nullptr;
    uint64_t m_start = 0;  // file offset of m_buffer[0]
    uint64_t m_length = 0; // valid bytes
    uint64_t m_generation = 0;
    uint64_t m_next = 0; // file offset right after the last read: tells sequential reads from probes
};

} // namespace ox5
