#include "core/io/CompoundFile.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/uio.h>

#include "core/io/MemoryMappedFile.h"
#include "core/io/WindowedStreamReader.h"
#include "core/objects/ScopeGuard.h"
#include "core/text/CodePage.h"

namespace quor {

namespace {

constexpr uint32_t kLinkSize = 8;
constexpr int64_t kHeaderOffset = 8;     // file offset of the header fields after the first block's link
constexpr uint32_t kHeaderSize = 54;     // directory payload taken by the header
constexpr uint32_t kMagicOffset = 28;    // offset of the magic within the header fields
constexpr uint32_t kEntryFixedSize = 44; // entry fields before the name area
constexpr uint32_t kMaxRecordLength = 0x10000000;
constexpr uint32_t kDirectoryWindow = 4096;
constexpr char kMagic[] = "QUOR COMPOUND FILE"; // compared with its terminating zero
// Reads of a mapped file shorter than a page copy from the mapping; a page or more is worth its system call, and
// leaves nothing of the file resident in the process.
constexpr uint32_t kMappedReadLimit = 4096;
// How many blocks ahead a stream scattered through a mapped file asks for the memory of its blocks.
constexpr int64_t kPrefetchBlocks = 16;
// How much of a block ahead it asks for: all of a block of up to this many bytes (a small block's lines are all read
// soon after its first), else its start.
constexpr uint32_t kPrefetchBytes = 512;
// The most blocks of a page or more, following each other in the file, that one system call reads.
constexpr int64_t kMaxFollowingBlocks = 64;

uint32_t le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// One load: the block walk reads a link per block, and a call per link costs it measurably.
[[gnu::always_inline]] inline int64_t le64(const uint8_t* p)
{
    uint64_t value;
    std::memcpy(&value, p, sizeof value);
    if constexpr (std::endian::native == std::endian::big)
        value = __builtin_bswap64(value);
    return static_cast<int64_t>(value);
}

// Two out of three: copy 1 when another copy agrees with it, else copy 2.
int64_t voteLength(const uint8_t* copies)
{
    const int64_t a = le64(copies), b = le64(copies + 8), c = le64(copies + 16);
    return a == b || a == c ? a : b;
}

// Reads n bytes and throws them away, a window at a time.
bool skipBytes(zel::WindowedStreamReader& reader, uint64_t n)
{
    uint8_t scratch[kDirectoryWindow];
    while (n > 0) {
        const uint64_t chunk = std::min<uint64_t>(n, sizeof scratch);
        if (!reader.read(scratch, chunk))
            return false;
        n -= chunk;
    }
    return true;
}

// Reads n bytes into text, growing it only as the bytes arrive (a damaged length cannot make it allocate more
// than the stream really holds).
bool readText(zel::WindowedStreamReader& reader, std::string& text, uint64_t n)
{
    constexpr uint64_t kChunkSize = 65536;
    text.clear();
    while (n > 0) {
        const uint64_t chunk = std::min(n, kChunkSize);
        const size_t old = text.size();
        text.resize(old + chunk);
        if (!reader.read(text.data() + old, chunk))
            return false;
        n -= chunk;
    }
    return true;
}

} // namespace

// ---- CompoundFileException ----

CompoundFileException::CompoundFileException(int32_t code, std::error_code systemError)
    : Exception(messageFor(code, systemError)), m_code(code), m_systemError(systemError)
{
}

const char* CompoundFileException::codeText(int32_t code)
{
    switch (code) {
    case CompoundFileNoError:
        return "No error";
    case CompoundFileSeekFailed:
        return "Failed to seek to specified file offset";
    case CompoundFilePositionFailed:
        return "Failed to obtain current file offset";
    case CompoundFileFlushFailed:
        return "Failed to flush file buffers";
    case CompoundFileReadFailed:
        return "Read failure";
    case CompoundFileWriteFailed:
        return "Write failure";
    case CompoundFileStreamNotFound:
        return "Failed to find stream";
    default:
        return "Unknown Error";
    }
}

String CompoundFileException::messageFor(int32_t code, const std::error_code& systemError)
{
    String message(codeText(code));
    if (code != CompoundFileNoError) {
        message += L".  System error: ";
        message += String::fromMultiByte(CP_UTF8, systemError.message());
    }
    return message;
}

// ---- CompoundFileStream ----

CompoundFileStream::CompoundFileStream(CompoundFile& owner, int64_t firstBlock, int64_t length, uint32_t blockSize,
                                       bool directory)
    : m_owner(owner), m_blockSize(blockSize), m_payloadSize(blockSize > kLinkSize ? blockSize - kLinkSize : 0),
      m_length(length), m_firstBlock(firstBlock), m_directory(directory)
{
}

int64_t CompoundFileStream::position() const
{
    if (m_cursor.blockIndex < 0)
        return 0;
    return m_cursor.blockIndex * m_payloadSize + (m_cursor.filePosition - m_cursor.blockOffset - kLinkSize);
}

bool CompoundFileStream::atEnd() const
{
    return !hasFirstBlock() || position() >= m_length;
}

bool CompoundFileStream::enterNextBlock()
{
    // A block size that leaves no payload can hold no stream.
    if (!hasFirstBlock() || m_cursor.next == 0 || m_payloadSize == 0)
        return false;
    if (m_cursor.blockIndex < 0)
        return enterBlock(0, m_firstBlock);
    return enterBlock(m_cursor.blockIndex + 1, m_cursor.next);
}

// Inlined into the block walk: a call per block costs the small-block reads measurably.
[[gnu::always_inline]] inline void CompoundFileStream::prefetchAhead(int64_t index, int64_t offset) const
{
    const uint8_t* mapped = m_owner.m_mapped;
    if (!mapped || m_blockSize >= kMappedReadLimit || m_cursor.blockIndex < 0)
        return;
    // Blocks shorter than a page lie scattered: ask for the block a few steps ahead now, so that reading it waits
    // less for the memory. Where the chain is known, that block; else, for a stream that takes turns with others, a
    // guess from where its last blocks lay.
    const auto known = static_cast<size_t>(index + kPrefetchBlocks);
    int64_t ahead;
    uint32_t bytes = std::min(m_blockSize, kPrefetchBytes);
    if (known < m_chain.size()) {
        ahead = m_chain[known];
    } else {
        // Not found yet: as far on as the last blocks were apart on average. That lands on the right page most of
        // the time, but rarely on the block, so one line is enough: the page's translation is what it gains.
        if (index < kPrefetchBlocks || static_cast<size_t>(index) > m_chain.size())
            return;
        const int64_t back = m_chain[static_cast<size_t>(index - kPrefetchBlocks)];
        if (offset <= back || __builtin_add_overflow(offset, offset - back, &ahead))
            return;
        bytes = 1;
    }
    if (ahead < 0 || static_cast<uint64_t>(ahead) + m_blockSize > m_owner.m_mappedLength)
        return;
    for (uint32_t line = 0; line < bytes; line += 64)
        __builtin_prefetch(mapped + ahead + line);
}

[[gnu::always_inline]] inline void CompoundFileStream::forgetChangedChain(int64_t index, int64_t next)
{
    // A link that no longer leads where the table says (the file was rewritten while open): the table is kept only
    // up to this block, and the blocks after it are found anew from the links.
    const auto following = static_cast<size_t>(index) + 1;
    if (following < m_chain.size() && m_chain[following] != next) [[unlikely]]
        m_chain.resize(following);
}

bool CompoundFileStream::enterBlock(int64_t index, int64_t offset)
{
    if (offset < 0 || offset > INT64_MAX - static_cast<int64_t>(m_blockSize))
        return false;
    prefetchAhead(index, offset);
    uint8_t link[kLinkSize];
    if (!readBytes(offset, link, kLinkSize, true))
        return false;
    m_cursor.blockIndex = index;
    m_cursor.blockOffset = offset;
    m_cursor.next = le64(link);
    m_cursor.filePosition = offset + kLinkSize;
    if (static_cast<size_t>(index) == m_chain.size())
        m_chain.push_back(offset);
    forgetChangedChain(index, m_cursor.next);
    // Links only ever point further into the file; anything else is damage (and could loop).
    return m_cursor.next == 0 || m_cursor.next > offset;
}

[[gnu::always_inline]] inline bool CompoundFileStream::enterNextMappedBlock()
{
    if (!hasFirstBlock() || m_cursor.next == 0 || m_payloadSize == 0)
        return false;
    const int64_t index = m_cursor.blockIndex + 1;
    // A block found before is found in the chain's table, which agrees with the link of the block before (checked as
    // that block was entered): so entering it does not wait for that link to come from memory, and the walk runs
    // ahead through several blocks at once.
    const int64_t offset = static_cast<size_t>(index) < m_chain.size() ? m_chain[static_cast<size_t>(index)]
                           : m_cursor.blockIndex < 0                   ? m_firstBlock
                                                                       : m_cursor.next;
    const uint64_t mappedLength = m_owner.m_mappedLength;
    if (offset < 0 || static_cast<uint64_t>(offset) >= mappedLength ||
        mappedLength - static_cast<uint64_t>(offset) < kLinkSize)
        return false;
    prefetchAhead(index, offset);
    const int64_t next = le64(m_owner.m_mapped + offset);
    // Links only ever point further into the file; anything else is damage (and could loop).
    if (next != 0 && next <= offset)
        return false;
    forgetChangedChain(index, next);
    // The link is read before the cursor moves, as a jump out of a read whose bytes are gone sees it.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    m_cursor.blockIndex = index;
    m_cursor.blockOffset = offset;
    m_cursor.next = next;
    m_cursor.filePosition = offset + kLinkSize;
    if (static_cast<size_t>(index) == m_chain.size())
        m_chain.push_back(offset);
    return true;
}

bool CompoundFileStream::readsInPlace() const
{
    return m_owner.m_mapped && m_blockSize < kMappedReadLimit;
}

uint64_t CompoundFileStream::readPieces(uint64_t n, PieceReader take, void* context)
{
    if (!readsInPlace())
        return readCopiedPieces(n, take, context);
    PieceWalk walk{this, n, take, context, 0};
    MemoryMappedFile::readGuarded(m_owner.m_mapped, m_owner.m_mappedLength, &walkMappedPieces, &walk);
    return walk.done;
}

void CompoundFileStream::walkMappedPieces(void* walk)
{
    auto& w = *static_cast<PieceWalk*>(walk);
    w.stream->walkMapped(w);
}

void CompoundFileStream::walkMapped(PieceWalk& walk)
{
    if (m_cursor.blockIndex < 0 && !enterNextMappedBlock())
        return;
    const int64_t pos = position();
    if (pos > m_length)
        return;
    const uint64_t n = std::min(walk.n, static_cast<uint64_t>(m_length - pos));
    const uint8_t* mapped = m_owner.m_mapped;
    const uint64_t mappedLength = m_owner.m_mappedLength;
    while (walk.done < n) {
        const int64_t left = m_cursor.blockOffset + m_blockSize - m_cursor.filePosition;
        if (left <= 0) {
            if (left < 0 || !enterNextMappedBlock())
                return;
            continue;
        }
        const auto size = static_cast<uint32_t>(std::min(static_cast<uint64_t>(left), n - walk.done));
        const auto at = static_cast<uint64_t>(m_cursor.filePosition);
        // Nothing is read past the mapped length.
        if (at > mappedLength || mappedLength - at < size)
            return;
        walk.take(walk.context, mapped + at, size);
        // The piece is taken whole before the position moves past it.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        m_cursor.filePosition += size;
        walk.done += size;
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }
}

uint64_t CompoundFileStream::readCopiedPieces(uint64_t n, PieceReader take, void* context)
{
    constexpr uint64_t kCopiedPiece = 256 * 1024;
    const int64_t pos = position();
    if (pos > m_length)
        return 0;
    n = std::min(n, static_cast<uint64_t>(m_length - pos));
    uint64_t done = 0;
    bool blockwise = false;
    while (done < n) {
        // Large pieces while reads succeed; where the chain is damaged further on, the bytes before the damage
        // block by block.
        uint64_t size = std::min(n - done, kCopiedPiece);
        if (blockwise) {
            if (m_cursor.blockIndex >= 0) {
                const int64_t left = m_cursor.blockOffset + m_blockSize - m_cursor.filePosition;
                size = std::min<uint64_t>(size, left > 0 ? static_cast<uint64_t>(left) : m_payloadSize);
            } else {
                size = std::min<uint64_t>(size, m_payloadSize);
            }
        }
        if (size == 0)
            break;
        if (m_pieces.size() < size)
            m_pieces.resize(size);
        if (!read(m_pieces.data(), size)) {
            if (blockwise)
                break;
            blockwise = true;
            continue;
        }
        take(context, m_pieces.data(), static_cast<uint32_t>(size));
        done += size;
    }
    return done;
}

bool CompoundFileStream::readBytes(int64_t offset, void* buffer, uint32_t n, bool fillWindow)
{
    const auto inWindow = [&] {
        return m_windowStart >= 0 && offset >= m_windowStart &&
               offset - m_windowStart + static_cast<int64_t>(n) <= static_cast<int64_t>(m_windowLength);
    };
    if (!inWindow() && fillWindow && m_blockSize <= kMaxWindow) {
        // A block right after the window continues a run laid out in order: read further ahead next time.
        const bool continues = m_windowStart >= 0 && offset == m_windowStart + static_cast<int64_t>(m_windowLength);
        m_windowBlocks = continues ? std::min<uint32_t>(m_windowBlocks * 2, kMaxWindow / m_blockSize) : 1;
        const uint32_t size = m_windowBlocks * m_blockSize;
        if (m_window.size() < size)
            m_window.resize(size);
        const int64_t got = m_owner.readSomeAt(offset, m_window.data(), size);
        m_windowStart = got > 0 ? offset : -1;
        m_windowLength = got > 0 ? static_cast<uint32_t>(got) : 0;
    }
    if (inWindow()) {
        std::memcpy(buffer, m_window.data() + (offset - m_windowStart), n);
        return true;
    }
    // Streams in blocks of a page or more are read with system calls throughout: the rest of a block at the start of
    // a run would touch the mapping's pages only to copy a little.
    return m_owner.readAt(offset, buffer, n, m_blockSize < kMappedReadLimit);
}

template <class Operation> bool CompoundFileStream::keepingCursorOnFailure(Operation operation)
{
    auto restore = onScopeExit([this, saved = m_cursor] { m_cursor = saved; });
    if (!operation())
        return false;
    restore.dismiss();
    return true;
}

bool CompoundFileStream::read(void* buffer, uint64_t n)
{
    if (n == 0)
        return true;
    return keepingCursorOnFailure([&] { return readInPlace(static_cast<uint8_t*>(buffer), n); });
}

bool CompoundFileStream::readInPlace(uint8_t* buffer, uint64_t n)
{
    if (m_cursor.blockIndex < 0 && !enterNextBlock())
        return false;
    const int64_t pos = position();
    if (m_length < pos || static_cast<uint64_t>(m_length - pos) < n)
        return false;

    for (;;) {
        const int64_t left = m_cursor.blockOffset + m_blockSize - m_cursor.filePosition;
        if (left < 0)
            return false;
        if (left > 0) {
            const uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(left), n));
            if (!readBytes(m_cursor.filePosition, buffer, chunk, false))
                return false;
            m_cursor.filePosition += chunk;
            buffer += chunk;
            n -= chunk;
            if (n == 0)
                return true;
        } else if (m_blockSize >= kMappedReadLimit && n >= 2 * static_cast<uint64_t>(m_payloadSize)) {
            // Blocks of a page or more are read with system calls: for a read of several blocks, the ones that
            // follow each other from the next block on take one call, straight into the buffer. Shorter reads go
            // through the read window, which reads ahead for the reads after them.
            const int64_t read = readFollowing(buffer, n);
            if (read < 0)
                return false;
            buffer += read;
            n -= static_cast<uint64_t>(read);
            if (n == 0)
                return true;
        } else if (!enterNextBlock()) {
            return false;
        }
    }
}

