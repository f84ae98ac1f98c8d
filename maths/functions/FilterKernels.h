// Finite-impulse-response kernels of the maths filter functions: windowed-sinc low-pass, high-pass, band-stop and
// band-pass designs with the Blackman window, a moving average and a Gaussian. Cut-offs are fractions of the sample
// rate (cycles per sample, between 0 and 0.5).
#pragma once

#include <cstddef>
#include <vector>

namespace zel {

// A kernel with the cut-offs it was designed for: 0 and 0 without cut-off, the same value twice for one cut-off.
struct FilterKernel {
    double cutoff1 = 0.0;
    double cutoff2 = 0.0;
    std::vector<double> coefficients;
};

// ---- windowed-sinc steps over caller arrays of n taps ----

// The ideal low-pass response centred on (n - 1) / 2.
void sincLowPass(double* taps, size_t n, double fc);
// Window functions; a window of one tap is 1.
void hannWindow(double* w, size_t n);
void blackmanWindow(double* w, size_t n);
// Scales the taps to a sum of 1; nothing for n = 0.
void normaliseKernel(double* taps, size_t n);
// The sinc low-pass multiplied by the window, normalised.
void windowedLowPass(double* taps, size_t n, void (*window)(double*, size_t), double fc);
// Negates every tap and adds 1 to the tap at n / 2; answers that tap.
double invertSpectrum(double* taps, size_t n);
// The Blackman low-pass spectrally inverted; answers the centre tap.
double highPass(double* taps, size_t n, double fc);
// The low-pass at fLow plus the high-pass at fHigh, normalised.
void bandStop(double* taps, size_t n, double fLow, double fHigh);

// ---- kernel builders: each sets the kernel's cut-offs and n coefficients ----

void movingAverageKernel(FilterKernel& kernel, size_t n);
void gaussianKernel(FilterKernel& kernel, size_t n);
void lowPassKernel(FilterKernel& kernel, double fc, size_t n);
void highPassKernel(FilterKernel& kernel, double fc, size_t n);
void bandStopKernel(FilterKernel& kernel, double f1, double f2, size_t n);
void bandPassKernel(FilterKernel& kernel, double f1, double f2, size_t n);

} // namespace zel
