#include "logdata/formats/ecu/SampleCache.h"

#include "core/diag/Exception.h"
#include "core/io/FileOperations.h"
#include "core/io/FileStream.h"
#include "core/io/KnownFolders.h"
#include "core/io/PathText.h"
#include "core/objects/ScopeGuard.h"
#include "core/text/String.h"

#include <algorithm>

namespace {

// Free space kept on the temporary folder's file system beyond the cache file itself.
constexpr uint64_t kReserveBytes = 10485760;

// Elements copied per step when a store is replaced.
constexpr uint64_t kMigrateChunk = 65536;

} // namespace

template <class T> SampleCache<T>::SampleCache() = default;

template <class T> SampleCache<T>::~SampleCache()
{
    clear();
}

template <class T> void SampleCache<T>::freeMemory()
{
    for (T* block : m_blocks)
        delete[] block;
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_blocksInUse = 0;
    m_elementsInUse = 0;
    m_capacity = 0;
}

template <class T> void SampleCache<T>::closeFile()
{
    quor::CriticalSection::Lock lock(m_fileLock);
    m_file.reset(); // closing the temporary stream deletes its file
}

template <class T> void SampleCache<T>::clear()
{
    m_ranges.clear();
    freeMemory();
    closeFile();
}

template <class T> void SampleCache<T>::growMemory(uint64_t n)
{
    if (n > m_capacity) {
        const uint64_t blocksNeeded = (n + kElementsPerBlock - 1) / kElementsPerBlock;
        if (blocksNeeded > m_blocks.capacity()) {
            // Double the slot vector, or take exactly what is needed when doubling is not enough.
            m_blocks.reserve(std::max<uint64_t>(blocksNeeded, m_blocks.capacity() * 2));
        }
        if (m_blocks.size() < blocksNeeded)
            m_blocks.resize(blocksNeeded, nullptr);
        for (uint64_t b = m_blocksInUse; b < blocksNeeded; ++b) {
            T* block = new T[kElementsPerBlock];
            SampleCacheBlockInit<T>::initialise(block, kElementsPerBlock);
            m_blocks[b] = block;
            m_blocksInUse = b + 1;
            m_capacity = m_blocksInUse * kElementsPerBlock;
        }
    }
    m_elementsInUse = std::max(m_elementsInUse, n);
}

template <class T> void SampleCache<T>::clipRanges(uint64_t n)
{
    std::erase_if(m_ranges, [n](const Range& range) { return range.start >= n; });
    if (!m_ranges.empty() && m_ranges.back().end() > n)
        m_ranges.back().count = n - m_ranges.back().start;
}

