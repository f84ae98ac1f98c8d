#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

#include "core/objects/RCObject.h"
#include "core/text/String.h"

namespace quor {

class Archive;
class DomArena;
class DomBuilder;
class DomComposite;
class DomElement;
class DomText;
class DomCDATA;
class DomComment;
class XmlWriteOptions;
struct DomNameData;

// Outcome of reading XML text: ok, or the 1-based line and the characters read on it before the failure.
struct XmlParseResult {
    bool ok = false;
    int line = 0;
    int column = 0;
};
using DomParseResult = XmlParseResult;

// The text of a node or of an attribute value, kept in the tree's internal UTF-8 (core/xml/XmlUtf8.h): what the
// reader read stays in the document's arena, text set through the API gets bytes of its own. Its String is made on
// first request and kept, and from then on the String is the text. Copies never share storage with their source.
class DomString {
public:
    DomString() = default;
    explicit DomString(const String& text);
    // ASCII bytes taken as they are (they are their own internal form), without a wide copy.
    static DomString fromAscii(const char* data, size_t size);
    // ASCII bytes made with new[], taken over as they are.
    static DomString adoptAscii(std::unique_ptr<char[]> data, size_t size);
    DomString(const DomString& other);
    DomString(DomString&& other);
    DomString& operator=(const DomString& other);
    DomString& operator=(const String& text);
    ~DomString();

    // The text as a String, made on first use and kept (several threads may ask at the same time).
    const String& str() const;
    operator const String&() const { return str(); }
    // The String for changes in place; from then on it is the text.
    String& mutableStr();
    // The text into out, or appended to it, without keeping a String.
    void copyTo(String& out) const;
    void appendTo(String& out) const;
    bool empty() const;
    void clear();
    bool equals(const String& text) const;
    bool equals(const DomString& other) const;

    // The String form when there is one (it is then the text), otherwise null and the text is bytes().
    const String* stringForm() const { return m_string.load(std::memory_order_acquire); }
    const char* bytes() const { return m_bytes; }
    uint32_t byteCount() const { return m_size; }
    bool ascii() const { return (m_flags & kAscii) != 0; }

private:
    friend class DomBuilder;
    friend class Dom;
    friend class DomAttributeList;
    enum : uint8_t { kAscii = 1, kOwnsBytes = 2 };

    // Takes other's text as it is (owned or borrowed bytes, String form) and leaves other empty: for moves within
    // one node, where borrowed bytes stay valid.
    void relocateFrom(DomString& other);

    // Internal bytes that belong to an arena: nothing to free.
    void borrow(const char* bytes, uint32_t size, bool ascii);
    void encode(const String& text);
    void dropBytes();
    void copyFrom(const DomString& other);
    void release();

    const char* m_bytes = nullptr;
    uint32_t m_size = 0;
    uint8_t m_flags = kAscii;
    mutable std::atomic<String*> m_string{nullptr};
};

bool operator==(const DomString& left, const DomString& right);
bool operator==(const DomString& left, const String& right);
bool operator==(const DomString& left, const wchar_t* right);
std::ostream& operator<<(std::ostream& stream, const DomString& text);

// An element or attribute name: an entry of the reading document's name table (shared by every use of the name) or
// a name of its own, set through the API. Copies own their name.
class DomName {
public:
    DomName() = default;
    explicit DomName(const String& name);
    explicit DomName(const wchar_t* name) : DomName(String(name)) {}
    DomName(const DomName& other);
    DomName(DomName&& other);
    DomName& operator=(const DomName& other);
    DomName& operator=(const String& name);
    ~DomName();

    const String& str() const;
    operator const String&() const { return str(); }
    bool equals(const String& name) const { return str() == name; }
    // The entry, null for a default-made name.
    const DomNameData* data() const { return reinterpret_cast<const DomNameData*>(m_bits & ~uintptr_t(1)); }

private:
    friend class DomBuilder;
    friend class DomElement;
    friend class DomAttribute;
    friend class DomAttributeList;
    friend class Dom;
    // A name of the arena's table or a lasting one: not owned.
    void borrow(const DomNameData* data) { m_bits = reinterpret_cast<uintptr_t>(data); }
    void release();
    bool owned() const { return (m_bits & 1) != 0; }

