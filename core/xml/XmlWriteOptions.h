#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "core/text/String.h"
#include "core/xml/Dom.h"

namespace quor {

// Settings of the XML tree reader and writer, and the operations that read text into a Dom and write a Dom (or one
// of its nodes) as XML text. Also offers the escaping of character data used to build XML or HTML by hand.
class XmlWriteOptions {
public:
    XmlWriteOptions() = default;

    // ---- reading ----

    // Resets dom and reads the wide text into it.
    XmlParseResult parse(Dom& dom, const String& text);
    // Reads a byte stream: the XML declaration (which may name the encoding), then the rest decoded and parsed.
    // Throws DomXmlException when the result is not ok and throwOnError is set.
    void read(XmlParseResult& result, Dom& dom, std::istream& stream);
    // The normalisation of text nodes and attribute values: CR, LF and TAB become spaces, runs of spaces collapse,
    // character references are decoded.
    String translateText(const String& text) const;
    void translateText(const wchar_t* text, size_t count, String& out) const;

    // ---- writing ----

    void write(const Dom& dom, std::wostream& stream);
    void write(const Dom& dom, std::ostream& stream);
    void toString(const Dom& dom, String& out);
    void nodeToString(const DomNode& node, String& out);
    void childrenToString(const DomNode& node, String& out);
    // Character data escaped with space protection.
    String escape(const String& text) const;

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
    class Sink;
    class WideSink;
    class ByteSink;

    enum class EscapeMode { Text, Attribute };

    void writeDeclarationTo(Sink& sink);
    void writeNode(const DomNode& node, Sink& sink);
    void writeTextContent(const DomText& text, Sink& sink);
    void writeIndent(Sink& sink);
    void escapeInto(const String& text, EscapeMode mode, bool protectSpaces, String& out) const;
    void appendEscaped(const wchar_t* text, size_t count, EscapeMode mode, bool protectSpaces, std::wstring& out) const;

    int m_codePage = 65001;
    bool m_throwOnError = true;
    bool m_lineBreaks = false;
    bool m_writeDeclaration = true;
    bool m_translateEntities = true;
    int m_indentWidth = 4;
    bool m_useTabs = true;
    int m_indent = 0;
    // Scratch buffer of the escaped texts.
    mutable std::wstring m_escaped;
};

} // namespace quor
