#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/text/String.h"

// Operations on whole files and folders: creating folders, deleting, copying and moving files, reading and writing
// a file's whole content, comparing contents and choosing names that are not taken yet.

namespace quor {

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

} // namespace quor
