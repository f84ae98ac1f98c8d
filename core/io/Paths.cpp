#include "core/io/Paths.h"

#include "core/diag/Exception.h"
#include "core/diag/Logger.h"
#include "core/io/FileStream.h"
#include "core/text/TextHelpers.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <wx/strconv.h>

namespace fs = std::filesystem;

namespace quor {

namespace {

// File times count from 1601; POSIX times from 1970.
constexpr uint64_t UnixEpochAsFileTime = 116444736000000000ULL;
constexpr uint64_t FileTimeTicksPerDay = 864000000000ULL;
constexpr uint64_t FileTimeTicksPerHour = 36000000000ULL;

const wxMBConvUTF8& osPathConversion()
{
    // Bytes that are not valid UTF-8 map to private-use characters and back, so no name is lost on the way.
    static const wxMBConvUTF8 conversion(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    return conversion;
}

size_t rootLength(const String& path)
{
    size_t n = 0;
    while (n < path.length() && isPathSeparator(path[n]))
        ++n;
    return n;
}

bool endsWithSeparator(const String& path)
{
    return !path.empty() && isPathSeparator(path.Last());
}

// Position after the last separator (0 when there is none).
size_t fileNameStart(const String& path)
{
    for (size_t i = path.length(); i > 0; --i) {
        if (isPathSeparator(path[i - 1]))
            return i;
    }
    return 0;
}

// Position of the extension's dot in name, or npos.
size_t extensionDot(const String& name)
{
    if (name == wxS(".") || name == wxS(".."))
        return String::npos;
    const size_t dot = name.rfind(L'.');
    if (dot == String::npos || dot == 0)
        return String::npos;
    return dot;
}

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
bool statPath(const std::string& path, struct statx& st, int& error)
{
    const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    if (statx(AT_FDCWD, path.c_str(), 0, mask, &st) == 0)
        return true;
    error = errno;
    if (error == ENOENT && statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, mask, &st) == 0)
        return true;
    return false;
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

// ---- folder scans ----

struct ScanContext {
    const std::atomic<bool>& keepGoing;
    ScanErrorCallback onError;
    ScanProgressCallback onProgress;

    bool progress() const
    {
        if (onProgress.function)
            onProgress.function(onProgress.userData);
        return keepGoing.load();
    }
    void report(const String& message) const
    {
        if (onError.function)
            onError.function(onError.userData, message);
    }
};

enum class ScanError { None, FolderNotFound, Other };

ScanError classifyScanError(int error)
{
    return (error == ENOENT || error == ENOTDIR) ? ScanError::FolderNotFound : ScanError::Other;
}

// Reports a scan error; answers the folder's result.
bool reportScanError(const ScanContext& context, const String& folder, int error)
{
    if (classifyScanError(error) == ScanError::FolderNotFound) {
        context.report(translate(L"Folder not found \"%1\".\n").arg(folder).str());
        return false;
    }
    context.report(translate(L"An error occurred whilst attempting to scan \"%1\".\nWin32 error (%2): %3")
                       .arg(folder)
                       .arg(error)
                       .arg(systemErrorText(static_cast<uint32_t>(error)))
                       .str());
    return true;
}

// The operating system's wildcard rule of a folder listing: "*.*" stands for every name.
bool osWildcardMatch(const String& pattern, const String& name)
{
    if (pattern == wxS("*.*"))
        return true;
    return wildcardMatchNoCase(pattern, name);
}

// Scans one folder (ending with '/'); appends the full paths of the files, or of the sub-folders when wantFolders,
// whose names match pattern (null: every name). Entries are taken in name order. opened tells whether the folder
// could be opened at all.
bool scanFolder(const String& folder, const String* pattern, std::vector<String>& out, bool wantFolders,
                const ScanContext& context, bool* opened = nullptr)
{
    if (opened)
        *opened = false;
    if (!context.keepGoing.load())
        return false;

    const std::string osFolder = toOsPath(folder);
    DIR* dir = ::opendir(osFolder.c_str());
    if (!dir)
        return reportScanError(context, folder, errno);
    if (opened)
        *opened = true;

    struct Entry {
        std::string name;
        unsigned char type;
    };
    std::vector<Entry> entries;
    int readError = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            readError = errno;
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        entries.push_back({entry->d_name, entry->d_type});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

    for (const Entry& entry : entries) {
        const String name = fromOsPath(entry.name.c_str(), entry.name.length());
        if (pattern && !osWildcardMatch(*pattern, name))
            continue;
        if (!context.progress())
            return false;
        bool isFolder;
        if (entry.type == DT_DIR) {
            isFolder = true;
        } else if (entry.type == DT_REG) {
            isFolder = false;
        } else {
            // Links and unknown types: the attributes of what the entry names; unreadable ones count as a folder.
            struct statx st;
            int error = 0;
            isFolder = statPath(osFolder + entry.name, st, error) ? S_ISDIR(st.stx_mode) : true;
        }
        if (isFolder == wantFolders)
            out.push_back(folder + name);
        if (!context.progress())
            return false;
    }

    if (readError != 0)
        return reportScanError(context, folder, readError);
    return true;
}

struct FolderId {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderId&) const = default;
};

bool completeFolder(String& folder)
{
    trimRight(folder);
    if (folder.empty())
        return false;
    if (folder.Last() != L'/')
        folder += L'/';
    return true;
}

bool listFilesRecursive(String folder, std::vector<String>& out, bool recurse, const ScanContext& context,
                        std::vector<FolderId>& path)
{
    if (!completeFolder(folder))
        return false;
    bool opened = false;
    if (!scanFolder(folder, nullptr, out, false, context, &opened))
        return false;
    // A folder that could not be opened has been reported once; listing its sub-folders would only fail again.
    if (!recurse || !opened)
        return true;

    std::vector<String> subFolders;
    if (!scanFolder(folder, nullptr, subFolders, true, context))
        return false;

    struct stat st;
    const bool known = ::stat(toOsPath(folder).c_str(), &st) == 0;
    if (known)
        path.push_back({st.st_dev, st.st_ino});
    for (const String& sub : subFolders) {
        if (!context.progress())
            return false;
        // A folder linked back to one of its own ancestors would make the scan endless: it is listed only once.
        struct stat subSt;
        if (::stat(toOsPath(sub).c_str(), &subSt) == 0 &&
            std::find(path.begin(), path.end(), FolderId{subSt.st_dev, subSt.st_ino}) != path.end())
            continue;
        if (!listFilesRecursive(sub, out, true, context, path))
            return false;
    }
    if (known)
        path.pop_back();
    return true;
}

} // namespace

// ---- text of paths for the operating system ----

std::string toOsPath(const wxString& path)
{
    if (path.empty())
        return std::string();
    const wxCharBuffer buffer = path.mb_str(osPathConversion());
    return std::string(buffer.data(), buffer.length());
}

String fromOsPath(const char* path)
{
    return path ? fromOsPath(path, std::strlen(path)) : String();
}

String fromOsPath(const char* path, size_t length)
{
    if (!path || length == 0)
        return String();
    return String(wxString(path, osPathConversion(), length));
}

// ---- path decomposition ----

bool isPathSeparator(wchar_t character)
{
    return character == L'/' || character == L'\\';
}

String joinPath(const String& a, const String& b)
{
    if (isAbsolutePath(b) || a.empty())
        return b;
    String result = a;
    if (!endsWithSeparator(a))
        result += L'/';
    result += b;
    return result;
}

String getFileName(const String& path)
{
    return path.mid(fileNameStart(path));
}

String getFileName(const wchar_t* path)
{
    return getFileName(String(path));
}

String getParentPath(const String& path)
{
    const size_t root = rootLength(path);
    if (root == path.length())
        return path;
    const size_t start = fileNameStart(path);
    if (start <= root)
        return path.substring(0, root);
    size_t end = start - 1;
    while (end > root && isPathSeparator(path[end - 1]))
        --end;
    return path.substring(0, end);
}

String getFileStem(const String& path)
{
    const String name = getFileName(path);
    const size_t dot = extensionDot(name);
    return dot == String::npos ? name : name.substring(0, dot);
}

String getFileExtension(const String& path)
{
    const String name = getFileName(path);
    const size_t dot = extensionDot(name);
    return dot == String::npos ? String() : name.mid(dot);
}

String getFileExtensionNoDot(const String& path)
{
    const String extension = getFileExtension(path);
    return extension.empty() ? extension : extension.mid(1);
}

String getFileExtensionLower(const String& path)
{
    return String(getFileExtensionNoDot(path).Lower());
}

bool hasFileExtension(const String& path, const String& extension)
{
    return getFileExtensionLower(path) == extension.Lower();
}

String getBareName(const String& path)
{
    String name = getFileName(path);
    for (;;) {
        const String stem = getFileStem(name);
        if (stem == name)
            return name;
        name = stem;
    }
}

String getPathWithoutExtension(const String& path)
{
    return joinPath(getParentPath(path), getFileStem(path));
}

String getFolderOf(const String& path)
{
    return isDirectory(path) ? path : getParentPath(path);
}

String getAbsolutePath(const String& path)
{
    const String native = toBackslashes(path);
    if (native.empty())
        throw fs::filesystem_error("absolute", fsPath(path), errnoCode(EINVAL));

    String full;
    if (isAbsolutePath(native)) {
        full = native;
    } else {
        std::vector<char> buffer(4096);
        while (!::getcwd(buffer.data(), buffer.size())) {
            if (errno != ERANGE)
                throw fs::filesystem_error("absolute", fsPath(path), errnoCode(errno));
            buffer.resize(buffer.size() * 2);
        }
        full = fromOsPath(buffer.data()) + L"/" + native;
    }

    // Resolve "." and ".." and collapse runs of separators; a trailing separator of a folder path stays.
    std::vector<String> elements;
    for (const String& element : split(full, L'/', false)) {
        if (element == wxS("."))
            continue;
        if (element == wxS("..")) {
            if (!elements.empty())
                elements.pop_back();
            continue;
        }
        elements.push_back(element);
    }
    String result;
    for (const String& element : elements)
        result += L"/" + element;
    if (result.empty())
        return String(L"/");
    const String last = getFileName(native);
    if (endsWithSeparator(native) && last.empty())
        result += L'/';
    return result;
}

String getRootPath(const String& path)
{
    return path.substring(0, rootLength(path));
}

String toBackslashes(const String& path)
{
    String result = path;
    result.Replace(wxS("\\"), wxS("/"));
    return result;
}

bool isFileUrl(const String& text)
{
    if (text.StartsWith(wxS("file://")))
        return true;
    // Any spelling of the scheme, but only with a path after it: "file:notes.txt" is a plain file name here.
    return text.length() >= 6 && text.Left(6).Lower() == wxS("file:/");
}

String pathFromUrl(const String& url)
{
    if (!isFileUrl(url))
        return String();
    String rest = url.mid(5);
    String encoded;
    if (rest.StartsWith(wxS("//"))) {
        const size_t slash = rest.find(L'/', 2);
        const String host = rest.substring(2, slash == String::npos ? String::npos : slash - 2);
        if (slash == String::npos || !(host.empty() || host.Lower() == wxS("localhost")))
            return String();
        encoded = rest.mid(slash);
    } else if (rest.StartsWith(wxS("/"))) {
        encoded = rest;
    } else {
        return String();
    }
    const size_t end = encoded.find_first_of(wxS("?#"));
    if (end != String::npos)
        encoded.Truncate(end);

    // Percent escapes stand for the bytes of the UTF-8 path.
    const std::string bytes = toOsPath(encoded);
    std::string decoded;
    decoded.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '%') {
            decoded += bytes[i];
            continue;
        }
        if (i + 2 >= bytes.size() || !std::isxdigit(static_cast<unsigned char>(bytes[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(bytes[i + 2])))
            return String();
        decoded += static_cast<char>(std::stoi(bytes.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    if (decoded.empty() || decoded.size() >= PATH_MAX || decoded.find('\0') != std::string::npos)
        return String();
    return fromOsPath(decoded.c_str(), decoded.size());
}

String normalisePath(const String& text)
{
    String path = text;
    trimLeft(path);
    trimRight(path);
    if (isFileUrl(path))
        path = pathFromUrl(path);
    return toBackslashes(path);
}

// ---- path tests ----

bool isAbsolutePath(const String& path)
{
    return !path.empty() && isPathSeparator(path[0]);
}

bool isRootPath(const String& path)
{
    return !path.empty() && rootLength(path) == path.length();
}

bool startsWithDoubleSeparator(const String& path)
{
    return path.StartsWith(wxS("\\\\")) || path.StartsWith(wxS("//"));
}

bool isUncServerPath(const String& path)
{
    if (path.length() < 2 || !isPathSeparator(path[0]) || !isPathSeparator(path[1]))
        return false;
    size_t i = 0;
    while (i < path.length() && (isPathSeparator(path[i]) || path[i] == L'?'))
        ++i;
    for (; i < path.length(); ++i) {
        if (isPathSeparator(path[i]))
            return false;
    }
    return true;
}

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
    if (endsWithSeparator(p))
        p.RemoveLast();
    if (p.empty())
        return false;
    struct statx st;
    int error = 0;
    if (!statPath(toOsPath(p), st, error))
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

bool startsWithText(const String& text, const String& prefix)
{
    return text.StartsWith(prefix);
}

// ---- file information and times ----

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
    return getFileAge(path) / FileTimeTicksPerDay;
}

uint64_t fileTimeToDays(uint64_t ticks)
{
    return ticks / FileTimeTicksPerDay;
}

uint64_t fileTimeToHours(uint64_t ticks)
{
    return ticks / FileTimeTicksPerHour;
}

uint64_t makeUInt64(uint32_t high, uint32_t low)
{
    return (uint64_t(high) << 32) | low;
}

FileTime fileTimeFromUnix(int64_t seconds, int64_t nanoseconds)
{
    const int64_t ticks = seconds * 10000000 + nanoseconds / 100;
    return static_cast<FileTime>(static_cast<int64_t>(UnixEpochAsFileTime) + ticks);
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

// ---- folders, files and names ----

bool createDirectories(const String& path)
{
    if (path.empty())
        return false;
    std::error_code ec;
    const fs::path p = fsPath(path);
    fs::create_directories(p, ec);
    return fs::is_directory(p, ec);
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
    constexpr int64_t blockSize = 512;
    uint8_t blockA[blockSize];
    uint8_t blockB[blockSize];
    for (int64_t done = 0; done < size; done += blockSize) {
        const uint64_t count = static_cast<uint64_t>(std::min(blockSize, size - done));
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

// ---- folder scans ----

bool wildcardMatchNoCase(const String& pattern, const String& name)
{
    const std::wstring p = pattern.ToStdWstring();
    const std::wstring n = name.ToStdWstring();
    size_t pi = 0, ni = 0;
    size_t starP = std::wstring::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == L'*') {
            starP = pi++;
            starN = ni;
        } else if (pi < p.size() && (p[pi] == L'?' || std::towupper(p[pi]) == std::towupper(n[ni]))) {
            ++pi;
            ++ni;
        } else if (starP != std::wstring::npos) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == L'*')
        ++pi;
    return pi == p.size();
}

bool findFiles(const String& folder, const String& patterns, std::vector<String>& files, bool recurse,
               const std::atomic<bool>& keepGoing, ScanErrorCallback onError, ScanProgressCallback onProgress)
{
    const ScanContext context{keepGoing, onError, onProgress};
    std::vector<String> listed;
    std::vector<FolderId> path;
    if (!listFilesRecursive(folder, listed, recurse, context, path))
        return false;
    const std::vector<String> patternList = split(patterns, L';', false);
    for (String& file : listed) {
        const String name = getFileName(file);
        if (std::any_of(patternList.begin(), patternList.end(),
                        [&](const String& pattern) { return wildcardMatchNoCase(pattern, name); }))
            files.push_back(std::move(file));
    }
    return true;
}

bool findFiles(const String& folder, const String& patterns, std::vector<String>& files)
{
    const std::atomic<bool> keepGoing{true};
    return findFiles(folder, patterns, files, false, keepGoing);
}

bool findSubFolders(const String& folder, const String& pattern, std::vector<String>& folders,
                    const std::atomic<bool>& keepGoing, ScanErrorCallback onError, ScanProgressCallback onProgress)
{
    String completed = folder;
    if (!completeFolder(completed))
        return false;
    const ScanContext context{keepGoing, onError, onProgress};
    return scanFolder(completed, &pattern, folders, true, context);
}

} // namespace quor

void DeleteFilesOlderThanDays(const quor::String& folder, const quor::String& pattern)
{
    using quor::logging::Level;
    constexpr uint64_t ageLimitDays = 60;
    quor::logging::Logger* logger = quor::logging::globalLogger();
    if (logger)
        logger->log(Level::Info, "Deleting files older than ", ageLimitDays, "days, matching pattern ",
                    quor::toOsPath(pattern), " from folder ", quor::toOsPath(folder));

    std::vector<quor::String> files;
    if (!quor::findFiles(folder, pattern, files)) {
        if (logger)
            logger->log(Level::Error, "DeleteFilesOlderThanDays: Failed to get file list");
    } else {
        for (const quor::String& file : files) {
            if (quor::getFileAgeDays(file) > ageLimitDays) {
                if (logger)
                    logger->info("Delete old file: ", file);
                quor::deleteFile(file);
            }
        }
    }
    if (logger)
        logger->info("DeleteFilesOlderThanDays done.");
}
