#include "core/xml/DomArena.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <sys/mman.h>

#include "core/xml/XmlUtf8.h"

namespace quor {

namespace {

constexpr size_t kFirstByteBlock = 4096;
constexpr size_t kLargestBlock = 1024 * 1024;
constexpr size_t kLargestNodeBlockUnits = kLargestBlock / DomArena::kUnit;
// Each unit of a node block starts with the address of its arena.
constexpr size_t kUnitHeader = sizeof(DomArena*);

size_t roundUp8(size_t size)
{
    return (size + 7) & ~size_t(7);
}

// The first eight bytes of a name, zero-filled: most names are compared by this word and their length alone.
uint64_t prefixOf(const char* bytes, size_t length)
{
    uint64_t word = 0;
    std::memcpy(&word, bytes, length < 8 ? length : 8);
    return word;
}

uint32_t hashBytes(uint64_t prefix, const char* bytes, size_t length)
{
    uint64_t h = (prefix ^ (0x9E3779B97F4A7C15ull * length)) * 0xFF51AFD7ED558CCDull;
    for (size_t i = 8; i < length; i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + i, length - i < 8 ? length - i : 8);
        h = (h ^ (h >> 29) ^ word) * 0xC4CEB9FE1A85EC53ull;
    }
    h ^= h >> 32;
    return static_cast<uint32_t>(h);
}

bool isAscii(const char* bytes, size_t length)
{
    unsigned char any = 0;
    for (size_t i = 0; i < length; ++i)
        any |= static_cast<unsigned char>(bytes[i]);
    return any < 0x80;
}

} // namespace

void prefaultMemory(void* block, size_t size)
{
#ifdef MADV_POPULATE_WRITE
    constexpr uintptr_t kPage = 4096;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kPage - 1) & ~(kPage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(kPage - 1);
    if (size < 64 * 1024 || end <= start)
        return;
    // A block the allocator hands out again is usually in memory already (its first and last pages tell), and
    // populating it would only walk its pages: only fresh memory is faulted in.
    unsigned char first = 0;
    unsigned char last = 0;
    if (::mincore(reinterpret_cast<void*>(start), kPage, &first) == 0 && (first & 1) != 0 &&
        ::mincore(reinterpret_cast<void*>(end - kPage), kPage, &last) == 0 && (last & 1) != 0)
        return;
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#endif
}

// ---- DomNameData ----

const String& DomNameData::str() const
{
    if (const String* made = text.load(std::memory_order_acquire))
        return *made;
    auto* fresh = new String;
    xmlutf8::toString(bytes, length, ascii, *fresh);
    String* expected = nullptr;
    if (!text.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel, std::memory_order_acquire)) {
        delete fresh; // another thread was first
        return *expected;
    }
    return *fresh;
}

DomNameData* DomNameData::create(const String& name)
{
    // One allocation for the entry and its bytes; the String is made when asked for.
    const size_t length = xmlutf8::encodedLength(name.wx_str(), name.length());
    void* memory = ::operator new(sizeof(DomNameData) + length);
    auto* data = new (memory) DomNameData;
    char* bytes = reinterpret_cast<char*>(data + 1);
    xmlutf8::encodeInto(name.wx_str(), name.length(), bytes);
    data->bytes = bytes;
    data->length = static_cast<uint32_t>(length);
    data->ascii = length == name.length();
    return data;
}

DomNameData* DomNameData::copy(const DomNameData& other)
{
    void* memory = ::operator new(sizeof(DomNameData) + other.length);
    auto* data = new (memory) DomNameData;
    char* bytes = reinterpret_cast<char*>(data + 1);
    std::memcpy(bytes, other.bytes, other.length);
    data->bytes = bytes;
    data->length = other.length;
    data->ascii = other.ascii;
    if (const String* made = other.text.load(std::memory_order_acquire))
        data->text.store(new String(*made), std::memory_order_relaxed);
    return data;
}

void DomNameData::destroy(DomNameData* data)
{
    delete data->text.load(std::memory_order_relaxed);
    data->~DomNameData();
    ::operator delete(data);
}

// ---- DomArena ----

DomArena* DomArena::create()
{
    return new DomArena;
}

DomArena::~DomArena()
{
    for (size_t i = 0; i < m_tableSize; ++i) {
        if (DomNameData* name = m_table[i]) {
            delete name->text.load(std::memory_order_relaxed);
            name->~DomNameData();
        }
    }
    delete[] m_table;
    for (void* block : m_nodeBlocks)
        ::operator delete(block, std::align_val_t(kUnit));
    for (void* block : m_byteBlocks)
        ::operator delete(block);
}

DomArena& DomArena::of(const void* node)
{
    const auto unit = reinterpret_cast<uintptr_t>(node) & ~(uintptr_t(kUnit) - 1);
    return **reinterpret_cast<DomArena* const*>(unit);
}

