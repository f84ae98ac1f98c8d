#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "maths/tests/functions/FunctionTestSupport.h"

namespace zel {

namespace {

using functiontest::evaluateAll;
using functiontest::failureText;
using functiontest::scalarAt;

constexpr double kSampleNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSampleInf = std::numeric_limits<double>::infinity();

// Expected value of a script at sample 0: its type and value, compared exactly (a long double holds every 64-bit
// integer; NaN matches NaN).
struct SampleCase {
    const char* script;
    int32_t kind;
    long double value;
};

void expectCases(MathArrayInputs& inputs, const std::vector<SampleCase>& cases)
{
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.script);
        kernel::Scalar got{};
        ASSERT_NO_THROW(got = scalarAt(inputs, c.script));
        EXPECT_EQ(got.kind, c.kind);
        long double value = kernel::realFromBits(got.bits);
        if (got.kind == kernel::kSigned)
            value = static_cast<long double>(static_cast<int64_t>(got.bits));
        else if (got.kind == kernel::kUnsigned)
            value = static_cast<long double>(got.bits);
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(value)) << value;
        else
            EXPECT_EQ(value, c.value);
    }
}

MathArrayInputs sampleInputs()
{
    MathArrayInputs inputs;
    inputs.addChannel("x", std::vector<double>{-2.5, 4.0});
    inputs.addChannel("nan", std::vector<double>{kSampleNaN, kSampleNaN});
    inputs.addChannel("inf", std::vector<double>{kSampleInf, kSampleInf});
    inputs.addChannel("neg", kernel::kSigned, {uint64_t(int64_t(-7)), 3});
    inputs.addChannel("big", kernel::kUnsigned, {0xFFFFFFFFFFFFFFFFu, 1});
    inputs.addChannel("W1", kernel::kUnsigned, {0x3412, 0x3412});
    inputs.addChannel("W2", kernel::kUnsigned, {0x7856, 0x7856});
    inputs.addChannel("log_eswap", kernel::kUnsigned, {0, 1});
    return inputs;
}

} // namespace

TEST(MathSampleFunctions, ArithmeticAndConversions)
{
    MathArrayInputs inputs = sampleInputs();
    const int32_t R = kernel::kReal;
    const int32_t S = kernel::kSigned;
    const int32_t U = kernel::kUnsigned;
    expectCases(inputs, {
                            {"abs('x')", R, 2.5},
                            {"abs('neg')", S, 7},
                            {"abs('big')", U, 18446744073709551615.0L},
                            {"abs(int(-9223372036854775808.0))", S, -9223372036854775808.0L},
                            {"sqr('x')", R, 6.25},
                            {"sqrt(-1)", R, kSampleNaN},
                            {"exp(0)", R, 1},
                            {"ln(0)", R, -kSampleInf},
                            {"log(1000)", R, 3},
                            {"log10(0.01)", R, -2},
                            {"sin(0) + cos(0) + tan(0)", R, 1},
                            {"asin(2)", R, kSampleNaN},
                            {"acos(1)", R, 0},
                            {"atan('inf')", R, std::atan(kSampleInf)},
                            {"pow(2, 10)", R, 1024},
                            {"int('x')", S, -2},
                            {"int('nan')", S, -9223372036854775808.0L},
                            {"uint(-1)", U, 18446744073709551615.0L},
                            {"real('neg')", R, -7},
                            {"frac('x')", R, -0.5},
                            {"frac('inf')", R, 0},
                            {"ceil('x')", R, -2},
                            {"floor('x')", R, -3},
                            {"floor('neg')", R, -7},
                            {"sgn('x')", S, -1},
                            {"sgn('nan')", S, 0},
                            {"sgn(-0.0)", S, 0},
                            {"sgn('big')", S, 1},
                            {"rational1('x', 2, 1, 0, 2)", R, -2},
                            {"rational1(1, 1, 0, 0, 0)", R, kSampleInf},
                            {"is_valid('nan')", S, 0},
                            {"is_valid('inf')", S, 1},
                            {"is_valid('neg')", S, 1},
                        });
}