    uintptr_t m_bits = 0;
};

// A name made once for the whole process and never freed, for the names that documents write again and again:
// elements and attributes made with it share it.
const DomNameData* lastingDomName(const String& name);

bool operator==(const DomName& left, const DomName& right);
bool operator==(const DomName& left, const String& right);
bool operator==(const DomName& left, const wchar_t* right);
std::ostream& operator<<(std::ostream& stream, const DomName& name);

// One attribute of an element: its name (first) and value (second).
class DomAttribute {
public:
    DomAttribute() = default;
    DomAttribute(const String& name, const String& value) : first(name), second(value) {}
    // A name of lastingDomName, shared, and a value moved in.
    DomAttribute(const DomNameData* lastingName, DomString&& value) : second(std::move(value))
    {
        first.borrow(lastingName);
    }

    DomName first;
    DomString second;
};

bool operator==(const DomAttribute& left, const DomAttribute& right);
std::ostream& operator<<(std::ostream& stream, const DomAttribute& attribute);

// The ordered attributes of an element: an array in the document's arena as read, or one of its own once changed.
class DomAttributeList {
public:
    using value_type = DomAttribute;
    using size_type = size_t;
    using iterator = DomAttribute*;
    using const_iterator = const DomAttribute*;
    using reference = DomAttribute&;
    using const_reference = const DomAttribute&;

    DomAttributeList() = default;
    DomAttributeList(const DomAttributeList& other);
    DomAttributeList& operator=(const DomAttributeList& other);
    ~DomAttributeList();

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    DomAttribute& operator[](size_t index) { return m_items[index]; }
    const DomAttribute& operator[](size_t index) const { return m_items[index]; }
    iterator begin() { return m_items; }
    iterator end() { return m_items + m_size; }
    const_iterator begin() const { return m_items; }
    const_iterator end() const { return m_items + m_size; }
    DomAttribute& front() { return m_items[0]; }
    DomAttribute& back() { return m_items[m_size - 1]; }
    const DomAttribute& front() const { return m_items[0]; }
    const DomAttribute& back() const { return m_items[m_size - 1]; }

    DomAttribute& emplace_back(const String& name, const String& value);
    // The same with a name of lastingDomName and a value that is moved in.
    DomAttribute& emplace_back(const DomNameData* lastingName, DomString&& value);
    void push_back(const DomAttribute& attribute);
    void erase(const_iterator position);
    void clear();
    void reserve(size_t count);

private:
    friend class DomBuilder;
    friend class Dom;
    // The array lies in an arena (it is not freed, its items are destroyed).
    bool borrowed() const { return m_capacity == 0 && m_items != nullptr; }
    // Appends an attribute whose name and value stay where they are (an arena or a lasting name).
    DomAttribute& appendBorrowed(const DomNameData* name, const char* bytes, uint32_t size, bool ascii);
    void grow(size_t count);

    DomAttribute* m_items = nullptr;
    uint32_t m_size = 0;
    uint32_t m_capacity = 0;
};

bool operator==(const DomAttributeList& left, const DomAttributeList& right);

class DomNode;

// The children of a composite, linked through the nodes themselves; positions stay valid while their node is a
// child, also when other children come and go.
class DomChildList {
public:
    class iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = DomNode*;
        using difference_type = std::ptrdiff_t;
        using pointer = DomNode* const*;
        using reference = DomNode*;

        iterator() = default;
        DomNode* operator*() const { return m_node; }
        iterator& operator++();
        iterator operator++(int)
        {
            iterator before = *this;
            ++*this;
            return before;
        }
        iterator& operator--();
        iterator operator--(int)
        {
            iterator before = *this;
            --*this;
            return before;
        }
        bool operator==(const iterator& other) const { return m_node == other.m_node; }

    private:
        friend class DomChildList;
        friend class DomComposite;
        iterator(DomNode* node, const DomChildList* list) : m_node(node), m_list(list) {}
        DomNode* m_node = nullptr;
        const DomChildList* m_list = nullptr;
    };
    using const_iterator = iterator;
    using value_type = DomNode*;
    using size_type = size_t;

