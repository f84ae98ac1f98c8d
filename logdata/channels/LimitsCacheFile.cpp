#include "logdata/channels/LimitsCacheFile.h"

#include "core/io/KnownFolders.h"
#include "core/io/FileInfo.h"
#include "core/io/FileOperations.h"
#include "core/io/PathText.h"

#include <xxhash.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

namespace zel::LimitsCacheFile {

namespace {

// Entries are moved between the store and the file this many at a time.
constexpr uint64_t EntryChunk = 1024;

template <class T> void put(std::string& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Reads values back to back from a byte buffer; any read past the end turns the reader bad.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}

    template <class T> T get()
    {
        T value{};
        take(&value, sizeof value);
        return value;
    }
    void take(void* out, size_t count)
    {
        if (!m_good || m_bytes.size() - m_at < count) {
            m_good = false;
            return;
        }
        std::memcpy(out, m_bytes.data() + m_at, count);
        m_at += count;
    }
    bool good() const { return m_good; }
    size_t remaining() const { return m_bytes.size() - m_at; }

private:
    const std::vector<uint8_t>& m_bytes;
    size_t m_at = 0;
    bool m_good = true;
};

} // namespace

quor::String pathFor(const quor::String& logFilePath, const quor::String& channelName)
{
    if (logFilePath.empty())
        return quor::String();
    const std::string utf8 = quor::toOsPath(logFilePath);
    const uint64_t digest = XXH3_64bits(utf8.data(), utf8.size());
    char digestText[17];
    std::snprintf(digestText, sizeof digestText, "%016llX", static_cast<unsigned long long>(digest));
    const quor::String folder = quor::joinPath(quor::getAppDataFile(L"cache"),
                                               quor::String(digestText) + L"-" + quor::getFileName(logFilePath));
    quor::String name = channelName;
    for (auto it = name.begin(); it != name.end(); ++it) {
        switch (static_cast<wchar_t>(*it)) {
        case L'"':
        case L'*':
        case L'/':
        case L':':
        case L'<':
        case L'>':
        case L'?':
        case L'\\':
        case L'|':
            *it = L'_';
            break;
        default:
            break;
        }
    }
    return quor::joinPath(folder, name);
}

void write(const quor::String& path, quor::FileTime stamp, const std::string& key, const CachedLimits& limits,
           SampleCache<SampleValue>& entries)
{
    if (path.empty() || stamp == 0)
        return;
    const uint64_t count = std::min<uint64_t>(entries.available(0), MaxEntries);
    std::string out;
    out.reserve(60 + key.size() + count * 8);
    put(out, static_cast<uint64_t>(stamp));
    put(out, FormatVersion);
    put(out, static_cast<uint32_t>(key.size()));
    out.append(key);
    put(out, limits.dataMinimum);
    put(out, limits.dataMaximum);
    put(out, limits.mean);
    put(out, limits.standardDeviation);
    put(out, limits.decimals);
    put(out, static_cast<uint32_t>(count));
    put(out, limits.samplesPerEntry);
    SampleValue chunk[EntryChunk];
    for (uint64_t at = 0; at < count;) {
        const uint64_t got = entries.readRange(at, chunk, std::min(EntryChunk, count - at));
        if (got == 0)
            break;
        for (uint64_t k = 0; k < got; ++k) {
            put(out, chunk[k].lowFloat());
            put(out, chunk[k].highFloat());
        }
        at += got;
    }

    // A temporary file renamed over the old one: a crash never leaves a half-written cache file.
    quor::createDirectories(quor::getParentPath(path));
    const quor::String temporary = path + L".tmp";
    if (quor::writeFileBytes(temporary, out.data(), out.size()))
        quor::moveFile(temporary, path);
    else
        quor::deleteFile(temporary);
}

bool load(const quor::String& path, quor::FileTime stamp, const std::string& key, CachedLimits& limits,
          SampleCache<SampleValue>& entries)
{
    if (path.empty() || !quor::isRegularFile(path))
        return false;
    if (stamp == 0) {
        quor::deleteFile(path);
        return false;
    }
    std::vector<uint8_t> bytes;
    try {
        quor::readFileBytes(path, bytes);
    } catch (const std::exception&) {
        return false;
    }
    Reader in(bytes);
    const uint64_t fileStamp = in.get<uint64_t>();
    const uint32_t version = in.get<uint32_t>();
    if (!in.good() || version != FormatVersion || fileStamp != stamp) {
        quor::deleteFile(path);
        return false;
    }
    const uint32_t keyLength = in.get<uint32_t>();
    if (!in.good() || keyLength != key.size() || in.remaining() < keyLength)
        return false;
    std::string fileKey(keyLength, '\0');
    in.take(fileKey.data(), keyLength);
    if (fileKey != key)
        return false;

    CachedLimits read;
    read.dataMinimum = in.get<double>();
    read.dataMaximum = in.get<double>();
    read.mean = in.get<double>();
    read.standardDeviation = in.get<double>();
    read.decimals = in.get<int32_t>();
    const uint32_t count = in.get<uint32_t>();
    read.samplesPerEntry = in.get<uint32_t>();
    if (!in.good() || count > MaxEntries || in.remaining() < uint64_t(count) * 8)
        return false;

    // Everything is there: only now touch the entry store.
    try {
        if (count > 0) {
            entries.clear();
            entries.resize(count);
            std::vector<SampleValue> chunk;
            for (uint64_t at = 0; at < count; at += EntryChunk) {
                const uint64_t n = std::min<uint64_t>(EntryChunk, count - at);
                chunk.resize(n);
                for (uint64_t k = 0; k < n; ++k) {
                    const float mid = in.get<float>();
                    const float half = in.get<float>();
                    chunk[k] = SampleValue::fromFloats(mid, half);
                }
                entries.writeRange(at, chunk.data(), n);
            }
        } else {
            entries.clear();
        }
    } catch (const std::exception&) {
        // No room for the entries: the limits are computed again instead.
        entries.clear();
        return false;
    }
    limits = read;
    return true;
}

} // namespace zel::LimitsCacheFile
