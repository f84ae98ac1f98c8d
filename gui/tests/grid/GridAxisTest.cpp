#include "gui/grid/GridAxis.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using quor::gui::GridAxis;
using quor::gui::GridAxisAutoVariable;
using quor::gui::GridAxisFixed;
using quor::gui::GridAxisVariable;
using quor::gui::GridAxisVariableResize;

namespace {

std::vector<int> positionsOf(const GridAxis& axis)
{
    std::vector<int> out;
    for (int i = 0; i <= axis.count(); ++i)
        out.push_back(axis.position(i));
    return out;
}

} // namespace

TEST(GridAxisFixed, PositionsTotalsAndHits)
{
    GridAxisFixed axis;
    axis.setCount(3);
    EXPECT_EQ(positionsOf(axis), (std::vector<int>{0, 16, 32, 48}));
    EXPECT_EQ(axis.totalSize(), 48);
    struct Case {
        int pos;
        int index;
    };
    for (const Case c : {Case{-1, -1}, Case{0, 0}, Case{15, 0}, Case{16, 1}, Case{47, 2}, Case{48, 3}, Case{500, 3}})
        EXPECT_EQ(axis.indexAt(c.pos), c.index) << c.pos;
    EXPECT_TRUE(axis.isUniform());
    EXPECT_EQ(axis.fitMinimum(), 0);
    EXPECT_EQ(axis.fitMaximum(), 2147483647);
}

TEST(GridAxisFixed, FractionalSizeTruncatesPositionsAndHitsAgreeWithThem)
{
    GridAxisFixed axis;
    axis.setDefaultSize(16.5f);
    axis.setCount(4);
    EXPECT_EQ(axis.position(2), 33);
    EXPECT_EQ(axis.size(1), 17.0f);
    // Every pixel belongs to the entry whose span holds it, also at the truncated starts.
    for (int pos = 0; pos < axis.totalSize(); ++pos) {
        const int i = axis.indexAt(pos);
        EXPECT_LE(axis.position(i), pos);
        EXPECT_LT(pos, axis.position(i + 1));
    }
}

TEST(GridAxisFixed, SetSizeHonoursMinimumAndAutoFitDividesTheLength)
{
    GridAxisFixed axis;
    axis.setCount(4);
    EXPECT_TRUE(axis.setSize(2, 3.0f));
    EXPECT_EQ(axis.defaultSize(), 10.0f);
    axis.fitToLength(400); // without auto fit nothing changes
    EXPECT_EQ(axis.defaultSize(), 10.0f);
    axis.setAutoFit(true);
    axis.setFitMaximum(200);
    axis.fitToLength(400);
    EXPECT_EQ(axis.defaultSize(), 50.0f);
    axis.setFitMinimum(100);
    axis.fitToLength(20);
    EXPECT_EQ(axis.defaultSize(), 25.0f);
    EXPECT_FALSE(axis.setFractions(nullptr, 0));
}

TEST(GridAxisFixed, HugeCountsClampTheTotalAndZeroSizeDividesNothing)
{
    GridAxisFixed axis;
    axis.setCount(1000000000);
    EXPECT_EQ(axis.totalSize(), INT_MAX);
    EXPECT_EQ(axis.indexAt(INT_MAX - 1), int(double(INT_MAX - 1) / 16.0));

    GridAxisFixed empty;
    EXPECT_EQ(empty.totalSize(), 0);
    EXPECT_EQ(empty.fraction(0), 0.0f);
    EXPECT_EQ(empty.indexAt(5), 0);
    empty.setCount(-4);
    EXPECT_EQ(empty.count(), 0);

    GridAxisFixed zero;
    zero.setDefaultSize(0.0f);
    zero.setCount(3);
    EXPECT_EQ(zero.totalSize(), 0);
    EXPECT_EQ(zero.indexAt(0), 3);
    EXPECT_EQ(zero.fraction(1), 0.0f);
    zero.setAutoFit(true);
    zero.setCount(0);
    zero.fitToLength(100); // no entries: nothing divided
    EXPECT_EQ(zero.defaultSize(), 0.0f);
}

