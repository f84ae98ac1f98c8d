#pragma once

#include "core/threads/CriticalSection.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quor {
class TempFileStream;
}

// The 8-byte element of log channels and the maths machine: two 32-bit words. A fresh element holds a quiet NaN
// (as a float) in its low word and 0 in its high word. Peak entries keep (mid value, half range) as two floats.
struct SampleValue {
    uint32_t low;
    uint32_t high;

    static SampleValue fromFloats(float lowValue, float highValue)
    {
        SampleValue value;
        std::memcpy(&value.low, &lowValue, sizeof lowValue);
        std::memcpy(&value.high, &highValue, sizeof highValue);
        return value;
    }
    float lowFloat() const
    {
        float value;
        std::memcpy(&value, &low, sizeof value);
        return value;
    }
    float highFloat() const
    {
        float value;
        std::memcpy(&value, &high, sizeof value);
        return value;
    }
};
static_assert(sizeof(SampleValue) == 8);

// A typed value: one type byte (0x48 double, 0x44 float, else an integer of the low nibble's size, signed when bit
// 7 is set) followed by 8 value bytes.
#pragma pack(push, 1)
struct TypedSampleValue {
    uint8_t type;
    uint8_t bytes[8];
};
#pragma pack(pop)
static_assert(sizeof(TypedSampleValue) == 9);

// The 24-byte value record of the maths machine, kept opaque here.
struct MachineValueRecord {
    uint8_t bytes[24];
};
static_assert(sizeof(MachineValueRecord) == 24);

// How the blocks of each element type are prepared when they are allocated.
template <class T> struct SampleCacheBlockInit {
    static void initialise(T*, size_t) {} // not initialised
};
template <> struct SampleCacheBlockInit<SampleValue> {
    static void initialise(SampleValue* block, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            block[i] = SampleValue{0x7FC00000u, 0};
    }
};
template <> struct SampleCacheBlockInit<MachineValueRecord> {
    static void initialise(MachineValueRecord* block, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            std::memset(block[i].bytes, 0, 9);
            std::memset(block[i].bytes + 16, 0, 8);
        }
    }
};

// A sparse array of samples indexed by sample number that remembers which index ranges hold values. Small arrays
// live in memory blocks of about 1 MiB; an array of more than 1 MiB lives in a temporary file sized once to its
// final length, so that long logs do not exhaust memory.
template <class T> class SampleCache {
public:
    static constexpr size_t kBlockBytes = 1048576;
    static constexpr size_t kElementsPerBlock = kBlockBytes / sizeof(T);

    SampleCache();
    ~SampleCache();
    SampleCache(const SampleCache&) = delete;
    SampleCache& operator=(const SampleCache&) = delete;

    // Prepares room for n elements: in memory up to 1 MiB, else in a new temporary file. Cached elements below n
    // are carried over into a new store. Throws quor::Exception when the file cannot be made; the cache is then
    // empty.
    void resize(uint64_t n);
    // Forgets every range, frees the memory blocks and deletes the temporary file.
    void clear();

    // Number of cached elements from i to the end of the range that holds i; 0 when i is not cached.
    uint64_t available(uint64_t i) const;
    // Copies min(count, available(i)) elements from i to destination and answers how many.
    uint64_t readRange(uint64_t i, T* destination, uint64_t count);
    std::optional<T> readOne(uint64_t i);
    void writeOne(uint64_t i, const T& value) { writeRange(i, &value, 1); }
    void writeRange(uint64_t i, const T* source, uint64_t count);
    // The highest cached index below i, or -1.
    int64_t lastCachedBelow(int64_t i) const;

    // The cached ranges (start, count) in order; for inspection.
    struct Range {
        uint64_t start;
        uint64_t count;
        uint64_t end() const { return start + count; }
    };
    const std::vector<Range>& ranges() const { return m_ranges; }
    bool isFileBacked() const { return m_file != nullptr; }

private:
    // Index of the range holding i, or -1.
    ptrdiff_t findRange(uint64_t i) const;
    void growMemory(uint64_t n);
    void freeMemory();
    void closeFile();
    void readStore(uint64_t i, T* destination, uint64_t count);
    void writeStore(uint64_t i, const T* source, uint64_t count);
    void mergeFrom(size_t index);
    // Cuts the ranges at n.
    void clipRanges(uint64_t n);

    std::vector<Range> m_ranges;
    std::vector<T*> m_blocks; // null slots are never read: every slot below the capacity holds a block
    uint64_t m_blocksInUse = 0;
    uint64_t m_elementsInUse = 0;
    uint64_t m_capacity = 0;
    std::unique_ptr<quor::TempFileStream> m_file;
    quor::CriticalSection m_fileLock;
};

extern template class SampleCache<SampleValue>;
extern template class SampleCache<double>;
extern template class SampleCache<TypedSampleValue>;
extern template class SampleCache<MachineValueRecord>;

// A view over an 8-byte cache that keeps only every 2^k-th sample: sample i is stored at index i >> k when
// i & (2^k - 1) is 0.
class SubsampledSampleCache {
public:
    explicit SubsampledSampleCache(unsigned shift) : m_shift(shift), m_mask((uint64_t(1) << shift) - 1) {}

    // The stored value of sample i; nothing when i is not a stored point or not cached.
    std::optional<double> get(uint64_t i);
    // Stores sample i; ignored when i is not a stored point.
    void put(uint64_t i, double value);
    // The highest stored sample number strictly below i when i is a stored point, at or below i otherwise; -1
    // when none.
    int64_t lastStoredBefore(uint64_t i) const;

    unsigned shift() const { return m_shift; }
    SampleCache<double>& cache() { return m_cache; }

private:
    SampleCache<double> m_cache;
    unsigned m_shift;
    uint64_t m_mask;
};
