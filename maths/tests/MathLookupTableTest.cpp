#include "maths/MathLookupTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zel {
namespace {

// A table from its axes; the values follow with the X index fastest.
MathLookupTable lutMake(const std::vector<std::vector<double>>& axes, const std::vector<double>& values)
{
    MathLookupTable table;
    table.setAxisCount(axes.size());
    for (size_t a = 0; a < axes.size(); ++a) {
        table.resizeAxis(a, axes[a].size());
        for (size_t i = 0; i < axes[a].size(); ++i)
            table.setBreakpoint(a, i, axes[a][i]);
    }
    for (size_t i = 0; i < values.size(); ++i)
        table.setValue(i, values[i]);
    table.update();
    return table;
}

double lutAt(const MathLookupTable& table, std::vector<double> arguments)
{
    return table.evaluate(arguments.data(), arguments.size());
}

TEST(MathLookupTable, InterpolatesAlongOneAxis)
{
    const double nan = std::nan("");
    const MathLookupTable up = lutMake({{0, 10, 20}}, {0, 100, 150});
    const MathLookupTable down = lutMake({{20, 10, 0}}, {150, 100, 0});
    struct Case {
        double x, expected;
    };
    const Case cases[] = {{-5, 0}, {0, 0}, {5, 50}, {10, 100}, {15, 125}, {20, 150}, {25, 150}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(lutAt(up, {c.x}), c.expected) << c.x;
        EXPECT_DOUBLE_EQ(lutAt(down, {c.x}), c.expected) << c.x;
    }
    EXPECT_TRUE(std::isnan(lutAt(up, {nan})));
    EXPECT_TRUE(std::isnan(lutAt(up, {})));
    EXPECT_TRUE(up.axes[0].increasing && !up.axes[0].decreasing);
    EXPECT_EQ(down.axes[0].rangeLow(), 0.0);
    EXPECT_EQ(down.axes[0].rangeHigh(), 20.0);
    EXPECT_EQ(up.minimum, 0.0);
    EXPECT_EQ(up.maximum, 150.0);
}

TEST(MathLookupTable, MultilinearAndDegenerateTables)
{
    // f(x, y) = x + 10 y on a 2 x 3 grid.
    const MathLookupTable grid = lutMake({{0, 1}, {0, 1, 2}}, {0, 1, 10, 11, 20, 21});
    EXPECT_DOUBLE_EQ(lutAt(grid, {0.5, 0.5}), 5.5);
    EXPECT_DOUBLE_EQ(lutAt(grid, {0.25, 1.5}), 15.25);
    EXPECT_DOUBLE_EQ(lutAt(grid, {2, 3}), 21);
    EXPECT_DOUBLE_EQ(lutAt(grid, {-1, 0.5}), 5);
    EXPECT_EQ(grid.flatIndex({1, 2}), 5u);
    EXPECT_EQ(grid.flatIndex({}), 0u);

    // An axis of one breakpoint is constant along it.
    const MathLookupTable flat = lutMake({{0, 10}, {7}}, {1, 3});
    EXPECT_DOUBLE_EQ(lutAt(flat, {5, -100}), 2);

    MathLookupTable single;
    EXPECT_TRUE(std::isnan(lutAt(single, {})));
    single.values = {4.5};
    EXPECT_EQ(lutAt(single, {}), 4.5);
    EXPECT_EQ(single.elementCount(), 1u);

    // Values shorter than the grid (a damaged file) read as NaN, not outside the vector.
    MathLookupTable damaged = lutMake({{0, 1}}, {1, 2});
    damaged.values.resize(1);
    EXPECT_TRUE(std::isnan(lutAt(damaged, {0.5})));
    EXPECT_EQ(lutAt(damaged, {0}), 1);

    // Many axes of one breakpoint cost one corner, not two to the axis count.
    MathLookupTable wide;
    wide.setAxisCount(64);
    for (size_t a = 0; a < 64; ++a)
        wide.resizeAxis(a, 1);
    wide.setValue(0, 9);
    EXPECT_EQ(lutAt(wide, std::vector<double>(64, 3.0)), 9);
}

TEST(MathLookupTable, ResizingKeepsValuePositions)
{
    MathLookupTable table;
    table.setAxisCount(1);
    table.resizeAxis(0, 3);
    EXPECT_EQ(table.values.size(), 3u);
    table.values = {1, 2, 3};
    table.resizeAxis(0, 4);
    EXPECT_EQ(table.values, (std::vector<double>{1, 2, 3, 0}));
    table.setAxisCount(2);
    EXPECT_EQ(table.values.size(), 4u); // not touched until an axis is resized
    table.resizeAxis(1, 2);
    EXPECT_EQ(table.values.size(), 8u);
    EXPECT_EQ(table.elementCount(), 8u);
    table.resizeAxis(7, 2); // no such axis
    EXPECT_FALSE(table.setBreakpoint(0, 4, 1.0));
    EXPECT_FALSE(table.setValue(8, 1.0));
    EXPECT_EQ(table.argumentList(), quor::String("(x,y)"));

    MathLookupTable::Axis axis;
    axis.breakpoints = {1, 1, 3, 2};
    MathLookupTable::updateAxis(axis);
    EXPECT_TRUE(axis.increasing && axis.decreasing);
    EXPECT_EQ(axis.first, 1.0);
    EXPECT_EQ(axis.last, 2.0);

    MathLookupTable copy;
    copy = table;
    EXPECT_EQ(copy.values, table.values);
    copy = copy;
    EXPECT_EQ(copy.axisCount(), 2u);
    MathLookupTable empty;
    empty.update();
    EXPECT_EQ(empty.minimum, 0.0);
    EXPECT_EQ(empty.maximum, 0.0);
}

} // namespace
} // namespace zel
