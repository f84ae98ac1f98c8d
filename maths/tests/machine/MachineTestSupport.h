// Helpers of the machine's tests: compile a script over array inputs and read its value at samples.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maths/MathVMException.h"
#include "maths/machine/MathArrayInputs.h"
#include "maths/machine/MathMachineProgram.h"

namespace zel::machinetest {

// The value of a script at sample index over the inputs, with its type.
inline kernel::Scalar valueAt(MathArrayInputs& inputs, const char* script, int64_t sample = 0)
{
    MathMachineProgram program;
    inputs.compile(quor::String(script), program);
    MathValueBlock block;
    program.evaluateBlock(inputs, sample, 1, block);
    return block.scalar(0);
}

// Every sample of a script as doubles.
inline std::vector<double> evaluateAll(MathArrayInputs& inputs, const char* script)
{
    MathMachineProgram program;
    inputs.compile(quor::String(script), program);
    std::vector<double> out(size_t(inputs.sampleCount()));
    const size_t written = program.evaluate(inputs, 0, out.size(), out.data());
    EXPECT_EQ(written, out.size());
    return out;
}

// The message of the failure a compile or an evaluation raises, or "" when none.
inline std::string failureOf(MathArrayInputs& inputs, const char* script)
{
    try {
        MathMachineProgram program;
        inputs.compile(quor::String(script), program);
        std::vector<double> out(size_t(inputs.sampleCount()));
        program.evaluate(inputs, 0, out.size(), out.data());
    } catch (const MathVMException& e) {
        return e.message().ToStdString(wxConvUTF8);
    }
    return {};
}

} // namespace zel::machinetest
