#pragma once

#include <cstdint>
#include <string>

#include "core/text/String.h"

namespace quor {

// An open file of the operating system, opened with the system's open-mode bits. Reads and writes transfer exactly
// the bytes asked for or raise EReadError / EWriteError; a copy reopens the same file with its own file pointer.
//
// Sharing is emulated with advisory locks (flock): a handle opened without ShareAll or DenyWrite holds the file
// exclusively, every other handle holds it shared, so an exclusive open fails while anybody else has the file open
// through a FileHandle and vice versa. DeleteOnClose removes the file's name right after opening.
class FileHandle {
public:
    // Open-mode bits (ORed).
    enum : uint32_t {
        Read = 0x1,             // read access; without it the access is write-only
        Write = 0x2,            // adds write access; with Read the file is opened or created
        ShareAll = 0x4,         // others may read, write and delete the file meanwhile
        Create = 0x8,           // adds write access; the file is created or truncated
        ReadMode = 0x10,        // sets Read
        NoShareDelete = 0x20,   // with ShareAll: others may not delete
        Temporary = 0x40,       // temporary file
        DeleteOnClose = 0x80,   // the file goes away when the last handle closes
        DenyWrite = 0x100,      // others may read but not write
        Sequential = 0x08000000 // sequential-scan caching hint
    };

    FileHandle() = default;
    // Opens path (not stored); raises WinApiException "Failed to open file '%0'" with the error number.
    FileHandle(const String& path, uint32_t mode);
    // Opens the source's file again with the source's mode (by its stored name, else by the name of the open file).
    // A reopen never creates or truncates the file. The copy stays closed when the source is closed.
    FileHandle(const FileHandle& other);
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    // Closes whatever is open, opens path and stores it. On failure the handle stays closed and the error
    // propagates.
    void open(const String& path, uint32_t mode);
    // As open, with a narrow (UTF-8) path kept as the narrow name instead.
    void openNarrow(const std::string& narrowPath, uint32_t mode);
    // open, answering false instead of raising.
    bool tryOpen(const String& path, uint32_t mode);
    // Clears both names and closes the file when open.
    void close();
    bool isOpen() const { return m_handle >= 0; }

    // Exact transfers at the file pointer: EReadError code 30 "Failed to read from stream: End of stream" when the
    // file ends first, EWriteError code 29 when a write stops short; the error number otherwise.
    void read(void* buffer, uint64_t count);
    void write(const void* buffer, uint64_t count);
    // One read (write) call: the bytes transferred, or -1 on failure. Never raises.
    int64_t readSome(void* buffer, uint32_t count);
    int64_t writeSome(const void* buffer, uint32_t count);
    // Reads up to count bytes at offset without moving the file pointer: fewer only at the end of the file; -1 on
    // failure (errno set). Never raises.
    int64_t readSomeAt(uint64_t offset, void* buffer, uint32_t count);

    // File size; raises EReadError "Failed to get file size: ..." on failure.
    uint64_t size() const;
    // The file pointer; 0 when it cannot be read.
    int64_t position() const;
    // origin 0 from the start, 1 from the current position, 2 from the end.
    bool seek(int64_t offset, int origin);
    // Moves the file pointer to length, ends the file there and flushes it; answers whether ending succeeded.
    bool setSize(uint64_t length);
    // Ends the file at 0; false when closed.
    bool truncate();
    // Pushes the file's buffers to the disk.
    bool flush();

    uint32_t mode() const { return m_mode; }
    const String& wideName() const { return m_wideName; }
    const std::string& narrowName() const { return m_narrowName; }
    // The operating system's descriptor, -1 while closed.
    int nativeHandle() const { return m_handle; }

private:
    // Opens utf8Path with mode into m_handle; reopen keeps an existing file as it is. Raises on failure with
    // displayPath in the message.
    void openFile(const std::string& utf8Path, const String& displayPath, uint32_t mode, bool reopen);
    void closeHandle();

    int m_handle = -1;
    bool m_owns = false;
    uint32_t m_mode = 0;
    std::string m_narrowName;
    String m_wideName;
};

} // namespace quor
