// Axis values and ranges: ordering across kinds, interpolation with truncation toward zero, containment at the
// ends, intersections of disjoint ranges, and the errors of mixed kinds.
#include <gtest/gtest.h>

#include <stdexcept>
#include <variant>

#include "views/logview/Axis.h"

using zel::AxisValue;
using zel::DistanceRange;
using zel::RangeVariant;
using zel::TimeRange;

namespace {

constexpr int64_t kAxisSecond = 1'000'000'000;

AxisValue axisT(int64_t ns)
{
    return AxisValue::fromTime(ns);
}

AxisValue axisD(double m)
{
    return AxisValue::fromDistance(m);
}

} // namespace

TEST(AxisValue, KindsArithmeticAndOrdering)
{
    EXPECT_EQ(AxisValue().kind(), zel::kAxisTime);
    EXPECT_EQ(AxisValue().time(), 0);
    EXPECT_EQ(axisD(1.5).kind(), zel::kAxisDistance);
    EXPECT_EQ((axisT(7) - axisT(10)).time(), -3);
    EXPECT_EQ((axisD(0.25) + axisD(0.5)).distance(), 0.75);
    // Time orders before distance whatever the payloads.
    EXPECT_LT(axisT(1'000'000'000'000), axisD(-5));
    EXPECT_FALSE(axisD(-5) < axisT(0));
    EXPECT_LT(axisD(1.0), axisD(1.000001));
    // The payload of the other kind and arithmetic across kinds throw.
    EXPECT_THROW((void)axisD(1).time(), std::bad_variant_access);
    EXPECT_THROW((void)axisT(1).distance(), std::bad_variant_access);
    EXPECT_THROW((void)(axisT(1) + axisD(1)), std::bad_variant_access);
}

TEST(RangeVariant, BuiltOrderedFromTwoValuesOfOneKind)
{
    EXPECT_EQ(zel::makeRange(axisT(5 * kAxisSecond), axisT(2 * kAxisSecond)),
              RangeVariant(TimeRange{2 * kAxisSecond, 5 * kAxisSecond}));
    EXPECT_EQ(zel::makeRange(axisD(3), axisD(-1)), RangeVariant(DistanceRange{-1, 3}));
    try {
        zel::makeRange(axisT(1), axisD(2));
        FAIL() << "mixed kinds must throw";
    } catch (const std::domain_error& error) {
        EXPECT_STREQ(error.what(), "RangeVariant incompatible types");
    }
    EXPECT_EQ(zel::rangeStart(RangeVariant(DistanceRange{4, 9})), axisD(4));
    EXPECT_EQ(zel::rangeEnd(RangeVariant(TimeRange{4, 9})), axisT(9));
    EXPECT_TRUE(zel::isEmpty(TimeRange{0, 0}));
    EXPECT_TRUE(zel::isEmpty(DistanceRange{2, 1}));
    EXPECT_FALSE(zel::isEmpty(DistanceRange{1, 2}));
}

TEST(RangeVariant, LerpAndInvLerp)
{
    struct TimeCase {
        TimeRange range;
        double fraction;
        int64_t expected;
    };
    const TimeCase timeCases[] = {
        {{0, 3}, 0.5, 1},                         // 1.5 truncated
        {{0, 3}, -0.5, -1},                       // -1.5 truncated toward zero
        {{10, 20}, 1.0, 20}, {{-7, 7}, 0.25, -4}, // 3.5 truncated, then added to the start
        {{5, 5}, 0.75, 5},
    };
    for (const TimeCase& c : timeCases)
        EXPECT_EQ(zel::lerp(c.range, c.fraction).time(), c.expected) << c.range.start << ".." << c.range.end;
    // Distance: the exact double start + (end - start) × f.
    EXPECT_EQ(zel::lerp(DistanceRange{1.1, 2.7}, 0.3).distance(), 1.1 + (2.7 - 1.1) * 0.3);

    EXPECT_EQ(zel::invLerp(TimeRange{0, 100}, axisT(25)), 0.25);
    EXPECT_EQ(zel::invLerp(TimeRange{0, 100}, axisT(-50)), -0.5);
    EXPECT_EQ(zel::invLerp(TimeRange{40, 40}, axisT(90)), 0.0) << "an empty range gives 0";
    EXPECT_EQ(zel::invLerp(DistanceRange{2, 2}, axisD(3)), 0.0);
    EXPECT_EQ(zel::invLerp(DistanceRange{0, 8}, axisD(2)), 0.25);
    try {
        (void)zel::invLerp(TimeRange{0, 100}, axisD(3));
        FAIL() << "mixed kinds must throw";
    } catch (const std::domain_error& error) {
        EXPECT_STREQ(error.what(), "RangeVariant::invLerp: incompatible types");
    }
}

TEST(RangeVariant, ContainsOverlapsIntersection)
{
    const RangeVariant tens = DistanceRange{0, 10};
    EXPECT_TRUE(zel::contains(tens, axisD(10)));
    EXPECT_TRUE(zel::contains(tens, axisD(0)));
    EXPECT_FALSE(zel::contains(tens, axisD(10.000001)));
    EXPECT_FALSE(zel::contains(TimeRange{0, 10}, axisT(-1)));
    EXPECT_THROW((void)zel::contains(tens, axisT(5)), std::bad_variant_access);

    struct Case {
        TimeRange a;
        TimeRange b;
        bool overlap;
        TimeRange intersection;
    };
    const Case cases[] = {
        {{0, 10}, {20, 30}, false, {20, 20}}, // disjoint: empty at the larger start
        {{20, 30}, {0, 10}, false, {20, 20}}, {{0, 10}, {5, 30}, true, {5, 10}},
        {{0, 10}, {10, 30}, true, {10, 10}}, // touching ends share a point
        {{0, 30}, {5, 6}, true, {5, 6}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zel::overlaps(c.a, c.b), c.overlap) << c.a.start << " " << c.b.start;
        EXPECT_EQ(zel::intersection(c.a, c.b), RangeVariant(c.intersection)) << c.a.start << " " << c.b.start;
    }
    EXPECT_EQ(zel::intersection(DistanceRange{0, 10}, DistanceRange{5, 30}), RangeVariant(DistanceRange{5, 10}));
    EXPECT_THROW((void)zel::overlaps(TimeRange{0, 1}, DistanceRange{0, 1}), std::bad_variant_access);
    EXPECT_THROW((void)zel::intersection(DistanceRange{0, 1}, TimeRange{0, 1}), std::bad_variant_access);

    RangeVariant first = TimeRange{1, 2};
    RangeVariant second = DistanceRange{3, 4};
    std::swap(first, second);
    EXPECT_EQ(first, RangeVariant(DistanceRange{3, 4}));
    EXPECT_EQ(second, RangeVariant(TimeRange{1, 2}));
    EXPECT_NE(RangeVariant(TimeRange{3, 4}), RangeVariant(DistanceRange{3, 4}));
}
