// Named constants of the maths language (PI, true, ...): a name, a kind and a value, and the five built-in ones that
// every compile information starts with.
#pragma once

#include <cstdint>
#include <vector>

#include "core/text/String.h"

namespace zel {

// A named constant: kind 25 signed integer, 26 unsigned integer or 27 real, with its value's 8 bytes; any other kind
// carries its value as text. Copied by value.
struct MathConstant {
    quor::String name;
    int32_t kind = 27;
    uint64_t value = 0;
    quor::String text;

    int64_t integerValue() const { return static_cast<int64_t>(value); }
    uint64_t unsignedValue() const { return value; }
    double realValue() const;
};

MathConstant makeIntegerConstant(const quor::String& name, int64_t value);
MathConstant makeUnsignedConstant(const quor::String& name, uint64_t value);
MathConstant makeRealConstant(const quor::String& name, double value);

// The five built-in constants, in order: PI, PHI, E (reals), true and false (integers).
const std::vector<MathConstant>& builtinMathConstants();
// The first built-in constant whose name equals the text exactly; null when none.
const MathConstant* findConstant(const quor::String& name);
// The first constant of the list whose name equals the text exactly; null when none.
const MathConstant* findConstant(const std::vector<MathConstant>& constants, const quor::String& name);
// The value as text through the number formatters; the constant's text for other kinds.
quor::String constantText(const MathConstant& constant);
// Appends the five built-in constants in order.
void appendBuiltinConstants(std::vector<MathConstant>& constants);
// Each name followed by " " (the word list of editors that colour constants).
quor::String joinConstantNames(const std::vector<MathConstant>& constants);

} // namespace zel