TEST(GridAxisVariable, EndsGrowShrinkAndResize)
{
    GridAxisVariable axis;
    axis.setCount(3);
    EXPECT_EQ(axis.ends(), (std::vector<int>{120, 240, 360}));
    EXPECT_TRUE(axis.setSize(0, 50.0f));
    EXPECT_EQ(axis.ends(), (std::vector<int>{50, 170, 290}));
    axis.setCount(1);
    EXPECT_EQ(axis.totalSize(), 50);
    axis.setCount(3);
    EXPECT_EQ(axis.ends(), (std::vector<int>{50, 170, 290}));
    EXPECT_EQ(axis.totalSize(), 290);
    EXPECT_FALSE(axis.setSize(3, 10.0f));
    EXPECT_FALSE(axis.setSize(-1, 10.0f));
    EXPECT_EQ(axis.ends(), (std::vector<int>{50, 170, 290}));
    axis.setCount(5);
    EXPECT_EQ(axis.ends(), (std::vector<int>{50, 170, 290, 410, 530}));
}

TEST(GridAxisVariable, ZeroSizedEntryIsNeverHit)
{
    GridAxisVariable axis;
    axis.setCount(3);
    axis.setSize(1, 0.0f);
    EXPECT_EQ(axis.position(1), axis.position(2));
    EXPECT_EQ(axis.indexAt(120), 2);
    EXPECT_EQ(axis.indexAt(119), 0);
    for (int pos = 0; pos < axis.totalSize(); ++pos)
        EXPECT_NE(axis.indexAt(pos), 1);
}

TEST(GridAxisVariable, ResizableFlagsAndBands)
{
    GridAxisVariable axis;
    axis.setCount(2);
    EXPECT_FALSE(axis.isResizable(0));
    axis.setResizable(1, true);
    axis.setResizable(-1, true);
    axis.setResizable(7, true);
    EXPECT_TRUE(axis.isResizable(1));
    EXPECT_FALSE(axis.isResizable(-1));
    EXPECT_FALSE(axis.isResizable(7));
    GridAxisVariableResize all;
    all.setCount(2);
    EXPECT_TRUE(all.isResizable(1));

    axis.setSeparatorWidth(2);
    EXPECT_FALSE(axis.inResizeBand(117));
    EXPECT_TRUE(axis.inResizeBand(118));
    EXPECT_TRUE(axis.inResizeBand(119));
    EXPECT_FALSE(axis.inResizeBand(120));
    EXPECT_FALSE(axis.inResizeBand(-1));
    EXPECT_FALSE(axis.inResizeBand(240));
    EXPECT_EQ(axis.boundaryAt(117), 120);
    EXPECT_EQ(axis.distanceToBoundary(117), 3);
    EXPECT_EQ(axis.offsetFromEnd(500), 500 - 240);
}

TEST(GridAxisVariable, FractionsSizesAndEmptyAxis)
{
    GridAxisVariable axis;
    axis.setCount(3);
    const float fractions[] = {0.25f, 0.25f, 0.5f};
    axis.fitToLength(400);
    EXPECT_TRUE(axis.setFractions(fractions, 3));
    EXPECT_EQ(axis.ends(), (std::vector<int>{100, 200, 400}));
    const int sizes[] = {10, 20};
    EXPECT_TRUE(axis.setSizes(sizes, 2));
    EXPECT_EQ(axis.ends(), (std::vector<int>{10, 30, 400}));
    EXPECT_EQ(axis.fitMinimum(), -1);
    EXPECT_EQ(axis.fitMaximum(), -1);

    GridAxisVariable empty;
    EXPECT_EQ(empty.totalSize(), 0);
    EXPECT_EQ(empty.fraction(0), 0.0f);
    EXPECT_EQ(empty.indexAt(0), 0);
    EXPECT_EQ(empty.offsetFromEnd(5), 5);
    EXPECT_EQ(empty.endAt(5), 0);
    EXPECT_EQ(empty.size(0), 0.0f);
}

TEST(GridAxisVariable, HugeSizesSaturateInsteadOfWrapping)
{
    GridAxisVariable axis;
    axis.setDefaultSize(1.0e9f);
    axis.setCount(5);
    EXPECT_EQ(axis.totalSize(), INT_MAX);
    EXPECT_TRUE(axis.setSize(0, 3.0e9f));
    for (int i = 0; i < axis.count(); ++i)
        EXPECT_GE(axis.position(i + 1), axis.position(i));
}

