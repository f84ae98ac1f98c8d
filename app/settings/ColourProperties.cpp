#include "app/settings/ColourProperties.h"

namespace quor {

SmartColourProperty::SmartColourProperty(const String& name, const String& label, gui::wx::SmartColour& colour,
                                         const String& description)
    : ItemProperty(PropertyDescription::create(name, label, description.empty() ? label : description), colour,
                   L"SmartColourProperty")
{
}

SmartGradientProperty::SmartGradientProperty(const String& name, const String& label, gui::wx::SmartGradient& gradient,
                                             const String& description)
    : ItemProperty(PropertyDescription::create(name, label, description), gradient, L"SmartGradientProperty")
{
}

} // namespace quor
