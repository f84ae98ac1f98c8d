#include "core/parsers/SourceReader.h"

#include "core/parsers/Utf.h"

namespace quor::parsers {

// ---- SourceCursor ----

bool SourceCursor::step()
{
    codePointStart = position;
    if (position >= end) {
        codePoint = 0;
        return false;
    }
    codePoint = decodeUtf8(position, end);
    return position < end || codePoint != 0;
}

// ---- include paths ----

namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Splits at every separator; empty pieces are dropped except the last one. An empty text has no pieces.
void splitPath(const std::string& text, std::vector<std::string>& pieces)
{
    if (text.empty())
        return;
    size_t start = 0;
    for (;;) {
        size_t stop = start;
        while (stop < text.size() && !isSeparator(text[stop]))
            ++stop;
        const bool last = stop >= text.size();
        if (stop > start || last)
            pieces.emplace_back(text, start, stop - start);
        if (last)
            break;
        start = stop + 1;
    }
}

bool isAbsolutePath(const std::string& name)
{
    if (name.size() >= 2 && name[0] == '\\' && name[1] == '\\')
        return true;
    if (!name.empty() && name[0] == '/')
        return true;
    const size_t colon = name.find(':');
    return colon != std::string::npos && colon < name.find('\\');
}

} // namespace

std::string resolveIncludePath(const std::string& includingFile, const std::string& name)
{
    if (isAbsolutePath(name))
        return name;
    const size_t lastSeparator = includingFile.find_last_of("\\/");
    const std::string folder =
        lastSeparator == std::string::npos ? std::string() : includingFile.substr(0, lastSeparator);
    const bool rooted = !folder.empty() && folder[0] == '/';

    std::vector<std::string> pieces;
    splitPath(folder, pieces);
    std::vector<std::string> relative;
    splitPath(name, relative);
    for (const auto& piece : relative) {
        if (piece == ".")
            continue;
        if (piece == "..") {
            if (pieces.size() >= 2)
                pieces.pop_back();
            continue;
        }
        pieces.push_back(piece);
    }
    std::string resolved = rooted ? "/" : "";
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            resolved += '/';
        resolved += pieces[i];
    }
    return resolved;
}

// ---- SourceReader ----

SourceReader::SourceReader() : m_sharedFiles(std::make_shared<SourceFiles>()), m_files(m_sharedFiles.get())
{
}

SourceReader::SourceReader(std::string text) : SourceReader()
{
    pushSource(std::move(text));
}

SourceReader::SourceReader(std::string_view text) : SourceReader()
{
    pushSource(text);
}

std::string SourceReader::automaticName() const
{
    return "source" + std::to_string(m_files->size());
}

void SourceReader::pushCursor(SourceFile& file)
{
    SourceCursor cursor;
    cursor.begin = file.begin();
    cursor.end = file.end();
    cursor.position = cursor.begin;
    cursor.file = &file;
    cursor.step();
    m_cursors.push_back(cursor);
}

void SourceReader::pushSource(std::string bytes, const std::string& name)
{
    pushCursor(*m_files->add(std::move(bytes), name));
}

void SourceReader::pushSource(std::string bytes)
{
    pushSource(std::move(bytes), automaticName());
}

void SourceReader::pushSource(const std::vector<char>& bytes, const std::string& name)
{
    pushSource(std::string(bytes.begin(), bytes.end()), name);
}

void SourceReader::pushSource(const std::vector<char>& bytes)
{
    pushSource(bytes, automaticName());
}

void SourceReader::pushSource(std::string_view bytes, const std::string& name)
{
    pushSource(std::string(bytes), name);
}

void SourceReader::pushSource(std::string_view bytes)
{
    pushSource(std::string(bytes), automaticName());
}

std::string SourceReader::resolveIncludeName(const std::string& name) const
{
    const std::string including = m_cursors.empty() ? std::string() : m_cursors.back().file->name();
    return resolveIncludePath(including, name);
}

int32_t SourceReader::include(const std::string& name)
{
    int32_t errorCode = 0;
    const SourceFilePtr file = m_files->open(resolveIncludeName(name), errorCode);
    if (file)
        pushCursor(*file);
    return errorCode;
}

bool SourceReader::isIncluded(const std::string& name) const
{
    return m_files->find(resolveIncludeName(name)) != nullptr;
}

bool SourceReader::advance()
{
    if (m_cursors.empty())
        return false;
    if (m_cursors.back().step())
        return true;
    if (m_cursors.size() == 1)
        return false;
    m_cursors.pop_back();
    SourceCursor& top = m_cursors.back();
    if (m_cursors.size() == 1 && top.atEnd())
        return false;
    // Deliver the end of the included text once; the character that was current when the include began is
    // decoded again by the next step.
    top.position = top.codePointStart;
    top.codePoint = kEndOfInclude;
    return true;
}

bool SourceReader::atEnd() const
{
    return m_cursors.empty() || m_cursors.back().atEnd();
}

bool SourceReader::seek(const char* position)
{
    for (auto& cursor : m_cursors) {
        if (position >= cursor.begin && position < cursor.end) {
            cursor.position = position;
            cursor.step();
            return true;
        }
    }
    return false;
}

void SourceReader::stop()
{
    if (m_cursors.empty())
        return;
    m_cursors.resize(1);
    SourceCursor& main = m_cursors.front();
    main.position = main.end;
    main.codePointStart = main.end;
    main.codePoint = 0;
}

} // namespace quor::parsers
