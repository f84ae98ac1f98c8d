#include "core/xml/Dom.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/archive/Archive.h"
#include "core/text/CodePage.h"
#include "core/xml/DomArena.h"
#include "core/xml/XmlUtf8.h"
#include "core/xml/XmlWriteOptions.h"

namespace quor {

namespace {

const String& sharedEmpty()
{
    static const String s_empty;
    return s_empty;
}

// Writes a value through a saving archive from a copy, or lets a loading archive change the stored String.
void serializeText(Archive& archive, DomString& text)
{
    if (archive.isLoading()) {
        archive.serializeValue(text.mutableStr());
        return;
    }
    String value;
    text.copyTo(value);
    archive.serializeValue(value);
}

} // namespace

// ---- DomString ----

DomString::DomString(const String& text)
{
    encode(text);
}

DomString DomString::fromAscii(const char* data, size_t size)
{
    DomString text;
    if (size == 0)
        return text;
    char* bytes = new char[size];
    std::memcpy(bytes, data, size);
    text.m_bytes = bytes;
    text.m_size = static_cast<uint32_t>(size);
    text.m_flags = static_cast<uint8_t>(kOwnsBytes | kAscii);
    return text;
}

DomString DomString::adoptAscii(std::unique_ptr<char[]> data, size_t size)
{
    DomString text;
    if (size == 0)
        return text;
    text.m_bytes = data.release();
    text.m_size = static_cast<uint32_t>(size);
    text.m_flags = static_cast<uint8_t>(kOwnsBytes | kAscii);
    return text;
}

void DomString::encode(const String& text)
{
    // Text given through the API is kept in the internal form too: a quarter of the wide form for most texts, and
    // the writer copies it rather than converting it.
    const size_t count = text.length();
    if (count == 0)
        return;
    const size_t size = xmlutf8::encodedLength(text.wx_str(), count);
    char* bytes = new char[size];
    xmlutf8::encodeInto(text.wx_str(), count, bytes);
    m_bytes = bytes;
    m_size = static_cast<uint32_t>(size);
    m_flags = static_cast<uint8_t>(kOwnsBytes | (size == count ? kAscii : 0));
}

DomString::DomString(const DomString& other)
{
    copyFrom(other);
}

DomString::DomString(DomString&& other)
{
    if (String* form = other.m_string.load(std::memory_order_relaxed)) {
        m_string.store(form, std::memory_order_relaxed);
        other.m_string.store(nullptr, std::memory_order_relaxed);
        other.release();
    } else if (other.m_flags & kOwnsBytes) {
        m_bytes = other.m_bytes;
        m_size = other.m_size;
        m_flags = other.m_flags;
        other.m_flags = 0; // the bytes are ours now
        other.dropBytes();
    } else {
        copyFrom(other); // bytes of an arena: the copy gets its own
    }
}

DomString& DomString::operator=(const DomString& other)
{
    if (this == &other)
        return *this;
    if (String* form = m_string.load(std::memory_order_relaxed)) {
        // A String handed out by text() stays valid for the life of the node.
        other.copyTo(*form);
        dropBytes();
        return *this;
    }
    release();
    copyFrom(other);
    return *this;
}

DomString& DomString::operator=(const String& text)
{
    if (String* form = m_string.load(std::memory_order_relaxed)) {
        // A String handed out by text() stays valid for the life of the node.
        *form = text;
        dropBytes();
        return *this;
    }
    dropBytes();
    encode(text);
    return *this;
}

void DomString::dropBytes()
{
    if (m_flags & kOwnsBytes)
        delete[] m_bytes;
    m_bytes = nullptr;
    m_size = 0;
    m_flags = kAscii;
}

DomString::~DomString()
{
    release();
}

void DomString::release()
{
    delete m_string.load(std::memory_order_relaxed);
    m_string.store(nullptr, std::memory_order_relaxed);
    dropBytes();
}

void DomString::copyFrom(const DomString& other)
{
    if (const String* form = other.stringForm()) {
        encode(*form);
        return;
    }
    if (other.m_size == 0)
        return;
    char* bytes = new char[other.m_size];
    std::memcpy(bytes, other.m_bytes, other.m_size);
    m_bytes = bytes;
    m_size = other.m_size;
    m_flags = static_cast<uint8_t>((other.m_flags & kAscii) | kOwnsBytes);
}

void DomString::relocateFrom(DomString& other)
{
    m_bytes = other.m_bytes;
    m_size = other.m_size;
    m_flags = other.m_flags;
    m_string.store(other.m_string.load(std::memory_order_relaxed), std::memory_order_relaxed);
    other.m_bytes = nullptr;
    other.m_size = 0;
    other.m_flags = kAscii;
    other.m_string.store(nullptr, std::memory_order_relaxed);
}

void DomString::borrow(const char* bytes, uint32_t size, bool ascii)
{
    m_bytes = bytes;
    m_size = size;
    m_flags = ascii ? kAscii : 0;
}

const String& DomString::str() const
{
    if (const String* form = m_string.load(std::memory_order_acquire))
        return *form;
    auto* fresh = new String;
    if (m_size != 0)
        xmlutf8::toString(m_bytes, m_size, ascii(), *fresh);
    String* expected = nullptr;
    if (!m_string.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel, std::memory_order_acquire)) {
        delete fresh; // another thread was first
        return *expected;
    }
    return *fresh;
}

