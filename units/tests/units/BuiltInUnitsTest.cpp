#include "units/units/BuiltInUnits.h"
#include "core/text/CodePage.h"
#include "units/units/UnitsModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace quor::units {
namespace {

// The whole built-in table: every quantity in order with its units in order.
struct QuantityUnits {
    const wchar_t* quantity;
    std::vector<const wchar_t*> units;
};

const std::vector<QuantityUnits>& expectedTable()
{
    static const std::vector<QuantityUnits> table = {
        {L"unitless", {L""}},
        {L"acceleration", {L"m/s/s", L"G", L"mG", L"uG", L"mm/s/s", L"ft/s/s", L"in/s/s"}},
        {L"afr",
         {L"LA", L"AFR", L"AFR Ethanol", L"AFR Methanol", L"AFR Gasoline", L"AFR Diesel", L"AFR Propane", L"AFR H2",
          L"AFR GNG"}},
        {L"far",
         {L"phi", L"FAR Ethanol", L"FAR Methanol", L"FAR Gasoline", L"FAR Diesel", L"FAR Propane", L"FAR H2",
          L"FAR GNG"}},
        {L"angle", {L"rad", L"deg", L"rev"}},
        {L"angular_accel", {L"rad/s/s", L"deg/s/s", L"rev/s/s", L"rpm/s"}},
        {L"angular_speed", {L"rad/s", L"deg/s", L"rps", L"rpm", L"rph", L"Hz"}},
        {L"area", {L"m2", L"km2", L"mm2", L"ft2"}},
        {L"current", {L"A", L"kA", L"MA", L"mA", L"uA"}},
        {L"data_size", {L"B", L"kB", L"MB", L"GB", L"TB", L"KiB", L"MiB", L"GiB", L"TiB"}},
        {L"distance", {L"m", L"km", L"cm", L"mm", L"mi", L"yd", L"ft", L"in", L"ly"}},
        {L"energy", {L"J", L"kJ", L"MJ", L"cal", L"kcal", L"W.s", L"W.h", L"kW.h"}},
        {L"force", {L"N", L"lbf"}},
        {L"frequency", {L"Hz", L"kHz", L"MHz", L"GHz", L"THz"}},
        {L"fraction", {L"frac", L"%"}},
        {L"fuel_economy", {L"km/L", L"mpg UK", L"mpg US"}},
        {L"fuel_consumption", {L"L/km", L"L/100km", L"UKgal/mile", L"USgal/mile"}},
        {L"heart_rate", {L"Beats/s", L"bpm", L"Beats/h", L"Hz"}},
        {L"rel_humidity", {L"%"}},
        {L"mass", {L"g", L"kg", L"t", L"mg", L"ug", L"oz", L"lb"}},
        {L"mass_flow",
         {L"g/s", L"g/min", L"g/h", L"kg/s", L"kg/min", L"kg/h", L"lb/s", L"lb/min", L"lb/h", L"oz/s", L"oz/min",
          L"oz/h"}},
        {L"power",
         {L"W", L"mW", L"kW", L"MW", L"GW", L"hp", L"J/s", L"cal/s", L"cal/min", L"cal/hour", L"kcal/s", L"kcal/min",
          L"kcal/hour"}},
        {L"pressure",
         {L"Pa", L"kPa", L"MPa", L"bar", L"mbar", L"at", L"atm", L"torr", L"mtorr", L"psi", L"mmHg", L"inHg", L"inH2O",
          L"mmH2O", L"cmH2O", L"mH2O", L"kg/cm2"}},
        {L"pressure_gauge",
         {L"Pa(g)", L"kPa(g)", L"bar(g)", L"mbar(g)", L"at(g)", L"atm(g)", L"torr(g)", L"mtorr(g)", L"psi(g)",
          L"mmHg(g)", L"inHg(g)", L"inH2O(g)", L"mmH2O(g)", L"cmH2O(g)", L"mH2O(g)", L"kg/cm2(g)"}},
        {L"resistance", {L"ohm", L"kohm", L"Mohm"}},
        {L"respiratory_rate", {L"Breaths/s", L"Breaths/min", L"Breaths/h", L"Hz"}},
        {L"speed", {L"m/s", L"km/h", L"km/s", L"mph", L"mi/s", L"kt", L"ft/s"}},
        {L"temperature", {L"C", L"F", L"K"}},
        {L"temperature_diff", {L"dC", L"dF", L"dK"}},
        {L"throughput", {L"Packets/s"}},
        {L"time", {L"s", L"ms", L"us", L"min", L"h", L"day"}},
        {L"torque", {L"N.m", L"N.cm", L"ft.lb", L"dyn.cm"}},
        {L"voltage", {L"V", L"mV", L"uV", L"kV", L"MV"}},
        {L"volume", {L"m3", L"cc", L"L", L"ml", L"ul", L"cft", L"cin", L"UKgal", L"USgal"}},
        {L"volume_flow",
         {L"m3/s", L"cm3/s", L"L/s", L"ml/s", L"m3/min", L"cm3/min", L"L/min", L"ml/min", L"m3/h", L"L/h", L"ml/h",
          L"UKgal/h", L"USgal/h", L"UKgal/min", L"USgal/min", L"UKgal/s", L"USgal/s"}},
    };
    return table;
}

TEST(BuiltInUnitsTest, TableIsComplete)
{
    const UnitsModel& model = builtInUnits();
    const auto& expected = expectedTable();
    ASSERT_EQ(model.quantityCount(), 35);
    ASSERT_EQ(expected.size(), 35u);
    size_t unitCount = 0;
    for (int row = 0; row < model.quantityCount(); ++row) {
        const UnitQuantity& quantity = model.quantityAt(row);
        SCOPED_TRACE(toUtf8(quantity.id));
        EXPECT_EQ(quantity.id, String(expected[size_t(row)].quantity));
        EXPECT_FALSE(quantity.name.empty());
        ASSERT_EQ(quantity.units.size(), expected[size_t(row)].units.size());
        for (size_t i = 0; i < quantity.units.size(); ++i) {
            const Unit& unit = quantity.units[i];
            EXPECT_EQ(unit.id.unit, String(expected[size_t(row)].units[i]));
            EXPECT_EQ(unit.id.quantity, row == 0 ? String() : quantity.id);
            EXPECT_FALSE(unit.name.empty());
            EXPECT_GT(unit.factor, 0.0);
            EXPECT_EQ(unit.relFactor, unit.factor);
            EXPECT_EQ(unit.relOffset, unit.offset);
            EXPECT_TRUE(unit.relativeTo.empty());
            EXPECT_FALSE(unit.userDefined);
        }
        // The first unit is the identity and the quantity's root.
        EXPECT_EQ(quantity.units[0].factor, 1.0);
        EXPECT_EQ(quantity.units[0].offset, 0.0);
        EXPECT_EQ(quantity.rootUnit(), &quantity.units[0]);
        unitCount += quantity.units.size();
    }
    EXPECT_EQ(unitCount, 221u);

    const UnitQuantity& unitless = model.quantityAt(0);
    EXPECT_EQ(unitless.name, String(L"-"));
    EXPECT_TRUE(unitless.units[0].id == UnitID());
    EXPECT_EQ(unitless.units[0].name, String(L"Unitless"));
    EXPECT_TRUE(unitless.units[0].symbol.empty());
}

TEST(BuiltInUnitsTest, SymbolsNamesAndAliases)
{
    const UnitsModel& model = builtInUnits();
    struct Row {
        const wchar_t* id;
        const wchar_t* symbol;
        const wchar_t* name;
    };
    const Row rows[] = {
        {L"angle:deg", L"°", L"Degree"},
        {L"angular_speed:rad/s", L"ω", L"Radians / Second"},
        {L"acceleration:uG", L"µG", L"Micro G Force"},
        {L"afr:AFR", L"AFR (λ)", L"AFR (Lambda)"},
        {L"afr:AFR GNG", L"AFR GNG", L"AFR CNG"},
        {L"far:FAR GNG", L"FAR GNG", L"FAR CNG"},
        {L"temperature:C", L"°C", L"Celsius"},
        {L"temperature_diff:dK", L"ΔK", L"Kelvin"},
        {L"resistance:Mohm", L"MΩ", L"Megaohm"},
        {L"volume:cin", L"in³", L"Cubic Inch"},
        {L"pressure_gauge:kg/cm2(g)", L"kg/cm²(g)", L"Kilograms per Square Centimetre (gauge)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(toUtf8(String(row.id)));
        const Unit* unit = model.findUnit(UnitID(String(row.id)));
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->symbol, String(row.symbol));
        EXPECT_EQ(unit->name, String(row.name));
    }

    struct Alias {
        const wchar_t* alias;
        const wchar_t* id;
    };
    const Alias aliases[] = {
        {L"RPM", L"angular_speed:rpm"},
        {L"KPH", L"speed:km/h"},
        {L"kph", L"speed:km/h"},
        {L"kps", L"speed:km/s"},
        {L"MPH", L"speed:mph"},
        {L"knots", L"speed:kt"},
        {L"kpa", L"pressure:kPa"},
        {L"KV", L"voltage:kV"},
        {L"UK g/mile", L"fuel_consumption:UKgal/mile"},
        {L"US g/mile", L"fuel_consumption:USgal/mile"},
    };
    size_t unitsWithAliases = 0;
    for (const auto& quantity : model)
        for (const Unit& unit : quantity->units)
            unitsWithAliases += unit.aliases.empty() ? 0 : 1;
    EXPECT_EQ(unitsWithAliases, 9u);
    for (const Alias& alias : aliases) {
        const Unit* unit = model.lookupUnit(UnitID(String(alias.alias)));
        ASSERT_NE(unit, nullptr) << toUtf8(String(alias.alias));
        EXPECT_EQ(unit->id.toString(), String(alias.id));
    }
}

// Every pair of units of every quantity converts both ways, the two directions undo each other, and the result
// agrees with the units' definitions against the root unit.
TEST(BuiltInUnitsTest, EveryPairConvertsBothWays)
{
    const UnitsModel& model = builtInUnits();
    const double samples[] = {-273.15, -1.5, 0.0, 1.0, 42.125, 1.0e6};
    size_t pairs = 0;
    for (const auto& quantity : model) {
        for (const Unit& a : quantity->units) {
            for (const Unit& b : quantity->units) {
                // The unit of dimensionless values has the empty identifier; name its quantity to reach it.
                const UnitID from(a.id.unit, quantity->id);
                const UnitID to(b.id.unit, quantity->id);
                SCOPED_TRACE(toUtf8(from.toString() + L" -> " + to.toString()));
                UnitConversion there;
                UnitConversion back;
                ASSERT_TRUE(model.getConversion(from, to, there));
                ASSERT_TRUE(model.getConversion(to, from, back));
                ++pairs;
                for (double value : samples) {
                    const double converted = there.apply(value);
                    const double expected = (value - a.offset) / a.factor * b.factor + b.offset;
                    const double scale = std::max({std::fabs(expected), std::fabs(b.offset), b.factor / a.factor});
                    EXPECT_NEAR(converted, expected, 1e-12 * scale) << value;
                    const double restored = back.apply(converted);
                    const double restoreScale = std::max({std::fabs(value), std::fabs(a.offset), 1.0});
                    EXPECT_NEAR(restored, value, 1e-12 * restoreScale) << value;
                }
            }
        }
    }
    size_t expectedPairs = 0;
    for (const auto& quantity : model)
        expectedPairs += quantity->units.size() * quantity->units.size();
    EXPECT_EQ(pairs, expectedPairs);
}

TEST(BuiltInUnitsTest, KnownConversions)
{
    const UnitsModel& model = builtInUnits();
    struct Row {
        const wchar_t* from;
        const wchar_t* to;
        double value;
        double expected;
        double tolerance;
    };
    const Row rows[] = {
        {L"pressure:Pa", L"pressure:kPa", 1000, 1, 1e-15},
        {L"temperature:C", L"temperature:F", 0, 32, 0},
        {L"temperature:C", L"temperature:F", 100, 212, 1e-12},
        {L"temperature:F", L"temperature:C", -40, -40, 1e-12},
        {L"temperature:C", L"temperature:K", 0, 273.15, 0},
        {L"temperature:K", L"temperature:C", 0, -273.15, 1e-12},
        {L"temperature:K", L"temperature:F", 0, -459.67, 1e-12},
        {L"temperature_diff:dC", L"temperature_diff:dF", 10, 18, 1e-12},
        {L"resistance:kohm", L"resistance:ohm", 1, 1000, 1e-12},
        {L"energy:MJ", L"energy:kJ", 1, 1000, 1e-9},
        {L"data_size:GiB", L"data_size:MiB", 1, 1024, 1e-9},
        {L"speed:km/h", L"speed:mph", 3.6, 2.23693629, 1e-12},
        {L"unitless:", L"unitless:", 5, 5, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(toUtf8(String(row.from) + L" -> " + row.to));
        UnitConversion conversion;
        ASSERT_TRUE(model.getConversion(UnitID(String(row.from)), UnitID(String(row.to)), conversion));
        EXPECT_NEAR(conversion.apply(row.value), row.expected, row.tolerance);
    }

    UnitConversion cToF;
    ASSERT_TRUE(model.getConversion(UnitID(L"C", L"temperature"), UnitID(L"F", L"temperature"), cToF));
    EXPECT_EQ(cToF.gain, 1.8);
    EXPECT_EQ(cToF.offset, 32.0);
    UnitConversion fToC;
    ASSERT_TRUE(model.getConversion(UnitID(L"F", L"temperature"), UnitID(L"C", L"temperature"), fToC));
    EXPECT_EQ(fToC.gain, 1 / 1.8);
    EXPECT_EQ(fToC.offset, -32 / 1.8);
    UnitConversion self{7, 7};
    ASSERT_TRUE(model.getConversion(UnitID(L"m/s", L"speed"), UnitID(L"m/s", L"speed"), self));
    EXPECT_TRUE(self.isIdentity());
    // Symbols and long names also name units in a conversion.
    double gain = 0;
    double offset = 0;
    ASSERT_TRUE(
        model.getConversion(UnitID(L"°C", L"temperature"), UnitID(L"Fahrenheit", L"temperature"), gain, offset));
    EXPECT_EQ(gain, 1.8);
    EXPECT_EQ(offset, 32.0);
}

TEST(BuiltInUnitsTest, InconvertiblePairsAreRefusedWithoutTouchingTheResult)
{
    const UnitsModel& model = builtInUnits();
    const std::pair<const wchar_t*, const wchar_t*> pairs[] = {
        {L"speed:km/h", L"pressure:Pa"},   // different quantities
        {L"km/h", L"speed:mph"},           // quantity texts differ
        {L"", L""},                        // no quantity has an empty id
        {L"speed:km/h", L"speed:furlong"}, // unknown unit
        {L"nothing:a", L"nothing:a"},      // unknown quantity
        {L"temperature:C", L"temperature_diff:dC"},
    };
    for (const auto& [from, to] : pairs) {
        SCOPED_TRACE(toUtf8(String(from) + L" -> " + to));
        UnitConversion out{1, 0};
        EXPECT_FALSE(model.getConversion(UnitID(String(from)), UnitID(String(to)), out));
        EXPECT_TRUE(out.isIdentity());
        double gain = 3;
        double offset = 4;
        EXPECT_FALSE(model.getConversion(UnitID(String(from)), UnitID(String(to)), gain, offset));
        EXPECT_EQ(gain, 3.0);
        EXPECT_EQ(offset, 4.0);
    }
}

} // namespace
} // namespace quor::units
