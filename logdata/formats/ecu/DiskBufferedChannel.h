#pragma once

#include "core/text/String.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quor {
class TFileStream;
}

namespace quorcom {

// The raw samples of one channel while an ECU log is decoded: collected in memory and spilled into a temporary file
// once they pass 1 MiB, so that long logs do not exhaust memory. Belongs to one decoding thread.
class DiskBufferedChannel {
public:
    static constexpr size_t BlockBytes = 0x100000;

    DiskBufferedChannel();
    // Finishes, then deletes the temporary file.
    ~DiskBufferedChannel();
    DiskBufferedChannel(const DiskBufferedChannel&) = delete;
    DiskBufferedChannel& operator=(const DiskBufferedChannel&) = delete;

    void setSampleSize(uint32_t bytes) { m_sampleSize = bytes; }
    uint32_t sampleSize() const { return m_sampleSize; }

    // Adds one sample of sampleSize() bytes.
    void append(const void* sample);
    // Drops the last sample, from memory or from the file.
    void removeLast();
    // Writes what is buffered to the file and closes it; the file stays for import until destruction.
    void finish();

    uint64_t sampleCount() const { return m_sampleSize ? byteCount() / m_sampleSize : 0; }
    uint64_t byteCount() const { return m_bytesInFile + m_buffered; }
    uint64_t bufferedBytes() const { return m_buffered; }
    // Empty until the first spill.
    const quor::String& filePath() const { return m_path; }

private:
    void spill();
    void writeBuffer();

    uint32_t m_sampleSize = 1;
    std::vector<std::unique_ptr<uint8_t[]>> m_blocks;
    uint64_t m_buffered = 0;
    uint64_t m_bytesInFile = 0;
    quor::String m_path;
    std::unique_ptr<quor::TFileStream> m_file;
};

} // namespace quorcom
