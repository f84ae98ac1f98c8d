// Description of one engineering unit: how its values relate to the root unit of its quantity (or to another unit
// of the quantity), how it is shown, and by which other texts it is found.
#pragma once

#include "core/text/String.h"
#include "units/units/UnitID.h"

#include <map>
#include <vector>

namespace quor::units {

// A unit record. Absolute definition: value in this unit = value in the root unit * factor + offset. Relative
// definition: value in this unit = value in the reference unit (relativeTo, or the root unit when empty) *
// relFactor + relOffset. A factor of 0 means "not yet known" (units read from a document before resolution).
struct Unit {
    Unit() = default;
    // Built-in table form: id is the unit text alone; the relative pair copies the absolute one.
    Unit(const String& longName, const String& symbolText, const String& unitText, double factorValue,
         double offsetValue);
    // As above with the unit text as symbol.
    Unit(const String& longName, const String& unitText, double factorValue, double offsetValue);
    // A copy of other with the given aliases.
    Unit(const Unit& other, std::vector<String> aliasList);

    UnitID id;
    String name;
    String symbol;
    double factor = 1.0;
    double offset = 0.0;
    double relFactor = 1.0;
    double relOffset = 0.0;
    std::vector<String> aliases;
    String relativeTo;
    bool userDefined = false;
    std::map<String, String> attributes;
    String description;
};

} // namespace quor::units
