#pragma once

#include <atomic>
#include <vector>

#include "core/text/String.h"

// Folder scans: the files (by wildcard patterns, optionally below sub-folders too) and the sub-folders of a folder,
// with cancelling and error and progress callbacks, and the clean-up of old files built on them.

namespace quor {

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
