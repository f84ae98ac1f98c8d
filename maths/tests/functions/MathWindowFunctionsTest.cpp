#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "maths/tests/functions/FunctionTestSupport.h"

namespace zel {

namespace {

using functiontest::evaluateAll;
using functiontest::evaluateRange;
using functiontest::failureText;

constexpr double kWindowNaN = std::numeric_limits<double>::quiet_NaN();

MathLinkOptions fixedRate(double hz)
{
    MathLinkOptions options;
    options.sampleRate = hz;
    return options;
}

} // namespace

TEST(MathWindowFunctions, FiltersConvolveWithRepeatedEnds)
{
    MathArrayInputs inputs;
    inputs.addChannel("x", std::vector<double>{0, 3, 6, 9, 12});
    EXPECT_EQ(evaluateAll(inputs, "filter_avg('x', 3)", fixedRate(100)), (std::vector<double>{1, 3, 6, 9, 11}));
    // An even tap count looks one sample further back than ahead: (x(i-2) + x(i-1) + x(i) + x(i+1)) / 4.
    EXPECT_EQ(evaluateAll(inputs, "filter_avg('x', 4)", fixedRate(100)),
              (std::vector<double>{0.75, 2.25, 4.5, 7.5, 9.75}));

    // Every design keeps a constant signal (gain 1) or removes it (gain 0).
    MathArrayInputs constant;
    constant.addChannel("c", std::vector<double>(40, 5.0));
    struct Gain {
        const char* script;
        double value;
    };
    for (const Gain& g : {Gain{"filter_gauss('c', 7)", 5.0}, Gain{"filter_lp('c', 10, 31)", 5.0},
                          Gain{"filter_bs('c', 10, 20, 31)", 5.0}, Gain{"filter_hp('c', 10, 31)", 0.0},
                          Gain{"filter_bp('c', 10, 20, 31)", 0.0}}) {
        for (double v : evaluateAll(constant, g.script, fixedRate(100)))
            EXPECT_NEAR(v, g.value, 1e-12) << g.script;
    }
}

TEST(MathWindowFunctions, FilterWindowsCrossBlocksAndCarryNaN)
{
    const size_t n = 200;
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = double(i % 17) * 1.5 - double(i / 3);
    x[100] = kWindowNaN;
    MathArrayInputs inputs;
    inputs.addChannel("x", x);
    const std::vector<double> all = evaluateAll(inputs, "filter_avg('x' * 2, 5)", fixedRate(10));
    ASSERT_EQ(all.size(), n);
    for (size_t i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int k = -2; k <= 2; ++k)
            sum += 2.0 * x[size_t(std::clamp<int64_t>(int64_t(i) + k, 0, int64_t(n) - 1))];
        if (i >= 98 && i <= 102)
            EXPECT_TRUE(std::isnan(all[i])) << i;
        else
            EXPECT_NEAR(all[i], sum / 5.0, 1e-12) << i;
    }
    // A block read on its own, and the last samples, see the same windows.
    const std::vector<double> middle = evaluateRange(inputs, "filter_avg('x' * 2, 5)", 62, 4, fixedRate(10));
    const std::vector<double> tail = evaluateRange(inputs, "filter_avg('x' * 2, 5)", 197, 3, fixedRate(10));
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(middle[i], all[62 + i]);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(tail[i], all[197 + i]);
}

TEST(MathWindowFunctions, FilterArgumentsAreChecked)
{
    MathArrayInputs inputs;
    inputs.addChannel("x", std::vector<double>{1, 2, 3});
    struct Refusal {
        const char* script;
        const char* text;
    };
    for (const Refusal& r : {
             Refusal{"filter_avg('x', 0)", "filter_avg: invalid argument 2"},
             Refusal{"filter_avg('x', 2.5)", "filter_avg: invalid argument 2"},
             Refusal{"filter_gauss('x', 1e12)", "filter_gauss: invalid argument 2"},
             Refusal{"filter_avg('x', 0 / 0)", "filter_avg: invalid argument 2"},
             Refusal{"filter_lp('x', 50, 31)", "filter_lp: invalid argument 2"}, // the Nyquist frequency
             Refusal{"filter_hp('x', -1, 31)", "filter_hp: invalid argument 2"},
             Refusal{"filter_bp('x', 20, 10, 31)", "filter_bp: invalid argument 3"},
             Refusal{"filter_bs('x', 10, 10, 31)", "filter_bs: invalid argument 3"},
             Refusal{"filter_avg('x', 'x')", "filter_avg: argument 2 must be a constant"},
             Refusal{"declick('x', 0, 2)", "declick: invalid argument 2"},
             Refusal{"declick('x', 1, 0)", "declick: invalid argument 3"},
         }) {
        EXPECT_EQ(failureText(inputs, r.script, fixedRate(100)), r.text) << r.script;
    }
    EXPECT_EQ(failureText(inputs, "filter_avg('x', 3)"), "filter_avg requires a fixed-rate input; enable resampling");
}

TEST(MathWindowFunctions, DeclickAcrossBlocksKeepsTheType)
{
    const size_t n = 130;
    std::vector<uint64_t> words(n, 10);
    words[64] = 90;              // a one-sample click on a block boundary
    words[127] = words[128] = 0; // a two-sample click
    MathArrayInputs inputs;
    inputs.addChannel("i", kernel::kSigned, words);
    std::vector<double> expected(n, 10.0);
    const std::vector<double> all = evaluateAll(inputs, "declick('i', 5, 2)");
    EXPECT_EQ(all, expected);
    EXPECT_EQ(evaluateRange(inputs, "declick('i', 5, 2)", 64, 1), std::vector<double>{10.0});
    const kernel::Scalar value = functiontest::scalarAt(inputs, "declick('i', 5, 2)", 128);
    EXPECT_EQ(value.kind, kernel::kSigned);
    EXPECT_EQ(value.bits, 10u);
    // With a width of 1 the two-sample click stays.
    const std::vector<double> narrow = evaluateAll(inputs, "declick('i', 5, 1)");
    EXPECT_EQ(narrow[64], 10.0);
    EXPECT_EQ(narrow[127], 0.0);
    // Interpolated values of an integer channel are rounded.
    MathArrayInputs ramp;
    ramp.addChannel("i", kernel::kSigned, {0, 50, 3});
    EXPECT_EQ(evaluateAll(ramp, "declick('i', 5, 1)"), (std::vector<double>{0, 2, 3}));
}

} // namespace zel
