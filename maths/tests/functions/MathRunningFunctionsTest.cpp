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

constexpr double kRunNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int64_t kSecond = 1000000000;

void expectSamples(const std::vector<double>& got, const std::vector<double>& expected, double tolerance = 1e-12)
{
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(got[i])) << "sample " << i << ": " << got[i];
        else
            EXPECT_NEAR(got[i], expected[i], tolerance) << "sample " << i;
    }
}

// Inputs of n samples on a time base with uneven steps: an integrand, a reset flag and laps.
MathArrayInputs longInputs(size_t n)
{
    MathArrayInputs inputs;
    std::vector<double> x(n);
    std::vector<double> reset(n);
    std::vector<int64_t> times(n);
    int64_t t = 0;
    for (size_t i = 0; i < n; ++i) {
        x[i] = std::sin(double(i) * 0.01) * 10.0 + (i % 7 == 3 ? kRunNaN : 0.0);
        reset[i] = i % 3000 == 1500 ? 1.0 : 0.0;
        times[i] = t;
        t += 1000000 + int64_t(i % 5) * 250000;
    }
    inputs.addChannel("x", x);
    inputs.addChannel("reset", reset);
    inputs.setSampleTimes(times);
    inputs.setLapStarts({times[2500], times[7777] - 1, times[12000]});
    return inputs;
}

} // namespace

TEST(MathRunningFunctions, IntegralsFollowTheirRules)
{
    MathArrayInputs inputs;
    inputs.addChannel("x", std::vector<double>{0, 1, 2, 3, 4});
    inputs.addChannel("r", std::vector<double>{0, 0, 0.5, 1, 0});
    inputs.setSamplePeriod(100000000); // 0.1 s

    expectSamples(evaluateAll(inputs, "integrate(1)"), {0, 0.1, 0.2, 0.3, 0.4});
    expectSamples(evaluateAll(inputs, "integrate('x')"), {0, 0.05, 0.2, 0.45, 0.8});
    // A reset of 0.5 does not reset; 1 does, at its own sample.
    expectSamples(evaluateAll(inputs, "integrate('x', 'r')"), {0, 0.05, 0.2, 0, 0.35});
    expectSamples(evaluateAll(inputs, "integrate_add('x')"), {0, 0.1, 0.3, 0.6, 1.0});
    expectSamples(evaluateAll(inputs, "integrate_sum(2)"), {0, 2, 4, 6, 8});

    // A lap start between samples 2 and 3 resets at sample 3.
    inputs.setLapStarts({250000000});
    expectSamples(evaluateAll(inputs, "integrate_lap('x')"), {0, 0.05, 0.2, 0, 0.35});
}

TEST(MathRunningFunctions, IntegralsSkipNaNSteps)
{
    MathArrayInputs inputs;
    inputs.addChannel("x", std::vector<double>{kRunNaN, 1, kRunNaN, 1, 1});
    inputs.setSamplePeriod(kSecond);
    // Every step with a NaN at either end adds nothing; the integral holds instead of turning NaN.
    expectSamples(evaluateAll(inputs, "integrate('x')"), {0, 0, 0, 0, 1});
    expectSamples(evaluateAll(inputs, "integrate_add('x')"), {0, 0, 0, 0, 1});
    expectSamples(evaluateAll(inputs, "integrate_sum('x')"), {0, 1, 1, 2, 3});

    // An input with no samples reads NaN throughout: the integral stays 0.
    MathArrayInputs empty;
    empty.addChannel("x", std::vector<double>{});
    empty.setSampleCount(3);
    expectSamples(evaluateAll(empty, "integrate('x') + integrate_sum('x')"), {0, 0, 0});
}

TEST(MathRunningFunctions, IntegralsThrowOnTimesThatDoNotIncrease)
{
    MathArrayInputs inputs;
    inputs.addChannel("x", std::vector<double>{1, 1, 1, 1});
    inputs.setSampleTimes({0, kSecond, kSecond, 2 * kSecond});
    for (const char* script :
         {"integrate('x')", "integrate('x', 0)", "integrate_lap('x')", "integrate_add('x')", "integrate_sum('x')"}) {
        EXPECT_EQ(failureText(inputs, script), "Integration time ordering error.") << script;
    }
    // Going backwards is refused the same way, also when the block read starts after the bad step.
    inputs.setSampleTimes({0, 2 * kSecond, kSecond, 3 * kSecond});
    MathMachineProgram program;
    functiontest::bindBuiltins();
    inputs.compile(quor::String("integrate('x')"), program);
    double out[1];
    EXPECT_THROW(program.evaluate(inputs, 3, 1, out), MathVMException);
}

