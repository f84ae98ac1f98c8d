// The scalar kernels of the maths language's operators: one inline function per operator and operand type, shared by
// constant folding and by the machine's block loops, so that a folded result is always the evaluated result.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "maths/MathOp.h"

namespace zel::kernel {

// ---- value types and conversions ----

inline constexpr int32_t kSigned = code(MathOp::Integer);
inline constexpr int32_t kUnsigned = code(MathOp::UnsignedInteger);
inline constexpr int32_t kReal = code(MathOp::Real);

// The value that stands for "no integer": the result of a failed real-to-integer conversion and of a remainder by 0.
inline constexpr int64_t kIntegerMin = std::numeric_limits<int64_t>::min();
inline constexpr uint64_t kIntegerMinBits = uint64_t(1) << 63;

inline constexpr bool isValueType(int32_t kind)
{
    return kind >= kSigned && kind <= kReal;
}

inline double realFromBits(uint64_t bits)
{
    return std::bit_cast<double>(bits);
}

inline uint64_t bitsFromReal(double value)
{
    return std::bit_cast<uint64_t>(value);
}

// Truncates toward zero; NaN and values outside the signed 64-bit range give the most negative integer.
inline int64_t realToSigned(double value)
{
    // -2^63 is exact in a double; 2^63 is the first value that no longer fits.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
        return kIntegerMin;
    return static_cast<int64_t>(value);
}

// Truncates toward zero. Values from 2^63 to below 2^64 map onto the upper half, negative values down to -2^63 give
// the two's complement of the truncated value; NaN and anything else give 0x8000000000000000.
inline uint64_t realToUnsigned(double value)
{
    if (value >= 0.0 && value < 18446744073709551616.0)
        return static_cast<uint64_t>(value);
    if (value < 0.0 && value >= -9223372036854775808.0)
        return static_cast<uint64_t>(static_cast<int64_t>(value));
    return kIntegerMinBits;
}

// The value of a typed 64-bit word as a double (unsigned as unsigned).
inline double toReal(int32_t kind, uint64_t bits)
{
    if (kind == kReal)
        return realFromBits(bits);
    if (kind == kUnsigned)
        return static_cast<double>(bits);
    return static_cast<double>(static_cast<int64_t>(bits));
}

// A typed word as a signed integer: reals truncated, integers by bit pattern.
inline int64_t toSigned(int32_t kind, uint64_t bits)
{
    return kind == kReal ? realToSigned(realFromBits(bits)) : static_cast<int64_t>(bits);
}

// A typed word as an unsigned integer: reals by the unsigned conversion, integers by bit pattern.
inline uint64_t toUnsigned(int32_t kind, uint64_t bits)
{
    return kind == kReal ? realToUnsigned(realFromBits(bits)) : bits;
}

// ---- truth ----

// An integer is true when it is not 0; a real is true when it is not 0 or is NaN.
inline bool truth(double value)
{
    return value != 0.0; // NaN != 0 holds
}
inline bool truth(int64_t value)
{
    return value != 0;
}
inline bool truth(uint64_t value)
{
    return value != 0;
}
inline bool truth(int32_t kind, uint64_t bits)
{
    return kind == kReal ? truth(realFromBits(bits)) : bits != 0;
}

// ---- arithmetic in doubles (+ - * / **, and the immediates) ----

inline double add(double a, double b)
{
    return a + b;
}
inline double subtract(double a, double b)
{
    return a - b;
}
inline double multiply(double a, double b)
{
    return a * b;
}
// Plain IEEE: x/0 is +inf or -inf by the sign of x, NaN for 0/0 and NaN.
inline double divide(double a, double b)
{
    return a / b;
}
inline double power(double a, double b)
{
    return std::pow(a, b);
}
// The immediates that the optimiser writes: the top of the stack combined with a constant.
inline double multiplyImmediate(double top, double immediate)
{
    return top * immediate;
}
inline double addImmediate(double top, double immediate)
{
    return top + immediate;
}
inline double immediateSubtract(double top, double immediate)
{
    return immediate - top;
}
inline double immediateDivide(double top, double immediate)
{
    return immediate / top;
}

// ---- remainder ----

// The sign of the dividend; a divisor of 0 gives the most negative integer; INT64_MIN % -1 gives 0 (the hardware
// division would trap).
inline int64_t remainder(int64_t a, int64_t b)
{
    if (b == 0)
        return kIntegerMin;
    if (b == -1)
        return 0;
    return a % b;
}
inline uint64_t remainder(uint64_t a, uint64_t b)
{
    return b == 0 ? kIntegerMinBits : a % b;
}
inline double remainder(double a, double b)
{
    return std::fmod(a, b);
}

// ---- shifts (count & 63; left shifts bring in zeros) ----

inline int64_t shiftLeft(int64_t a, uint64_t count)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) << (count & 63));
}
inline uint64_t shiftLeft(uint64_t a, uint64_t count)
{
    return a << (count & 63);
}
// Arithmetic for signed values.
inline int64_t shiftRight(int64_t a, uint64_t count)
{
    return a >> (count & 63);
}
// Logical for unsigned values.
inline uint64_t shiftRight(uint64_t a, uint64_t count)
{
    return a >> (count & 63);
}

