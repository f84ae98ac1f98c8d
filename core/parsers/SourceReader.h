#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/parsers/SourceFiles.h"

namespace quor::parsers {

// The reader's position in one text: where the next code point is decoded and the code point decoded last.
struct SourceCursor {
    const char* begin = nullptr;
    const char* end = nullptr;
    const char* position = nullptr;
    uint32_t codePoint = 0; // 0 when the text is exhausted
    const char* codePointStart = nullptr;
    SourceFile* file = nullptr; // owned by the SourceFiles

    // Decodes the next code point; false when the text is exhausted.
    bool step();
    bool atEnd() const { return position >= end && codePoint == 0; }
};

// Walks loaded texts code point by code point, with a stack of included texts on top of the main text.
// The code point U+0003 is delivered once when an included text ends.
class SourceReader {
public:
    static constexpr uint32_t kEndOfInclude = 0x0003;

    SourceReader();
    // A reader over one text in memory, named automatically ("source0", ...).
    explicit SourceReader(std::string text);
    explicit SourceReader(std::string_view text);
    explicit SourceReader(const char* text) : SourceReader(std::string_view(text)) {}

    const SourceFilesPtr& sourceFiles() const { return m_sharedFiles; }

    // Adds a text and pushes a cursor on it (its first code point is decoded at once). Without a name the text is
    // named "source" followed by the count of files loaded before it.
    void pushSource(std::string bytes, const std::string& name);
    void pushSource(std::string bytes);
    void pushSource(const std::vector<char>& bytes, const std::string& name);
    void pushSource(const std::vector<char>& bytes);
    void pushSource(std::string_view bytes, const std::string& name);
    void pushSource(std::string_view bytes);
    void pushSource(const char* bytes, const std::string& name) { pushSource(std::string_view(bytes), name); }
    void pushSource(const char* bytes) { pushSource(std::string_view(bytes)); }

    // Resolves the name against the folder of the current text, loads it and pushes a cursor on it.
    // Returns 0, or the error code of SourceFiles::open (nothing is pushed then).
    int32_t include(const std::string& name);
    bool isIncluded(const std::string& name) const;
    // The name under which an include of `name` from the current text is loaded.
    std::string resolveIncludeName(const std::string& name) const;

    // Moves to the next code point; false only when the main text is exhausted and no included text is open.
    bool advance();
    bool atEnd() const;
    // Repositions the lowest cursor whose text contains the position; false when none does.
    bool seek(const char* position);
    // Drops every included text and moves the main text to its end: no more input is seen.
    void stop();

    uint32_t codePoint() const { return m_cursors.empty() ? 0 : m_cursors.back().codePoint; }
    const char* codePointStart() const { return m_cursors.empty() ? nullptr : m_cursors.back().codePointStart; }
    size_t depth() const { return m_cursors.size(); }

    SourceLocation locate(const char* position) const { return m_files->locate(position); }
    SourceLocation locate(const SourceView& view) const { return m_files->locateRange(view); }

private:
    void pushCursor(SourceFile& file);
    std::string automaticName() const;

    SourceFilesPtr m_sharedFiles;
    SourceFiles* m_files;
    std::vector<SourceCursor> m_cursors;
};

// Resolves an include name against the folder of the including file: absolute names ("/...", "\\\\...", or a ':'
// before the first backslash) are kept; otherwise "." and ".." pieces are applied to the folder and the pieces are
// joined with '/'.
std::string resolveIncludePath(const std::string& includingFile, const std::string& name);

} // namespace quor::parsers
