#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/diag/Exception.h"
#include "core/io/FileHandle.h"

// Reader of compound files: several named byte streams packed into one file, each stream (and the directory that
// names them) a forward-linked chain of fixed-size blocks. All integers are little-endian, offsets absolute.
//
//   block:  next (8, file offset of the next block, 0 ends the chain) | payload (B - 8)
//   header (directory payload 0..53, file offsets 8..61):
//           directory length x3 (8 each) | directory block size B (4) | magic "QUOR COMPOUND FILE\0" (26)
//   entry:  first block (8) | length x3 (8 each) | block size (4) | record length L (4) | name length N (4) |
//           name area (L - 4 bytes, the first N are the UTF-8 name)
//
// Each length is stored three times and read by a two-out-of-three vote. Structural damage (bad magic, short
// directory, out-of-range records, broken or backward chains, a file cut short) makes open or read answer false;
// failures of the operating system raise CompoundFileException.
//
// Streams written a few small blocks at a time lie scattered through the file, and reading one block at a time
// costs a system call each. So a regular file is mapped into memory as long as it is when opened, and the reads
// shorter than a page of streams in blocks shorter than a page (single small blocks, the start of a run) copy from
// the mapping; a page or more, and every read of a stream in blocks of a page or more, is still read with a system
// call, which leaves nothing of such streams resident in the process. Every read stays within the mapped length,
// and a file cut short under the mapping makes the reads that reach past its new end answer false. Files that cannot
// be mapped are read with system calls throughout. A read of several blocks of a page or more takes the blocks that
// follow each other in the file with one system call, straight into the reader's buffer.
//
// Each reader keeps the file offsets of the blocks it has found, so that it seeks straight to a known block and walks
// a known chain without waiting for each link. Found through the mapping, a chain of small blocks costs a wait for
// memory per link, and the first touch of every page; so opening a mapped file finds the chains of all its streams
// in blocks shorter than a page in one pass of system-call reads over the file, and lends each chain to the reader
// of its stream.

struct iovec;

namespace quor {

class CompoundFile;
class MemoryMappedFile;

// Codes of CompoundFile's last error.
enum CompoundFileError : int32_t {
    CompoundFileNoError = 0,
    CompoundFileOpenFailed = 1,
    CompoundFileSeekFailed = 2,
    CompoundFilePositionFailed = 3,
    CompoundFileFlushFailed = 4,
    CompoundFileReadFailed = 5,
    CompoundFileWriteFailed = 6,
    CompoundFileStreamNotFound = 7,
};

// An input/output failure of a compound file: the error code, the operating system's error, and a message made of
// the code's text, ".  System error: " and the system's text.
class CompoundFileException : public Exception {
public:
    CompoundFileException(int32_t code, std::error_code systemError);

    int32_t code() const { return m_code; }
    const std::error_code& systemError() const { return m_systemError; }

    // "No error", "Failed to seek to specified file offset", ... "Unknown Error" for unknown codes.
    static const char* codeText(int32_t code);
    // The message of an exception with this code and system error.
    static String messageFor(int32_t code, const std::error_code& systemError);

private:
    int32_t m_code;
    std::error_code m_systemError;
};

// One directory entry: a named stream.
struct CompoundFileEntry {
    int64_t length = 0;
    int64_t firstBlock = 0;
    uint32_t blockSize = 0;
    std::string name; // the raw name bytes (UTF-8)
};

// Reader of one stream of a compound file, owned by the file. Reads are all-or-nothing; a failed read or seek
// leaves the position where it was.
class CompoundFileStream {
public:
    CompoundFileStream(const CompoundFileStream&) = delete;
    CompoundFileStream& operator=(const CompoundFileStream&) = delete;

    int64_t length() const { return m_length; }
    // Copies exactly n bytes and answers true, or answers false having read nothing. n = 0 always succeeds.
    bool read(void* buffer, uint64_t n);
    // Moves to a position below the length; false (and no move) otherwise or when the chain is broken.
    bool seek(int64_t position);
    bool atEnd() const;
    int64_t position() const;

