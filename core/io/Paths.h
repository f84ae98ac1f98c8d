#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/text/String.h"

// Paths, file information and folder scans: free functions every subsystem uses for paths and files.
//
// Paths are POSIX paths held as quor::String and handed to the operating system in UTF-8. The native separator is
// '/'; paths written on Windows may arrive with backslashes, so the path decomposition below accepts '\' as a
// separator too (as Windows accepts '/'), and normalisePath()/toBackslashes() bring a path to the native form.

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

// Optional callbacks of the folder scans: a function and the user data it is called with. An unset callback is not
// called.
struct ScanErrorCallback {
    void (*function)(void* userData, const String& message) = nullptr;
    void* userData = nullptr;
};
struct ScanProgressCallback {
    void (*function)(void* userData) = nullptr;
    void* userData = nullptr;
};

// ---- text of paths for the operating system ----

// The path in UTF-8 for the operating system. Characters that stand for bytes of a name that was not valid UTF-8
// (see fromOsPath) become those bytes again, so every name read from a folder can be opened.
std::string toOsPath(const wxString& path);
// A name or path from the operating system; bytes that are not valid UTF-8 are kept as private-use characters.
String fromOsPath(const char* path);
String fromOsPath(const char* path, size_t length);

// ---- path decomposition ----

// True for '/' and '\'.
bool isPathSeparator(wchar_t character);

// b appended to a: b when b is absolute; otherwise a, then '/' when a is not empty and does not end in a
// separator, then b.
String joinPath(const String& a, const String& b);
// The last element; empty when the path ends with a separator.
String getFileName(const String& path);
String getFileName(const wchar_t* path);
// The path without its last element and the separators before it; the root is kept.
String getParentPath(const String& path);
// The last element without its extension.
String getFileStem(const String& path);
// The extension of the last element including its dot: from the last dot on; "." and ".." and names whose only
// dot is the first character have none.
String getFileExtension(const String& path);
String getFileExtensionNoDot(const String& path);
String getFileExtensionLower(const String& path);
// getFileExtensionLower(path) equals the lower-cased extension (given without its dot).
bool hasFileExtension(const String& path, const String& extension);
// The last element with every extension removed (a.tar.gz gives a).
String getBareName(const String& path);
// joinPath(parent, stem).
String getPathWithoutExtension(const String& path);
// The path itself when it names an existing folder, else its parent. Status errors other than a missing path throw
// std::filesystem::filesystem_error.
String getFolderOf(const String& path);
// The full path relative to the current folder, with "." and ".." resolved and backslashes made native. Throws
// std::filesystem::filesystem_error ("absolute") when the current folder cannot be read.
String getAbsolutePath(const String& path);
// For an absolute path, its leading separators ("/"); empty for a relative path.
String getRootPath(const String& path);
// Every backslash turned into the native separator '/': paths written on Windows become usable here.
String toBackslashes(const String& path);
// Begins with "file://", or with "file:/" in any letter case.
bool isFileUrl(const String& text);
// The path of a file URL (percent escapes decoded, "localhost" host accepted); empty when it is not one.
String pathFromUrl(const String& url);
// Trimmed, a file URL converted to its path, then toBackslashes().
String normalisePath(const String& text);

// ---- path tests ----

// Begins with a separator.
bool isAbsolutePath(const String& path);
// Absolute and made only of its root ("/", "//").
bool isRootPath(const String& path);
// Begins with "\\" or "//".
bool startsWithDoubleSeparator(const String& path);
// Begins with two separators and, after the leading run of separators and question marks, has no further
// separator ("//server" yes, "//server/share" no).
bool isUncServerPath(const String& path);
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
// The text begins with the prefix (case-sensitive).
bool startsWithText(const String& text, const String& prefix);

// ---- file information and times ----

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

// ---- folders, files and names ----

// Creates the folder and every missing parent; true when the folder exists afterwards. Never throws.
bool createDirectories(const String& path);
bool deleteFile(const String& path);
// Copies content, permissions and last-write time; fails when to exists and overwrite is false, and when both name
// the same file. A failed copy leaves no partial target behind.
bool copyFile(const String& from, const String& to, bool overwrite);
// Bit 0 of moveFile's flags: the moved file takes the permissions a new file in its folder would get.
inline constexpr unsigned MoveFileInheritPermissions = 0x1;
// Moves the file, replacing an existing target, copying across file systems, and returns once the move is on the
// disk.
bool moveFile(const String& from, const String& to, unsigned flags = 0);
// The whole content; line ends "\r\n" read as "\n" (text mode). Empty when the file cannot be read.
std::string readWholeFile(const String& path);
// The whole content through a file stream (shared read); open failures throw as the file streams do.
void readFileBytes(const String& path, std::vector<uint8_t>& bytes);
// Creates or truncates the file and writes the bytes; true when every byte was written.
bool writeFileBytes(const String& path, const void* bytes, size_t count);
// The same with every "\n" written as "\r\n".
bool writeFileText(const String& path, const std::string& text);
// Equal sizes and equal bytes; open failures throw as the file streams do.
bool filesHaveSameContent(const String& a, const String& b);
// A name that does not exist yet: log.txt gives log000.txt, then log001.txt; run7.csv gives run008.csv.
String makeNumberedName(const String& path);
// A name that does not exist yet: report.txt gives "report (1).txt"; "report (3).txt" gives "report (4).txt".
String makeCopyName(const String& path);

// ---- folder scans ----

// Appends to files the full paths of the files below folder whose names match one of the ';'-separated wildcard
// patterns ('?' one character, '*' any run, case-insensitive), files of a folder before those of its sub-folders.
// Clearing keepGoing (from any thread or a callback) stops the scan with false. A missing folder gives false; other
// scan errors are reported through onError and the scan goes on. On false, files is unchanged.
bool findFiles(const String& folder, const String& patterns, std::vector<String>& files, bool recurse,
               const std::atomic<bool>& keepGoing, ScanErrorCallback onError = {},
               ScanProgressCallback onProgress = {});
// The same without recursion and without callbacks.
bool findFiles(const String& folder, const String& patterns, std::vector<String>& files);
// Appends the full paths of the sub-folders of folder whose names match pattern ("*.*" matches every name).
bool findSubFolders(const String& folder, const String& pattern, std::vector<String>& folders,
                    const std::atomic<bool>& keepGoing, ScanErrorCallback onError = {},
                    ScanProgressCallback onProgress = {});

// The wildcard rule of the scans: '?' any one character, '*' any run including none, other characters equal after
// upper-casing; the whole name must match.
bool wildcardMatchNoCase(const String& pattern, const String& name);

} // namespace quor

// Deletes the files of folder matching pattern whose last write is more than 60 days ago, logging what it does.
// Throws the exception of quor::getFileModifiedTime() when a listed file vanishes meanwhile.
void DeleteFilesOlderThanDays(const quor::String& folder, const quor::String& pattern);
