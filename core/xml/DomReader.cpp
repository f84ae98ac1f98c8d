#include "core/xml/DomReader.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <memory>
#include <string_view>

#include "core/archive/BomDecoder.h"
#include "core/text/CodePage.h"
#include "core/xml/DomArena.h"
#include "core/xml/NamedEntities.h"
#include "core/xml/XmlNames.h"
#include "core/xml/XmlUtf8.h"
#include "core/xml/XmlWriteOptions.h"

namespace quor {

namespace {

// ---- characters of the input ----

enum : uint8_t { kSpace = 1, kNameStart = 2, kNameChar = 4, kValueBreak = 8 };

struct ByteClasses {
    uint8_t of[256] = {};
    constexpr ByteClasses()
    {
        for (int c = 0; c < 128; ++c) {
            uint8_t bits = 0;
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
                bits |= kSpace;
            if (isXmlNameStart(static_cast<wchar_t>(c)))
                bits |= kNameStart;
            if (isXmlNameChar(static_cast<wchar_t>(c)))
                bits |= kNameChar;
            if (c == '"' || c == '&' || c == '\'' || c == '<' || c == '>')
                bits |= kValueBreak;
            of[c] = bits;
        }
    }
};
constexpr ByteClasses s_classes;

inline bool isSpace(unsigned char c)
{
    return (s_classes.of[c] & kSpace) != 0;
}

inline bool isValueBreaking(unsigned char c)
{
    return (s_classes.of[c] & kValueBreak) != 0;
}

// Bytes of the name character at p (0 when it is none); start asks for a name start character.
size_t wideNameCharacter(const unsigned char* p, bool start)
{
    size_t length;
    const wchar_t unit = static_cast<wchar_t>(xmlutf8::decodeUnit(p, length));
    return (start ? isXmlNameStart(unit) : isXmlNameChar(unit)) ? length : 0;
}

inline size_t nameCharacter(const unsigned char* p, bool start)
{
    if (*p < 0x80)
        return (s_classes.of[*p] & (start ? kNameStart : kNameChar)) != 0;
    return wideNameCharacter(p, start);
}

// Moves i past the name characters that follow; ASCII ones take a table lookup each.
inline size_t skipNameCharacters(const unsigned char* s, size_t i, size_t n)
{
    for (;;) {
        while (i < n && (s_classes.of[s[i]] & kNameChar))
            ++i;
        if (i == n || s[i] < 0x80)
            return i;
        const size_t step = wideNameCharacter(s + i, false);
        if (step == 0)
            return i;
        i += step;
    }
}

bool holdsNonSpace(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (!isSpace(static_cast<unsigned char>(text[i])))
            return true;
    }
    return false;
}

// Position of the first "ab" pair at or after from, or npos.
size_t findPair(const unsigned char* s, size_t from, size_t length, unsigned char a, unsigned char b)
{
    while (from + 1 < length) {
        const void* hit = std::memchr(s + from, a, length - from - 1);
        if (!hit)
            return std::string::npos;
        const size_t at = static_cast<size_t>(static_cast<const unsigned char*>(hit) - s);
        if (s[at + 1] == b)
            return at;
        from = at + 1;
    }
    return std::string::npos;
}

// ---- references ----

// A declaration longer than this is not taken as one.
constexpr size_t kMaxDeclarationLength = 64 * 1024;
// A reference spans at most this many characters from "&" to ";" exclusive ("&#x" with eight digits).
constexpr size_t kMaxReference = 12;

bool isCharacter(uint32_t code)
{
    return code != 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// The character of a reference's name (between "&" and ";"), or 0: the system's own "cr", "lf" and "tab", decimal
// and hexadecimal references of at most eight digits, and the named entities.
uint32_t referenceCharacter(const char* name, size_t length)
{
    if (length == 0)
        return 0;
    if (name[0] == '#') {
        size_t i = 1;
        const bool hex = i < length && (name[i] == 'x' || name[i] == 'X');
        if (hex)
            ++i;
        const size_t digits = length - i;
        if (digits == 0 || digits > 8)
            return 0;
        uint32_t code = 0;
        for (; i < length; ++i) {
            const char c = name[i];
            int value;
            if (c >= '0' && c <= '9')
                value = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                value = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                value = c - 'A' + 10;
            else
                return 0;
            code = code * (hex ? 16 : 10) + static_cast<uint32_t>(value);
        }
        return isCharacter(code) ? code : 0;
    }
    const std::string_view key(name, length);
    if (key == "amp")
        return '&';
    if (key == "lt")
        return '<';
    if (key == "gt")
        return '>';
    if (key == "quot")
        return '"';
    if (key == "apos")
        return '\'';
    if (key == "cr")
        return '\r';
    if (key == "lf")
        return '\n';
    if (key == "tab")
        return '\t';
    wchar_t wide[kMaxReference];
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 0x80)
            return 0;
        wide[i] = c;
    }
    return static_cast<uint32_t>(namedEntityTable().character(std::wstring_view(wide, length)));
}

