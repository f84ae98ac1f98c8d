#include "units/colour/SmartColour.h"

#include <algorithm>

#include "core/archive/Archive.h"
#include "core/text/TextHelpers.h"
#include "units/colour/ColourGroup.h"
#include "units/colour/ColourSource.h"
#include "units/colour/ColourText.h"

namespace quor::gui::wx {

// ---- SmartColourBase ----

void SmartColourBase::addObserver(IColourObserver* observer)
{
    m_observers.add(observer);
}

void SmartColourBase::removeObserver(IColourObserver* observer)
{
    m_observers.remove(observer);
}

bool SmartColourBase::notifyColourChanged(IColourSource* changed)
{
    return m_observers.forEach([changed](IColourObserver* observer) { observer->colourChanged(changed); });
}

void SmartColourBase::notifySourceReplaced(IColourSource* leaving, IColourSource* replacement)
{
    m_observers.forEach(
        [leaving, replacement](IColourObserver* observer) { observer->sourceReplaced(leaving, replacement); });
}

// ---- SmartColour ----

namespace {

Rgba8 readSource(const IColourSource* source)
{
    Rgba8 value = opaqueBlack;
    if (source)
        source->colour(value);
    return value;
}

} // namespace

IColourSource* SmartColour::invalidSource()
{
    static InvalidColourSource s_invalid;
    return &s_invalid;
}

SmartColour::SmartColour() : SmartColour(static_cast<IColourSource*>(nullptr))
{
}

SmartColour::SmartColour(const SmartColour& other) : m_value(other.m_value)
{
    assign(other);
    copyDefault(other);
}

SmartColour::SmartColour(int systemIndex) : SmartColour(ColourGroupSystem::instance().at(systemIndex))
{
}

SmartColour::SmartColour(const wxColour& colour)
    : m_value(colour.Red(), colour.Green(), colour.Blue(), colour.Alpha()), m_defaultValue(m_value)
{
}

SmartColour::SmartColour(const Rgba8& value) : m_value(value), m_defaultValue(value)
{
}

SmartColour::SmartColour(const char* text)
{
    setFromText(String(text));
}

SmartColour::SmartColour(const String& text)
{
    setFromText(text);
}

SmartColour::SmartColour(IColourSource* source)
{
    if (!source)
        source = invalidSource();
    setSource(source);
    setDefaultSource(source);
}

SmartColour::~SmartColour()
{
    // Followers now follow what this colour followed (or keep their last value when it followed nothing).
    notifySourceReplaced(this, m_source);
    if (m_defaultSource && m_defaultSource != m_source)
        m_defaultSource->removeObserver(this);
    if (m_source)
        m_source->removeObserver(this);
}

SmartColour& SmartColour::operator=(const SmartColour& other)
{
    if (this != &other)
        assign(other);
    return *this;
}

SmartColour& SmartColour::operator=(IColourSource* source)
{
    if (source != this)
        setSource(source);
    return *this;
}

void SmartColour::assign(const SmartColour& other)
{
    setSource(other.m_source);
    updateValue(other.m_value);
}

void SmartColour::setSource(IColourSource* source)
{
    if (source == m_source)
        return;
    if (source && source->dependsOn(this))
        throw CircularReferenceError(translate(L"SmartColour: Circular reference detected."));
    if (m_source && m_source != m_defaultSource)
        m_source->removeObserver(this);
    m_source = source;
    if (!source)
        return;
    if (source != m_defaultSource)
        source->addObserver(this);
    updateValue(readSource(source));
}

void SmartColour::setSourceAsDefault(IColourSource* source)
{
    setSource(source);
    makeDefault();
}

void SmartColour::setValue(const Rgba8& value)
{
    if (m_source) {
        if (m_source != m_defaultSource)
            m_source->removeObserver(this);
        m_source = nullptr;
    }
    updateValue(value);
}

void SmartColour::updateValue(const Rgba8& value)
{
    if (value == m_value)
        return;
    m_value = value;
    notifyColourChanged(this);
}

void SmartColour::setDefaultSource(IColourSource* source)
{
    if (source == m_defaultSource)
        return;
    if (m_defaultSource && m_defaultSource != m_source)
        m_defaultSource->removeObserver(this);
    m_defaultSource = source;
    if (!source)
        return;
    if (source != m_source && source != this)
        source->addObserver(this);
    m_defaultValue = readSource(source);
}

void SmartColour::copyDefault(const SmartColour& other)
{
    setDefaultSource(other.m_defaultSource);
    m_defaultValue = other.m_defaultValue;
}

void SmartColour::makeDefault()
{
    if (m_defaultSource != m_source) {
        if (m_defaultSource)
            m_defaultSource->removeObserver(this);
        m_defaultSource = m_source;
    }
    m_defaultValue = m_value;
}

void SmartColour::resetToDefault()
{
    if (m_source && m_source == m_defaultSource)
        return;
    if (m_source)
        m_source->removeObserver(this);
    m_source = m_defaultSource == invalidSource() ? nullptr : m_defaultSource;
    m_value = m_source ? readSource(m_source) : m_defaultValue;
    notifyColourChanged(this);
}

bool SmartColour::isDefault() const
{
    // The invalid source counts as no source here, as it does in resetToDefault: a colour reset to an invalid
    // default is a fixed colour of the default value, and is at its default.
    const IColourSource* invalid = invalidSource();
    const IColourSource* source = m_source == invalid ? nullptr : m_source;
    const IColourSource* defaultSource = m_defaultSource == invalid ? nullptr : m_defaultSource;
    if (source || defaultSource)
        return source == defaultSource;
    return m_value == m_defaultValue;
}

bool SmartColour::operator==(const SmartColour& other) const
{
    if (m_source)
        return m_source == other.m_source;
    return !other.m_source && m_value == other.m_value;
}

void SmartColour::serialize(Archive& archive)
{
    String text;
    if (archive.isSaving()) {
        path(text);
        archive.attribute(L"value", text);
        return;
    }
    // A missing attribute leaves the colour as it is; present text that names nothing gives the default colour.
    if (archive.attribute(L"value", text))
        fromString(text, *this);
}

bool SmartColour::fromString(const String& text, SmartColour& colour)
{
    if (text.StartsWith(L"#") || text.find(L',') != String::npos) {
        Rgba8 value = opaqueBlack;
        if (readPlainColour(text, value)) {
            colour.setValue(value);
            return true;
        }
    } else {
        const ColourGroups& groups = ColourGroups::instance();
        const std::vector<String> parts = split(text, L'/', false);
        IColourSource* found = nullptr;
        if (parts.size() == 2) {
            if (ColourGroup* group = groups.at(groups.indexOfGroup(parts[0])))
                found = group->at(group->indexOfName(parts[1]));
        } else {
            for (int i = 0; i < groups.count() && !found; ++i)
                found = groups.at(i)->find(text);
        }
        if (found) {
            colour.setSource(found);
            return true;
        }
    }
    colour.assign(SmartColour());
    return false;
}

bool SmartColour::setFromText(const String& text)
{
    Rgba8 value = opaqueBlack;
    if (readPlainColour(text, value)) {
        setValue(value);
        m_defaultValue = value;
        return true;
    }
    return fromString(text, *this);
}

SmartColour SmartColour::parse(const String& text)
{
    SmartColour colour;
    fromString(text, colour);
    return colour;
}

SmartColour SmartColour::fromPreferenceName(const String& name)
{
    ColourGroupPreferences& group = ColourGroupPreferences::instance();
    if (IColourSource* member = group.at(group.indexOfName(name)))
        return SmartColour(member);
    return SmartColour();
}

SmartColour SmartColour::tint(IColourSource* first, IColourSource* second, double factor)
{
    // The colour's registration keeps the tint alive; it goes with the last observer.
    return SmartColour(new ColourSourceTint(first, second, static_cast<float>(factor)));
}

void SmartColour::colour(Rgba8& value) const
{
    value = m_value;
}

void SmartColour::name(String& text) const
{
    if (m_source)
        m_source->name(text);
    else
        text = hexColourText(m_value);
}

void SmartColour::path(String& text) const
{
    if (m_source)
        m_source->path(text);
    else
        text = hexColourText(m_value);
}

bool SmartColour::dependsOn(const IColourSource* other) const
{
    if (other == this)
        return true;
    return m_source && m_source->dependsOn(other);
}

void SmartColour::colourChanged(IColourSource* changed)
{
    if (changed == m_source && m_source)
        updateValue(readSource(m_source));
}

void SmartColour::sourceReplaced(IColourSource* leaving, IColourSource* replacement)
{
    if (leaving == m_source) {
        try {
            setSource(replacement);
        } catch (const CircularReferenceError&) {
            // Cannot happen while every link was checked when made; keep the last value rather than loop.
            setSource(nullptr);
        }
    }
    if (leaving == m_defaultSource)
        setDefaultSource(replacement == this ? nullptr : replacement);
}

// ---- SmartColourWatchList ----

SmartColourWatchList::SmartColourWatchList(IColourObserver* observer) : m_observer(observer), m_relay(*this)
{
}

SmartColourWatchList::~SmartColourWatchList()
{
    clear();
}

void SmartColourWatchList::add(SmartColour& colour)
{
    colour.addObserver(&m_relay);
    m_colours.push_back(&colour);
}

void SmartColourWatchList::clear()
{
    for (SmartColour* colour : m_colours)
        colour->removeObserver(&m_relay);
    m_colours.clear();
}

void SmartColourWatchList::Relay::colourChanged(IColourSource* changed)
{
    m_list.m_observer->colourChanged(changed);
}

void SmartColourWatchList::Relay::sourceReplaced(IColourSource* leaving, IColourSource* replacement)
{
    auto& colours = m_list.m_colours;
    colours.erase(std::remove(colours.begin(), colours.end(), leaving), colours.end());
    m_list.m_observer->sourceReplaced(leaving, replacement);
}

// ---- SmartColourFollowerList ----

SmartColourFollowerList::~SmartColourFollowerList()
{
    clear();
}

void SmartColourFollowerList::add(SmartColour& colour)
{
    auto follower = std::make_unique<SmartColour>(colour);
    follower->setSource(&colour);
    follower->addObserver(m_observer);
    m_followers.push_back(std::move(follower));
}

void SmartColourFollowerList::clear()
{
    for (auto& follower : m_followers)
        follower->removeObserver(m_observer);
    m_followers.clear();
}

} // namespace quor::gui::wx

namespace quor {

wxColour builtinColour(int systemIndex)
{
    return gui::wx::SmartColour(systemIndex).toWxColour();
}

} // namespace quor
