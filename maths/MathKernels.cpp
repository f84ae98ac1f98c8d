#include "maths/MathKernels.h"

#include "maths/MathVMException.h"

namespace zel::kernel {

namespace {

[[noreturn]] void raiseInvalidArgumentType(MathOp op)
{
    throw MathVMException(quor::String(routineName(op)) + quor::String(": invalid argument type."));
}

bool isIntegerKind(int32_t kind)
{
    return kind == kSigned || kind == kUnsigned;
}

void setRealResult(Scalar& value, double real)
{
    value.kind = kReal;
    value.bits = bitsFromReal(real);
}

void setTruthResult(Scalar& value, int64_t truthValue)
{
    value.kind = kSigned;
    value.bits = static_cast<uint64_t>(truthValue);
}

// Comparisons: exact between integers (signedness respected), in doubles otherwise.
int64_t compareScalars(MathOp op, const Scalar& left, const Scalar& right)
{
    if (isIntegerKind(left.kind) && isIntegerKind(right.kind)) {
        int order;
        if (left.kind == kSigned && right.kind == kSigned) {
            const auto a = static_cast<int64_t>(left.bits);
            const auto b = static_cast<int64_t>(right.bits);
            order = a < b ? -1 : (a > b ? 1 : 0);
        } else if (left.kind == kUnsigned && right.kind == kUnsigned) {
            order = left.bits < right.bits ? -1 : (left.bits > right.bits ? 1 : 0);
        } else if (left.kind == kSigned) {
            order = compareIntegers(static_cast<int64_t>(left.bits), right.bits);
        } else {
            order = -compareIntegers(static_cast<int64_t>(right.bits), left.bits);
        }
        switch (op) {
        case MathOp::Equal:
            return order == 0;
        case MathOp::NotEqual:
            return order != 0;
        case MathOp::Greater:
            return order > 0;
        case MathOp::Less:
            return order < 0;
        case MathOp::GreaterEqual:
            return order >= 0;
        default:
            return order <= 0;
        }
    }
    const double a = toReal(left.kind, left.bits);
    const double b = toReal(right.kind, right.bits);
    switch (op) {
    case MathOp::Equal:
        return equal(a, b);
    case MathOp::NotEqual:
        return notEqual(a, b);
    case MathOp::Greater:
        return greater(a, b);
    case MathOp::Less:
        return less(a, b);
    case MathOp::GreaterEqual:
        return greaterEqual(a, b);
    default:
        return lessEqual(a, b);
    }
}

} // namespace

const char* routineName(MathOp op)
{
    switch (op) {
    case MathOp::Negate:
        return "Negate";
    case MathOp::Not:
        return "Not";
    case MathOp::BitNot:
        return "BitNot";
    case MathOp::Add:
        return "Add";
    case MathOp::Subtract:
        return "Subtract";
    case MathOp::Multiply:
        return "Multiply";
    case MathOp::Divide:
        return "Divide";
    case MathOp::ShiftLeft:
        return "ShiftLeft";
    case MathOp::ShiftRight:
        return "ShiftRight";
    case MathOp::Remainder:
        return "Remainder";
    case MathOp::Power:
        return "Power";
    case MathOp::BitAnd:
        return "And";
    case MathOp::BitOr:
        return "Or";
    case MathOp::BitXor:
        return "Xor";
    case MathOp::LogicalAnd:
        return "LogicalAnd";
    case MathOp::LogicalOr:
        return "LogicalOr";
    case MathOp::Equal:
        return "Equal";
    case MathOp::NotEqual:
        return "NotEqual";
    case MathOp::Greater:
        return "Greater";
    case MathOp::Less:
        return "Less";
    case MathOp::GreaterEqual:
        return "GreaterEqual";
    case MathOp::LessEqual:
        return "LessEqual";
    default:
        return "";
    }
}

void applyBinary(MathOp op, Scalar& left, const Scalar& right)
{
    if (!isBinaryOperator(op))
        throw MathVMException(quor::String("Unhandled Instruction."));
    if (!isValueType(left.kind) || !isValueType(right.kind))
        raiseInvalidArgumentType(op);

    switch (op) {
    case MathOp::Add:
        return setRealResult(left, add(toReal(left.kind, left.bits), toReal(right.kind, right.bits)));
    case MathOp::Subtract:
        return setRealResult(left, subtract(toReal(left.kind, left.bits), toReal(right.kind, right.bits)));
    case MathOp::Multiply:
        return setRealResult(left, multiply(toReal(left.kind, left.bits), toReal(right.kind, right.bits)));
    case MathOp::Divide:
        return setRealResult(left, divide(toReal(left.kind, left.bits), toReal(right.kind, right.bits)));
    case MathOp::Power:
        return setRealResult(left, power(toReal(left.kind, left.bits), toReal(right.kind, right.bits)));
    case MathOp::Remainder:
        if (isIntegerKind(left.kind) && isIntegerKind(right.kind)) {
            if (integerPairType(left.kind, right.kind) == kUnsigned) {
                left.bits = remainder(left.bits, right.bits);
                left.kind = kUnsigned;
            } else {
                left.bits =
                    static_cast<uint64_t>(remainder(static_cast<int64_t>(left.bits), static_cast<int64_t>(right.bits)));
            }
            return;
        }
        return setRealResult(left, remainder(toReal(left.kind, left.bits), toReal(right.kind, right.bits)));
    case MathOp::ShiftLeft:
    case MathOp::ShiftRight: {
        const auto count = static_cast<uint64_t>(toSigned(right.kind, right.bits));
        const bool isLeft = op == MathOp::ShiftLeft;
        if (left.kind == kUnsigned) {
            left.bits = isLeft ? shiftLeft(left.bits, count) : shiftRight(left.bits, count);
        } else {
            const int64_t a = toSigned(left.kind, left.bits);
            left.bits = static_cast<uint64_t>(isLeft ? shiftLeft(a, count) : shiftRight(a, count));
            left.kind = kSigned;
        }
        return;
    }
    case MathOp::BitAnd:
    case MathOp::BitOr:
    case MathOp::BitXor: {
        const int32_t type = integerPairType(left.kind, right.kind);
        // Reals become signed first; the bit operations then give the same bits for both integer types.
        const auto a = static_cast<uint64_t>(toSigned(left.kind, left.bits));
        const auto b = static_cast<uint64_t>(toSigned(right.kind, right.bits));
        left.bits = op == MathOp::BitAnd ? bitAnd(a, b) : (op == MathOp::BitOr ? bitOr(a, b) : bitXor(a, b));
        left.kind = type;
        return;
    }
    case MathOp::LogicalAnd:
        return setTruthResult(left, truth(left.kind, left.bits) && truth(right.kind, right.bits) ? 1 : 0);
    case MathOp::LogicalOr:
        return setTruthResult(left, truth(left.kind, left.bits) || truth(right.kind, right.bits) ? 1 : 0);
    default:
        return setTruthResult(left, compareScalars(op, left, right));
    }
}

void applyUnary(MathOp op, Scalar& value)
{
    if (!isUnaryOperator(op))
        throw MathVMException(quor::String("Unhandled Instruction."));
    if (!isValueType(value.kind))
        raiseInvalidArgumentType(op);

    switch (op) {
    case MathOp::Negate:
        if (value.kind == kReal)
            return setRealResult(value, negate(realFromBits(value.bits)));
        value.bits = static_cast<uint64_t>(negate(value.bits));
        value.kind = kSigned;
        return;
    case MathOp::Not:
        return setTruthResult(value, truth(value.kind, value.bits) ? 0 : 1);
    default:
        if (value.kind == kReal) {
            value.bits = bitNot(realFromBits(value.bits));
            value.kind = kUnsigned;
        } else {
            value.bits = ~value.bits;
        }
        return;
    }
}

} // namespace zel::kernel
