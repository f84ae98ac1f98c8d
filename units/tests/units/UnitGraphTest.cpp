#include "units/units/UnitGraph.h"
#include "core/diag/Exception.h"
#include "core/text/CodePage.h"
#include "units/units/UnitsModel.h"
#include "core/tests/support/TestText.h"

#include <gtest/gtest.h>

#include <string>

namespace quor::units {
namespace {

// A unit as a document gives it: defined against another unit, or directly, with the factors it states.
Unit docUnit(const wchar_t* id, const wchar_t* relativeTo, double relFactor, double factor = 0, double offset = 0,
             double relOffset = 0)
{
    Unit unit;
    unit.id = UnitID(id, L"");
    unit.name = id;
    unit.symbol = id;
    unit.relativeTo = relativeTo;
    unit.relFactor = relFactor;
    unit.relOffset = relOffset;
    unit.factor = factor;
    unit.offset = offset;
    unit.userDefined = true;
    return unit;
}

using quor::test::messageOf;

TEST(UnitGraphTest, ConvertsThroughRelativeUnits)
{
    UnitsModel model;
    UnitQuantity& q = model.addQuantity(L"len", L"Length");
    q.addUnit(docUnit(L"m", L"", 1, 1));
    q.addUnit(docUnit(L"mm", L"m", 1000, 1000));
    q.addUnit(docUnit(L"um", L"mm", 1000, 1e6));
    q.addUnit(docUnit(L"ft", L"", 3.2808399, 3.2808399));
    q.addUnit(docUnit(L"off", L"mm", 2, 2000, 5, 5)); // value in off = value in mm * 2 + 5

    UnitConversion out;
    ASSERT_TRUE(model.getConversion(UnitID(L"um", L"len"), UnitID(L"m", L"len"), out));
    EXPECT_NEAR(out.gain, 1e-6, 1e-20);
    EXPECT_NEAR(out.offset, 0, 1e-20);
    ASSERT_TRUE(model.getConversion(UnitID(L"um", L"len"), UnitID(L"ft", L"len"), out));
    EXPECT_NEAR(out.apply(1e6), 3.2808399, 1e-12);
    ASSERT_TRUE(model.getConversion(UnitID(L"m", L"len"), UnitID(L"off", L"len"), out));
    EXPECT_NEAR(out.apply(1), 2005, 1e-9);
    ASSERT_TRUE(model.getConversion(UnitID(L"off", L"len"), UnitID(L"um", L"len"), out));
    EXPECT_NEAR(out.apply(2005), 1e6, 1e-6);

    // The walk from a unit to itself ends at once: exactly the identity.
    UnitConversion self{3, 4};
    ASSERT_TRUE(model.getConversion(UnitID(L"um", L"len"), UnitID(L"um", L"len"), self));
    EXPECT_TRUE(self.isIdentity());

    // Records that are not the quantity's own are not in its graph.
    UnitGraph graph(q);
    const Unit stranger = q.units[0];
    EXPECT_FALSE(graph.convert(stranger, q.units[1], out));
}

TEST(UnitGraphTest, BrokenTreesRaise)
{
    UnitsModel model;
    UnitQuantity& missing = model.addQuantity(L"len", L"Length");
    missing.addUnit(docUnit(L"m", L"", 1, 1));
    missing.addUnit(docUnit(L"km", L"", 0.001, 0.001));
    missing.addUnit(docUnit(L"x", L"nowhere", 2));
    UnitConversion out{1, 0};
    EXPECT_EQ(messageOf([&] { model.getConversion(UnitID(L"x", L"len"), UnitID(L"m", L"len"), out); }),
              "UnitGraph: Relative unit 'len:nowhere' not found for quantity 'len' (\"Length\")");
    EXPECT_TRUE(out.isIdentity());
    // Two directly defined units still convert without the graph.
    ASSERT_TRUE(model.getConversion(UnitID(L"m", L"len"), UnitID(L"km", L"len"), out));
    EXPECT_EQ(out.gain, 0.001);

    UnitQuantity& rootless = model.addQuantity(L"rl", L"");
    rootless.addUnit(docUnit(L"a", L"b", 1, 1));
    rootless.addUnit(docUnit(L"b", L"a", 2, 2));
    EXPECT_EQ(messageOf([&] { model.getConversion(UnitID(L"a", L"rl"), UnitID(L"b", L"rl"), out); }),
              "UnitGraph: Root (identity scaled) unit not defined for quantity 'rl' (\"rl\")");

    // A cycle of references hangs off the tree: the walk gives up after node count + 1 steps.
    UnitQuantity& cycle = model.addQuantity(L"cy", L"Cycle");
    cycle.addUnit(docUnit(L"r", L"", 1, 1));
    cycle.addUnit(docUnit(L"a", L"b", 2));
    cycle.addUnit(docUnit(L"b", L"a", 3));
    EXPECT_EQ(messageOf([&] { model.getConversion(UnitID(L"a", L"cy"), UnitID(L"r", L"cy"), out); }),
              "UnitGraph::pathConversion: Infinite loop detected converting cy:a to cy:r");
}

TEST(UnitGraphTest, ResolveRelativeUnits)
{
    UnitQuantity q(L"len", L"Length");
    q.addUnit(docUnit(L"um", L"mm", 1000));   // queued before its reference: needs a second pass
    q.addUnit(docUnit(L"m", L"", 0, 1));      // only the absolute pair known
    q.addUnit(docUnit(L"mm", L"m", 1000));    // only the relative pair known
    q.addUnit(docUnit(L"dangling", L"x", 2)); // reference does not exist: stays unresolved
    q.addUnit(docUnit(L"c1", L"c2", 2));      // a cycle stays unresolved
    q.addUnit(docUnit(L"c2", L"c1", 3));
    q.addUnit(docUnit(L"abs", L"", 0, 0)); // no factor at all: composes with a zero gain
    ASSERT_TRUE(q.resolveRelativeUnits());
    EXPECT_EQ(q.units[1].relFactor, 1.0);
    EXPECT_EQ(q.units[2].factor, 1000.0);
    EXPECT_EQ(q.units[0].factor, 1e6);
    EXPECT_EQ(q.units[3].factor, 0.0);
    EXPECT_EQ(q.units[4].factor, 0.0);
    EXPECT_EQ(q.units[5].factor, 0.0);
    EXPECT_EQ(q.units[6].factor, 0.0);
    EXPECT_EQ(q.units[6].relFactor, 0.0);
    // Nothing left to resolve, or no root: false.
    UnitQuantity done(L"d", L"");
    done.addUnit(docUnit(L"r", L"", 1, 1));
    EXPECT_FALSE(done.resolveRelativeUnits());
    UnitQuantity noRoot(L"n", L"");
    noRoot.addUnit(docUnit(L"r", L"", 0, 2));
    EXPECT_FALSE(noRoot.resolveRelativeUnits());
    EXPECT_EQ(noRoot.units[0].relFactor, 0.0);
}

} // namespace
} // namespace quor::units
