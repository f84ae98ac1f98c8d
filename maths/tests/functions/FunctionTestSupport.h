// Helpers of the built-in function tests: the handlers bound, scripts compiled over array inputs and evaluated over
// any range of samples.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maths/MathVMException.h"
#include "maths/functions/MathFunctionHandlers.h"
#include "maths/machine/MathArrayInputs.h"
#include "maths/machine/MathMachineProgram.h"

namespace zel::functiontest {

// Binds the built-in handlers again: another test may have bound a handler of its own to a built-in name.
inline void bindBuiltins()
{
    registerMathFunctionHandlers();
}

// Samples [first, first + count) of a script as doubles.
inline std::vector<double> evaluateRange(MathArrayInputs& inputs, const char* script, int64_t first, size_t count,
                                         const MathLinkOptions& options = {})
{
    bindBuiltins();
    MathMachineProgram program;
    inputs.compile(quor::String(script), program, options);
    std::vector<double> out(count);
    out.resize(program.evaluate(inputs, first, count, out.data()));
    return out;
}

inline std::vector<double> evaluateAll(MathArrayInputs& inputs, const char* script, const MathLinkOptions& options = {})
{
    return evaluateRange(inputs, script, 0, size_t(inputs.sampleCount()), options);
}

// The value and type of a script at one sample.
inline kernel::Scalar scalarAt(MathArrayInputs& inputs, const char* script, int64_t sample = 0)
{
    bindBuiltins();
    MathMachineProgram program;
    inputs.compile(quor::String(script), program);
    MathValueBlock block;
    program.evaluateBlock(inputs, sample, 1, block);
    return block.scalar(0);
}

// The failure text of compiling and evaluating a script, or "" when it succeeds.
inline std::string failureText(MathArrayInputs& inputs, const char* script, const MathLinkOptions& options = {})
{
    try {
        evaluateAll(inputs, script, options);
    } catch (const MathVMException& e) {
        return e.message().ToStdString(wxConvUTF8);
    }
    return {};
}

} // namespace zel::functiontest
