#include "maths/functions/FilterKernels.h"

#include <cmath>
#include <limits>

namespace zel {

namespace {

constexpr double kFilterPi = 3.141592653589793;
constexpr double kFilterTwoPi = 6.283185307179586;

} // namespace

void sincLowPass(double* taps, size_t n, double fc)
{
    const double middle = (double(n) - 1.0) * 0.5;
    for (size_t i = 0; i < n; ++i) {
        const double d = double(i) - middle;
        taps[i] = d != 0.0 ? std::sin(kFilterTwoPi * fc * d) / (kFilterPi * d) : 2.0 * fc;
    }
}

void hannWindow(double* w, size_t n)
{
    if (n == 1) {
        w[0] = 1.0;
        return;
    }
    for (size_t i = 0; i < n; ++i)
        w[i] = (1.0 - std::cos(kFilterTwoPi * double(i) / double(n - 1))) * 0.5;
}

void blackmanWindow(double* w, size_t n)
{
    // One tap would divide by zero below; its window is the identity.
    if (n == 1) {
        w[0] = 1.0;
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        const double x = double(i) / double(n - 1);
        w[i] = 0.42 - 0.5 * std::cos(kFilterTwoPi * x) + 0.08 * std::cos(2.0 * kFilterTwoPi * x);
    }
}

void normaliseKernel(double* taps, size_t n)
{
    if (n == 0)
        return;
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += taps[i];
    const double scale = 1.0 / sum;
    for (size_t i = 0; i < n; ++i)
        taps[i] *= scale;
}

void windowedLowPass(double* taps, size_t n, void (*window)(double*, size_t), double fc)
{
    std::vector<double> w(n);
    sincLowPass(taps, n, fc);
    window(w.data(), n);
    for (size_t i = 0; i < n; ++i)
        taps[i] *= w[i];
    normaliseKernel(taps, n);
}

double invertSpectrum(double* taps, size_t n)
{
    if (n == 0)
        return 0.0;
    for (size_t i = 0; i < n; ++i)
        taps[i] = -taps[i];
    taps[n / 2] += 1.0;
    return taps[n / 2];
}

double highPass(double* taps, size_t n, double fc)
{
    windowedLowPass(taps, n, &blackmanWindow, fc);
    return invertSpectrum(taps, n);
}

void bandStop(double* taps, size_t n, double fLow, double fHigh)
{
    std::vector<double> high(n);
    windowedLowPass(taps, n, &blackmanWindow, fLow);
    highPass(high.data(), n, fHigh);
    for (size_t i = 0; i < n; ++i)
        taps[i] += high[i];
    normaliseKernel(taps, n);
}

void movingAverageKernel(FilterKernel& kernel, size_t n)
{
    kernel.cutoff1 = kernel.cutoff2 = 0.0;
    kernel.coefficients.assign(n, n ? 1.0 / double(n) : 0.0);
}

void gaussianKernel(FilterKernel& kernel, size_t n)
{
    kernel.cutoff1 = kernel.cutoff2 = 0.0;
    kernel.coefficients.assign(n, 0.0);
    const long half = long(n / 2);
    double sigma = double(half) / 3.0;
    if (sigma <= 0.0)
        sigma = std::numeric_limits<double>::epsilon();
    for (size_t k = 0; k < n; ++k) {
        const double d = double(long(k) - half) / sigma;
        kernel.coefficients[k] = std::exp(-0.5 * d * d);
    }
    normaliseKernel(kernel.coefficients.data(), n);
}

void lowPassKernel(FilterKernel& kernel, double fc, size_t n)
{
    kernel.cutoff1 = kernel.cutoff2 = fc;
    kernel.coefficients.assign(n, 0.0);
    windowedLowPass(kernel.coefficients.data(), n, &blackmanWindow, fc);
}

void highPassKernel(FilterKernel& kernel, double fc, size_t n)
{
    kernel.cutoff1 = kernel.cutoff2 = fc;
    kernel.coefficients.assign(n, 0.0);
    highPass(kernel.coefficients.data(), n, fc);
}

void bandStopKernel(FilterKernel& kernel, double f1, double f2, size_t n)
{
    kernel.cutoff1 = f1;
    kernel.cutoff2 = f2;
    kernel.coefficients.assign(n, 0.0);
    bandStop(kernel.coefficients.data(), n, f1, f2);
}

void bandPassKernel(FilterKernel& kernel, double f1, double f2, size_t n)
{
    bandStopKernel(kernel, f1, f2, n);
    if (n == 0)
        return;
    for (double& c : kernel.coefficients)
        c = -c;
    kernel.coefficients[(n - 1) / 2] += 1.0;
}

} // namespace zel
