#include "core/xml/DomReader.h"

#include <cwchar>
#include <istream>

#include "core/archive/BomDecoder.h"
#include "core/text/CodePage.h"
#include "core/xml/NamedEntities.h"
#include "core/xml/XmlNames.h"
#include "core/xml/XmlWriteOptions.h"

namespace quor {

namespace {

inline bool isSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r';
}

inline bool isValueBreaking(wchar_t c)
{
    return c == L'"' || c == L'&' || c == L'\'' || c == L'<' || c == L'>';
}

bool holdsNonSpace(const wchar_t* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (!isSpace(text[i]))
            return true;
    }
    return false;
}

// Above this many attributes the duplicate test switches from a linear search to a hash index.
constexpr size_t kLinearAttributeSearch = 16;

// A declaration longer than this is not taken as one.
constexpr size_t kMaxDeclarationLength = 64 * 1024;

} // namespace

// Decodes every character reference once: the named entities (with "nbsp" read as a space), decimal and
// hexadecimal references, and the system's own "&cr;", "&lf;" and "&tab;". A single pass, so that the text "&lt;"
// written as "&amp;lt;" reads back as "&lt;"; a reference that is not recognised stays as written.
static void decodeReferences(const wchar_t* text, size_t length, String& out)
{
    // Longest reference handled: "&#x" with eight digits and ";".
    constexpr size_t kMaxReference = 12;
    const wchar_t* p = text;
    const wchar_t* const end = text + length;
    std::wstring decoded;
    decoded.reserve(length);
    String one;
    while (p < end) {
        const wchar_t* amp = std::wmemchr(p, L'&', static_cast<size_t>(end - p));
        if (!amp) {
            decoded.append(p, static_cast<size_t>(end - p));
            break;
        }
        decoded.append(p, static_cast<size_t>(amp - p));
        const wchar_t* semi = amp + 1;
        while (semi < end && *semi != L';' && *semi != L'&' && static_cast<size_t>(semi - amp) < kMaxReference)
            ++semi;
        if (semi >= end || *semi != L';') {
            decoded.push_back(L'&');
            p = amp + 1;
            continue;
        }
        const std::wstring_view name(amp + 1, static_cast<size_t>(semi - amp - 1));
        if (name == L"cr") {
            decoded.push_back(L'\r');
        } else if (name == L"lf") {
            decoded.push_back(L'\n');
        } else if (name == L"tab") {
            decoded.push_back(L'\t');
        } else {
            one.clear();
            decodeEntities(amp, static_cast<size_t>(semi + 1 - amp), one);
            decoded.append(one.wx_str(), one.length());
        }
        p = semi + 1;
    }
    out.assign(decoded);
}

// ---- DomXmlException ----

DomXmlException::DomXmlException(int line, int column)
    : Exception(translate(L"Parse failed at line: %1, column: %2").arg(line).arg(column).str()), m_line(line),
      m_column(column)
{
}

// ---- DomBuilder ----

DomBuilder::DomBuilder(Dom& dom, const XmlWriteOptions* translator, XmlDeclaration* declaration)
    : m_dom(dom), m_translator(translator), m_declaration(declaration)
{
    m_stack.push_back(dom.documentRoot());
}

void DomBuilder::translate(const wchar_t* text, size_t length, String& out) const
{
    if (m_translator)
        m_translator->translateText(text, length, out);
    else
        out.assign(text, length);
}

bool DomBuilder::startElement(const wchar_t* name, size_t length)
{
    if (m_stack.size() > static_cast<size_t>(XmlWriteOptions::kMaxDepth))
        return false;
    m_attributeNames.clear();
    m_attributeIndex.clear();
    DomElement* element = m_stack.back()->appendChild(std::make_unique<DomElement>(String(name, length)));
    m_stack.push_back(element);
    return true;
}

void DomBuilder::endElement()
{
    if (m_stack.size() > 1)
        m_stack.pop_back();
}

