// The maths machine: evaluates a resolved, optimised maths program over blocks of at most 64 samples. This header
// holds what function handlers see: the value block, the input interface, the call and link records and the
// registration entry points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/text/String.h"
#include "maths/MathFunction.h"
#include "maths/MathKernels.h"
#include "maths/MathOptimizer.h"

namespace zel {

class MathProgram;
class MathMachineProgram;
class MathEvaluation;

// Largest number of samples one block holds.
inline constexpr size_t kMathBlockSize = 64;

// Tag of a block entry that is an assignable variable (a variable push).
inline constexpr int32_t kMathVariableTag = code(MathOp::Variable);

// The values of one expression for up to 64 consecutive samples, laid out as structure-of-arrays. When every entry
// has the same type, uniformType holds it (25, 26 or 27) and the operators run one tight loop over values; otherwise
// uniformType is 0 and each entry's tag gives its type. A constant block holds one value, in entry 0, that stands
// for every sample.
struct MathValueBlock {
    int32_t uniformType = 0;
    uint32_t count = 0;
    bool constant = false;
    // The variable a variable push read (its index), or -1: only such a block can be assigned to.
    int32_t variable = -1;
    alignas(64) uint64_t values[kMathBlockSize];
    uint64_t extras[kMathBlockSize];
    int32_t tags[kMathBlockSize];

    double* reals() { return reinterpret_cast<double*>(values); }
    const double* reals() const { return reinterpret_cast<const double*>(values); }
    int64_t* signeds() { return reinterpret_cast<int64_t*>(values); }
    const int64_t* signeds() const { return reinterpret_cast<const int64_t*>(values); }
    uint64_t* unsigneds() { return values; }
    const uint64_t* unsigneds() const { return values; }

    // n samples of one type; the caller writes values[0..n).
    void setUniform(int32_t kind, size_t n)
    {
        uniformType = kind;
        count = static_cast<uint32_t>(n);
        constant = false;
        variable = -1;
    }
    // One value for n samples.
    void setConstant(int32_t kind, uint64_t bits, size_t n)
    {
        uniformType = kind;
        count = static_cast<uint32_t>(n);
        constant = true;
        variable = -1;
        values[0] = bits;
    }
    // n samples of mixed types; the caller writes tags[0..n) and values[0..n).
    void setMixed(size_t n)
    {
        uniformType = 0;
        count = static_cast<uint32_t>(n);
        constant = false;
        variable = -1;
    }

    // Type and bits of sample i (constants answer entry 0 for every i).
    int32_t tag(size_t i) const { return uniformType ? uniformType : tags[constant ? 0 : i]; }
    uint64_t bits(size_t i) const { return values[constant ? 0 : i]; }
    double real(size_t i) const { return kernel::toReal(tag(i), bits(i)); }
    kernel::Scalar scalar(size_t i) const { return kernel::Scalar{tag(i), bits(i)}; }

    // Writes every sample of a constant block out, so that entry i holds sample i; nothing for other blocks.
    void expand();
    // Turns a mixed block whose entries all have one type into a uniform one; nothing for other blocks.
    void unify();
    // Every sample as a double into out[0..count).
    void toReals(double* out) const;
    // Every sample converted in place to the type (25, 26 or 27) by the conversions of the language; the block
    // becomes uniform of that type.
    void convertTo(int32_t kind);
    // Every sample as the reset flag of a running integral: true when the value is 1 or greater.
    void toResetFlags(bool* out) const;
};

// Where a program's pushes come from: channels (by the handle the resolver gave), input variables, sample times and
// lap starts. Samples are numbered on the program's output time base, from 0 to sampleCount() - 1. The machine asks
// only for samples inside [0, sampleCount()), and for at most 64 at once.
class MathInputs {
public:
    virtual ~MathInputs() = default;

    // Number of output samples.
    virtual int64_t sampleCount() const = 0;
    // The values of a channel for samples [first, first + count): out.setUniform or out.setConstant and the values.
    virtual void readChannel(uint64_t handle, int64_t first, size_t count, MathValueBlock& out) = 0;
    // The same, decoded without the channel's sensor scaling (raw()); by default the scaled values.
    virtual void readRawChannel(uint64_t handle, int64_t first, size_t count, MathValueBlock& out)
    {
        readChannel(handle, first, count, out);
    }
    // The values of input variable index ($1 is index 0); by default raises "Input variable %0 not handled.".
    virtual void readInputVariable(uint32_t index, int64_t first, size_t count, MathValueBlock& out);
    // Times of samples [first, first + count) in nanoseconds into out[0..count).
    virtual void sampleTimes(int64_t first, size_t count, int64_t* out) const = 0;
    // The lap start times in nanoseconds, ascending; none by default.
    virtual std::span<const int64_t> lapStartTimes() const { return {}; }
};

// State a function keeps per call instruction between blocks (integral caches, argument readers, filter kernels).
// It belongs to the linked program and is used under the lock of whoever owns that program.
class MathCallState {
public:
    virtual ~MathCallState() = default;
    // Forgets everything learnt from earlier evaluations (cached results), keeping what link built (kernels).
    virtual void clear() {}
};

// What a handler gets for one call over one block.
//
// Eager functions (no kLazy flag) find their evaluated arguments in argument(0 .. argumentCount() - 1) and write
// their result into result(), which is the slot of argument 0 (read the arguments before writing it over).
// Lazy functions get no evaluated arguments (argument(k) is not to be used): they evaluate argument k over any range
// of samples themselves with evaluateArgument, for the block or for samples before or after it, and fill result().
// A handler reports a failure by raising MathVMException (fail()); the evaluation stops there.
class MathCall {
public:
    MathCall(MathEvaluation& evaluation, const MathFunction& function, const MathInstruction& instruction,
             MathCallState* state, MathValueBlock* arguments, int32_t argumentCount, int64_t first, size_t count)
        : m_evaluation(evaluation), m_function(function), m_instruction(instruction), m_state(state),
          m_arguments(arguments), m_argumentCount(argumentCount), m_first(first), m_count(count)
    {
    }

