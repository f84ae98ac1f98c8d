#include "maths/MathOp.h"

#include <array>

namespace zel {

namespace {

// The maths language keeps its own name table so that names such as "Function Call" keep their spaces.
constexpr std::array<const char*, kMathOpCount> kMathOpNames = {"Undefined",
                                                                "Error",
                                                                "Divide By Zero",
                                                                "-",
                                                                "!",
                                                                "~",
                                                                "+",
                                                                "-",
                                                                "*",
                                                                "/",
                                                                "<<",
                                                                ">>",
                                                                "%",
                                                                "**",
                                                                "&",
                                                                "|",
                                                                "^",
                                                                "&&",
                                                                "||",
                                                                "==",
                                                                "!=",
                                                                ">",
                                                                "<",
                                                                ">=",
                                                                "<=",
                                                                "Integer",
                                                                "Unsigned Integer",
                                                                "Real Number",
                                                                "Channel",
                                                                "Channel Reference",
                                                                "Units",
                                                                "Variable",
                                                                "Input Variable",
                                                                "Function Call",
                                                                "*imm",
                                                                "+imm",
                                                                "imm-",
                                                                "imm/",
                                                                "=",
                                                                "+=",
                                                                "-=",
                                                                "*=",
                                                                "/=",
                                                                "<<=",
                                                                ">>=",
                                                                "%=",
                                                                "&=",
                                                                "|=",
                                                                "^=",
                                                                "Reserved",
                                                                "Reserved",
                                                                "Layer",
                                                                "Reserved",
                                                                "Return",
                                                                "Statements",
                                                                "Raw Channel",
                                                                "Permute",
                                                                "Byte Swap",
                                                                "Sign Extend",
                                                                "As Unsigned",
                                                                "As Float32",
                                                                "As Real",
                                                                "On Stack",
                                                                "Expression",
                                                                "Identifier",
                                                                "(",
                                                                ")",
                                                                "Comment",
                                                                ",",
                                                                "Reserved",
                                                                "Reserved",
                                                                "Reserved",
                                                                ";"};

} // namespace

const char* kindName(MathOp op)
{
    const int32_t index = code(op);
    if (index < 0 || index >= kMathOpCount) {
        return kMathOpNames[0];
    }
    return kMathOpNames[static_cast<size_t>(index)];
}

MathOp mathOpFromCode(int32_t value)
{
    if (value < 0 || value >= kMathOpCount) {
        return MathOp::Undefined;
    }
    return static_cast<MathOp>(value);
}

MathOp assignmentOperator(MathOp op)
{
    switch (op) {
    case MathOp::AddAssign:
        return MathOp::Add;
    case MathOp::SubtractAssign:
        return MathOp::Subtract;
    case MathOp::MultiplyAssign:
        return MathOp::Multiply;
    case MathOp::DivideAssign:
        return MathOp::Divide;
    case MathOp::ShiftLeftAssign:
        return MathOp::ShiftLeft;
    case MathOp::ShiftRightAssign:
        return MathOp::ShiftRight;
    case MathOp::RemainderAssign:
        return MathOp::Remainder;
    case MathOp::BitAndAssign:
        return MathOp::BitAnd;
    case MathOp::BitOrAssign:
        return MathOp::BitOr;
    case MathOp::BitXorAssign:
        return MathOp::BitXor;
    default:
        return MathOp::Undefined;
    }
}

} // namespace zel
