#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "core/objects/RCObject.h"
#include "core/text/String.h"

namespace quor {

class Archive;
class DomComposite;
class DomElement;
class DomText;
class DomCDATA;
class DomComment;
class XmlWriteOptions;

// Outcome of reading XML text: ok, or the 1-based line and the characters read on it before the failure.
struct XmlParseResult {
    bool ok = false;
    int line = 0;
    int column = 0;
};
using DomParseResult = XmlParseResult;

// A node of the system's XML document tree; it belongs to at most one composite, which owns it.
class DomNode {
public:
    DomNode() = default;
    DomNode(const DomNode&) : m_parent(nullptr) {}
    DomNode& operator=(const DomNode&) = delete;
    virtual ~DomNode() = default;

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

protected:
    static const String& emptyText();

private:
    friend class DomComposite;
    DomComposite* m_parent = nullptr;
};

// A node with an owned, ordered list of children.
class DomComposite : public DomNode {
public:
    using ChildList = std::list<DomNode*>;
    using Position = ChildList::iterator;

    DomComposite() = default;
    // Copies the children (deep).
    DomComposite(const DomComposite& other);
    ~DomComposite() override;

    void clear() override;
    DomComposite* asComposite() override { return this; }
    bool hasChildren() const override { return !m_children.empty(); }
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
    // Unlinks and destroys the first child equal to node; nothing when it is no child.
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
    DomNode* firstChild() const { return m_children.empty() ? nullptr : m_children.front(); }
    DomNode* lastChild() const { return m_children.empty() ? nullptr : m_children.back(); }
    Position begin() { return m_children.begin(); }
    Position end() { return m_children.end(); }

private:
    static void destroyNodes(ChildList& nodes);

    ChildList m_children;
    uint64_t m_count = 0;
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
    using Attribute = std::pair<String, String>;

    explicit DomElement(const String& name) : m_name(name) {}
    DomElement(const DomElement& other) = default;

    std::unique_ptr<DomNode> clone() const override;
    DomElement* asElement() override { return this; }
    const String& attribute(const String& name, bool* found = nullptr) const override;
    void serialize(Archive& archive) override;
    void serializeContents(Archive& archive) override;

    const String& name() const { return m_name; }
    void setName(const String& name) { m_name = name; }
    // Replaces the value of an attribute of that name in place, otherwise appends the pair.
    void setAttribute(const String& name, const String& value);
    const std::vector<Attribute>& attributes() const { return m_attributes; }
    std::vector<Attribute>& attributes() { return m_attributes; }

private:
    String m_name;
    std::vector<Attribute> m_attributes;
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

    const String& text() const { return m_text; }
    String& text() { return m_text; }
    void setText(const String& text) { m_text = text; }

    // Written exactly as stored.
    bool verbatim = false;
    // Leading, trailing and doubled spaces are protected on writing.
    bool escapeSpaces = true;

private:
    String m_text;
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
    const String& text() const { return m_text; }
    String& text() { return m_text; }

private:
    String m_text;
};

// A CDATA section.
class DomCDATA : public DomNode {
public:
    explicit DomCDATA(const String& text = String()) : m_text(text) {}
    DomCDATA(const DomCDATA&) = default;
    std::unique_ptr<DomNode> clone() const override;
    void clear() override { m_text.clear(); }
    DomCDATA* asCDATA() override { return this; }
    void serialize(Archive& archive) override;
    const String& text() const { return m_text; }
    String& text() { return m_text; }

private:
    String m_text;
};

// The system's in-memory XML document, shared through RCPtr. A holder node anchors the document root, whose
// children are the top-level nodes.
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

private:
    DomRoot m_holder;
};

} // namespace quor
