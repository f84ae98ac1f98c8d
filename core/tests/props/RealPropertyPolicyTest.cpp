#include "core/props/RealPropertyPolicy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quor {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(RealPropertyPolicy, ValueTexts)
{
    struct Row {
        int decimals;
        int minDecimals;
        bool emptyIsNaN;
        double value;
        const wchar_t* expected;
    };
    const Row rows[] = {
        {2, -1, false, 2.5, L"2.5"},
        {2, -1, false, 3.0, L"3"},
        {1, -1, false, -1.26, L"-1.3"},
        {-1, 2, false, 3.0, L"3.00"},
        {-1, 2, false, 3.14159, L"3.14159"},
        {-1, -1, false, 1234567.0, L"1.23457e+06"}, // the general format: 6 significant digits
        {-1, -1, false, 0.1, L"0.1"},
        {0, -1, false, 100.0, L"100"},
        {-1, -1, true, nan, L""},
        {-1, -1, false, nan, L"nan"},
    };
    for (const Row& row : rows) {
        const RealPropertyPolicy policy(0, row.decimals, row.minDecimals, row.emptyIsNaN);
        EXPECT_EQ(policy.formatValue(row.value), String(row.expected)) << row.expected;
    }
}

TEST(RealPropertyPolicy, ParsingRoundsAndKeepsUnreadableTexts)
{
    const RealPropertyPolicy oneDecimal(0, 1);
    double value = 7;
    ASSERT_TRUE(oneDecimal.fromText(String(L"-1.25"), value));
    EXPECT_DOUBLE_EQ(value, -1.3);
    ASSERT_TRUE(oneDecimal.fromText(String(L""), value)); // the empty text reads as 0
    EXPECT_EQ(value, 0.0);
    value = 7;
    EXPECT_FALSE(oneDecimal.fromText(String(L"seven"), value));
    EXPECT_EQ(value, 7.0);

    const RealPropertyPolicy emptyNaN(0, -1, -1, true);
    ASSERT_TRUE(emptyNaN.fromText(String(), value));
    EXPECT_TRUE(std::isnan(value));
    EXPECT_FALSE(emptyNaN.isDefaultValue(value));

    // Integer values take the rounded real cut to their range; NaN leaves them alone.
    const RealPropertyPolicy whole(0, 0, -1, true);
    int i = 5;
    ASSERT_TRUE(whole.fromText(String(L"2.5"), i));
    EXPECT_EQ(i, 3);
    ASSERT_TRUE(whole.fromText(String(L"1e20"), i));
    EXPECT_EQ(i, std::numeric_limits<int>::max());
    unsigned u = 9;
    ASSERT_TRUE(whole.fromText(String(L"-4"), u));
    EXPECT_EQ(u, 0u);
    EXPECT_FALSE(whole.fromText(String(), u));
    EXPECT_EQ(u, 0u);
    EXPECT_FALSE(whole.fromVariant(Variant(nan), i));
}

} // namespace
} // namespace quor
