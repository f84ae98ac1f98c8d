#include "units/units/UnitsModel.h"

#include "core/diag/Exception.h"
#include "core/models/FieldTraits.h"
#include "core/models/ModelRowMap.h"
#include "units/units/ModelRow.h"
#include "units/units/UnitPairs.h"
#include "units/units/UnitGraph.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace quor::units {

String UnitQuantityFieldTraits::text(const UnitQuantity& quantity, int role)
{
    if (role == ModelRole::Display || role == ModelRole::Edit)
        return quantity.displayName();
    return String();
}

UnitsModel::UnitsModel() = default;

UnitsModel::UnitsModel(const UnitsModel& other) : Model()
{
    copyFrom(other);
}

UnitsModel::UnitsModel(UnitsModel&& other) noexcept : Model(), m_quantities(std::move(other.m_quantities))
{
}

UnitsModel::~UnitsModel() = default;

void UnitsModel::copyFrom(const UnitsModel& other)
{
    Quantities copies;
    copies.reserve(other.m_quantities.size());
    for (const auto& quantity : other.m_quantities)
        copies.push_back(std::make_unique<UnitQuantity>(static_cast<const UnitQuantityData&>(*quantity)));
    m_quantities.swap(copies);
}

UnitsModel& UnitsModel::operator=(const UnitsModel& other)
{
    if (this == &other)
        return *this;
    UnitsModel copy(other);
    return *this = std::move(copy);
}

UnitsModel& UnitsModel::operator=(UnitsModel&& other) noexcept
{
    if (this == &other)
        return *this;
    aboutToReset.emit();
    m_quantities.swap(other.m_quantities);
    other.m_quantities.clear();
    endReset();
    return *this;
}

// ---- model ----

String UnitsModel::text(const ModelIndex& index, int role) const
{
    if (index.row() < 0 || size_t(index.row()) >= m_quantities.size())
        return String();
    return UnitQuantityFieldTraits::text(*m_quantities[size_t(index.row())], role);
}

Variant UnitsModel::data(const ModelIndex& index, int role) const
{
    if (role == ModelRole::Decoration)
        return quor::detail::invalidVariant();
    const String value = text(index, role);
    return value.empty() ? quor::detail::invalidVariant() : Variant(value);
}

bool UnitsModel::setData(const ModelIndex&, int, const Variant&)
{
    return false;
}

int UnitsModel::rowCount(const ModelIndex& parent) const
{
    return parent == ModelIndex::root() ? quantityCount() : 0;
}

int UnitsModel::quantityCount() const
{
    return checkedRow(m_quantities.size());
}

bool UnitsModel::removeRow(int row, const ModelIndex& parent)
{
    if (!(parent == ModelIndex::root()) || row < 0 || size_t(row) >= m_quantities.size())
        return false;
    // The quantity dies after the signal so observers never see a row without its model.
    std::unique_ptr<UnitQuantity> removed = std::move(m_quantities[size_t(row)]);
    m_quantities.erase(m_quantities.begin() + row);
    emitRowsRemoved(ModelIndex::root(), row, row);
    notifyChanged();
    return true;
}

bool UnitsModel::removeRows(ModelSelection selection)
{
    std::vector<int> rows;
    for (const ModelIndex& index : selection)
        if (index.row() >= 0)
            rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    bool removed = false;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        removed = removeRow(*it, ModelIndex::root()) || removed;
    return removed;
}

bool UnitsModel::moveRows(ModelSelection selection, int delta)
{
    std::vector<int> rows;
    for (const ModelIndex& index : selection)
        if (index.row() >= 0 && size_t(index.row()) < m_quantities.size())
            rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty())
        return false;
    bool moved = false;
    if (delta < 0) {
        // Upwards from the first selected row; a row already at the top stops the move.
        for (int row : rows) {
            if (row == 0)
                break;
            std::swap(m_quantities[size_t(row)], m_quantities[size_t(row - 1)]);
            moved = true;
        }
    } else {
        const int last = quantityCount() - 1;
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            if (*it == last)
                break;
            std::swap(m_quantities[size_t(*it)], m_quantities[size_t(*it + 1)]);
            moved = true;
        }
    }
    if (moved)
        notifyChanged();
    return moved;
}

void UnitsModel::clear()
{
    Quantities removed;
    removed.swap(m_quantities);
    if (!removed.empty())
        emitRowsRemoved(ModelIndex::root(), 0, checkedRow(removed.size() - 1));
    notifyChanged();
}

void UnitsModel::sort(Model* /*source*/, ModelRowMap& rows, int /*column*/, ModelSortMode mode)
{
    if (mode != ModelSortMode::Ascending && mode != ModelSortMode::Descending)
        return;
    std::vector<std::int32_t> order(rows.begin(), rows.end());
    auto name = [this](std::int32_t row) {
        return row >= 0 && size_t(row) < m_quantities.size()
                   ? UnitQuantityFieldTraits::text(*m_quantities[size_t(row)], ModelRole::Display)
                   : String();
    };
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        const int compared = name(a).CmpNoCase(name(b));
        return mode == ModelSortMode::Ascending ? compared < 0 : compared > 0;
    });
    for (size_t i = 0; i < order.size(); ++i)
        rows[i] = order[i];
}

// ---- quantities ----

UnitQuantity& UnitsModel::insertAt(size_t row, std::unique_ptr<UnitQuantity> quantity)
{
    const int newRow = checkedRow(row);
    checkedRow(m_quantities.size() + 1);
    UnitQuantity& added = *quantity;
    m_quantities.insert(m_quantities.begin() + std::ptrdiff_t(row), std::move(quantity));
    emitRowsInserted(ModelIndex::root(), newRow, newRow);
    notifyChanged();
    return added;
}

