#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "maths/functions/FilterKernels.h"

namespace zel {

namespace {

double kernelSum(const FilterKernel& kernel)
{
    return std::accumulate(kernel.coefficients.begin(), kernel.coefficients.end(), 0.0);
}

} // namespace

TEST(FilterKernels, MovingAverageAndGaussian)
{
    FilterKernel average;
    movingAverageKernel(average, 5);
    ASSERT_EQ(average.coefficients.size(), 5u);
    for (double c : average.coefficients)
        EXPECT_DOUBLE_EQ(c, 0.2);
    movingAverageKernel(average, 0);
    EXPECT_TRUE(average.coefficients.empty());

    FilterKernel gauss;
    gaussianKernel(gauss, 7);
    ASSERT_EQ(gauss.coefficients.size(), 7u);
    const double raw[7] = {std::exp(-4.5), std::exp(-2.0), std::exp(-0.5), 1.0,
                           std::exp(-0.5), std::exp(-2.0), std::exp(-4.5)};
    const double total = std::accumulate(std::begin(raw), std::end(raw), 0.0);
    for (size_t k = 0; k < 7; ++k)
        EXPECT_NEAR(gauss.coefficients[k], raw[k] / total, 1e-15) << k;
    EXPECT_NEAR(kernelSum(gauss), 1.0, 1e-15);

    // One tap: sigma falls back to the epsilon and the tap is 1; an even count is centred half a sample right.
    gaussianKernel(gauss, 1);
    EXPECT_EQ(gauss.coefficients, std::vector<double>{1.0});
    gaussianKernel(gauss, 4);
    EXPECT_DOUBLE_EQ(gauss.coefficients[1], gauss.coefficients[3]);
    EXPECT_GT(gauss.coefficients[2], gauss.coefficients[1]);
}

TEST(FilterKernels, WindowsAndSinc)
{
    double w[5];
    blackmanWindow(w, 5);
    const double expected[5] = {0.0, 0.34, 1.0, 0.34, 0.0};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(w[i], expected[i], 1e-12) << i;
    hannWindow(w, 5);
    EXPECT_NEAR(w[2], 1.0, 1e-15);
    EXPECT_NEAR(w[1], 0.5, 1e-15);
    // A window of one tap must not divide by zero.
    blackmanWindow(w, 1);
    EXPECT_EQ(w[0], 1.0);

    double taps[5];
    sincLowPass(taps, 5, 0.25);
    EXPECT_DOUBLE_EQ(taps[2], 0.5);
    EXPECT_DOUBLE_EQ(taps[0], taps[4]);
    EXPECT_DOUBLE_EQ(taps[1], taps[3]);

    double none = 42.0;
    normaliseKernel(&none, 0);
    EXPECT_EQ(none, 42.0);
}

TEST(FilterKernels, DesignedKernelsKeepTheirGains)
{
    FilterKernel kernel;
    lowPassKernel(kernel, 0.1, 31);
    EXPECT_NEAR(kernelSum(kernel), 1.0, 1e-12);
    EXPECT_EQ(kernel.cutoff1, 0.1);
    EXPECT_EQ(kernel.cutoff2, 0.1);
    highPassKernel(kernel, 0.1, 31);
    EXPECT_NEAR(kernelSum(kernel), 0.0, 1e-12);
    bandStopKernel(kernel, 0.1, 0.3, 31);
    EXPECT_NEAR(kernelSum(kernel), 1.0, 1e-12);
    bandPassKernel(kernel, 0.1, 0.3, 31);
    EXPECT_NEAR(kernelSum(kernel), 0.0, 1e-12);
    EXPECT_EQ(kernel.cutoff1, 0.1);
    EXPECT_EQ(kernel.cutoff2, 0.3);
    EXPECT_EQ(kernel.coefficients.size(), 31u);

    // One tap still gives finite kernels.
    for (auto build :
         {+[](FilterKernel& k) { lowPassKernel(k, 0.2, 1); }, +[](FilterKernel& k) { highPassKernel(k, 0.2, 1); },
          +[](FilterKernel& k) { bandPassKernel(k, 0.1, 0.2, 1); }}) {
        build(kernel);
        ASSERT_EQ(kernel.coefficients.size(), 1u);
        EXPECT_TRUE(std::isfinite(kernel.coefficients[0]));
    }
}

} // namespace zel