bool DomBuilder::attribute(const wchar_t* name, size_t nameLength, const wchar_t* value, size_t valueLength)
{
    DomElement* element = m_stack.back()->asElement();
    if (!element)
        return true;
    const std::wstring_view key(name, nameLength);
    size_t index = m_attributeNames.size();
    if (m_attributeNames.size() < kLinearAttributeSearch) {
        for (size_t i = 0; i < m_attributeNames.size(); ++i) {
            if (m_attributeNames[i] == key) {
                index = i;
                break;
            }
        }
    } else {
        if (m_attributeIndex.empty()) {
            for (size_t i = 0; i < m_attributeNames.size(); ++i)
                m_attributeIndex.emplace(m_attributeNames[i], i);
        }
        auto it = m_attributeIndex.find(key);
        if (it != m_attributeIndex.end())
            index = it->second;
    }
    String text;
    translate(value, valueLength, text);
    auto& attributes = element->attributes();
    if (index < m_attributeNames.size() && index < attributes.size()) {
        attributes[index].second = std::move(text);
        return true;
    }
    if (attributes.size() >= XmlWriteOptions::kMaxAttributes)
        return false;
    // Most elements carry a few attributes: one allocation for them instead of a growth step per attribute.
    if (attributes.empty())
        attributes.reserve(4);
    attributes.emplace_back(String(name, nameLength), std::move(text));
    m_attributeNames.push_back(key);
    if (!m_attributeIndex.empty())
        m_attributeIndex.emplace(key, m_attributeNames.size() - 1);
    return true;
}

void DomBuilder::text(const wchar_t* text, size_t length)
{
    auto node = std::make_unique<DomText>();
    translate(text, length, node->text());
    m_stack.back()->appendChild(std::move(node));
}

void DomBuilder::cdata(const wchar_t* text, size_t length)
{
    // Adjacent sections merge, which joins the halves of a "]]>" that the writer split.
    if (DomNode* last = m_stack.back()->lastChild()) {
        if (DomCDATA* section = last->asCDATA()) {
            section->text().wxString::append(text, length);
            return;
        }
    }
    m_stack.back()->appendChild(std::make_unique<DomCDATA>(String(text, length)));
}

void DomBuilder::comment(const wchar_t* text, size_t length)
{
    m_stack.back()->appendChild(std::make_unique<DomComment>(String(text, length)));
}

void DomBuilder::pseudoAttribute(const wchar_t* name, size_t nameLength, const wchar_t* value, size_t valueLength)
{
    if (!m_declaration)
        return;
    const std::wstring_view key(name, nameLength);
    const std::wstring_view text(value, valueLength);
    if (key == L"version") {
        m_declaration->version = toNarrow(value, valueLength);
    } else if (key == L"encoding") {
        if (text == L"UTF-8")
            m_declaration->codePage = 65001;
        else if (text == L"ISO-8859-1")
            m_declaration->codePage = 28591;
    } else if (key == L"standalone") {
        m_declaration->standalone = text == L"yes";
    }
}

// ---- DomScanner ----

bool DomScanner::run(const wchar_t* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (!step(text, i))
            return false;
        const wchar_t c = text[i];
        if (c == L'\n') {
            ++line;
            column = 0;
        } else if (c != L'\r') {
            ++column;
        }
    }
    return true;
}

bool DomScanner::complete() const
{
    // Ending inside a tag, comment, section or instruction is a truncated document, whatever the depth says.
    return m_depth == 0 && (m_state == State::Prolog || m_state == State::Text || m_state == State::Content);
}

