#include "units/units/BuiltInUnits.h"

#include "units/units/UnitsModel.h"

#include <vector>

namespace quor::units {

namespace {

// One row of the table: the symbol is null when it is the unit text itself.
struct UnitRow {
    const wchar_t* unit;
    const wchar_t* symbol;
    const wchar_t* name;
    double factor;
    double offset = 0.0;
    std::vector<const wchar_t*> aliases = {};
};

struct QuantityRow {
    const wchar_t* id;
    const wchar_t* name;
    std::vector<UnitRow> units;
};

const wchar_t* const Same = nullptr;

// clang-format off
std::vector<QuantityRow> builtInTable()
{
    return {
    {L"unitless", L"-", {
        {L"", L"", L"Unitless", 1},
    }},
    {L"acceleration", L"Acceleration / Gravity", {
        {L"m/s/s", L"m/s²", L"Metres / Second Squared", 1},
        {L"G", Same, L"G Force", 0.101971621},
        {L"mG", Same, L"Milli G Force", 101.971621},
        {L"uG", L"µG", L"Micro G Force", 101971.621},
        {L"mm/s/s", L"mm/s²", L"Millimetres / Second Squared", 1000},
        {L"ft/s/s", L"ft/s²", L"Feet / Second Squared", 3.2808399},
        {L"in/s/s", L"in/s²", L"Inches / Second Squared", 39.3700787},
    }},
    {L"afr", L"Air Fuel Ratio", {
        {L"LA", L"λ", L"Lambda", 1},
        {L"AFR", L"AFR (λ)", L"AFR (Lambda)", 1},
        {L"AFR Ethanol", Same, L"AFR Ethanol", 9},
        {L"AFR Methanol", Same, L"AFR Methanol", 6.4},
        {L"AFR Gasoline", Same, L"AFR Gasoline", 14.7},
        {L"AFR Diesel", Same, L"AFR Diesel", 14.5},
        {L"AFR Propane", Same, L"AFR Propane", 15.5},
        {L"AFR H2", Same, L"AFR Hydrogen", 34},
        {L"AFR GNG", Same, L"AFR CNG", 17.2},
    }},
    {L"far", L"Fuel Air Ratio", {
        {L"phi", L"ϕ", L"Phi", 1},
        {L"FAR Ethanol", Same, L"FAR Ethanol", 1 / 9.0},
        {L"FAR Methanol", Same, L"FAR Methanol", 1 / 6.4},
        {L"FAR Gasoline", Same, L"FAR Gasoline", 1 / 14.7},
        {L"FAR Diesel", Same, L"FAR Diesel", 1 / 14.5},
        {L"FAR Propane", Same, L"FAR Propane", 1 / 15.5},
        {L"FAR H2", Same, L"FAR Hydrogen", 1 / 34.0},
        {L"FAR GNG", Same, L"FAR CNG", 1 / 17.2},
    }},
    {L"angle", L"Angle", {
        {L"rad", Same, L"Radian", 1},
        {L"deg", L"°", L"Degree", 57.2957795},
        {L"rev", Same, L"Revolution", 0.159154943},
    }},
    {L"angular_accel", L"Angular Acceleration", {
        {L"rad/s/s", L"rad/s²", L"Radians / Second Squared", 1},
        {L"deg/s/s", L"deg/s²", L"Degrees / Second Squared", 57.2957795},
        {L"rev/s/s", L"rev/s²", L"Revolutions / Second Squared", 0.15915494309},
        {L"rpm/s", Same, L"RPM / Second", 9.54929658551},
    }},
    {L"angular_speed", L"Angular Speed", {
        {L"rad/s", L"ω", L"Radians / Second", 1},
        {L"deg/s", L"°/s", L"Degrees / Second", 57.2957795},
        {L"rps", Same, L"Revolutions / Second", 0.159154943},
        {L"rpm", Same, L"Revolutions / Minute", 9.54929659, 0, {L"RPM"}},
        {L"rph", Same, L"Revolutions / Hour", 572.957795},
        {L"Hz", Same, L"Hertz", 0.159154943},
    }},
    {L"area", L"Area", {
        {L"m2", L"m²", L"Square Metres", 1},
        {L"km2", L"km²", L"Square Kilometres", 0.000001},
        {L"mm2", L"mm²", L"Square Millimetres", 1000000},
        {L"ft2", L"ft²", L"Square Feet", 10.7639104},
    }},
    {L"current", L"Current", {
        {L"A", Same, L"Amp", 1},
        {L"kA", Same, L"Kiloamp", 0.001},
        {L"MA", Same, L"Megaamp", 0.000001},
        {L"mA", Same, L"Milliamp", 1000},
        {L"uA", L"µA", L"Microamp", 1000000},
    }},
    {L"data_size", L"Data Size", {
        {L"B", Same, L"Byte", 1},
        {L"kB", Same, L"Kilobyte", 0.001},
        {L"MB", Same, L"Megabyte", 0.000001},
        {L"GB", Same, L"Gigabyte", 0.000000001},
        {L"TB", Same, L"Terabyte", 0.000000000001},
        {L"KiB", Same, L"Kibibyte", 1 / 1024.0},
        {L"MiB", Same, L"Mebibyte", 0.000000953674316406251},
        {L"GiB", Same, L"Gibibyte", 1 / 1073741824.0},
        {L"TiB", Same, L"Tebibyte", 1 / 1099511627776.0},
    }},
    {L"distance", L"Distance", {
        {L"m", Same, L"Metre", 1},
        {L"km", Same, L"Kilometre", 0.001},
        {L"cm", Same, L"Centimetre", 100},
        {L"mm", Same, L"Millimetre", 1000},
        {L"mi", Same, L"Mile", 0.000621371192},
        {L"yd", Same, L"Yard", 1.0936133},
        {L"ft", Same, L"Foot", 3.2808399},
        {L"in", Same, L"Inch", 39.3700787},
        {L"ly", Same, L"Light Year", 1.05702341e-16},
    }},
    {L"energy", L"Energy", {
        {L"J", Same, L"Joule", 1},
        {L"kJ", Same, L"Kilojoule", 0.001},
        {L"MJ", Same, L"Megajoule", 0.000001},
        {L"cal", Same, L"Calorie", 0.239005736},
        {L"kcal", Same, L"Kilocalorie", 0.000239005736},
        {L"W.s", Same, L"Watt Second", 1},
        {L"W.h", Same, L"Watt Hour", 0.000277777778},
        {L"kW.h", Same, L"Kilowatt Hour", 0.000000277777778},
    }},
    {L"force", L"Force", {
        {L"N", Same, L"Newton", 1},
        {L"lbf", Same, L"Pounds Force", 0.224808943},
    }},
    {L"frequency", L"Frequency", {
        {L"Hz", Same, L"Hertz", 1},
        {L"kHz", Same, L"Kilohertz", 0.001},
        {L"MHz", Same, L"Megahertz", 0.000001},
        {L"GHz", Same, L"Gigahertz", 0.000000001},
        {L"THz", Same, L"Terahertz", 0.000000000001},
    }},
    {L"fraction", L"Fraction / Percent", {
        {L"frac", Same, L"Fraction", 1},
        {L"%", Same, L"Percent", 100},
    }},
    {L"fuel_economy", L"Fuel Economy", {
        {L"km/L", Same, L"Kilometres / Litre", 1},
        {L"mpg UK", Same, L"Miles / UK Gallon", 2.82481053},
        {L"mpg US", Same, L"Miles / US Gallon", 2.35214583},
    }},
    {L"fuel_consumption", L"Fuel Consumption", {
        {L"L/km", Same, L"Litres / Kilometre", 1},
        {L"L/100km", Same, L"Litres / 100 Kilometres", 100},
        {L"UKgal/mile", Same, L"UK Gallons / Mile", 0.354006044, 0, {L"UK g/mile"}},
        {L"USgal/mile", Same, L"US Gallons / Mile", 0.425143707, 0, {L"US g/mile"}},
    }},
    {L"heart_rate", L"Heart Rate", {
        {L"Beats/s", Same, L"Beats / Second", 1},
        {L"bpm", Same, L"Beats / Minute", 60},
        {L"Beats/h", Same, L"Beats / Hour", 3600},
        {L"Hz", Same, L"Hertz", 1},
    }},
    {L"rel_humidity", L"Humidity (Relative)", {
        {L"%", Same, L"Percent", 1},
    }},
    {L"mass", L"Mass", {
        {L"g", Same, L"Gram", 1},
        {L"kg", Same, L"Kilogram", 0.001},
        {L"t", Same, L"Metric Tonne", 0.000001},
        {L"mg", Same, L"Milligram", 1000},
        {L"ug", L"µg", L"Microgram", 1000000},
        {L"oz", Same, L"Ounce", 0.0352739619},
        {L"lb", Same, L"Pound", 0.00220462262},
    }},
    {L"mass_flow", L"Mass Flow", {
        {L"g/s", Same, L"Grams / Second", 1},
        {L"g/min", Same, L"Grams / Minute", 60},
        {L"g/h", Same, L"Grams / Hour", 3600},
        {L"kg/s", Same, L"Kilograms / Second", 0.001},
        {L"kg/min", Same, L"Kilograms / Minute", 0.06},
        {L"kg/h", Same, L"Kilograms / Hour", 3.6},
        {L"lb/s", Same, L"Pounds / Second", 0.00220462262},
        {L"lb/min", Same, L"Pounds / Minute", 0.132277357},
        {L"lb/h", Same, L"Pounds / Hour", 7.93664144},
        {L"oz/s", Same, L"Ounce / Second", 0.03527396192},
        {L"oz/min", Same, L"Ounce / Minute", 2.11643772},
        {L"oz/h", Same, L"Ounce / Hour", 126.986263},
    }},
    {L"power", L"Power", {
        {L"W", Same, L"Watt", 1},
        {L"mW", Same, L"Milliwatt", 1000},
        {L"kW", Same, L"Kilowatt", 0.001},
        {L"MW", Same, L"Megawatt", 0.000001},
        {L"GW", Same, L"Gigawatt", 0.000000001},
        {L"hp", Same, L"Horsepower", 0.00134102209},
        {L"J/s", Same, L"Joules / Second", 1},
        {L"cal/s", Same, L"Calories / Second", 0.239005736},
        {L"cal/min", Same, L"Calories / Minute", 14.340344},
        {L"cal/hour", Same, L"Calories / Hour", 860.42065},
        {L"kcal/s", Same, L"Kilocalories / Second", 0.000239005736},
        {L"kcal/min", Same, L"Kilocalories / Minute", 0.014340344},
        {L"kcal/hour", Same, L"Kilocalories / Hour", 0.86042065},
    }},
    {L"pressure", L"Pressure", {
        {L"Pa", Same, L"Pascal", 1},
        {L"kPa", Same, L"Kilopascal", 0.001, 0, {L"kpa"}},
        {L"MPa", Same, L"Megapascal", 0.000001},
        {L"bar", Same, L"Bar", 0.00001},
        {L"mbar", Same, L"Millibar", 0.01},
        {L"at", Same, L"Atmosphere (Technical)", 0.000010197},
        {L"atm", Same, L"Atmosphere (Standard)", 0.0000098692},
        {L"torr", Same, L"Torr", 0.00750061683},
        {L"mtorr", Same, L"Millitorr", 7.50061683},
        {L"psi", Same, L"Pounds / Square Inch", 0.000145037738},
        {L"mmHg", Same, L"Millimetres of Mercury", 0.00750061683},
        {L"inHg", Same, L"Inches of Mercury", 0.000295333727},
        {L"inH2O", Same, L"Inches of Water", 0.00402},
        {L"mmH2O", Same, L"Millimetres of Water", 0.101974},
        {L"cmH2O", Same, L"Centimetres of Water", 0.0101974},
        {L"mH2O", Same, L"Metres of Water", 0.000101974},
        {L"kg/cm2", L"kg/cm²", L"Kilograms per Square Centimetre", 0.000010197},
    }},
    {L"pressure_gauge", L"Pressure (Gauge)", {
        {L"Pa(g)", Same, L"Pascal (gauge)", 1},
        {L"kPa(g)", Same, L"Kilopascal (gauge)", 0.001},
        {L"bar(g)", Same, L"Bar (gauge)", 0.00001},
        {L"mbar(g)", Same, L"Millibar (gauge)", 0.01},
        {L"at(g)", Same, L"Atmosphere (Technical) (gauge)", 0.000010197},
        {L"atm(g)", Same, L"Atmosphere (gauge)", 0.0000098692},
        {L"torr(g)", Same, L"Torr (gauge)", 0.0075006},
        {L"mtorr(g)", Same, L"Millitorr (gauge)", 7.50061683},
        {L"psi(g)", Same, L"Pounds / Square Inch (gauge)", 0.000145037738},
        {L"mmHg(g)", Same, L"Millimetres of Mercury (gauge)", 0.00750061683},
        {L"inHg(g)", Same, L"Inches of Mercury (gauge)", 0.000295333727},
        {L"inH2O(g)", Same, L"Inches of Water (gauge)", 0.00402},
        {L"mmH2O(g)", Same, L"Millimetres of Water (gauge)", 0.101974},
        {L"cmH2O(g)", Same, L"Centimetres of Water (gauge)", 0.0101974},
        {L"mH2O(g)", Same, L"Metres of Water (gauge)", 0.000101974},
        {L"kg/cm2(g)", L"kg/cm²(g)", L"Kilograms per Square Centimetre (gauge)", 0.000010197},
    }},
    {L"resistance", L"Resistance", {
        {L"ohm", L"Ω", L"Ohm", 1},
        {L"kohm", L"kΩ", L"Kiloohm", 0.001},
        {L"Mohm", L"MΩ", L"Megaohm", 0.000001},
    }},
    {L"respiratory_rate", L"Respiratory Rate", {
        {L"Breaths/s", Same, L"Breaths / Second", 1},
        {L"Breaths/min", Same, L"Breaths / Minute", 60},
        {L"Breaths/h", Same, L"Breaths / Hour", 3600},
        {L"Hz", Same, L"Hertz", 1},
    }},
    {L"speed", L"Speed", {
        {L"m/s", Same, L"Metres / Second", 1},
        {L"km/h", Same, L"Kilometres / Hour", 3.6, 0, {L"KPH", L"kph"}},
        {L"km/s", Same, L"Kilometres / Second", 0.001, 0, {L"kps"}},
        {L"mph", Same, L"Miles / Hour", 2.23693629, 0, {L"MPH"}},
        {L"mi/s", Same, L"Miles / Second", 0.000621371192},
        {L"kt", Same, L"Knots", 1.94384449, 0, {L"knots"}},
        {L"ft/s", Same, L"Feet / Second", 3.2808399},
    }},
    {L"temperature", L"Temperature", {
        {L"C", L"°C", L"Celsius", 1},
        {L"F", L"°F", L"Fahrenheit", 1.8, 32},
        {L"K", Same, L"Kelvin", 1, 273.15},
    }},
    {L"temperature_diff", L"Temperature Difference", {
        {L"dC", L"Δ°C", L"Celsius", 1},
        {L"dF", L"Δ°F", L"Fahrenheit", 1.8},
        {L"dK", L"ΔK", L"Kelvin", 1},
    }},
    {L"throughput", L"Throughput", {
        {L"Packets/s", Same, L"Packets / Second", 1},
    }},
    {L"time", L"Time", {
        {L"s", Same, L"Second", 1},
        {L"ms", Same, L"Millisecond", 1000},
        {L"us", L"µs", L"Microsecond", 1000000},
        {L"min", Same, L"Minute", 0.016666666667},
        {L"h", Same, L"Hour", 0.000277777778},
        {L"day", Same, L"Day", 0.0000115740741},
    }},
    {L"torque", L"Torque", {
        {L"N.m", Same, L"Newton Metre", 1},
        {L"N.cm", Same, L"Newton Centimetre", 100},
        {L"ft.lb", Same, L"Foot Pound", 0.7375621},
        {L"dyn.cm", Same, L"Dyne Centimetre", 10000000},
    }},
    {L"voltage", L"Voltage", {
        {L"V", Same, L"Volt", 1},
        {L"mV", Same, L"Millivolt", 1000},
        {L"uV", L"µV", L"Microvolt", 1000000},
        {L"kV", Same, L"Kilovolt", 0.001, 0, {L"KV"}},
        {L"MV", Same, L"Megavolt", 0.000001},
    }},
    {L"volume", L"Volume", {
        {L"m3", L"m³", L"Cubic Metre", 1},
        {L"cc", Same, L"Cubic Centimetre", 1000000},
        {L"L", Same, L"Litre", 1000},
        {L"ml", Same, L"Millilitre", 1000000},
        {L"ul", L"µl", L"Microlitre", 1000000000},
        {L"cft", L"ft³", L"Cubic Foot", 35.31466672},
        {L"cin", L"in³", L"Cubic Inch", 61023.74409},
        {L"UKgal", Same, L"UK Gallon", 219.969157},
        {L"USgal", Same, L"US Gallon", 264.172052},
    }},
    {L"volume_flow", L"Volume Flow", {
        {L"m3/s", L"m³/s", L"Cubic Metre / Second", 1},
        {L"cm3/s", L"cm³/s", L"Cubic Centimetre / Second", 1000000},
        {L"L/s", Same, L"Litre / Second", 1000},
        {L"ml/s", Same, L"Millilitre / Second", 1000000},
        {L"m3/min", L"m³/min", L"Cubic Metre / Minute", 60},
        {L"cm3/min", L"cm³/min", L"Cubic Centimetre / Minute", 60000000},
        {L"L/min", Same, L"Litre / Minute", 60000},
        {L"ml/min", Same, L"Millilitre / Minute", 60000000},
        {L"m3/h", L"m³/h", L"Cubic Metre / Hour", 3600},
        {L"L/h", Same, L"Litre / Hour", 3600000},
        {L"ml/h", Same, L"Millilitre / Hour", 3600000000},
        {L"UKgal/h", Same, L"UK Gallon / Hour", 791888.9652},
        {L"USgal/h", Same, L"US Gallon / Hour", 951019.3872},
        {L"UKgal/min", Same, L"UK Gallon / Minute", 13198.14942},
        {L"USgal/min", Same, L"US Gallon / Minute", 15850.32312},
        {L"UKgal/s", Same, L"UK Gallon / Second", 219.969157},
        {L"USgal/s", Same, L"US Gallon / Second", 264.172052},
    }},
    };
}
// clang-format on

} // namespace

void fillBuiltInUnits(UnitsModel& model)
{
    model.clear();
    for (const QuantityRow& quantityRow : builtInTable()) {
        UnitQuantity& quantity = model.addQuantity(quantityRow.id, translate(quantityRow.name));
        for (const UnitRow& row : quantityRow.units) {
            Unit unit(translate(row.name), row.symbol ? String(row.symbol) : String(row.unit), row.unit, row.factor,
                      row.offset);
            if (!row.aliases.empty())
                unit = Unit(unit, std::vector<String>(row.aliases.begin(), row.aliases.end()));
            quantity.addUnit(unit);
        }
    }
}

const UnitsModel& builtInUnits()
{
    // A function-local static is initialised once, thread-safely, on first use.
    static const UnitsModel s_model = [] {
        UnitsModel model;
        fillBuiltInUnits(model);
        return model;
    }();
    return s_model;
}

} // namespace quor::units
