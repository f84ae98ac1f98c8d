#include "core/io/PathText.h"

#include "core/text/TextHelpers.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include <unistd.h>

#include <wx/strconv.h>

namespace quor {

namespace {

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

// The failure getAbsolutePath reports, in the form std::filesystem::absolute gives it.
[[noreturn]] void throwAbsoluteFailure(const String& path, int error)
{
    throw std::filesystem::filesystem_error("absolute", std::filesystem::path(toOsPath(path)),
                                            std::error_code(error, std::generic_category()));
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

String getAbsolutePath(const String& path)
{
    const String native = toBackslashes(path);
    if (native.empty())
        throwAbsoluteFailure(path, EINVAL);

    String full;
    if (isAbsolutePath(native)) {
        full = native;
    } else {
        std::vector<char> buffer(4096);
        while (!::getcwd(buffer.data(), buffer.size())) {
            if (errno != ERANGE)
                throwAbsoluteFailure(path, errno);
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

// ---- tests of the text ----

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

bool startsWithText(const String& text, const String& prefix)
{
    return text.StartsWith(prefix);
}

} // namespace quor
