// The machine's operator handlers: each applies one operator of the language to whole value blocks, with one tight
// loop per block when the operand types agree, on the shared scalar kernels.
#pragma once

#include "maths/machine/MathMachine.h"

namespace zel::blockops {

// value = op value for the prefix operators 3 to 5.
void unary(MathOp op, MathValueBlock& value);
// left = left op right for the binary operators 6 to 24; both blocks have the same count.
void binary(MathOp op, MathValueBlock& left, const MathValueBlock& right);
// value = value op immediate for the immediates 34 to 37 (in doubles).
void immediate(MathOp op, MathValueBlock& value, double immediate);
// The value a compound assignment 39 to 48 stores: current op value, into current (doubles for 39 to 42, signed
// 64-bit for 43 to 48).
void compoundAssign(MathOp op, MathValueBlock& current, const MathValueBlock& value);

} // namespace zel::blockops
