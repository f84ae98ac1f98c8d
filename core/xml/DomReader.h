#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/diag/Exception.h"
#include "core/text/String.h"
#include "core/xml/Dom.h"

namespace quor {

class XmlWriteOptions;

// A byte stream's XML text did not parse; carries the line and column of the failure.
class DomXmlException : public Exception {
public:
    DomXmlException(int line, int column);
    int line() const { return m_line; }
    int column() const { return m_column; }

private:
    int m_line;
    int m_column;
};

// What the XML declaration of a byte stream says.
struct XmlDeclaration {
    std::string version;
    int codePage = 0;
    bool standalone = false;
};

// Fills a Dom from the events of the scanner: a stack of open nodes whose bottom is the document root.
class DomBuilder {
public:
    DomBuilder(Dom& dom, const XmlWriteOptions* translator, XmlDeclaration* declaration = nullptr);

    // False when the nesting limit is reached.
    bool startElement(const wchar_t* name, size_t length);
    void endElement();
    // False when the element already holds the most attributes allowed.
    bool attribute(const wchar_t* name, size_t nameLength, const wchar_t* value, size_t valueLength);
    void text(const wchar_t* text, size_t length);
    void cdata(const wchar_t* text, size_t length);
    void comment(const wchar_t* text, size_t length);
    void pseudoAttribute(const wchar_t* name, size_t nameLength, const wchar_t* value, size_t valueLength);

private:
    void translate(const wchar_t* text, size_t length, String& out) const;

    Dom& m_dom;
    const XmlWriteOptions* m_translator;
    XmlDeclaration* m_declaration;
    std::vector<DomComposite*> m_stack;
    // Names of the current start tag's attributes as ranges of the input, for the duplicate test; a hash index is
    // built once a tag holds many attributes so that huge attribute lists stay linear.
    std::vector<std::wstring_view> m_attributeNames;
    std::unordered_map<std::wstring_view, size_t> m_attributeIndex;
    String m_scratch;
};

// The character automaton of the XML tree reader: one step per character, no backtracking; names, values and texts
// are ranges of the input handed to the builder.
class DomScanner {
public:
    explicit DomScanner(DomBuilder& builder) : m_builder(builder) {}

    // Runs over the text; false at the first character that fails (line and column then locate it).
    bool run(const wchar_t* text, size_t length);
    // True when the input ended between nodes and every element was closed.
    bool complete() const;

    int line = 1;
    int column = 0;

private:
    bool step(const wchar_t* text, size_t i);

    DomBuilder& m_builder;
    int m_state = 0;
    int m_return = 0;
    size_t m_mark = 0;
    size_t m_endMark = 0;
    size_t m_nameMark = 0;
    size_t m_nameEnd = 0;
    wchar_t m_quote = 0;
    bool m_quoted = false;
    int m_depth = 0;
    wchar_t m_accumulator[8] = {};
    int m_accumulated = 0;
};

} // namespace quor
