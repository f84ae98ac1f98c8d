#include "core/io/FileInfo.h"

#include "core/diag/Exception.h"
#include "core/io/PathText.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

namespace fs = std::filesystem;

namespace quor {

namespace {

// File times count from 1601; POSIX times from 1970.
constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;
constexpr uint64_t kFileTimeTicksPerDay = 864000000000ULL;
constexpr uint64_t kFileTimeTicksPerHour = 36000000000ULL;

fs::path fsPath(const String& path)
{
    return fs::path(toOsPath(path));
}

std::error_code errnoCode(int error)
{
    return std::error_code(error, std::generic_category());
}

FileTime fileTimeOf(const struct statx_timestamp& t)
{
    return fileTimeFromUnix(t.tv_sec, t.tv_nsec);
}

// statx of the path, following links; a dangling link is described by the link itself.
bool statPath(const std::string& path, struct statx& st)
{
    const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    if (statx(AT_FDCWD, path.c_str(), 0, mask, &st) == 0)
        return true;
    return errno == ENOENT && statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, mask, &st) == 0;
}

uint32_t attributesOf(const struct statx& st, const String& name)
{
    uint32_t attributes = 0;
    if (S_ISDIR(st.stx_mode))
        attributes |= FileAttributes::Directory;
    if (!(st.stx_mode & S_IWUSR))
        attributes |= FileAttributes::ReadOnly;
    if (name.length() > 1 && name[0] == L'.' && name != wxS(".."))
        attributes |= FileAttributes::Hidden;
    if (attributes == 0)
        attributes = FileAttributes::Normal;
    return attributes;
}

// The file-system status of a path; a missing path is not_found, any other failure throws with the operation name.
fs::file_status statusOrThrow(const char* operation, const String& path)
{
    std::error_code ec;
    const fs::path p = fsPath(path);
    fs::file_status status = fs::status(p, ec);
    if (status.type() == fs::file_type::none)
        throw fs::filesystem_error(operation, p, ec);
    return status;
}

} // namespace

// ---- existence, type and identity ----

bool rootExists(const String& path)
{
    const String root = getRootPath(path);
    if (root.empty())
        return false;
    std::error_code ec;
    return fs::is_directory(fsPath(root), ec);
}

bool getFileInfo(const String& path, FileInfo& info)
{
    String p = path;
    if (!p.empty() && isPathSeparator(p.Last()))
        p.RemoveLast();
    if (p.empty())
        return false;
    struct statx st;
    if (!statPath(toOsPath(p), st))
        return false;
    info.attributes = attributesOf(st, getFileName(p));
    info.size = S_ISDIR(st.stx_mode) ? 0 : st.stx_size;
    info.creationTime = fileTimeOf((st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_ctime);
    info.lastWriteTime = fileTimeOf(st.stx_mtime);
    info.lastAccessTime = fileTimeOf(st.stx_atime);
    return true;
}

bool pathExists(const String& path)
{
    FileInfo info;
    if (getFileInfo(path, info))
        return true;
    if (!isRootPath(path))
        return false;
    std::error_code ec;
    return fs::exists(fsPath(path), ec);
}

bool folderExists(const String& path)
{
    FileInfo info;
    if (getFileInfo(path, info))
        return (info.attributes & FileAttributes::Directory) != 0;
    if (!isRootPath(path))
        return false;
    return fs::exists(statusOrThrow("exists", path));
}

bool isDirectory(const String& path)
{
    return statusOrThrow("is_directory", path).type() == fs::file_type::directory;
}

bool isRegularFile(const String& path)
{
    return statusOrThrow("is_regular_file", path).type() == fs::file_type::regular;
}

bool isReadOnlyFile(const String& path)
{
    struct stat st;
    return ::stat(toOsPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR);
}

bool isSameFile(const String& a, const String& b)
{
    struct stat sa, sb;
    if (::stat(toOsPath(a).c_str(), &sa) != 0 || ::stat(toOsPath(b).c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool isEquivalent(const String& a, const String& b)
{
    // Missing (or not reachable through a non-folder) is no error unless both are missing; any other failure is.
    auto query = [](const String& path, struct stat& st) -> int {
        if (::stat(toOsPath(path).c_str(), &st) == 0)
            return 0;
        return errno;
    };
    struct stat sa, sb;
    const int ea = query(a, sa);
    const int eb = query(b, sb);
    const bool missingA = ea == ENOENT || ea == ENOTDIR;
    const bool missingB = eb == ENOENT || eb == ENOTDIR;
    if ((ea && !missingA) || (eb && !missingB) || (missingA && missingB)) {
        const int error = (ea && !missingA) ? ea : (eb && !missingB) ? eb : ENOENT;
        throw fs::filesystem_error("equivalent", fsPath(a), fsPath(b), errnoCode(error));
    }
    if (missingA || missingB)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool isInsideFolder(const String& folder, const String& path)
{
    String current = path;
    for (;;) {
        if (isEquivalent(folder, current))
            return true;
        String parent = getParentPath(current);
        if (parent == current)
            return false;
        current = std::move(parent);
    }
}

String getFolderOf(const String& path)
{
    return isDirectory(path) ? path : getParentPath(path);
}

// ---- sizes and times ----

uint64_t getFileSize(const String& path)
{
    FileInfo info;
    return getFileInfo(path, info) ? info.size : 0;
}

FileTime getFileModifiedTime(const String& path)
{
    FileInfo info;
    if (!getFileInfo(path, info))
        throw Exception(translate(L"Cannot read file time of '%1'.").arg(path).str());
    return info.lastWriteTime;
}

FileTime getFileModifiedTimeOrZero(const String& path)
{
    FileInfo info;
    return getFileInfo(path, info) ? info.lastWriteTime : 0;
}

FileTime nowFileTime()
{
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return fileTimeFromUnix(now.tv_sec, now.tv_nsec);
}

uint64_t getFileAge(const String& path)
{
    const FileTime now = nowFileTime();
    const FileTime modified = getFileModifiedTime(path);
    return modified > now ? 0 : now - modified;
}

uint64_t getFileAgeDays(const String& path)
{
    return getFileAge(path) / kFileTimeTicksPerDay;
}

uint64_t fileTimeToDays(uint64_t ticks)
{
    return ticks / kFileTimeTicksPerDay;
}

uint64_t fileTimeToHours(uint64_t ticks)
{
    return ticks / kFileTimeTicksPerHour;
}

uint64_t makeUInt64(uint32_t high, uint32_t low)
{
    return (uint64_t(high) << 32) | low;
}

FileTime fileTimeFromUnix(int64_t seconds, int64_t nanoseconds)
{
    const int64_t ticks = seconds * 10000000 + nanoseconds / 100;
    return static_cast<FileTime>(static_cast<int64_t>(kUnixEpochAsFileTime) + ticks);
}

void touchFile(const String& path)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    ::utimensat(AT_FDCWD, toOsPath(path).c_str(), times, 0);
}

bool setReadOnly(const String& path, bool readOnly)
{
    const std::string p = toOsPath(path);
    struct stat st;
    if (::stat(p.c_str(), &st) != 0)
        return false;
    const mode_t mode = readOnly ? (st.st_mode & ~mode_t(0222)) : (st.st_mode | S_IWUSR);
    return ::chmod(p.c_str(), mode & 07777) == 0;
}

} // namespace quor
