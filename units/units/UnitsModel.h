// An ordered list of quantities and the place where unit identifiers are resolved and conversions computed; a
// list model whose rows are the quantities. The built-in units are one such model, every unit system holds three.
#pragma once

#include "core/models/Model.h"
#include "core/models/ModelSortPolicy.h"
#include "core/text/String.h"
#include "units/units/UnitConversion.h"
#include "units/units/UnitID.h"
#include "units/units/UnitQuantity.h"

#include <memory>
#include <vector>

namespace quor {
class Archive;
}

namespace quor::units {

// Row behaviour of the units model: roles 5 and 6 give the quantity's display name, nothing can be set.
struct UnitQuantityFieldTraits {
    static String text(const UnitQuantity& quantity, int role);
};

class UnitsModel : public Model, public ModelSortPolicy {
public:
    using Quantities = std::vector<std::unique_ptr<UnitQuantity>>;
    using const_iterator = Quantities::const_iterator;

    UnitsModel();
    // Deep copies: copy and source share nothing, not even signal connections.
    UnitsModel(const UnitsModel& other);
    UnitsModel(UnitsModel&& other) noexcept;
    ~UnitsModel() override;
    // Replaces the content by a deep copy, announced as a reset; self-assignment does nothing.
    UnitsModel& operator=(const UnitsModel& other);
    UnitsModel& operator=(UnitsModel&& other) noexcept;

    // ---- model ----
    String text(const ModelIndex& index, int role) const override;
    Variant data(const ModelIndex& index, int role) const override;
    bool setData(const ModelIndex& index, int role, const Variant& value) override;
    int rowCount(const ModelIndex& parent) const override;
    bool removeRow(int row, const ModelIndex& parent) override;
    bool removeRows(ModelSelection selection) override;
    bool moveRows(ModelSelection selection, int delta) override;
    // Deletes every quantity; rows-removed (0, count - 1) when there was one, then the changed notice.
    void clear();
    // Orders the row numbers by the quantities' display names ignoring case (a prefix first).
    void sort(Model* source, ModelRowMap& rows, int column, ModelSortMode mode) override;

    // ---- quantities ----
    int quantityCount() const;
    const UnitQuantity& quantityAt(int row) const { return *m_quantities.at(size_t(row)); }
    UnitQuantity& quantityAt(int row) { return *m_quantities.at(size_t(row)); }
    const_iterator begin() const { return m_quantities.begin(); }
    const_iterator end() const { return m_quantities.end(); }

    // Appends a new empty quantity (no check for an existing id) and returns it.
    UnitQuantity& addQuantity(const String& id, const String& name);
    UnitQuantity& appendQuantity(const UnitQuantityData& data);
    // Before row when 0 <= row < count, else appended.
    UnitQuantity& insertQuantity(int row, const UnitQuantityData& data);
    // Row of the first quantity with that id, else -1.
    int indexOfQuantity(const String& id) const;
    const UnitQuantity* findQuantity(const String& id) const;
    UnitQuantity* findQuantity(const String& id);
    // Removes every quantity that has no root unit.
    void removeQuantitiesWithoutRoot();

    // ---- lookups ----
    // Strict: with a quantity text only identifiers in that quantity; without, identifiers then long names.
    const Unit* findUnit(const UnitID& id) const;
    // Tolerant: with a quantity text identifier then symbol or alias in it; without, symbols and aliases, then
    // identifiers, then long names over all quantities.
    const Unit* lookupUnit(const UnitID& id) const;
    // The quantity text alone when given, else every quantity in which find() finds the unit.
    void quantitiesOf(const UnitID& id, std::vector<String>& out) const;
    // Rewrites quantity and unit texts to those of lookupUnit's unit (group stays); false when not found.
    bool normalise(UnitID& id) const;
    UnitID canonicalId(const UnitID& id) const;
    // Symbol of findUnit's unit, else the identifier's own unit text.
    String displaySymbol(const UnitID& id) const;

    // ---- conversions ----
    // False (out untouched) when the quantity texts differ, or the quantity or either unit is not found. Throws
    // quor::Exception when a relative unit takes part and the quantity's unit tree is broken.
    bool getConversion(const UnitID& from, const UnitID& to, UnitConversion& out) const;
    bool getConversion(const UnitID& from, const UnitID& to, double& gain, double& offset) const;
    bool getConversionInQuantity(const String& quantityId, const UnitID& from, const UnitID& to,
                                 UnitConversion& out) const;

    // Reads (appending) or writes the model as a units document, by the archive's direction.
    void serialize(Archive& archive);

private:
    UnitQuantity& insertAt(size_t row, std::unique_ptr<UnitQuantity> quantity);
    void copyFrom(const UnitsModel& other);
    void readDocument(Archive& archive);
    void writeDocument(Archive& archive) const;

    Quantities m_quantities;
};

// Converts from unit a to unit b of quantity (both records of that quantity): directly through the root unit, or
// through the quantity's unit tree when either is defined against another unit.
bool convertUnits(const UnitQuantity& quantity, const Unit& a, const Unit& b, UnitConversion& out);

} // namespace quor::units
