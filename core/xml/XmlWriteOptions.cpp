#include "core/xml/XmlWriteOptions.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/text/CodePage.h"
#include "core/xml/DomArena.h"
#include "core/xml/XmlUtf8.h"

namespace quor {

namespace {

// ---- output ----

// Size of the writer's buffer in units; pieces are flushed from it to their target.
constexpr size_t kChunk = 64 * 1024;
// Most units one character can take when written: "&#x" + 8 hexadecimal digits + ";".
constexpr size_t kWorstUnits = 12;
// Texts are escaped in slices that always fit into the buffer.
constexpr size_t kSlice = kChunk / kWorstUnits - 16;

// One buffer the writer appends to; when full, its content goes to the target (a byte string, a stream, a String).
// It starts small, so that short texts cost little, and grows to the largest piece asked for.
template <class Unit> class ChunkBuffer {
public:
    using Flush = void (*)(void* target, const Unit* units, size_t count);

    // refer, when given, takes the long byte texts that go to the target without a copy (they stay valid until the
    // end of the writing); flush takes them otherwise.
    ChunkBuffer(Flush flush, void* target, Flush refer = nullptr)
        : m_flush(flush), m_refer(refer ? refer : flush), m_target(target)
    {
    }

    // Room for count units (at most kChunk). A buffer that fills up grows (up to kChunk), so that a long document
    // goes to the target in few large pieces.
    Unit* room(size_t count)
    {
        if (m_capacity - m_size < count) {
            const bool filled = m_size != 0;
            flush();
            if (m_capacity < count || (filled && m_capacity < kChunk)) {
                m_capacity = std::max(count, std::min(kChunk, 4 * m_capacity + 1024));
                m_data.reset(new Unit[m_capacity]);
            }
        }
        return m_data.get() + m_size;
    }
    void commit(Unit* end) { m_size = static_cast<size_t>(end - m_data.get()); }
    void ascii(const char* text, size_t count)
    {
        // Markup pieces are short and usually fit.
        if (m_capacity - m_size >= count && count <= 64) {
            Unit* out = m_data.get() + m_size;
            for (size_t i = 0; i < count; ++i)
                out[i] = static_cast<Unit>(static_cast<unsigned char>(text[i]));
            m_size += count;
            return;
        }
        // A long byte text goes to the target as it is, without a copy into the buffer.
        if constexpr (sizeof(Unit) == 1) {
            if (count >= kChunk / 2) {
                flush();
                m_refer(m_target, text, count);
                return;
            }
        }
        while (count > 0) {
            const size_t piece = count < kChunk ? count : kChunk;
            Unit* out = room(piece);
            if constexpr (sizeof(Unit) == 1) {
                std::memcpy(out, text, piece);
            } else {
                for (size_t i = 0; i < piece; ++i)
                    out[i] = static_cast<Unit>(static_cast<unsigned char>(text[i]));
            }
            commit(out + piece);
            text += piece;
            count -= piece;
        }
    }
    void repeat(char unit, size_t count)
    {
        while (count > 0) {
            const size_t piece = count < kChunk ? count : kChunk;
            Unit* out = room(piece);
            for (size_t i = 0; i < piece; ++i)
                out[i] = static_cast<Unit>(unit);
            commit(out + piece);
            count -= piece;
        }
    }
    void flush()
    {
        if (m_size != 0)
            m_flush(m_target, m_data.get(), m_size);
        m_size = 0;
    }

private:
    std::unique_ptr<Unit[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
    Flush m_flush;
    Flush m_refer;
    void* m_target;
};

void flushToString(void* target, const char* units, size_t count)
{
    static_cast<std::string*>(target)->append(units, count);
}

void flushToStream(void* target, const char* units, size_t count)
{
    static_cast<std::ostream*>(target)->write(units, static_cast<std::streamsize>(count));
}

// A file descriptor the writer's pieces go to, gathered so that a whole document usually takes one system call:
// the writer's buffered markup is copied into one kept text, long texts of the tree are referred to where they are
// (the tree outlives the write). The pieces go out with writev when the kept text grows large and at the end; the
// first failed write is kept and later pieces are dropped.
class FileTarget {
public:
    explicit FileTarget(int fd) : m_fd(fd) {}

    void copy(const char* units, size_t count)
    {
        if (count == 0)
            return;
        if (!m_pieces.empty() && m_pieces.back().inText && m_pieces.back().at + m_pieces.back().size == m_text.size())
            m_pieces.back().size += count;
        else
            m_pieces.push_back(Piece{nullptr, m_text.size(), count, true});
        m_text.append(units, count);
        if (m_text.size() >= kKeptText)
            write();
    }
    void refer(const char* units, size_t count)
    {
        if (count != 0)
            m_pieces.push_back(Piece{units, 0, count, false});
        if (m_pieces.size() >= kMaxPieces)
            write();
    }
    // Writes the pieces gathered so far.
    void write()
    {
        std::vector<iovec> vectors;
        vectors.reserve(m_pieces.size());
        for (const Piece& piece : m_pieces) {
            const char* base = piece.inText ? m_text.data() + piece.at : piece.units;
            vectors.push_back(iovec{const_cast<char*>(base), piece.size});
        }
        m_pieces.clear();
        size_t next = 0;
        while (next < vectors.size() && m_error == 0) {
            const int count = static_cast<int>(std::min<size_t>(vectors.size() - next, kMaxPieces));
            const ssize_t written = ::writev(m_fd, vectors.data() + next, count);
            if (written <= 0) {
                // A write that takes nothing would never end.
                if (written == 0 || errno != EINTR)
                    m_error = written == 0 ? EIO : errno;
                continue;
            }
            // A short write continues inside the first piece not written whole.
            auto left = static_cast<size_t>(written);
            while (next < vectors.size() && left >= vectors[next].iov_len)
                left -= vectors[next++].iov_len;
            if (next < vectors.size()) {
                vectors[next].iov_base = static_cast<char*>(vectors[next].iov_base) + left;
                vectors[next].iov_len -= left;
            }
        }
        m_text.clear();
    }
    int error() const { return m_error; }

private:
    // Markup kept before the pieces are written, and the most pieces one writev takes (the smallest IOV_MAX).
    static constexpr size_t kKeptText = 1024 * 1024;
    static constexpr size_t kMaxPieces = 1024;
    struct Piece {
        const char* units;
        size_t at;
        size_t size;
        bool inText;
    };
    int m_fd;
    int m_error = 0;
    std::string m_text;
    std::vector<Piece> m_pieces;
};

void flushToFile(void* target, const char* units, size_t count)
{
    static_cast<FileTarget*>(target)->copy(units, count);
}

void referToFile(void* target, const char* units, size_t count)
{
    static_cast<FileTarget*>(target)->refer(units, count);
}

void flushToWide(void* target, const wchar_t* units, size_t count)
{
    static_cast<String*>(target)->wxString::append(units, count);
}

void flushToWideString(void* target, const wchar_t* units, size_t count)
{
    static_cast<std::wstring*>(target)->append(units, count);
}

// Whether bytes hold "]]>", the end of a CDATA section. '>' is rare in section content, so the search runs over it
// with memchr and looks back from each one.
bool containsCDataEnd(const char* bytes, size_t count)
{
    if (count < 3)
        return false;
    const char* end = bytes + count;
    for (const char* at = bytes + 2; at < end;) {
        const auto* found = static_cast<const char*>(std::memchr(at, '>', static_cast<size_t>(end - at)));
        if (!found)
            return false;
        if (found[-1] == ']' && found[-2] == ']')
            return true;
        at = found + 1;
    }
    return false;
}

template <class Unit> Unit* putAscii(const char* text, Unit* out)
{
    while (*text)
        *out++ = static_cast<Unit>(*text++);
    return out;
}

template <class Unit> Unit* putHexReference(uint32_t unit, Unit* out)
{
    static const char kDigits[] = "0123456789ABCDEF";
    out = putAscii("&#x", out);
    int shift = 28;
    while (shift > 0 && ((unit >> shift) & 0xF) == 0)
        shift -= 4;
    for (; shift >= 0; shift -= 4)
        *out++ = static_cast<Unit>(kDigits[(unit >> shift) & 0xF]);
    *out++ = static_cast<Unit>(';');
    return out;
}

// Standard UTF-8 of a character (at most U+10FFFF, no surrogate).
char* putUtf8(uint32_t unit, char* out)
{
    return out + xmlutf8::encodeUnit(unit, out);
}

// ---- escaping ----

enum : uint8_t { kAsIs = 0, kSpaceRun = 1, kReference = 2 };

// How the characters of one kind of text are written: an action per ASCII character, the references, and the
// highest character written plain.
struct EscapeRules {
    uint8_t action[128] = {};
    const char* reference[128] = {};
    uint32_t plainLimit = 0x10FFFF;
    bool protectSpaces = false;
};

// The references of the ASCII characters that may need one.
struct AsciiReferences {
    char text[128][8] = {};
    AsciiReferences()
    {
        for (int c = 0; c < 32; ++c) {
            char* out = putHexReference(static_cast<uint32_t>(c), text[c]);
            *out = '\0';
        }
        std::strcpy(text['\t'], "&#9;");
        std::strcpy(text['\n'], "&#10;");
        std::strcpy(text['\r'], "&#13;");
        std::strcpy(text[' '], "&#32;");
        std::strcpy(text['&'], "&amp;");
        std::strcpy(text['<'], "&lt;");
        std::strcpy(text['>'], "&gt;");
        std::strcpy(text['"'], "&quot;");
    }
};

const AsciiReferences& asciiReferences()
{
    static const AsciiReferences s_references;
    return s_references;
}

EscapeRules makeRules(bool attribute, bool protectSpaces, uint32_t plainLimit)
{
    const AsciiReferences& references = asciiReferences();
    EscapeRules rules;
    rules.plainLimit = plainLimit;
    rules.protectSpaces = protectSpaces;
    // A reader turns raw CR, LF and TAB into spaces, so wherever the text must survive a reading (attribute values,
    // protected text) they are written as character references.
    const bool referenceBreaks = attribute || protectSpaces;
    for (int c = 0; c < 128; ++c) {
        bool reference = c < 32 || c == '&' || c == '<' || c == '>' || (attribute && c == '"');
        if (c == '\t' || c == '\n' || c == '\r')
            reference = referenceBreaks;
        rules.action[c] = reference ? kReference : kAsIs;
        rules.reference[c] = references.text[c];
    }
    // Every second space of a run, and a leading and a trailing one, become references: a run survives the
    // reader's collapsing.
    if (protectSpaces)
        rules.action[' '] = kSpaceRun;
    return rules;
}

// Written plain: characters of the code page apart from the C1 controls and the units that are no characters.
inline bool isPlain(uint32_t unit, uint32_t limit)
{
    return unit <= limit && unit >= 0xA0 && (unit < 0xD800 || unit > 0xDFFF) && unit != 0xFFFE && unit != 0xFFFF;
}

// Tracks the position of a space within its run for kSpaceRun.
struct SpaceRun {
    size_t last = static_cast<size_t>(-2);
    size_t index = 0;

    // True when the space at position of a text of length units is written as a reference.
    bool asReference(size_t position, size_t length)
    {
        index = last + 1 == position ? index + 1 : 0;
        last = position;
        return position == 0 || position + 1 == length || (index & 1) != 0;
    }
};

// Escapes internal UTF-8 bytes into out.
template <class Unit> void escapeBytes(ChunkBuffer<Unit>& out, const char* bytes, size_t size, const EscapeRules& rules)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    SpaceRun spaces;
    size_t i = 0;
    while (i < size) {
        size_t sliceEnd = size - i > kSlice ? i + kSlice : size;
        while (sliceEnd < size && (s[sliceEnd] & 0xC0) == 0x80)
            --sliceEnd; // a slice ends on a character boundary
        Unit* o = out.room(kWorstUnits * (sliceEnd - i));
        while (i < sliceEnd) {
            const unsigned char c = s[i];
            if (c < 0x80) {
                const uint8_t action = rules.action[c];
                if (action == kAsIs) {
                    *o++ = static_cast<Unit>(c);
                } else if (action == kSpaceRun && !spaces.asReference(i, size)) {
                    *o++ = static_cast<Unit>(' ');
                } else {
                    o = putAscii(rules.reference[c], o);
                }
                ++i;
                continue;
            }
            size_t length;
            const uint32_t unit = xmlutf8::decodeUnit(s + i, length);
            if (!isPlain(unit, rules.plainLimit)) {
                o = putHexReference(unit, o);
            } else if constexpr (sizeof(Unit) == 1) {
                std::memcpy(o, s + i, length); // a character's internal bytes are its UTF-8
                o += length;
            } else {
                *o++ = static_cast<Unit>(unit);
            }
            i += length;
        }
        out.commit(o);
    }
}

// Escapes wide units into out.
template <class Unit>
void escapeWide(ChunkBuffer<Unit>& out, const wchar_t* text, size_t count, const EscapeRules& rules)
{
    SpaceRun spaces;
    size_t i = 0;
    while (i < count) {
        const size_t sliceEnd = count - i > kSlice ? i + kSlice : count;
        Unit* o = out.room(kWorstUnits * (sliceEnd - i));
        for (; i < sliceEnd; ++i) {
            const uint32_t c = static_cast<uint32_t>(text[i]);
            if (c < 0x80) {
                const uint8_t action = rules.action[c];
                if (action == kAsIs)
                    *o++ = static_cast<Unit>(c);
                else if (action == kSpaceRun && !spaces.asReference(i, count))
                    *o++ = static_cast<Unit>(' ');
                else
                    o = putAscii(rules.reference[c], o);
            } else if (!isPlain(c, rules.plainLimit)) {
                o = putHexReference(c, o);
            } else if constexpr (sizeof(Unit) == 1) {
                o = putUtf8(c, o);
            } else {
                *o++ = static_cast<Unit>(c);
            }
        }
        out.commit(o);
    }
}

// Wide units written as they are: into UTF-8 the way the code-page conversion does it (a surrogate pair joins,
// other units that are no characters become U+FFFD), into wide text unchanged.
void rawWide(ChunkBuffer<char>& out, const wchar_t* text, size_t count)
{
    size_t i = 0;
    while (i < count) {
        const size_t sliceEnd = count - i > kSlice ? i + kSlice : count;
        char* o = out.room(4 * (sliceEnd - i + 1));
        for (; i < sliceEnd; ++i) {
            uint32_t c = static_cast<uint32_t>(text[i]);
            if (c < 0x80) {
                *o++ = static_cast<char>(c);
                continue;
            }
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text[i + 1]) - 0xDC00);
                ++i;
            } else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
                c = 0xFFFD;
            }
            o = putUtf8(c, o);
        }
        out.commit(o);
    }
}

