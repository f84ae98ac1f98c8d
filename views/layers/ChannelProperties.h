// The per-name display record of the channels model (colour, limits, alarms, decimal places, units,
// interpolation, zero offset), its limit entries, and the value of one channel at the cursor in one layer.
#pragma once

#include <cstdint>
#include <map>

#include "core/text/String.h"
#include "logdata/channels/ChannelSampleReader.h"
#include "logdata/channels/Var.h"
#include "units/colour/SmartColour.h"
#include "units/units/UnitID.h"

namespace quor {
class Archive;
}

namespace zel {

// A row item of the channels model: the channel's name.
struct ChannelName {
    quor::String name;

    friend bool operator==(const ChannelName& a, const ChannelName& b) = default;
};

// One bound of a range: for settings whether it is enabled, its value and its style; for computed ranges enabled
// means "valid" and the style is informative only.
struct ChannelLimit {
    bool enabled = false;
    double value = 0.0;
    int32_t style = 0;

    // A NaN value never compares equal.
    friend bool operator==(const ChannelLimit& a, const ChannelLimit& b)
    {
        return a.enabled == b.enabled && a.value == b.value && a.style == b.style;
    }
    void serialize(quor::Archive& archive);
};

// A minimum and a maximum bound.
struct ChannelLimits {
    ChannelLimit min;
    ChannelLimit max;

    // 1 when the value lies below an enabled minimum, 2 above an enabled maximum, else 0.
    int check(double value) const;
    friend bool operator==(const ChannelLimits& a, const ChannelLimits& b) = default;
    void serialize(quor::Archive& archive);
};

// Orders unit identifiers by unit, quantity and group text.
struct UnitIdLess {
    bool operator()(const quor::units::UnitID& a, const quor::units::UnitID& b) const
    {
        if (a.unit != b.unit)
            return a.unit < b.unit;
        if (a.quantity != b.quantity)
            return a.quantity < b.quantity;
        return a.group < b.group;
    }
};

// The archive names of the interpolations: "Undefined", "Default", "MultiSelect", "Hold", "Linear", "Cosine",
// "Cubic"; empty for other values.
quor::String interpolationName(LCInterpolation value);
// The value of a name of the table; -2 "Default" for any other text.
LCInterpolation interpolationFromName(const quor::String& name);

// What the user set for one channel name, and what the model computes for it.
struct ChannelProperties {
    quor::gui::wx::SmartColour colour;
    bool colourOverride = false;
    ChannelLimits alarms;
    ChannelLimits viewRange; // computed, not saved
    ChannelLimits limits;
    ChannelLimits autoRange;    // computed, not saved
    int32_t decimalPlaces = -1; // -1 automatic
    quor::units::UnitID userBaseUnits;
    quor::units::UnitID displayUnits;
    std::map<quor::units::UnitID, quor::units::UnitID, UnitIdLess> baseUnitLookup;
    bool unitsPending = true; // work flag of the units pass
    uint64_t rowStamp = 0;    // work mark: the rebuild that made the name a row
    quor::units::UnitID effectiveUnits;
    LCInterpolation interpolation = LCInterpolation::Default;
    bool zeroOffset = true;

    void serialize(quor::Archive& archive);
};

// The value of one channel at the cursor in one layer.
struct CursorValue {
    quor::String name;
    quorcom::Var raw;
    uint8_t reserved[16] = {};
    quorcom::Var engineering;
    uint64_t rawSize = 0;
    // The value has no raw form of its own (computed channels): raw formats show the engineering value.
    bool hasEngineering = false;
    // The channel has no value in this layer.
    bool absent = false;
};

} // namespace zel