template <class T> void SampleCache<T>::resize(uint64_t n)
{
    const uint64_t bytes = n * sizeof(T);
    if (bytes <= kBlockBytes) {
        if (m_file) {
            // Carry the cached elements below n from the file into memory before the file goes (under the lock
            // readers take, however this ends). When that fails, the ranges would describe data that is no longer
            // there.
            clipRanges(n);
            std::unique_ptr<quor::TempFileStream> file = std::move(m_file);
            const auto releaseFile = quor::onScopeExit([&] {
                quor::CriticalSection::Lock lock(m_fileLock);
                file.reset();
            });
            const auto forgetRanges = quor::onScopeFailure([this] { m_ranges.clear(); });
            growMemory(n);
            std::vector<T> chunk;
            for (const Range& range : m_ranges) {
                for (uint64_t at = range.start; at < range.end(); at += kMigrateChunk) {
                    const uint64_t count = std::min(kMigrateChunk, range.end() - at);
                    chunk.resize(count);
                    quor::CriticalSection::Lock lock(m_fileLock);
                    if (!file->seek(static_cast<int64_t>(at * sizeof(T)), quor::SeekFromStart))
                        throw quor::Exception(quor::translate(L"Seek failed in SampleCache read"));
                    file->read(chunk.data(), count * sizeof(T));
                    writeStore(at, chunk.data(), count);
                }
            }
        }
        growMemory(n);
        return;
    }

    // The new store is a file; keep the old one until its cached data has been copied.
    std::vector<T*> oldBlocks = std::move(m_blocks);
    const uint64_t oldCapacity = m_capacity;
    m_blocks.clear();
    m_blocksInUse = 0;
    m_elementsInUse = 0;
    m_capacity = 0;
    std::unique_ptr<quor::TempFileStream> oldFile;
    {
        quor::CriticalSection::Lock lock(m_fileLock);
        oldFile = std::move(m_file);
    }
    const auto releaseOldBlocks = quor::onScopeExit([&oldBlocks] {
        for (T* block : oldBlocks)
            delete[] block;
    });

    // Without a store the ranges would describe data that is no longer there.
    const auto forgetRanges = quor::onScopeFailure([this] { m_ranges.clear(); });
    const quor::String path = GenerateTemporaryFileName(L"SampleCache", quor::String());
    const quor::String folder = quor::getParentPath(path);
    uint64_t freeBytes = 0;
    if (!quor::getFreeDiskSpace(folder, &freeBytes)) {
        quor::deleteFile(path);
        throw quor::Exception(quor::translate(L"Error getting free space for temp folder: %0").arg(folder).str());
    }
    if (freeBytes < bytes + kReserveBytes) {
        quor::deleteFile(path);
        throw quor::Exception(quor::translate(L"Insufficient space in temp folder: %0, Requested: %1MB, Free: (%2MB)")
                                  .arg(folder)
                                  .arg(double(bytes) / 1048576.0)
                                  .arg(double(freeBytes) / 1048576.0)
                                  .str());
    }
    auto file = std::make_unique<quor::TempFileStream>(path);
    if (!file->handle().setSize(bytes))
        throw quor::Exception(quor::translate(L"Failed to create temporary cache file of %0 bytes, '%1'.")
                                  .arg(static_cast<unsigned long long>(bytes))
                                  .arg(path)
                                  .str());
    // Carry over the cached elements below n from the old store.
    clipRanges(n);
    std::vector<T> chunk;
    for (const Range& range : m_ranges) {
        for (uint64_t at = range.start; at < range.end(); at += kMigrateChunk) {
            const uint64_t count = std::min(kMigrateChunk, range.end() - at);
            chunk.resize(count);
            if (oldFile) {
                if (!oldFile->seek(static_cast<int64_t>(at * sizeof(T)), quor::SeekFromStart))
                    throw quor::Exception(quor::translate(L"Seek failed in SampleCache read"));
                oldFile->read(chunk.data(), count * sizeof(T));
            } else {
                for (uint64_t k = 0; k < count; ++k) {
                    const uint64_t index = at + k;
                    chunk[k] =
                        index < oldCapacity ? oldBlocks[index / kElementsPerBlock][index % kElementsPerBlock] : T{};
                }
            }
            if (!file->seek(static_cast<int64_t>(at * sizeof(T)), quor::SeekFromStart))
                throw quor::Exception(quor::translate(L"Failed to seek sample cache file"));
            file->write(chunk.data(), count * sizeof(T));
        }
    }
    quor::CriticalSection::Lock lock(m_fileLock);
    m_file = std::move(file);
}

template <class T> ptrdiff_t SampleCache<T>::findRange(uint64_t i) const
{
    for (size_t r = 0; r < m_ranges.size(); ++r) {
        if (m_ranges[r].start <= i && i < m_ranges[r].end())
            return static_cast<ptrdiff_t>(r);
    }
    return -1;
}

template <class T> uint64_t SampleCache<T>::available(uint64_t i) const
{
    const ptrdiff_t r = findRange(i);
    return r < 0 ? 0 : m_ranges[r].end() - i;
}

template <class T> void SampleCache<T>::readStore(uint64_t i, T* destination, uint64_t count)
{
    if (m_file) {
        quor::CriticalSection::Lock lock(m_fileLock);
        if (!m_file->seek(static_cast<int64_t>(i * sizeof(T)), quor::SeekFromStart))
            throw quor::Exception(quor::translate(L"Seek failed in SampleCache read"));
        m_file->read(destination, count * sizeof(T));
        return;
    }
    while (count > 0) {
        const uint64_t offset = i % kElementsPerBlock;
        const uint64_t run = std::min(count, kElementsPerBlock - offset);
        std::memcpy(destination, m_blocks[i / kElementsPerBlock] + offset, run * sizeof(T));
        destination += run;
        i += run;
        count -= run;
    }
}

