#include "maths/machine/MathOperators.h"

#include <cstring>

#include "maths/MathVMException.h"

namespace zel::blockops {

namespace {

using kernel::kReal;
using kernel::kSigned;
using kernel::kUnsigned;
using kernel::Scalar;

// The block's samples as doubles: its own array when it already holds them, else converted into scratch.
const double* realsOf(const MathValueBlock& block, double* scratch)
{
    const size_t n = block.count;
    if (block.constant) {
        const double value = block.real(0);
        for (size_t i = 0; i < n; ++i)
            scratch[i] = value;
        return scratch;
    }
    if (block.uniformType == kReal)
        return block.reals();
    for (size_t i = 0; i < n; ++i)
        scratch[i] = block.real(i);
    return scratch;
}

// The block's samples as signed integers (reals truncated, integers by bit pattern).
const int64_t* signedsOf(const MathValueBlock& block, int64_t* scratch)
{
    const size_t n = block.count;
    if (!block.constant && (block.uniformType == kSigned || block.uniformType == kUnsigned))
        return block.signeds();
    if (block.constant) {
        const int64_t value = kernel::toSigned(block.tag(0), block.bits(0));
        for (size_t i = 0; i < n; ++i)
            scratch[i] = value;
        return scratch;
    }
    for (size_t i = 0; i < n; ++i)
        scratch[i] = kernel::toSigned(block.tag(i), block.bits(i));
    return scratch;
}

// The truth of each sample (D7: integers when not 0, reals when not 0 or NaN).
void truthsOf(const MathValueBlock& block, uint8_t* out)
{
    const size_t n = block.count;
    if (block.constant) {
        std::memset(out, kernel::truth(block.tag(0), block.bits(0)) ? 1 : 0, n);
        return;
    }
    if (block.uniformType == kReal) {
        const double* values = block.reals();
        for (size_t i = 0; i < n; ++i)
            out[i] = kernel::truth(values[i]);
        return;
    }
    if (block.uniformType == kSigned || block.uniformType == kUnsigned) {
        for (size_t i = 0; i < n; ++i)
            out[i] = block.values[i] != 0;
        return;
    }
    for (size_t i = 0; i < n; ++i)
        out[i] = kernel::truth(block.tag(i), block.bits(i));
}

// The type every sample of a block has, or 0 when they differ.
int32_t typeOf(const MathValueBlock& block)
{
    return block.uniformType;
}

bool isInteger(int32_t kind)
{
    return kind == kSigned || kind == kUnsigned;
}

// Any pair of operands, one sample at a time through the shared scalar operator: the path for mixed blocks and
// the rare integer forms.
void perSample(MathOp op, MathValueBlock& left, const MathValueBlock& right)
{
    const size_t n = left.count;
    int32_t tags[kMathBlockSize];
    uint64_t values[kMathBlockSize];
    for (size_t i = 0; i < n; ++i) {
        Scalar value = left.scalar(i);
        kernel::applyBinary(op, value, right.scalar(i));
        tags[i] = value.kind;
        values[i] = value.bits;
    }
    left.setMixed(n);
    std::memcpy(left.tags, tags, n * sizeof(int32_t));
    std::memcpy(left.values, values, n * sizeof(uint64_t));
    left.unify();
}

template <class F> void realLoop(MathValueBlock& left, const MathValueBlock& right, F f)
{
    const size_t n = left.count;
    double scratchA[kMathBlockSize];
    double scratchB[kMathBlockSize];
    const double* a = realsOf(left, scratchA);
    const double* b = realsOf(right, scratchB);
    double* out = left.reals();
    for (size_t i = 0; i < n; ++i)
        out[i] = f(a[i], b[i]);
    left.setUniform(kReal, n);
}

// A comparison in doubles (any real operand); the result is signed 0 or 1.
template <class F> void realCompare(MathValueBlock& left, const MathValueBlock& right, F f)
{
    const size_t n = left.count;
    double scratchA[kMathBlockSize];
    double scratchB[kMathBlockSize];
    const double* a = realsOf(left, scratchA);
    const double* b = realsOf(right, scratchB);
    int64_t* out = left.signeds();
    for (size_t i = 0; i < n; ++i)
        out[i] = f(a[i], b[i]);
    left.setUniform(kSigned, n);
}

// Two operands of one integer type, as T; f gives the result word.
template <class T, class F> void integerLoop(MathValueBlock& left, const MathValueBlock& right, int32_t resultKind, F f)
{
    const size_t n = left.count;
    T a[kMathBlockSize];
    T b[kMathBlockSize];
    for (size_t i = 0; i < n; ++i) {
        a[i] = static_cast<T>(left.bits(i));
        b[i] = static_cast<T>(right.bits(i));
    }
    uint64_t* out = left.values;
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint64_t>(f(a[i], b[i]));
    left.setUniform(resultKind, n);
}

template <class T> bool integerComparison(MathOp op, MathValueBlock& left, const MathValueBlock& right)
{
    switch (op) {
    case MathOp::Equal:
        integerLoop<T>(left, right, kSigned, [](T a, T b) { return kernel::equal(a, b); });
        return true;
    case MathOp::NotEqual:
        integerLoop<T>(left, right, kSigned, [](T a, T b) { return kernel::notEqual(a, b); });
        return true;
    case MathOp::Greater:
        integerLoop<T>(left, right, kSigned, [](T a, T b) { return kernel::greater(a, b); });
        return true;
    case MathOp::Less:
        integerLoop<T>(left, right, kSigned, [](T a, T b) { return kernel::less(a, b); });
        return true;
    case MathOp::GreaterEqual:
        integerLoop<T>(left, right, kSigned, [](T a, T b) { return kernel::greaterEqual(a, b); });
        return true;
    case MathOp::LessEqual:
        integerLoop<T>(left, right, kSigned, [](T a, T b) { return kernel::lessEqual(a, b); });
        return true;
    default:
        return false;
    }
}

template <class F> void logicLoop(MathValueBlock& left, const MathValueBlock& right, F f)
{
    const size_t n = left.count;
    uint8_t a[kMathBlockSize];
    uint8_t b[kMathBlockSize];
    truthsOf(left, a);
    truthsOf(right, b);
    int64_t* out = left.signeds();
    for (size_t i = 0; i < n; ++i)
        out[i] = f(a[i], b[i]);
    left.setUniform(kSigned, n);
}

[[noreturn]] void raiseInvalid(MathOp op)
{
    throw MathVMException(quor::String(kernel::routineName(op)) + quor::String(": invalid argument type."));
}

bool isValueBlock(const MathValueBlock& block)
{
    return block.uniformType == 0 || kernel::isValueType(block.uniformType);
}

} // namespace

void binary(MathOp op, MathValueBlock& left, const MathValueBlock& right)
{
    if (!isValueBlock(left) || !isValueBlock(right))
        raiseInvalid(op);
    if (left.constant && right.constant) {
        Scalar value = left.scalar(0);
        kernel::applyBinary(op, value, right.scalar(0));
        left.setConstant(value.kind, value.bits, left.count);
        return;
    }
    const int32_t leftType = typeOf(left);
    const int32_t rightType = typeOf(right);
    const bool sameInteger = leftType == rightType && isInteger(leftType);
    const bool anyReal = leftType == kReal || rightType == kReal;

    switch (op) {
    case MathOp::Add:
        return realLoop(left, right, [](double a, double b) { return kernel::add(a, b); });
    case MathOp::Subtract:
        return realLoop(left, right, [](double a, double b) { return kernel::subtract(a, b); });
    case MathOp::Multiply:
        return realLoop(left, right, [](double a, double b) { return kernel::multiply(a, b); });
    case MathOp::Divide:
        return realLoop(left, right, [](double a, double b) { return kernel::divide(a, b); });
    case MathOp::Power:
        return realLoop(left, right, [](double a, double b) { return kernel::power(a, b); });
    case MathOp::Remainder:
        if (anyReal && leftType && rightType)
            return realLoop(left, right, [](double a, double b) { return kernel::remainder(a, b); });
        if (sameInteger && leftType == kSigned)
            return integerLoop<int64_t>(left, right, kSigned,
                                        [](int64_t a, int64_t b) { return kernel::remainder(a, b); });
        if (sameInteger)
            return integerLoop<uint64_t>(left, right, kUnsigned,
                                         [](uint64_t a, uint64_t b) { return kernel::remainder(a, b); });
        return perSample(op, left, right);
    case MathOp::LogicalAnd:
        return logicLoop(left, right, [](uint8_t a, uint8_t b) -> int64_t { return a && b; });
    case MathOp::LogicalOr:
        return logicLoop(left, right, [](uint8_t a, uint8_t b) -> int64_t { return a || b; });
    case MathOp::Equal:
    case MathOp::NotEqual:
    case MathOp::Greater:
    case MathOp::Less:
    case MathOp::GreaterEqual:
    case MathOp::LessEqual:
        if (anyReal && leftType && rightType) {
            switch (op) {
            case MathOp::Equal:
                return realCompare(left, right, [](double a, double b) { return kernel::equal(a, b); });
            case MathOp::NotEqual:
                return realCompare(left, right, [](double a, double b) { return kernel::notEqual(a, b); });
            case MathOp::Greater:
                return realCompare(left, right, [](double a, double b) { return kernel::greater(a, b); });
            case MathOp::Less:
                return realCompare(left, right, [](double a, double b) { return kernel::less(a, b); });
            case MathOp::GreaterEqual:
                return realCompare(left, right, [](double a, double b) { return kernel::greaterEqual(a, b); });
            default:
                return realCompare(left, right, [](double a, double b) { return kernel::lessEqual(a, b); });
            }
        }
        if (sameInteger && leftType == kSigned && integerComparison<int64_t>(op, left, right))
            return;
        if (sameInteger && integerComparison<uint64_t>(op, left, right))
            return;
        return perSample(op, left, right);
    case MathOp::BitAnd:
    case MathOp::BitOr:
    case MathOp::BitXor:
        if (leftType && rightType) {
            // Reals become signed first; the bits are the same for both integer types.
            const size_t n = left.count;
            int64_t scratchA[kMathBlockSize];
            int64_t scratchB[kMathBlockSize];
            const int64_t* a = signedsOf(left, scratchA);
            const int64_t* b = signedsOf(right, scratchB);
            int64_t* out = left.signeds();
            if (op == MathOp::BitAnd) {
                for (size_t i = 0; i < n; ++i)
                    out[i] = kernel::bitAnd(a[i], b[i]);
            } else if (op == MathOp::BitOr) {
                for (size_t i = 0; i < n; ++i)
                    out[i] = kernel::bitOr(a[i], b[i]);
            } else {
                for (size_t i = 0; i < n; ++i)
                    out[i] = kernel::bitXor(a[i], b[i]);
            }
            left.setUniform(kernel::integerPairType(leftType, rightType), n);
            return;
        }
        return perSample(op, left, right);
    case MathOp::ShiftLeft:
    case MathOp::ShiftRight:
        if (leftType && rightType) {
            const size_t n = left.count;
            int64_t scratchB[kMathBlockSize];
            const int64_t* counts = signedsOf(right, scratchB);
            const bool isLeft = op == MathOp::ShiftLeft;
            if (leftType == kUnsigned) {
                uint64_t a[kMathBlockSize];
                for (size_t i = 0; i < n; ++i)
                    a[i] = left.bits(i);
                for (size_t i = 0; i < n; ++i) {
                    const auto c = static_cast<uint64_t>(counts[i]);
                    left.values[i] = isLeft ? kernel::shiftLeft(a[i], c) : kernel::shiftRight(a[i], c);
                }
                left.setUniform(kUnsigned, n);
            } else {
                int64_t scratchA[kMathBlockSize];
                const int64_t* a = signedsOf(left, scratchA);
                int64_t* out = left.signeds();
                for (size_t i = 0; i < n; ++i) {
                    const auto c = static_cast<uint64_t>(counts[i]);
                    out[i] = isLeft ? kernel::shiftLeft(a[i], c) : kernel::shiftRight(a[i], c);
                }
                left.setUniform(kSigned, n);
            }
            return;
        }
        return perSample(op, left, right);
    default:
        return perSample(op, left, right);
    }
}

void unary(MathOp op, MathValueBlock& value)
{
    if (!isValueBlock(value))
        raiseInvalid(op);
    const size_t n = value.count;
    if (value.constant) {
        Scalar scalar = value.scalar(0);
        kernel::applyUnary(op, scalar);
        value.setConstant(scalar.kind, scalar.bits, n);
        return;
    }
    if (op == MathOp::Negate && value.uniformType == kReal) {
        double* values = value.reals();
        for (size_t i = 0; i < n; ++i)
            values[i] = kernel::negate(values[i]);
        return;
    }
    if (op == MathOp::Not) {
        uint8_t truths[kMathBlockSize];
        truthsOf(value, truths);
        int64_t* out = value.signeds();
        for (size_t i = 0; i < n; ++i)
            out[i] = truths[i] ? 0 : 1;
        value.setUniform(kSigned, n);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        Scalar scalar = value.scalar(i);
        kernel::applyUnary(op, scalar);
        value.tags[i] = scalar.kind;
        value.values[i] = scalar.bits;
    }
    value.setMixed(n);
    value.unify();
}

void immediate(MathOp op, MathValueBlock& value, double operand)
{
    const size_t n = value.count;
    if (value.constant) {
        const double a = value.real(0);
        double result = 0.0;
        switch (op) {
        case MathOp::MultiplyImmediate:
            result = kernel::multiplyImmediate(a, operand);
            break;
        case MathOp::AddImmediate:
            result = kernel::addImmediate(a, operand);
            break;
        case MathOp::ImmediateSubtract:
            result = kernel::immediateSubtract(a, operand);
            break;
        default:
            result = kernel::immediateDivide(a, operand);
            break;
        }
        value.setConstant(kReal, kernel::bitsFromReal(result), n);
        return;
    }
    double scratch[kMathBlockSize];
    const double* a = realsOf(value, scratch);
    double* out = value.reals();
    switch (op) {
    case MathOp::MultiplyImmediate:
        for (size_t i = 0; i < n; ++i)
            out[i] = kernel::multiplyImmediate(a[i], operand);
        break;
    case MathOp::AddImmediate:
        for (size_t i = 0; i < n; ++i)
            out[i] = kernel::addImmediate(a[i], operand);
        break;
    case MathOp::ImmediateSubtract:
        for (size_t i = 0; i < n; ++i)
            out[i] = kernel::immediateSubtract(a[i], operand);
        break;
    default:
        for (size_t i = 0; i < n; ++i)
            out[i] = kernel::immediateDivide(a[i], operand);
        break;
    }
    value.setUniform(kReal, n);
}

void compoundAssign(MathOp op, MathValueBlock& current, const MathValueBlock& value)
{
    const int32_t variable = current.variable;
    switch (op) {
    case MathOp::AddAssign:
    case MathOp::SubtractAssign:
    case MathOp::MultiplyAssign:
    case MathOp::DivideAssign:
        binary(assignmentOperator(op), current, value);
        current.variable = variable;
        return;
    default:
        break;
    }
    if (!isValueBlock(current) || !isValueBlock(value))
        raiseInvalid(assignmentOperator(op));
    const bool bothConstant = current.constant && value.constant;
    const size_t n = bothConstant ? 1 : current.count;
    int64_t scratchA[kMathBlockSize];
    int64_t scratchB[kMathBlockSize];
    const int64_t* a = signedsOf(current, scratchA);
    const int64_t* b = signedsOf(value, scratchB);
    int64_t out[kMathBlockSize];
    for (size_t i = 0; i < n; ++i) {
        switch (op) {
        case MathOp::ShiftLeftAssign:
            out[i] = kernel::assignShiftLeft(a[i], b[i]);
            break;
        case MathOp::ShiftRightAssign:
            out[i] = kernel::assignShiftRight(a[i], b[i]);
            break;
        case MathOp::RemainderAssign:
            out[i] = kernel::assignRemainder(a[i], b[i]);
            break;
        case MathOp::BitAndAssign:
            out[i] = kernel::bitAnd(a[i], b[i]);
            break;
        case MathOp::BitOrAssign:
            out[i] = kernel::bitOr(a[i], b[i]);
            break;
        default:
            out[i] = kernel::bitXor(a[i], b[i]);
            break;
        }
    }
    if (bothConstant) {
        current.setConstant(kSigned, static_cast<uint64_t>(out[0]), current.count);
    } else {
        std::memcpy(current.values, out, n * sizeof(int64_t));
        current.setUniform(kSigned, n);
    }
    current.variable = variable;
}

} // namespace zel::blockops
