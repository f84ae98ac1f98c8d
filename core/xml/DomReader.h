#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/diag/Exception.h"
#include "core/text/String.h"
#include "core/xml/Dom.h"

namespace quor {

class DomArena;
class XmlWriteOptions;
struct DomNameData;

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

// Fills a Dom from the events of the scanner: a stack of open nodes whose bottom is the document root. Names, values
// and texts come as ranges of the internal UTF-8 input (core/xml/XmlUtf8.h); nodes, names and texts go into the
// document's arena, names once per distinct name.
class DomBuilder {
public:
    // Resets dom for reading. With a translator, texts and attribute values are normalised as
    // XmlWriteOptions::translateText says; without one they are kept as written.
    DomBuilder(Dom& dom, const XmlWriteOptions* translator, XmlDeclaration* declaration = nullptr);

    // Sizes the arena for an input of that many bytes.
    void expectInput(size_t bytes);
    // False when the nesting limit is reached.
    bool startElement(const char* name, size_t length);
    void endElement();
    // False when the element already holds the most attributes allowed.
    bool attribute(const char* name, size_t nameLength, const char* value, size_t valueLength);
    void text(const char* text, size_t length);
    void cdata(const char* text, size_t length);
    void comment(const char* text, size_t length);
    void pseudoAttribute(const char* name, size_t nameLength, const char* value, size_t valueLength);
    // Gives the open start tag's element the attributes read so far; called at the end, also after a failure, so
    // that the tree keeps what was read.
    void finish();

private:
    // An attribute of the open start tag; the tag's attributes become one array in the arena when it closes.
    struct PendingAttribute {
        const DomNameData* name;
        const char* value;
        uint32_t length;
        bool ascii;
    };
    struct Stored {
        const char* bytes;
        uint32_t length;
        bool ascii;
    };

    void commitAttributes();
    Stored store(const char* text, size_t length, bool translate);
    template <class Node> Node* makeLeaf(const char* text, size_t length, bool translate);

    DomArena* m_arena;
    bool m_translate;
    XmlDeclaration* m_declaration;
    std::vector<DomComposite*> m_stack;
    DomElement* m_tagElement = nullptr;
    std::vector<PendingAttribute> m_attributes;
    // Numbers the start tags; a name whose stamp is the current one came before in this tag (duplicates are found
    // in constant time however many attributes a tag holds).
    uint32_t m_tagStamp = 0;
};

// The character automaton of the XML tree reader over internal UTF-8: no backtracking; names, values and texts are
// ranges of the input handed to the builder. A state consumes whole runs (a text up to "<", a quoted value up to
// its quote), so the work per character is a table lookup or less.
class DomScanner {
public:
    explicit DomScanner(DomBuilder& builder) : m_builder(builder) {}

    // Runs over the text; false at the first character that fails, with line and column moved to it. After a
    // successful run they are unchanged (advance moves them over the text when the end position is wanted).
    bool run(const char* text, size_t length);
    // True when the input ended between nodes and every element was closed.
    bool complete() const;
    // Moves line and column over the characters of text: a line feed starts a line, a carriage return is not
    // counted.
    void advance(const char* text, size_t length);

    int line = 1;
    int column = 0;

private:
    // The states of the automaton with their numbers (12 is not used): the numbers stay visible here, the code
    // names the states.
    enum class State {
        Prolog = 0,                // before the first element: spaces, or "<"
        InstructionStart = 1,      // after "<?": the target's first character
        InstructionTarget = 2,     // in the target of a processing instruction
        InstructionEnd = 3,        // after "?" in an instruction: everything up to ">"
        TagOpen = 4,               // after "<": "/", a name, "?" or "!"
        MarkupDeclaration = 5,     // after "<!": "-", "[" or a declaration name
        SkippedDeclaration = 6,    // in a declaration ("<!DOCTYPE" and the like), skipped up to ">"
        ElementName = 7,           // in the name of a start tag
        InTag = 8,                 // in a start tag between attributes: a name, "/" or ">"
        AttributeName = 9,         // in an attribute name
        AfterAttributeName = 10,   // spaces after an attribute name: "=", or the next attribute (a value-less one)
        BeforeAttributeValue = 11, // after "=": a quote, or the first character of an unquoted value
        QuotedValueStart = 13,     // after the opening quote: the closing one (empty value) or the first character
        AttributeValue = 14,       // in a value, up to the closing quote (unquoted: up to a space)
        PseudoAttributes = 15,     // in an instruction ("<?xml ...") between pseudo-attributes; "?" ends them
        PseudoAttributeName = 16,  // in a pseudo-attribute name
        PseudoAfterName = 17,      // spaces after a pseudo-attribute name: "=" expected
        PseudoBeforeValue = 18,    // after "=": the opening quote
        PseudoValueStart = 19,     // after the opening quote: the closing quote (empty value) or the first character
        PseudoValue = 20,          // in a pseudo-attribute value, up to the closing quote
        EmptyElementEnd = 21,      // after "/" in a start tag: ">" closes the element
        EndTagStart = 22,          // after "</": the name's first character
        EndTagName = 23,           // in the name of an end tag
        EndTagEnd = 24,            // spaces after an end tag's name: ">" expected
        Text = 25,                 // in text between tags, up to "<"
        Content = 26,              // between nodes inside and after the document element: "<" or the start of a text
        CDataKeyword = 27,         // after "<![": the six characters "CDATA["
        CDataStart = 28,           // the first character of a CDATA section
        CData = 29,                // in a CDATA section, up to the first "]]>"
        CommentStart = 30,         // after "<!-": the second "-"
        CommentFirst = 31,         // the first character of a comment
        Comment = 32,              // in a comment, up to the first "--"
        CommentDash = 33,          // after a "-" in a comment: a second one ends the text
        CommentEnd = 34,           // after "--": ">" expected
    };

    DomBuilder& m_builder;
    State m_state = State::Prolog;
    // Where a comment, instruction, declaration or CDATA section returns to: Prolog or Content.
    State m_return = State::Prolog;
    size_t m_mark = 0;
    size_t m_endMark = 0;
    size_t m_nameMark = 0;
    size_t m_nameEnd = 0;
    unsigned char m_quote = 0;
    bool m_quoted = false;
    int m_depth = 0;
    // Characters of "CDATA[" seen, and whether they matched so far.
    int m_accumulated = 0;
    bool m_keywordMatches = true;
};

} // namespace quor
