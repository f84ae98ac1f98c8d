#include "core/io/FileHandle.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/diag/Exception.h"
#include "core/io/Stream.h"
#include "core/text/CodePage.h"

namespace quor {

namespace {

// Largest transfer the kernel makes in one read or write call.
constexpr uint64_t MaxTransfer = 0x7ffff000;

// Mode bits decoded into the open call.
struct OpenRequest {
    int flags = 0;         // access and creation flags of open()
    bool truncate = false; // end the file at 0 once it is held
    bool exclusive = false;
    bool removeName = false;
    bool sequential = false;
};

OpenRequest decodeMode(uint32_t mode, bool reopen)
{
    OpenRequest request;
    if (mode & FileHandle::ReadMode)
        mode |= FileHandle::Read;
    const bool readAccess = mode & FileHandle::Read;
    const bool writeAccess = !readAccess || (mode & (FileHandle::Write | FileHandle::Create));
    request.flags = O_CLOEXEC | (readAccess && writeAccess ? O_RDWR : readAccess ? O_RDONLY : O_WRONLY);

    // Truncation waits until the lock is held, so a file that somebody else holds exclusively is never emptied.
    if (!reopen) {
        if (mode & FileHandle::Create) {
            request.flags |= O_CREAT;
            request.truncate = true;
        } else if (!readAccess) {
            request.truncate = true;
        } else if (mode & FileHandle::Write) {
            request.flags |= O_CREAT;
        }
        request.removeName = mode & FileHandle::DeleteOnClose;
    }
    request.exclusive = !(mode & (FileHandle::ShareAll | FileHandle::DenyWrite));
    request.sequential = mode & FileHandle::Sequential;
    return request;
}

int closeKeepingErrno(int fd)
{
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
}

// Opens the file as the request says; the descriptor, or -1 with errno set.
int openDescriptor(const std::string& path, const OpenRequest& request)
{
    int fd;
    do {
        fd = ::open(path.c_str(), request.flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;

    struct stat info;
    if (::fstat(fd, &info) != 0)
        return closeKeepingErrno(fd);
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }

    int locked;
    do {
        locked = ::flock(fd, (request.exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        errno = EBUSY;
        return -1;
    }
    // Other lock failures (a file system without locks) leave the file unlocked: sharing is best effort there.

    if (request.truncate && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0)
        return closeKeepingErrno(fd);
    if (request.removeName && ::unlink(path.c_str()) != 0)
        return closeKeepingErrno(fd);
    // Random access keeps the kernel's adaptive read-ahead: POSIX_FADV_RANDOM would switch read-ahead off, and the
    // block-by-block reads of logs depend on it.
    if (request.sequential)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

// The path of the file open on fd, or false when the system gives none.
bool pathOfDescriptor(int fd, std::string& path)
{
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string buffer(PATH_MAX, '\0');
    const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size())
        return false;
    buffer.resize(static_cast<size_t>(length));
    struct stat info;
    // A file whose name was removed has no usable name ("<path> (deleted)"): an empty name makes the open fail.
    if (::fstat(fd, &info) == 0 && info.st_nlink == 0)
        buffer.clear();
    path = std::move(buffer);
    return true;
}

String narrowToDisplay(const std::string& utf8)
{
    return String(wxString::FromUTF8(utf8.data(), utf8.size()));
}

int toWhence(int origin)
{
    switch (origin) {
    case 0:
        return SEEK_SET;
    case 1:
        return SEEK_CUR;
    case 2:
        return SEEK_END;
    default:
        return -1;
    }
}

[[noreturn]] void throwReadError(int error)
{
    throw EReadError(String(L"Failed to read from stream: ") + systemErrorText(static_cast<uint32_t>(error)), error);
}

[[noreturn]] void throwWriteError(int error)
{
    throw EWriteError(String(L"Failed to write to stream: ") + systemErrorText(static_cast<uint32_t>(error)), error);
}

} // namespace

FileHandle::FileHandle(const String& path, uint32_t mode)
{
    openFile(toUtf8(path), path, mode, false);
}

FileHandle::FileHandle(const FileHandle& other)
{
    if (!other.isOpen())
        return;
    if (!other.m_wideName.empty()) {
        openFile(toUtf8(other.m_wideName), other.m_wideName, other.m_mode, true);
        m_wideName = other.m_wideName;
    } else if (!other.m_narrowName.empty()) {
        openFile(other.m_narrowName, narrowToDisplay(other.m_narrowName), other.m_mode, true);
        m_narrowName = other.m_narrowName;
    } else {
        std::string path;
        if (!pathOfDescriptor(other.m_handle, path))
            return;
        openFile(path, narrowToDisplay(path), other.m_mode, true);
    }
}

FileHandle::~FileHandle()
{
    if (m_owns)
        closeHandle();
}

void FileHandle::openFile(const std::string& utf8Path, const String& displayPath, uint32_t mode, bool reopen)
{
    int fd = -1;
    int error = ENOENT; // an empty name names no file
    if (!utf8Path.empty()) {
        fd = openDescriptor(utf8Path, decodeMode(mode, reopen));
        error = errno;
    }
    if (fd < 0) {
        throw WinApiException(translate(L"Failed to open file '%0'").arg(displayPath).str(),
                              static_cast<uint32_t>(error));
    }
    m_handle = fd;
    m_owns = true;
    m_mode = mode;
}

void FileHandle::open(const String& path, uint32_t mode)
{
    close();
    openFile(toUtf8(path), path, mode, false);
    m_wideName = path;
}

void FileHandle::openNarrow(const std::string& narrowPath, uint32_t mode)
{
    close();
    openFile(narrowPath, narrowToDisplay(narrowPath), mode, false);
    m_narrowName = narrowPath;
}

bool FileHandle::tryOpen(const String& path, uint32_t mode)
{
    try {
        open(path, mode);
        return true;
    } catch (...) {
        return false;
    }
}

void FileHandle::close()
{
    m_narrowName.clear();
    m_wideName.clear();
    closeHandle();
}

void FileHandle::closeHandle()
{
    if (m_handle >= 0) {
        ::close(m_handle);
        m_handle = -1;
    }
    m_owns = false;
}

void FileHandle::read(void* buffer, uint64_t count)
{
    auto* out = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        const ssize_t n = ::read(m_handle, out, std::min(count, MaxTransfer));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwReadError(errno);
        }
        if (n == 0)
            throw EReadError(L"Failed to read from stream: End of stream", StreamErrorReadFault);
        out += n;
        count -= static_cast<uint64_t>(n);
    }
}

void FileHandle::write(const void* buffer, uint64_t count)
{
    const auto* in = static_cast<const uint8_t*>(buffer);
    while (count > 0) {
        const ssize_t n = ::write(m_handle, in, std::min(count, MaxTransfer));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwWriteError(errno);
        }
        if (n == 0)
            throw EWriteError(L"Failed to write to stream: Did not complete write.", StreamErrorWriteFault);
        in += n;
        count -= static_cast<uint64_t>(n);
    }
}

int64_t FileHandle::readSome(void* buffer, uint32_t count)
{
    ssize_t n;
    do {
        n = ::read(m_handle, buffer, std::min<uint64_t>(count, MaxTransfer));
    } while (n < 0 && errno == EINTR);
    return n;
}

int64_t FileHandle::writeSome(const void* buffer, uint32_t count)
{
    ssize_t n;
    do {
        n = ::write(m_handle, buffer, std::min<uint64_t>(count, MaxTransfer));
    } while (n < 0 && errno == EINTR);
    return n;
}

int64_t FileHandle::readSomeAt(uint64_t offset, void* buffer, uint32_t count)
{
    if (offset > static_cast<uint64_t>(INT64_MAX)) {
        errno = EINVAL;
        return -1;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(m_handle, out + done, std::min<uint64_t>(count - done, MaxTransfer),
                                  static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<uint64_t>(n);
    }
    return static_cast<int64_t>(done);
}

uint64_t FileHandle::size() const
{
    struct stat info;
    if (::fstat(m_handle, &info) != 0) {
        const int error = errno;
        throw EReadError(translate(L"Failed to get file size: ") + systemErrorText(static_cast<uint32_t>(error)),
                         error);
    }
    return static_cast<uint64_t>(info.st_size);
}

int64_t FileHandle::position() const
{
    const off_t pos = ::lseek(m_handle, 0, SEEK_CUR);
    return pos < 0 ? 0 : static_cast<int64_t>(pos);
}

bool FileHandle::seek(int64_t offset, int origin)
{
    const int whence = toWhence(origin);
    return whence >= 0 && ::lseek(m_handle, static_cast<off_t>(offset), whence) >= 0;
}

bool FileHandle::setSize(uint64_t length)
{
    if (length > static_cast<uint64_t>(INT64_MAX) || ::lseek(m_handle, static_cast<off_t>(length), SEEK_SET) < 0)
        return false;
    const bool ended = ::ftruncate(m_handle, static_cast<off_t>(length)) == 0;
    ::fsync(m_handle);
    return ended;
}

bool FileHandle::truncate()
{
    if (!isOpen() || ::lseek(m_handle, 0, SEEK_SET) < 0)
        return false;
    return ::ftruncate(m_handle, 0) == 0;
}

bool FileHandle::flush()
{
    return ::fsync(m_handle) == 0;
}

} // namespace quor
