#include "core/parsers/SourceFiles.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <streambuf>

#include "core/diag/Exception.h"
#include "core/parsers/ParseError.h"
#include "core/parsers/Utf.h"
#include "core/text/TextHelpers.h"

namespace quor::parsers {

// ---- SourceView ----

SourceView::SourceView(const char* first, const char* last)
{
    // The range check of StringView refuses an end before the begin.
    const StringView<char> checked(first, last);
    m_first = checked.begin();
    m_last = checked.end();
}

void SourceView::setLast(const char* last)
{
    if (last < m_first)
        throw InternalException(String("SourceView::setLast: invalid range"));
    m_last = last;
}

// ---- SourceFile ----

SourceFile::SourceFile(std::string name, std::string text) : m_name(std::move(name)), m_text(std::move(text))
{
}

void SourceFile::buildLineStarts() const
{
    std::call_once(m_linesBuilt, [this] {
        const char* p = begin();
        const char* e = end();
        m_lineStarts.push_back(p);
        while (p < e) {
            const void* nl = std::memchr(p, '\n', static_cast<size_t>(e - p));
            if (nl == nullptr)
                break;
            p = static_cast<const char*>(nl) + 1;
            m_lineStarts.push_back(p);
        }
    });
}

size_t SourceFile::lineAt(const char* position) const
{
    buildLineStarts();
    const auto found = std::lower_bound(m_lineStarts.begin(), m_lineStarts.end(), position);
    if (found == m_lineStarts.end())
        return m_lineStarts.size() - 1;
    if (*found == position || found == m_lineStarts.begin())
        return static_cast<size_t>(found - m_lineStarts.begin());
    return static_cast<size_t>(found - m_lineStarts.begin()) - 1;
}

const char* SourceFile::lineStart(size_t index) const
{
    buildLineStarts();
    return m_lineStarts.at(index);
}

size_t SourceFile::lineCount() const
{
    buildLineStarts();
    return m_lineStarts.size();
}

// ---- decoding of loaded files ----

namespace {

// A read-only stream buffer over bytes in memory, seekable so that the UTF-16 reader can look one unit ahead.
class ByteViewBuf : public std::streambuf {
public:
    explicit ByteViewBuf(std::string_view bytes)
    {
        char* b = const_cast<char*>(bytes.data());
        setg(b, b, b + bytes.size());
    }

protected:
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override
    {
        if (!(which & std::ios_base::in))
            return pos_type(off_type(-1));
        off_type base = 0;
        if (dir == std::ios_base::cur)
            base = gptr() - eback();
        else if (dir == std::ios_base::end)
            base = egptr() - eback();
        const off_type target = base + off;
        if (target < 0 || target > egptr() - eback())
            return pos_type(off_type(-1));
        setg(eback(), eback() + target, egptr());
        return pos_type(target);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override
    {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }
};

bool startsWith(std::string_view bytes, std::string_view mark)
{
    return bytes.substr(0, mark.size()) == mark;
}

std::string decodeWide(std::string_view bytes, bool utf32, bool bigEndian)
{
    ByteViewBuf buffer(bytes);
    std::istream in(&buffer);
    std::string out;
    out.reserve(bytes.size());
    uint32_t codePoint = 0;
    while (utf32 ? decodeUtf32(in, bigEndian, codePoint) : decodeUtf16(in, bigEndian, codePoint)) {
        if (codePoint == 0)
            break;
        appendUtf8(out, codePoint);
    }
    return out;
}

} // namespace

std::string decodeSourceBytes(std::string_view bytes)
{
    using namespace std::string_view_literals;
    if (startsWith(bytes, "\x00\x00\xFE\xFF"sv))
        return decodeWide(bytes.substr(4), true, true);
    if (startsWith(bytes, "\xFF\xFE\x00\x00"sv))
        return decodeWide(bytes.substr(4), true, false);
    if (startsWith(bytes, "\xFE\xFF"sv))
        return decodeWide(bytes.substr(2), false, true);
    if (startsWith(bytes, "\xFF\xFE"sv))
        return decodeWide(bytes.substr(2), false, false);
    if (startsWith(bytes, "\xEF\xBB\xBF"sv))
        return std::string(bytes.substr(3));

    // No mark: ISO 8859-1, each byte of 0x80 or above becomes two bytes of UTF-8.
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

// ---- SourceFiles ----

SourceFilePtr SourceFiles::open(const std::string& name, int32_t& errorCode)
{
    if (SourceFilePtr loaded = find(name)) {
        errorCode = ErrNone;
        return loaded;
    }
    // Paths are handed to the operating system as UTF-8 bytes.
    std::ifstream in(name, std::ios::in | std::ios::binary);
    if (!in.is_open()) {
        errorCode = ErrFailedToOpenFile;
        return nullptr;
    }
    std::string bytes;
    char block[65536];
    while (in.read(block, sizeof block) || in.gcount() > 0)
        bytes.append(block, static_cast<size_t>(in.gcount()));
    if (in.bad()) {
        errorCode = ErrFailedToReadFile;
        return nullptr;
    }
    auto file = std::make_shared<SourceFile>(name, decodeSourceBytes(bytes));
    m_files.push_back(file);
    errorCode = ErrNone;
    return file;
}

SourceFilePtr SourceFiles::add(std::string bytes, const std::string& name)
{
    auto file = std::make_shared<SourceFile>(name, std::move(bytes));
    m_files.push_back(file);
    return file;
}

SourceFilePtr SourceFiles::add(const std::vector<char>& bytes, const std::string& name)
{
    return add(std::string(bytes.begin(), bytes.end()), name);
}

SourceFilePtr SourceFiles::find(const std::string& name) const
{
    for (const auto& file : m_files)
        if (file->name() == name)
            return file;
    return nullptr;
}

SourceFilePtr SourceFiles::fileAt(const char* position) const
{
    for (const auto& file : m_files)
        if (file->contains(position))
            return file;
    return nullptr;
}

SourceLocation SourceFiles::locate(const char* position) const
{
    const SourceFilePtr file = fileAt(position);
    if (!file)
        return {};
    SourceLocation location;
    location.sourceName = file->name();
    const size_t index = file->lineAt(position);
    location.line = static_cast<uint32_t>(index + 1);
    location.column = static_cast<uint32_t>(position - file->lineStart(index) + 1);
    location.offset = static_cast<uint64_t>(position - file->begin());
    return location;
}

SourceLocation SourceFiles::locateRange(const SourceView& view) const
{
    const SourceFilePtr file = fileAt(view.first());
    if (!file)
        return {};
    SourceLocation location = locate(view.first());
    // The end of a view may be the end of its text, which lies in no text itself; measure inside the file.
    const char* last = std::clamp(view.last(), view.first(), file->end());
    location.length = static_cast<uint64_t>(last - view.first());
    return location;
}

} // namespace quor::parsers