void rawWide(ChunkBuffer<wchar_t>& out, const wchar_t* text, size_t count)
{
    while (count > 0) {
        const size_t piece = count < kChunk ? count : kChunk;
        wchar_t* o = out.room(piece);
        std::memcpy(o, text, piece * sizeof(wchar_t));
        out.commit(o + piece);
        text += piece;
        count -= piece;
    }
}

template <class Unit> void rawBytes(ChunkBuffer<Unit>& out, const char* bytes, size_t size, bool ascii)
{
    if (ascii) {
        out.ascii(bytes, size);
        return;
    }
    std::wstring units;
    xmlutf8::appendToWide(bytes, size, units);
    rawWide(out, units.data(), units.size());
}

// ---- sinks: where the tree writer puts markup and texts ----

// UTF-8 bytes or wide text: markup and text go into one buffer.
template <class Unit> class DirectSink {
public:
    DirectSink(typename ChunkBuffer<Unit>::Flush flush, void* target, typename ChunkBuffer<Unit>::Flush refer = nullptr)
        : m_out(flush, target, refer)
    {
    }
    ~DirectSink() { m_out.flush(); }

    void markup(const char* text, size_t count) { m_out.ascii(text, count); }
    void repeat(char unit, size_t count) { m_out.repeat(unit, count); }
    void name(const DomName& name)
    {
        if (const DomNameData* data = name.data())
            rawBytes(m_out, data->bytes, data->length, data->ascii);
    }
    void escaped(const DomString& text, const EscapeRules& rules)
    {
        if (const String* form = text.stringForm())
            escapeWide(m_out, form->wx_str(), form->length(), rules);
        else
            escapeBytes(m_out, text.bytes(), text.byteCount(), rules);
    }
    void escaped(const String& text, const EscapeRules& rules)
    {
        escapeWide(m_out, text.wx_str(), text.length(), rules);
    }
    void raw(const DomString& text)
    {
        if (const String* form = text.stringForm())
            rawWide(m_out, form->wx_str(), form->length());
        else
            rawBytes(m_out, text.bytes(), text.byteCount(), text.ascii());
    }
    // A CDATA section's content: every "]]>" split across two sections.
    void cdata(const DomString& text)
    {
        // An empty section has no bytes to search (its byte pointer may be null).
        if (!text.stringForm() && !containsCDataEnd(text.bytes(), text.byteCount())) {
            raw(text);
            return;
        }
        String form;
        text.copyTo(form);
        if (form.find(L"]]>") == String::npos) {
            raw(text);
            return;
        }
        form.replaceAll(L"]]>", L"]]]]><![CDATA[>");
        rawWide(m_out, form.wx_str(), form.length());
    }
    void flush() { m_out.flush(); }

private:
    ChunkBuffer<Unit> m_out;
};