TEST(GridAxisAutoVariable, WeightsShareTheLength)
{
    GridAxisAutoVariable axis;
    axis.setCount(2);
    axis.fitToLength(200);
    EXPECT_EQ(positionsOf(axis), (std::vector<int>{0, 100, 200}));
    EXPECT_EQ(axis.totalSize(), 200);
    EXPECT_EQ(axis.indexAt(99), 0);
    EXPECT_EQ(axis.indexAt(100), 1);
    EXPECT_EQ(axis.indexAt(200), 2);
    EXPECT_TRUE(axis.setSize(0, 150.0f));
    EXPECT_DOUBLE_EQ(axis.weights()[0], 1.5);
    EXPECT_DOUBLE_EQ(axis.weights()[1], 0.5);
    EXPECT_TRUE(axis.setSize(0, 195.0f));
    EXPECT_NEAR(axis.weights()[0], 1.9, 1e-9);
    EXPECT_NEAR(axis.weights()[1], 0.1, 1e-9);
    EXPECT_FALSE(axis.setSize(1, 50.0f)); // the last entry has no right neighbour
    EXPECT_DOUBLE_EQ(axis.totalWeight(), 2.0);
    EXPECT_TRUE(axis.setSize(0, -500.0f)); // never below zero weight
    EXPECT_GE(axis.weights()[0], 0.0);
    EXPECT_DOUBLE_EQ(axis.weights()[0] + axis.weights()[1], 2.0);
}

TEST(GridAxisAutoVariable, ZeroLengthAndZeroWeightNeverDivide)
{
    GridAxisAutoVariable axis;
    axis.setCount(2);
    axis.fitToLength(0);
    EXPECT_FALSE(axis.setSize(0, 10.0f));
    EXPECT_EQ(axis.indexAt(5), 2);
    EXPECT_EQ(axis.offsetFromEnd(5), 5);
    EXPECT_FALSE(axis.inResizeBand(0));

    GridAxisAutoVariable weightless;
    weightless.setCount(2);
    weightless.fitToLength(100);
    const float zeros[] = {0.0f, 0.0f};
    weightless.setFractions(zeros, 2);
    EXPECT_EQ(weightless.totalWeight(), 0.0);
    EXPECT_EQ(weightless.position(2), 0);
    EXPECT_EQ(weightless.indexAt(10), 2);
    EXPECT_EQ(weightless.fraction(0), 0.0f);
    EXPECT_EQ(weightless.offsetFromEnd(10), 10);
    EXPECT_FALSE(weightless.setSize(0, 10.0f));

    GridAxisAutoVariable stored;
    stored.setAvailableLength(12.9);
    EXPECT_EQ(stored.totalSize(), 12);
}

TEST(GridAxisAutoVariable, ResizableOnlyInsideTheCount)
{
    GridAxisAutoVariable axis;
    axis.setCount(3);
    axis.setResizable(1, true);
    EXPECT_TRUE(axis.isResizable(1));
    axis.setCount(1);
    EXPECT_FALSE(axis.isResizable(1));
    EXPECT_FALSE(axis.isResizable(-1));
    const float shortList[] = {3.0f};
    axis.setCount(3);
    axis.setFractions(shortList, 1);
    EXPECT_DOUBLE_EQ(axis.totalWeight(), 5.0); // the total follows every counted weight
}

TEST(GridAxis, BaseBoundaryAndDistance)
{
    GridAxisFixed axis;
    axis.setCount(3);
    struct Case {
        int pos;
        int boundary;
        int distance;
    };
    // Inside an entry the boundary is that entry's end; before the axis it is 0.
    for (const Case c : {Case{14, 16, 2}, Case{2, 16, 14}, Case{17, 32, 15}, Case{-5, 0, 5}, Case{60, 72, 12}}) {
        EXPECT_EQ(axis.boundaryAt(c.pos), c.boundary) << c.pos;
        EXPECT_EQ(axis.distanceToBoundary(c.pos), c.distance) << c.pos;
    }
}
