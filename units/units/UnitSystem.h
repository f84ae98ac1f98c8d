// The units in force for one document (a log file, a data source, a setup, an ECU definition): the built-in units,
// predefined quantities added to them, and user units merged in. Shared by its holders through std::shared_ptr.
#pragma once

#include "core/objects/Signal.h"
#include "units/units/UnitsModel.h"

#include <memory>
#include <vector>

namespace quor::units {

class UnitSystem {
public:
    // base is a copy of the built-in units, effective a copy of base, user empty.
    UnitSystem();
    // Deep copies of the three models; changed gets its own signal with copies of the source's connections.
    UnitSystem(const UnitSystem& other);
    UnitSystem& operator=(const UnitSystem&) = delete;

    static std::shared_ptr<UnitSystem> create();
    static std::shared_ptr<UnitSystem> createCopy(const UnitSystem& other);

    // ---- queries on the effective units ----
    const Unit* findUnit(const UnitID& id) const { return effective.findUnit(id); }
    const Unit* lookupUnit(const UnitID& id) const { return effective.lookupUnit(id); }
    bool normalise(UnitID& id) const { return effective.normalise(id); }
    UnitID canonicalId(const UnitID& id) const { return effective.canonicalId(id); }
    String displaySymbol(const UnitID& id) const { return effective.displaySymbol(id); }
    void quantitiesOf(const UnitID& id, std::vector<String>& out) const { effective.quantitiesOf(id, out); }
    bool getConversion(const UnitID& from, const UnitID& to, UnitConversion& out) const
    {
        return effective.getConversion(from, to, out);
    }
    bool getConversion(const UnitID& from, const UnitID& to, double& gain, double& offset) const
    {
        return effective.getConversion(from, to, gain, offset);
    }
    const UnitQuantity* findQuantity(const String& id) const { return effective.findQuantity(id); }
    UnitsModel::const_iterator begin() const { return effective.begin(); }
    UnitsModel::const_iterator end() const { return effective.end(); }

    // Appends a copy of quantity to base; throws quor::Exception when base already has its id. effective picks
    // it up at the next setUserUnits.
    UnitQuantity& addPredefinedQuantity(const UnitQuantityData& quantity);
    // Merges the user quantities into a copy of base (appending units, or replacing a quantity marked override),
    // drops quantities without root unit, checks every unit tree, resolves relative units (also in the user copy),
    // then makes the result effective and emits changed. When a unit tree is broken the exception passes out and
    // the system is unchanged.
    void setUserUnits(UnitsModel userUnits);

    // The units in force.
    UnitsModel effective;
    UnitsModel base;
    // The user units last merged in, with their resolved factors.
    UnitsModel user;
    // Emitted after user units were merged.
    Signal<> changed;
};

} // namespace quor::units