    iterator begin() const { return iterator(m_first, this); }
    iterator end() const { return iterator(nullptr, this); }
    bool empty() const { return m_first == nullptr; }
    DomNode* front() const { return m_first; }
    DomNode* back() const { return m_last; }

private:
    friend class DomComposite;
    friend class DomBuilder;
    DomNode* m_first = nullptr;
    DomNode* m_last = nullptr;
};

// A node of the system's XML document tree; it belongs to at most one composite, which owns it. Nodes the reader
// makes live in their document's arena; delete works on every node.
class DomNode {
public:
    DomNode() = default;
    DomNode(const DomNode&) {}
    DomNode& operator=(const DomNode&) = delete;
    virtual ~DomNode() = default;
    // Destroys the node and frees it when it was allocated on its own; a node of an arena stays in the arena.
    static void operator delete(DomNode* node, std::destroying_delete_t);

    // A deep copy without a parent.
    virtual std::unique_ptr<DomNode> clone() const = 0;
    // Composites drop their children (an element keeps name and attributes); leaves empty their text.
    virtual void clear() {}
    virtual DomComposite* asComposite() { return nullptr; }
    virtual DomElement* asElement() { return nullptr; }
    virtual DomText* asText() { return nullptr; }
    virtual DomCDATA* asCDATA() { return nullptr; }
    virtual DomComment* asComment() { return nullptr; }
    const DomComposite* asComposite() const { return const_cast<DomNode*>(this)->asComposite(); }
    const DomElement* asElement() const { return const_cast<DomNode*>(this)->asElement(); }
    const DomText* asText() const { return const_cast<DomNode*>(this)->asText(); }
    const DomCDATA* asCDATA() const { return const_cast<DomNode*>(this)->asCDATA(); }
    const DomComment* asComment() const { return const_cast<DomNode*>(this)->asComment(); }
    // The value of an element's attribute; a shared empty text (found false) when absent or not an element.
    virtual const String& attribute(const String& name, bool* found = nullptr) const;
    virtual bool hasChildren() const { return false; }
    // Writes the node into a saving archive: elements as elements, attributes as attributes, texts as values,
    // CDATA sections as CDATA sections.
    virtual void serialize(Archive& archive);
    // An element's attributes and then every child; a composite's children.
    virtual void serializeContents(Archive& archive);

    DomComposite* parent() const { return m_parent; }
    DomNode* nextSibling() const { return m_next; }
    DomNode* previousSibling() const { return m_prev; }

protected:
    static const String& emptyText();

    enum : uint32_t { kInArena = 1, kHoldsArena = 2, kComposite = 4 };

private:
    friend class DomComposite;
    friend class DomChildList;
    friend class DomBuilder;
    friend class Dom;
    // A node of an arena that leaves its tree or joins another one keeps the arena alive until it is destroyed.
    void holdArena();

    DomComposite* m_parent = nullptr;
    DomNode* m_prev = nullptr;
    DomNode* m_next = nullptr;

protected:
    // Declared last so that derived classes can use the space behind it.
    uint32_t m_flags = 0;
};

inline DomChildList::iterator& DomChildList::iterator::operator++()
{
    m_node = m_node->m_next;
    return *this;
}

inline DomChildList::iterator& DomChildList::iterator::operator--()
{
    m_node = m_node ? m_node->m_prev : m_list->m_last;
    return *this;
}

// A node with an owned, ordered list of children.
class DomComposite : public DomNode {
public:
    using ChildList = DomChildList;
    using Position = ChildList::iterator;

    DomComposite() { m_flags |= kComposite; }
    // Copies the children (deep).
    DomComposite(const DomComposite& other);
    ~DomComposite() override;

    void clear() override;
    DomComposite* asComposite() override { return this; }
    bool hasChildren() const override { return m_children.m_first != nullptr; }
    void serialize(Archive& archive) override { serializeContents(archive); }
    void serializeContents(Archive& archive) override;

