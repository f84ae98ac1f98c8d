// Handlers of the maths functions that read samples other than their own: previous values, differences,
// derivatives, running integrals and GPS steps. They evaluate their arguments themselves, for the block and for the
// samples before it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "maths/MathProgram.h"
#include "maths/functions/MathFunctionHandlers.h"
#include "maths/functions/SignalKernels.h"

namespace zel {

namespace {

constexpr double kRunningNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kNanosecondsPerSecond = 1e9;

// Argument k for samples [first, first + count) as doubles, in runs of at most one block.
void readArgumentReals(MathCall& call, int32_t k, int64_t first, size_t count, double* out)
{
    MathValueBlock block;
    for (size_t done = 0; done < count;) {
        const size_t n = std::min(kMathBlockSize, count - done);
        call.evaluateArgument(k, first + int64_t(done), n, block);
        block.toReals(out + done);
        done += n;
    }
}

double readArgumentReal(MathCall& call, int32_t k, int64_t sample)
{
    double value = 0.0;
    readArgumentReals(call, k, sample, 1, &value);
    return value;
}

// The arguments' values at the last sample of the previous block, so that a block that follows it needs no
// evaluation of the sample before it.
struct PreviousValuesState : MathCallState {
    int64_t sample = -1;
    double values[3] = {};

    void clear() override { sample = -1; }

    // Argument k at sample - 1 of a block starting at first > 0.
    double before(MathCall& call, int32_t k, int64_t first)
    {
        if (sample == first - 1)
            return values[k];
        return readArgumentReal(call, k, first - 1);
    }
};

void previousValuesLink(MathLink& link)
{
    link.setState(std::make_unique<PreviousValuesState>());
}

void writeReals(MathCall& call, const double* values)
{
    MathValueBlock& result = call.result();
    result.setUniform(kernel::kReal, call.count());
    std::memcpy(result.reals(), values, call.count() * sizeof(double));
}

// prev(x): x one sample earlier, x(0) at sample 0, in x's own types.
void prevHandler(MathCall& call)
{
    const int64_t first = call.first();
    const size_t count = call.count();
    MathValueBlock& result = call.result();
    if (first > 0) {
        call.evaluateArgument(0, first - 1, count, result);
        return;
    }
    call.evaluateArgument(0, 0, count, result);
    if (result.constant)
        return;
    for (size_t i = count - 1; i > 0; --i) {
        result.values[i] = result.values[i - 1];
        result.tags[i] = result.tags[i - 1];
    }
}

// delta, abs_delta and derivative(x): differences to the sample before, 0 at sample 0.
enum class Difference { kDelta, kAbsDelta, kDerivative };

template <Difference kKind> void differenceHandler(MathCall& call)
{
    auto& state = call.state<PreviousValuesState>();
    const int64_t first = call.first();
    const size_t count = call.count();
    double x[kMathBlockSize];
    readArgumentReals(call, 0, first, count, x);
    int64_t times[kMathBlockSize + 1];
    if (kKind == Difference::kDerivative) {
        if (first > 0)
            call.sampleTimes(first - 1, count + 1, times);
        else
            call.sampleTimes(0, count, times + 1);
    }
    double out[kMathBlockSize];
    double previous = first > 0 ? state.before(call, 0, first) : 0.0;
    for (size_t i = 0; i < count; ++i) {
        if (first + int64_t(i) == 0) {
            out[i] = 0.0;
        } else {
            const double d = x[i] - previous;
            if (kKind == Difference::kDelta) {
                out[i] = d;
            } else if (kKind == Difference::kAbsDelta) {
                out[i] = std::fabs(d);
            } else {
                const int64_t dt = times[i + 1] - times[i];
                out[i] = dt > 0 ? d / (double(dt) / kNanosecondsPerSecond) : kRunningNaN;
            }
        }
        previous = x[i];
    }
    state.sample = first + int64_t(count) - 1;
    state.values[0] = x[count - 1];
    writeReals(call, out);
}

// Reads argument k at arbitrary samples through a window of one block, loaded forward from the sample asked for.
struct ArgumentWindow {
    int64_t start = -1;
    size_t size = 0;
    double values[kMathBlockSize];

