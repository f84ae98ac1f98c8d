// The typed scalar exchanged with devices and stored with channel settings: a type code and eight value bytes.
#pragma once

#include <cstdint>

#include "core/text/String.h"

namespace quorcom {

// Type code: low four bits = size in bytes, 0x80 = signed integer, 0x40 = IEEE floating point (72 double,
// 68 float). The value bytes hold the number in the machine's order, widened to 64 bits.
class Var {
public:
    enum : uint8_t {
        UInt8 = 0x01,
        UInt16 = 0x02,
        UInt24 = 0x03,
        UInt32 = 0x04,
        UInt64 = 0x08,
        Int8 = 0x81,
        Int16 = 0x82,
        Int24 = 0x83,
        Int32 = 0x84,
        Int64 = 0x88,
        Float = 0x44,  // 68
        Double = 0x48, // 72
        SignedFlag = 0x80,
        FloatFlag = 0x40,
        SizeMask = 0x0F
    };

    Var() = default;

    static Var fromDouble(double value);
    // An integer of the given type code; the value is cut to the code's size.
    static Var fromInteger(uint8_t type, int64_t value);

    uint8_t type() const { return m_type; }
    unsigned size() const { return m_type & SizeMask; }
    bool isFloat() const { return (m_type & FloatFlag) != 0; }
    bool isSigned() const { return (m_type & SignedFlag) != 0; }
    uint64_t bits() const { return m_bits; }

    // The value as a double (float and integer kinds widened).
    double toDouble() const;
    // The value as text: reals in their shortest form, integers in decimal.
    quor::String toString() const;
    // Reads the value text for the given type code; false (unchanged) when the text is not a number.
    bool fromString(uint8_t type, const quor::String& text);

    friend bool operator==(const Var& a, const Var& b) { return a.m_type == b.m_type && a.m_bits == b.m_bits; }

private:
    uint8_t m_type = Double;
    uint64_t m_bits = 0; // 0.0 as a double
};

} // namespace quorcom