int64_t CompoundFileStream::readFollowing(uint8_t* buffer, uint64_t n)
{
    const int64_t first = m_cursor.next;
    if (!hasFirstBlock() || m_cursor.blockIndex < 0 || first <= 0 || m_payloadSize == 0 ||
        first > INT64_MAX - static_cast<int64_t>(m_blockSize) * kMaxFollowingBlocks)
        return enterNextBlock() ? 0 : -1;
    // As many blocks as the read reaches, taken to follow each other in the file, up to as many as followed each
    // other last time and twice that (one block after a chain that jumped); each link read with them says whether
    // the next block really does follow.
    const auto blocks = static_cast<size_t>(std::min<uint64_t>(
        (n + m_payloadSize - 1) / m_payloadSize, std::min<int64_t>(m_followingBlocks, kMaxFollowingBlocks)));
    uint8_t links[kMaxFollowingBlocks][kLinkSize];
    iovec parts[2 * kMaxFollowingBlocks];
    uint64_t total = 0;
    for (size_t j = 0; j < blocks; ++j) {
        const uint64_t taken = std::min<uint64_t>(m_payloadSize, n - j * m_payloadSize);
        parts[2 * j] = iovec{links[j], kLinkSize};
        parts[2 * j + 1] = iovec{buffer + j * m_payloadSize, static_cast<size_t>(taken)};
        total += kLinkSize + taken;
    }
    // Nothing is read past the mapped length, whichever way the bytes are read.
    uint64_t available = total;
    if (m_owner.m_mapped)
        available = static_cast<uint64_t>(first) >= m_owner.m_mappedLength
                        ? 0
                        : std::min(total, m_owner.m_mappedLength - static_cast<uint64_t>(first));
    const int64_t got = available == 0 ? 0 : m_owner.readPartsAt(first, parts, 2 * blocks, available);
    if (got < 0)
        return -1;

    int64_t delivered = 0;
    uint64_t end = 0; // end of block j's parts in the bytes read
    for (size_t j = 0; j < blocks; ++j) {
        const int64_t offset = first + static_cast<int64_t>(j) * m_blockSize;
        if (j > 0 && le64(links[j - 1]) != offset)
            break; // the next block lies elsewhere: the caller goes on from the link
        const uint64_t taken = parts[2 * j + 1].iov_len;
        end += kLinkSize + taken;
        // A block the read needs that the file does not hold whole: the read fails, as reading it alone would.
        if (end > static_cast<uint64_t>(got))
            return -1;
        m_cursor.blockIndex += 1;
        m_cursor.blockOffset = offset;
        m_cursor.next = le64(links[j]);
        m_cursor.filePosition = offset + kLinkSize + static_cast<int64_t>(taken);
        if (static_cast<size_t>(m_cursor.blockIndex) == m_chain.size())
            m_chain.push_back(offset);
        forgetChangedChain(m_cursor.blockIndex, m_cursor.next);
        // Links only ever point further into the file; anything else is damage (and could loop).
        if (m_cursor.next != 0 && m_cursor.next <= offset)
            return -1;
        delivered += static_cast<int64_t>(taken);
    }
    // Blocks that went on following each other let the next read take more at once.
    const bool follows = m_cursor.next == m_cursor.blockOffset + static_cast<int64_t>(m_blockSize);
    m_followingBlocks = follows ? std::min<int64_t>(2 * m_followingBlocks, kMaxFollowingBlocks) : 1;
    return delivered;
}

