#include "units/units/UnitID.h"

namespace quor::units {

UnitID::UnitID(const String& text)
{
    parse(text);
}

UnitID::UnitID(const String& unitText, const String& quantityText) : unit(unitText), quantity(quantityText)
{
}

void UnitID::parse(const String& text)
{
    unit.clear();
    quantity.clear();
    group.clear();
    const size_t first = text.find(L':');
    if (first == String::npos) {
        unit = text;
        return;
    }
    quantity = text.substr(0, first);
    const size_t second = text.find(L':', first + 1);
    if (second == String::npos) {
        unit = text.substr(first + 1);
        return;
    }
    unit = text.substr(first + 1, second - first - 1);
    group = text.substr(second + 1);
}

String UnitID::toString() const
{
    if (quantity.empty() && group.empty())
        return unit;
    String text = quantity;
    text += L':';
    text += unit;
    if (!group.empty()) {
        text += L':';
        text += group;
    }
    return text;
}

} // namespace quor::units
