#pragma once

#include <cstdint>
#include <string_view>

namespace zel {

// One numbering shared by the maths language's token kinds, syntax-tree node kinds and program opcodes. An
// operator's token kind is its opcode; the codes are stored in programs and files, so they never change.
enum class MathOp : int32_t {
    Undefined = 0, // end of input or an unknown character
    Error = 1,
    DivideByZero = 2,
    Negate = 3, // unary minus (the lexer gives Subtract; the parser turns it into Negate)
    Not = 4,
    BitNot = 5,
    Add = 6,
    Subtract = 7,
    Multiply = 8,
    Divide = 9,
    ShiftLeft = 10,
    ShiftRight = 11,
    Remainder = 12,
    Power = 13,
    BitAnd = 14,
    BitOr = 15,
    BitXor = 16,
    LogicalAnd = 17,
    LogicalOr = 18,
    Equal = 19,
    NotEqual = 20,
    Greater = 21,
    Less = 22,
    GreaterEqual = 23,
    LessEqual = 24,
    Integer = 25,         // signed 64-bit literal or value
    UnsignedInteger = 26, // unsigned 64-bit literal or value
    Real = 27,            // IEEE double literal or value
    Channel = 28,         // quoted channel name, pushed by name until resolved
    ChannelReference = 29,
    Units = 30, // unit bracket; a conversion left unresolved
    Variable = 31,
    InputVariable = 32, // $n, operand n - 1
    FunctionCall = 33,  // operand: the function, extra: argument count
    MultiplyImmediate = 34,
    AddImmediate = 35,
    ImmediateSubtract = 36,
    ImmediateDivide = 37,
    Assign = 38,
    AddAssign = 39,
    SubtractAssign = 40,
    MultiplyAssign = 41,
    DivideAssign = 42,
    ShiftLeftAssign = 43,
    ShiftRightAssign = 44,
    RemainderAssign = 45,
    BitAndAssign = 46,
    BitOrAssign = 47,
    BitXorAssign = 48,
    Reserved49 = 49,
    Reserved50 = 50,
    Layer = 51,
    Reserved52 = 52,
    Return = 53,
    Statements = 54,
    RawChannel = 55,
    Permute = 56,
    ByteSwap = 57,
    SignExtend = 58,
    AsUnsigned = 59,
    AsFloat32 = 60,
    AsReal = 61,
    OnStack = 62,
    Expression = 63, // a name for messages only, never a token
    Identifier = 64,
    LeftParen = 65,
    RightParen = 66,
    Comment = 67,
    Comma = 68,
    Reserved69 = 69,
    Reserved70 = 70,
    Reserved71 = 71,
    Semicolon = 72,
};

// Number of codes; every value from 0 to kMathOpCount - 1 is a MathOp.
inline constexpr int32_t kMathOpCount = 73;

// The display name of a kind ("Function Call", "Real Number", "**", ...), spaces kept; "Undefined" for codes out of
// range.
const char* kindName(MathOp op);

// The code as its enumeration value; codes out of range give Undefined.
MathOp mathOpFromCode(int32_t code);

constexpr int32_t code(MathOp op)
{
    return static_cast<int32_t>(op);
}

// Binary operators 6 to 24 (not assignments).
constexpr bool isBinaryOperator(MathOp op)
{
    return code(op) >= code(MathOp::Add) && code(op) <= code(MathOp::LessEqual);
}

// Assignments 38 to 48 ("=", "+=", ..., "^=").
constexpr bool isAssignment(MathOp op)
{
    return code(op) >= code(MathOp::Assign) && code(op) <= code(MathOp::BitXorAssign);
}

// Prefix operators 3 to 5.
constexpr bool isUnaryOperator(MathOp op)
{
    return code(op) >= code(MathOp::Negate) && code(op) <= code(MathOp::BitNot);
}

// Constant pushes 25 to 27.
constexpr bool isConstantKind(MathOp op)
{
    return code(op) >= code(MathOp::Integer) && code(op) <= code(MathOp::Real);
}

// One-operand immediates 34 to 37, produced only by the optimiser.
constexpr bool isImmediate(MathOp op)
{
    return code(op) >= code(MathOp::MultiplyImmediate) && code(op) <= code(MathOp::ImmediateDivide);
}

// The binary operator an assignment applies before storing (AddAssign -> Add, ...); Undefined for plain Assign and
// for codes that are not assignments.
MathOp assignmentOperator(MathOp op);

} // namespace zel