bool CompoundFileStream::seek(int64_t position)
{
    return keepingCursorOnFailure([&] { return seekInPlace(position); });
}

bool CompoundFileStream::seekInPlace(int64_t position)
{
    if (position < 0 || position >= m_length || m_payloadSize == 0)
        return false;
    const int64_t block = position / m_payloadSize;
    if (block != m_cursor.blockIndex) {
        if (static_cast<size_t>(block) < m_chain.size()) {
            // A block seen before: go there directly.
            if (!enterBlock(block, m_chain[static_cast<size_t>(block)]))
                return false;
        } else {
            // Further than the chain is known: continue from its last known block.
            if (!m_chain.empty() && m_cursor.blockIndex + 1 < static_cast<int64_t>(m_chain.size()) &&
                !enterBlock(static_cast<int64_t>(m_chain.size()) - 1, m_chain.back()))
                return false;
            while (m_cursor.blockIndex < block) {
                if (!enterNextBlock())
                    return false;
            }
        }
    }
    m_cursor.filePosition = m_cursor.blockOffset + position % m_payloadSize + kLinkSize;
    return true;
}

// ---- CompoundFile ----

CompoundFile::CompoundFile() = default;

CompoundFile::~CompoundFile()
{
    close();
}

bool CompoundFile::open(const String& path)
{
    close();
    m_entries.clear();
    m_readOnly = true;

    try {
        m_file.open(path, FileHandle::Read | FileHandle::ShareAll);
    } catch (const WinApiException& e) {
        recordError(CompoundFileOpenFailed, static_cast<int>(e.errorCode()));
        return false;
    }
    m_path = path;
    mapFile();

    uint8_t header[kHeaderSize];
    if (!readAt(kHeaderOffset, header, kHeaderSize))
        return false;
    if (std::memcmp(header + kMagicOffset, kMagic, sizeof kMagic) != 0)
        return false;
    const int64_t directoryLength = voteLength(header);
    if (directoryLength <= static_cast<int64_t>(kHeaderSize))
        return false;

    CompoundFileStream directory(*this, 0, directoryLength, le32(header + 24), true);
    if (!readDirectory(directory))
        return false;
    findChains();
    return true;
}

