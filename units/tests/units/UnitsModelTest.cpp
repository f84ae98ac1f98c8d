#include "units/units/UnitsModel.h"
#include "core/gui/Icon.h"
#include "core/models/ModelRowMap.h"
#include "core/text/CodePage.h"
#include "units/units/BuiltInUnits.h"

#include <gtest/gtest.h>

#include <vector>

namespace quor::units {
namespace {

// Records the row signals and changed notices of one model.
struct ModelEvents : GuardedObject {
    explicit ModelEvents(Model& model)
    {
        model.rowsInserted.connect(this, [this](const ModelIndex&, int first, int last) {
            inserted.push_back({first, last});
        });
        model.rowsRemoved.connect(this, [this](const ModelIndex&, int first, int last) {
            removed.push_back({first, last});
        });
        model.changed.connect(this, [this](const ModelSelection&, Model*) { ++changes; });
    }
    std::vector<std::pair<int, int>> inserted;
    std::vector<std::pair<int, int>> removed;
    int changes = 0;
};

Unit makeUnit(const wchar_t* id, double factor, double offset = 0, const wchar_t* symbol = nullptr)
{
    return symbol ? Unit(id, symbol, id, factor, offset) : Unit(id, id, factor, offset);
}

TEST(UnitQuantityTest, AddFindAndRemoveUnits)
{
    UnitQuantity quantity(L"speed", L"Speed");
    ModelEvents events(quantity);
    quantity.addUnit(makeUnit(L"km/h", 3.6));
    quantity.addUnit(Unit());
    Unit twin = makeUnit(L"km/h", 7);
    twin.name = L"Twin";
    quantity.addUnit(twin);
    EXPECT_EQ(quantity.units[0].id.toString(), String(L"speed:km/h"));
    EXPECT_TRUE(quantity.units[1].id == UnitID());
    EXPECT_EQ(events.inserted, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_EQ(events.changes, 3);

    // Duplicates: every lookup returns the first.
    EXPECT_EQ(quantity.findById(UnitID(L"km/h", L"other")), &quantity.units[0]);
    EXPECT_EQ(quantity.find(UnitID(L"Twin", L"")), &quantity.units[2]);
    EXPECT_EQ(quantity.findById(UnitID(L"KM/H", L"")), nullptr);

    EXPECT_TRUE(quantity.removeUnit(makeUnit(L"km/h", 1)));
    EXPECT_EQ(quantity.units.size(), 2u);
    EXPECT_EQ(quantity.units[1].name, String(L"Twin"));
    quantity.removeUnitAt(5);
    quantity.removeUnitAt(-1);
    EXPECT_EQ(quantity.units.size(), 2u);
    EXPECT_FALSE(quantity.removeUnit(makeUnit(L"mph", 1)));
    EXPECT_EQ(events.removed, (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST(UnitQuantityTest, RowsOfTheModel)
{
    UnitQuantity quantity(L"speed", L"");
    quantity.addUnit(Unit(L"Kilometres / Hour", L"km/h", 3.6, 0));
    Unit user(L"Nameless", L"", L"x", 2, 0);
    user.userDefined = true;
    quantity.addUnit(user);
    EXPECT_EQ(quantity.displayName(), String(L"speed"));
    EXPECT_EQ(quantity.rowCount(ModelIndex::root()), 2);
    EXPECT_EQ(quantity.rowCount(quantity.index(0, 0, ModelIndex::root())), 0);
    const ModelIndex first = quantity.index(0, 0, ModelIndex::root());
    const ModelIndex second = quantity.index(1, 0, ModelIndex::root());
    EXPECT_EQ(quantity.text(first, ModelRole::Display), String(L"Kilometres / Hour [km/h]"));
    EXPECT_EQ(quantity.text(first, ModelRole::Edit), String(L"speed:km/h"));
    EXPECT_EQ(quantity.text(first, ModelRole::Identifier), String(L"km/h"));
    EXPECT_EQ(quantity.text(first, ModelRole::ToolTip), String());
    EXPECT_EQ(quantity.text(second, ModelRole::Display), String(L"Nameless []"));
    EXPECT_EQ(quantity.text(quantity.index(2, 0, ModelIndex::root()), ModelRole::Display), String());
    EXPECT_EQ(quantity.data(first, ModelRole::Decoration).toIcon().name(), String(L"units"));
    EXPECT_EQ(quantity.data(second, ModelRole::Decoration).toIcon().name(), String(L"units-user"));
    EXPECT_FALSE(quantity.data(first, ModelRole::ToolTip).isValid());
    EXPECT_EQ(quantity.flags(first).bits(), 5u);
}

TEST(UnitQuantityTest, RootUnitPrefersBuiltInUnits)
{
    UnitQuantity quantity(L"q", L"Q");
    EXPECT_EQ(quantity.rootUnit(), nullptr);
    Unit user = makeUnit(L"u1", 1);
    user.userDefined = true;
    quantity.addUnit(makeUnit(L"scaled", 2));
    quantity.addUnit(user);
    Unit relative = makeUnit(L"rel", 1);
    relative.relativeTo = L"u1";
    quantity.addUnit(relative);
    user.id = UnitID(L"u2", L"");
    quantity.addUnit(user);
    EXPECT_EQ(quantity.rootUnit(), &quantity.units[1]);
    quantity.addUnit(makeUnit(L"builtin", 1));
    EXPECT_EQ(quantity.rootUnit(), &quantity.units[4]);
}

TEST(UnitsModelTest, LookupsOfTheBuiltInTable)
{
    const UnitsModel& model = builtInUnits();
    auto quantityOf = [](const Unit* unit) { return unit ? unit->id.toString() : String(L"(none)"); };
    struct Row {
        const wchar_t* text;
        const wchar_t* strict;   // findUnit
        const wchar_t* tolerant; // lookupUnit
    };
    const Row rows[] = {
        {L"Hz", L"angular_speed:Hz", L"angular_speed:Hz"},
        {L"frequency:Hz", L"frequency:Hz", L"frequency:Hz"},
        {L"kph", L"(none)", L"speed:km/h"},
        {L"°C", L"(none)", L"temperature:C"},
        {L"Celsius", L"temperature:C", L"temperature:C"},
        {L"speed:kph", L"(none)", L"speed:km/h"},
        {L"speed:Kilometres / Hour", L"(none)", L"(none)"},
        {L"%", L"fraction:%", L"fraction:%"},
        {L"nothing:m", L"(none)", L"(none)"},
        {L"", L"", L""},
        {L"unitless:", L"", L""},
        {L"furlong", L"(none)", L"(none)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(toUtf8(String(row.text)));
        EXPECT_EQ(quantityOf(model.findUnit(UnitID(String(row.text)))), String(row.strict));
        EXPECT_EQ(quantityOf(model.lookupUnit(UnitID(String(row.text)))), String(row.tolerant));
    }

    std::vector<String> quantities{L"stale"};
    model.quantitiesOf(UnitID(String(L"Hz")), quantities);
    EXPECT_EQ(quantities, (std::vector<String>{L"angular_speed", L"frequency", L"heart_rate", L"respiratory_rate"}));
    model.quantitiesOf(UnitID(String(L"nothing:Hz")), quantities);
    EXPECT_EQ(quantities, std::vector<String>{L"nothing"});
    model.quantitiesOf(UnitID(String(L"furlong")), quantities);
    EXPECT_TRUE(quantities.empty());

    UnitID id(String(L"kph"));
    id.group = L"g";
    EXPECT_TRUE(model.normalise(id));
    EXPECT_EQ(id.toString(), String(L"speed:km/h:g"));
    UnitID unknown(String(L"nothing:km/h"));
    EXPECT_FALSE(model.normalise(unknown));
    EXPECT_EQ(unknown.toString(), String(L"nothing:km/h"));
    EXPECT_EQ(model.canonicalId(UnitID(String(L"RPM"))).toString(), String(L"angular_speed:rpm"));
    EXPECT_EQ(model.canonicalId(UnitID(String(L"x:y:z"))).toString(), String(L"x:y:z"));
    EXPECT_EQ(model.displaySymbol(UnitID(String(L"deg"))), String(L"°"));
    EXPECT_EQ(model.displaySymbol(UnitID(String(L"furlong"))), String(L"furlong"));
}

TEST(UnitsModelTest, QuantitiesCopiesAndRows)
{
    UnitsModel model;
    ModelEvents events(model);
    UnitQuantity& first = model.addQuantity(L"q", L"First");
    first.addUnit(makeUnit(L"a", 1));
    UnitQuantity& second = model.addQuantity(L"q", L"Second");
    second.addUnit(makeUnit(L"b", 1));
    // Two quantities of one id: only the first is searched.
    EXPECT_EQ(model.findUnit(UnitID(L"b", L"q")), nullptr);
    EXPECT_EQ(model.findUnit(UnitID(L"a", L"q")), &first.units[0]);
    EXPECT_EQ(model.indexOfQuantity(L"q"), 0);
    EXPECT_EQ(model.indexOfQuantity(L"Q"), -1);

    UnitQuantityData inserted;
    inserted.id = L"ins";
    model.insertQuantity(1, inserted);
    model.insertQuantity(17, inserted);
    EXPECT_EQ(model.quantityAt(1).id, String(L"ins"));
    EXPECT_EQ(model.quantityAt(3).id, String(L"ins"));
    EXPECT_EQ(events.inserted, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {1, 1}, {3, 3}}));
    EXPECT_EQ(model.text(model.index(1, 0, ModelIndex::root()), ModelRole::Display), String(L"ins"));
    EXPECT_EQ(model.text(model.index(0, 0, ModelIndex::root()), ModelRole::Edit), String(L"First"));
    EXPECT_FALSE(model.setData(model.index(0, 0, ModelIndex::root()), ModelRole::Display, Variant(String(L"x"))));
    EXPECT_EQ(model.findIndex(L"second", ModelRole::Display, false).row(), 2);
    EXPECT_FALSE(model.findIndex(L"second", ModelRole::Display, true).isValid());

    // Deep copy: changing the copy leaves the source alone.
    UnitsModel copy(model);
    copy.quantityAt(0).units[0].factor = 5;
    copy.quantityAt(0).addUnit(makeUnit(L"c", 2));
    EXPECT_EQ(model.quantityAt(0).units.size(), 1u);
    EXPECT_EQ(model.quantityAt(0).units[0].factor, 1.0);

    // The two "ins" quantities have no root unit.
    events.removed.clear();
    model.removeQuantitiesWithoutRoot();
    EXPECT_EQ(events.removed, (std::vector<std::pair<int, int>>{{3, 3}, {1, 1}}));
    EXPECT_EQ(model.quantityCount(), 2);

    model.moveRows(ModelSelection(model.index(1, 0, ModelIndex::root())), -1);
    EXPECT_EQ(model.quantityAt(0).name, String(L"Second"));

    events.removed.clear();
    model.clear();
    EXPECT_EQ(model.quantityCount(), 0);
    EXPECT_EQ(events.removed, (std::vector<std::pair<int, int>>{{0, 1}}));
    model.clear();
    EXPECT_EQ(events.removed.size(), 1u);

    model = copy;
    EXPECT_EQ(model.quantityCount(), 4);
    // Sorted by display name ignoring case; "First" and "first" keep their order.
    ModelRowMap rows;
    rows.assignIdentity(4);
    model.quantityAt(3).name = L"first";
    model.sort(&model, rows, 0, ModelSortMode::Descending);
    EXPECT_EQ(std::vector<std::int32_t>(rows.begin(), rows.end()), (std::vector<std::int32_t>{2, 1, 0, 3}));
    model.sort(&model, rows, 0, ModelSortMode::None);
    EXPECT_EQ(rows[0], 2);
    EXPECT_EQ(model.quantityAt(0).units.size(), 2u);
    model = model;
    EXPECT_EQ(model.quantityCount(), 4);
}

} // namespace
} // namespace quor::units
