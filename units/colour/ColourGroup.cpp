#include "units/colour/ColourGroup.h"

#include <cstdint>
#include <unordered_set>

#include <wx/settings.h>

#include "units/colour/ColourText.h"
#include "units/colour/SourceGroupLookup.h"

namespace quor::gui::wx {

namespace {

struct NamedColour {
    const wchar_t* name;
    uint32_t rgb;
};

// The Named group in member order.
constexpr NamedColour kNamedColours[ColourGroupStatic::memberCount] = {
    {L"AliceBlue", 0xF0F8FF},
    {L"AntiqueWhite", 0xFAEBD7},
    {L"Aqua", 0x00FFFF},
    {L"Aquamarine", 0x7FFFD4},
    {L"Azure", 0xF0FFFF},
    {L"Beige", 0xF5F5DC},
    {L"Bisque", 0xFFE4C4},
    {L"Black", 0x000000},
    {L"BlanchedAlmond", 0xFFEBCD},
    {L"Blue", 0x0000FF},
    {L"BlueViolet", 0x8A2BE2},
    {L"Brown", 0xA52A2A},
    {L"Burlywood", 0xDEB887},
    {L"CadetBlue", 0x5F9EA0},
    {L"Chartreuse", 0x7FFF00},
    {L"Chocolate", 0xD2691E},
    {L"Coral", 0xFF7F50},
    {L"CornflowerBlue", 0x6495ED},
    {L"Cornsilk", 0xFFF8DC},
    {L"Crimson", 0xDC143C},
    {L"Cyan", 0x00FFFF},
    {L"DarkBlue", 0x00008B},
    {L"DarkCyan", 0x008B8B},
    {L"DarkGoldenRod", 0xB8860B},
    {L"DarkGray", 0xA9A9A9},
    {L"DarkGreen", 0x006400},
    {L"DarkKhaki", 0xBDB76B},
    {L"DarkMagenta", 0x8B008B},
    {L"DarkOliveGreen", 0x556B2F},
    {L"DarkOrange", 0xFF8C00},
    {L"DarkOrchid", 0x9932CC},
    {L"DarkRed", 0x8B0000},
    {L"DarkSalmon", 0xE9967A},
    {L"DarkSeaGreen", 0x8FBC8B},
    {L"DarkSlateBlue", 0x483D8B},
    {L"DarkSlateGray", 0x2F4F4F},
    {L"DarkTurquoise", 0x00CED1},
    {L"DarkViolet", 0x9400D3},
    {L"DeepPink", 0xFF1493},
    {L"DeepSkyBlue", 0x00BFFF},
    {L"DimGray", 0x696969},
    {L"DodgerBlue", 0x1E90FF},
    {L"FireBrick", 0xB22222},
    {L"FloralWhite", 0xFFFAF0},
    {L"ForestGreen", 0x228B22},
    {L"Fuchsia", 0xFF00FF},
    {L"Gainsboro", 0xDCDCDC},
    {L"Charcoal", 0x2C3B3E},
    {L"CharcoalDark", 0x161D1F},
    {L"CharcoalMediumLight", 0x4A6368},
    {L"CharcoalLight", 0x618289},
    {L"GoldenYellow", 0xFDB813},
    {L"GhostWhite", 0xF8F8FF},
    {L"Gold", 0xFFD700},
    {L"GoldenRod", 0xDAA520},
    {L"Gray", 0x808080},
    {L"Green", 0x008000},
    {L"GreenYellow", 0xADFF2F},
    {L"HoneyDew", 0xF0FFF0},
    {L"HotPink", 0xFF69B4},
    {L"IndianRed", 0xCD5C5C},
    {L"Indigo", 0x4B0082},
    {L"Ivory", 0xFFFFF0},
    {L"Khaki", 0xF0E68C},
    {L"Lavender", 0xE6E6FA},
    {L"LavenderBlush", 0xFFF0F5},
    {L"Lawngreen", 0x7CFC00},
    {L"LemonChiffon", 0xFFFACD},
    {L"LightBlue", 0xADD8E6},
    {L"LightCoral", 0xF08080},
    {L"LightCyan", 0xE0FFFF},
    {L"LightGoldenRodYellow", 0xFAFAD2},
    {L"LightGreen", 0x90EE90},
    {L"LightGray", 0xD3D3D3},
    {L"LightPink", 0xFFB6C1},
    {L"LightSalmon", 0xFFA07A},
    {L"LightSeaGreen", 0x20B2AA},
    {L"LightSkyBlue", 0x87CEFA},
    {L"LightSlateGray", 0x778899},
    {L"LightSteelBlue", 0xB0C4DE},
    {L"LightYellow", 0xFFFFE0},
    {L"Lime", 0x00FF00},
    {L"LimeGreen", 0x32CD32},
    {L"Linen", 0xFAF0E6},
    {L"Magenta", 0xFF00FF},
    {L"Maroon", 0x800000},
    {L"MediumAquamarine", 0x66CDAA},
    {L"MediumBlue", 0x0000CD},
    {L"MediumOrchid", 0xBA55D3},
    {L"MediumPurple", 0x9370DB},
    {L"MediumSeaGreen", 0x3CB371},
    {L"MediumSlateBlue", 0x7B68EE},
    {L"MediumSpringGreen", 0x00FA9A},
    {L"MediumTurquoise", 0x48D1CC},
    {L"MediumVioletRed", 0xC71585},
    {L"MidnightBlue", 0x191970},
    {L"MintCream", 0xF5FFFA},
    {L"MistyRose", 0xFFE4E1},
    {L"Moccasin", 0xFFE4B5},
    {L"NavajoWhite", 0xFFDEAD},
    {L"Navy", 0x000080},
    {L"Navyblue", 0x9FAFDF},
    {L"OldLace", 0xFDF5E6},
    {L"Olive", 0x808000},
    {L"OliveDrab", 0x6B8E23},
    {L"Orange", 0xFFA500},
    {L"OrangeRed", 0xFF4500},
    {L"Orchid", 0xDA70D6},
    {L"PaleGoldenRod", 0xEEE8AA},
    {L"PaleGreen", 0x98FB98},
    {L"PaleTurquoise", 0xAFEEEE},
    {L"PaleVioletRed", 0xDB7093},
    {L"PapayaWhip", 0xFFEFD5},
    {L"PeachPuff", 0xFFDAB9},
    {L"Peru", 0xCD853F},
    {L"Pink", 0xFFC0CB},
    {L"Plum", 0xDDA0DD},
    {L"PowderBlue", 0xB0E0E6},
    {L"Purple", 0x800080},
    {L"Red", 0xFF0000},
    {L"RosyBrown", 0xBC8F8F},
    {L"RoyalBlue", 0x4169E1},
    {L"SaddleBrown", 0x8B4513},
    {L"Salmon", 0xFA8072},
    {L"SandyBrown", 0xF4A460},
    {L"SeaGreen", 0x2E8B57},
    {L"SeaShell", 0xFFF5EE},
    {L"Sienna", 0xA0522D},
    {L"Silver", 0xC0C0C0},
    {L"SkyBlue", 0x87CEEB},
    {L"SlateBlue", 0x6A5ACD},
    {L"SlateGray", 0x708090},
    {L"Snow", 0xFFFAFA},
    {L"SpringGreen", 0x00FF7F},
    {L"SteelBlue", 0x4682B4},
    {L"Tan", 0xD2B48C},
    {L"Teal", 0x008080},
    {L"Thistle", 0xD8BFD8},
    {L"Tomato", 0xFF6347},
    {L"Turquoise", 0x40E0D0},
    {L"Violet", 0xEE82EE},
    {L"Wheat", 0xF5DEB3},
    {L"White", 0xFFFFFF},
    {L"WhiteSmoke", 0xF5F5F5},
    {L"Yellow", 0xFFFF00},
    {L"YellowGreen", 0x9ACD32},
};

// The System group: entry n is the toolkit's system colour n.
constexpr const wchar_t* kSystemNames[ColourGroupSystem::memberCount] = {
    L"Scrollbar",
    L"Desktop",
    L"ActiveCaption",
    L"InactiveCaption",
    L"Menu",
    L"Window",
    L"WindowFrame",
    L"MenuText",
    L"WindowText",
    L"CaptionText",
    L"ActiveBorder",
    L"InactiveBorder",
    L"AppWorkspace",
    L"Highlight",
    L"HighlightText",
    L"ButtonFace",
    L"ButtonShadow",
    L"GrayText",
    L"ButtonText",
    L"InactiveCaptionText",
    L"ButtonHighlight",
    L"ControlDark",
    L"ControlLight",
    L"InfoText",
    L"InfoBackground",
    L"ListBox",
    L"HotLight",
    L"ActiveCaptionGradient",
    L"InactiveCaptionGradient",
    L"MenuHighlight",
    L"MenuBar",
};

static_assert(wxSYS_COLOUR_SCROLLBAR == 0 && wxSYS_COLOUR_BTNFACE == 15 && wxSYS_COLOUR_BTNTEXT == 18 &&
                  wxSYS_COLOUR_3DDKSHADOW == 21 && wxSYS_COLOUR_GRADIENTACTIVECAPTION == 27 &&
                  wxSYS_COLOUR_MENUBAR == 30,
              "system colour numbers are the toolkit's");

// Names that older settings files use for the maker's colours; compared with case.
struct LegacyName {
    const wchar_t* legacy;
    const wchar_t* current;
};
constexpr LegacyName kLegacyNames[] = {
    {L"QuorCharcoal", L"Charcoal"},
    {L"QuorCharcoalDark", L"CharcoalDark"},
    {L"QuorCharcoalMediumLight", L"CharcoalMediumLight"},
    {L"QuorCharcoalLight", L"CharcoalLight"},
    {L"QuorYellow", L"GoldenYellow"},
};

} // namespace

// ---- ColourGroup ----

void ColourGroup::path(const IColourSource* member, String& text) const
{
    detail::memberPath(m_name, member, text);
}

int ColourGroup::indexOfColour(const Rgba8& value) const
{
    return detail::indexOfMemberValue<SmartColourTraits>(*this, value);
}

int ColourGroup::indexOfName(const String& text) const
{
    const int found = detail::indexOfMemberName(*this, text);
    if (found >= 0)
        return found;
    if (text.startsWith(L"Quor")) {
        for (const LegacyName& entry : kLegacyNames)
            if (text == entry.legacy)
                return indexOfName(entry.current);
    }
    return -1;
}

IColourSource* ColourGroup::find(const String& text) const
{
    return at(indexOfName(text));
}

// ---- Named ----

ColourGroupStatic& ColourGroupStatic::instance()
{
    static ColourGroupStatic s_group;
    return s_group;
}

ColourGroupStatic::ColourGroupStatic() : ColourGroup(L"Named")
{
    m_members.reserve(memberCount);
    for (const NamedColour& entry : kNamedColours) {
        const Rgba8 value(static_cast<unsigned char>(entry.rgb >> 16), static_cast<unsigned char>(entry.rgb >> 8),
                          static_cast<unsigned char>(entry.rgb), 255);
        m_members.push_back(std::make_unique<ColourSourceStatic>(value, entry.name));
    }
}

ColourGroupStatic::~ColourGroupStatic() = default;

IColourSource* ColourGroupStatic::at(int index) const
{
    return detail::memberAt(m_members, index);
}

// ---- System ----

ColourGroupSystem& ColourGroupSystem::instance()
{
    static ColourGroupSystem s_group;
    return s_group;
}

ColourGroupSystem::ColourGroupSystem() : ColourGroup(L"System")
{
    m_members.reserve(memberCount);
    for (int i = 0; i < memberCount; ++i)
        m_members.push_back(std::make_unique<ColourSourceSystem>(i, kSystemNames[i]));
}

ColourGroupSystem::~ColourGroupSystem() = default;

IColourSource* ColourGroupSystem::at(int index) const
{
    return entry(index);
}

ColourSourceSystem* ColourGroupSystem::entry(int index) const
{
    return detail::memberAt(m_members, index);
}

void ColourGroupSystem::systemColoursChanged()
{
    for (const auto& member : m_members)
        member->notifyChanged();
}

// ---- custom groups ----

ColourGroupCustomBase::~ColourGroupCustomBase()
{
    // Later members may follow earlier ones: take them down newest first.
    while (!m_members.empty())
        m_members.pop_back();
    while (!m_retired.empty())
        m_retired.pop_back();
}

IColourSource* ColourGroupCustomBase::at(int index) const
{
    return detail::memberAt(m_members, index);
}

void ColourGroupCustomBase::add(std::unique_ptr<IColourSource> source)
{
    m_members.push_back(std::move(source));
}

void ColourGroupCustomBase::retire(const std::vector<IColourSource*>& sources)
{
    if (sources.empty())
        return;
    const std::unordered_set<const IColourSource*> leaving(sources.begin(), sources.end());
    size_t kept = 0;
    for (auto& member : m_members) {
        if (leaving.count(member.get()))
            m_retired.push_back(std::move(member));
        else
            m_members[kept++] = std::move(member);
    }
    m_members.resize(kept);
}

ColourGroupPreferences& ColourGroupPreferences::instance()
{
    static ColourGroupPreferences s_group;
    return s_group;
}

IColourSource* ColourGroupPreferences::findWrapping(const IColourSource* source) const
{
    for (const auto& member : m_members)
        if (member->source() == source)
            return member.get();
    return nullptr;
}

// ---- registry ----

ColourGroups& ColourGroups::instance()
{
    static ColourGroups s_groups;
    return s_groups;
}

ColourGroup* ColourGroups::at(int index) const
{
    switch (index) {
    case 0:
        return &ColourGroupSystem::instance();
    case 1:
        return &ColourGroupStatic::instance();
    case 2:
        return &ColourGroupPreferences::instance();
    default:
        if (index < 0 || index >= count())
            return nullptr;
        return m_further[static_cast<size_t>(index - 3)].get();
    }
}

int ColourGroups::indexOfGroup(const String& name) const
{
    return detail::indexOfGroupName(*this, name);
}

void ColourGroups::addGroup(std::unique_ptr<ColourGroup> group)
{
    m_further.push_back(std::move(group));
}

// ---- helpers ----

ColourSourcePreference* addPreferenceColour(IColourSource* source, const String& name)
{
    auto preference = std::make_unique<ColourSourcePreference>(source, name);
    ColourSourcePreference* result = preference.get();
    ColourGroupPreferences::instance().add(std::move(preference));
    return result;
}

void setSystemColourOverride(int systemIndex, const Rgba8& value)
{
    if (ColourSourceSystem* entry = ColourGroupSystem::instance().entry(systemIndex))
        entry->setOverride(value);
}

void assignTint(SmartColour& target, IColourSource* first, IColourSource* second, double factor)
{
    target = SmartColour::tint(first, second, factor);
}

void setTintAsDefault(SmartColour& target, IColourSource* first, IColourSource* second, double factor)
{
    assignTint(target, first, second, factor);
    target.makeDefault();
}

SmartColour highlightTint(double factor)
{
    ColourGroupSystem& system = ColourGroupSystem::instance();
    return SmartColour::tint(system.at(5), system.at(13), factor);
}

wxColour blendBuiltinColours(int first, int second, double factor)
{
    const wxColour a = builtinColour(first);
    const wxColour b = builtinColour(second);
    auto blend = [factor](unsigned char from, unsigned char to) { return blendChannel(from, to, factor); };
    return wxColour(blend(a.Red(), b.Red()), blend(a.Green(), b.Green()), blend(a.Blue(), b.Blue()), 255);
}

void setDefaultFromNamed(SmartColour& colour, const String& text)
{
    if (text.startsWith(L"#")) {
        Rgba8 value = opaqueBlack;
        readHexColour(text, value);
        colour.setValue(value);
    } else {
        IColourSource* member = ColourGroupStatic::instance().find(text);
        if (!member)
            return;
        colour.assign(SmartColour(member));
    }
    colour.makeDefault();
}

void setDefaultFromSystem(SmartColour& colour, const String& name)
{
    IColourSource* member = ColourGroupSystem::instance().find(name);
    if (!member)
        return;
    colour.assign(SmartColour(member));
    colour.makeDefault();
}

void setDefaultRgb(SmartColour& colour, unsigned char red, unsigned char green, unsigned char blue)
{
    colour.setValue(Rgba8(red, green, blue, 255));
    colour.makeDefault();
}

void followPreferenceOf(SmartColour& colour, IColourSource* source)
{
    IColourSource* wrapper = ColourGroupPreferences::instance().findWrapping(source);
    colour.setSource(wrapper ? wrapper : source);
    colour.makeDefault();
}

IColourSource* namedColourSourceFor(const Rgba8& value)
{
    ColourGroupStatic& named = ColourGroupStatic::instance();
    if (IColourSource* member = named.at(named.indexOfColour(value)))
        return member;
    return SmartColour::invalidSource();
}

} // namespace quor::gui::wx