void CompoundFile::findChains()
{
    m_chains.assign(m_entries.size(), {});
    if (!m_mapped)
        return;
    // For each chain being found: the block to enter next and how many more blocks the stream's length needs.
    struct Walk {
        std::vector<int64_t>* chain;
        uint32_t blockSize;
        int64_t next;
        uint64_t left;
    };
    std::vector<Walk> walks;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const CompoundFileEntry& entry = m_entries[i];
        if (entry.blockSize <= kLinkSize || entry.blockSize >= kMappedReadLimit || entry.firstBlock <= 0 ||
            entry.length <= 0)
            continue;
        const uint64_t payload = entry.blockSize - kLinkSize;
        const uint64_t blocks = (static_cast<uint64_t>(entry.length) + payload - 1) / payload;
        walks.push_back({&m_chains[i], entry.blockSize, entry.firstBlock, blocks});
    }
    if (walks.empty())
        return;
    // Links only ever point further into the file, so one pass from the start finds every chain: the file is read in
    // windows with system calls, each window starting at the first block still to enter, and in each window every
    // chain is followed as far as its links stay inside. The pass leaves the mapping untouched, and reads the links
    // at the speed of copying the file rather than one link at a time from memory. Where the small blocks turn out to
    // be a small part of what the pass reads (streams in larger blocks between them), it stops, and the readers find
    // the rest of their chains as they read. Chains that together hold more blocks than the file has room for share
    // blocks, which only a damaged file does: the search stops there too, so that such a directory cannot make the
    // tables grow beyond the file's blocks.
    constexpr uint32_t kWindow = 1 << 20;
    constexpr uint64_t kMostReadPerBlockByte = 8;
    uint64_t read = 0;
    uint64_t found = 0;
    const std::unique_ptr<uint8_t[]> window(new uint8_t[kWindow]);
    const auto start = [&] {
        int64_t first = INT64_MAX;
        for (const Walk& walk : walks)
            first = std::min(first, walk.next);
        return first;
    };
    for (int64_t at = start(); !walks.empty() && static_cast<uint64_t>(at) < m_mappedLength; at = start()) {
        if (read > kMostReadPerBlockByte * found + kWindow || found > m_mappedLength)
            break;
        const auto size = static_cast<uint32_t>(std::min<uint64_t>(kWindow, m_mappedLength - at));
        const int64_t got = m_file.readSomeAt(static_cast<uint64_t>(at), window.get(), size);
        // A failure or the end of the file ends the search; reading the streams meets it again and tells it.
        if (got < static_cast<int64_t>(kLinkSize))
            break;
        read += static_cast<uint64_t>(got);
        const int64_t end = at + got;
        for (size_t w = 0; w < walks.size();) {
            Walk& walk = walks[w];
            bool ends = false;
            while (walk.next >= at && walk.next <= end - static_cast<int64_t>(kLinkSize) && found <= m_mappedLength) {
                const int64_t offset = walk.next;
                const int64_t next = le64(window.get() + (offset - at));
                // Only blocks a reader can enter: links point further into the file, or end the chain.
                if (next != 0 && next <= offset) {
                    ends = true;
                    break;
                }
                walk.chain->push_back(offset);
                found += walk.blockSize;
                walk.next = next;
                if (next == 0 || --walk.left == 0) {
                    ends = true;
                    break;
                }
            }
            // A block whose link the window holds only in part comes first in the next window.
            if (ends) {
                walk = walks.back();
                walks.pop_back();
            } else {
                ++w;
            }
        }
    }
}

