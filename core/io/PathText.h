#pragma once

#include <cstddef>
#include <string>

#include "core/text/String.h"

// The text of paths: conversion to and from the operating system's form, decomposition and tests that look at the
// text alone.
//
// Paths are POSIX paths held as quor::String and handed to the operating system in UTF-8. The native separator is
// '/'; paths written on Windows may arrive with backslashes, so the path decomposition below accepts '\' as a
// separator too (as Windows accepts '/'), and normalisePath()/toBackslashes() bring a path to the native form.

namespace quor {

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

// ---- tests of the text ----

// Begins with a separator.
bool isAbsolutePath(const String& path);
// Absolute and made only of its root ("/", "//").
bool isRootPath(const String& path);
// Begins with "\\" or "//".
bool startsWithDoubleSeparator(const String& path);
// Begins with two separators and, after the leading run of separators and question marks, has no further
// separator ("//server" yes, "//server/share" no).
bool isUncServerPath(const String& path);
// The text begins with the prefix (case-sensitive).
bool startsWithText(const String& text, const String& prefix);

} // namespace quor