    // Receives the pieces of readPieces: size bytes (at least one) of the stream, in order.
    using PieceReader = void (*)(void* context, const uint8_t* bytes, uint32_t size);
    // Hands the next n bytes of the stream to take in pieces and moves past them; answers how many were handed over,
    // fewer than n where the stream ends, its chain is broken or the file was cut short (the position is then just
    // past the last piece). A mapped file's pieces are not copied: each is the payload of one block, or part of it,
    // inside the mapping, and take reads it under MemoryMappedFile::readGuarded, so a piece whose bytes are gone
    // ends the reading before that piece; take therefore holds nothing that needs cleaning up and keeps its results
    // in memory. Other files' pieces are read into a buffer the stream reuses.
    uint64_t readPieces(uint64_t n, PieceReader take, void* context);
    // Whether readPieces hands over views into the mapping: a mapped file whose blocks are shorter than a page. Blocks
    // of a page or more lie in long runs, which a system call copies faster than a walk through the mapping's pages
    // reads them where the file's cached pages are mapped a page at a time.
    bool readsInPlace() const;

private:
    friend class CompoundFile;

    // State of the walk along the chain; copied to undo a failed read or seek.
    struct Cursor {
        int64_t next = -1;        // link read from the current block; -1 before the first block, 0 at the end
        int64_t filePosition = 0; // file offset of the next byte to read
        int64_t blockOffset = 0;  // file offset of the current block
        int64_t blockIndex = -1;  // index of the current block in the chain, -1 before the first block
    };

    CompoundFileStream(CompoundFile& owner, int64_t firstBlock, int64_t length, uint32_t blockSize, bool directory);

    bool hasFirstBlock() const { return m_directory || m_firstBlock > 0; }
    // Enters the first block, or the block that `next` links to; false when there is none or the link is invalid.
    bool enterNextBlock();
    // Enters block `index` of the chain, which starts at file offset `offset`.
    bool enterBlock(int64_t index, int64_t offset);
    // Drops the chain's table after block index when next, the link just read from that block, does not agree.
    void forgetChangedChain(int64_t index, int64_t next);
    // Copies n bytes at a file offset, from the read window when it holds them. fillWindow loads the window at the
    // offset first when it does not: a run of blocks that follow each other in the file is read in ever larger
    // pieces (up to kMaxWindow), a scattered chain one block at a time.
    bool readBytes(int64_t offset, void* buffer, uint32_t n, bool fillWindow);
    // Runs a read or seek; when it fails or throws, the stream is back where it was.
    template <class Operation> bool keepingCursorOnFailure(Operation operation);
    bool readInPlace(uint8_t* buffer, uint64_t n);
    // At the end of a block of a page or more: enters the block that `next` links to and the blocks after it that
    // follow each other in the file, as far as n bytes reach, reading them with one system call straight into
    // buffer. Answers the bytes read (the caller goes on from the last link where the blocks stop following each
    // other), 0 when only the next block could be entered (read as usual), -1 when the read must fail: the block
    // cannot be entered, or a block it needs is not in the file whole.
    int64_t readFollowing(uint8_t* buffer, uint64_t n);
    bool seekInPlace(int64_t position);
    // readPieces of a mapped file: walks the blocks from the mapping, under the guard.
    struct PieceWalk {
        CompoundFileStream* stream;
        uint64_t n;
        PieceReader take;
        void* context;
        uint64_t done;
    };
    static void walkMappedPieces(void* walk);
    void walkMapped(PieceWalk& walk);
    // Enters the next block of a mapped file, its link read straight from the mapping; false (and the cursor as it
    // was) when there is none or its link is invalid.
    bool enterNextMappedBlock();
    // Asks for the memory of the block a few steps ahead of block index at offset of a scattered chain.
    void prefetchAhead(int64_t index, int64_t offset) const;
    uint64_t readCopiedPieces(uint64_t n, PieceReader take, void* context);