    double at(MathCall& call, int32_t k, int64_t sample)
    {
        if (start < 0 || sample < start || sample >= start + int64_t(size)) {
            start = sample;
            size = size_t(std::min<int64_t>(int64_t(kMathBlockSize), call.sampleCount() - sample));
            readArgumentReals(call, k, start, size, values);
        }
        return values[sample - start];
    }
};

struct WindowDerivativeState : MathCallState {
    double windowNs = 0.0;
};

void windowDerivativeLink(MathLink& link)
{
    const double window = link.constantReal(1);
    if (!(window > 0.0) || !std::isfinite(window))
        link.failArgument(1);
    auto state = std::make_unique<WindowDerivativeState>();
    state->windowNs = window * kNanosecondsPerSecond;
    link.setState(std::move(state));
}

// derivative(x, w): the slope from the first sample at most w seconds back (at least one sample back).
void windowDerivativeHandler(MathCall& call)
{
    const double windowNs = call.state<WindowDerivativeState>().windowNs;
    const int64_t first = call.first();
    const size_t count = call.count();
    double x[kMathBlockSize];
    readArgumentReals(call, 0, first, count, x);
    int64_t times[kMathBlockSize];
    call.sampleTimes(first, count, times);
    ArgumentWindow window;
    double out[kMathBlockSize];
    int64_t j = -1;
    for (size_t n = 0; n < count; ++n) {
        const int64_t i = first + int64_t(n);
        if (i == 0) {
            out[n] = 0.0;
            continue;
        }
        const double from = double(times[n]) - windowNs;
        if (j < 0) {
            // The first sample with t(j) >= t(i) - w, by bisection over [0, i].
            int64_t low = 0;
            int64_t high = i;
            while (low < high) {
                const int64_t middle = low + (high - low) / 2;
                if (double(call.sampleTime(middle)) >= from)
                    high = middle;
                else
                    low = middle + 1;
            }
            j = low;
        } else {
            while (j < i && double(call.sampleTime(j)) < from)
                ++j;
        }
        const int64_t back = j >= i ? i - 1 : j;
        const int64_t dt = times[n] - call.sampleTime(back);
        const double xj = back >= first ? x[back - first] : window.at(call, 0, back);
        out[n] = dt > 0 ? (x[n] - xj) / (double(dt) / kNanosecondsPerSecond) : kRunningNaN;
    }
    writeReals(call, out);
}

// ---- running integrals ----

enum class Integral { kTrapezoid, kTrapezoidReset, kTrapezoidLap, kRectangle, kSum };

// Integral values kept at every 2^10-th sample, so that a block far into a log catches up from the nearest kept
// point; and the last sample computed with its integral and integrand, so that the next block continues from it.
struct IntegralState : MathCallState {
    static constexpr unsigned kShift = 10;
    static constexpr int64_t kMask = (int64_t(1) << kShift) - 1;

    std::vector<double> points;
    std::vector<uint8_t> known;
    int64_t lastSample = -1;
    double lastIntegral = 0.0;
    double lastValue = 0.0;

    void clear() override
    {
        points.clear();
        known.clear();
        lastSample = -1;
    }

    void offer(int64_t sample, double integral)
    {
        if (sample & kMask)
            return;
        const size_t index = size_t(sample >> kShift);
        if (index >= points.size()) {
            points.resize(index + 1, 0.0);
            known.resize(index + 1, 0);
        }
        points[index] = integral;
        known[index] = 1;
    }