// The normalisation of texts and attribute values into out, which has room for length bytes (it never grows):
// CR, LF and TAB become spaces, runs of spaces collapse to one, and each character reference is decoded once,
// after the collapsing (so "&#32;&#32;" stays two spaces). A reference that is not recognised stays as written.
// Answers the bytes written.
size_t normalise(const char* text, size_t length, char* out, bool& ascii)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    char* o = out;
    unsigned char any = 0;
    bool lastSpace = false;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = s[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!lastSpace)
                *o++ = ' ';
            lastSpace = true;
            continue;
        }
        lastSpace = false;
        if (c != '&') {
            *o++ = static_cast<char>(c);
            any |= c;
            continue;
        }
        // A reference ends at the first ";" within reach; "&", white space or the limit come first in text that is
        // not one (a name or number never holds white space, so the collapsing cannot change the outcome).
        size_t semi = i + 1;
        while (semi < length && semi - i < kMaxReference && s[semi] != ';' && s[semi] != '&' && !isSpace(s[semi]))
            ++semi;
        uint32_t code = 0;
        if (semi < length && s[semi] == ';')
            code = referenceCharacter(text + i + 1, semi - i - 1);
        if (code == 0) {
            *o++ = '&';
            continue;
        }
        if (code < 0x80) {
            *o++ = static_cast<char>(code);
        } else {
            o += xmlutf8::encodeUnit(code, o);
            any |= 0x80;
        }
        i = semi;
    }
    ascii = any < 0x80;
    return static_cast<size_t>(o - out);
}

bool isAsciiText(const char* text, size_t length)
{
    return xmlutf8::asciiPrefix(text, length) == length;
}

} // namespace

// ---- DomXmlException ----

DomXmlException::DomXmlException(int line, int column)
    : Exception(translate(L"Parse failed at line: %1, column: %2").arg(line).arg(column).str()), m_line(line),
      m_column(column)
{
}

// ---- DomBuilder ----

DomBuilder::DomBuilder(Dom& dom, const XmlWriteOptions* translator, XmlDeclaration* declaration)
    : m_arena(&dom.resetForReading()), m_translate(translator != nullptr), m_declaration(declaration)
{
    m_stack.reserve(64);
    m_stack.push_back(dom.documentRoot());
}

DomBuilder::Stored DomBuilder::store(const char* text, size_t length, bool translate)
{
    if (length == 0)
        return {nullptr, 0, true};
    char* out = m_arena->beginBytes(length);
    size_t used = length;
    bool ascii;
    if (translate) {
        used = normalise(text, length, out, ascii);
    } else {
        std::memcpy(out, text, length);
        ascii = isAsciiText(text, length);
    }
    m_arena->finishBytes(out, used);
    return {out, static_cast<uint32_t>(used), ascii};
}

template <class Node> Node* DomBuilder::makeLeaf(const char* text, size_t length, bool translate)
{
    auto* node = new (m_arena->allocateNode(sizeof(Node))) Node;
    node->m_flags |= DomNode::kInArena;
    const Stored stored = store(text, length, translate);
    node->m_text.borrow(stored.bytes, stored.length, stored.ascii);
    m_stack.back()->link(node, nullptr);
    return node;
}

