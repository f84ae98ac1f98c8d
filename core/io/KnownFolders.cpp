#include "core/io/KnownFolders.h"

#include "core/diag/Exception.h"
#include "core/io/FileOperations.h"
#include "core/io/PathText.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace quor {

namespace {

const wchar_t* const kMakerFolder = L"Quor";
const wchar_t* const kProductFolder = L"Telvio";

std::mutex s_fallbackMutex;
String s_fallbackFolder;

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string homeFolder()
{
    std::string home = environment("HOME");
    if (!home.empty())
        return home;
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return std::string();
}

// An XDG base folder: the variable when it holds an absolute path, else the default below the home folder.
std::string xdgFolder(const char* variable, const char* defaultBelowHome)
{
    const std::string value = environment(variable);
    if (!value.empty() && value[0] == '/')
        return value;
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/" + defaultBelowHome;
}

// A user folder from $XDG_CONFIG_HOME/user-dirs.dirs (lines such as XDG_DOCUMENTS_DIR="$HOME/Documents"), else the
// default below the home folder.
std::string userFolder(const char* key, const char* defaultBelowHome)
{
    const std::string home = homeFolder();
    const std::string config = xdgFolder("XDG_CONFIG_HOME", ".config");
    if (!config.empty()) {
        std::ifstream file(config + "/user-dirs.dirs");
        std::string line;
        const std::string prefix = std::string(key) + "=";
        while (std::getline(file, line)) {
            if (line.rfind(prefix, 0) != 0)
                continue;
            std::string value = line.substr(prefix.size());
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            if (value.rfind("$HOME", 0) == 0 && !home.empty())
                value = home + value.substr(5);
            if (!value.empty() && value[0] == '/')
                return value;
        }
    }
    return home.empty() ? std::string() : home + "/" + defaultBelowHome;
}

std::string firstDataDir()
{
    const std::string dirs = environment("XDG_DATA_DIRS");
    const std::string first = dirs.substr(0, dirs.find(':'));
    return (!first.empty() && first[0] == '/') ? first : std::string("/var/lib");
}

std::string systemFolder(PathConstant kind)
{
    switch (kind) {
    case PathConstant::ProgramFiles:
    case PathConstant::ProgramFilesX86:
        return "/opt";
    case PathConstant::AppData:
        return xdgFolder("XDG_CONFIG_HOME", ".config");
    case PathConstant::LocalAppData:
        return xdgFolder("XDG_DATA_HOME", ".local/share");
    case PathConstant::CommonAppData:
        return firstDataDir();
    case PathConstant::Documents:
        return userFolder("XDG_DOCUMENTS_DIR", "Documents");
    case PathConstant::Downloads:
        return userFolder("XDG_DOWNLOAD_DIR", "Downloads");
    case PathConstant::CommonDocuments:
    case PathConstant::Windows:
        break;
    }
    return std::string();
}

// Creates a unique file from a template ending in "XXXXXX.tmp"; answers its path or the error number.
int createUniqueFile(const String& folder, const String& prefix, String& path)
{
    std::string name = toOsPath(joinPath(folder, String(prefix.Left(3)) + L"XXXXXX.tmp"));
    const int fd = ::mkstemps(name.data(), 4);
    if (fd < 0)
        return errno;
    ::close(fd);
    path = fromOsPath(name.c_str(), name.size());
    return 0;
}

String generateIn(const String& folder, const String& prefix, const wchar_t* operation)
{
    String path;
    if (const int error = createUniqueFile(folder, prefix, path))
        throw WinApiException(translate(operation), static_cast<uint32_t>(error));
    return path;
}

// Longest-prefix match of a path against mount points, by whole elements.
bool mountPointContains(const std::string& mountPoint, const std::string& path)
{
    if (mountPoint == "/")
        return !path.empty() && path[0] == '/';
    return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

// Mount table fields escape blanks, tabs, new lines and back-slashes as octal sequences (\040).
std::string unescapeMountField(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(text[i + 2])) &&
            std::isdigit(static_cast<unsigned char>(text[i + 3]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool isRemoteFileSystem(const std::string& type)
{
    static const char* const remote[] = {
        "nfs",        "nfs4",  "cifs",  "smb3",        "smbfs",     "ncpfs",          "afs",         "ceph",  "9p",
        "fuse.sshfs", "sshfs", "davfs", "fuse.davfs2", "glusterfs", "fuse.glusterfs", "fuse.rclone", "lustre"};
    for (const char* name : remote) {
        if (type == name)
            return true;
    }
    return false;
}

std::string readFirstLine(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// A block device that the system marks removable, or one attached through USB.
bool isRemovableDevice(const std::string& source)
{
    if (source.rfind("/dev/", 0) != 0)
        return false;
    std::error_code ec;
    const std::filesystem::path device = std::filesystem::canonical(source, ec);
    if (ec)
        return false;
    const std::filesystem::path sys =
        std::filesystem::canonical(std::filesystem::path("/sys/class/block") / device.filename(), ec);
    if (ec)
        return false;
    if (sys.string().find("/usb") != std::string::npos)
        return true;
    if (readFirstLine((sys / "removable").string()) == "1")
        return true;
    return std::filesystem::exists(sys / "partition", ec) &&
           readFirstLine((sys.parent_path() / "removable").string()) == "1";
}

} // namespace

String getSystemFolder(PathConstant kind)
{
    const std::string folder = systemFolder(kind);
    return fromOsPath(folder.c_str(), folder.size());
}

String getAppFolder(PathConstant kind, bool create)
{
    String base = getSystemFolder(kind);
    if (base.empty())
        base = getFallbackFolder();
    const String result = joinPath(joinPath(base, kMakerFolder), kProductFolder);
    if (create)
        createDirectories(result);
    return result;
}

String getAppDataPath(const String& name)
{
    const String path = joinPath(getAppFolder(PathConstant::AppData, true), name);
    createDirectories(path);
    return path;
}

String getAppDataFile(const String& name)
{
    return joinPath(getAppFolder(PathConstant::AppData, true), name);
}

String getCommonAppDataPath(const String& name, bool create)
{
    const String path = joinPath(getAppFolder(PathConstant::CommonAppData, true), name);
    if (create)
        createDirectories(path);
    return path;
}

String getDocumentsPath(const String& name, bool create)
{
    const String path = joinPath(getAppFolder(PathConstant::Documents, create), name);
    if (create)
        createDirectories(path);
    return path;
}

void initFallbackFolder()
{
    String folder;
    const String module = getModuleFileName();
    if (!module.empty()) {
        folder = getParentPath(module);
    } else {
        std::error_code ec;
        const std::string current = std::filesystem::current_path(ec).string();
        folder = fromOsPath(current.c_str(), current.size());
    }
    std::lock_guard<std::mutex> lock(s_fallbackMutex);
    s_fallbackFolder = folder;
}

String getFallbackFolder()
{
    std::lock_guard<std::mutex> lock(s_fallbackMutex);
    return s_fallbackFolder;
}

String getModuleFileName()
{
    std::vector<char> buffer(1024);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return String();
        if (static_cast<size_t>(n) < buffer.size())
            return fromOsPath(buffer.data(), static_cast<size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

bool isFolderWritable(const String& folder)
{
    // A folder the file cannot be created in is not writable: that is the answer, not an error.
    String path;
    if (createUniqueFile(folder.empty() ? getTempPath() : folder, translate(L"qwv4_test_"), path) != 0)
        return false;
    bool writable;
    {
        std::ofstream stream(toOsPath(path), std::ios::binary | std::ios::trunc);
        writable = stream.is_open();
    }
    deleteFile(path);
    return writable;
}

String getTempPath()
{
    std::string folder = environment("TMPDIR");
    if (folder.empty())
        folder = "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return fromOsPath(folder.c_str(), folder.size());
}

bool getDiskSpace(const String& folder, DiskSpace& space)
{
    struct statvfs st;
    if (::statvfs(toOsPath(folder).c_str(), &st) != 0)
        return false;
    const uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    space.freeBytesAvailable = uint64_t(st.f_bavail) * unit;
    space.totalBytes = uint64_t(st.f_blocks) * unit;
    space.totalFreeBytes = uint64_t(st.f_bfree) * unit;
    return true;
}

bool getFreeDiskSpace(const String& folder, uint64_t* freeBytes)
{
    DiskSpace space;
    if (!getDiskSpace(folder, space))
        return false;
    if (freeBytes)
        *freeBytes = space.freeBytesAvailable;
    return true;
}

unsigned getDriveType(const String& path)
{
    if (!isAbsolutePath(path))
        return DriveType::Unknown;
    std::error_code ec;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(toOsPath(path), ec);
    if (ec)
        resolved = std::filesystem::path(toOsPath(path)).lexically_normal();
    std::ifstream file("/proc/self/mountinfo");
    if (!file)
        return DriveType::Unknown;
    std::stringstream text;
    text << file.rdbuf();
    return driveTypeFromMountInfo(text.str(), resolved.string());
}

unsigned driveTypeFromMountInfo(const std::string& mountInfo, const std::string& path)
{
    // Fields: id parent major:minor root mount-point options [optional fields...] - type source super-options.
    // Later lines mounted over earlier ones, so the last longest match is the file system in use.
    std::string bestPoint;
    std::string bestType;
    std::string bestSource;
    bool found = false;
    std::istringstream lines(mountInfo);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> parts;
        std::string field;
        while (fields >> field)
            parts.push_back(field);
        if (parts.size() < 7)
            continue;
        size_t dash = 6;
        while (dash < parts.size() && parts[dash] != "-")
            ++dash;
        if (dash + 2 >= parts.size())
            continue;
        const std::string mountPoint = unescapeMountField(parts[4]);
        if (!mountPointContains(mountPoint, path))
            continue;
        if (!found || mountPoint.size() >= bestPoint.size()) {
            found = true;
            bestPoint = mountPoint;
            bestType = parts[dash + 1];
            bestSource = unescapeMountField(parts[dash + 2]);
        }
    }
    if (!found)
        return DriveType::NoRootDir;
    if (isRemoteFileSystem(bestType))
        return DriveType::Remote;
    if (bestType == "iso9660" || bestType == "udf")
        return DriveType::CdRom;
    if (isRemovableDevice(bestSource))
        return DriveType::Removable;
    return DriveType::Fixed;
}

String formatMegabytes(uint64_t bytes)
{
    const double megabytes = static_cast<double>(bytes >> 10) / 1024.0;
    if (megabytes >= 1000.0)
        return translate(L"%1 GB").arg(megabytes / 1000.0, 'f', 2).str();
    return translate(L"%1 MB").arg(megabytes, 'f', 2).str();
}

bool IsWindowsVersionOrLater(uint16_t)
{
    return true;
}

} // namespace quor

int GetCSIDL(quor::PathConstant kind)
{
    using quor::PathConstant;
    switch (kind) {
    case PathConstant::ProgramFiles:
        return 38;
    case PathConstant::AppData:
        return 26;
    case PathConstant::LocalAppData:
        return 28;
    case PathConstant::CommonAppData:
        return 35;
    case PathConstant::Documents:
        return 5;
    case PathConstant::CommonDocuments:
        return 46;
    case PathConstant::Windows:
        return 36;
    default:
        break;
    }
    throw quor::Exception(quor::translate(L"GetCSIDL(): Invalid path constant %1").arg(static_cast<int>(kind)).str());
}

quor::String GenerateTemporaryFileName(const quor::String& prefix, const quor::String& folder)
{
    return quor::generateIn(folder.empty() ? quor::getTempPath() : folder, prefix, L"GenerateTemporaryFileName()");
}

quor::String GenerateTemporaryFileNameSubDir(const quor::String& prefix, const quor::String& subFolder)
{
    return quor::generateIn(quor::joinPath(quor::getTempPath(), subFolder), prefix,
                            L"GenerateTemporaryFileNameSubDir()");
}
