#include "logdata/formats/ecu/DiskBufferedChannel.h"

#include "core/io/FileStream.h"
#include "core/io/FileOperations.h"
#include "logdata/formats/ecu/CommsTempFiles.h"

#include <algorithm>
#include <cstring>

namespace quorcom {

namespace {

// Once a file exists, the buffer goes out whenever it holds more than this.
constexpr uint64_t FileFlushThreshold = 4095;
// Without a file, the buffer is spilled once it holds more than this.
constexpr uint64_t SpillThreshold = 1048574;

} // namespace

DiskBufferedChannel::DiskBufferedChannel() = default;

DiskBufferedChannel::~DiskBufferedChannel()
{
    try {
        finish();
    } catch (...) {
        // the file is deleted below in any case
    }
    m_file.reset();
    if (!m_path.empty())
        quor::deleteFile(m_path);
    m_path.clear();
}

void DiskBufferedChannel::append(const void* sample)
{
    if (m_file && m_buffered > FileFlushThreshold)
        writeBuffer();
    const uint8_t* bytes = static_cast<const uint8_t*>(sample);
    uint64_t left = m_sampleSize;
    while (left > 0) {
        const uint64_t offset = m_buffered % BlockBytes;
        const size_t block = static_cast<size_t>(m_buffered / BlockBytes);
        if (block >= m_blocks.size())
            m_blocks.push_back(std::make_unique<uint8_t[]>(BlockBytes));
        const uint64_t run = std::min<uint64_t>(left, BlockBytes - offset);
        std::memcpy(m_blocks[block].get() + offset, bytes, run);
        bytes += run;
        left -= run;
        m_buffered += run;
    }
    if (!m_file && m_buffered > SpillThreshold)
        spill();
}

void DiskBufferedChannel::spill()
{
    m_path = makeCommsTempFileName(L"DiskBufferedChannel");
    m_file = std::make_unique<quor::TFileStream>(m_path, quor::FileHandle::Create | quor::FileHandle::ShareAll);
    writeBuffer();
}

void DiskBufferedChannel::writeBuffer()
{
    uint64_t left = m_buffered;
    for (size_t block = 0; left > 0; ++block) {
        const uint64_t run = std::min<uint64_t>(left, BlockBytes);
        m_file->write(m_blocks[block].get(), run);
        m_bytesInFile += run;
        left -= run;
    }
    m_buffered = 0;
    // Keep one block for the next samples; free the rest.
    if (m_blocks.size() > 1)
        m_blocks.resize(1);
}

void DiskBufferedChannel::removeLast()
{
    if (m_buffered >= m_sampleSize && m_buffered > 0) {
        m_buffered -= m_sampleSize;
    } else if (m_file && m_bytesInFile >= m_sampleSize && m_sampleSize > 0) {
        m_file->seek(-static_cast<int64_t>(m_sampleSize), quor::SeekFromCurrent);
        m_bytesInFile -= m_sampleSize;
    }
}

void DiskBufferedChannel::finish()
{
    if (!m_file)
        return;
    if (m_buffered > 0)
        writeBuffer();
    // A removed sample may still lie beyond the end of the data; cut the file there.
    m_file->handle().setSize(m_bytesInFile);
    m_file->flush();
    m_file->close();
    m_file.reset();
}

} // namespace quorcom