TEST(MathRunningFunctions, IntegralsReadInAnyOrderGiveTheSameValues)
{
    const size_t n = 20000;
    MathArrayInputs inputs = longInputs(n);
    for (const char* script : {"integrate('x')", "integrate('x', 'reset')", "integrate_lap('x')", "integrate_add('x')",
                               "integrate_sum('x')"}) {
        SCOPED_TRACE(script);
        const std::vector<double> forward = evaluateAll(inputs, script);

        // One program read from sample 10,000 first, then from far back, then from the start.
        functiontest::bindBuiltins();
        MathMachineProgram program;
        inputs.compile(quor::String(script), program);
        std::vector<double> out(n);
        for (int64_t first : {10000, 10064, 15000, 3000, 0, 19990, 9999}) {
            const size_t count = std::min<size_t>(100, n - size_t(first));
            ASSERT_EQ(program.evaluate(inputs, first, count, out.data() + first), count);
            for (size_t i = 0; i < count; ++i)
                ASSERT_EQ(out[size_t(first) + i], forward[size_t(first) + i]) << first + int64_t(i);
        }
        // Forgetting the state changes nothing either.
        program.clearState();
        ASSERT_EQ(program.evaluate(inputs, 12345, 64, out.data()), 64u);
        for (size_t i = 0; i < 64; ++i)
            ASSERT_EQ(out[i], forward[12345 + i]);
    }
}

TEST(MathRunningFunctions, DifferencesAndPreviousValues)
{
    MathArrayInputs inputs;
    const size_t n = 150;
    std::vector<double> x(n);
    std::vector<int64_t> times(n);
    for (size_t i = 0; i < n; ++i) {
        x[i] = double(i * i);
        times[i] = int64_t(i) * kSecond / 2;
    }
    x[70] = kRunNaN;
    times[100] = times[99]; // a repeated time
    inputs.addChannel("x", x);
    inputs.setSampleTimes(times);

    std::vector<double> prev(n), delta(n), absDelta(n), derivative(n);
    for (size_t i = 0; i < n; ++i) {
        const double before = i ? x[i - 1] : x[0];
        prev[i] = before;
        delta[i] = i ? x[i] - before : 0.0;
        absDelta[i] = std::fabs(delta[i]);
        const double seconds = i ? double(times[i] - times[i - 1]) / double(kSecond) : 0.0;
        derivative[i] = i ? (seconds > 0 ? delta[i] / seconds : kRunNaN) : 0.0;
    }
    for (const auto& [script, expected] :
         std::vector<std::pair<const char*, std::vector<double>>>{{"prev('x')", prev},
                                                                  {"delta('x')", delta},
                                                                  {"abs_delta(-'x')", absDelta},
                                                                  {"derivative('x')", derivative}}) {
        SCOPED_TRACE(script);
        expectSamples(evaluateAll(inputs, script), expected);
        // A block read on its own evaluates the sample before it.
        const std::vector<double> middle = evaluateRange(inputs, script, 64, 10);
        expectSamples(middle, std::vector<double>(expected.begin() + 64, expected.begin() + 74));
    }

    // prev keeps its argument's type.
    MathArrayInputs typed;
    typed.addChannel("i", kernel::kSigned, {5, 6, 7});
    const kernel::Scalar previous = functiontest::scalarAt(typed, "prev('i')", 2);
    EXPECT_EQ(previous.kind, kernel::kSigned);
    EXPECT_EQ(previous.bits, 6u);
}

TEST(MathRunningFunctions, DerivativeOverAWindow)
{
    MathArrayInputs inputs;
    inputs.addChannel("x", std::vector<double>{0, 1, 4, 9, 16, 25, 36});
    inputs.setSamplePeriod(kSecond / 2);
    // Window 1 s: two samples back where there are two, else as far back as there is.
    expectSamples(evaluateAll(inputs, "derivative('x', 1)"), {0, 2, 4, 8, 12, 16, 20});
    // A window shorter than a step still uses the sample before.
    expectSamples(evaluateAll(inputs, "derivative('x', 0.1)"), {0, 2, 6, 10, 14, 18, 22});
    expectSamples(evaluateRange(inputs, "derivative('x', 1)", 5, 2), {16, 20});
    EXPECT_EQ(failureText(inputs, "derivative('x', 0)"), "derivative: invalid argument 2");
    EXPECT_EQ(failureText(inputs, "derivative('x', 'x')"), "derivative: argument 2 must be a constant");
}

TEST(MathRunningFunctions, GpsSteps)
{
    const double metresPerRadian = 6371000.0;
    MathArrayInputs inputs;
    inputs.addChannel("lon", std::vector<double>{0, 0, 0, kRunNaN, 0, 0});
    inputs.addChannel("lat", std::vector<double>{0, 1e-6, 2e-6, 3e-6, 4e-6, 1e-3});
    const std::vector<double> steps = evaluateAll(inputs, "gps_haversine_delta('lon', 'lat', 100)");
    // 0 at sample 0, at a NaN position and just after it, and for a step over the limit.
    expectSamples(steps, {0, 1e-6 * metresPerRadian, 1e-6 * metresPerRadian, 0, 0, 0}, 1e-6);
    // Read on its own, a block evaluates the position before it.
    expectSamples(evaluateRange(inputs, "gps_haversine_delta('lon', 'lat', 100)", 2, 1), {1e-6 * metresPerRadian},
                  1e-6);
}

TEST(MathRunningFunctions, EmptyTimeBase)
{
    MathArrayInputs inputs;
    inputs.addChannel("x", std::vector<double>{});
    inputs.setSampleCount(0);
    for (const char* script : {"integrate('x')", "delta('x')", "derivative('x', 1)", "prev('x')"})
        EXPECT_TRUE(evaluateAll(inputs, script).empty()) << script;
}

} // namespace zel