String& DomString::mutableStr()
{
    auto& form = const_cast<String&>(str());
    dropBytes();
    return form;
}

void DomString::copyTo(String& out) const
{
    if (const String* form = stringForm())
        out = *form;
    else if (m_size == 0)
        out.clear();
    else
        xmlutf8::toString(m_bytes, m_size, ascii(), out);
}

void DomString::appendTo(String& out) const
{
    if (const String* form = stringForm())
        out += *form;
    else if (m_size != 0)
        xmlutf8::appendToString(m_bytes, m_size, ascii(), out);
}

bool DomString::empty() const
{
    const String* form = stringForm();
    return form ? form->empty() : m_size == 0;
}

void DomString::clear()
{
    if (String* form = m_string.load(std::memory_order_relaxed))
        form->clear();
    dropBytes();
}

bool DomString::equals(const String& text) const
{
    if (const String* form = stringForm())
        return *form == text;
    if (ascii()) {
        if (text.length() != m_size)
            return false;
        const wchar_t* units = text.wx_str();
        for (uint32_t i = 0; i < m_size; ++i) {
            if (static_cast<wchar_t>(static_cast<unsigned char>(m_bytes[i])) != units[i])
                return false;
        }
        return true;
    }
    String decoded;
    copyTo(decoded);
    return decoded == text;
}

bool DomString::equals(const DomString& other) const
{
    const String* form = stringForm();
    const String* otherForm = other.stringForm();
    if (!form && !otherForm)
        return m_size == other.m_size && (m_size == 0 || std::memcmp(m_bytes, other.m_bytes, m_size) == 0);
    return form ? other.equals(*form) : equals(*otherForm);
}

bool operator==(const DomString& left, const DomString& right)
{
    return left.equals(right);
}

bool operator==(const DomString& left, const String& right)
{
    return left.equals(right);
}

bool operator==(const DomString& left, const wchar_t* right)
{
    return left.equals(String(right));
}

std::ostream& operator<<(std::ostream& stream, const DomString& text)
{
    String value;
    text.copyTo(value);
    return stream << toUtf8(value);
}

// ---- DomName ----

const DomNameData* lastingDomName(const String& name)
{
    static std::mutex s_lock;
    // Never destroyed, like the names: documents written at exit still use them.
    static auto* s_names = new std::unordered_map<std::wstring, const DomNameData*>;
    std::lock_guard<std::mutex> lock(s_lock);
    const DomNameData*& data = (*s_names)[name.ToStdWstring()];
    if (!data)
        data = DomNameData::create(name);
    return data;
}

DomName::DomName(const String& name) : m_bits(reinterpret_cast<uintptr_t>(DomNameData::create(name)) | 1)
{
}

DomName::DomName(const DomName& other)
{
    if (const DomNameData* data = other.data())
        m_bits = reinterpret_cast<uintptr_t>(DomNameData::copy(*data)) | 1;
}

DomName::DomName(DomName&& other)
{
    if (other.owned()) {
        m_bits = other.m_bits;
        other.m_bits = 0;
    } else if (const DomNameData* data = other.data()) {
        m_bits = reinterpret_cast<uintptr_t>(DomNameData::copy(*data)) | 1;
    }
}

DomName& DomName::operator=(const DomName& other)
{
    if (this != &other) {
        DomName copy(other);
        std::swap(m_bits, copy.m_bits);
    }
    return *this;
}

DomName& DomName::operator=(const String& name)
{
    // Made before the old name goes: name may be the old name's own String.
    const uintptr_t fresh = reinterpret_cast<uintptr_t>(DomNameData::create(name)) | 1;
    release();
    m_bits = fresh;
    return *this;
}

