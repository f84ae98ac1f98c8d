#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "maths/tests/machine/MachineTestSupport.h"

namespace zel {
namespace {

using machinetest::evaluateAll;
using machinetest::failureOf;
using machinetest::valueAt;

constexpr int32_t kS = kernel::kSigned;
constexpr int32_t kU = kernel::kUnsigned;
constexpr int32_t kR = kernel::kReal;

uint64_t sBits(int64_t v)
{
    return static_cast<uint64_t>(v);
}
uint64_t rBits(double v)
{
    return kernel::bitsFromReal(v);
}

// One sample per channel: "l" and "r" of the given types.
MathArrayInputs pairInputs(int32_t leftKind, uint64_t left, int32_t rightKind, uint64_t right)
{
    MathArrayInputs inputs;
    inputs.addChannel("l", leftKind, {left});
    inputs.addChannel("r", rightKind, {right});
    return inputs;
}

bool sameValue(const kernel::Scalar& a, const kernel::Scalar& b)
{
    if (a.kind != b.kind)
        return false;
    if (a.kind == kR && std::isnan(kernel::realFromBits(a.bits)))
        return std::isnan(kernel::realFromBits(b.bits));
    return a.bits == b.bits;
}

// ---- truth, division, remainder and shifts on values read from channels ----

struct Case {
    const char* script;
    int32_t leftKind;
    uint64_t left;
    int32_t rightKind;
    uint64_t right;
    int32_t kind;
    uint64_t bits;
};

void checkCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        MathArrayInputs inputs = pairInputs(c.leftKind, c.left, c.rightKind, c.right);
        const kernel::Scalar value = valueAt(inputs, c.script);
        EXPECT_TRUE(sameValue(value, kernel::Scalar{c.kind, c.bits}))
            << c.script << " with l=" << c.left << " r=" << c.right << " gave kind " << value.kind << " bits "
            << value.bits;
    }
}

TEST(MathMachine, TruthOfValuesIsOneRuleForLogicAndConditions)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    checkCases({
        // A real is true when it is not 0 or is NaN; an integer when it is not 0.
        {"'l' && 'r'", kS, 1, kR, rBits(0.0), kS, 0},
        {"'l' || 'r'", kR, rBits(0.5), kS, 0, kS, 1},
        {"'l' && 'r'", kR, rBits(0.5), kR, rBits(-1.0), kS, 1},
        {"'l' && 'r'", kR, rBits(nan), kS, sBits(-1), kS, 1},
        {"!'l'", kR, rBits(nan), kS, 0, kS, 0},
        {"!'l'", kR, rBits(-0.0), kS, 0, kS, 1},
        {"!'l'", kU, 0, kS, 0, kS, 1},
        {"!'l'", kR, rBits(0.25), kS, 0, kS, 0},
        {"'l' || 'r'", kR, rBits(0.0), kR, rBits(-0.0), kS, 0},
    });
}

TEST(MathMachine, DivisionIsPlainIeeeAndRemainderFollowsTheDividend)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int64_t minimum = std::numeric_limits<int64_t>::min();
    checkCases({
        {"'l' / 'r'", kR, rBits(3.0), kR, rBits(0.0), kR, rBits(inf)},
        {"'l' / 'r'", kR, rBits(-3.0), kR, rBits(0.0), kR, rBits(-inf)},
        {"'l' / 'r'", kR, rBits(0.0), kR, rBits(0.0), kR, rBits(nan)},
        {"'l' / 'r'", kR, rBits(nan), kS, 0, kR, rBits(nan)},
        {"'l' / 'r'", kS, 7, kS, 2, kR, rBits(3.5)},
        {"'l' / 'r'", kS, sBits(-7), kS, 0, kR, rBits(-inf)},
        {"'l' % 'r'", kS, sBits(-7), kS, 3, kS, sBits(-1)},
        {"'l' % 'r'", kS, 7, kS, sBits(-3), kS, 1},
        {"'l' % 'r'", kS, 7, kS, 0, kS, sBits(minimum)},
        {"'l' % 'r'", kS, sBits(minimum), kS, sBits(-1), kS, 0},
        {"'l' % 'r'", kU, 7, kU, 0, kU, sBits(minimum)},
        {"'l' % 'r'", kU, 7, kS, 4, kU, 3},
        {"'l' % 'r'", kR, rBits(-7.5), kS, 2, kR, rBits(-1.5)},
        {"'l' % 'r'", kR, rBits(1.0), kR, rBits(0.0), kR, rBits(nan)},
    });
}