bool DomScanner::step(const wchar_t* text, size_t i)
{
    const wchar_t c = text[i];
    switch (m_state) {
    case State::Prolog:
        if (c == L'<') {
            m_return = State::Prolog;
            m_state = State::TagOpen;
            return true;
        }
        return isSpace(c);
    case State::InstructionStart:
        if (!isXmlNameStart(c))
            return false;
        m_state = State::InstructionTarget;
        return true;
    case State::InstructionTarget:
        if (isXmlNameChar(c))
            return true;
        if (isSpace(c) || c == L'?') {
            m_state = State::PseudoAttributes;
            return true;
        }
        return false;
    case State::InstructionEnd:
        if (c == L'>')
            m_state = m_return;
        return true;
    case State::TagOpen:
        if (c == L'/') {
            m_state = State::EndTagStart;
        } else if (isXmlNameStart(c)) {
            m_mark = i;
            m_state = State::ElementName;
        } else if (c == L'?') {
            m_state = State::InstructionStart;
        } else if (c == L'!') {
            m_state = State::MarkupDeclaration;
        } else {
            return false;
        }
        return true;
    case State::MarkupDeclaration:
        if (c == L'-') {
            m_state = State::CommentStart;
        } else if (c == L'[') {
            m_accumulated = 0;
            m_state = State::CDataKeyword;
        } else if (isXmlNameStart(c)) {
            m_mark = i;
            m_state = State::SkippedDeclaration;
        } else {
            return false;
        }
        return true;
    case State::SkippedDeclaration:
        if (c == L'>')
            m_state = m_return;
        return true;
    case State::ElementName:
        if (isXmlNameChar(c))
            return true;
        if (isSpace(c) || c == L'/' || c == L'>') {
            if (!m_builder.startElement(text + m_mark, i - m_mark))
                return false;
            if (isSpace(c)) {
                m_state = State::InTag;
            } else if (c == L'/') {
                m_state = State::EmptyElementEnd;
            } else {
                ++m_depth;
                m_state = State::Content;
            }
            return true;
        }
        return false;
    case State::InTag:
    inTag:
        if (isXmlNameChar(c)) {
            m_mark = i;
            m_state = State::AttributeName;
        } else if (c == L'/') {
            m_state = State::EmptyElementEnd;
        } else if (c == L'>') {
            ++m_depth;
            m_state = State::Content;
        } else if (!isSpace(c)) {
            return false;
        }
        return true;
    case State::AttributeName:
        if (isXmlNameChar(c))
            return true;
        m_nameMark = m_mark;
        m_nameEnd = i;
        if (isSpace(c)) {
            m_state = State::AfterAttributeName;
        } else if (c == L'=') {
            m_state = State::BeforeAttributeValue;
        } else {
            return false;
        }
        return true;
    case State::AfterAttributeName:
        if (c == L'=') {
            m_state = State::BeforeAttributeValue;
            return true;
        }
        if (isSpace(c))
            return true;
        if (!m_builder.attribute(text + m_nameMark, m_nameEnd - m_nameMark, text, 0))
            return false;
        m_state = State::InTag;
        goto inTag;
    case State::BeforeAttributeValue:
        if (isSpace(c))
            return true;
        if (c == L'"' || c == L'\'') {
            m_quote = c;
            m_quoted = true;
            m_state = State::QuotedValueStart;
            return true;
        }
        if (isValueBreaking(c))
            return false;
        // An unquoted value (not XML, accepted for hand-written files) starts with this character.
        m_quoted = false;
        m_mark = i;
        m_state = State::AttributeValue;
        return true;
    case State::QuotedValueStart:
        if (c == m_quote) {
            if (!m_builder.attribute(text + m_nameMark, m_nameEnd - m_nameMark, text, 0))
                return false;
            m_state = State::InTag;
            return true;
        }
        m_mark = i;
        m_state = State::AttributeValue;
        return true;
    case State::AttributeValue:
        if (m_quoted) {
            if (c != m_quote)
                return true;
        } else {
            if (isValueBreaking(c))
                return false;
            if (!isSpace(c))
                return true;
        }
        if (!m_builder.attribute(text + m_nameMark, m_nameEnd - m_nameMark, text + m_mark, i - m_mark))
            return false;
        m_state = State::InTag;
        return true;
    case State::PseudoAttributes:
        if (isXmlNameChar(c)) {
            m_mark = i;
            m_state = State::PseudoAttributeName;
        } else if (c == L'?') {
            m_state = State::InstructionEnd;
        } else if (!isSpace(c)) {
            return false;
        }
        return true;
    case State::PseudoAttributeName:
        if (isXmlNameChar(c))
            return true;
        m_nameMark = m_mark;
        m_nameEnd = i;
        if (isSpace(c)) {
            m_state = State::PseudoAfterName;
        } else if (c == L'=') {
            m_state = State::PseudoBeforeValue;
        } else {
            return false;
        }
        return true;
    case State::PseudoAfterName:
        if (c == L'=') {
            m_state = State::PseudoBeforeValue;
            return true;
        }
        return isSpace(c);
    case State::PseudoBeforeValue:
        if (c == L'"' || c == L'\'') {
            m_quote = c;
            m_state = State::PseudoValueStart;
            return true;
        }
        return isSpace(c);
    case State::PseudoValueStart:
        if (c == m_quote) {
            m_builder.pseudoAttribute(text + m_nameMark, m_nameEnd - m_nameMark, text, 0);
            m_state = State::PseudoAttributes;
            return true;
        }
        if (c == L'<')
            return false;
        m_mark = i;
        m_state = State::PseudoValue;
        return true;
    case State::PseudoValue:
        if (c == m_quote) {
            m_builder.pseudoAttribute(text + m_nameMark, m_nameEnd - m_nameMark, text + m_mark, i - m_mark);
            m_state = State::PseudoAttributes;
            return true;
        }
        return c != L'<';
    case State::EmptyElementEnd:
        if (c != L'>')
            return false;
        m_builder.endElement();
        m_state = State::Content;
        return true;
    case State::EndTagStart:
        if (!isXmlNameStart(c))
            return false;
        m_mark = i;
        m_state = State::EndTagName;
        return true;
    case State::EndTagName:
        if (isXmlNameChar(c))
            return true;
        if (c == L'>' || isSpace(c)) {
            m_builder.endElement();
            --m_depth;
            m_state = c == L'>' ? State::Content : State::EndTagEnd;
            return true;
        }
        return false;
    case State::EndTagEnd:
        if (c == L'>') {
            m_state = State::Content;
            return true;
        }
        return isSpace(c);
    case State::Text:
        if (c == L'<') {
            if (holdsNonSpace(text + m_mark, i - m_mark))
                m_builder.text(text + m_mark, i - m_mark);
            m_return = State::Content;
            m_state = State::TagOpen;
        }
        return true;
    case State::Content:
        if (c == L'<') {
            m_return = State::Content;
            m_state = State::TagOpen;
        } else {
            m_mark = i;
            m_state = State::Text;
        }
        return true;
    case State::CDataKeyword:
        m_accumulator[m_accumulated++] = c;
        if (m_accumulated == 6) {
            if (std::wmemcmp(m_accumulator, L"CDATA[", 6) != 0)
                return false;
            m_accumulated = 0;
            m_state = State::CDataStart;
        }
        return true;
    case State::CDataStart:
        m_mark = i;
        m_endMark = i;
        m_accumulated = 0;
        if (c == L']')
            m_accumulator[m_accumulated++] = c;
        m_state = State::CData;
        return true;
    case State::CData:
        if (c != L']' && c != L'>') {
            m_accumulated = 0;
            return true;
        }
        if (m_accumulated == 0)
            m_endMark = i;
        m_accumulator[m_accumulated++] = c;
        if (m_accumulated > 3) {
            m_accumulator[0] = m_accumulator[1];
            m_accumulator[1] = m_accumulator[2];
            m_accumulator[2] = m_accumulator[3];
            m_accumulated = 3;
            ++m_endMark;
        }
        if (m_accumulated == 3 && std::wmemcmp(m_accumulator, L"]]>", 3) == 0) {
            m_builder.cdata(text + m_mark, m_endMark - m_mark);
            m_accumulated = 0;
            m_state = m_return;
        }
        return true;
    case State::CommentStart:
        if (c != L'-')
            return false;
        m_state = State::CommentFirst;
        return true;
    case State::CommentFirst:
        m_mark = i;
        m_endMark = i;
        m_state = c == L'-' ? State::CommentDash : State::Comment;
        return true;
    case State::Comment:
        if (c == L'-') {
            m_endMark = i;
            m_state = State::CommentDash;
        }
        return true;
    case State::CommentDash:
        m_state = c == L'-' ? State::CommentEnd : State::Comment;
        return true;
    case State::CommentEnd:
        if (c != L'>')
            return false;
        m_builder.comment(text + m_mark, m_endMark - m_mark);
        m_state = m_return;
        return true;
    default:
        return false;
    }
}