DomName::~DomName()
{
    release();
}

void DomName::release()
{
    if (owned())
        DomNameData::destroy(const_cast<DomNameData*>(data()));
    m_bits = 0;
}

const String& DomName::str() const
{
    const DomNameData* entry = data();
    return entry ? entry->str() : sharedEmpty();
}

bool operator==(const DomName& left, const DomName& right)
{
    const DomNameData* a = left.data();
    const DomNameData* b = right.data();
    if (a == b)
        return true;
    const uint32_t lengthA = a ? a->length : 0;
    const uint32_t lengthB = b ? b->length : 0;
    return lengthA == lengthB && (lengthA == 0 || std::memcmp(a->bytes, b->bytes, lengthA) == 0);
}

bool operator==(const DomName& left, const String& right)
{
    return left.str() == right;
}

bool operator==(const DomName& left, const wchar_t* right)
{
    return left.str() == String(right);
}

std::ostream& operator<<(std::ostream& stream, const DomName& name)
{
    return stream << toUtf8(name.str());
}

// ---- attributes ----

bool operator==(const DomAttribute& left, const DomAttribute& right)
{
    return left.first == right.first && left.second.equals(right.second);
}

std::ostream& operator<<(std::ostream& stream, const DomAttribute& attribute)
{
    return stream << attribute.first << "=\"" << attribute.second << '"';
}

DomAttributeList::DomAttributeList(const DomAttributeList& other)
{
    reserve(other.m_size);
    for (const DomAttribute& attribute : other)
        new (m_items + m_size++) DomAttribute(attribute);
}

DomAttributeList& DomAttributeList::operator=(const DomAttributeList& other)
{
    if (this != &other) {
        DomAttributeList copy(other);
        std::swap(m_items, copy.m_items);
        std::swap(m_size, copy.m_size);
        std::swap(m_capacity, copy.m_capacity);
    }
    return *this;
}

DomAttributeList::~DomAttributeList()
{
    clear();
    if (!borrowed())
        ::operator delete(m_items);
}

void DomAttributeList::grow(size_t count)
{
    const size_t capacity = std::max<size_t>({count, 2 * size_t(m_capacity), 4});
    auto* items = static_cast<DomAttribute*>(::operator new(capacity * sizeof(DomAttribute)));
    // The items move within their element: names and values that lie in an arena stay there, uncopied.
    for (uint32_t i = 0; i < m_size; ++i) {
        DomAttribute& moved = *new (items + i) DomAttribute;
        moved.first.m_bits = m_items[i].first.m_bits;
        m_items[i].first.m_bits = 0;
        moved.second.relocateFrom(m_items[i].second);
        m_items[i].~DomAttribute();
    }
    if (!borrowed())
        ::operator delete(m_items);
    m_items = items;
    m_capacity = static_cast<uint32_t>(capacity);
}

void DomAttributeList::reserve(size_t count)
{
    if (count > m_capacity || borrowed())
        grow(count);
}

DomAttribute& DomAttributeList::emplace_back(const String& name, const String& value)
{
    DomAttribute attribute(name, value); // made first: name or value may lie in this list
    if (m_size == m_capacity || borrowed())
        grow(size_t(m_size) + 1);
    return *new (m_items + m_size++) DomAttribute(std::move(attribute));
}

DomAttribute& DomAttributeList::emplace_back(const DomNameData* lastingName, DomString&& value)
{
    if (m_size == m_capacity || borrowed())
        grow(size_t(m_size) + 1);
    return *new (m_items + m_size++) DomAttribute(lastingName, std::move(value));
}

DomAttribute& DomAttributeList::appendBorrowed(const DomNameData* name, const char* bytes, uint32_t size, bool ascii)
{
    if (m_size == m_capacity || borrowed())
        grow(size_t(m_size) + 1);
    DomAttribute& attribute = *new (m_items + m_size++) DomAttribute;
    attribute.first.borrow(name);
    attribute.second.borrow(bytes, size, ascii);
    return attribute;
}

void DomAttributeList::push_back(const DomAttribute& attribute)
{
    DomAttribute copy(attribute);
    if (m_size == m_capacity || borrowed())
        grow(size_t(m_size) + 1);
    new (m_items + m_size++) DomAttribute(std::move(copy));
}