TEST(MathMachine, ShiftsKeepTheLeftTypeAndMaskTheCount)
{
    checkCases({
        {"'l' >> 'r'", kS, sBits(-16), kS, 2, kS, sBits(-4)},
        {"'l' >> 'r'", kU, sBits(-16), kS, 2, kU, sBits(-16) >> 2},
        {"'l' << 'r'", kS, sBits(-1), kS, 63, kS, uint64_t(1) << 63},
        {"'l' << 'r'", kS, 1, kS, 65, kS, 2},
        {"'l' >> 'r'", kS, sBits(-256), kS, 68, kS, sBits(-16)},
        {"'l' >> 'r'", kR, rBits(-16.9), kS, 1, kS, sBits(-8)},
        {"'l' << 'r'", kU, 3, kR, rBits(2.7), kU, 12},
    });
}

TEST(MathMachine, VariablesAndAssignments)
{
    MathArrayInputs inputs;
    inputs.addChannel("a", {1.5, -2.0, 8.0});
    EXPECT_EQ(evaluateAll(inputs, "x = 'a' * 2; x + 1"), (std::vector<double>{4.0, -3.0, 17.0}));
    // The value of an assignment is the stored value; assignments associate to the right.
    EXPECT_EQ(evaluateAll(inputs, "x = y = 'a'; x + y"), (std::vector<double>{3.0, -4.0, 16.0}));
    EXPECT_EQ(evaluateAll(inputs, "x = 'a'; x += 1; x *= 'a'"), (std::vector<double>{3.75, 2.0, 72.0}));
    EXPECT_EQ(evaluateAll(inputs, "x = 10; x /= 'a' - 'a'"),
              (std::vector<double>(3, std::numeric_limits<double>::infinity())));
    // <<= >>= %= &= |= ^= compute in signed 64 bits: reals are truncated, >>= is arithmetic, %= by 0 gives INT64_MIN.
    EXPECT_EQ(evaluateAll(inputs, "x = 'a' * 4; x >>= 1"), (std::vector<double>{3.0, -4.0, 16.0}));
    EXPECT_EQ(evaluateAll(inputs, "x = -7; x %= 0"), (std::vector<double>(3, -9223372036854775808.0)));
    EXPECT_EQ(evaluateAll(inputs, "x = 12; x &= 10; x |= 1; x ^= 'a'"), (std::vector<double>{8.0, -9.0, 1.0}));

    MathArrayInputs typed;
    typed.addChannel("u", kU, {0xF0});
    EXPECT_TRUE(sameValue(valueAt(typed, "x = 'u'; x"), kernel::Scalar{kU, 0xF0}));
    EXPECT_TRUE(sameValue(valueAt(typed, "x = 'u'; x <<= 4"), kernel::Scalar{kS, 0xF00}));
    // >>= is arithmetic even on an unsigned value, while >> on it is logical.
    typed.addChannel("top", kU, {uint64_t(1) << 63});
    EXPECT_TRUE(sameValue(valueAt(typed, "x = 'top'; x >>= 60"), kernel::Scalar{kS, sBits(-8)}));
    EXPECT_TRUE(sameValue(valueAt(typed, "'top' >> 60"), kernel::Scalar{kU, 8}));

    EXPECT_EQ(failureOf(inputs, "x = x + 1"), "Variable x has no value");
    EXPECT_EQ(failureOf(inputs, "y += 1"), "Variable y has no value");
    EXPECT_EQ(failureOf(inputs, "'a' = 2"), "operator=: assignment to a non-variable is not allowed.");
}

// ---- folding and evaluation agree ----

struct TypedLiteral {
    const char* text;
    int32_t kind;
    uint64_t bits;
};

std::vector<TypedLiteral> literals()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    return {
        {"(-7)", kS, sBits(-7)},
        {"3", kS, 3},
        {"0", kS, 0},
        {"69", kS, 69},
        {"5u", kU, 5},
        {"0u", kU, 0},
        {"18446744073709551600u", kU, 18446744073709551600ull},
        {"(-2.5)", kR, rBits(-2.5)},
        {"0.0", kR, rBits(0.0)},
        {"3.75", kR, rBits(3.75)},
        {"(0.0 / 0.0)", kR, rBits(nan)},
        {"(1.0 / 0.0)", kR, rBits(inf)},
        {"1e30", kR, rBits(1e30)},
    };
}