TEST(MathSampleFunctions, ChoiceAndExtremes)
{
    MathArrayInputs inputs = sampleInputs();
    const int32_t R = kernel::kReal;
    const int32_t S = kernel::kSigned;
    const int32_t U = kernel::kUnsigned;
    expectCases(inputs, {
                            {"min(3, 1, 2)", S, 1},
                            {"max(3, 1, 2)", S, 3},
                            {"min('neg', 2)", S, -7},
                            {"min('neg', 2.5)", R, -7},
                            {"max('neg', 1u)", U, 18446744073709551609.0L}, // -7 as unsigned is the larger
                            {"min('nan', 1)", R, 1},                        // NaN < 1 is false: b
                            {"min(1, 'nan')", R, kSampleNaN},               // 1 < NaN is false: b
                            {"if(0.5, 1, 2)", S, 1},                        // 0.5 is true
                            {"if('nan', 1, 2)", S, 1},                      // NaN is true
                            {"if(0, 1, 2.5)", R, 2.5},
                            {"if(1, 'neg', 'big')", U, 18446744073709551609.0L},
                        });
    // Per-sample choice over a block.
    EXPECT_EQ(evaluateAll(inputs, "if('x' > 0, 'x', -'x')"), (std::vector<double>{2.5, 4.0}));
    EXPECT_EQ(evaluateAll(inputs, "if('x' > 0, 1, 'x')"), (std::vector<double>{-2.5, 1.0}));
    EXPECT_EQ(evaluateAll(inputs, "if('x' - 4, 'x', 0)"), (std::vector<double>{-2.5, 0.0}));
    EXPECT_EQ(evaluateAll(inputs, "if('neg' > 0, 'neg', 'big')"), (std::vector<double>{18446744073709551615.0, 3.0}));
}

TEST(MathSampleFunctions, BusDecoding)
{
    MathArrayInputs inputs = sampleInputs();
    // The generated decode of a bus signal: start bit 8, 16 bits, scaled by 0.1 and offset by -40. Sample 1 reads
    // the words byte-swapped.
    const char* script = "#!CANSPEC:256,8|16@1+ (0.1,-40)\n"
                         "can_decode_le(8, 16, 'W1', 'W2', 0, 0, 'log_eswap') * 0.10000000 + -40.00000000";
    const std::vector<double> values = evaluateAll(inputs, script);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_DOUBLE_EQ(values[0], 0x5634 * 0.1 - 40.0);
    EXPECT_DOUBLE_EQ(values[1], 0x7812 * 0.1 - 40.0);

    const int32_t R = kernel::kReal;
    const int32_t S = kernel::kSigned;
    const int32_t U = kernel::kUnsigned;
    expectCases(inputs, {
                            {"can_decode_le(8, 16, 'W1', 'W2', 0, 0, 0)", U, 0x5634},
                            // Motorola, start bit 12, 10 bits: across bytes 1 and 2.
                            {"can_decode_be(12, 10, 5632, 104, 0, 0, 0)", U, 0b1011001101},
                            {"can_decode_le(0, 0, 'W1', 0, 0, 0, 0)", U, 0},
                            {"can_decode_le('nan', 8, 'W1', 0, 0, 0, 0)", U, 0},
                            {"can_decode_le(0, 8, 'inf', 'nan', 0, 0, 0)", U, 0},
                            {"complement(255, 8)", S, -1},
                            {"complement(can_decode_le(8, 16, 'W1', 'W2', 0, 0, 0), 16)", S, 0x5634},
                            {"complement(65535, 0)", S, 0},
                            {"reinterpret_float32(1069547520)", R, 1.5},
                            {"reinterpret_float64(4609434218613702656)", R, 1.5},
                        });
}

namespace {

// Array inputs whose raw reads answer the channel's value times 10, and that know one lookup-table function.
class TableInputs : public MathArrayInputs {
public:
    explicit TableInputs(quor::RCPtr<MathLookupTable> table)
        : m_table(new MathFunction(quor::String("map"), std::move(table), quor::String("User Lookup Table")))
    {
        // No handler of its own: user tables call the one the machine registers for tables.
    }

