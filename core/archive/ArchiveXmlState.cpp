#include "core/archive/ArchiveXmlState.h"

#include <cstring>
#include <iterator>

#include "core/archive/Archive.h"

namespace quor {

// ---- DomCursor ----

namespace {

// Lists with more children than this have their element names indexed at their first search.
constexpr uint64_t kIndexedChildren = 16;

} // namespace

void DomCursor::reset(Dom& dom)
{
    m_levels.clear();
    Level level;
    level.node = &dom.holder();
    level.position = level.node->begin();
    m_levels.push_back(std::move(level));
    m_current = 0;
}

DomNode* DomCursor::node() const
{
    if (m_current < 0)
        return nullptr;
    const Level& level = m_levels[static_cast<size_t>(m_current)];
    return level.atEnd() ? nullptr : *level.position;
}

DomCursor::Level& DomCursor::pushLevelForCurrent()
{
    DomNode* current = node();
    m_levels.resize(static_cast<size_t>(m_current) + 1);
    Level level;
    if (DomComposite* composite = current ? current->asComposite() : nullptr) {
        level.node = composite;
        level.position = composite->end();
    }
    m_levels.push_back(std::move(level));
    ++m_current;
    return m_levels.back();
}

bool DomCursor::descend(const String& name)
{
    Level* level;
    if (m_levels.size() > static_cast<size_t>(m_current) + 1) {
        ++m_current;
        level = &m_levels[static_cast<size_t>(m_current)];
    } else {
        level = &pushLevelForCurrent();
    }
    if (!level->node)
        return false;

    DomComposite& parent = *level->node;
    if (level->indexed || parent.childCount() > kIndexedChildren)
        return descendIndexed(*level, name);
    Remembered* remembered = nullptr;
    for (Remembered& r : level->remembered) {
        if (r.name == name) {
            remembered = &r;
            break;
        }
    }
    DomComposite::Position it;
    if (remembered) {
        if (remembered->position == parent.end()) {
            level->position = parent.end();
            return false; // the name is used up under this parent
        }
        it = std::next(remembered->position);
    } else {
        it = parent.begin();
    }
    for (; it != parent.end(); ++it) {
        const DomElement* element = (*it)->asElement();
        if (element && element->name() == name)
            break;
    }
    level->position = it;
    const bool found = it != parent.end();
    if (remembered)
        remembered->position = it;
    else if (found)
        level->remembered.push_back(Remembered{name, it});
    return found;
}

bool DomCursor::descendIndexed(Level& level, const String& name)
{
    DomComposite& parent = *level.node;
    if (!level.indexed) {
        level.indexed = true;
        for (auto it = parent.begin(); it != parent.end(); ++it)
            if (const DomElement* element = (*it)->asElement())
                level.names.try_emplace(element->name().ToStdWstring(), IndexedName{it, parent.end()});
    }
    const auto found = level.names.find(std::wstring_view(name.wc_str(), name.length()));
    if (found == level.names.end()) {
        level.position = parent.end();
        return false;
    }
    IndexedName& entry = found->second;
    DomComposite::Position it;
    if (!entry.found) {
        it = entry.first;
        entry.found = true;
    } else if (entry.last == parent.end()) {
        level.position = parent.end();
        return false; // the name is used up under this parent
    } else {
        for (it = std::next(entry.last); it != parent.end(); ++it) {
            const DomElement* element = (*it)->asElement();
            if (element && element->name() == name)
                break;
        }
    }
    entry.last = it;
    level.position = it;
    return it != parent.end();
}

bool DomCursor::descendFirst()
{
    DomNode* current = node();
    DomComposite* composite = current ? current->asComposite() : nullptr;
    if (!composite || !composite->hasChildren())
        return false;
    Level& level = pushLevelForCurrent();
    level.position = composite->begin();
    return true;
}

bool DomCursor::descendNext()
{
    if (!onNode())
        return false;
    if (m_levels.size() <= static_cast<size_t>(m_current) + 1)
        return descendFirst();
    Level& kept = m_levels[static_cast<size_t>(m_current) + 1];
    if (kept.atEnd())
        return false;
    const DomComposite::Position next = std::next(kept.position);
    if (next == kept.node->end())
        return false;
    kept.position = next;
    ++m_current;
    return true;
}

void DomCursor::ascend()
{
    // An unbalanced end never leaves the first level.
    if (m_current <= 0)
        return;
    m_levels.resize(static_cast<size_t>(m_current) + 1);
    --m_current;
}

DomElement* DomCursor::appendElement(const String& name)
{
    return appendElement(std::make_unique<DomElement>(name));
}

DomElement* DomCursor::appendElement(std::unique_ptr<DomElement> element)
{
    DomNode* current = node();
    DomComposite* parent = current ? current->asComposite() : nullptr;
    if (!parent)
        return nullptr;
    m_levels.resize(static_cast<size_t>(m_current) + 1);
    Level level;
    level.node = parent;
    level.position = parent->appendChildAt(std::move(element));
    m_levels.push_back(std::move(level));
    ++m_current;
    return (*m_levels.back().position)->asElement();
}

void DomCursor::leave()
{
    if (m_current <= 0)
        return;
    m_levels.resize(static_cast<size_t>(m_current));
    --m_current;
}

// ---- ArchiveXmlState ----

namespace {

String nameOf(const wchar_t* name)
{
    return name ? String(name) : String();
}

} // namespace

ArchiveXmlState::ArchiveXmlState(bool loadingDirection) : document(new Dom), loading(loadingDirection)
{
    resetCursors();
}

void ArchiveXmlState::resetCursors()
{
    readCursor.reset(*document);
    writeCursor.reset(*document);
    missingDepth = 0;
}

bool ArchiveXmlState::beginElement(const wchar_t* name)
{
    if (!attributeName.empty())
        throw ArchiveException(translate(L"Attribute '%1' may not have children").arg(attributeName).str());
    // Written elements, their names, attributes and texts live in the document's arena.
    if (!loading)
        return writeCursor.onNode() && writeCursor.appendElement(document->newElement(name)) != nullptr;
    if (readCursor.onNode() && readCursor.descend(nameOf(name)))
        return true;
    ++missingDepth;
    return false;
}

void ArchiveXmlState::endElement()
{
    if (!loading) {
        writeCursor.leave();
        return;
    }
    if (!readCursor.onNode()) {
        if (missingDepth > 0 && --missingDepth > 0)
            return;
    }
    readCursor.ascend();
}

bool ArchiveXmlState::hasElement(const wchar_t* name) const
{
    if (!loading)
        return true;
    const DomNode* node = readCursor.node();
    const DomComposite* composite = node ? node->asComposite() : nullptr;
    return composite && composite->findChildElement(nameOf(name)) != nullptr;
}

bool ArchiveXmlState::beginCData()
{
    if (cdataOpen)
        throw ArchiveException(translate(L"CDATA sections may not be nested."));
    cdataOpen = true;
    return true;
}

bool ArchiveXmlState::beginAttribute(const wchar_t* name)
{
    // Assigned in place: the name's room is kept between attributes.
    if (loading && !hasAttribute(name))
        return false;
    attributeName = name ? name : L"";
    return true;
}

bool ArchiveXmlState::hasAttribute(const wchar_t* name) const
{
    if (!loading)
        return true;
    const DomNode* node = readCursor.node();
    const DomElement* element = node ? node->asElement() : nullptr;
    return element && element->findAttribute(name ? name : L"") != nullptr;
}

bool ArchiveXmlState::beginFirstChild()
{
    return loading && readCursor.descendFirst();
}

bool ArchiveXmlState::beginNextChild()
{
    return loading && readCursor.descendNext();
}

String ArchiveXmlState::elementName() const
{
    const DomNode* node = readCursor.node();
    const DomElement* element = node ? node->asElement() : nullptr;
    return element ? element->name() : String();
}

bool ArchiveXmlState::readValue(String& value) const
{
    // Values are copied out of the tree without keeping a String in it: a document read whole stays compact.
    const DomNode* node = readCursor.node();
    if (!node)
        return false;
    if (!attributeName.empty()) {
        const DomElement* element = node->asElement();
        const DomAttribute* attribute = element ? element->findAttribute(attributeName) : nullptr;
        if (attribute)
            attribute->second.copyTo(value);
        return attribute != nullptr;
    }
    if (const DomText* text = node->asText()) {
        text->textData().copyTo(value);
        return true;
    }
    if (const DomCDATA* cdata = node->asCDATA()) {
        cdata->textData().copyTo(value);
        return true;
    }
    if (const DomComposite* composite = node->asComposite()) {
        // Only the first child counts: in <a>x<b/>y</a> the value of a is x.
        if (const DomNode* first = composite->firstChild()) {
            if (const DomText* text = first->asText()) {
                text->textData().copyTo(value);
                return true;
            }
            if (const DomCDATA* cdata = first->asCDATA()) {
                cdata->textData().copyTo(value);
                return true;
            }
        }
    }
    return false;
}

void ArchiveXmlState::writeValue(const String& value)
{
    DomNode* node = writeCursor.node();
    if (!node)
        return;
    if (!attributeName.empty()) {
        if (DomElement* element = node->asElement())
            document->setAttribute(*element, attributeName.wc_str(), value);
        return;
    }
    DomComposite* parent = node->asComposite();
    if (!parent)
        return;
    if (cdataOpen) {
        // Several writes inside one section make one section.
        if (DomNode* last = parent->lastChild()) {
            if (DomCDATA* section = last->asCDATA()) {
                section->text() += value;
                return;
            }
        }
        parent->appendChild(std::make_unique<DomCDATA>(value));
        return;
    }
    // An empty value adds no text node: the element is written as "<name/>", the form it takes when the document is
    // read back, so a kept record is written again byte for byte.
    if (value.empty())
        return;
    auto text = document->newText(value);
    text->verbatim = verbatim;
    text->escapeSpaces = protectSpaces;
    parent->appendChild(std::move(text));
}

bool ArchiveXmlState::acceptsAsciiCData(const char* bytes, size_t size) const
{
    DomNode* node = writeCursor.node();
    if (!node || !cdataOpen || !attributeName.empty())
        return false;
    DomComposite* parent = node->asComposite();
    if (!parent)
        return false;
    // A second write into the section appends to its String form, as writeValue does.
    if (DomNode* last = parent->lastChild(); last && last->asCDATA())
        return false;
    // Checked 32 bytes at a time in four independent words held in registers, without a branch per byte.
    const auto word = [bytes](size_t at) {
        uint64_t value;
        std::memcpy(&value, bytes + at, 8);
        return value;
    };
    uint64_t a = 0;
    uint64_t b = 0;
    uint64_t c = 0;
    uint64_t d = 0;
    size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        a |= word(i);
        b |= word(i + 8);
        c |= word(i + 16);
        d |= word(i + 24);
    }
    for (; i < size; ++i)
        a |= static_cast<unsigned char>(bytes[i]);
    return ((a | b | c | d) & 0x8080808080808080ull) == 0;
}

bool ArchiveXmlState::writeAsciiCData(const std::string& value)
{
    if (!acceptsAsciiCData(value.data(), value.size()))
        return false;
    writeCursor.node()->asComposite()->appendChild(
        std::make_unique<DomCDATA>(DomString::fromAscii(value.data(), value.size())));
    return true;
}

bool ArchiveXmlState::writeAsciiCData(std::unique_ptr<char[]>& bytes, size_t size)
{
    if (!acceptsAsciiCData(bytes.get(), size))
        return false;
    writeCursor.node()->asComposite()->appendChild(
        std::make_unique<DomCDATA>(DomString::adoptAscii(std::move(bytes), size)));
    return true;
}

void ArchiveXmlState::writeComment(const String& text)
{
    DomNode* node = writeCursor.node();
    if (DomComposite* parent = node ? node->asComposite() : nullptr)
        parent->appendChild(std::make_unique<DomComment>(text));
}

void ArchiveXmlState::copyContentTo(Archive& target) const
{
    // Replaying into a loading archive would read values into this document's nodes.
    if (target.isLoading())
        return;
    if (DomNode* node = readCursor.node())
        node->serializeContents(target);
}

} // namespace quor