// Bytes of another code page: markup as single bytes, each text piece encoded on its own.
class EncodingSink {
public:
    EncodingSink(ChunkBuffer<char>::Flush flush, void* target, int codePage)
        : m_out(flush, target), m_piece(&flushToWideString, &m_units), m_codePage(codePage)
    {
    }
    ~EncodingSink() { m_out.flush(); }

    void markup(const char* text, size_t count) { m_out.ascii(text, count); }
    void repeat(char unit, size_t count) { m_out.repeat(unit, count); }
    void name(const DomName& name) { encode(name.str()); }
    void escaped(const DomString& text, const EscapeRules& rules)
    {
        if (const String* form = text.stringForm())
            escapeWide(m_piece, form->wx_str(), form->length(), rules);
        else
            escapeBytes(m_piece, text.bytes(), text.byteCount(), rules);
        encodePiece();
    }
    void escaped(const String& text, const EscapeRules& rules)
    {
        escapeWide(m_piece, text.wx_str(), text.length(), rules);
        encodePiece();
    }
    void raw(const DomString& text)
    {
        String form;
        text.copyTo(form);
        encode(form);
    }
    void cdata(const DomString& text)
    {
        String form;
        text.copyTo(form);
        form.replaceAll(L"]]>", L"]]]]><![CDATA[>");
        encode(form);
    }
    void flush() { m_out.flush(); }

private:
    void encodePiece()
    {
        m_piece.flush();
        encode(String(m_units));
        m_units.clear();
    }
    // The text's bytes in the code page without the terminating zero that the conversion adds.
    void encode(const String& text)
    {
        if (text.empty())
            return;
        EncodeString(text, m_bytes, static_cast<unsigned>(m_codePage));
        const size_t terminator = m_codePage == 1200 ? 2 : 1;
        if (m_bytes.size() < terminator)
            return;
        size_t count = m_bytes.size() - terminator;
        const char* bytes = m_bytes.data();
        while (count > 0) {
            const size_t piece = count < kChunk ? count : kChunk;
            char* o = m_out.room(piece);
            std::memcpy(o, bytes, piece);
            m_out.commit(o + piece);
            bytes += piece;
            count -= piece;
        }
    }

