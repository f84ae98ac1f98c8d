// A unit's absolute and relative conversions as conversion pairs, shared by the units models.
#pragma once

#include "units/units/Unit.h"
#include "units/units/UnitConversion.h"

namespace quor::units {

// Values in this unit to values in its quantity's base unit.
inline UnitConversion absolutePair(const Unit& unit)
{
    return {unit.factor, unit.offset};
}

// Differences in this unit to differences in the base unit.
inline UnitConversion relativePair(const Unit& unit)
{
    return {unit.relFactor, unit.relOffset};
}

} // namespace quor::units
