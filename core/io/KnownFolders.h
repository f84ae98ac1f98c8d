#pragma once

#include <cstdint>
#include <string>

#include "core/text/String.h"

// Where the system keeps its files: the special folders of the user and the machine, the program's own folders
// below them ("Quor/Telvio"), the temporary folder and unique temporary files, and a few system queries.
//
// The special folders are the XDG folders: the roaming application data is $XDG_CONFIG_HOME (~/.config), the local
// one $XDG_DATA_HOME (~/.local/share), Documents and Downloads come from the user's user-dirs.dirs.

namespace quor {

// A special folder.
enum class PathConstant : int {
    ProgramFiles = 0,    // the folder programs are installed in: /opt
    AppData = 1,         // $XDG_CONFIG_HOME, default ~/.config
    LocalAppData = 2,    // $XDG_DATA_HOME, default ~/.local/share
    CommonAppData = 3,   // the first of $XDG_DATA_DIRS, default /var/lib
    Documents = 4,       // XDG_DOCUMENTS_DIR of user-dirs.dirs, default ~/Documents
    CommonDocuments = 5, // none on this system
    Windows = 6,         // none on this system
    Downloads = 7,       // XDG_DOWNLOAD_DIR of user-dirs.dirs, default ~/Downloads
    ProgramFilesX86 = 8, // the same as ProgramFiles
};

// Space on the file system of a folder, as the calling user sees it.
struct DiskSpace {
    uint64_t freeBytesAvailable = 0;
    uint64_t totalBytes = 0;
    uint64_t totalFreeBytes = 0;
};

// Drive types reported by getDriveType().
namespace DriveType {
inline constexpr unsigned Unknown = 0;
inline constexpr unsigned NoRootDir = 1;
inline constexpr unsigned Removable = 2;
inline constexpr unsigned Fixed = 3;
inline constexpr unsigned Remote = 4;
inline constexpr unsigned CdRom = 5;
inline constexpr unsigned RamDisk = 6;
} // namespace DriveType

// The folder of a special folder; empty when it cannot be found. Never throws.
String getSystemFolder(PathConstant kind);
// The special folder (or, when it cannot be found, the fallback folder) followed by "Quor" and "Telvio"; created
// when create is set.
String getAppFolder(PathConstant kind, bool create);
// name in the program's roaming application-data folder, created. The log folder is getAppDataPath("log").
String getAppDataPath(const String& name);
// The same path, not created.
String getAppDataFile(const String& name);
// name in the program's machine-wide application-data folder; created when create is set.
String getCommonAppDataPath(const String& name, bool create);
// name in the program's documents folder; the folders are created when create is set.
String getDocumentsPath(const String& name, bool create);
// Sets the fallback folder to the folder of the program's executable (the current folder when that cannot be read).
// Called once at start-up, before other threads run.
void initFallbackFolder();
// The folder set by initFallbackFolder().
String getFallbackFolder();
// The full path of the running executable; empty when it cannot be read.
String getModuleFileName();

// Whether a file can be created and written in folder.
bool isFolderWritable(const String& folder);
// The user's temporary folder ($TMPDIR, else /tmp) with a trailing separator.
String getTempPath();

// Space on the file system holding folder; false when it cannot be read.
bool getDiskSpace(const String& folder, DiskSpace& space);
// Only freeBytesAvailable; freeBytes may be null.
bool getFreeDiskSpace(const String& folder, uint64_t* freeBytes);
// The kind of the file system holding an absolute path (from the mount table): remote file systems, CD and DVD
// file systems, removable devices, everything else (tmpfs included) fixed; Unknown for a relative path.
unsigned getDriveType(const String& path);
// The drive type of path by the mount table text (the format of /proc/self/mountinfo); path is taken as it is.
unsigned driveTypeFromMountInfo(const std::string& mountInfo, const std::string& path);
// "1.50 MB" below 1000 MB, else "1.02 GB" (binary megabytes, decimal thousands of them).
String formatMegabytes(uint64_t bytes);
// The check for a Windows version at least 6.minor; every system this program runs on is that modern.
bool IsWindowsVersionOrLater(uint16_t minor);

} // namespace quor

// The CSIDL number of a special folder: raises quor::Exception "GetCSIDL(): Invalid path constant %1" for Downloads,
// ProgramFilesX86 and any unknown value.
int GetCSIDL(quor::PathConstant kind);
// Creates a new empty file with a unique name in folder (the temporary folder when empty), named after at most the
// first three characters of prefix, and returns its path. Raises quor::WinApiException
// "GenerateTemporaryFileName()" with the error number on failure.
quor::String GenerateTemporaryFileName(const quor::String& prefix, const quor::String& folder);
// The same in a sub-folder of the temporary folder, which must exist. Raises quor::WinApiException
// "GenerateTemporaryFileNameSubDir()" on failure.
quor::String GenerateTemporaryFileNameSubDir(const quor::String& prefix, const quor::String& subFolder);
