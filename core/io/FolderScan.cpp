#include "core/io/FolderScan.h"

#include "core/diag/Exception.h"
#include "core/diag/Logger.h"
#include "core/io/FileInfo.h"
#include "core/io/FileOperations.h"
#include "core/io/PathText.h"
#include "core/text/TextHelpers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwctype>
#include <string>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace quor {

namespace {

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
            FileInfo info;
            isFolder = !getFileInfo(folder + name, info) || (info.attributes & FileAttributes::Directory) != 0;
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
    constexpr uint64_t kAgeLimitDays = 60;
    quor::logging::Logger* logger = quor::logging::globalLogger();
    if (logger)
        logger->log(Level::Info, "Deleting files older than ", kAgeLimitDays, "days, matching pattern ",
                    quor::toOsPath(pattern), " from folder ", quor::toOsPath(folder));

    std::vector<quor::String> files;
    if (!quor::findFiles(folder, pattern, files)) {
        if (logger)
            logger->log(Level::Error, "DeleteFilesOlderThanDays: Failed to get file list");
    } else {
        for (const quor::String& file : files) {
            if (quor::getFileAgeDays(file) > kAgeLimitDays) {
                if (logger)
                    logger->info("Delete old file: ", file);
                quor::deleteFile(file);
            }
        }
    }
    if (logger)
        logger->info("DeleteFilesOlderThanDays done.");
}