    ChunkBuffer<char> m_out;
    std::wstring m_units;
    ChunkBuffer<wchar_t> m_piece;
    std::vector<char> m_bytes;
    int m_codePage;
};

const char* encodingName(int codePage)
{
    switch (codePage) {
    case 1200:
    case 1201:
        return "UTF-16";
    case 12000:
    case 12001:
        return "UCS-4";
    case 28591:
        return "ISO-8859-1";
    case 65001:
        return "UTF-8";
    default:
        return "";
    }
}

bool endsWithLineFeed(const DomString& text)
{
    if (const String* form = text.stringForm())
        return !form->empty() && form->Last() == L'\n';
    return text.byteCount() != 0 && text.bytes()[text.byteCount() - 1] == '\n';
}

// Writes nodes into a sink with the layout of the options.
template <class Sink> class TreeWriter {
public:
    TreeWriter(const XmlWriteOptions& options, Sink& sink)
        : m_options(options), m_sink(sink), m_text(makeRules(false, false, options.plainLimit())),
          m_protected(makeRules(false, true, options.plainLimit())),
          m_attribute(makeRules(true, true, options.plainLimit()))
    {
    }

    void declaration()
    {
        put("<?xml version=\"1.0\" encoding=\"");
        put(encodingName(m_options.codePage()));
        put("\" standalone=\"yes\" ?>");
        if (m_options.lineBreaks())
            m_sink.markup("\n", 1);
    }

    void node(const DomNode& current)
    {
        const bool lineBreaks = m_options.lineBreaks();
        if (const DomElement* element = current.asElement()) {
            indent();
            m_sink.markup("<", 1);
            m_sink.name(element->nameData());
            for (const DomAttribute& a : element->attributes()) {
                m_sink.markup(" ", 1);
                m_sink.name(a.first);
                m_sink.markup("=\"", 2);
                m_sink.escaped(a.second, m_attribute);
                m_sink.markup("\"", 1);
            }
            if (!element->hasChildren()) {
                m_sink.markup("/>", 2);
            } else {
                m_sink.markup(">", 1);
                const DomText* only = element->childCount() == 1 ? element->firstChild()->asText() : nullptr;
                if (only) {
                    textContent(*only);
                    // A text that ends in a raw line break puts the end tag on a line of its own (an escaped break
                    // is written as a reference and does not).
                    const bool rawBreaks = only->verbatim || !m_options.translateEntities() || !only->escapeSpaces;
                    if (lineBreaks && rawBreaks && endsWithLineFeed(only->textData()))
                        indent();
                } else {
                    if (lineBreaks) {
                        m_sink.markup("\n", 1);
                        m_indent += m_options.indentWidth();
                    }
                    for (const DomNode* child = element->firstChild(); child; child = child->nextSibling())
                        node(*child);
                    if (lineBreaks) {
                        m_indent -= m_options.indentWidth();
                        indent();
                    }
                }
                m_sink.markup("</", 2);
                m_sink.name(element->nameData());
                m_sink.markup(">", 1);
            }
            if (lineBreaks)
                m_sink.markup("\n", 1);
        } else if (const DomComposite* composite = current.asComposite()) {
            children(*composite);
        } else if (const DomText* text = current.asText()) {
            indent();
            textContent(*text);
            if (lineBreaks)
                m_sink.markup("\n", 1);
        } else if (const DomCDATA* cdata = current.asCDATA()) {
            m_sink.markup("<![CDATA[", 9);
            m_sink.cdata(cdata->textData());
            m_sink.markup("]]>", 3);
            if (lineBreaks)
                m_sink.markup("\n", 1);
        }
        // Comments are kept in the tree but never written.
    }

    void children(const DomComposite& composite)
    {
        for (const DomNode* child = composite.firstChild(); child; child = child->nextSibling())
            node(*child);
    }

    void escape(const String& text) { m_sink.escaped(text, m_protected); }

private:
    void put(const char* markup) { m_sink.markup(markup, std::strlen(markup)); }

    void indent()
    {
        if (m_indent <= 0)
            return;
        const int width = m_options.indentWidth();
        if (m_options.useTabs()) {
            // A width of 0 or less would divide by zero; such a setting simply writes no indentation.
            if (width > 0)
                m_sink.repeat('\t', static_cast<size_t>(m_indent / width));
        } else {
            m_sink.repeat(' ', static_cast<size_t>(m_indent));
        }
    }

    void textContent(const DomText& text)
    {
        if (text.verbatim || !m_options.translateEntities())
            m_sink.raw(text.textData());
        else
            m_sink.escaped(text.textData(), text.escapeSpaces ? m_protected : m_text);
    }

    const XmlWriteOptions& m_options;
    Sink& m_sink;
    EscapeRules m_text;
    EscapeRules m_protected;
    EscapeRules m_attribute;
    int m_indent = 0;
};