void DomBuilder::commitAttributes()
{
    if (!m_tagElement)
        return;
    if (!m_attributes.empty()) {
        const size_t count = m_attributes.size();
        auto* items = static_cast<DomAttribute*>(m_arena->allocateAligned(count * sizeof(DomAttribute)));
        for (size_t i = 0; i < count; ++i) {
            const PendingAttribute& pending = m_attributes[i];
            auto* attribute = new (items + i) DomAttribute;
            attribute->first.borrow(pending.name);
            attribute->second.borrow(pending.value, pending.length, pending.ascii);
        }
        DomAttributeList& list = m_tagElement->m_attributes;
        list.m_items = items;
        list.m_size = static_cast<uint32_t>(count);
        list.m_capacity = 0; // the array belongs to the arena
        m_attributes.clear();
    }
    m_tagElement = nullptr;
}

void DomBuilder::expectInput(size_t bytes)
{
    m_arena->expect(bytes);
}

void DomBuilder::finish()
{
    commitAttributes();
}

bool DomBuilder::startElement(const char* name, size_t length)
{
    commitAttributes();
    if (m_stack.size() > static_cast<size_t>(XmlWriteOptions::kMaxDepth))
        return false;
    const DomNameData* data = m_arena->intern(name, length);
    auto* element = new (m_arena->allocateNode(sizeof(DomElement))) DomElement(DomElement::Read{}, data);
    element->m_flags |= DomNode::kInArena;
    m_stack.back()->link(element, nullptr);
    m_stack.push_back(element);
    m_tagElement = element;
    ++m_tagStamp;
    return true;
}

void DomBuilder::endElement()
{
    commitAttributes();
    if (m_stack.size() > 1)
        m_stack.pop_back();
}

bool DomBuilder::attribute(const char* name, size_t nameLength, const char* value, size_t valueLength)
{
    if (!m_tagElement)
        return true;
    DomNameData* data = m_arena->intern(name, nameLength);
    const Stored stored = store(value, valueLength, m_translate);
    const PendingAttribute pending{data, stored.bytes, stored.length, stored.ascii};
    if (data->stamp == m_tagStamp) {
        // A repeated name takes the later value in place.
        m_attributes[data->slot] = pending;
        return true;
    }
    if (m_attributes.size() >= XmlWriteOptions::kMaxAttributes)
        return false;
    data->stamp = m_tagStamp;
    data->slot = static_cast<uint32_t>(m_attributes.size());
    m_attributes.push_back(pending);
    return true;
}

void DomBuilder::text(const char* text, size_t length)
{
    commitAttributes();
    makeLeaf<DomText>(text, length, m_translate);
}

void DomBuilder::cdata(const char* text, size_t length)
{
    commitAttributes();
    // Adjacent sections merge, which joins the halves of a "]]>" that the writer split.
    if (DomNode* last = m_stack.back()->lastChild()) {
        if (DomCDATA* section = last->asCDATA()) {
            const DomString& before = section->m_text;
            const size_t joined = size_t(before.byteCount()) + length;
            char* bytes = m_arena->beginBytes(joined);
            if (before.byteCount() != 0)
                std::memcpy(bytes, before.bytes(), before.byteCount());
            if (length != 0)
                std::memcpy(bytes + before.byteCount(), text, length);
            section->m_text.borrow(bytes, static_cast<uint32_t>(joined), before.ascii() && isAsciiText(text, length));
            return;
        }
    }
    makeLeaf<DomCDATA>(text, length, false);
}

void DomBuilder::comment(const char* text, size_t length)
{
    commitAttributes();
    makeLeaf<DomComment>(text, length, false);
}

void DomBuilder::pseudoAttribute(const char* name, size_t nameLength, const char* value, size_t valueLength)
{
    if (!m_declaration)
        return;
    const std::string_view key(name, nameLength);
    const std::string_view text(value, valueLength);
    if (key == "version") {
        std::wstring wide;
        xmlutf8::appendToWide(value, valueLength, wide);
        m_declaration->version = toNarrow(wide.data(), wide.size());
    } else if (key == "encoding") {
        if (text == "UTF-8")
            m_declaration->codePage = 65001;
        else if (text == "ISO-8859-1")
            m_declaration->codePage = 28591;
    } else if (key == "standalone") {
        m_declaration->standalone = text == "yes";
    }
}

