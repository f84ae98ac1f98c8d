#include "units/units/UnitQuantity.h"

#include "core/diag/Exception.h"
#include "core/gui/Icon.h"
#include "core/models/FieldTraits.h"
#include "units/units/ModelRow.h"
#include "units/units/UnitPairs.h"
#include "units/units/UnitConversion.h"

#include <cstdint>
#include <deque>
#include <utility>

namespace quor::units {

namespace {

UnitQuantity::IconSourceProvider s_iconSourceProvider = nullptr;

const gui::wx::Icon& unitIcon(bool userDefined)
{
    // Made once each on first use and kept for the life of the process.
    static const gui::wx::Icon builtIn(s_iconSourceProvider ? s_iconSourceProvider() : nullptr, L"units");
    static const gui::wx::Icon user(s_iconSourceProvider ? s_iconSourceProvider() : nullptr, L"units-user");
    return userDefined ? user : builtIn;
}

} // namespace

void UnitQuantityData::copyResolvedFactors(const UnitQuantity& source)
{
    for (Unit& unit : units) {
        if (unit.relFactor != 0.0 && unit.factor != 0.0)
            continue;
        if (const Unit* resolved = source.findById(unit.id)) {
            unit.relFactor = resolved->relFactor;
            unit.relOffset = resolved->relOffset;
            unit.factor = resolved->factor;
            unit.offset = resolved->offset;
        }
    }
}

UnitQuantity::UnitQuantity() = default;

UnitQuantity::UnitQuantity(const String& quantityId, const String& displayName)
{
    id = quantityId;
    name = displayName;
}

UnitQuantity::UnitQuantity(const UnitQuantityData& data) : Model(), UnitQuantityData(data)
{
}

UnitQuantity::UnitQuantity(UnitQuantity&& other) noexcept
    : Model(), UnitQuantityData(static_cast<UnitQuantityData&&>(other))
{
}

UnitQuantity::~UnitQuantity() = default;

void UnitQuantity::setIconSourceProvider(IconSourceProvider provider)
{
    s_iconSourceProvider = provider;
}

const Unit* UnitQuantity::unitAtRow(const ModelIndex& index) const
{
    if (index.row() < 0 || size_t(index.row()) >= units.size())
        return nullptr;
    return &units[size_t(index.row())];
}

String UnitQuantity::text(const ModelIndex& index, int role) const
{
    const Unit* unit = unitAtRow(index);
    if (!unit)
        return String();
    switch (role) {
    case ModelRole::Display:
        return unit->name + L" [" + unit->symbol + L"]";
    case ModelRole::Edit:
        return unit->id.toString();
    case ModelRole::Identifier:
        return unit->id.unit;
    default:
        return String();
    }
}

Variant UnitQuantity::data(const ModelIndex& index, int role) const
{
    if (role == ModelRole::Decoration) {
        if (const Unit* unit = unitAtRow(index))
            return Variant::fromIcon(unitIcon(unit->userDefined));
        return quor::detail::invalidVariant();
    }
    const String value = text(index, role);
    return value.empty() ? quor::detail::invalidVariant() : Variant(value);
}

int UnitQuantity::rowCount(const ModelIndex& parent) const
{
    return parent == ModelIndex::root() ? checkedRow(units.size()) : 0;
}

ItemFlags UnitQuantity::flags(const ModelIndex&) const
{
    return ItemFlags(ItemFlags::Selectable | ItemFlags::Enabled);
}

void UnitQuantity::addUnit(const Unit& unit)
{
    const int row = checkedRow(units.size());
    units.push_back(unit);
    Unit& added = units.back();
    if (!added.id.unit.empty() || !added.id.quantity.empty())
        added.id.quantity = id;
    emitRowsInserted(ModelIndex::root(), row, row);
    notifyChanged();
}

void UnitQuantity::removeUnitAt(int row)
{
    if (row < 0 || size_t(row) >= units.size())
        return;
    units.erase(units.begin() + row);
    emitRowsRemoved(ModelIndex::root(), row, row);
    notifyChanged();
}

bool UnitQuantity::removeUnit(const Unit& unit)
{
    for (size_t i = 0; i < units.size(); ++i) {
        if (units[i].id.unit == unit.id.unit) {
            removeUnitAt(checkedRow(i));
            return true;
        }
    }
    return false;
}

const Unit* UnitQuantity::findById(const UnitID& unitId) const
{
    for (const Unit& unit : units)
        if (unit.id.unit == unitId.unit)
            return &unit;
    return nullptr;
}

const Unit* UnitQuantity::findBySymbol(const UnitID& unitId) const
{
    for (const Unit& unit : units)
        if (unit.symbol == unitId.unit)
            return &unit;
    for (const Unit& unit : units)
        for (const String& alias : unit.aliases)
            if (alias == unitId.unit)
                return &unit;
    return nullptr;
}

const Unit* UnitQuantity::findByName(const UnitID& unitId) const
{
    for (const Unit& unit : units)
        if (unit.name == unitId.unit)
            return &unit;
    return nullptr;
}

const Unit* UnitQuantity::find(const UnitID& unitId) const
{
    if (const Unit* unit = findById(unitId))
        return unit;
    if (const Unit* unit = findBySymbol(unitId))
        return unit;
    return findByName(unitId);
}

const Unit* UnitQuantity::rootUnit() const
{
    const Unit* chosen = nullptr;
    for (const Unit& unit : units) {
        if (unit.factor != 1.0 || unit.offset != 0.0 || !unit.relativeTo.empty())
            continue;
        if (!chosen)
            chosen = &unit;
        else if (chosen->userDefined && !unit.userDefined)
            chosen = &unit;
        if (!chosen->userDefined)
            break;
    }
    return chosen;
}

String UnitQuantity::displayName() const
{
    return name.empty() ? id : name;
}

bool UnitQuantity::resolveRelativeUnits()
{
    const Unit* root = rootUnit();
    if (!root)
        return false;
    std::deque<size_t> queue;
    for (size_t i = 0; i < units.size(); ++i)
        if (units[i].relFactor == 0.0 || units[i].factor == 0.0)
            queue.push_back(i);
    if (queue.empty())
        return false;
    // Each pass either resolves a unit, drops it or requeues it behind a reference that is not resolved yet; the
    // bound ends cycles of references.
    const size_t limit = queue.size() * queue.size();
    for (size_t step = 0; step < limit && !queue.empty(); ++step) {
        const size_t index = queue.front();
        queue.pop_front();
        Unit& unit = units[index];
        const Unit* reference = findById(UnitID(unit.relativeTo, String()));
        if (!reference) {
            if (!unit.relativeTo.empty())
                continue;
            reference = root;
        }
        // Only the reference's absolute pair is used below, so only an unknown factor makes the unit wait. (A
        // directly defined document unit has no relative factor until it is resolved itself; waiting for it would
        // leave every unit of a new user quantity unresolved, the root included.)
        if (reference->factor == 0.0) {
            queue.push_back(index);
            continue;
        }
        if (unit.relFactor == 0.0) {
            const UnitConversion rel = absolutePair(*reference).inverse().then(absolutePair(unit));
            unit.relFactor = rel.gain;
            unit.relOffset = rel.offset;
        } else {
            const UnitConversion abs = absolutePair(*reference).then(relativePair(unit));
            unit.factor = abs.gain;
            unit.offset = abs.offset;
        }
    }
    return true;
}

} // namespace quor::units