template <class T> void SampleCache<T>::writeStore(uint64_t i, const T* source, uint64_t count)
{
    if (m_file) {
        quor::CriticalSection::Lock lock(m_fileLock);
        if (!m_file->seek(static_cast<int64_t>(i * sizeof(T)), quor::SeekFromStart))
            throw quor::Exception(quor::translate(L"Failed to seek sample cache file"));
        m_file->write(source, count * sizeof(T));
        return;
    }
    if (m_elementsInUse < i + count)
        growMemory(i + count);
    while (count > 0) {
        const uint64_t offset = i % kElementsPerBlock;
        const uint64_t run = std::min(count, kElementsPerBlock - offset);
        std::memcpy(m_blocks[i / kElementsPerBlock] + offset, source, run * sizeof(T));
        source += run;
        i += run;
        count -= run;
    }
}

template <class T> uint64_t SampleCache<T>::readRange(uint64_t i, T* destination, uint64_t count)
{
    count = std::min(count, available(i));
    if (count > 0)
        readStore(i, destination, count);
    return count;
}

template <class T> std::optional<T> SampleCache<T>::readOne(uint64_t i)
{
    T value;
    if (readRange(i, &value, 1) != 1)
        return std::nullopt;
    return value;
}

template <class T> void SampleCache<T>::mergeFrom(size_t index)
{
    Range& range = m_ranges[index];
    while (index + 1 < m_ranges.size() && m_ranges[index + 1].start <= range.end()) {
        range.count = std::max(range.end(), m_ranges[index + 1].end()) - range.start;
        m_ranges.erase(m_ranges.begin() + static_cast<ptrdiff_t>(index) + 1);
    }
}

template <class T> void SampleCache<T>::writeRange(uint64_t i, const T* source, uint64_t count)
{
    if (count == 0)
        return;
    // Store first: a failed write leaves the ranges as they were.
    writeStore(i, source, count);

    ptrdiff_t r = findRange(i);
    if (r < 0 && i > 0)
        r = findRange(i - 1);
    if (r < 0) {
        r = std::distance(m_ranges.begin(), std::find_if(m_ranges.begin(), m_ranges.end(),
                                                         [i](const Range& range) { return range.start > i; }));
        if (m_ranges.size() == m_ranges.capacity())
            m_ranges.reserve(std::max<size_t>(4, m_ranges.capacity() * 2));
        m_ranges.insert(m_ranges.begin() + r, Range{i, 0});
    }
    Range& range = m_ranges[static_cast<size_t>(r)];
    range.count = std::max(range.count, i - range.start + count);
    mergeFrom(static_cast<size_t>(r));
    if (r > 0)
        mergeFrom(static_cast<size_t>(r - 1));
}

template <class T> int64_t SampleCache<T>::lastCachedBelow(int64_t i) const
{
    int64_t result = -1;
    for (const Range& range : m_ranges) {
        if (static_cast<int64_t>(range.start) > i - 1)
            break;
        result = std::min<int64_t>(i - 1, static_cast<int64_t>(range.end()) - 1);
    }
    return result;
}

template class SampleCache<SampleValue>;
template class SampleCache<double>;
template class SampleCache<TypedSampleValue>;
template class SampleCache<MachineValueRecord>;

std::optional<double> SubsampledSampleCache::get(uint64_t i)
{
    if (i & m_mask)
        return std::nullopt;
    return m_cache.readOne(i >> m_shift);
}

void SubsampledSampleCache::put(uint64_t i, double value)
{
    if (i & m_mask)
        return;
    m_cache.writeOne(i >> m_shift, value);
}

int64_t SubsampledSampleCache::lastStoredBefore(uint64_t i) const
{
    const int64_t c = static_cast<int64_t>(i >> m_shift);
    int64_t result = -1;
    if (i & m_mask) {
        for (const auto& range : m_cache.ranges()) {
            if (static_cast<int64_t>(range.start) > c)
                break;
            result = std::min<int64_t>(c, static_cast<int64_t>(range.end()) - 1);
        }
    } else {
        result = m_cache.lastCachedBelow(c);
    }
    return result < 0 ? -1 : result << m_shift;
}
