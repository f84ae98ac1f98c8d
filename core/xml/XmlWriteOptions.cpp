#include "core/xml/XmlWriteOptions.h"

#include <cwchar>
#include <ostream>

#include "core/text/CodePage.h"
#include "core/xml/NamedEntities.h"

namespace quor {

// Where the writer puts its output: markup pieces (ASCII) and text pieces (any characters).
class XmlWriteOptions::Sink {
public:
    virtual ~Sink() = default;
    virtual void markup(const wchar_t* text, size_t count) = 0;
    virtual void text(const wchar_t* text, size_t count) = 0;
    void markup(const wchar_t* text) { markup(text, std::wcslen(text)); }
    void text(const String& text) { this->text(text.wx_str(), text.length()); }
};

// Appends everything to a wide String.
class XmlWriteOptions::WideSink : public Sink {
public:
    explicit WideSink(String& out) : m_out(out) {}
    void markup(const wchar_t* text, size_t count) override { m_out.wxString::append(text, count); }
    void text(const wchar_t* text, size_t count) override { m_out.wxString::append(text, count); }

private:
    String& m_out;
};

// Writes bytes: markup as single bytes, text encoded in the target code page without its terminating zero.
class XmlWriteOptions::ByteSink : public Sink {
public:
    ByteSink(std::ostream& stream, int codePage) : m_stream(stream), m_codePage(codePage) {}
    ~ByteSink() override { flush(); }

    void markup(const wchar_t* text, size_t count) override
    {
        for (size_t i = 0; i < count; ++i)
            m_buffer.push_back(static_cast<char>(text[i]));
        flushIfFull();
    }
    void text(const wchar_t* text, size_t count) override
    {
        if (count == 0)
            return;
        m_piece.assign(text, count);
        EncodeString(m_piece, m_bytes, static_cast<unsigned>(m_codePage));
        const size_t terminator = m_codePage == 1200 ? 2 : 1;
        if (m_bytes.size() >= terminator)
            m_buffer.append(m_bytes.data(), m_bytes.size() - terminator);
        flushIfFull();
    }
    void flush()
    {
        if (!m_buffer.empty())
            m_stream.write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
        m_buffer.clear();
    }

private:
    void flushIfFull()
    {
        if (m_buffer.size() >= 64 * 1024)
            flush();
    }

