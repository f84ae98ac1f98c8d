#include "core/props/IntPolicyBase.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quor {
namespace {

TEST(IntPolicyBase, TextsPerBaseAndWidth)
{
    const IntPolicyBase binary(2), decimal(10), hex(16), octal(8);
    struct Row {
        String text;
        const wchar_t* expected;
    };
    const Row rows[] = {
        {hex.text(255), L"0x000000FF"},
        {hex.text(255u), L"0x000000FF"},
        {hex.text(uint16_t(4660)), L"0x1234"},
        {hex.text(uint64_t(0xABCDEF)), L"0x0000000000ABCDEF"},
        {hex.text(-1), L"0xFFFFFFFF"},
        {binary.text(5), L"0b00000000000000000000000000000101"},
        {binary.text(uint16_t(1)), L"0b0000000000000001"},
        {binary.text(uint64_t(5)), L"0b0000000000000000000000000000000000000000000000000000000000000101"},
        {decimal.text(-42), L"-42"},
        {decimal.text(uint64_t(18446744073709551615ull)), L"18446744073709551615"},
        {octal.text(8u), L"10"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.text, String(row.expected)) << row.expected;
}

TEST(IntPolicyBase, OwnTextsReadBack)
{
    // The "0b" and "0x" forms the policies write are read back in their base.
    for (int base : {2, 8, 10, 16}) {
        const UnsignedIntPolicy unsignedPolicy(base);
        const SignedIntPolicy signedPolicy(base);
        for (uint32_t value : {0u, 1u, 5u, 255u, 0x80000000u, 0xFFFFFFFFu}) {
            uint32_t read = 0;
            ASSERT_TRUE(unsignedPolicy.fromText(unsignedPolicy.text(value), read));
            EXPECT_EQ(read, value) << base << " " << value;
        }
        uint16_t shortValue = 0;
        ASSERT_TRUE(unsignedPolicy.fromText(unsignedPolicy.text(uint16_t(4660)), shortValue));
        EXPECT_EQ(shortValue, 4660) << base;
        uint64_t wide = 0;
        ASSERT_TRUE(unsignedPolicy.fromText(unsignedPolicy.text(uint64_t(1) << 40), wide));
        EXPECT_EQ(wide, uint64_t(1) << 40) << base;
        // Bases 2 and 16 write the two's complement of a negative number and read it back as such.
        if (base != 8) {
            int32_t negative = 0;
            ASSERT_TRUE(signedPolicy.fromText(signedPolicy.text(-7), negative));
            EXPECT_EQ(negative, -7) << base;
        }
    }
}

TEST(BoundedIntPolicy, ClampIsDoneInTheValueWidth)
{
    const BoundedIntPolicy policy(10, 20);
    EXPECT_EQ(policy.clamp<uint16_t>(5), 10);
    EXPECT_EQ(policy.clamp<uint16_t>(25), 20);
    EXPECT_EQ(policy.clamp<uint16_t>(70000), 20); // 70000 cut to 16 bits is 4464, above the maximum
    EXPECT_EQ(policy.clamp<uint16_t>(65546), 10); // cut to 16 bits: 10
    const BoundedIntPolicy wideRange(0, INT64_MAX);
    EXPECT_EQ(wideRange.clamp<uint16_t>(70000), 4464); // the maximum cut to 16 bits is 0xFFFF
}

} // namespace
} // namespace quor
