#include "core/xml/Dom.h"

#include <algorithm>

#include "core/archive/Archive.h"
#include "core/xml/XmlWriteOptions.h"

namespace quor {

void DomComposite::destroyNodes(ChildList& nodes)
{
    // Children are moved onto a work list before their parent is deleted, so that a very deep tree cannot exhaust
    // the stack.
    std::vector<DomNode*> pending(nodes.begin(), nodes.end());
    nodes.clear();
    while (!pending.empty()) {
        DomNode* node = pending.back();
        pending.pop_back();
        if (DomComposite* composite = node->asComposite()) {
            pending.insert(pending.end(), composite->m_children.begin(), composite->m_children.end());
            composite->m_children.clear();
            composite->m_count = 0;
        }
        delete node;
    }
}

// ---- DomNode ----

const String& DomNode::emptyText()
{
    static const String s_empty;
    return s_empty;
}

const String& DomNode::attribute(const String&, bool* found) const
{
    if (found)
        *found = false;
    return emptyText();
}

void DomNode::serialize(Archive&)
{
}

void DomNode::serializeContents(Archive&)
{
}

// ---- DomComposite ----

DomComposite::DomComposite(const DomComposite& other) : DomNode(other)
{
    copyChildren(other);
}

DomComposite::~DomComposite()
{
    destroyNodes(m_children);
}

void DomComposite::clear()
{
    destroyNodes(m_children);
    m_count = 0;
}

DomNode* DomComposite::appendChild(std::unique_ptr<DomNode> node)
{
    return *appendChildAt(std::move(node));
}

DomComposite::Position DomComposite::appendChildAt(std::unique_ptr<DomNode> node)
{
    m_children.push_back(node.get());
    node.release()->m_parent = this;
    ++m_count;
    return std::prev(m_children.end());
}

DomComposite::Position DomComposite::insertChildBefore(DomNode* existing, std::unique_ptr<DomNode>& node)
{
    auto it = std::find(m_children.begin(), m_children.end(), existing);
    if (it == m_children.end())
        return m_children.end();
    node->m_parent = this;
    auto inserted = m_children.insert(it, node.release());
    ++m_count;
    return inserted;
}

void DomComposite::removeChild(DomNode* node)
{
    auto it = std::find(m_children.begin(), m_children.end(), node);
    if (it == m_children.end())
        return;
    m_children.erase(it);
    --m_count;
    node->m_parent = nullptr;
    ChildList single{node};
    destroyNodes(single);
}

std::unique_ptr<DomNode> DomComposite::takeChild(DomNode* node)
{
    if (!node)
        return nullptr;
    // Scanning from the back makes taking the last child (the usual case) constant time.
    bool found = false;
    for (auto it = m_children.end(); it != m_children.begin();) {
        --it;
        if (*it == node) {
            m_children.erase(it);
            --m_count;
            found = true;
            break; // a node is linked at most once
        }
    }
    if (!found)
        return nullptr;
    node->m_parent = nullptr;
    return std::unique_ptr<DomNode>(node);
}

DomNode* DomComposite::childAt(uint64_t index) const
{
    if (index >= m_count)
        return nullptr;
    auto it = m_children.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(index));
    return *it;
}

uint32_t DomComposite::indexOfChild(const DomNode* node) const
{
    uint32_t index = 0;
    for (const DomNode* child : m_children) {
        if (child == node)
            return index;
        ++index;
    }
    return 0xFFFFFFFFu;
}

DomElement* DomComposite::findChildElement(const String& name) const
{
    for (DomNode* child : m_children) {
        DomElement* element = child->asElement();
        if (element && element->name() == name)
            return element;
    }
    return nullptr;
}

namespace {

// Walks path one "/"-separated name at a time from node; step gives the element for a name under the current one
// (null ends the walk with null).
template <class Step> DomElement* walkElementPath(DomComposite* node, const String& path, Step step)
{
    DomComposite* current = node;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find(L'/', start);
        const String part = path.mid(start, slash == String::npos ? String::npos : slash - start);
        DomElement* element = current ? step(*current, part) : nullptr;
        if (!element || slash == String::npos)
            return element;
        current = element;
        start = slash + 1;
    }
}

} // namespace

