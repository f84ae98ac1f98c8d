#pragma once
// A whole file read with plain sequential reads through one caller buffer: the peer the benchmarks of file readers
// are measured against.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include <benchmark/benchmark.h>

namespace quor::bench {

// Reads the file at path from its start through buffer until bytes are read or a read ends early; true when all
// bytes were read.
inline bool readWholeFile(const std::filesystem::path& path, uint64_t bytes, std::vector<char>& buffer)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    uint64_t done = 0;
    for (ssize_t n; fd >= 0 && done < bytes && (n = ::read(fd, buffer.data(), buffer.size())) > 0;) {
        done += static_cast<uint64_t>(n);
        benchmark::DoNotOptimize(buffer.data());
    }
    if (fd >= 0)
        ::close(fd);
    return done == bytes;
}

} // namespace quor::bench
