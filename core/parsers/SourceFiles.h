#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quor::parsers {

// Where a position lies: source name, 1-based line and byte column (0 = unknown), byte offset and covered length.
struct SourceLocation {
    std::string sourceName;
    uint32_t line = 0;
    uint32_t column = 0;
    uint64_t offset = 0;
    uint64_t length = 0;

    friend bool operator==(const SourceLocation&, const SourceLocation&) = default;
};

// A half-open byte range [first, last) inside a loaded text; both null for an empty, unplaced view.
class SourceView {
public:
    SourceView() = default;
    // Throws quor::InternalException when last lies before first or only one of them is null.
    SourceView(const char* first, const char* last);

    const char* first() const { return m_first; }
    const char* last() const { return m_last; }
    size_t size() const { return static_cast<size_t>(m_last - m_first); }
    bool empty() const { return m_first == m_last; }
    std::string_view text() const { return std::string_view(m_first, size()); }

    // Moves the end; a position before first throws quor::InternalException "SourceView::setLast: invalid range".
    void setLast(const char* last);

private:
    const char* m_first = nullptr;
    const char* m_last = nullptr;
};

// One loaded source text in UTF-8 with its name. The text never changes after loading, so raw positions into it
// stay valid while the file lives.
class SourceFile : public std::enable_shared_from_this<SourceFile> {
public:
    SourceFile(std::string name, std::string text);

    const std::string& name() const { return m_name; }
    const std::string& text() const { return m_text; }
    const char* begin() const { return m_text.data(); }
    const char* end() const { return m_text.data() + m_text.size(); }
    bool contains(const char* position) const { return position >= begin() && position < end(); }

    // Index of the line start that begins the line holding the position; the line number is index + 1.
    size_t lineAt(const char* position) const;
    // Start of the line with the given index (built with the table on first use).
    const char* lineStart(size_t index) const;
    size_t lineCount() const;

private:
    void buildLineStarts() const;

    std::string m_name;
    std::string m_text;
    mutable std::once_flag m_linesBuilt;
    mutable std::vector<const char*> m_lineStarts;
};

using SourceFilePtr = std::shared_ptr<SourceFile>;

// The source texts loaded for one parse, in loading order. Held by shared reference so that readers and parsed
// objects that keep positions keep the texts alive.
class SourceFiles {
public:
    SourceFiles() = default;
    SourceFiles(const SourceFiles&) = delete;
    SourceFiles& operator=(const SourceFiles&) = delete;

    // Loads a file (byte-order mark decoding, conversion to UTF-8); a name already loaded returns that file.
    // errorCode: 0, 3000 (cannot be opened) or 3001 (read failed); on failure the result is null. Throws
    // EncodingException for UTF-16/UTF-32 texts holding code points that have no UTF-8 form.
    SourceFilePtr open(const std::string& name, int32_t& errorCode);

    // Adds an in-memory UTF-8 text under the given name.
    SourceFilePtr add(std::string bytes, const std::string& name);
    SourceFilePtr add(const std::vector<char>& bytes, const std::string& name);

    SourceFilePtr find(const std::string& name) const;
    // The first file whose text contains the position (end excluded), or null.
    SourceFilePtr fileAt(const char* position) const;

    SourceLocation locate(const char* position) const;
    SourceLocation locateRange(const SourceView& view) const;

    size_t size() const { return m_files.size(); }
    const SourceFilePtr& at(size_t index) const { return m_files.at(index); }

private:
    std::vector<SourceFilePtr> m_files;
};

using SourceFilesPtr = std::shared_ptr<SourceFiles>;

// Converts the bytes of a source file to UTF-8 after its byte-order mark: UTF-32 and UTF-16 of either byte order
// and UTF-8 by their marks; without a mark the bytes are taken as ISO 8859-1.
std::string decodeSourceBytes(std::string_view bytes);

} // namespace quor::parsers
