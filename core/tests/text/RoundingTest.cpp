#include "core/text/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quor {
namespace {

TEST(Rounding, RoundToDecimals)
{
    EXPECT_DOUBLE_EQ(roundToDecimals(-1.25, 1), -1.3);
    EXPECT_EQ(roundToDecimals(2.5, 0), 3.0);
    EXPECT_EQ(roundToDecimals(-2.5, 0), -3.0);
    const double zero = roundToDecimals(-0.004, 2);
    EXPECT_EQ(zero, 0.0);
    EXPECT_FALSE(std::signbit(zero));
    EXPECT_FALSE(std::signbit(roundHalfAwayFromZero(-0.2)));
    EXPECT_EQ(roundHalfAwayFromZero(-0.5), -1.0);
}

TEST(Rounding, FractionDigits)
{
    struct Row {
        double value;
        int digits;
    };
    for (const Row& row : {Row{0.0, 0}, Row{0.5, 1}, Row{3.0, 0}, Row{1.125, 3}, Row{2.7, 1}, Row{0.15, 2},
                           Row{-4.05, 2}, Row{1.0 / 3.0, 15}, Row{3.00000001, 0}, Row{NAN, 0}}) {
        EXPECT_EQ(fractionDigits(row.value), row.digits) << row.value;
    }
}

TEST(Rounding, FixedTrimmed)
{
    EXPECT_EQ(fixedTrimmed(2.5, 2), L"2.5");
    EXPECT_EQ(fixedTrimmed(3.0, 2), L"3");
    EXPECT_EQ(fixedTrimmed(100, 0), L"100");
    EXPECT_EQ(fixedTrimmed(1.1, 3), L"1.1");
}

} // namespace
} // namespace quor