    CompoundFile& m_owner;
    size_t m_entry = SIZE_MAX; // the directory entry read, whose chain found at opening this reader holds
    uint32_t m_blockSize;
    uint32_t m_payloadSize;
    int64_t m_length;
    int64_t m_firstBlock;
    bool m_directory;
    Cursor m_cursor;
    // File offsets of the blocks of the chain found so far, in chain order: seeks go straight to a known block.
    std::vector<int64_t> m_chain;
    static constexpr uint32_t kMaxWindow = 64 * 1024;
    std::vector<uint8_t> m_window;
    int64_t m_windowStart = -1;
    uint32_t m_windowLength = 0;
    uint32_t m_windowBlocks = 1;
    // Blocks the next read of blocks following each other in the file takes at once (readFollowing).
    int64_t m_followingBlocks = 1;
    // The pieces of a file that is not mapped.
    std::vector<uint8_t> m_pieces;
};

// A compound file opened for reading, with its directory and the stream readers opened on it.
class CompoundFile {
public:
    // The error recorded by the last failing step: its code and the operating system's error.
    struct LastError {
        int32_t code = CompoundFileNoError;
        std::error_code systemError;
    };

    CompoundFile();
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;
    virtual ~CompoundFile();

    // Closes any open file, then opens path for shared reading and reads the header and the whole directory.
    // False when the file cannot be opened (error 1 recorded), is not a compound file, or its directory is damaged
    // (the entries read before the damage stay in entries()). Raises CompoundFileException when a read fails.
    bool open(const String& path);
    // A new reader of the first stream named name (byte for byte), owned by this file until closeStream or close;
    // null (error 7 recorded, nothing raised) when there is none.
    CompoundFileStream* openStream(std::string_view name);
    // Destroys a reader of this file; false when it is not one.
    bool closeStream(CompoundFileStream* stream);
    // The directory in file order.
    const std::vector<CompoundFileEntry>& entries() const { return m_entries; }
    // Destroys every reader, closes the file and forgets the directory. Nothing happens when no file is open.
    void close();

    bool isOpen() const { return m_file.isOpen(); }
    const String& path() const { return m_path; }
    const LastError& lastError() const { return m_lastError; }
    // Whether input/output failures raise CompoundFileException (true from construction).
    bool throwOnError() const { return m_throwOnError; }
    void setThrowOnError(bool throwOnError) { m_throwOnError = throwOnError; }

protected:
    FileHandle& file() { return m_file; }

private:
    friend class CompoundFileStream;

    // Reads exactly n bytes at a file offset: true when read, false when the file ends first; an operating-system
    // failure is recorded as error 5 (raised when throwOnError is set) and answers false. A read shorter than a page
    // copies from the mapping unless fromMapping is false.
    bool readAt(int64_t offset, void* buffer, uint32_t n, bool fromMapping = true);
    // Reads up to n bytes; the count read, 0 at the end of the file, -1 on failure (recorded).
    int64_t readSomeAt(int64_t offset, void* buffer, uint32_t n, bool fromMapping = true);
    // Reads up to n bytes at a file offset into count parts, one after the other, with system calls; the count
    // read, -1 on failure (recorded, raised as readAt does).
    int64_t readPartsAt(int64_t offset, const iovec* parts, size_t count, uint64_t n);
    // Maps the open file when it is a regular file that is not empty; otherwise reads stay system calls.
    void mapFile();
    // Finds the chains of the mapped file's streams in blocks shorter than a page, all in one pass (see open).
    void findChains();
    bool readDirectory(CompoundFileStream& directory);
    void recordError(int32_t code, int systemError);
    void flush();

    FileHandle m_file;
    std::unique_ptr<MemoryMappedFile> m_map;
    const uint8_t* m_mapped = nullptr; // the whole file as long as it was when mapped
    uint64_t m_mappedLength = 0;
    bool m_readOnly = false;
    bool m_throwOnError = true;
    std::vector<std::unique_ptr<CompoundFileStream>> m_streams;
    std::vector<CompoundFileEntry> m_entries;
    // The chain of each directory entry found at opening (empty where there is none), lent to the reader opened on
    // the entry until it closes.
    std::vector<std::vector<int64_t>> m_chains;
    String m_path;
    LastError m_lastError;
};

} // namespace quor