// ---- DomScanner ----

void DomScanner::advance(const char* text, size_t length)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    size_t from = 0;
    if (const void* last = length ? ::memrchr(s, '\n', length) : nullptr) {
        line += static_cast<int>(std::count(s, s + length, '\n'));
        column = 0;
        from = static_cast<size_t>(static_cast<const unsigned char*>(last) - s) + 1;
    }
    for (size_t i = from; i < length; ++i) {
        // Continuation bytes belong to the character before them.
        if (s[i] != '\r' && (s[i] & 0xC0) != 0x80)
            ++column;
    }
}

bool DomScanner::complete() const
{
    // Ending inside a tag, comment, section or instruction is a truncated document, whatever the depth says.
    return m_depth == 0 && (m_state == State::Prolog || m_state == State::Text || m_state == State::Content);
}

bool DomScanner::run(const char* text, size_t length)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const size_t n = length;
    size_t i = 0;
    size_t step = 0;
    unsigned char c = 0;

    // Each state is a label; a state that runs out of input records itself and returns, so that complete() can
    // tell where the text ended.
#define XML_AT_END(S)                                                                                                  \
    if (i >= n) {                                                                                                      \
        m_state = State::S;                                                                                            \
        return true;                                                                                                   \
    }
#define XML_FAIL(at)                                                                                                   \
    do {                                                                                                               \
        advance(text, (at));                                                                                           \
        return false;                                                                                                  \
    } while (false)
#define XML_SKIP_SPACES()                                                                                              \
    while (i < n && isSpace(s[i]))                                                                                     \
    ++i
#define XML_RETURN_STATE()                                                                                             \
    do {                                                                                                               \
        if (m_return == State::Prolog)                                                                                 \
            goto Prolog;                                                                                               \
        goto Content;                                                                                                  \
    } while (false)

    switch (m_state) {
    case State::Prolog:
        goto Prolog;
    case State::InstructionStart:
        goto InstructionStart;
    case State::InstructionTarget:
        goto InstructionTarget;
    case State::InstructionEnd:
        goto InstructionEnd;
    case State::TagOpen:
        goto TagOpen;
    case State::MarkupDeclaration:
        goto MarkupDeclaration;
    case State::SkippedDeclaration:
        goto SkippedDeclaration;
    case State::ElementName:
        goto ElementName;
    case State::InTag:
        goto InTag;
    case State::AttributeName:
        goto AttributeName;
    case State::AfterAttributeName:
        goto AfterAttributeName;
    case State::BeforeAttributeValue:
        goto BeforeAttributeValue;
    case State::QuotedValueStart:
        goto QuotedValueStart;
    case State::AttributeValue:
        goto AttributeValue;
    case State::PseudoAttributes:
        goto PseudoAttributes;
    case State::PseudoAttributeName:
        goto PseudoAttributeName;
    case State::PseudoAfterName:
        goto PseudoAfterName;
    case State::PseudoBeforeValue:
        goto PseudoBeforeValue;
    case State::PseudoValueStart:
        goto PseudoValueStart;
    case State::PseudoValue:
        goto PseudoValue;
    case State::EmptyElementEnd:
        goto EmptyElementEnd;
    case State::EndTagStart:
        goto EndTagStart;
    case State::EndTagName:
        goto EndTagName;
    case State::EndTagEnd:
        goto EndTagEnd;
    case State::Text:
        goto Text;
    case State::Content:
        goto Content;
    case State::CDataKeyword:
        goto CDataKeyword;
    case State::CDataStart:
    case State::CData:
        goto CData;
    case State::CommentStart:
        goto CommentStart;
    case State::CommentFirst:
        goto CommentFirst;
    case State::Comment:
    case State::CommentDash:
        goto Comment;
    case State::CommentEnd:
        goto CommentEnd;
    }
    return false;

Prolog:
    XML_SKIP_SPACES();
    XML_AT_END(Prolog)
    if (s[i] != '<')
        XML_FAIL(i);
    m_return = State::Prolog;
    ++i;
    goto TagOpen;

