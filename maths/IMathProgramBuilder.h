#pragma once

#include <cstdint>
#include <string_view>

#include "core/text/String.h"
#include "maths/MathOp.h"

namespace zel {

// A stretch of the script: UTF-8 byte offset and length in bytes (position -1 when there is none).
struct MathSpan {
    int32_t position = -1;
    int32_t length = 0;

    friend bool operator==(const MathSpan&, const MathSpan&) = default;
};

// What the maths parser drives while it reads a script: a compiled program or a syntax tree. Calls come in postfix
// order: the operands of a construct first, then the construct itself with the span that covers all of it. Names
// and texts are UTF-8 views into the script that only live for the call.
class IMathProgramBuilder {
public:
    virtual ~IMathProgramBuilder() = default;

    // The first call of a parse: the whole script.
    virtual void setSource(const quor::String& script) = 0;

    // A number literal: kind Integer (bits of an int64_t), UnsignedInteger (uint64_t) or Real (bits of a double).
    virtual void pushNumber(MathOp kind, uint64_t bits, const MathSpan& span) = 0;
    // A named constant with the kind and value bits the compile information gives it (Real and 0 when unknown).
    virtual void pushConstant(std::string_view name, MathOp kind, uint64_t bits, const MathSpan& span) = 0;
    // A quoted channel name (without its quotes).
    virtual void pushChannel(std::string_view name, const MathSpan& span) = 0;
    virtual void pushVariable(std::string_view name, const MathSpan& span) = 0;
    // $n of the script as index n - 1.
    virtual void pushInput(uint32_t index, const MathSpan& span) = 0;
    // x[u]: converts the value on top to the unit (the bracket text, trimmed).
    virtual void convertUnits(std::string_view unitText, const MathSpan& span) = 0;
    // name(a, b, ...) after its arguments; the span covers the name up to the closing bracket.
    virtual void callFunction(std::string_view name, int32_t argumentCount, const MathSpan& span) = 0;
    // Every other code: prefix operators (Negate, Not, BitNot), binary operators, assignments (target pushed first),
    // Layer (operand: the layer number, after its channel push) and Return (53, input left after the last statement).
    virtual void appendOperator(MathOp code, int64_t operand, const MathSpan& span) = 0;
    // A problem that does not stop the parse (a malformed layer construct); builders that keep messages record it.
    virtual void addMessage(const quor::String& text, const MathSpan& span)
    {
        (void)text;
        (void)span;
    }
};

} // namespace zel