DomElement* DomComposite::findElementByPath(DomComposite* node, const String& path)
{
    return walkElementPath(node, path,
                           [](DomComposite& parent, const String& name) { return parent.findChildElement(name); });
}

DomElement* DomComposite::ensureElementByPath(DomComposite* node, const String& path)
{
    return walkElementPath(node, path, [](DomComposite& parent, const String& name) {
        DomElement* element = parent.findChildElement(name);
        return element ? element : parent.appendChild(std::make_unique<DomElement>(name));
    });
}

void DomComposite::swapChildren(DomComposite& other)
{
    m_children.swap(other.m_children);
    std::swap(m_count, other.m_count);
    for (DomNode* child : m_children)
        child->m_parent = this;
    for (DomNode* child : other.m_children)
        child->m_parent = &other;
}

void DomComposite::copyChildren(const DomComposite& from)
{
    for (const DomNode* child : from.m_children)
        appendChild(child->clone());
}

void DomComposite::gatherText(String& out) const
{
    for (const DomNode* child : m_children) {
        if (const DomText* text = child->asText()) {
            out += text->text();
        } else if (const DomElement* element = child->asElement()) {
            if (element->name() == L"br")
                out += L'\n';
            else
                element->gatherText(out);
        }
    }
}

void DomComposite::serializeContents(Archive& archive)
{
    for (DomNode* child : m_children)
        child->serialize(archive);
}

// ---- leaves and elements ----

std::unique_ptr<DomNode> DomRoot::clone() const
{
    return std::make_unique<DomRoot>(*this);
}

std::unique_ptr<DomNode> DomElement::clone() const
{
    return std::make_unique<DomElement>(*this);
}

const String& DomElement::attribute(const String& name, bool* found) const
{
    for (const Attribute& a : m_attributes) {
        if (a.first == name) {
            if (found)
                *found = true;
            return a.second;
        }
    }
    return DomNode::attribute(name, found);
}

void DomElement::serialize(Archive& archive)
{
    // The element is closed when the scope ends, also when an exception passes.
    ArchiveElementScope element(archive);
    if (!element.begin(m_name.wx_str()))
        element.end(); // a refused element is closed at once; its contents still go through the archive
    serializeContents(archive);
}

void DomElement::serializeContents(Archive& archive)
{
    for (Attribute& a : m_attributes) {
        const ArchiveAttributeScope attribute(archive, a.first.wx_str());
        archive.serializeValue(a.second);
    }
    DomComposite::serializeContents(archive);
}

void DomText::serialize(Archive& archive)
{
    archive.serializeValue(m_text);
}

void DomComment::serialize(Archive& archive)
{
    archive.writeComment(m_text);
}

void DomCDATA::serialize(Archive& archive)
{
    const ArchiveCDataScope cdata(archive);
    archive.serializeValue(m_text);
}

void DomElement::setAttribute(const String& name, const String& value)
{
    for (Attribute& a : m_attributes) {
        if (a.first == name) {
            a.second = value;
            return;
        }
    }
    m_attributes.emplace_back(name, value);
}

std::unique_ptr<DomNode> DomText::clone() const
{
    return std::make_unique<DomText>(*this);
}

std::unique_ptr<DomNode> DomComment::clone() const
{
    return std::make_unique<DomComment>(*this);
}

std::unique_ptr<DomNode> DomCDATA::clone() const
{
    return std::make_unique<DomCDATA>(*this);
}

// ---- Dom ----

Dom::Dom()
{
    reset();
}

Dom::~Dom() = default;

void Dom::reset()
{
    m_holder.clear();
    m_holder.appendChild(std::make_unique<DomRoot>());
}

DomRoot* Dom::documentRoot() const
{
    return static_cast<DomRoot*>(m_holder.firstChild());
}

XmlParseResult Dom::parse(const String& text)
{
    XmlWriteOptions options;
    return options.parse(*this, text);
}

void Dom::readStream(std::istream& stream)
{
    XmlWriteOptions options;
    XmlParseResult result;
    options.read(result, *this, stream);
}

void Dom::toString(String& out) const
{
    XmlWriteOptions options;
    options.toString(*this, out);
}

void Dom::write(XmlWriteOptions& options, std::ostream& stream) const
{
    options.write(*this, stream);
}

void Dom::write(XmlWriteOptions& options, std::wostream& stream) const
{
    options.write(*this, stream);
}

} // namespace quor