    // The highest kept sample at or before sample, or -1.
    int64_t keptAtOrBefore(int64_t sample) const
    {
        if (points.empty())
            return -1;
        for (size_t index = std::min(size_t(sample >> kShift), points.size() - 1) + 1; index-- > 0;)
            if (known[index])
                return int64_t(index) << kShift;
        return -1;
    }
};

void integralLink(MathLink& link)
{
    link.setState(std::make_unique<IntegralState>());
}

// The running state of an integral between two samples.
struct IntegralWalk {
    double integral = 0.0;
    double value = 0.0; // integrand at the previous sample
    int64_t time = 0;   // time of the previous sample
};

template <Integral kKind>
void integrateRange(MathCall& call, IntegralState& state, IntegralWalk& walk, int64_t first, size_t count, double* out)
{
    double values[kMathBlockSize];
    int64_t times[kMathBlockSize];
    bool resets[kMathBlockSize] = {};
    for (size_t done = 0; done < count;) {
        const size_t n = std::min(kMathBlockSize, count - done);
        const int64_t start = first + int64_t(done);
        readArgumentReals(call, 0, start, n, values);
        call.sampleTimes(start, n, times);
        if (kKind == Integral::kTrapezoidReset) {
            MathValueBlock block;
            call.evaluateArgument(1, start, n, block);
            block.toResetFlags(resets);
        } else if (kKind == Integral::kTrapezoidLap) {
            for (size_t i = 0; i < n; ++i)
                resets[i] = call.startsLap(start + int64_t(i));
        }
        for (size_t i = 0; i < n; ++i) {
            const int64_t sample = start + int64_t(i);
            const double v = values[i];
            if (sample == 0 || resets[i]) {
                walk.integral = 0.0;
            } else {
                if (times[i] <= walk.time)
                    call.fail(quor::String("Integration time ordering error."));
                const double seconds = double(times[i] - walk.time) / kNanosecondsPerSecond;
                // A NaN integrand adds nothing, so one bad sample does not spoil the rest of the log.
                if (kKind == Integral::kSum) {
                    if (!std::isnan(v))
                        walk.integral += v;
                } else if (!std::isnan(v) && !std::isnan(walk.value)) {
                    if (kKind == Integral::kRectangle)
                        walk.integral += seconds * v;
                    else
                        walk.integral += seconds * (v + walk.value) * 0.5;
                }
            }
            walk.value = v;
            walk.time = times[i];
            state.offer(sample, walk.integral);
            if (out)
                out[done + i] = walk.integral;
        }
        done += n;
    }
}

template <Integral kKind> void integralHandler(MathCall& call)
{
    auto& state = call.state<IntegralState>();
    const int64_t first = call.first();
    const size_t count = call.count();
    double out[kMathBlockSize];
    IntegralWalk walk;
    if (first > 0) {
        // Continue from the closest known point before the block: the previous block's end, or a kept point.
        const int64_t kept = state.keptAtOrBefore(first - 1);
        if (state.lastSample >= 0 && state.lastSample < first && state.lastSample >= kept) {
            walk.integral = state.lastIntegral;
            walk.value = state.lastValue;
            walk.time = call.sampleTime(state.lastSample);
            integrateRange<kKind>(call, state, walk, state.lastSample + 1, size_t(first - 1 - state.lastSample),
                                  nullptr);
        } else if (kept >= 0) {
            walk.integral = state.points[size_t(kept >> IntegralState::kShift)];
            walk.value = readArgumentReal(call, 0, kept);
            walk.time = call.sampleTime(kept);
            integrateRange<kKind>(call, state, walk, kept + 1, size_t(first - 1 - kept), nullptr);
        } else {
            integrateRange<kKind>(call, state, walk, 0, size_t(first), nullptr);
        }
    }
    integrateRange<kKind>(call, state, walk, first, count, out);
    state.lastSample = first + int64_t(count) - 1;
    state.lastIntegral = walk.integral;
    state.lastValue = walk.value;
    writeReals(call, out);
}

// gps_haversine_delta(lon, lat, limit): metres from the previous sample, 0 at sample 0, for a NaN position or a
// step longer than the limit.
void haversineHandler(MathCall& call)
{
    auto& state = call.state<PreviousValuesState>();
    const int64_t first = call.first();
    const size_t count = call.count();
    double lon[kMathBlockSize];
    double lat[kMathBlockSize];
    double limit[kMathBlockSize];
    readArgumentReals(call, 0, first, count, lon);
    readArgumentReals(call, 1, first, count, lat);
    readArgumentReals(call, 2, first, count, limit);
    double previousLon = 0.0;
    double previousLat = 0.0;
    if (first > 0) {
        if (state.sample == first - 1) {
            previousLon = state.values[0];
            previousLat = state.values[1];
        } else {
            previousLon = readArgumentReal(call, 0, first - 1);
            previousLat = readArgumentReal(call, 1, first - 1);
        }
    }
    double out[kMathBlockSize];
    for (size_t i = 0; i < count; ++i) {
        double metres = 0.0;
        if (first + int64_t(i) > 0)
            metres = signal::haversineMetres(previousLon, previousLat, lon[i], lat[i]);
        out[i] = std::isnan(metres) || metres > limit[i] ? 0.0 : metres;
        previousLon = lon[i];
        previousLat = lat[i];
    }
    state.sample = first + int64_t(count) - 1;
    state.values[0] = lon[count - 1];
    state.values[1] = lat[count - 1];
    writeReals(call, out);
}

} // namespace

void registerRunningFunctionHandlers()
{
    registerMathFunction("prev", 1, &prevHandler, nullptr);
    registerMathFunction("delta", 1, &differenceHandler<Difference::kDelta>, &previousValuesLink);
    registerMathFunction("abs_delta", 1, &differenceHandler<Difference::kAbsDelta>, &previousValuesLink);
    registerMathFunction("derivative", 1, &differenceHandler<Difference::kDerivative>, &previousValuesLink);
    registerMathFunction("derivative", 2, &windowDerivativeHandler, &windowDerivativeLink);
    registerMathFunction("integrate", 1, &integralHandler<Integral::kTrapezoid>, &integralLink);
    registerMathFunction("integrate", 2, &integralHandler<Integral::kTrapezoidReset>, &integralLink);
    registerMathFunction("integrate_lap", 1, &integralHandler<Integral::kTrapezoidLap>, &integralLink);
    registerMathFunction("integrate_add", 1, &integralHandler<Integral::kRectangle>, &integralLink);
    registerMathFunction("integrate_sum", 1, &integralHandler<Integral::kSum>, &integralLink);
    registerMathFunction("gps_haversine_delta", 3, &haversineHandler, &previousValuesLink);
}

} // namespace zel