void DomAttributeList::erase(const_iterator position)
{
    const size_t index = static_cast<size_t>(position - m_items);
    if (index >= m_size)
        return;
    for (size_t i = index; i + 1 < m_size; ++i)
        m_items[i] = m_items[i + 1];
    m_items[--m_size].~DomAttribute();
}

void DomAttributeList::clear()
{
    for (uint32_t i = 0; i < m_size; ++i)
        m_items[i].~DomAttribute();
    m_size = 0;
}

bool operator==(const DomAttributeList& left, const DomAttributeList& right)
{
    return left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin());
}

// ---- DomNode ----

void DomNode::operator delete(DomNode* node, std::destroying_delete_t)
{
    const uint32_t flags = node->m_flags;
    DomArena* held = (flags & kHoldsArena) ? &DomArena::of(node) : nullptr;
    node->~DomNode();
    if (!(flags & kInArena))
        ::operator delete(node);
    // Last: the arena may hold the node's own memory.
    if (held)
        held->release();
}

void DomNode::holdArena()
{
    if ((m_flags & (kInArena | kHoldsArena)) == kInArena) {
        DomArena::of(this).addRef();
        m_flags |= kHoldsArena;
    }
}

const String& DomNode::emptyText()
{
    return sharedEmpty();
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
    m_flags |= kComposite;
    copyChildren(other);
}

DomComposite::~DomComposite()
{
    destroyChildren();
}

void DomComposite::destroyChildren()
{
    // Children join a work list linked through their own sibling pointers before their parent goes.
    DomNode* pending = m_children.m_first;
    m_children = ChildList();
    m_count = 0;
    std::vector<DomArena*> held;
    while (pending) {
        DomNode* node = pending;
        pending = node->m_next;
        if (node->m_flags & kComposite) {
            auto* composite = static_cast<DomComposite*>(node);
            if (composite->m_children.m_first) {
                composite->m_children.m_last->m_next = pending;
                pending = composite->m_children.m_first;
                composite->m_children = ChildList();
                composite->m_count = 0;
            }
        }
        // A node that holds its arena lets go only when everything below it is gone.
        if (node->m_flags & kHoldsArena) {
            held.push_back(&DomArena::of(node));
            node->m_flags &= ~kHoldsArena;
        }
        delete node;
    }
    for (DomArena* arena : held)
        arena->release();
}

void DomComposite::clear()
{
    destroyChildren();
}

void DomComposite::link(DomNode* node, DomNode* next)
{
    node->m_parent = this;
    node->m_next = next;
    DomNode* previous = next ? next->m_prev : m_children.m_last;
    node->m_prev = previous;
    if (next)
        next->m_prev = node;
    else
        m_children.m_last = node;
    if (previous)
        previous->m_next = node;
    else
        m_children.m_first = node;
    ++m_count;
}

void DomComposite::unlink(DomNode* node)
{
    if (node->m_prev)
        node->m_prev->m_next = node->m_next;
    else
        m_children.m_first = node->m_next;
    if (node->m_next)
        node->m_next->m_prev = node->m_prev;
    else
        m_children.m_last = node->m_prev;
    node->m_parent = nullptr;
    node->m_prev = nullptr;
    node->m_next = nullptr;
    --m_count;
}

DomNode* DomComposite::appendChild(std::unique_ptr<DomNode> node)
{
    return *appendChildAt(std::move(node));
}

DomComposite::Position DomComposite::appendChildAt(std::unique_ptr<DomNode> node)
{
    DomNode* raw = node.release();
    link(raw, nullptr);
    return Position(raw, &m_children);
}

DomComposite::Position DomComposite::insertChildBefore(DomNode* existing, std::unique_ptr<DomNode>& node)
{
    // The children are searched, so that any pointer may be passed.
    DomNode* child = m_children.m_first;
    while (child && child != existing)
        child = child->m_next;
    if (!child)
        return end();
    DomNode* raw = node.release();
    link(raw, child);
    return Position(raw, &m_children);
}

void DomComposite::removeChild(DomNode* node)
{
    DomNode* child = m_children.m_first;
    while (child && child != node)
        child = child->m_next;
    if (!child)
        return;
    unlink(child);
    delete child;
}

std::unique_ptr<DomNode> DomComposite::takeChild(DomNode* node)
{
    if (!node)
        return nullptr;
    // Scanning from the back makes taking the last child (the usual case) constant time.
    DomNode* child = m_children.m_last;
    while (child && child != node)
        child = child->m_prev;
    if (!child)
        return nullptr;
    unlink(child);
    child->holdArena();
    return std::unique_ptr<DomNode>(child);
}

