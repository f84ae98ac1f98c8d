// Handlers of the maths filters and of declick: each output sample is computed from a window of argument samples
// around it. Samples before the first and after the last repeat the end values.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "maths/functions/FilterKernels.h"
#include "maths/functions/MathFunctionHandlers.h"
#include "maths/functions/SignalKernels.h"

namespace zel {

namespace {

// Largest tap count of a filter and largest declick width: bounds the work and memory of one block.
constexpr double kLargestWindow = 65536.0;

// Argument k for samples [first, last] into out, in runs of at most one block.
void readWindowReals(MathCall& call, int32_t k, int64_t first, int64_t last, std::vector<double>& out)
{
    out.resize(size_t(last - first + 1));
    MathValueBlock block;
    for (int64_t start = first; start <= last;) {
        const size_t n = size_t(std::min<int64_t>(int64_t(kMathBlockSize), last - start + 1));
        call.evaluateArgument(k, start, n, block);
        block.toReals(out.data() + (start - first));
        start += int64_t(n);
    }
}

// A whole number from 1 to the largest window, from constant argument k.
size_t windowArgument(MathLink& link, int32_t k)
{
    const double value = link.constantReal(k);
    if (!(value >= 1.0) || value > kLargestWindow || value != std::floor(value))
        link.failArgument(k);
    return size_t(value);
}

// A cut-off in Hz of constant argument k as a fraction of the output rate, inside (0, 0.5).
double cutoffArgument(MathLink& link, int32_t k)
{
    const double fraction = link.constantReal(k) / link.sampleRate();
    if (!(fraction > 0.0 && fraction < 0.5))
        link.failArgument(k);
    return fraction;
}

struct FilterState : MathCallState {
    FilterKernel kernel;
    std::vector<double> window;
};

enum class FilterType { kAverage, kGaussian, kLowPass, kHighPass, kBandPass, kBandStop };

template <FilterType kType> void filterLink(MathLink& link)
{
    auto state = std::make_unique<FilterState>();
    switch (kType) {
    case FilterType::kAverage:
        movingAverageKernel(state->kernel, windowArgument(link, 1));
        break;
    case FilterType::kGaussian:
        gaussianKernel(state->kernel, windowArgument(link, 1));
        break;
    case FilterType::kLowPass:
        lowPassKernel(state->kernel, cutoffArgument(link, 1), windowArgument(link, 2));
        break;
    case FilterType::kHighPass:
        highPassKernel(state->kernel, cutoffArgument(link, 1), windowArgument(link, 2));
        break;
    case FilterType::kBandPass:
    case FilterType::kBandStop: {
        const double low = cutoffArgument(link, 1);
        const double high = cutoffArgument(link, 2);
        if (!(low < high))
            link.failArgument(2);
        if (kType == FilterType::kBandPass)
            bandPassKernel(state->kernel, low, high, windowArgument(link, 3));
        else
            bandStopKernel(state->kernel, low, high, windowArgument(link, 3));
        break;
    }
    }
    link.setState(std::move(state));
}

// y(i) = sum over k of h[k] x(i + k - N/2), with sample numbers clamped to the time base.
void filterHandler(MathCall& call)
{
    auto& state = call.state<FilterState>();
    const std::vector<double>& h = state.kernel.coefficients;
    const int64_t taps = int64_t(h.size());
    const int64_t half = taps / 2;
    const int64_t first = call.first();
    const int64_t count = int64_t(call.count());
    const int64_t last = call.sampleCount() - 1;
    const int64_t low = std::max<int64_t>(first - half, 0);
    const int64_t high = std::min<int64_t>(first + count - 1 + (taps - 1 - half), last);
    readWindowReals(call, 0, low, high, state.window);
    MathValueBlock& result = call.result();
    result.setUniform(kernel::kReal, call.count());
    double* out = result.reals();
    for (int64_t i = 0; i < count; ++i) {
        double sum = 0.0;
        for (int64_t k = 0; k < taps; ++k) {
            const int64_t sample = std::clamp<int64_t>(first + i + k - half, low, high);
            sum += h[size_t(k)] * state.window[size_t(sample - low)];
        }
        out[i] = sum;
    }
}

struct DeclickState : MathCallState {
    double threshold = 0.0;
    size_t width = 1;
    std::vector<double> window;
    std::vector<double> cleaned;
};

void declickLink(MathLink& link)
{
    auto state = std::make_unique<DeclickState>();
    state->threshold = link.constantReal(1);
    if (!(state->threshold > 0.0))
        link.failArgument(1);
    state->width = windowArgument(link, 2);
    link.setState(std::move(state));
}

// declick(x, threshold, max_width): x with its clicks interpolated, in x's own types (integers rounded).
void declickHandler(MathCall& call)
{
    auto& state = call.state<DeclickState>();
    const int64_t width = int64_t(state.width);
    const int64_t first = call.first();
    const int64_t count = int64_t(call.count());
    const int64_t low = std::max<int64_t>(first - width, 0);
    const int64_t high = std::min<int64_t>(first + count - 1 + width, call.sampleCount() - 1);
    readWindowReals(call, 0, low, high, state.window);
    const size_t n = state.window.size();
    state.cleaned.resize(n);
    std::unique_ptr<bool[]> replaced(new bool[n]);
    signal::declick(state.window.data(), n, state.threshold, state.width, state.cleaned.data(), replaced.get());

    MathValueBlock& result = call.result();
    call.evaluateArgument(0, first, size_t(count), result);
    bool any = false;
    for (int64_t i = 0; i < count && !any; ++i)
        any = replaced[size_t(first + i - low)];
    if (!any)
        return;
    result.expand();
    for (int64_t i = 0; i < count; ++i) {
        const size_t at = size_t(first + i - low);
        if (!replaced[at])
            continue;
        const double value = state.cleaned[at];
        const int32_t kind = result.tag(size_t(i));
        if (kind == kernel::kReal)
            result.values[i] = kernel::bitsFromReal(value);
        else if (kind == kernel::kSigned)
            result.values[i] = uint64_t(kernel::realToSigned(std::nearbyint(value)));
        else
            result.values[i] = kernel::realToUnsigned(std::nearbyint(value));
    }
}

} // namespace

void registerWindowFunctionHandlers()
{
    registerMathFunction("filter_avg", 2, &filterHandler, &filterLink<FilterType::kAverage>);
    registerMathFunction("filter_gauss", 2, &filterHandler, &filterLink<FilterType::kGaussian>);
    registerMathFunction("filter_lp", 3, &filterHandler, &filterLink<FilterType::kLowPass>);
    registerMathFunction("filter_hp", 3, &filterHandler, &filterLink<FilterType::kHighPass>);
    registerMathFunction("filter_bp", 4, &filterHandler, &filterLink<FilterType::kBandPass>);
    registerMathFunction("filter_bs", 4, &filterHandler, &filterLink<FilterType::kBandStop>);
    registerMathFunction("declick", 3, &declickHandler, &declickLink);
}

} // namespace zel