    // Takes ownership of node, links it after the last child and returns it.
    DomNode* appendChild(std::unique_ptr<DomNode> node);
    template <class T> T* appendChild(std::unique_ptr<T> node)
    {
        return static_cast<T*>(appendChild(std::unique_ptr<DomNode>(std::move(node))));
    }
    Position appendChildAt(std::unique_ptr<DomNode> node);
    // Inserts node before existing; when existing is no child, node stays with the caller and end() is returned.
    Position insertChildBefore(DomNode* existing, std::unique_ptr<DomNode>& node);
    // Unlinks and destroys node when it is a child; nothing otherwise.
    void removeChild(DomNode* node);
    // Unlinks node without destroying it; the caller owns it afterwards (null when it was no child).
    std::unique_ptr<DomNode> takeChild(DomNode* node);

    DomNode* childAt(uint64_t index) const;
    // The 0-based index of node, or 0xFFFFFFFF when it is no child.
    uint32_t indexOfChild(const DomNode* node) const;
    DomElement* findChildElement(const String& name) const;
    static DomElement* findElementByPath(DomComposite* node, const String& path);
    static DomElement* ensureElementByPath(DomComposite* node, const String& path);
    void swapChildren(DomComposite& other);
    void copyChildren(const DomComposite& from);
    // Appends the text of every text child in document order, recursing into elements ("br" gives a line feed).
    void gatherText(String& out) const;

    uint64_t childCount() const { return m_count; }
    const ChildList& children() const { return m_children; }
    DomNode* firstChild() const { return m_children.m_first; }
    DomNode* lastChild() const { return m_children.m_last; }
    Position begin() { return m_children.begin(); }
    Position end() { return m_children.end(); }

private:
    friend class DomBuilder;
    friend class Dom;
    // Links node before next (at the end when next is null).
    void link(DomNode* node, DomNode* next);
    void unlink(DomNode* node);
    // Destroys every child without recursion, so that a very deep tree cannot exhaust the stack.
    void destroyChildren();

    uint32_t m_count = 0;
    ChildList m_children;
};

// A document node: no name, no attributes.
class DomRoot : public DomComposite {
public:
    DomRoot() = default;
    DomRoot(const DomRoot& other) = default;
    std::unique_ptr<DomNode> clone() const override;
};

// An element with a name and ordered, uniquely named attributes.
class DomElement : public DomComposite {
public:
    using Attribute = DomAttribute;

    explicit DomElement(const String& name) : m_name(name) {}
    // An element with a name of lastingDomName, which it shares instead of copying.
    explicit DomElement(const DomNameData* lastingName) { m_name.borrow(lastingName); }
    DomElement(const DomElement& other) = default;

    std::unique_ptr<DomNode> clone() const override;
    DomElement* asElement() override { return this; }
    const String& attribute(const String& name, bool* found = nullptr) const override;
    void serialize(Archive& archive) override;
    void serializeContents(Archive& archive) override;

    const String& name() const { return m_name.str(); }
    const DomName& nameData() const { return m_name; }
    void setName(const String& name) { m_name = name; }
    // Replaces the value of an attribute of that name in place, otherwise appends the pair.
    void setAttribute(const String& name, const String& value);
    // The attribute of that name, or null; makes no String of the value.
    const DomAttribute* findAttribute(const String& name) const;
    // The same for a name given as characters, without making a String of it.
    const DomAttribute* findAttribute(const wchar_t* name) const;
    const DomAttributeList& attributes() const { return m_attributes; }
    DomAttributeList& attributes() { return m_attributes; }

private:
    friend class DomBuilder;
    friend class Dom;
    struct Read {};
    DomElement(Read, const DomNameData* name) { m_name.borrow(name); }

    DomName m_name;
    DomAttributeList m_attributes;
};

// Character data, held unescaped.
class DomText : public DomNode {
public:
    explicit DomText(const String& text = String()) : m_text(text) {}
    DomText(const DomText&) = default;
    std::unique_ptr<DomNode> clone() const override;
    void clear() override { m_text.clear(); }
    DomText* asText() override { return this; }
    void serialize(Archive& archive) override;

    const String& text() const { return m_text.str(); }
    String& text() { return m_text.mutableStr(); }
    void setText(const String& text) { m_text = text; }
    // The text without making a String of it.
    const DomString& textData() const { return m_text; }

    // Written exactly as stored.
    bool verbatim = false;
    // Leading, trailing and doubled spaces are protected on writing.
    bool escapeSpaces = true;

private:
    friend class DomBuilder;
    friend class Dom;
    DomString m_text;
};