template <class Sink> void writeDocument(const XmlWriteOptions& options, const Dom& dom, Sink& sink)
{
    TreeWriter<Sink> writer(options, sink);
    if (options.writeDeclaration())
        writer.declaration();
    writer.node(*dom.documentRoot());
    sink.flush();
}

// Writes the document's bytes to a byte target in the options' code page.
void writeBytes(const XmlWriteOptions& options, const Dom& dom, ChunkBuffer<char>::Flush flush, void* target,
                ChunkBuffer<char>::Flush refer = nullptr)
{
    if (options.codePage() == 65001) {
        DirectSink<char> sink(flush, target, refer);
        writeDocument(options, dom, sink);
    } else {
        EncodingSink sink(flush, target, options.codePage());
        writeDocument(options, dom, sink);
    }
}

} // namespace

uint32_t XmlWriteOptions::plainLimit() const
{
    switch (m_codePage) {
    case 65001:
    case 1200:
    case 1201:
    case 12000:
    case 12001:
        return 0x10FFFF;
    case 28591:
        return 0xFF;
    default:
        return 0x7F;
    }
}

String XmlWriteOptions::escape(const String& text) const
{
    String out;
    DirectSink<wchar_t> sink(&flushToWide, &out);
    TreeWriter<DirectSink<wchar_t>> writer(*this, sink);
    writer.escape(text);
    sink.flush();
    return out;
}