void DomArena::release() noexcept
{
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void DomArena::expect(size_t inputBytes)
{
    m_blockSize = std::clamp((inputBytes / 4 + kUnit - 1) / kUnit * kUnit, kUnit, kLargestBlock);
}

void DomArena::newNodeBlock()
{
    if (m_blockSize != 0)
        m_nodeBlockUnits = m_blockSize / kUnit;
    else
        m_nodeBlockUnits = m_nodeBlockUnits == 0 ? 1 : std::min(2 * m_nodeBlockUnits, kLargestNodeBlockUnits);
    const size_t size = m_nodeBlockUnits * kUnit;
    m_nodeBlocks.reserve(m_nodeBlocks.size() + 1);
    char* block = static_cast<char*>(::operator new(size, std::align_val_t(kUnit)));
    m_nodeBlocks.push_back(block);
    m_reserved += size;
    prefaultMemory(block, size);
    m_nodeNext = block;
    m_nodeUnitEnd = block;
    m_nodeBlockEnd = block + size;
}

void* DomArena::allocateNode(size_t size)
{
    size = roundUp8(size);
    if (static_cast<size_t>(m_nodeUnitEnd - m_nodeNext) < size) {
        if (m_nodeUnitEnd == m_nodeBlockEnd)
            newNodeBlock();
        char* unit = m_nodeUnitEnd;
        *reinterpret_cast<DomArena**>(unit) = this;
        m_nodeNext = unit + kUnitHeader;
        m_nodeUnitEnd = unit + kUnit;
    }
    void* node = m_nodeNext;
    m_nodeNext += size;
    return node;
}

void DomArena::newByteBlock(size_t atLeast)
{
    if (m_blockSize != 0)
        m_byteBlockSize = m_blockSize;
    else
        m_byteBlockSize = m_byteBlockSize == 0 ? kFirstByteBlock : std::min(2 * m_byteBlockSize, kLargestBlock);
    const size_t size = std::max(m_byteBlockSize, atLeast);
    m_byteBlocks.reserve(m_byteBlocks.size() + 1);
    char* block = static_cast<char*>(::operator new(size));
    m_byteBlocks.push_back(block);
    m_reserved += size;
    prefaultMemory(block, size);
    m_byteNext = block;
    m_byteEnd = block + size;
}

void* DomArena::allocateAligned(size_t size)
{
    size = roundUp8(size);
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(m_byteNext) + 7) & ~uintptr_t(7);
    char* start = reinterpret_cast<char*>(aligned);
    if (!m_byteNext || start > m_byteEnd || static_cast<size_t>(m_byteEnd - start) < size) {
        if (size > kLargestBlock / 4) {
            // Large arrays get blocks of their own, so that the current block is not left half empty.
            m_byteBlocks.reserve(m_byteBlocks.size() + 1);
            void* block = ::operator new(size);
            m_byteBlocks.push_back(block);
            m_reserved += size;
            return block;
        }
        newByteBlock(size);
        start = m_byteNext;
    }
    m_byteNext = start + size;
    m_lastBytes = nullptr;
    return start;
}

char* DomArena::beginBytes(size_t capacity)
{
    if (!m_byteNext || static_cast<size_t>(m_byteEnd - m_byteNext) < capacity) {
        if (capacity > kLargestBlock / 4) {
            m_byteBlocks.reserve(m_byteBlocks.size() + 1);
            char* block = static_cast<char*>(::operator new(capacity));
            m_byteBlocks.push_back(block);
            m_reserved += capacity;
            m_lastBytes = nullptr;
            return block;
        }
        newByteBlock(capacity);
    }
    char* start = m_byteNext;
    m_byteNext += capacity;
    m_lastBytes = start;
    return start;
}

void DomArena::finishBytes(char* start, size_t used)
{
    // Only the last piece taken from the current block can shrink; large pieces keep their blocks.
    if (start == m_lastBytes && start + used <= m_byteNext)
        m_byteNext = start + used;
    m_lastBytes = nullptr;
}

void DomArena::growTable()
{
    const size_t size = m_tableSize == 0 ? 64 : 2 * m_tableSize;
    auto* table = new DomNameData*[size]();
    m_reserved += size * sizeof(DomNameData*);
    for (size_t i = 0; i < m_tableSize; ++i) {
        DomNameData* name = m_table[i];
        if (!name)
            continue;
        size_t slot = name->hash & (size - 1);
        while (table[slot])
            slot = (slot + 1) & (size - 1);
        table[slot] = name;
    }
    delete[] m_table;
    m_reserved -= m_tableSize * sizeof(DomNameData*);
    m_table = table;
    m_tableSize = size;
}

DomNameData* DomArena::intern(const char* bytes, size_t length)
{
    if (2 * (m_names + 1) > m_tableSize)
        growTable();
    const uint64_t prefix = prefixOf(bytes, length);
    const uint32_t hash = hashBytes(prefix, bytes, length);
    size_t slot = hash & (m_tableSize - 1);
    for (;;) {
        DomNameData* name = m_table[slot];
        if (!name)
            break;
        if (name->prefix == prefix && name->length == length &&
            (length <= 8 || std::memcmp(name->bytes + 8, bytes + 8, length - 8) == 0))
            return name;
        slot = (slot + 1) & (m_tableSize - 1);
    }
    auto* name = new (allocateAligned(sizeof(DomNameData))) DomNameData;
    char* copy = beginBytes(length);
    std::memcpy(copy, bytes, length);
    name->bytes = copy;
    name->length = static_cast<uint32_t>(length);
    name->hash = hash;
    name->prefix = prefix;
    name->ascii = isAscii(bytes, length);
    m_table[slot] = name;
    ++m_names;
    return name;
}

} // namespace quor
