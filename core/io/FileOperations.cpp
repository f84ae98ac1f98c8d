#include "core/io/FileOperations.h"

#include "core/io/FileInfo.h"
#include "core/io/FileStream.h"
#include "core/io/PathText.h"
#include "core/text/TextHelpers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace quor {

namespace {

// The process's file-creation mask, read without changing it.
mode_t currentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    return 022;
}

bool writeAll(int fd, const char* data, size_t count)
{
    while (count > 0) {
        const ssize_t n = ::write(fd, data, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

bool copyContent(int from, int to)
{
    // copy_file_range lets the kernel (or the file system) do the work; plain reads and writes where it cannot.
    for (;;) {
        const ssize_t n = copy_file_range(from, nullptr, to, nullptr, size_t(1) << 30, 0);
        if (n == 0)
            return true;
        if (n > 0)
            continue;
        if (errno == EINTR)
            continue;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF)
            break;
        return false;
    }
    std::vector<char> buffer(size_t(1) << 16);
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (!writeAll(to, buffer.data(), static_cast<size_t>(n)))
            return false;
    }
}

// Copies an open source file into a new or truncated target: content, permissions, last-write time; the target is
// flushed to the disk when durable is set. A failure removes the target.
bool copyOpenFile(int from, const struct stat& st, const std::string& to, int openFlags, bool durable)
{
    const int target = ::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | openFlags, st.st_mode & 07777);
    if (target < 0)
        return false;
    bool ok = copyContent(from, target);
    if (ok) {
        ::fchmod(target, st.st_mode & 07777);
        const struct timespec times[2] = {{0, UTIME_NOW}, st.st_mtim};
        ::futimens(target, times);
        if (durable && ::fsync(target) != 0)
            ok = false;
    }
    if (::close(target) != 0)
        ok = false;
    if (!ok) {
        const int error = errno;
        ::unlink(to.c_str());
        errno = error;
    }
    return ok;
}

void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::string osParent(const String& path)
{
    const String parent = getParentPath(path);
    return parent.empty() ? std::string(".") : toOsPath(parent);
}

// Gives the moved file the permissions a new file created in its folder would get (execute bits are kept where the
// mask allows them), and the folder's group when the folder passes its group on.
void inheritPermissions(const String& path)
{
    const std::string target = toOsPath(path);
    struct stat st;
    if (::stat(target.c_str(), &st) != 0)
        return;
    const mode_t base = S_ISDIR(st.st_mode) ? 0777 : (0666 | (st.st_mode & 0111));
    ::chmod(target.c_str(), base & ~currentUmask());
    struct stat folder;
    if (::stat(osParent(path).c_str(), &folder) == 0 && (folder.st_mode & S_ISGID)) {
        if (::chown(target.c_str(), static_cast<uid_t>(-1), folder.st_gid) != 0) {
            // Without the right to change the group the file keeps its own.
        }
    }
}

// Splits every extension off a path: (base with its folder, extensions from the first one on).
std::pair<String, String> splitExtensions(const String& path)
{
    String base = path;
    String tail;
    for (;;) {
        const String extension = getFileExtension(base);
        if (extension.empty())
            break;
        tail = extension + tail;
        base.Truncate(base.length() - extension.length());
    }
    return {base, tail};
}

bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Decimal value of a run of digits; false when it does not fit comfortably in 64 bits.
bool parseDigits(const String& digits, uint64_t& value)
{
    if (digits.length() > 18)
        return false;
    value = 0;
    for (wchar_t c : digits.ToStdWstring())
        value = value * 10 + static_cast<uint64_t>(c - L'0');
    return true;
}

} // namespace

bool createDirectories(const String& path)
{
    if (path.empty())
        return false;
    std::error_code ec;
    const std::filesystem::path p(toOsPath(path));
    std::filesystem::create_directories(p, ec);
    return std::filesystem::is_directory(p, ec);
}

bool deleteFile(const String& path)
{
    return ::unlink(toOsPath(path).c_str()) == 0;
}