bool CompoundFile::readDirectory(CompoundFileStream& directory)
{
    zel::WindowedStreamReader reader(directory, kDirectoryWindow);
    reader.setPosition(kHeaderSize);
    while (directory.length() - reader.position() > 0) {
        uint8_t fixed[kEntryFixedSize];
        if (!reader.read(fixed, sizeof fixed))
            return false;
        CompoundFileEntry entry;
        entry.firstBlock = le64(fixed);
        entry.length = voteLength(fixed + 8);
        entry.blockSize = le32(fixed + 32);
        const uint32_t recordLength = le32(fixed + 36);
        const uint32_t nameLength = le32(fixed + 40);
        if (recordLength < 4 || recordLength > kMaxRecordLength || nameLength > recordLength - 4)
            return false;
        if (!readText(reader, entry.name, nameLength) || !skipBytes(reader, recordLength - 4 - nameLength))
            return false;
        m_entries.push_back(std::move(entry));
    }
    return true;
}

CompoundFileStream* CompoundFile::openStream(std::string_view name)
{
    const auto it =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const CompoundFileEntry& e) { return e.name == name; });
    if (it == m_entries.end()) {
        recordError(CompoundFileStreamNotFound, 0);
        return nullptr;
    }
    auto stream = std::unique_ptr<CompoundFileStream>(
        new CompoundFileStream(*this, it->firstBlock, it->length, it->blockSize, false));
    stream->m_entry = static_cast<size_t>(it - m_entries.begin());
    if (stream->m_entry < m_chains.size())
        stream->m_chain = std::move(m_chains[stream->m_entry]); // empty again until the reader closes
    m_streams.push_back(std::move(stream));
    return m_streams.back().get();
}