TEST(MathMachine, FoldedEqualsEvaluatedForEveryOperatorAndTypePair)
{
    const char* operators[] = {"+", "-",  "*",  "/",  "<<", ">>", "%", "**", "&", "|",
                               "^", "&&", "||", "==", "!=", ">",  "<", ">=", "<="};
    const std::vector<TypedLiteral> values = literals();
    for (const char* op : operators) {
        for (const TypedLiteral& left : values) {
            for (const TypedLiteral& right : values) {
                MathArrayInputs inputs = pairInputs(left.kind, left.bits, right.kind, right.bits);
                const std::string folded = std::string(left.text) + " " + op + " " + right.text;
                const std::string evaluated = std::string("'l' ") + op + " 'r'";
                const kernel::Scalar fromFold = valueAt(inputs, folded.c_str());
                const kernel::Scalar fromMachine = valueAt(inputs, evaluated.c_str());
                EXPECT_TRUE(sameValue(fromFold, fromMachine))
                    << folded << ": folded kind " << fromFold.kind << " bits " << fromFold.bits << ", evaluated kind "
                    << fromMachine.kind << " bits " << fromMachine.bits;
            }
        }
    }
    for (const char* op : {"-", "!", "~"}) {
        for (const TypedLiteral& value : values) {
            MathArrayInputs inputs = pairInputs(value.kind, value.bits, kS, 0);
            const std::string folded = std::string(op) + value.text;
            const std::string evaluated = std::string(op) + "'l'";
            EXPECT_TRUE(sameValue(valueAt(inputs, folded.c_str()), valueAt(inputs, evaluated.c_str()))) << folded;
        }
    }
}

TEST(MathMachine, OperatorsAgreeOnConstantMixedAndUniformBlocks)
{
    // Every operator over a block of typed channel samples and constants equals it evaluated one sample at a time.
    MathArrayInputs inputs;
    inputs.addChannel("a", kS, {sBits(-5), 7, 0, sBits(-1)});
    inputs.addChannel("b", kU, {3, 0, 2, 64});
    inputs.addChannel("c", {2.5, -0.0, std::numeric_limits<double>::quiet_NaN(), 1e300});
    const char* scripts[] = {"'a' + 'b' * 'c'", "'a' % 'b'",  "'b' >> 'a'", "'a' & 'c'", "'a' < 'b'",
                             "'b' == 'c'",      "'c' ** 2",   "~'c'",       "-'b'",      "3 - 'c'",
                             "4 / 'c'",         "'a' || 'c'", "'b' ^ 7",    "7u % 'a'",  "'a' <= 'c'"};
    for (const char* script : scripts) {
        MathMachineProgram program;
        inputs.compile(quor::String(script), program);
        MathValueBlock block;
        program.evaluateBlock(inputs, 0, 4, block);
        for (int64_t i = 0; i < 4; ++i) {
            MathValueBlock one;
            program.evaluateBlock(inputs, i, 1, one);
            EXPECT_TRUE(sameValue(block.scalar(size_t(i)), one.scalar(0))) << script << " at " << i;
        }
    }
}

// Channel "m" gives a block whose samples have different types; "n" the same values as one type per channel.
class MixedInputs : public MathArrayInputs {
public:
    void readChannel(uint64_t handle, int64_t first, size_t count, MathValueBlock& out) override
    {
        if (handle != 0)
            return MathArrayInputs::readChannel(handle - 1, first, count, out);
        out.setMixed(count);
        for (size_t i = 0; i < count; ++i) {
            const kernel::Scalar& value = kMixed[size_t(first) + i];
            out.tags[i] = value.kind;
            out.values[i] = value.bits;
        }
    }
    bool resolveChannel(std::string_view name, int32_t layer, uint64_t& handle, std::string& unit) override
    {
        if (name == "m") {
            handle = 0;
            return true;
        }
        const bool found = MathArrayInputs::resolveChannel(name, layer, handle, unit);
        ++handle;
        return found;
    }

    static constexpr kernel::Scalar kMixed[4] = {
        {kS, uint64_t(-9)}, {kU, 5}, {kR, 0x4004000000000000ull /* 2.5 */}, {kR, 0x7FF8000000000000ull /* NaN */}};
};

TEST(MathMachine, BlocksOfMixedTypesMatchTheScalarOperators)
{
    MixedInputs inputs;
    inputs.addChannel("r", kS, {3, sBits(-2), 64, 0});
    inputs.setSampleCount(4);
    const char* operators[] = {"+", "-",  "*",  "/",  "<<", ">>", "%", "**", "&", "|",
                               "^", "&&", "||", "==", "!=", ">",  "<", ">=", "<="};
    for (size_t o = 0; o < std::size(operators); ++o) {
        const char* op = operators[o];
        for (const bool mixedLeft : {true, false}) {
            const std::string script =
                mixedLeft ? std::string("'m' ") + op + " 'r'" : std::string("'r' ") + op + " 'm'";
            MathMachineProgram program;
            inputs.compile(quor::String(script.c_str()), program);
            MathValueBlock block;
            program.evaluateBlock(inputs, 0, 4, block);
            for (size_t i = 0; i < 4; ++i) {
                kernel::Scalar left = MixedInputs::kMixed[i];
                kernel::Scalar right{kS, std::vector<uint64_t>{3, sBits(-2), 64, 0}[i]};
                if (!mixedLeft)
                    std::swap(left, right);
                kernel::applyBinary(mathOpFromCode(code(MathOp::Add) + int32_t(o)), left, right);
                EXPECT_TRUE(sameValue(block.scalar(i), left)) << script << " at " << i;
            }
        }
    }
    for (const char* script : {"-'m'", "!'m'", "~'m'", "'m' * 2", "4 - 'm'", "x = 'm'; x += 1; x"}) {
        MathMachineProgram program;
        inputs.compile(quor::String(script), program);
        MathValueBlock block;
        program.evaluateBlock(inputs, 0, 4, block);
        for (int64_t i = 0; i < 4; ++i) {
            MathValueBlock one;
            program.evaluateBlock(inputs, i, 1, one);
            EXPECT_TRUE(sameValue(block.scalar(size_t(i)), one.scalar(0))) << script << " at " << i;
        }
    }
}