bool copyFile(const String& from, const String& to, bool overwrite)
{
    const int source = ::open(toOsPath(from).c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(source, &st) == 0 && !S_ISDIR(st.st_mode);
    if (ok) {
        // Truncating the target would destroy the source when both name the same file.
        struct stat target;
        if (::stat(toOsPath(to).c_str(), &target) == 0 && target.st_dev == st.st_dev && target.st_ino == st.st_ino)
            ok = false;
    }
    if (ok)
        ok = copyOpenFile(source, st, toOsPath(to), overwrite ? O_TRUNC : O_EXCL, false);
    ::close(source);
    return ok;
}

bool moveFile(const String& from, const String& to, unsigned flags)
{
    const std::string source = toOsPath(from);
    const std::string target = toOsPath(to);
    bool moved = false;
    if (::rename(source.c_str(), target.c_str()) == 0) {
        syncFolder(osParent(to));
        if (osParent(from) != osParent(to))
            syncFolder(osParent(from));
        moved = true;
    } else if (errno == EXDEV) {
        // Across file systems: copy next to the target, put it on the disk, rename it over the target, then remove
        // the source. The target is either the old file or the complete new one at every moment.
        const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            std::string temp = osParent(to) + "/.moveXXXXXX";
            const int tempFd = ::mkstemp(temp.data());
            if (tempFd >= 0) {
                ::close(tempFd);
                if (copyOpenFile(fd, st, temp, O_TRUNC, true) && ::rename(temp.c_str(), target.c_str()) == 0) {
                    // The move counts as done once the target is complete, even when the source cannot go.
                    syncFolder(osParent(to));
                    moved = true;
                    if (::unlink(source.c_str()) == 0)
                        syncFolder(osParent(from));
                } else {
                    ::unlink(temp.c_str());
                }
            }
        }
        ::close(fd);
    }
    if (moved && (flags & MoveFileInheritPermissions))
        inheritPermissions(to);
    return moved;
}

std::string readWholeFile(const String& path)
{
    std::ifstream stream(toOsPath(path), std::ios::binary);
    if (!stream)
        return std::string();
    std::string content((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // Text mode: a carriage return before a line feed is dropped.
    std::string text;
    text.reserve(content.size());
    for (size_t i = 0; i < content.size(); ++i) {
        if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
            continue;
        text += content[i];
    }
    return text;
}

void readFileBytes(const String& path, std::vector<uint8_t>& bytes)
{
    TFileStream stream(path, FileHandle::ReadMode | FileHandle::ShareAll | FileHandle::Read);
    const int64_t size = stream.size();
    bytes.resize(static_cast<size_t>(size));
    if (size > 0)
        stream.read(bytes.data(), static_cast<uint64_t>(size));
}

bool filesHaveSameContent(const String& a, const String& b)
{
    // A file has its own content; opening it twice without sharing would fail instead.
    if (isSameFile(a, b))
        return true;
    TFileStream first(a, FileHandle::Read);
    TFileStream second(b, FileHandle::Read);
    const int64_t size = first.size();
    if (size != second.size())
        return false;
    constexpr int64_t kBlockSize = 512;
    uint8_t blockA[kBlockSize];
    uint8_t blockB[kBlockSize];
    for (int64_t done = 0; done < size; done += kBlockSize) {
        const uint64_t count = static_cast<uint64_t>(std::min(kBlockSize, size - done));
        first.read(blockA, count);
        second.read(blockB, count);
        if (std::memcmp(blockA, blockB, count) != 0)
            return false;
    }
    return true;
}

bool writeFileBytes(const String& path, const void* bytes, size_t count)
{
    const int fd = ::open(toOsPath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, static_cast<const char*>(bytes), count);
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

bool writeFileText(const String& path, const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return writeFileBytes(path, out.data(), out.size());
}

String makeNumberedName(const String& path)
{
    auto [base, tail] = splitExtensions(path);
    size_t digitsStart = base.length();
    while (digitsStart > 0 && isDigit(base[digitsStart - 1]))
        --digitsStart;
    uint64_t counter = 0;
    uint64_t value = 0;
    if (digitsStart > 0 && digitsStart < base.length() && parseDigits(base.mid(digitsStart), value)) {
        base.Truncate(digitsStart);
        counter = value + 1;
    }
    for (;;) {
        String number = numberToString(static_cast<unsigned long long>(counter), 10);
        if (number.length() < 3)
            number.pad(3, L'0');
        const String candidate = base + number + tail;
        ++counter;
        if (!pathExists(candidate))
            return candidate;
    }
}

String makeCopyName(const String& path)
{
    auto [base, tail] = splitExtensions(path);
    uint64_t counter = 1;
    if (!base.empty() && base.Last() == L')') {
        size_t digitsStart = base.length() - 1;
        while (digitsStart > 0 && isDigit(base[digitsStart - 1]))
            --digitsStart;
        uint64_t value = 0;
        if (digitsStart > 0 && base[digitsStart - 1] == L'(' &&
            parseDigits(base.substring(digitsStart, base.length() - 1 - digitsStart), value)) {
            base.Truncate(digitsStart - 1);
            trimLeft(base);
            trimRight(base);
            counter = value + 1;
        }
    }
    for (;;) {
        const String candidate =
            base + L" (" + numberToString(static_cast<unsigned long long>(counter), 10) + L")" + tail;
        ++counter;
        if (!pathExists(candidate))
            return candidate;
    }
}

} // namespace quor
