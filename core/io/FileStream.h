#pragma once

#include <cstdint>
#include <memory>

#include "core/io/FileHandle.h"
#include "core/io/Stream.h"

namespace quor {

// A TStream over a file on disk, through one FileHandle. Clones reopen the file with their own file pointer.
class TFileStream : public TStream {
public:
    TFileStream() = default;
    // Opens path with the FileHandle open-mode bits; raises WinApiException "Failed to open file '%0'".
    TFileStream(const String& path, uint32_t mode) : m_handle(path, mode) {}

    bool seek(int64_t offset, int origin) override { return m_handle.seek(offset, origin); }
    void read(void* buffer, uint64_t count) override { m_handle.read(buffer, count); }
    void write(const void* buffer, uint64_t count) override { m_handle.write(buffer, count); }
    int64_t size() const override { return static_cast<int64_t>(m_handle.size()); }
    int64_t position() const override { return m_handle.position(); }
    void flush() override { m_handle.flush(); }
    bool isOpen() const override { return m_handle.isOpen(); }
    void close() override { m_handle.close(); }
    std::unique_ptr<TStream> clone() const override;

    FileHandle& handle() { return m_handle; }
    const FileHandle& handle() const { return m_handle; }

protected:
    TFileStream(const TFileStream& other) = default;

private:
    FileHandle m_handle;
};

// A file stream on a temporary file that is deleted when the stream goes away: created with Read, ShareAll, Create,
// NoShareDelete, Temporary and DeleteOnClose (0xED), so the file disappears even when the program dies.
class TempFileStream : public TFileStream {
public:
    explicit TempFileStream(const String& path);
    // Deletes the file at the path when it is still this stream's file, then closes.
    ~TempFileStream() override;

    // Raises quor::Exception "Can't clone a temporary file stream".
    std::unique_ptr<TStream> clone() const override;

    const String& path() const { return m_path; }

private:
    String m_path;
};

} // namespace quor
