#include "units/colour/GradientGroup.h"

#include "units/colour/ColourGroup.h"
#include "units/colour/SourceGroupLookup.h"

namespace quor::gui::wx {

// ---- GradientGroup ----

void GradientGroup::path(const IGradientSource* member, String& text) const
{
    detail::memberPath(m_name, member, text);
}

int GradientGroup::indexOfGradient(const Gradient& gradient) const
{
    return detail::indexOfMemberValue<SmartGradientTraits>(*this, gradient);
}

int GradientGroup::indexOfName(const String& text) const
{
    return detail::indexOfMemberName(*this, text);
}

GradientGroupCustomBase::~GradientGroupCustomBase()
{
    while (!m_members.empty())
        m_members.pop_back();
}

IGradientSource* GradientGroupCustomBase::at(int index) const
{
    return detail::memberAt(m_members, index);
}

GradientGroupPreferences& GradientGroupPreferences::instance()
{
    static GradientGroupPreferences s_group;
    return s_group;
}

// ---- registry ----

GradientGroups& GradientGroups::instance()
{
    static GradientGroups s_groups;
    return s_groups;
}

GradientGroup* GradientGroups::at(int index) const
{
    if (index == 0)
        return &GradientGroupPreferences::instance();
    return further(index - 1);
}

GradientGroupCustom* GradientGroups::further(int position) const
{
    return detail::memberAt(m_further, position);
}

int GradientGroups::indexOfGroup(const String& name) const
{
    return detail::indexOfGroupName(*this, name);
}

int GradientGroups::addGroup(const String& name)
{
    if (indexOfGroup(name) >= 0)
        return -1;
    m_further.push_back(std::make_unique<GradientGroupCustom>(name));
    return static_cast<int>(m_further.size()) - 1;
}

GradientSourceCustom* addGradient(GradientGroupCustom& group, const String& name,
                                  const std::vector<Gradient::Stop>& stops, const SmartColour& invalidColour)
{
    Gradient gradient;
    gradient.setStops(stops);
    gradient.setInvalidColour(invalidColour);
    auto source = std::make_unique<GradientSourceCustom>(&group, gradient, name);
    GradientSourceCustom* result = source.get();
    group.add(std::move(source));
    return result;
}

GradientSourcePreference* addPreferenceGradient(SmartGradient& gradient, const String& name)
{
    auto source = std::make_unique<GradientSourcePreference>(gradient, name);
    GradientSourcePreference* result = source.get();
    GradientGroupPreferences::instance().add(std::move(source));
    return result;
}

// ---- the predefined gradients ----

namespace {

// One stop of the table: a colour text (a Named colour or a hex value), a System colour number, or the margin
// tint; and its bias.
struct StopSpec {
    const wchar_t* text = nullptr;
    int system = -1;
    double bias = 0.5;
    bool marginTint = false;
};

StopSpec named(const wchar_t* text, double bias = 0.5)
{
    return StopSpec{text, -1, bias, false};
}

StopSpec sys(int index, double bias = 0.5)
{
    return StopSpec{nullptr, index, bias, false};
}

// Pure white for the whole run: one input of the "Margin" tint.
SmartColour& marginWhite()
{
    static SmartColour s_white(Rgba8(255, 255, 255, 255));
    return s_white;
}

Gradient::Stop makeStop(const StopSpec& spec)
{
    if (spec.marginTint) {
        // Half way from the panel background to white; the tint keeps both inputs as the theme changes.
        return Gradient::Stop(SmartColour::tint(ColourGroupSystem::instance().at(15), &marginWhite(), 0.5), spec.bias);
    }
    if (spec.system >= 0)
        return Gradient::Stop(SmartColour(spec.system), spec.bias);
    return Gradient::Stop(SmartColour::parse(spec.text), spec.bias);
}

struct GradientSpec {
    const wchar_t* name;
    std::vector<StopSpec> stops;
    const wchar_t* invalid = nullptr; // null: the default colour
};

std::vector<GradientSpec> predefinedTable()
{
    auto list = [](std::initializer_list<const wchar_t*> texts) {
        std::vector<StopSpec> stops;
        for (const wchar_t* text : texts)
            stops.push_back(named(text));
        return stops;
    };
    StopSpec margin;
    margin.marginTint = true;
    margin.bias = 0.6;
    return {
        {L"Black", {named(L"Black")}},
        {L"White", {named(L"White")}},
        {L"CharcoalDark", {named(L"CharcoalDark")}},
        {L"CharcoalBlend", {named(L"Charcoal", 0.6), named(L"CharcoalDark")}},
        {L"WhiteToCharcoal", {named(L"White"), named(L"Charcoal")}},
        {L"YellowToRed", {named(L"Yellow", 0.2), named(L"Red")}},
        {L"RedYellowGreen", {named(L"Red"), named(L"Yellow"), named(L"Lime")}},
        {L"GreenOrangeRed", {named(L"Green"), named(L"Orange"), named(L"Red")}},
        {L"BlackWhite", {named(L"Black"), named(L"White")}},
        {L"FadedBlue", {named(L"DarkBlue"), named(L"LightBlue")}},
        {L"WhiteToRed", {named(L"White"), named(L"Red")}},
        {L"WhiteToDarkSeaGreen", {named(L"White"), named(L"DarkSeaGreen")}},
        {L"HueShift", list({L"Blue", L"Cyan", L"Lime", L"Yellow", L"Red"})},
        {L"LightHueShift", list({L"DodgerBlue", L"LightSkyBlue", L"LightGreen", L"Khaki", L"Tomato"})},
        {L"BlueWhiteRed", list({L"Blue", L"White", L"Red"})},
        {L"Temperature", list({L"Blue", L"Cyan", L"Red", L"Orange", L"Yellow"})},
        {L"TemperatureDark", list({L"Black", L"Cyan", L"Red", L"Orange", L"Yellow"})},
        {L"TemperatureLight", list({L"Cyan", L"Red", L"Orange", L"Yellow"})},
        {L"BlueGreenOrange", list({L"Blue", L"Green", L"Orange"})},
        {L"DefaultActiveCaption", list({L"GoldenYellow", L"GoldenYellow"})},
        {L"DefaultInactiveCaption", {sys(15), sys(15)}},
        {L"OSActiveCaption", {sys(2, 0.8), sys(27)}},
        {L"OSInactiveCaption", {sys(3, 0.8), sys(28)}},
        {L"WindowActiveCaption", {sys(2, 0.8), sys(5)}},
        {L"WindowInactiveCaption", {sys(3, 0.8), sys(5)}},
        {L"ButtonFace", {sys(15)}},
        {L"AppWorkspace", {sys(12)}},
        {L"ControlLight", {sys(22)}},
        {L"Margin", {margin, sys(15)}},
        {L"Sunset",
         list({L"#364B9A", L"#4A7BB7", L"#6EA6CD", L"#98CAE1", L"#C2E4EF", L"#EAECCC", L"#FEDA8B", L"#FDB366",
               L"#F67E4B", L"#DD3D2D", L"#A50026"}),
         L"#FFFFFF"},
        {L"BuRd",
         list({L"#2166AC", L"#4393C3", L"#92C5DE", L"#D1E5F0", L"#F7F7F7", L"#FDDBC7", L"#F4A582", L"#D6604D",
               L"#B2182B"}),
         L"#FFEE99"},
        {L"PRGn",
         list({L"#762A83", L"#9970AB", L"#C2A5CF", L"#E7D4E8", L"#F7F7F7", L"#D9F0D3", L"#ACD39E", L"#5AAE61",
               L"#1B7837"}),
         L"#FFEE99"},
        {L"YlOrBr",
         list({L"#FFFFE5", L"#FFF7BC", L"#FEE391", L"#FEC44F", L"#FB9A29", L"#EC7014", L"#CC4C02", L"#993404",
               L"#662506"}),
         L"#888888"},
        {L"Iridescent",
         list({L"#FEFBE9", L"#FCF7D5", L"#F5F3C1", L"#EAF0B5", L"#DDECBF", L"#D0E7CA", L"#CDE3D2", L"#B5DDD8",
               L"#A8D8DC", L"#98D2E1", L"#8DCBE4", L"#81C4E7", L"#7BBCE7", L"#7EB2E4", L"#88A5DD", L"#9398D2",
               L"#9B8AC4", L"#9D7DB2", L"#9A709E", L"#903388", L"#805779", L"#684957", L"#46353A"}),
         L"#999999"},
        {L"Incandescent",
         list({L"#CEFFFF", L"#C6F7D6", L"#A2F49B", L"#BBE453", L"#D5CE04", L"#E7B503", L"#F19903", L"#F6790B",
               L"#F94902", L"#E40515", L"#A80003"}),
         L"#999999"},
    };
}

} // namespace

void registerPredefinedGradients()
{
    GradientGroups& groups = GradientGroups::instance();
    const int position = groups.addGroup(L"Predefined");
    if (position < 0)
        return;
    GradientGroupCustom& group = *groups.further(position);
    for (const GradientSpec& spec : predefinedTable()) {
        std::vector<Gradient::Stop> stops;
        stops.reserve(spec.stops.size());
        for (const StopSpec& stopSpec : spec.stops)
            stops.push_back(makeStop(stopSpec));
        addGradient(group, spec.name, stops, spec.invalid ? SmartColour::parse(spec.invalid) : SmartColour());
    }
}

} // namespace quor::gui::wx
