// A physical quantity (speed, pressure, ...) with its units in order, shown as a read-only list model of its units.
#pragma once

#include "core/models/Model.h"
#include "core/text/String.h"
#include "units/units/Unit.h"
#include "units/units/UnitID.h"

#include <map>
#include <memory>
#include <vector>

namespace quor::gui::wx {
class IconSource;
}

namespace quor::units {

class UnitQuantity;

// The data part of a quantity.
struct UnitQuantityData {
    String id;
    // Display name; the built-in names are translated.
    String name;
    // A user quantity that replaces the built-in quantity of the same id instead of being merged into it.
    bool override = false;
    std::vector<Unit> units;
    std::map<String, String> attributes;
    String description;

    // After resolution: every unit of this data whose relFactor or factor is 0 takes both pairs from the unit of
    // the same unit text in source, when there is one.
    void copyResolvedFactors(const UnitQuantity& source);
};

// A quantity and the list model of its units: one row per unit; role 5 "name [symbol]", role 6 the identifier's
// text form, role 17 the unit text, role 10 the built-in or user unit icon. GUI thread only.
class UnitQuantity : public Model, public UnitQuantityData {
public:
    // Gives the icon source from which the two unit icons are made (installed by the application).
    using IconSourceProvider = std::shared_ptr<gui::wx::IconSource> (*)();

    UnitQuantity();
    UnitQuantity(const String& quantityId, const String& displayName);
    // Deep copy of the data; the model's signals start without connections.
    explicit UnitQuantity(const UnitQuantityData& data);
    UnitQuantity(UnitQuantity&& other) noexcept;
    ~UnitQuantity() override;

    String text(const ModelIndex& index, int role) const override;
    Variant data(const ModelIndex& index, int role) const override;
    int rowCount(const ModelIndex& parent) const override;
    ItemFlags flags(const ModelIndex& index) const override;

    // Appends a copy; its quantity text becomes this quantity's id unless its identifier is empty.
    void addUnit(const Unit& unit);
    // Nothing for a row outside 0 .. count - 1.
    void removeUnitAt(int row);
    // Removes the first unit with the same unit text; false when there is none.
    bool removeUnit(const Unit& unit);

    // First unit whose unit text equals id.unit (quantity and group are not looked at).
    const Unit* findById(const UnitID& id) const;
    // First unit whose symbol equals id.unit, else the first with an alias equal to it.
    const Unit* findBySymbol(const UnitID& id) const;
    // First unit whose long name equals id.unit.
    const Unit* findByName(const UnitID& id) const;
    // findById, else findBySymbol, else findByName.
    const Unit* find(const UnitID& id) const;
    // The first unit with factor 1, offset 0 and no relativeTo, a built-in one preferred over user units.
    const Unit* rootUnit() const;
    // name, or id when the name is empty.
    String displayName() const;

    // Fills in the half of each unit's definition that a document left out (factor or relFactor 0), walking
    // references in queue order at most n * n times. True when there were units to resolve. Never throws.
    bool resolveRelativeUnits();

    static void setIconSourceProvider(IconSourceProvider provider);

private:
    const Unit* unitAtRow(const ModelIndex& index) const;
};

} // namespace quor::units
