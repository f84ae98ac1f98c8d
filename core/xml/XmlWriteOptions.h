#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/text/String.h"
#include "core/xml/Dom.h"

namespace quor {

// Settings of the XML tree reader and writer, and the operations that read text into a Dom and write a Dom (or one
// of its nodes) as XML text. Also offers the escaping of character data used to build XML or HTML by hand.
// The writer writes standard XML: the five predefined entities, character references for spaces, breaks and
// control characters that must survive a reading, and every other character plain where the code page has it.
class XmlWriteOptions {
public:
    XmlWriteOptions() = default;

    // ---- reading ----

    // Resets dom and reads the wide text into it.
    XmlParseResult parse(Dom& dom, const String& text);
    // Reads a byte stream: the XML declaration (which may name the encoding), then the rest decoded and parsed.
    // Throws DomXmlException when the result is not ok and throwOnError is set.
    void read(XmlParseResult& result, Dom& dom, std::istream& stream);
    // The same over bytes in memory (a whole file read at once); the bytes are not kept.
    void read(XmlParseResult& result, Dom& dom, const char* bytes, size_t size);
    // The normalisation of text nodes and attribute values: CR, LF and TAB become spaces, runs of spaces collapse,
    // character references are decoded.
    String translateText(const String& text) const;
    void translateText(const wchar_t* text, size_t count, String& out) const;

    // ---- writing ----

    void write(const Dom& dom, std::wostream& stream);
    // Bytes in the code page: UTF-8 is written plain; other code pages encode the text pieces.
    void write(const Dom& dom, std::ostream& stream);
    // The bytes write would give, into out.
    void toBytes(const Dom& dom, std::string& out);
    // The bytes write would give, written to the open file descriptor fd straight from the writer's buffer; false
    // when a write failed (errno tells why).
    bool writeToFile(const Dom& dom, int fd);
    void toString(const Dom& dom, String& out);
    void nodeToString(const DomNode& node, String& out);
    void childrenToString(const DomNode& node, String& out);
    // Character data escaped with space protection.
    String escape(const String& text) const;
    // Characters above this one are written as character references; the code page (UTF-8 and the other Unicode
    // forms: every character; ISO-8859-1: up to U+00FF; any other: ASCII) decides. Control characters (other than
    // TAB, LF and CR in unprotected text) are always references.
    uint32_t plainLimit() const;

    void setCodePage(int codePage) { m_codePage = codePage; }
    void setLineBreaks(bool on) { m_lineBreaks = on; }
    void setIndentWidth(int width) { m_indentWidth = width; }
    void setUseTabs(bool on) { m_useTabs = on; }
    void setThrowOnError(bool on) { m_throwOnError = on; }
    void setWriteDeclaration(bool on) { m_writeDeclaration = on; }
    void setTranslateEntities(bool on) { m_translateEntities = on; }
    int codePage() const { return m_codePage; }
    bool throwOnError() const { return m_throwOnError; }
    bool lineBreaks() const { return m_lineBreaks; }
    bool writeDeclaration() const { return m_writeDeclaration; }
    bool translateEntities() const { return m_translateEntities; }
    int indentWidth() const { return m_indentWidth; }
    bool useTabs() const { return m_useTabs; }

    // Deepest element nesting the reader accepts; deeper input fails at the offending start tag.
    static constexpr int kMaxDepth = 1000;
    // Most attributes the reader accepts on one element.
    static constexpr size_t kMaxAttributes = 10000;

private:
    int m_codePage = 65001;
    bool m_throwOnError = true;
    bool m_lineBreaks = false;
    bool m_writeDeclaration = true;
    bool m_translateEntities = true;
    int m_indentWidth = 4;
    bool m_useTabs = true;
};

} // namespace quor