// ---- blocks, lengths and bad input ----

TEST(MathMachine, EvaluatesLongRangesAcrossBlockBoundaries)
{
    std::vector<double> a(1000);
    std::vector<double> b(1000);
    for (size_t i = 0; i < a.size(); ++i) {
        a[i] = double(i) * 0.5 - 100.0;
        b[i] = 3.0 - double(i % 7);
    }
    MathArrayInputs inputs;
    inputs.addChannel("a", a);
    inputs.addChannel("b", b);
    MathMachineProgram program;
    inputs.compile("'a' * 'b' + 1", program);
    for (const auto& [first, count] :
         std::vector<std::pair<int64_t, size_t>>{{0, 1000}, {63, 130}, {999, 1}, {64, 64}}) {
        std::vector<double> out(count);
        ASSERT_EQ(program.evaluate(inputs, first, count, out.data()), count);
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(out[i], a[size_t(first) + i] * b[size_t(first) + i] + 1) << first << "+" << i;
    }
}

TEST(MathMachine, BadInputGivesFixedValuesNeverAReadOutOfRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    MathArrayInputs inputs;
    inputs.addChannel("a", {1.0, nan, inf, -inf, 4.0});
    inputs.addChannel("short", {10.0, 20.0});
    inputs.addChannel("empty", std::vector<double>{});

    const std::vector<double> sum = evaluateAll(inputs, "'a' + 'short'");
    EXPECT_EQ(sum[0], 11.0);
    EXPECT_TRUE(std::isnan(sum[1]));
    EXPECT_EQ(sum[2], inf); // a shorter input reads its last value past its end
    EXPECT_EQ(sum[3], -inf);
    EXPECT_EQ(sum[4], 24.0);
    for (double value : evaluateAll(inputs, "'a' * 'empty'"))
        EXPECT_TRUE(std::isnan(value)); // an empty input reads NaN
    const std::vector<double> infs = evaluateAll(inputs, "'a' - 'a'");
    EXPECT_EQ(infs[0], 0.0);
    EXPECT_TRUE(std::isnan(infs[2]));
    EXPECT_EQ(evaluateAll(inputs, "'a' > 2")[1], 0.0); // NaN compares false
    EXPECT_EQ(evaluateAll(inputs, "'a' != 'a'")[1], 1.0);

    MathMachineProgram program;
    inputs.compile("'a' / 0", program);
    std::vector<double> out(8, -1.0);
    // A block of 0 samples, a range before or past the time base, and a range cut at its end.
    EXPECT_EQ(program.evaluate(inputs, 0, 0, out.data()), 0u);
    EXPECT_EQ(program.evaluate(inputs, -3, 2, out.data()), 0u);
    EXPECT_EQ(program.evaluate(inputs, 5, 4, out.data()), 0u);
    EXPECT_EQ(out[0], -1.0);
    EXPECT_EQ(program.evaluate(inputs, 3, 8, out.data()), 2u);
    EXPECT_EQ(out[0], -inf);
    EXPECT_EQ(out[1], inf);
    EXPECT_EQ(out[2], -1.0);
    EXPECT_EQ(program.evaluate(inputs, 4, SIZE_MAX, out.data()), 1u);
    MathValueBlock block;
    program.evaluateBlock(inputs, 0, 0, block);
    EXPECT_EQ(block.count, 0u);
    EXPECT_THROW(program.evaluateBlock(inputs, 4, 2, block), MathVMException);

    // A time base without samples never reads its inputs.
    MathArrayInputs none;
    none.addChannel("a", std::vector<double>{});
    MathMachineProgram empty;
    none.compile("'a' * 2", empty);
    EXPECT_EQ(empty.evaluate(none, 0, 64, out.data()), 0u);

    // An unlinked program raises instead of running.
    MathMachineProgram unlinked;
    EXPECT_THROW(unlinked.evaluate(inputs, 0, 1, out.data()), MathVMException);
}

} // namespace
} // namespace zel
