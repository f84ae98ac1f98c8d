// The machine's handlers of the built-in maths functions and of user lookup tables. registerMathFunctionHandlers
// (declared with the machine) binds them all; the groups below are its parts.
#pragma once

#include "maths/machine/MathMachine.h"

namespace zel {

// The handler of a user lookup-table function: each argument per sample as a real, the table interpolated (NaN for
// a function without a table). Table functions carry it in their own handler slot.
void mathLookupTableHandler(MathCall& call);

// Binds the per-sample functions (arithmetic, conversions, choice, bus decoding, raw reads).
void registerSampleFunctionHandlers();
// Binds the functions that read other samples than their own: previous values, differences, derivatives, running
// integrals and GPS steps.
void registerRunningFunctionHandlers();
// Binds the filters and declick.
void registerWindowFunctionHandlers();

} // namespace zel