// ---- XmlWriteOptions: reading ----

void XmlWriteOptions::translateText(const wchar_t* text, size_t length, String& out) const
{
    // Most texts need no change: copy them once.
    bool plain = true;
    for (size_t i = 0; i < length && plain; ++i) {
        const wchar_t c = text[i];
        plain = !(c == L'&' || c == L'\r' || c == L'\n' || c == L'\t' ||
                  (c == L' ' && i + 1 < length && text[i + 1] == L' '));
    }
    if (plain) {
        out.assign(text, length);
        return;
    }
    out.clear();
    // White space to spaces and runs of spaces collapsed, in one pass.
    std::wstring buffer;
    buffer.reserve(length);
    bool lastSpace = false;
    bool hasAmpersand = false;
    for (size_t i = 0; i < length; ++i) {
        wchar_t c = text[i];
        if (c == L'\r' || c == L'\n' || c == L'\t')
            c = L' ';
        if (c == L' ') {
            if (lastSpace)
                continue;
            lastSpace = true;
        } else {
            lastSpace = false;
            hasAmpersand |= c == L'&';
        }
        buffer.push_back(c);
    }
    if (!hasAmpersand) {
        out.assign(buffer);
        return;
    }
    decodeReferences(buffer.data(), buffer.size(), out);
}