    void readRawChannel(uint64_t handle, int64_t first, size_t count, MathValueBlock& out) override
    {
        readChannel(handle, first, count, out);
        out.convertTo(kernel::kReal);
        out.expand();
        for (size_t i = 0; i < count; ++i)
            out.reals()[i] *= 10.0;
    }

    Function resolveFunction(std::string_view name, int32_t count) override
    {
        if (name == "map" && count == m_table->argumentCount)
            return Function{reinterpret_cast<uint64_t>(m_table.get()), true, true};
        return MathArrayInputs::resolveFunction(name, count);
    }

private:
    quor::RCPtr<MathFunction> m_table;
};

quor::RCPtr<MathLookupTable> tableOf(std::vector<std::vector<double>> axes, std::vector<double> values)
{
    quor::RCPtr<MathLookupTable> table(new MathLookupTable());
    for (auto& breakpoints : axes) {
        MathLookupTable::Axis axis;
        axis.breakpoints = std::move(breakpoints);
        MathLookupTable::updateAxis(axis);
        table->axes.push_back(std::move(axis));
    }
    table->values = std::move(values);
    table->update();
    return table;
}

} // namespace

TEST(MathSampleFunctions, RawReadsAndLookupTables)
{
    {
        TableInputs inputs(tableOf({{0.0, 10.0}}, {0.0, 100.0}));
        inputs.addChannel("x", std::vector<double>{2.0, 20.0, -5.0, kSampleNaN});
        const std::vector<double> raw = evaluateAll(inputs, "raw('x') + 1");
        ASSERT_EQ(raw.size(), 4u);
        EXPECT_EQ(raw[0], 21.0);
        EXPECT_EQ(raw[1], 201.0);
        EXPECT_EQ(raw[2], -49.0);
        EXPECT_TRUE(std::isnan(raw[3]));
        EXPECT_EQ(failureText(inputs, "raw('x' + 1)"), "raw() can only be called on channel reference");

        // Interpolated inside, clamped outside, NaN for NaN.
        const std::vector<double> mapped = evaluateAll(inputs, "map('x')");
        EXPECT_EQ(mapped[0], 20.0);
        EXPECT_EQ(mapped[1], 100.0);
        EXPECT_EQ(mapped[2], 0.0);
        EXPECT_TRUE(std::isnan(mapped[3]));
    }
    {
        // One breakpoint: constant along the axis.
        TableInputs inputs(tableOf({{3.0}}, {7.5}));
        inputs.addChannel("x", std::vector<double>{-100.0, 3.0, 1e300});
        EXPECT_EQ(evaluateAll(inputs, "map('x')"), (std::vector<double>{7.5, 7.5, 7.5}));
    }
    {
        // Breakpoints out of order: a value, never a read outside the table.
        TableInputs inputs(tableOf({{10.0, 0.0, 5.0}, {1.0, 0.0}}, {1, 2, 3, 4, 5, 6}));
        inputs.addChannel("x", std::vector<double>{-1.0, 2.0, 7.0, 20.0, kSampleInf});
        const std::vector<double> mapped = evaluateAll(inputs, "map('x', 'x' / 10)");
        ASSERT_EQ(mapped.size(), 5u);
        for (double v : mapped)
            EXPECT_TRUE(std::isnan(v) || (v >= 1.0 && v <= 6.0)) << v;
    }
    {
        // No axes: the single value, or NaN without one.
        TableInputs single(tableOf({}, {4.0}));
        single.addChannel("x", std::vector<double>{1.0});
        EXPECT_EQ(evaluateAll(single, "map()"), std::vector<double>{4.0});
        TableInputs empty(tableOf({}, {}));
        empty.addChannel("x", std::vector<double>{1.0});
        EXPECT_TRUE(std::isnan(evaluateAll(empty, "map()").at(0)));
    }
}

} // namespace zel