TagOpen:
    XML_AT_END(TagOpen)
    c = s[i];
    if (c == '/') {
        ++i;
        goto EndTagStart;
    }
    if (c == '?') {
        ++i;
        goto InstructionStart;
    }
    if (c == '!') {
        ++i;
        goto MarkupDeclaration;
    }
    if ((step = nameCharacter(s + i, true)) == 0)
        XML_FAIL(i);
    m_mark = i;
    i += step;
    goto ElementName;

ElementName:
    i = skipNameCharacters(s, i, n);
    XML_AT_END(ElementName)
    c = s[i];
    if (!isSpace(c) && c != '/' && c != '>')
        XML_FAIL(i);
    if (!m_builder.startElement(text + m_mark, i - m_mark))
        XML_FAIL(i);
    ++i;
    if (c == '>') {
        ++m_depth;
        goto Content;
    }
    if (c == '/')
        goto EmptyElementEnd;
    goto InTag;

InTag:
    XML_SKIP_SPACES();
    XML_AT_END(InTag)
    c = s[i];
    if ((step = nameCharacter(s + i, false)) != 0) {
        m_mark = i;
        i += step;
        goto AttributeName;
    }
    if (c == '/') {
        ++i;
        goto EmptyElementEnd;
    }
    if (c == '>') {
        ++i;
        ++m_depth;
        goto Content;
    }
    XML_FAIL(i);

AttributeName:
    i = skipNameCharacters(s, i, n);
    XML_AT_END(AttributeName)
    c = s[i];
    m_nameMark = m_mark;
    m_nameEnd = i;
    if (isSpace(c)) {
        ++i;
        goto AfterAttributeName;
    }
    if (c == '=') {
        ++i;
        goto BeforeAttributeValue;
    }
    XML_FAIL(i);

AfterAttributeName:
    XML_SKIP_SPACES();
    XML_AT_END(AfterAttributeName)
    if (s[i] == '=') {
        ++i;
        goto BeforeAttributeValue;
    }
    // A name without a value; the character that follows starts what comes next in the tag.
    if (!m_builder.attribute(text + m_nameMark, m_nameEnd - m_nameMark, text, 0))
        XML_FAIL(i);
    goto InTag;

BeforeAttributeValue:
    XML_SKIP_SPACES();
    XML_AT_END(BeforeAttributeValue)
    c = s[i];
    if (c == '"' || c == '\'') {
        m_quote = c;
        m_quoted = true;
        ++i;
        goto QuotedValueStart;
    }
    if (isValueBreaking(c))
        XML_FAIL(i);
    // An unquoted value (not XML, accepted for hand-written files) starts with this character.
    m_quoted = false;
    m_mark = i;
    ++i;
    goto AttributeValue;

QuotedValueStart:
    XML_AT_END(QuotedValueStart)
    if (s[i] == m_quote) {
        if (!m_builder.attribute(text + m_nameMark, m_nameEnd - m_nameMark, text, 0))
            XML_FAIL(i);
        ++i;
        goto InTag;
    }
    m_mark = i;
    goto AttributeValue;

AttributeValue:
    if (m_quoted) {
        const void* quote = std::memchr(s + i, m_quote, n - i);
        if (!quote) {
            i = n;
            XML_AT_END(AttributeValue)
        }
        i = static_cast<size_t>(static_cast<const unsigned char*>(quote) - s);
    } else {
        for (; i < n; ++i) {
            c = s[i];
            if (isValueBreaking(c))
                XML_FAIL(i);
            if (isSpace(c))
                break;
        }
        XML_AT_END(AttributeValue)
    }
    if (!m_builder.attribute(text + m_nameMark, m_nameEnd - m_nameMark, text + m_mark, i - m_mark))
        XML_FAIL(i);
    ++i;
    goto InTag;

EmptyElementEnd:
    XML_AT_END(EmptyElementEnd)
    if (s[i] != '>')
        XML_FAIL(i);
    m_builder.endElement();
    ++i;
    goto Content;

EndTagStart:
    XML_AT_END(EndTagStart)
    if ((step = nameCharacter(s + i, true)) == 0)
        XML_FAIL(i);
    i += step;
    goto EndTagName;