String XmlWriteOptions::translateText(const String& text) const
{
    String out;
    translateText(text.wx_str(), text.length(), out);
    return out;
}

namespace {

XmlParseResult parseInto(Dom& dom, const wchar_t* text, size_t length, const XmlWriteOptions* translator, int firstLine,
                         int firstColumn)
{
    dom.reset();
    XmlParseResult result;
    DomBuilder builder(dom, translator);
    DomScanner scanner(builder);
    scanner.line = firstLine;
    scanner.column = firstColumn;
    const bool stepped = scanner.run(text, length);
    if (length != 0 && stepped && scanner.complete()) {
        result.ok = true;
        return result;
    }
    result.ok = false;
    result.line = scanner.line;
    result.column = scanner.column;
    return result;
}

} // namespace

XmlParseResult XmlWriteOptions::parse(Dom& dom, const String& text)
{
    return parseInto(dom, text.wx_str(), text.length(), m_translateEntities ? this : nullptr, 1, 0);
}

void XmlWriteOptions::read(XmlParseResult& result, Dom& dom, std::istream& stream)
{
    int codePage = m_codePage;
    int firstLine = 1;
    int firstColumn = 0;

    // The declaration pre-pass: bytes up to the "?>" of a leading "<?xml".
    const std::istream::pos_type start = stream.tellg();
    std::string declaration;
    bool complete = false;
    for (;;) {
        const int c = stream.get();
        if (c == std::char_traits<char>::eof())
            break;
        declaration.push_back(static_cast<char>(c));
        if (declaration.size() == 5 && declaration != "<?xml")
            break;
        if (declaration.size() > 6 && c == '>' && declaration[declaration.size() - 2] == '?') {
            complete = true;
            break;
        }
        if (declaration.size() > kMaxDeclarationLength)
            break;
    }
    if (complete) {
        const String wide = String::fromMultiByte(28591, declaration);
        XmlDeclaration found;
        Dom scratch;
        DomBuilder builder(scratch, nullptr, &found);
        DomScanner scanner(builder);
        scanner.run(wide.wx_str(), wide.length());
        if (found.codePage != 0)
            codePage = found.codePage;
        // Positions of the rest count from the end of the declaration, so failures are located in the file.
        firstLine = scanner.line;
        firstColumn = scanner.column;
    } else {
        // Anything but a whole declaration is part of the document: read it again.
        stream.clear();
        stream.seekg(start);
    }

    // The rest of the stream in one piece: a seekable stream tells its size, so the bytes are read into one
    // buffer without the copies of a growing one.
    std::string bytes;
    const std::istream::pos_type from = stream.tellg();
    if (from != std::istream::pos_type(-1) && stream.seekg(0, std::ios::end)) {
        const std::istream::pos_type to = stream.tellg();
        stream.seekg(from);
        if (to != std::istream::pos_type(-1) && to > from)
            bytes.reserve(static_cast<size_t>(to - from));
    }
    stream.clear();
    char buffer[64 * 1024];
    while (stream.read(buffer, sizeof buffer) || stream.gcount() > 0)
        bytes.append(buffer, static_cast<size_t>(stream.gcount()));
    // UTF-8 (the usual case) is decoded straight into the text the scanner runs over; anything else, and UTF-8
    // that does not decode, goes through the general decoding.
    std::wstring wide;
    if (codePage != 65001 || !decodeUtf8Strict(bytes.data(), bytes.size(), wide)) {
        String text;
        decodeText(bytes.data(), bytes.size(), text, codePage);
        wide.assign(text.wc_str(), text.length());
    }
    bytes = std::string();
    result = parseInto(dom, wide.data(), wide.size(), m_translateEntities ? this : nullptr, firstLine, firstColumn);
    if (!result.ok && m_throwOnError)
        throw DomXmlException(result.line, result.column);
}

} // namespace quor
