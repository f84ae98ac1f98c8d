#include "units/units/UnitSystem.h"
#include "core/diag/Exception.h"
#include "core/text/CodePage.h"
#include "units/units/BuiltInUnits.h"
#include "units/units/UnitsDocument.h"

#include <gtest/gtest.h>

namespace quor::units {
namespace {

UnitsModel userUnits(const wchar_t* xml)
{
    UnitsModel model;
    unitsFromXml(model, xml);
    return model;
}

TEST(UnitSystemTest, StartsFromTheBuiltInUnits)
{
    auto system = UnitSystem::create();
    EXPECT_EQ(system->effective.quantityCount(), 35);
    EXPECT_EQ(system->base.quantityCount(), 35);
    EXPECT_EQ(system->user.quantityCount(), 0);
    UnitConversion out;
    EXPECT_TRUE(system->getConversion(UnitID(L"C", L"temperature"), UnitID(L"K", L"temperature"), out));
    EXPECT_EQ(out.offset, 273.15);
    EXPECT_EQ(system->displaySymbol(UnitID(String(L"deg"))), String(L"°"));
    int quantities = 0;
    for (const auto& quantity : *system)
        quantities += quantity ? 1 : 0;
    EXPECT_EQ(quantities, 35);
}

TEST(UnitSystemTest, MergesUserUnits)
{
    auto system = UnitSystem::create();
    int changes = 0;
    system->changed.connect([&] { ++changes; });
    system->setUserUnits(userUnits(LR"(<units>
        <quantity id="speed" name="Speed">
            <unit id="speed:kph" name="Kay Pee Aitch" unit="kph" m="3.6" c="0"/>
            <unit id="speed:km/h" name="Shadow" unit="km/h" m="99" c="0"/>
            <unit id="speed:mm/h" name="Millimetres / Hour" unit="mm/h" rel="speed:km/h" rel_m="1000000"/>
        </quantity>
        <quantity id="flux" name="Flux">
            <unit id="flux:Wb" name="Weber" m="1" c="0"/>
            <unit id="flux:mWb" name="Milliweber" rel="Wb" rel_m="1000"/>
        </quantity>
        <quantity id="orphan" name="Orphan">
            <unit id="orphan:a" rel="b" rel_m="2"/>
            <unit id="orphan:b" rel="a" rel_m="3"/>
        </quantity>
    </units>)"));
    EXPECT_EQ(changes, 1);
    const Unit* kph = system->findUnit(UnitID(L"kph", L"speed"));
    ASSERT_NE(kph, nullptr);
    EXPECT_TRUE(kph->userDefined);
    // A user unit of the same id comes after the built-in one, which lookups keep finding.
    const Unit* kmh = system->findUnit(UnitID(L"km/h", L"speed"));
    ASSERT_NE(kmh, nullptr);
    EXPECT_FALSE(kmh->userDefined);
    // Resolved against the built-in km/h: factor = 3.6 * 1e6, in effective and in the user copy.
    const Unit* mmh = system->findUnit(UnitID(L"mm/h", L"speed"));
    ASSERT_NE(mmh, nullptr);
    EXPECT_DOUBLE_EQ(mmh->factor, 3.6e6);
    EXPECT_DOUBLE_EQ(system->user.findUnit(UnitID(L"mm/h", L"speed"))->factor, 3.6e6);
    UnitConversion out;
    ASSERT_TRUE(system->getConversion(UnitID(L"mm/h", L"speed"), UnitID(L"m/s", L"speed"), out));
    EXPECT_NEAR(out.apply(3.6e6), 1.0, 1e-12);
    ASSERT_TRUE(system->getConversion(UnitID(L"mph", L"speed"), UnitID(L"mm/h", L"speed"), out));
    EXPECT_NEAR(out.apply(2.23693629), 3.6e6, 1e-6);

    // A new quantity: its units resolve against its own root.
    ASSERT_NE(system->findQuantity(L"flux"), nullptr);
    EXPECT_EQ(system->findUnit(UnitID(L"mWb", L"flux"))->factor, 1000.0);
    ASSERT_TRUE(system->getConversion(UnitID(L"Wb", L"flux"), UnitID(L"mWb", L"flux"), out));
    EXPECT_EQ(out.apply(2), 2000.0);
    // A quantity without root unit is dropped.
    EXPECT_EQ(system->findQuantity(L"orphan"), nullptr);
    EXPECT_EQ(system->effective.quantityCount(), 36);
    // The built-in table is never touched.
    EXPECT_EQ(builtInUnits().findUnit(UnitID(L"kph", L"speed")), nullptr);
    EXPECT_EQ(system->base.findUnit(UnitID(L"kph", L"speed")), nullptr);
}

TEST(UnitSystemTest, OverrideReplacesTheBuiltInQuantity)
{
    auto system = UnitSystem::create();
    system->setUserUnits(userUnits(LR"(<units>
        <quantity id="speed" name="My Speed" override="1"><unit id="speed:kph" m="1" c="0"/></quantity>
    </units>)"));
    EXPECT_EQ(system->findUnit(UnitID(L"km/h", L"speed")), nullptr);
    ASSERT_NE(system->findUnit(UnitID(L"kph", L"speed")), nullptr);
    EXPECT_EQ(system->effective.indexOfQuantity(L"speed"), 34);
    EXPECT_EQ(system->effective.quantityCount(), 35);

    // Setting user units again starts from the base: the built-in speed is back.
    system->setUserUnits(UnitsModel());
    EXPECT_NE(system->findUnit(UnitID(L"km/h", L"speed")), nullptr);
}

TEST(UnitSystemTest, BrokenUserUnitsLeaveTheSystemUnchanged)
{
    auto system = UnitSystem::create();
    system->setUserUnits(
        userUnits(LR"(<units><quantity id="speed"><unit id="speed:kph" m="3.6"/></quantity></units>)"));
    int changes = 0;
    system->changed.connect([&] { ++changes; });
    const UnitsModel broken = userUnits(LR"(<units>
        <quantity id="flux"><unit id="flux:Wb" m="1"/></quantity>
        <quantity id="speed"><unit id="speed:x" rel="furlong" rel_m="2"/></quantity>
    </units>)");
    EXPECT_THROW(system->setUserUnits(broken), Exception);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(system->findQuantity(L"flux"), nullptr);
    EXPECT_NE(system->findUnit(UnitID(L"kph", L"speed")), nullptr);
    EXPECT_EQ(system->user.quantityCount(), 1);

    UnitQuantityData speed;
    speed.id = L"speed";
    EXPECT_THROW(system->addPredefinedQuantity(speed), Exception);
    EXPECT_EQ(system->base.quantityCount(), 35);
}

TEST(UnitSystemTest, PredefinedQuantitiesAndCopies)
{
    auto system = UnitSystem::create();
    UnitQuantityData torque;
    torque.id = L"angle_per_time";
    torque.name = L"Angle per time";
    torque.units.push_back(Unit(L"Base", L"apt", 1, 0));
    system->addPredefinedQuantity(torque);
    EXPECT_EQ(system->base.quantityCount(), 36);
    // effective picks it up at the next merge.
    EXPECT_EQ(system->findQuantity(L"angle_per_time"), nullptr);
    system->setUserUnits(UnitsModel());
    EXPECT_NE(system->findQuantity(L"angle_per_time"), nullptr);

    int heard = 0;
    system->changed.connect([&] { ++heard; });
    auto copy = UnitSystem::createCopy(*system);
    EXPECT_EQ(copy->effective.quantityCount(), 36);
    copy->setUserUnits(UnitsModel());
    EXPECT_EQ(heard, 1);
    copy->base.clear();
    EXPECT_EQ(system->base.quantityCount(), 36);
}

} // namespace
} // namespace quor::units
