#pragma once

#include <cstdint>

#include "core/text/String.h"

// What the file system tells about a path: existence and type, attributes, size, times and identity, and the two
// changes of that information (last-write time and read-only attribute).

namespace quor {

// File times are Windows file times: 100-nanosecond intervals since 1 January 1601, UTC.
using FileTime = uint64_t;

// Windows file attribute bits as this system reports them for POSIX files.
namespace FileAttributes {
inline constexpr uint32_t ReadOnly = 0x1; // the owner has no write permission
inline constexpr uint32_t Hidden = 0x2;   // the name begins with a dot
inline constexpr uint32_t Directory = 0x10;
inline constexpr uint32_t Normal = 0x80; // none of the others
inline constexpr uint32_t Invalid = 0xFFFFFFFF;
} // namespace FileAttributes

// What getFileInfo() reports about a file or folder.
struct FileInfo {
    uint32_t attributes = 0;
    uint64_t size = 0;
    FileTime creationTime = 0;
    FileTime lastWriteTime = 0;
    FileTime lastAccessTime = 0;
};

// ---- existence, type and identity ----

// The path's root is an existing folder.
bool rootExists(const String& path);
// The file's attributes, size and times after removing one trailing separator; false when nothing is found.
bool getFileInfo(const String& path, FileInfo& info);
bool pathExists(const String& path);
// An existing folder. A failing status query of a root path throws std::filesystem::filesystem_error.
bool folderExists(const String& path);
// The file-system status type; a missing path is false, other status errors throw
// std::filesystem::filesystem_error.
bool isDirectory(const String& path);
bool isRegularFile(const String& path);
// An existing regular file with the read-only attribute.
bool isReadOnlyFile(const String& path);
// Both paths exist and name the same file (same device and inode); false when either cannot be read.
bool isSameFile(const String& a, const String& b);
// The same file or folder; throws std::filesystem::filesystem_error when neither exists.
bool isEquivalent(const String& a, const String& b);
// path or one of its ancestors is equivalent to folder.
bool isInsideFolder(const String& folder, const String& path);
// The path itself when it names an existing folder, else its parent. Status errors other than a missing path throw
// std::filesystem::filesystem_error.
String getFolderOf(const String& path);

// ---- sizes and times ----

// 0 when the path is not found.
uint64_t getFileSize(const String& path);
// Throws quor::Exception "Cannot read file time of '%1'." when the path is not found.
FileTime getFileModifiedTime(const String& path);
// 0 when the path is not found.
FileTime getFileModifiedTimeOrZero(const String& path);
// The current UTC time.
FileTime nowFileTime();
// nowFileTime() - getFileModifiedTime(path), 0 when the file time lies in the future.
uint64_t getFileAge(const String& path);
// getFileAge(path) in whole days.
uint64_t getFileAgeDays(const String& path);
uint64_t fileTimeToDays(uint64_t ticks);
uint64_t fileTimeToHours(uint64_t ticks);
uint64_t makeUInt64(uint32_t high, uint32_t low);
// The file time of a POSIX time (seconds and nanoseconds since 1970).
FileTime fileTimeFromUnix(int64_t seconds, int64_t nanoseconds);
// Sets the last-write time of an existing file to now; failures are ignored.
void touchFile(const String& path);
// Sets or clears the read-only attribute (all write permissions off; owner write on), keeping the other bits.
bool setReadOnly(const String& path, bool readOnly);

} // namespace quor