bool CompoundFile::closeStream(CompoundFileStream* stream)
{
    const auto it = std::find_if(m_streams.begin(), m_streams.end(),
                                 [&](const std::unique_ptr<CompoundFileStream>& s) { return s.get() == stream; });
    if (it == m_streams.end())
        return false;
    // The chain goes back to the entry for the next reader, unless another reader of the entry gave its chain back
    // first.
    const size_t entry = (*it)->m_entry;
    if (entry < m_chains.size() && m_chains[entry].empty())
        m_chains[entry] = std::move((*it)->m_chain);
    m_streams.erase(it);
    return true;
}

void CompoundFile::close()
{
    if (!m_file.isOpen())
        return;
    flush();
    m_streams.clear();
    m_mapped = nullptr;
    m_mappedLength = 0;
    m_map.reset();
    m_file.close();
    m_path.clear();
    m_entries.clear();
    m_chains.clear();
}

void CompoundFile::flush()
{
    if (!m_readOnly && !m_file.flush())
        recordError(CompoundFileFlushFailed, errno);
}

void CompoundFile::mapFile()
{
    struct stat status {};
    if (::fstat(m_file.nativeHandle(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0 ||
        static_cast<uint64_t>(status.st_size) > SIZE_MAX)
        return;
    try {
        auto map = std::make_unique<MemoryMappedFile>();
        map->open(m_file);
        const void* view = map->mapAll();
        if (!view)
            return;
        m_mapped = static_cast<const uint8_t*>(view);
        m_mappedLength = map->fileSize();
        m_map = std::move(map);
    } catch (const Exception&) {
        // Not mapped: reads stay system calls.
    }
}

int64_t CompoundFile::readSomeAt(int64_t offset, void* buffer, uint32_t n, bool fromMapping)
{
    if (m_mapped) {
        // Nothing is read past the mapped length, whichever way the bytes are read.
        if (offset < 0 || static_cast<uint64_t>(offset) >= m_mappedLength)
            return 0;
        n = static_cast<uint32_t>(std::min<uint64_t>(n, m_mappedLength - static_cast<uint64_t>(offset)));
        if (fromMapping && n < kMappedReadLimit) {
            // A copy that faults found the file cut short under the mapping: its bytes are gone.
            return MemoryMappedFile::copyOut(buffer, m_mapped + offset, n) ? n : 0;
        }
    }
    const int64_t got = m_file.readSomeAt(static_cast<uint64_t>(offset), buffer, n);
    if (got < 0)
        recordError(CompoundFileReadFailed, errno);
    return got;
}

int64_t CompoundFile::readPartsAt(int64_t offset, const iovec* parts, size_t count, uint64_t n)
{
    // Up to n bytes of the parts, in order; a read cut short goes on where it stopped.
    iovec rest[2 * kMaxFollowingBlocks];
    count = std::min<size_t>(count, std::size(rest));
    std::copy(parts, parts + count, rest);
    size_t first = 0;
    uint64_t done = 0;
    while (done < n && first < count) {
        const ssize_t got = ::preadv(m_file.nativeHandle(), rest + first, static_cast<int>(count - first),
                                     static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            recordError(CompoundFileReadFailed, errno);
            return -1;
        }
        if (got == 0)
            break;
        done += static_cast<uint64_t>(got);
        for (auto left = static_cast<size_t>(got); left > 0 && first < count;) {
            const size_t step = std::min(left, rest[first].iov_len);
            rest[first].iov_base = static_cast<uint8_t*>(rest[first].iov_base) + step;
            rest[first].iov_len -= step;
            left -= step;
            if (rest[first].iov_len == 0)
                ++first;
        }
    }
    return static_cast<int64_t>(std::min(done, n));
}

bool CompoundFile::readAt(int64_t offset, void* buffer, uint32_t n, bool fromMapping)
{
    // A file that ends early is damage, not a failure of the system.
    return readSomeAt(offset, buffer, n, fromMapping) == n;
}

void CompoundFile::recordError(int32_t code, int systemError)
{
    m_lastError.code = code;
    m_lastError.systemError = std::error_code(systemError, std::system_category());
    const bool throws = code >= CompoundFilePositionFailed && code <= CompoundFileWriteFailed;
    if (m_throwOnError && throws)
        throw CompoundFileException(code, m_lastError.systemError);
}

} // namespace quor
