#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/objects/RCPtr.h"
#include "core/text/String.h"
#include "core/xml/Dom.h"

namespace quor {

class Archive;

// A position in a Dom tree: a stack of levels, each a composite node with the position of its current child and the
// positions last found for each element name searched under it. The level just left by an ascent stays behind the
// current one (at most one), so that entering the same element again continues where the last search stopped.
class DomCursor {
public:
    // One level at its document's holder, the document root being the current node.
    void reset(Dom& dom);
    // The node at the current position, or null when the cursor is not on a node.
    DomNode* node() const;
    bool onNode() const { return node() != nullptr; }
    // Number of levels, the kept one included.
    size_t levelCount() const { return m_levels.size(); }

    // ---- reading ----

    // Enters the current node (re-entering the kept level when there is one) and moves to its next child element of
    // that name: after the one found last time for the name, or from the first child when the name was never found;
    // a name that was used up stays used up. False when none is found (the cursor is then off any node). Call only
    // when the cursor is on a node.
    bool descend(const String& name);
    // Enters the current node's first child of any kind; nothing changes when it has none.
    bool descendFirst();
    // Re-enters the kept child level at the sibling after its position (or descendFirst when there is no kept
    // level); nothing changes when there is no further sibling.
    bool descendNext();
    // Back to the previous level; the level left stays behind it with its remembered positions.
    void ascend();

    // ---- writing ----

    // Appends a new element as the last child of the current node and makes it current; null (the element is
    // dropped) when the current node cannot have children.
    DomElement* appendElement(const String& name);
    DomElement* appendElement(std::unique_ptr<DomElement> element);
    // Back to the parent of the current node.
    void leave();

private:
    struct Remembered {
        String name;
        DomComposite::Position position;
    };
    // A name among the children of a long list: its first element, and the one found last (with whether any was).
    struct IndexedName {
        DomComposite::Position first;
        DomComposite::Position last;
        bool found = false;
    };
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::wstring_view name) const { return std::hash<std::wstring_view>()(name); }
    };
    struct Level {
        // Null for a level entered under a node that cannot have children: it is always at its end.
        DomComposite* node = nullptr;
        DomComposite::Position position{};
        // The names found under a short list, searched in turn.
        std::vector<Remembered> remembered;
        // Every element name of a long list, made at its first search, so that a search costs no walk over the
        // siblings before it.
        std::unordered_map<std::wstring, IndexedName, NameHash, std::equal_to<>> names;
        bool indexed = false;
        bool atEnd() const { return !node || position == node->end(); }
    };

    // Makes a new level for the current node after dropping the levels behind the current one.
    Level& pushLevelForCurrent();
    // descend within a level of a long list.
    static bool descendIndexed(Level& level, const String& name);

    std::vector<Level> m_levels;
    int m_current = -1;
};

// The position of an XML archive in its document, and the structural operations that the archive and its mementos
// share: the document (shared with the mementos), the write cursor through which saving adds nodes, the read cursor,
// the count of missing elements entered while reading, the layout handed to the writer and the open attribute or
// CDATA section.
struct ArchiveXmlState {
    // A fresh, empty document with both cursors on its root.
    explicit ArchiveXmlState(bool loadingDirection = true);

    // ---- the state ----
    String attributeName;
    RCPtr<Dom> document;
    DomCursor writeCursor;
    // Text nodes added by writing are marked verbatim (written exactly as stored).
    bool verbatim = false;
    // Text nodes added by writing protect their leading, trailing and doubled spaces.
    bool protectSpaces = true;
    DomCursor readCursor;
    int32_t missingDepth = 0;
    bool lineBreaks = false;
    int32_t indentWidth = 4;
    bool useTabs = true;
    bool cdataOpen = false;
    String sourceName;
    bool loading = true;

    // ---- operations ----
    void resetCursors();
    bool beginElement(const wchar_t* name);
    void endElement();
    bool hasElement(const wchar_t* name) const;
    bool beginCData();
    void endCData() { cdataOpen = false; }
    bool beginAttribute(const wchar_t* name);
    bool inAttribute() const { return !attributeName.empty(); }
    void endAttribute() { attributeName.clear(); }
    bool hasAttribute(const wchar_t* name) const;
    bool beginFirstChild();
    bool beginNextChild();
    String elementName() const;
    // The value at the read position (the open attribute, a text or CDATA node, or the first child of an element
    // when that is text or CDATA); false, leaving value untouched, when there is none.
    bool readValue(String& value) const;
    void writeValue(const String& value);
    // A value in bytes: into an open CDATA section that starts with it, ASCII text goes into the document as it is
    // and true is answered; false (nothing written) otherwise, and the caller writes it as a String.
    bool writeAsciiCData(const std::string& value);
    // The same for bytes made with new[]: the document takes them over (bytes is then empty) when true is answered.
    bool writeAsciiCData(std::unique_ptr<char[]>& bytes, size_t size);
    // Whether the write position is at the start of an open CDATA section and the bytes are ASCII.
    bool acceptsAsciiCData(const char* bytes, size_t size) const;
    void writeComment(const String& text);
    // The content at the read position (attributes and children, not the node's own tag) written into target.
    void copyContentTo(Archive& target) const;
};

} // namespace quor
