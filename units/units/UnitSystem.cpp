#include "units/units/UnitSystem.h"

#include "core/diag/Exception.h"
#include "units/units/BuiltInUnits.h"
#include "units/units/UnitGraph.h"

#include <utility>

namespace quor::units {

UnitSystem::UnitSystem() : effective(builtInUnits()), base(builtInUnits())
{
}

UnitSystem::UnitSystem(const UnitSystem& other) : effective(other.effective), base(other.base), user(other.user)
{
    changed.impl()->connectSlotsOf(*other.changed.impl());
}

std::shared_ptr<UnitSystem> UnitSystem::create()
{
    return std::make_shared<UnitSystem>();
}

std::shared_ptr<UnitSystem> UnitSystem::createCopy(const UnitSystem& other)
{
    return std::make_shared<UnitSystem>(other);
}

UnitQuantity& UnitSystem::addPredefinedQuantity(const UnitQuantityData& quantity)
{
    if (base.findQuantity(quantity.id)) {
        throw Exception(
            translate(L"Can't add predefined quantity (%0) - a default quantity of that type already exists.")
                .arg(quantity.id)
                .str());
    }
    return base.appendQuantity(quantity);
}

void UnitSystem::setUserUnits(UnitsModel userUnits)
{
    UnitsModel working(base);
    for (const auto& quantity : userUnits) {
        const int existing = working.indexOfQuantity(quantity->id);
        if (existing >= 0) {
            if (!quantity->override) {
                // Appended after the built-in units, so lookups keep finding a built-in unit of the same id first.
                UnitQuantity& target = working.quantityAt(existing);
                for (const Unit& unit : quantity->units)
                    target.addUnit(unit);
                continue;
            }
            working.removeRow(existing, ModelIndex::root());
        }
        working.appendQuantity(*quantity);
    }
    working.removeQuantitiesWithoutRoot();

    // Raises for a relative unit whose reference does not exist, before anything of this system changed.
    for (const auto& quantity : working)
        UnitGraph check(*quantity);

    bool resolved = false;
    for (const auto& quantity : working)
        resolved = quantity->resolveRelativeUnits() || resolved;
    if (resolved) {
        for (const auto& quantity : userUnits)
            if (const UnitQuantity* source = working.findQuantity(quantity->id))
                quantity->copyResolvedFactors(*source);
    }

    user = std::move(userUnits);
    effective = std::move(working);
    changed.emit();
}

} // namespace quor::units