EndTagName:
    // End tags are not compared with their start tags.
    i = skipNameCharacters(s, i, n);
    XML_AT_END(EndTagName)
    c = s[i];
    if (c != '>' && !isSpace(c))
        XML_FAIL(i);
    m_builder.endElement();
    --m_depth;
    ++i;
    if (c == '>')
        goto Content;
    goto EndTagEnd;

EndTagEnd:
    XML_SKIP_SPACES();
    XML_AT_END(EndTagEnd)
    if (s[i] != '>')
        XML_FAIL(i);
    ++i;
    goto Content;

Content:
    XML_AT_END(Content)
    if (s[i] == '<') {
        m_return = State::Content;
        ++i;
        goto TagOpen;
    }
    m_mark = i;
    goto Text;

Text : {
    const void* open = std::memchr(s + i, '<', n - i);
    if (!open) {
        i = n;
        XML_AT_END(Text)
    }
    const size_t at = static_cast<size_t>(static_cast<const unsigned char*>(open) - s);
    if (holdsNonSpace(text + m_mark, at - m_mark))
        m_builder.text(text + m_mark, at - m_mark);
    m_return = State::Content;
    i = at + 1;
    goto TagOpen;
}

MarkupDeclaration:
    XML_AT_END(MarkupDeclaration)
    c = s[i];
    if (c == '-') {
        ++i;
        goto CommentStart;
    }
    if (c == '[') {
        m_accumulated = 0;
        m_keywordMatches = true;
        ++i;
        goto CDataKeyword;
    }
    if ((step = nameCharacter(s + i, true)) == 0)
        XML_FAIL(i);
    i += step;
    goto SkippedDeclaration;

SkippedDeclaration : {
    const void* close = std::memchr(s + i, '>', n - i);
    if (!close) {
        i = n;
        XML_AT_END(SkippedDeclaration)
    }
    i = static_cast<size_t>(static_cast<const unsigned char*>(close) - s) + 1;
    XML_RETURN_STATE();
}

InstructionStart:
    XML_AT_END(InstructionStart)
    if ((step = nameCharacter(s + i, true)) == 0)
        XML_FAIL(i);
    i += step;
    goto InstructionTarget;

InstructionTarget:
    i = skipNameCharacters(s, i, n);
    XML_AT_END(InstructionTarget)
    c = s[i];
    if (!isSpace(c) && c != '?')
        XML_FAIL(i);
    ++i;
    goto PseudoAttributes;

InstructionEnd : {
    const void* close = std::memchr(s + i, '>', n - i);
    if (!close) {
        i = n;
        XML_AT_END(InstructionEnd)
    }
    i = static_cast<size_t>(static_cast<const unsigned char*>(close) - s) + 1;
    XML_RETURN_STATE();
}

PseudoAttributes:
    XML_SKIP_SPACES();
    XML_AT_END(PseudoAttributes)
    if ((step = nameCharacter(s + i, false)) != 0) {
        m_mark = i;
        i += step;
        goto PseudoAttributeName;
    }
    if (s[i] != '?')
        XML_FAIL(i);
    ++i;
    goto InstructionEnd;

PseudoAttributeName:
    i = skipNameCharacters(s, i, n);
    XML_AT_END(PseudoAttributeName)
    c = s[i];
    m_nameMark = m_mark;
    m_nameEnd = i;
    if (isSpace(c)) {
        ++i;
        goto PseudoAfterName;
    }
    if (c != '=')
        XML_FAIL(i);
    ++i;
    goto PseudoBeforeValue;

PseudoAfterName:
    XML_SKIP_SPACES();
    XML_AT_END(PseudoAfterName)
    if (s[i] != '=')
        XML_FAIL(i);
    ++i;
    goto PseudoBeforeValue;

PseudoBeforeValue:
    XML_SKIP_SPACES();
    XML_AT_END(PseudoBeforeValue)
    c = s[i];
    if (c != '"' && c != '\'')
        XML_FAIL(i);
    m_quote = c;
    ++i;
    goto PseudoValueStart;

PseudoValueStart:
    XML_AT_END(PseudoValueStart)
    c = s[i];
    if (c == m_quote) {
        m_builder.pseudoAttribute(text + m_nameMark, m_nameEnd - m_nameMark, text, 0);
        ++i;
        goto PseudoAttributes;
    }
    if (c == '<')
        XML_FAIL(i);
    m_mark = i;
    goto PseudoValue;