    std::ostream& m_stream;
    int m_codePage;
    std::string m_buffer;
    std::vector<char> m_bytes;
    String m_piece;
};

namespace {

const wchar_t* encodingName(int codePage)
{
    switch (codePage) {
    case 1200:
    case 1201:
        return L"UTF-16";
    case 12000:
    case 12001:
        return L"UCS-4";
    case 28591:
        return L"ISO-8859-1";
    case 65001:
        return L"UTF-8";
    default:
        return L"";
    }
}

} // namespace

void XmlWriteOptions::writeDeclarationTo(Sink& sink)
{
    sink.markup(L"<?xml version=\"1.0\" encoding=\"");
    sink.markup(encodingName(m_codePage));
    sink.markup(L"\" standalone=\"yes\" ?>");
    if (m_lineBreaks)
        sink.markup(L"\n", 1);
}

void XmlWriteOptions::writeIndent(Sink& sink)
{
    if (m_indent <= 0)
        return;
    if (m_useTabs) {
        // A width of 0 or less would divide by zero; such a setting simply writes no indentation.
        if (m_indentWidth > 0)
            sink.markup(std::wstring(static_cast<size_t>(m_indent / m_indentWidth), L'\t').c_str());
    } else {
        sink.markup(std::wstring(static_cast<size_t>(m_indent), L' ').c_str());
    }
}

void XmlWriteOptions::escapeInto(const String& text, EscapeMode mode, bool protectSpaces, String& out) const
{
    out.clear();
    if (text.empty())
        return;
    std::wstring& buffer = m_escaped;
    buffer.clear();
    appendEscaped(text.wx_str(), text.length(), mode, protectSpaces, buffer);
    out.assign(buffer);
}

void XmlWriteOptions::appendEscaped(const wchar_t* text, size_t count, EscapeMode mode, bool protectSpaces,
                                    std::wstring& out) const
{
    if (count == 0)
        return;
    const size_t start = out.size();
    const bool attribute = mode == EscapeMode::Attribute;
    // A reader turns raw CR, LF and TAB into spaces, so wherever the text must survive a reading (attribute values,
    // protected text) they are written as character references.
    const bool referenceBreaks = attribute || protectSpaces;
    size_t spaceRun = 0;
    const wchar_t* run = text;
    const wchar_t* const end = text + count;
    auto flush = [&](const wchar_t* upTo) { out.append(run, static_cast<size_t>(upTo - run)); };
    for (const wchar_t* p = text; p < end; ++p) {
        const wchar_t c = *p;
        if (c == L' ') {
            // Every second space of a run becomes "&nbsp;": a run of spaces survives the reader's collapsing.
            if (protectSpaces && (spaceRun & 1) != 0) {
                flush(p);
                out.append(L"&nbsp;");
                run = p + 1;
            }
            ++spaceRun;
            continue;
        }
        spaceRun = 0;
        if (c > L' ' && c <= 127 && c != L'&' && c != L'<' && c != L'>' && c != L'"')
            continue;
        const wchar_t* replacement = nullptr;
        wchar_t numeric[16];
        switch (c) {
        case L'&':
            replacement = L"&amp;";
            break;
        case L'<':
            replacement = L"&lt;";
            break;
        case L'>':
            replacement = L"&gt;";
            break;
        case L'"':
            if (attribute)
                replacement = L"&quot;";
            break;
        case L'\t':
            if (referenceBreaks)
                replacement = L"&#9;";
            break;
        case L'\n':
            if (referenceBreaks)
                replacement = L"&#10;";
            break;
        case L'\r':
            if (referenceBreaks)
                replacement = L"&#13;";
            break;
        default:
            // Control characters and everything beyond ASCII: the entity name, else a hexadecimal reference.
            replacement = namedEntityTable().reference(c);
            if (!replacement) {
                std::swprintf(numeric, 16, L"&#x%lX;", static_cast<unsigned long>(c));
                replacement = numeric;
            }
            break;
        }
        if (!replacement)
            continue;
        flush(p);
        out.append(replacement);
        run = p + 1;
    }
    flush(end);
    if (!protectSpaces)
        return;
    if (out[start] == L' ')
        out.replace(start, 1, L"&nbsp;");
    if (out.size() - start > 1 && out.back() == L' ')
        out.replace(out.size() - 1, 1, L"&nbsp;");
}

String XmlWriteOptions::escape(const String& text) const
{
    String out;
    escapeInto(text, EscapeMode::Text, true, out);
    return out;
}

void XmlWriteOptions::writeTextContent(const DomText& node, Sink& sink)
{
    if (node.verbatim || !m_translateEntities) {
        sink.text(node.text());
        return;
    }
    m_escaped.clear();
    appendEscaped(node.text().wx_str(), node.text().length(), EscapeMode::Text, node.escapeSpaces, m_escaped);
    sink.text(m_escaped.data(), m_escaped.size());
}

void XmlWriteOptions::writeNode(const DomNode& node, Sink& sink)
{
    if (const DomElement* element = node.asElement()) {
        writeIndent(sink);
        sink.markup(L"<", 1);
        sink.text(element->name());
        for (const DomElement::Attribute& a : element->attributes()) {
            sink.markup(L" ", 1);
            sink.text(a.first);
            sink.markup(L"=\"", 2);
            m_escaped.clear();
            appendEscaped(a.second.wx_str(), a.second.length(), EscapeMode::Attribute, true, m_escaped);
            sink.text(m_escaped.data(), m_escaped.size());
            sink.markup(L"\"", 1);
        }
        if (!element->hasChildren()) {
            sink.markup(L"/>", 2);
        } else {
            sink.markup(L">", 1);
            const DomText* only = element->childCount() == 1 ? element->firstChild()->asText() : nullptr;
            if (only) {
                writeTextContent(*only, sink);
                // A text that ends in a raw line break puts the end tag on a line of its own (an escaped break
                // is written as a reference and does not).
                const bool rawBreaks = only->verbatim || !m_translateEntities || !only->escapeSpaces;
                if (m_lineBreaks && rawBreaks && only->text().length() > 0 && only->text().Last() == L'\n')
                    writeIndent(sink);
            } else {
                if (m_lineBreaks) {
                    sink.markup(L"\n", 1);
                    m_indent += m_indentWidth;
                }
                for (const DomNode* child : element->children())
                    writeNode(*child, sink);
                if (m_lineBreaks) {
                    m_indent -= m_indentWidth;
                    writeIndent(sink);
                }
            }
            sink.markup(L"</", 2);
            sink.text(element->name());
            sink.markup(L">", 1);
        }
        if (m_lineBreaks)
            sink.markup(L"\n", 1);
    } else if (const DomComposite* composite = node.asComposite()) {
        for (const DomNode* child : composite->children())
            writeNode(*child, sink);
    } else if (const DomText* text = node.asText()) {
        writeIndent(sink);
        writeTextContent(*text, sink);
        if (m_lineBreaks)
            sink.markup(L"\n", 1);
    } else if (const DomCDATA* cdata = node.asCDATA()) {
        sink.markup(L"<![CDATA[");
        if (cdata->text().find(L"]]>") == String::npos) {
            sink.text(cdata->text());
        } else {
            String split(cdata->text());
            split.replaceAll(L"]]>", L"]]]]><![CDATA[>");
            sink.text(split);
        }
        sink.markup(L"]]>", 3);
        if (m_lineBreaks)
            sink.markup(L"\n", 1);
    }
    // Comments are kept in the tree but never written.
}

void XmlWriteOptions::write(const Dom& dom, std::wostream& stream)
{
    String out;
    toString(dom, out);
    stream.write(out.wx_str(), static_cast<std::streamsize>(out.length()));
}

void XmlWriteOptions::write(const Dom& dom, std::ostream& stream)
{
    ByteSink sink(stream, m_codePage);
    if (m_writeDeclaration)
        writeDeclarationTo(sink);
    m_indent = 0;
    writeNode(*dom.documentRoot(), sink);
    sink.flush();
}

void XmlWriteOptions::toString(const Dom& dom, String& out)
{
    out.clear();
    WideSink sink(out);
    if (m_writeDeclaration)
        writeDeclarationTo(sink);
    m_indent = 0;
    writeNode(*dom.documentRoot(), sink);
}

void XmlWriteOptions::nodeToString(const DomNode& node, String& out)
{
    out.clear();
    WideSink sink(out);
    m_indent = 0;
    writeNode(node, sink);
}

void XmlWriteOptions::childrenToString(const DomNode& node, String& out)
{
    out.clear();
    const DomComposite* composite = node.asComposite();
    if (!composite)
        return;
    WideSink sink(out);
    m_indent = 0;
    for (const DomNode* child : composite->children())
        writeNode(*child, sink);
}

} // namespace quor
