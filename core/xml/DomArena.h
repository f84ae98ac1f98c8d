#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/text/String.h"

namespace quor {

// An element or attribute name: its bytes in the XML tree's internal UTF-8 and its String, made on first request.
// The names a document reads are entries of its arena's table, one per distinct name; a name set through the API is
// owned by its node.
struct DomNameData {
    const char* bytes = nullptr;
    // The first eight bytes, zero-filled (the table compares names by it first).
    uint64_t prefix = 0;
    uint32_t length = 0;
    uint32_t hash = 0;
    // Used by the reader: the start tag in which the name last came as an attribute, and its index there.
    uint32_t stamp = 0;
    uint32_t slot = 0;
    bool ascii = true;
    mutable std::atomic<String*> text{nullptr};

    // The name as a String (made once, also when several threads ask at the same time).
    const String& str() const;
    // An owned name: one allocation holding the entry and its bytes, with the String given.
    static DomNameData* create(const String& name);
    static DomNameData* copy(const DomNameData& other);
    static void destroy(DomNameData* data);
};

// Memory of the nodes, names and texts that reading puts into one document: nodes come from 4 KiB units whose first
// bytes name the arena, so a node finds its arena from its address; texts and arrays come from growing blocks.
// Nothing is given back piece by piece: the whole arena goes when its last holder lets go. The holders are the
// document that read it and every node of it that left or changed trees while the arena was alive.
class DomArena {
public:
    static DomArena* create();
    DomArena(const DomArena&) = delete;
    DomArena& operator=(const DomArena&) = delete;

    // The arena of a node made by allocateNode.
    static DomArena& of(const void* node);
    void addRef() noexcept { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void release() noexcept;

    // Room for a node of at most kMaxNodeSize bytes, 8-aligned.
    void* allocateNode(size_t size);
    // Room for size bytes, 8-aligned, for arrays.
    void* allocateAligned(size_t size);
    // Room for at most capacity text bytes; finishBytes gives the unused end back.
    char* beginBytes(size_t capacity);
    void finishBytes(char* start, size_t used);
    // Sizes the blocks for a text of that many bytes: about a quarter of it each, so that the last block's unused
    // end stays small next to the document. Without it blocks double in size up to the largest.
    void expect(size_t inputBytes);
    // The table entry of a name, made on first use.
    DomNameData* intern(const char* bytes, size_t length);

    // Bytes taken from the system for the arena, the table included.
    size_t reservedBytes() const { return m_reserved; }

    static constexpr size_t kUnit = 4096;
    static constexpr size_t kMaxNodeSize = 256;

private:
    DomArena() = default;
    ~DomArena();

    void newNodeBlock();
    void newByteBlock(size_t atLeast);
    void growTable();

    std::atomic<int> m_refs{1};
    char* m_nodeNext = nullptr;
    char* m_nodeUnitEnd = nullptr;
    char* m_nodeBlockEnd = nullptr;
    size_t m_nodeBlockUnits = 0;
    char* m_byteNext = nullptr;
    char* m_byteEnd = nullptr;
    size_t m_byteBlockSize = 0;
    // The size of every block after expect, 0 before.
    size_t m_blockSize = 0;
    // The piece of the current block that finishBytes may shrink.
    char* m_lastBytes = nullptr;
    std::vector<void*> m_nodeBlocks;
    std::vector<void*> m_byteBlocks;
    // Open addressing on the name's hash; the size is a power of two and at most half of it is in use.
    DomNameData** m_table = nullptr;
    size_t m_tableSize = 0;
    size_t m_names = 0;
    size_t m_reserved = 0;
};

// Faults a fresh block of at least 64 KiB in with one call instead of one trap per page, where the system offers
// that; for memory about to be written whole (a block of the arena, the buffer a file is read into). A block whose
// first and last pages are in memory already (reused by the allocator) is left as it is.
void prefaultMemory(void* block, size_t size);

} // namespace quor