// ---- bitwise ----

template <class T> inline T bitAnd(T a, T b)
{
    return a & b;
}
template <class T> inline T bitOr(T a, T b)
{
    return a | b;
}
template <class T> inline T bitXor(T a, T b)
{
    return a ^ b;
}

// ---- logic (results are 0 or 1) ----

template <class A, class B> inline int64_t logicalAnd(A a, B b)
{
    return truth(a) && truth(b) ? 1 : 0;
}
template <class A, class B> inline int64_t logicalOr(A a, B b)
{
    return truth(a) || truth(b) ? 1 : 0;
}

// ---- comparisons (results are 0 or 1; integers compare exactly with their signedness, NaN compares false and is
// unequal to everything) ----

// Three-way order of two integers of either signedness: -1, 0 or 1.
inline int compareIntegers(int64_t a, uint64_t b)
{
    if (a < 0)
        return -1;
    const uint64_t ua = static_cast<uint64_t>(a);
    return ua < b ? -1 : (ua > b ? 1 : 0);
}

inline int64_t equal(double a, double b)
{
    return a == b;
}
inline int64_t notEqual(double a, double b)
{
    return !(a == b);
}
inline int64_t greater(double a, double b)
{
    return a > b;
}
inline int64_t less(double a, double b)
{
    return a < b;
}
inline int64_t greaterEqual(double a, double b)
{
    return a >= b;
}
inline int64_t lessEqual(double a, double b)
{
    return a <= b;
}
template <class T> inline int64_t equal(T a, T b)
{
    return a == b;
}
template <class T> inline int64_t notEqual(T a, T b)
{
    return a != b;
}
template <class T> inline int64_t greater(T a, T b)
{
    return a > b;
}
template <class T> inline int64_t less(T a, T b)
{
    return a < b;
}
template <class T> inline int64_t greaterEqual(T a, T b)
{
    return a >= b;
}
template <class T> inline int64_t lessEqual(T a, T b)
{
    return a <= b;
}

// ---- unary ----

inline double negate(double a)
{
    return -a;
}
// Two's complement for both integer types; the result is signed.
inline int64_t negate(int64_t a)
{
    return static_cast<int64_t>(0 - static_cast<uint64_t>(a));
}
inline int64_t negate(uint64_t a)
{
    return static_cast<int64_t>(0 - a);
}
template <class T> inline int64_t logicalNot(T a)
{
    return truth(a) ? 0 : 1;
}
inline int64_t bitNot(int64_t a)
{
    return ~a;
}
inline uint64_t bitNot(uint64_t a)
{
    return ~a;
}
// Reals become unsigned first.
inline uint64_t bitNot(double a)
{
    return ~realToUnsigned(a);
}

// ---- compound assignments that compute in signed 64 bits (<<= >>= %= &= |= ^=) ----

inline int64_t assignShiftLeft(int64_t a, int64_t b)
{
    return shiftLeft(a, static_cast<uint64_t>(b));
}
inline int64_t assignShiftRight(int64_t a, int64_t b)
{
    return shiftRight(a, static_cast<uint64_t>(b));
}
inline int64_t assignRemainder(int64_t a, int64_t b)
{
    return remainder(a, b);
}

// ---- typed scalars ----

// Reconciles two integer operands (reals first become signed): two signed stay signed, any unsigned operand makes
// the pair unsigned.
inline int32_t integerPairType(int32_t leftKind, int32_t rightKind)
{
    return (leftKind == kUnsigned || rightKind == kUnsigned) ? kUnsigned : kSigned;
}

// A typed 64-bit value: kind 25, 26 or 27 and its bits.
struct Scalar {
    int32_t kind = 0;
    uint64_t bits = 0;
};

// left = left op right for a binary operator 6 to 24 with the language's typing rules. Throws MathVMException
// "<Routine>: invalid argument type." when an operand is not of kind 25, 26 or 27, and "Unhandled Instruction." for
// an opcode that is not a binary operator.
void applyBinary(MathOp op, Scalar& left, const Scalar& right);

// value = op value for the prefix operators 3 to 5; the same failures.
void applyUnary(MathOp op, Scalar& value);

// The name the fold routines give in their messages ("Add", "ShiftLeft", ...); empty for other codes.
const char* routineName(MathOp op);

} // namespace zel::kernel