// A comment; kept in the tree but not written.
class DomComment : public DomNode {
public:
    explicit DomComment(const String& text = String()) : m_text(text) {}
    DomComment(const DomComment&) = default;
    std::unique_ptr<DomNode> clone() const override;
    void clear() override { m_text.clear(); }
    DomComment* asComment() override { return this; }
    void serialize(Archive& archive) override;
    const String& text() const { return m_text.str(); }
    String& text() { return m_text.mutableStr(); }
    const DomString& textData() const { return m_text; }

private:
    friend class DomBuilder;
    DomString m_text;
};

// A CDATA section.
class DomCDATA : public DomNode {
public:
    explicit DomCDATA(const String& text = String()) : m_text(text) {}
    explicit DomCDATA(DomString&& text) : m_text(std::move(text)) {}
    DomCDATA(const DomCDATA&) = default;
    std::unique_ptr<DomNode> clone() const override;
    void clear() override { m_text.clear(); }
    DomCDATA* asCDATA() override { return this; }
    void serialize(Archive& archive) override;
    const String& text() const { return m_text.str(); }
    String& text() { return m_text.mutableStr(); }
    const DomString& textData() const { return m_text; }

private:
    friend class DomBuilder;
    DomString m_text;
};

// The system's in-memory XML document, shared through RCPtr. A holder node anchors the document root, whose
// children are the top-level nodes. What the document reads lives in an arena of its own (core/xml/DomArena.h).
class Dom : public RCObjectBase<thread::Atomic<int>> {
public:
    Dom();
    Dom(const Dom&) = delete;
    Dom& operator=(const Dom&) = delete;
    ~Dom() override;

    // Destroys the tree and leaves one empty document root.
    void reset();
    DomRoot* documentRoot() const;
    const DomRoot& holder() const { return m_holder; }
    DomRoot& holder() { return m_holder; }

    // Reads XML text with the default reader settings.
    XmlParseResult parse(const String& text);
    XmlParseResult fromText(const String& text) { return parse(text); }
    // Reads XML bytes (declaration, encoding) with the default settings; throws DomXmlException on failure.
    void readStream(std::istream& stream);

    // Writes the document with the default writer options.
    void toString(String& out) const;
    void toText(String& out) const { toString(out); }
    void write(XmlWriteOptions& options, std::ostream& stream) const;
    void write(XmlWriteOptions& options, std::wostream& stream) const;

    // Bytes the arena of the last reading took from the system (0 before any reading).
    size_t arenaBytes() const;

    // ---- building in the document's own memory ----
    // Elements and texts made here, with their names and values, live in the document's arena (made on first use)
    // instead of taking an allocation each: for documents built to be written. They behave as nodes made on their
    // own; one that leaves the document keeps the arena alive.
    std::unique_ptr<DomElement> newElement(const wchar_t* name);
    // An element with a name of lastingDomName.
    std::unique_ptr<DomElement> newElement(const DomNameData* lastingName);
    std::unique_ptr<DomText> newText(const String& text);
    // What element.setAttribute(name, value) does, with name and value in the arena when the element is.
    void setAttribute(DomElement& element, const wchar_t* name, const String& value);
    // Appends an attribute with a name of lastingDomName and an ASCII value to an element that has no attribute of
    // that name.
    void appendAttribute(DomElement& element, const DomNameData* lastingName, const char* ascii, size_t size);

private:
    friend class DomBuilder;
    // Destroys the tree and gives it a fresh arena with an empty document root in it, for reading.
    DomArena& resetForReading();
    DomArena& buildingArena();
    // Whether node lies in this document's arena, so that its names and values may too.
    bool inBuildingArena(const DomNode& node) const;
    // The text's internal bytes copied into the arena.
    void borrowText(const wchar_t* text, size_t count, DomString& out);
    // Appends to an element of the arena an attribute whose name and value stay where they are.
    void appendArenaAttribute(DomElement& element, const DomNameData* name, const char* bytes, uint32_t size,
                              bool ascii);
    void dropArena();

    DomRoot m_holder;
    DomArena* m_arena = nullptr;
};

} // namespace quor