DomNode* DomComposite::childAt(uint64_t index) const
{
    if (index >= m_count)
        return nullptr;
    DomNode* child = m_children.m_first;
    for (uint64_t i = 0; i < index; ++i)
        child = child->m_next;
    return child;
}

uint32_t DomComposite::indexOfChild(const DomNode* node) const
{
    uint32_t index = 0;
    for (const DomNode* child = m_children.m_first; child; child = child->m_next) {
        if (child == node)
            return index;
        ++index;
    }
    return 0xFFFFFFFFu;
}

DomElement* DomComposite::findChildElement(const String& name) const
{
    for (DomNode* child = m_children.m_first; child; child = child->m_next) {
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
    std::swap(m_children, other.m_children);
    std::swap(m_count, other.m_count);
    // Nodes that change trees keep their arenas alive: their old document may go first.
    for (DomNode* child = m_children.m_first; child; child = child->m_next) {
        child->m_parent = this;
        child->holdArena();
    }
    for (DomNode* child = other.m_children.m_first; child; child = child->m_next) {
        child->m_parent = &other;
        child->holdArena();
    }
}

void DomComposite::copyChildren(const DomComposite& from)
{
    for (const DomNode* child = from.m_children.m_first; child; child = child->m_next)
        appendChild(child->clone());
}

void DomComposite::gatherText(String& out) const
{
    for (const DomNode* child = m_children.m_first; child; child = child->m_next) {
        if (const DomText* text = child->asText()) {
            text->textData().appendTo(out);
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
    for (DomNode* child = m_children.m_first; child; child = child->m_next)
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

const DomAttribute* DomElement::findAttribute(const String& name) const
{
    for (const DomAttribute& a : m_attributes) {
        if (a.first.str() == name)
            return &a;
    }
    return nullptr;
}

const DomAttribute* DomElement::findAttribute(const wchar_t* name) const
{
    for (const DomAttribute& a : m_attributes) {
        const String& text = a.first.str();
        if (std::wcscmp(text.wc_str(), name) == 0)
            return &a;
    }
    return nullptr;
}

const String& DomElement::attribute(const String& name, bool* found) const
{
    if (const DomAttribute* a = findAttribute(name)) {
        if (found)
            *found = true;
        return a->second.str();
    }
    return DomNode::attribute(name, found);
}

void DomElement::serialize(Archive& archive)
{
    // The element is closed when the scope ends, also when an exception passes.
    ArchiveElementScope element(archive);
    if (!element.begin(m_name.str().wx_str()))
        element.end(); // a refused element is closed at once; its contents still go through the archive
    serializeContents(archive);
}

void DomElement::serializeContents(Archive& archive)
{
    for (DomAttribute& a : m_attributes) {
        const ArchiveAttributeScope attribute(archive, a.first.str().wx_str());
        serializeText(archive, a.second);
    }
    DomComposite::serializeContents(archive);
}

void DomText::serialize(Archive& archive)
{
    serializeText(archive, m_text);
}

void DomComment::serialize(Archive& archive)
{
    String text;
    m_text.copyTo(text);
    archive.writeComment(text);
}

void DomCDATA::serialize(Archive& archive)
{
    const ArchiveCDataScope cdata(archive);
    serializeText(archive, m_text);
}

void DomElement::setAttribute(const String& name, const String& value)
{
    for (DomAttribute& a : m_attributes) {
        if (a.first.str() == name) {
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

Dom::~Dom()
{
    // The tree goes before the arena that holds it.
    m_holder.clear();
    dropArena();
}

void Dom::reset()
{
    m_holder.clear();
    dropArena();
    m_holder.appendChild(std::make_unique<DomRoot>());
}

void Dom::dropArena()
{
    if (m_arena) {
        m_arena->release();
        m_arena = nullptr;
    }
}

DomArena& Dom::resetForReading()
{
    m_holder.clear();
    dropArena();
    m_arena = DomArena::create();
    auto* root = new (m_arena->allocateNode(sizeof(DomRoot))) DomRoot;
    root->m_flags |= DomNode::kInArena;
    m_holder.link(root, nullptr);
    return *m_arena;
}

size_t Dom::arenaBytes() const
{
    return m_arena ? m_arena->reservedBytes() : 0;
}

DomArena& Dom::buildingArena()
{
    if (!m_arena)
        m_arena = DomArena::create();
    return *m_arena;
}

bool Dom::inBuildingArena(const DomNode& node) const
{
    return m_arena && (node.m_flags & DomNode::kInArena) && &DomArena::of(&node) == m_arena;
}

void Dom::borrowText(const wchar_t* text, size_t count, DomString& out)
{
    if (count == 0)
        return;
    const size_t size = xmlutf8::encodedLength(text, count);
    char* bytes = m_arena->beginBytes(size);
    xmlutf8::encodeInto(text, count, bytes);
    m_arena->finishBytes(bytes, size);
    out.borrow(bytes, static_cast<uint32_t>(size), size == count);
}

namespace {

// The internal bytes of a name, on the stack for the usual short ones.
class DomNameBytes {
public:
    explicit DomNameBytes(const wchar_t* name)
    {
        const size_t count = std::wcslen(name);
        m_size = xmlutf8::encodedLength(name, count);
        if (m_size > sizeof(m_local)) {
            m_heap.reset(new char[m_size]);
            m_bytes = m_heap.get();
        }
        xmlutf8::encodeInto(name, count, m_bytes);
    }
    const char* data() const { return m_bytes; }
    size_t size() const { return m_size; }
    bool equals(const DomName& name) const
    {
        const DomNameData* data = name.data();
        const size_t length = data ? data->length : 0;
        return length == m_size && (m_size == 0 || std::memcmp(data->bytes, m_bytes, m_size) == 0);
    }

private:
    char m_local[128];
    char* m_bytes = m_local;
    size_t m_size = 0;
    std::unique_ptr<char[]> m_heap;
};

} // namespace

std::unique_ptr<DomElement> Dom::newElement(const wchar_t* name)
{
    DomArena& arena = buildingArena();
    const DomNameBytes bytes(name ? name : L"");
    const DomNameData* data = arena.intern(bytes.data(), bytes.size());
    auto* element = new (arena.allocateNode(sizeof(DomElement))) DomElement(DomElement::Read{}, data);
    element->m_flags |= DomNode::kInArena;
    return std::unique_ptr<DomElement>(element);
}

std::unique_ptr<DomElement> Dom::newElement(const DomNameData* lastingName)
{
    auto* element = new (buildingArena().allocateNode(sizeof(DomElement))) DomElement(lastingName);
    element->m_flags |= DomNode::kInArena;
    return std::unique_ptr<DomElement>(element);
}

std::unique_ptr<DomText> Dom::newText(const String& text)
{
    auto* node = new (buildingArena().allocateNode(sizeof(DomText))) DomText;
    node->m_flags |= DomNode::kInArena;
    borrowText(text.wx_str(), text.length(), node->m_text);
    return std::unique_ptr<DomText>(node);
}

void Dom::setAttribute(DomElement& element, const wchar_t* name, const String& value)
{
    if (!inBuildingArena(element)) {
        element.setAttribute(String(name ? name : L""), value);
        return;
    }
    const DomNameBytes bytes(name ? name : L"");
    for (DomAttribute& a : element.m_attributes) {
        if (bytes.equals(a.first)) {
            a.second = value;
            return;
        }
    }
    const DomNameData* data = m_arena->intern(bytes.data(), bytes.size());
    DomString text;
    borrowText(value.wx_str(), value.length(), text);
    appendArenaAttribute(element, data, text.bytes(), text.byteCount(), text.ascii());
}

void Dom::appendArenaAttribute(DomElement& element, const DomNameData* name, const char* bytes, uint32_t size,
                               bool ascii)
{
    DomAttributeList& list = element.m_attributes;
    // The first attribute takes an array of one in the arena (the usual case of elements written from members); a
    // second moves the list to an array of its own.
    if (!list.m_items) {
        list.m_items = new (m_arena->allocateAligned(sizeof(DomAttribute))) DomAttribute;
        list.m_size = 1;
        list.m_capacity = 0;
        list.m_items->first.borrow(name);
        list.m_items->second.borrow(bytes, size, ascii);
        return;
    }
    list.appendBorrowed(name, bytes, size, ascii);
}

void Dom::appendAttribute(DomElement& element, const DomNameData* lastingName, const char* ascii, size_t size)
{
    if (!inBuildingArena(element)) {
        element.attributes().emplace_back(lastingName, DomString::fromAscii(ascii, size));
        return;
    }
    char* bytes = size ? m_arena->beginBytes(size) : nullptr;
    if (size) {
        std::memcpy(bytes, ascii, size);
        m_arena->finishBytes(bytes, size);
    }
    appendArenaAttribute(element, lastingName, bytes, static_cast<uint32_t>(size), true);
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
