// The limits cache file of a recorded channel: its limits and peak data saved beside nothing but the log file's
// last-write time and the channel's limits key, so that a log opened again shows them at once.
#pragma once

#include "core/io/FileInfo.h"
#include "core/text/String.h"
#include "logdata/formats/ecu/SampleCache.h"

#include <cstdint>
#include <string>

namespace zel {

// The limits held in a cache file.
struct CachedLimits {
    double dataMinimum = 0;
    double dataMaximum = 0;
    double mean = 0;
    double standardDeviation = 0;
    int32_t decimals = -1;
    uint32_t samplesPerEntry = 0;
};

namespace LimitsCacheFile {

inline constexpr uint32_t FormatVersion = 8;
// More peak entries than this are refused on reading.
inline constexpr uint32_t MaxEntries = 0x7FFFFF;

// The cache file of a channel of the log file at logFilePath: below the folder "cache" of the application's data
// folder, in a folder named by a digest of the log's path, "-" and the log's file name, the channel's name with
// the characters that file names cannot hold replaced by "_". Empty when logFilePath is empty.
quor::String pathFor(const quor::String& logFilePath, const quor::String& channelName);

// Writes the file (through a temporary file renamed over the old one): the stamp, the version, the key, the limits
// and the entries cached from index 0 of the entry store. Nothing is written for an empty path or a zero stamp; a
// file that cannot be written is skipped silently.
void write(const quor::String& path, quor::FileTime stamp, const std::string& key, const CachedLimits& limits,
           SampleCache<SampleValue>& entries);

// Reads the file into limits and entries and answers true, or answers false when there is no usable file: a file
// of another version or stamp (or a zero stamp) is deleted, a file of another key is left for the next write, a
// damaged file is ignored. entries and limits are only changed when the answer is true.
bool load(const quor::String& path, quor::FileTime stamp, const std::string& key, CachedLimits& limits,
          SampleCache<SampleValue>& entries);

} // namespace LimitsCacheFile

} // namespace zel
