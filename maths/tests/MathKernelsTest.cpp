#include "maths/MathKernels.h"

#include "maths/MathVMException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace zel {
namespace {

using kernel::Scalar;

Scalar kSInt(int64_t value)
{
    return {kernel::kSigned, static_cast<uint64_t>(value)};
}
Scalar kUInt(uint64_t value)
{
    return {kernel::kUnsigned, value};
}
Scalar kReal(double value)
{
    return {kernel::kReal, kernel::bitsFromReal(value)};
}

std::string kText(const Scalar& value)
{
    if (value.kind == kernel::kSigned)
        return "i" + std::to_string(static_cast<int64_t>(value.bits));
    if (value.kind == kernel::kUnsigned)
        return "u" + std::to_string(value.bits);
    const double real = kernel::realFromBits(value.bits);
    if (std::isnan(real))
        return "rnan";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "r%.17g", real);
    return buffer;
}

TEST(MathKernels, BinaryOperatorsFollowTheTypingRules)
{
    const double nan = std::nan("");
    const int64_t min = std::numeric_limits<int64_t>::min();
    struct Case {
        MathOp op;
        Scalar left, right;
        std::string expected;
    };
    const Case cases[] = {
        // + - * / ** compute in doubles, whatever the operand types.
        {MathOp::Add, kSInt(2), kSInt(3), "r5"},
        {MathOp::Subtract, kUInt(2), kSInt(3), "r-1"},
        {MathOp::Multiply, kUInt(uint64_t(1) << 63), kSInt(2), "r1.8446744073709552e+19"},
        {MathOp::Divide, kSInt(7), kSInt(2), "r3.5"},
        {MathOp::Divide, kSInt(1), kSInt(0), "rinf"},
        {MathOp::Divide, kSInt(-1), kSInt(0), "r-inf"},
        {MathOp::Divide, kSInt(0), kSInt(0), "rnan"},
        {MathOp::Power, kSInt(2), kReal(0.5), "r1.4142135623730951"},
        // % is an integer remainder for integers (sign of the dividend), fmod otherwise.
        {MathOp::Remainder, kSInt(-7), kSInt(3), "i-1"},
        {MathOp::Remainder, kSInt(7), kSInt(0), "i-9223372036854775808"},
        {MathOp::Remainder, kSInt(min), kSInt(-1), "i0"},
        {MathOp::Remainder, kUInt(7), kSInt(-1), "u7"}, // unsigned pair: -1 is 2^64-1
        {MathOp::Remainder, kUInt(7), kUInt(0), "u9223372036854775808"},
        {MathOp::Remainder, kReal(7.5), kSInt(2), "r1.5"},
        {MathOp::Remainder, kReal(-7.5), kSInt(2), "r-1.5"},
        // Shifts keep the left operand's integer type; the count is taken & 63.
        {MathOp::ShiftLeft, kSInt(1), kSInt(65), "i2"},
        {MathOp::ShiftRight, kSInt(-16), kSInt(2), "i-4"},
        {MathOp::ShiftRight, kUInt(~uint64_t(0)), kSInt(60), "u15"},
        {MathOp::ShiftRight, kReal(-16.7), kSInt(2), "i-4"},
        {MathOp::ShiftLeft, kSInt(1), kReal(3.9), "i8"},
        // Bit operations reconcile: any unsigned makes the pair unsigned; reals become signed first.
        {MathOp::BitAnd, kSInt(-1), kSInt(6), "i6"},
        {MathOp::BitOr, kSInt(-1), kUInt(0), "u18446744073709551615"},
        {MathOp::BitXor, kReal(3.7), kSInt(1), "i2"},
        // Logic and comparisons give 0 or 1 of kind 25.
        {MathOp::LogicalAnd, kSInt(1), kReal(0.0), "i0"},
        {MathOp::LogicalOr, kReal(0.5), kSInt(0), "i1"},
        {MathOp::LogicalAnd, kReal(nan), kSInt(2), "i1"},
        {MathOp::LogicalOr, kReal(-0.0), kUInt(0), "i0"},
        {MathOp::Less, kSInt(-1), kUInt(1), "i1"},
        {MathOp::Greater, kUInt(~uint64_t(0)), kSInt(-1), "i1"},
        {MathOp::Equal, kUInt(~uint64_t(0)), kSInt(-1), "i0"},
        {MathOp::Equal, kSInt(9007199254740993), kSInt(9007199254740992), "i0"}, // exact, not in doubles
        {MathOp::Equal, kSInt(3), kReal(3.0), "i1"},
        {MathOp::Equal, kReal(nan), kReal(nan), "i0"},
        {MathOp::NotEqual, kReal(nan), kReal(nan), "i1"},
        {MathOp::GreaterEqual, kReal(nan), kSInt(0), "i0"},
        {MathOp::LessEqual, kSInt(2), kSInt(2), "i1"},
    };
    for (const Case& c : cases) {
        Scalar value = c.left;
        kernel::applyBinary(c.op, value, c.right);
        EXPECT_EQ(kText(value), c.expected) << kindName(c.op) << " " << kText(c.left) << " " << kText(c.right);
    }
}

