// Handlers of the maths functions that work sample by sample on their evaluated arguments.
#include <cmath>
#include <cstring>
#include <limits>

#include "maths/MathOp.h"
#include "maths/MathProgram.h"
#include "maths/functions/MathFunctionHandlers.h"
#include "maths/functions/SignalKernels.h"

namespace zel {

namespace {

using kernel::Scalar;

// Whether every argument block holds one value for all samples, so the result is computed once.
bool allArgumentsConstant(MathCall& call)
{
    for (int32_t k = 0; k < call.argumentCount(); ++k)
        if (!call.argument(k).constant)
            return false;
    return true;
}

// Computes the result of one type from the arguments: f(i) answers the bits of sample i. The arguments are read
// through their blocks (constants answer entry 0), and the result is written only after every sample is computed,
// since it overwrites argument 0.
template <class F> void computeSamples(MathCall& call, int32_t kind, F f)
{
    const bool constant = allArgumentsConstant(call);
    const size_t n = constant ? 1 : call.count();
    uint64_t out[kMathBlockSize];
    for (size_t i = 0; i < n; ++i)
        out[i] = f(i);
    MathValueBlock& result = call.result();
    if (constant) {
        result.setConstant(kind, out[0], call.count());
    } else {
        result.setUniform(kind, call.count());
        std::memcpy(result.values, out, n * sizeof(uint64_t));
    }
}

// The same for a result whose type follows its argument's, sample by sample.
template <class F> void computeTypedSamples(MathCall& call, F f)
{
    const bool constant = allArgumentsConstant(call);
    const size_t n = constant ? 1 : call.count();
    Scalar out[kMathBlockSize];
    for (size_t i = 0; i < n; ++i)
        out[i] = f(i);
    MathValueBlock& result = call.result();
    if (constant) {
        result.setConstant(out[0].kind, out[0].bits, call.count());
        return;
    }
    result.setMixed(call.count());
    for (size_t i = 0; i < n; ++i) {
        result.tags[i] = out[i].kind;
        result.values[i] = out[i].bits;
    }
    result.unify();
}

template <double (*F)(double)> void realFunction(MathCall& call)
{
    MathValueBlock& x = call.argument(0);
    computeSamples(call, kernel::kReal, [&](size_t i) { return kernel::bitsFromReal(F(x.real(i))); });
}

double squareOf(double x)
{
    return x * x;
}
double sqrtOf(double x)
{
    return std::sqrt(x);
}
double expOf(double x)
{
    return std::exp(x);
}
double lnOf(double x)
{
    return std::log(x);
}
double log10Of(double x)
{
    return std::log10(x);
}
double sinOf(double x)
{
    return std::sin(x);
}
double cosOf(double x)
{
    return std::cos(x);
}
double tanOf(double x)
{
    return std::tan(x);
}
double asinOf(double x)
{
    return std::asin(x);
}
double acosOf(double x)
{
    return std::acos(x);
}
double atanOf(double x)
{
    return std::atan(x);
}
double realOf(double x)
{
    return x;
}
double fracOf(double x)
{
    double whole;
    return std::modf(x, &whole);
}
double ceilOf(double x)
{
    return std::ceil(x);
}
double floorOf(double x)
{
    return std::floor(x);
}

void absHandler(MathCall& call)
{
    MathValueBlock& x = call.argument(0);
    computeTypedSamples(call, [&](size_t i) {
        const Scalar v = x.scalar(i);
        if (v.kind == kernel::kReal)
            return Scalar{v.kind, kernel::bitsFromReal(std::fabs(kernel::realFromBits(v.bits)))};
        if (v.kind == kernel::kSigned && static_cast<int64_t>(v.bits) < 0)
            return Scalar{v.kind, uint64_t(0) - v.bits}; // the most negative value stays as it is
        return v;
    });
}

void powHandler(MathCall& call)
{
    MathValueBlock& x = call.argument(0);
    MathValueBlock& y = call.argument(1);
    computeSamples(call, kernel::kReal,
                   [&](size_t i) { return kernel::bitsFromReal(kernel::power(x.real(i), y.real(i))); });
}

// a < b (or a > b) in the reconciled type of both blocks.
bool firstWins(int32_t kind, uint64_t a, uint64_t b, bool smallest)
{
    if (kind == kernel::kReal) {
        const double x = kernel::realFromBits(a);
        const double y = kernel::realFromBits(b);
        return smallest ? x < y : x > y;
    }
    if (kind == kernel::kSigned)
        return smallest ? int64_t(a) < int64_t(b) : int64_t(a) > int64_t(b);
    return smallest ? a < b : a > b;
}

template <bool kSmallest> void extremeHandler(MathCall& call)
{
    const int32_t n = call.argumentCount();
    MathValueBlock* blocks[64];
    const int32_t used = n < 64 ? n : 64;
    for (int32_t k = 0; k < used; ++k)
        blocks[k] = &call.argument(k);
    const int32_t kind = MathCall::reconcileValues(std::span<MathValueBlock*>(blocks, size_t(used)));
    // Later arguments beyond the pointer array are brought to the type one by one.
    for (int32_t k = used; k < n; ++k)
        call.argument(k).convertTo(kind);
    computeSamples(call, kind, [&](size_t i) {
        uint64_t best = call.argument(0).bits(i);
        for (int32_t k = 1; k < n; ++k) {
            const uint64_t candidate = call.argument(k).bits(i);
            // Pairwise from the left: min(a, b) = a < b ? a : b.
            if (!firstWins(kind, best, candidate, kSmallest))
                best = candidate;
        }
        return best;
    });
}

void ifHandler(MathCall& call)
{
    MathValueBlock* choices[2] = {&call.argument(1), &call.argument(2)};
    const int32_t kind = MathCall::reconcileValues(choices);
    MathValueBlock& condition = call.argument(0);
    MathValueBlock& a = call.argument(1);
    MathValueBlock& b = call.argument(2);
    const bool integerCondition =
        condition.uniformType == kernel::kSigned || condition.uniformType == kernel::kUnsigned;
    if (integerCondition && !condition.constant && !a.constant && !b.constant) {
        // The usual case (a comparison choosing between two computed blocks): one select loop over the words,
        // written over the condition, which is the result block.
        const size_t n = call.count();
        uint64_t* out = condition.values;
        const uint64_t* x = a.values;
        const uint64_t* y = b.values;
        for (size_t i = 0; i < n; ++i) {
            const uint64_t mask = uint64_t(0) - uint64_t(out[i] != 0);
            out[i] = (x[i] & mask) | (y[i] & ~mask);
        }
        condition.setUniform(kind, n);
        return;
    }
    computeSamples(call, kind, [&](size_t i) {
        return kernel::truth(condition.tag(i), condition.bits(i)) ? a.bits(i) : b.bits(i);
    });
}

void intHandler(MathCall& call)
{
    MathValueBlock& x = call.argument(0);
    computeSamples(call, kernel::kSigned,
                   [&](size_t i) { return static_cast<uint64_t>(kernel::toSigned(x.tag(i), x.bits(i))); });
}

void uintHandler(MathCall& call)
{
    MathValueBlock& x = call.argument(0);
    computeSamples(call, kernel::kUnsigned, [&](size_t i) { return kernel::toUnsigned(x.tag(i), x.bits(i)); });
}

void sgnHandler(MathCall& call)
{
    MathValueBlock& x = call.argument(0);
    computeSamples(call, kernel::kSigned, [&](size_t i) {
        const Scalar v = x.scalar(i);
        int64_t sign = 0;
        if (v.kind == kernel::kReal) {
            const double d = kernel::realFromBits(v.bits);
            sign = d > 0.0 ? 1 : (d < 0.0 ? -1 : 0); // NaN and -0.0 give 0
        } else if (v.kind == kernel::kSigned) {
            const int64_t s = static_cast<int64_t>(v.bits);
            sign = s > 0 ? 1 : (s < 0 ? -1 : 0);
        } else {
            sign = v.bits != 0 ? 1 : 0;
        }
        return static_cast<uint64_t>(sign);
    });
}

void rationalHandler(MathCall& call)
{
    computeSamples(call, kernel::kReal, [&](size_t i) {
        const double x = call.argument(0).real(i);
        const double a = call.argument(1).real(i);
        const double b = call.argument(2).real(i);
        const double c = call.argument(3).real(i);
        const double d = call.argument(4).real(i);
        return kernel::bitsFromReal((a * x + b) / (c * x + d));
    });
}

void isValidHandler(MathCall& call)
{
    MathValueBlock& x = call.argument(0);
    computeSamples(call, kernel::kSigned, [&](size_t i) {
        return uint64_t(x.tag(i) == kernel::kReal && std::isnan(kernel::realFromBits(x.bits(i))) ? 0 : 1);
    });
}

template <bool kMotorola> void canDecodeHandler(MathCall& call)
{
    computeSamples(call, kernel::kUnsigned, [&](size_t i) {
        auto integer = [&](int32_t k) { return kernel::toSigned(call.argument(k).tag(i), call.argument(k).bits(i)); };
        uint64_t words[4];
        for (int32_t k = 0; k < 4; ++k)
            words[k] = kernel::toUnsigned(call.argument(2 + k).tag(i), call.argument(2 + k).bits(i));
        const bool swapped = kernel::truth(call.argument(6).tag(i), call.argument(6).bits(i));
        const uint64_t payload = signal::canPayload(words, swapped);
        return kMotorola ? signal::canDecodeMotorola(payload, integer(0), integer(1))
                         : signal::canDecodeIntel(payload, integer(0), integer(1));
    });
}

void complementHandler(MathCall& call)
{
    MathValueBlock& value = call.argument(0);
    MathValueBlock& nbits = call.argument(1);
    computeSamples(call, kernel::kSigned, [&](size_t i) {
        return static_cast<uint64_t>(signal::complement(kernel::toUnsigned(value.tag(i), value.bits(i)),
                                                        kernel::toSigned(nbits.tag(i), nbits.bits(i))));
    });
}

template <double (*F)(uint64_t)> void reinterpretHandler(MathCall& call)
{
    MathValueBlock& value = call.argument(0);
    computeSamples(call, kernel::kReal,
                   [&](size_t i) { return kernel::bitsFromReal(F(kernel::toUnsigned(value.tag(i), value.bits(i)))); });
}

// raw(): the channel push in front of the call names the channel; the handler reads it again without scaling.
struct RawChannelState : MathCallState {
    uint64_t handle = 0;
};

void rawLink(MathLink& link)
{
    // The argument of a one-argument call is the instruction just before it.
    const MathInstruction& argument = *(&link.instruction() - 1);
    if (argument.opcode != code(MathOp::ChannelReference))
        link.fail(quor::String("raw() can only be called on channel reference"));
    auto state = std::make_unique<RawChannelState>();
    state->handle = argument.operand;
    link.setState(std::move(state));
}

void rawHandler(MathCall& call)
{
    MathValueBlock& result = call.result();
    result.setUniform(kernel::kReal, call.count());
    call.inputs().readRawChannel(call.state<RawChannelState>().handle, call.first(), call.count(), result);
    result.count = uint32_t(call.count());
}

// layer(n, 'channel') is rewritten into a channel push at build; a call that is left answers the channel's value.
void layerHandler(MathCall& call)
{
    std::memcpy(static_cast<void*>(&call.result()), &call.argument(1), sizeof(MathValueBlock));
}

} // namespace

void mathLookupTableHandler(MathCall& call)
{
    const MathLookupTable* table = call.function().table.get();
    const int32_t n = call.argumentCount();
    computeSamples(call, kernel::kReal, [&](size_t i) {
        if (!table)
            return kernel::bitsFromReal(std::numeric_limits<double>::quiet_NaN());
        double arguments[64];
        const size_t used = size_t(n < 64 ? n : 64);
        for (size_t k = 0; k < used; ++k)
            arguments[k] = call.argument(int32_t(k)).real(i);
        return kernel::bitsFromReal(table->evaluate(arguments, used));
    });
}

void registerSampleFunctionHandlers()
{
    registerMathFunction("abs", 1, &absHandler, nullptr);
    registerMathFunction("sqr", 1, &realFunction<&squareOf>, nullptr);
    registerMathFunction("sqrt", 1, &realFunction<&sqrtOf>, nullptr);
    registerMathFunction("exp", 1, &realFunction<&expOf>, nullptr);
    registerMathFunction("ln", 1, &realFunction<&lnOf>, nullptr);
    registerMathFunction("log", 1, &realFunction<&log10Of>, nullptr);
    registerMathFunction("log10", 1, &realFunction<&log10Of>, nullptr);
    registerMathFunction("sin", 1, &realFunction<&sinOf>, nullptr);
    registerMathFunction("cos", 1, &realFunction<&cosOf>, nullptr);
    registerMathFunction("tan", 1, &realFunction<&tanOf>, nullptr);
    registerMathFunction("asin", 1, &realFunction<&asinOf>, nullptr);
    registerMathFunction("acos", 1, &realFunction<&acosOf>, nullptr);
    registerMathFunction("atan", 1, &realFunction<&atanOf>, nullptr);
    registerMathFunction("pow", 2, &powHandler, nullptr);
    registerMathFunction("min", -1, &extremeHandler<true>, nullptr);
    registerMathFunction("max", -1, &extremeHandler<false>, nullptr);
    registerMathFunction("if", 3, &ifHandler, nullptr);
    registerMathFunction("int", 1, &intHandler, nullptr);
    registerMathFunction("uint", 1, &uintHandler, nullptr);
    registerMathFunction("real", 1, &realFunction<&realOf>, nullptr);
    registerMathFunction("frac", 1, &realFunction<&fracOf>, nullptr);
    registerMathFunction("ceil", 1, &realFunction<&ceilOf>, nullptr);
    registerMathFunction("floor", 1, &realFunction<&floorOf>, nullptr);
    registerMathFunction("sgn", 1, &sgnHandler, nullptr);
    registerMathFunction("rational1", 5, &rationalHandler, nullptr);
    registerMathFunction("raw", 1, &rawHandler, &rawLink);
    registerMathFunction("is_valid", 1, &isValidHandler, nullptr);
    registerMathFunction("can_decode_le", 7, &canDecodeHandler<false>, nullptr);
    registerMathFunction("can_decode_be", 7, &canDecodeHandler<true>, nullptr);
    registerMathFunction("complement", 2, &complementHandler, nullptr);
    registerMathFunction("reinterpret_float32", 1, &reinterpretHandler<&signal::reinterpretFloat32>, nullptr);
    registerMathFunction("reinterpret_float64", 1, &reinterpretHandler<&signal::reinterpretFloat64>, nullptr);
    registerMathFunction("layer", 2, &layerHandler, nullptr);
}

void registerMathFunctionHandlers()
{
    registerMathTableHandler(&mathLookupTableHandler);
    registerSampleFunctionHandlers();
    registerRunningFunctionHandlers();
    registerWindowFunctionHandlers();
}

} // namespace zel
