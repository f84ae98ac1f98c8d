// Named constants of the maths language (PI, true, ...): a name, a kind and a value, and the five built-in ones that
// every compile information starts with.
#pragma once

#include <cstdint>
#include <vector>

#include "core/text/String.h"

namespace zel {

// A named constant: kind 25 signed integer, 26 unsigned integer or 27 real (the maths language's value kinds) with
// its value's 8 bytes; any other kind carries its value as text. Copied by value.
struct MathConstant {
    static constexpr int32_t Integer = 25;
    static constexpr int32_t Unsigned = 26;
    static constexpr int32_t Real = 27;
    static constexpr int32_t Text = 0;

    quor::String name;
    int32_t kind = Integer;
    union {
        int64_t integer = 0;
        uint64_t unsignedValue;
        double real;
    };
    quor::String text;

    // The value's 8 bytes, as a push of the constant carries them.
    uint64_t bits() const { return unsignedValue; }
    // The value as a double (0 for text constants).
    double realValue() const;
};

MathConstant makeIntegerConstant(const quor::String& name, int64_t value);
MathConstant makeUnsignedConstant(const quor::String& name, uint64_t value);
MathConstant makeRealConstant(const quor::String& name, double value);

// The five built-in constants, in order: PI, PHI, E (reals), true and false (integers).
const std::vector<MathConstant>& builtinConstants();
// The first built-in constant whose name equals the text exactly; null when none.
const MathConstant* findConstant(const quor::String& name);
// The first constant of the list whose name equals the text exactly; null when none.
const MathConstant* findConstant(const std::vector<MathConstant>& constants, const quor::String& name);
// Integer, unsigned and real values through their number formatters (reals with 16 significant digits), else the
// constant's text.
quor::String constantText(const MathConstant& constant);
// Appends the five built-in constants in order.
void appendBuiltinConstants(std::vector<MathConstant>& constants);
// Each name followed by " " (the word list of editors that colour constants).
quor::String joinConstantNames(const std::vector<MathConstant>& constants);

} // namespace zel
