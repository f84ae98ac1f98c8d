// Identifier of an engineering unit: the unit's text inside a quantity, the quantity, and a group text that rides
// along. Channel descriptions, maths programs, setups and ECU definitions store it, usually in its text form.
#pragma once

#include "core/text/String.h"

namespace quor::units {

// Three texts compared exactly (same length, same code units). The identifier whose texts are all empty is the
// unit of dimensionless values.
class UnitID {
public:
    UnitID() = default;
    // Parses the text form (see parse).
    explicit UnitID(const String& text);
    UnitID(const String& unitText, const String& quantityText);

    // Replaces all three texts by those of the text form: "unit", or "quantity:unit", or "quantity:unit:group"
    // (the group keeps any further colons). Nothing is trimmed or case-folded; parsing never fails.
    void parse(const String& text);
    // "unit" when quantity and group are empty, else "quantity:unit" plus ":group" when there is a group.
    String toString() const;

    friend bool operator==(const UnitID& a, const UnitID& b)
    {
        return a.unit == b.unit && a.quantity == b.quantity && a.group == b.group;
    }

    // Identifier of the unit inside its quantity; the text every lookup compares.
    String unit;
    // Identifier of the quantity; empty when the identifier does not name it.
    String quantity;
    // Carried in the text form, copies and equality; no lookup or conversion looks at it.
    String group;
};

} // namespace quor::units