TEST(MathKernels, UnaryOperators)
{
    struct Case {
        MathOp op;
        Scalar value;
        std::string expected;
    };
    const Case cases[] = {
        {MathOp::Negate, kReal(1.5), "r-1.5"},
        {MathOp::Negate, kSInt(std::numeric_limits<int64_t>::min()), "i-9223372036854775808"},
        {MathOp::Negate, kUInt(5), "i-5"},
        {MathOp::Not, kReal(std::nan("")), "i0"},
        {MathOp::Not, kUInt(0), "i1"},
        {MathOp::BitNot, kSInt(0), "i-1"},
        {MathOp::BitNot, kUInt(0), "u18446744073709551615"},
        {MathOp::BitNot, kReal(1.9), "u18446744073709551614"},
    };
    for (const Case& c : cases) {
        Scalar value = c.value;
        kernel::applyUnary(c.op, value);
        EXPECT_EQ(kText(value), c.expected) << kindName(c.op) << " " << kText(c.value);
    }
}

TEST(MathKernels, RealToIntegerConversions)
{
    const double nan = std::nan("");
    const int64_t min = std::numeric_limits<int64_t>::min();
    EXPECT_EQ(kernel::realToSigned(-2.9), -2);
    EXPECT_EQ(kernel::realToSigned(-9223372036854775808.0), min);
    EXPECT_EQ(kernel::realToSigned(9223372036854775808.0), min);
    EXPECT_EQ(kernel::realToSigned(9223372036854774784.0), 9223372036854774784);
    EXPECT_EQ(kernel::realToSigned(nan), min);
    EXPECT_EQ(kernel::realToUnsigned(2.9), 2u);
    EXPECT_EQ(kernel::realToUnsigned(9223372036854775808.0), uint64_t(1) << 63);
    EXPECT_EQ(kernel::realToUnsigned(18446744073709549568.0), 18446744073709549568u);
    EXPECT_EQ(kernel::realToUnsigned(-1.5), ~uint64_t(0));
    EXPECT_EQ(kernel::realToUnsigned(18446744073709551616.0), uint64_t(1) << 63);
    EXPECT_EQ(kernel::realToUnsigned(-9223372036854777856.0), uint64_t(1) << 63);
    EXPECT_EQ(kernel::realToUnsigned(nan), uint64_t(1) << 63);
}

TEST(MathKernels, CompoundAssignmentsAndImmediates)
{
    EXPECT_EQ(kernel::assignShiftRight(-8, 1), -4);
    EXPECT_EQ(kernel::assignShiftLeft(1, 64), 1);
    EXPECT_EQ(kernel::assignRemainder(5, 0), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(kernel::immediateSubtract(3.0, 10.0), 7.0);
    EXPECT_EQ(kernel::immediateDivide(4.0, 10.0), 2.5);
    EXPECT_TRUE(std::isnan(kernel::multiplyImmediate(0.0, std::numeric_limits<double>::infinity())));
}

TEST(MathKernels, RefusesOperandsThatAreNotValues)
{
    auto failure = [](MathOp op, int32_t leftKind) {
        try {
            Scalar value{leftKind, 0};
            if (isUnaryOperator(op))
                kernel::applyUnary(op, value);
            else
                kernel::applyBinary(op, value, kSInt(1));
        } catch (const MathVMException& e) {
            return e.message().ToStdString();
        }
        return std::string("no failure");
    };
    EXPECT_EQ(failure(MathOp::Add, 0), "Add: invalid argument type.");
    EXPECT_EQ(failure(MathOp::Divide, code(MathOp::Variable)), "Divide: invalid argument type.");
    EXPECT_EQ(failure(MathOp::BitOr, code(MathOp::Channel)), "Or: invalid argument type.");
    EXPECT_EQ(failure(MathOp::Negate, 0), "Negate: invalid argument type.");
    EXPECT_EQ(failure(MathOp::Assign, kernel::kSigned), "Unhandled Instruction.");
}

} // namespace
} // namespace zel
