// The properties of theme colours and gradients: each edits the smart colour or gradient its owner keeps, shows
// the name of what it follows (or its own value), and is stored only when it differs from its default.
#pragma once

#include "core/props/ItemProperty.h"
#include "units/colour/SmartColour.h"
#include "units/colour/SmartGradient.h"

namespace quor {

class SmartColourProperty : public ItemProperty<gui::wx::SmartColour> {
public:
    // An empty help text becomes the label.
    SmartColourProperty(const String& name, const String& label, gui::wx::SmartColour& colour,
                        const String& description = String());
};

class SmartGradientProperty : public ItemProperty<gui::wx::SmartGradient> {
public:
    SmartGradientProperty(const String& name, const String& label, gui::wx::SmartGradient& gradient,
                          const String& description = String());
};

} // namespace quor