PseudoValue:
    for (; i < n; ++i) {
        c = s[i];
        if (c == m_quote)
            break;
        if (c == '<')
            XML_FAIL(i);
    }
    XML_AT_END(PseudoValue)
    m_builder.pseudoAttribute(text + m_nameMark, m_nameEnd - m_nameMark, text + m_mark, i - m_mark);
    ++i;
    goto PseudoAttributes;

CDataKeyword:
    // The six characters are taken before they are judged: a wrong keyword fails at its sixth character.
    while (m_accumulated < 6) {
        XML_AT_END(CDataKeyword)
        step = xmlutf8::sequenceLength(s[i]);
        if (step != 1 || s[i] != static_cast<unsigned char>("CDATA["[m_accumulated]))
            m_keywordMatches = false;
        if (++m_accumulated == 6 && !m_keywordMatches)
            XML_FAIL(i);
        i += step;
    }
    m_mark = i;
    goto CData;

CData : {
    // The section ends at the first "]]>".
    size_t end = findPair(s, i, n, ']', ']');
    while (end != std::string::npos && (end + 2 >= n || s[end + 2] != '>'))
        end = findPair(s, end + 1, n, ']', ']');
    if (end == std::string::npos) {
        i = n;
        XML_AT_END(CData)
    }
    m_builder.cdata(text + m_mark, end - m_mark);
    i = end + 3;
    XML_RETURN_STATE();
}

CommentStart:
    XML_AT_END(CommentStart)
    if (s[i] != '-')
        XML_FAIL(i);
    ++i;
    goto CommentFirst;

CommentFirst:
    XML_AT_END(CommentFirst)
    m_mark = i;
    goto Comment;

Comment : {
    // The text ends at the first "--", which ">" must follow.
    const size_t dashes = findPair(s, i, n, '-', '-');
    if (dashes == std::string::npos) {
        i = n;
        XML_AT_END(Comment)
    }
    m_endMark = dashes;
    i = dashes + 2;
    goto CommentEnd;
}

CommentEnd:
    XML_AT_END(CommentEnd)
    if (s[i] != '>')
        XML_FAIL(i);
    m_builder.comment(text + m_mark, m_endMark - m_mark);
    ++i;
    XML_RETURN_STATE();

#undef XML_AT_END
#undef XML_FAIL
#undef XML_SKIP_SPACES
#undef XML_RETURN_STATE
}

// ---- XmlWriteOptions: reading ----

void XmlWriteOptions::translateText(const wchar_t* text, size_t length, String& out) const
{
    std::string bytes;
    xmlutf8::appendWide(text, length, bytes);
    std::string normalised(bytes.size(), '\0');
    bool ascii;
    normalised.resize(normalise(bytes.data(), bytes.size(), normalised.data(), ascii));
    xmlutf8::toString(normalised.data(), normalised.size(), ascii, out);
}

String XmlWriteOptions::translateText(const String& text) const
{
    String out;
    translateText(text.wx_str(), text.length(), out);
    return out;
}

namespace {

XmlParseResult parseInto(Dom& dom, const char* text, size_t length, const XmlWriteOptions* translator, int firstLine,
                         int firstColumn)
{
    XmlParseResult result;
    DomBuilder builder(dom, translator);
    builder.expectInput(length);
    DomScanner scanner(builder);
    scanner.line = firstLine;
    scanner.column = firstColumn;
    const bool stepped = scanner.run(text, length);
    builder.finish();
    if (length != 0 && stepped && scanner.complete()) {
        result.ok = true;
        return result;
    }
    // A text that ended too soon fails at its end.
    if (stepped)
        scanner.advance(text, length);
    result.ok = false;
    result.line = scanner.line;
    result.column = scanner.column;
    return result;
}

} // namespace

XmlParseResult XmlWriteOptions::parse(Dom& dom, const String& text)
{
    std::string bytes;
    xmlutf8::appendWide(text.wx_str(), text.length(), bytes);
    return parseInto(dom, bytes.data(), bytes.size(), m_translateEntities ? this : nullptr, 1, 0);
}

