#include "units/units/Unit.h"

#include <utility>

namespace quor::units {

Unit::Unit(const String& longName, const String& symbolText, const String& unitText, double factorValue,
           double offsetValue)
    : id(unitText, String()), name(longName), symbol(symbolText), factor(factorValue), offset(offsetValue),
      relFactor(factorValue), relOffset(offsetValue)
{
}

Unit::Unit(const String& longName, const String& unitText, double factorValue, double offsetValue)
    : Unit(longName, unitText, unitText, factorValue, offsetValue)
{
}

Unit::Unit(const Unit& other, std::vector<String> aliasList) : Unit(other)
{
    aliases = std::move(aliasList);
}

} // namespace quor::units
