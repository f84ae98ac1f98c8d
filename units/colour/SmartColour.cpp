#include "units/colour/SmartColour.h"

#include <algorithm>

#include "core/archive/Archive.h"
#include "core/text/TextHelpers.h"
#include "units/colour/ColourGroup.h"
#include "units/colour/ColourSource.h"
#include "units/colour/ColourText.h"

namespace quor::gui::wx {

// ---- SmartColour ----

Rgba8 SmartColourTraits::read(const IColourSource* source)
{
    Rgba8 value = opaqueBlack;
    if (source)
        source->colour(value);
    return value;
}

IColourSource* SmartColourTraits::invalidSource()
{
    return SmartColour::invalidSource();
}

String SmartColourTraits::circularMessage()
{
    return translate(L"SmartColour: Circular reference detected.");
}

IColourSource* SmartColour::invalidSource()
{
    static InvalidColourSource s_invalid;
    return &s_invalid;
}

SmartColour::SmartColour() : SmartColour(static_cast<IColourSource*>(nullptr))
{
}

SmartColour::SmartColour(const SmartColour& other) : SourceFollower(other.m_value, opaqueBlack)
{
    assign(other);
    copyDefault(other);
}

SmartColour::SmartColour(int systemIndex) : SmartColour(ColourGroupSystem::instance().at(systemIndex))
{
}

SmartColour::SmartColour(const wxColour& colour)
    : SmartColour(Rgba8(colour.Red(), colour.Green(), colour.Blue(), colour.Alpha()))
{
}

SmartColour::SmartColour(const Rgba8& value) : SourceFollower(value, value)
{
}

SmartColour::SmartColour(const char* text) : SourceFollower(opaqueBlack, opaqueBlack)
{
    setFromText(String(text));
}

SmartColour::SmartColour(const String& text) : SourceFollower(opaqueBlack, opaqueBlack)
{
    setFromText(text);
}

SmartColour::SmartColour(IColourSource* source) : SourceFollower(opaqueBlack, opaqueBlack)
{
    followAsDefault(source);
}

SmartColour::~SmartColour()
{
    handOver();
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