namespace {

// Where the document follows a leading declaration, and what the declaration says.
struct DeclarationScan {
    int codePage;
    int firstLine = 1;
    int firstColumn = 0;
};

// Reads a whole declaration (its bytes up to and including "?>"): the code page it names, and the position after it
// from which the rest of the document counts, so that failures are located in the file.
void scanDeclaration(const char* declaration, size_t length, DeclarationScan& scan)
{
    // The declaration's bytes are taken as ISO-8859-1 until it has named the encoding.
    std::string bytes;
    xmlutf8::appendLatin1(declaration, length, bytes);
    XmlDeclaration found;
    Dom scratch;
    DomBuilder builder(scratch, nullptr, &found);
    DomScanner scanner(builder);
    if (scanner.run(bytes.data(), bytes.size()))
        scanner.advance(bytes.data(), bytes.size());
    if (found.codePage != 0)
        scan.codePage = found.codePage;
    scan.firstLine = scanner.line;
    scan.firstColumn = scanner.column;
}

// Decodes (when needed) and parses the document's bytes after the declaration.
XmlParseResult parseBytes(Dom& dom, const char* bytes, size_t size, const DeclarationScan& scan,
                          const XmlWriteOptions* translator)
{
    // Well-formed UTF-8 (the usual case) is scanned as it is; anything else, and UTF-8 that does not decode, goes
    // through the general decoding first.
    std::string decoded;
    if (scan.codePage != 65001 || !xmlutf8::isWellFormed(bytes, size)) {
        String text;
        decodeText(bytes, size, text, scan.codePage);
        xmlutf8::appendWide(text.wx_str(), text.length(), decoded);
        bytes = decoded.data();
        size = decoded.size();
    }
    return parseInto(dom, bytes, size, translator, scan.firstLine, scan.firstColumn);
}

} // namespace

void XmlWriteOptions::read(XmlParseResult& result, Dom& dom, std::istream& stream)
{
    // The rest of the stream in one piece, read straight into one buffer and read from there: a seekable stream
    // tells its size, so it is read without the copies of a growing buffer.
    size_t capacity = 64 * 1024;
    const std::istream::pos_type from = stream.tellg();
    if (from != std::istream::pos_type(-1) && stream.seekg(0, std::ios::end)) {
        const std::istream::pos_type to = stream.tellg();
        stream.seekg(from);
        if (to != std::istream::pos_type(-1) && to > from)
            capacity = static_cast<size_t>(to - from) + 1; // one more, so that the first read meets the end
    }
    stream.clear();
    std::unique_ptr<char[]> data(new char[capacity]);
    prefaultMemory(data.get(), capacity);
    size_t size = 0;
    for (;;) {
        if (size == capacity) {
            std::unique_ptr<char[]> grown(new char[2 * capacity]);
            std::memcpy(grown.get(), data.get(), size);
            data = std::move(grown);
            capacity *= 2;
        }
        stream.read(data.get() + size, static_cast<std::streamsize>(capacity - size));
        const size_t got = static_cast<size_t>(stream.gcount());
        size += got;
        if (got == 0 || !stream)
            break;
    }
    read(result, dom, data.get(), size);
}

void XmlWriteOptions::read(XmlParseResult& result, Dom& dom, const char* bytes, size_t size)
{
    DeclarationScan scan{m_codePage};
    // The declaration pre-pass: a leading "<?xml" up to its "?>", within kMaxDeclarationLength bytes.
    if (size >= 7 && std::memcmp(bytes, "<?xml", 5) == 0) {
        const size_t limit = std::min(size, kMaxDeclarationLength + 1);
        for (size_t i = 6; i < limit; ++i) {
            if (bytes[i] == '>' && bytes[i - 1] == '?') {
                scanDeclaration(bytes, i + 1, scan);
                bytes += i + 1;
                size -= i + 1;
                break;
            }
        }
    }
    result = parseBytes(dom, bytes, size, scan, m_translateEntities ? this : nullptr);
    if (!result.ok && m_throwOnError)
        throw DomXmlException(result.line, result.column);
}

} // namespace quor
