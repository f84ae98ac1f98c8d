// Named constants of the maths language: the built-in ones ("PI", "PHI", "E", "true", "false") and their texts.
#pragma once

#include <cstdint>
#include <vector>

#include "core/text/String.h"

namespace zel {

// A named value of kind integer, unsigned or real; other kinds carry a text.
struct MathConstant {
    enum Kind { Integer, Unsigned, Real, Text };

    quor::String name;
    Kind kind = Integer;
    int64_t integer = 0;
    uint64_t unsignedValue = 0;
    double real = 0.0;
    quor::String text;
};

MathConstant makeIntegerConstant(const quor::String& name, int64_t value);
MathConstant makeRealConstant(const quor::String& name, double value);
// The five built-in constants in their order.
const std::vector<MathConstant>& builtinConstants();
// The first built-in constant whose name equals name exactly; null when there is none.
const MathConstant* findConstant(const quor::String& name);
// Integer, unsigned and real values through their number formatters, else the constant's text.
quor::String constantText(const MathConstant& constant);
void appendBuiltinConstants(std::vector<MathConstant>& list);
// Each name followed by " ".
quor::String joinConstantNames(const std::vector<MathConstant>& list);

} // namespace zel