UnitQuantity& UnitsModel::addQuantity(const String& id, const String& name)
{
    return insertAt(m_quantities.size(), std::make_unique<UnitQuantity>(id, name));
}

UnitQuantity& UnitsModel::appendQuantity(const UnitQuantityData& data)
{
    return insertAt(m_quantities.size(), std::make_unique<UnitQuantity>(data));
}

UnitQuantity& UnitsModel::insertQuantity(int row, const UnitQuantityData& data)
{
    const size_t at = row >= 0 && size_t(row) < m_quantities.size() ? size_t(row) : m_quantities.size();
    return insertAt(at, std::make_unique<UnitQuantity>(data));
}

int UnitsModel::indexOfQuantity(const String& id) const
{
    for (size_t i = 0; i < m_quantities.size(); ++i)
        if (m_quantities[i]->id == id)
            return checkedRow(i);
    return -1;
}

const UnitQuantity* UnitsModel::findQuantity(const String& id) const
{
    const int row = indexOfQuantity(id);
    return row < 0 ? nullptr : m_quantities[size_t(row)].get();
}

UnitQuantity* UnitsModel::findQuantity(const String& id)
{
    const int row = indexOfQuantity(id);
    return row < 0 ? nullptr : m_quantities[size_t(row)].get();
}

void UnitsModel::removeQuantitiesWithoutRoot()
{
    std::vector<int> rows;
    for (size_t i = 0; i < m_quantities.size(); ++i)
        if (!m_quantities[i]->rootUnit())
            rows.push_back(checkedRow(i));
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        removeRow(*it, ModelIndex::root());
}

// ---- lookups ----

namespace {

// The unit the first quantity finds for id with find (a UnitQuantity member), or null.
template <class Quantities>
const Unit* findInAny(const Quantities& quantities, const Unit* (UnitQuantity::*find)(const UnitID&) const,
                      const UnitID& id)
{
    for (const auto& quantity : quantities)
        if (const Unit* unit = ((*quantity).*find)(id))
            return unit;
    return nullptr;
}

} // namespace

const Unit* UnitsModel::findUnit(const UnitID& id) const
{
    if (!id.quantity.empty()) {
        const UnitQuantity* quantity = findQuantity(id.quantity);
        return quantity ? quantity->findById(id) : nullptr;
    }
    if (const Unit* unit = findInAny(m_quantities, &UnitQuantity::findById, id))
        return unit;
    return findInAny(m_quantities, &UnitQuantity::findByName, id);
}

const Unit* UnitsModel::lookupUnit(const UnitID& id) const
{
    if (!id.quantity.empty()) {
        const UnitQuantity* quantity = findQuantity(id.quantity);
        if (!quantity)
            return nullptr;
        if (const Unit* unit = quantity->findById(id))
            return unit;
        return quantity->findBySymbol(id);
    }
    if (const Unit* unit = findInAny(m_quantities, &UnitQuantity::findBySymbol, id))
        return unit;
    if (const Unit* unit = findInAny(m_quantities, &UnitQuantity::findById, id))
        return unit;
    return findInAny(m_quantities, &UnitQuantity::findByName, id);
}

void UnitsModel::quantitiesOf(const UnitID& id, std::vector<String>& out) const
{
    out.clear();
    if (!id.quantity.empty()) {
        out.push_back(id.quantity);
        return;
    }
    for (const auto& quantity : m_quantities)
        if (quantity->find(id))
            out.push_back(quantity->id);
}

bool UnitsModel::normalise(UnitID& id) const
{
    const Unit* unit = lookupUnit(id);
    if (!unit)
        return false;
    id.quantity = unit->id.quantity;
    id.unit = unit->id.unit;
    return true;
}

UnitID UnitsModel::canonicalId(const UnitID& id) const
{
    const Unit* unit = lookupUnit(id);
    return unit ? unit->id : id;
}

String UnitsModel::displaySymbol(const UnitID& id) const
{
    const Unit* unit = findUnit(id);
    return unit ? unit->symbol : id.unit;
}

// ---- conversions ----

bool UnitsModel::getConversion(const UnitID& from, const UnitID& to, UnitConversion& out) const
{
    if (from.quantity != to.quantity)
        return false;
    return getConversionInQuantity(from.quantity, from, to, out);
}

bool UnitsModel::getConversion(const UnitID& from, const UnitID& to, double& gain, double& offset) const
{
    UnitConversion conversion{gain, offset};
    if (!getConversion(from, to, conversion))
        return false;
    gain = conversion.gain;
    offset = conversion.offset;
    return true;
}

bool UnitsModel::getConversionInQuantity(const String& quantityId, const UnitID& from, const UnitID& to,
                                         UnitConversion& out) const
{
    const UnitQuantity* quantity = findQuantity(quantityId);
    if (!quantity)
        return false;
    const Unit* a = quantity->find(from);
    const Unit* b = quantity->find(to);
    if (!a || !b)
        return false;
    return convertUnits(*quantity, *a, *b, out);
}

bool convertUnits(const UnitQuantity& quantity, const Unit& a, const Unit& b, UnitConversion& out)
{
    if (!a.relativeTo.empty() || !b.relativeTo.empty()) {
        UnitGraph graph(quantity);
        return graph.convert(a, b, out);
    }
    out = absolutePair(a).inverse().then(absolutePair(b));
    return true;
}

} // namespace quor::units