    const MathFunction& function() const { return m_function; }
    const MathInstruction& instruction() const { return m_instruction; }

    // First sample and sample count of the block (count 1 to 64).
    int64_t first() const { return m_first; }
    size_t count() const { return m_count; }
    // Number of samples of the output time base.
    int64_t sampleCount() const;

    int32_t argumentCount() const { return m_argumentCount; }
    // Eager calls: the evaluated argument k for the block.
    MathValueBlock& argument(int32_t k) { return m_arguments[k]; }
    // The block the handler fills with count() samples.
    MathValueBlock& result() { return m_arguments[0]; }

    // Lazy calls: evaluates argument k for samples [first, first + count) (count up to 64, inside the time base)
    // into out.
    void evaluateArgument(int32_t k, int64_t first, size_t count, MathValueBlock& out);

    // Time of sample k in nanoseconds, and the times of a range.
    int64_t sampleTime(int64_t sample) const;
    void sampleTimes(int64_t first, size_t count, int64_t* out) const;
    // Whether a lap start time lies in (t(sample - 1), t(sample)]; sample 0 starts a lap when a start lies at or
    // before its time.
    bool startsLap(int64_t sample) const;

    // The per-instruction state made at link (null when the link handler made none).
    MathCallState* state() const { return m_state; }
    template <class T> T& state() const { return static_cast<T&>(*m_state); }

    // The inputs of the evaluation (for raw reads).
    MathInputs& inputs() const;

    // Brings two blocks to one integer type (reals become signed first; any unsigned makes both unsigned) and
    // answers it.
    static int32_t reconcileIntegers(MathValueBlock& a, MathValueBlock& b);
    // Brings blocks to one value type (any real gives real, else any unsigned gives unsigned, else signed) and
    // answers it.
    static int32_t reconcileValues(std::span<MathValueBlock*> blocks);

    // Raises MathVMException with the text and the call's script position.
    [[noreturn]] void fail(const quor::String& text) const;

private:
    MathEvaluation& m_evaluation;
    const MathFunction& m_function;
    const MathInstruction& m_instruction;
    MathCallState* m_state;
    MathValueBlock* m_arguments;
    int32_t m_argumentCount;
    int64_t m_first;
    size_t m_count;
};

// What a link handler gets for one call instruction: it checks its arguments, builds its kernels and sets the
// per-instruction state. The machine has already checked the constant-argument mask and the fixed-rate flag.
class MathLink {
public:
    MathLink(const MathFunction& function, const MathInstruction& instruction, std::vector<MathOptimizer::Entry> args,
             double sampleRate)
        : m_function(function), m_instruction(instruction), m_arguments(std::move(args)), m_sampleRate(sampleRate)
    {
    }

    const MathFunction& function() const { return m_function; }
    const MathInstruction& instruction() const { return m_instruction; }
    int32_t argumentCount() const { return static_cast<int32_t>(m_arguments.size()); }
    // Whether argument k is a constant (a literal or a folded expression), and its value.
    bool isConstant(int32_t k) const { return MathOptimizer::isConstant(m_arguments[size_t(k)]); }
    kernel::Scalar constant(int32_t k) const
    {
        return kernel::Scalar{m_arguments[size_t(k)].kind, m_arguments[size_t(k)].value};
    }
    double constantReal(int32_t k) const { return kernel::toReal(constant(k).kind, constant(k).bits); }
    // The output sample rate in Hz of a fixed-rate time base; 0 for any other time base.
    double sampleRate() const { return m_sampleRate; }

    void setState(std::unique_ptr<MathCallState> state) { m_state = std::move(state); }
    std::unique_ptr<MathCallState> takeState() { return std::move(m_state); }

    // Raises "%0: invalid argument %1" with the function name and k + 1, at the call's position.
    [[noreturn]] void failArgument(int32_t k) const;
    // Raises the text at the call's position.
    [[noreturn]] void fail(const quor::String& text) const;

private:
    const MathFunction& m_function;
    const MathInstruction& m_instruction;
    std::vector<MathOptimizer::Entry> m_arguments;
    double m_sampleRate;
    std::unique_ptr<MathCallState> m_state;
};

// Binds the handlers of every built-in function into the function table. One explicit call at start-up, before
// any program is linked; calling it again changes nothing.
void registerMathMachine();

// Binds the built-in functions' handlers (with registerMathFunction); defined with the functions and called by
// registerMathMachine.
void registerMathFunctionHandlers();

} // namespace zel