void XmlWriteOptions::write(const Dom& dom, std::wostream& stream)
{
    String out;
    toString(dom, out);
    stream.write(out.wx_str(), static_cast<std::streamsize>(out.length()));
}

void XmlWriteOptions::write(const Dom& dom, std::ostream& stream)
{
    writeBytes(*this, dom, &flushToStream, &stream);
}

void XmlWriteOptions::toBytes(const Dom& dom, std::string& out)
{
    out.clear();
    writeBytes(*this, dom, &flushToString, &out);
}

bool XmlWriteOptions::writeToFile(const Dom& dom, int fd)
{
    FileTarget file(fd);
    writeBytes(*this, dom, &flushToFile, &file, &referToFile);
    file.write();
    if (file.error() != 0)
        errno = file.error();
    return file.error() == 0;
}

void XmlWriteOptions::toString(const Dom& dom, String& out)
{
    out.clear();
    DirectSink<wchar_t> sink(&flushToWide, &out);
    writeDocument(*this, dom, sink);
}

void XmlWriteOptions::nodeToString(const DomNode& node, String& out)
{
    out.clear();
    DirectSink<wchar_t> sink(&flushToWide, &out);
    TreeWriter<DirectSink<wchar_t>> writer(*this, sink);
    writer.node(node);
    sink.flush();
}

void XmlWriteOptions::childrenToString(const DomNode& node, String& out)
{
    out.clear();
    const DomComposite* composite = node.asComposite();
    if (!composite)
        return;
    DirectSink<wchar_t> sink(&flushToWide, &out);
    TreeWriter<DirectSink<wchar_t>> writer(*this, sink);
    writer.children(*composite);
    sink.flush();
}

} // namespace quor
