#include "logdata/channels/Var.h"

#include <cmath>
#include <cstring>

namespace quorcom {

Var Var::fromDouble(double value)
{
    Var v;
    v.m_type = Double;
    std::memcpy(&v.m_bits, &value, sizeof value);
    return v;
}

Var Var::fromInteger(uint8_t type, int64_t value)
{
    Var v;
    v.m_type = type;
    const unsigned size = type & SizeMask;
    uint64_t bits = static_cast<uint64_t>(value);
    if (size > 0 && size < 8)
        bits &= (uint64_t(1) << (8 * size)) - 1;
    v.m_bits = bits;
    return v;
}

double Var::toDouble() const
{
    if (isFloat()) {
        if (size() == 4) {
            float f;
            const uint32_t low = static_cast<uint32_t>(m_bits);
            std::memcpy(&f, &low, sizeof f);
            return f;
        }
        double d;
        std::memcpy(&d, &m_bits, sizeof d);
        return d;
    }
    const unsigned n = size();
    if (isSigned() && n > 0 && n < 8) {
        const uint64_t sign = uint64_t(1) << (8 * n - 1);
        const uint64_t mask = (uint64_t(1) << (8 * n)) - 1;
        const uint64_t v = m_bits & mask;
        return (v & sign) ? static_cast<double>(static_cast<int64_t>(v | ~mask)) : static_cast<double>(v);
    }
    if (isSigned())
        return static_cast<double>(static_cast<int64_t>(m_bits));
    return static_cast<double>(m_bits);
}

quor::String Var::toString() const
{
    if (isFloat())
        return quor::toString(toDouble(), 'g', 17);
    if (isSigned()) {
        const unsigned n = size();
        uint64_t v = m_bits;
        if (n > 0 && n < 8 && (v & (uint64_t(1) << (8 * n - 1))))
            v |= ~((uint64_t(1) << (8 * n)) - 1);
        return quor::numberToString(static_cast<long long>(v), 10);
    }
    return quor::numberToString(static_cast<unsigned long long>(m_bits), 10);
}

bool Var::fromString(uint8_t type, const quor::String& text)
{
    const quor::String trimmed = text.trimmed();
    if (trimmed.empty())
        return false;
    if (type & FloatFlag) {
        double value = 0;
        if (!trimmed.ToCDouble(&value))
            return false;
        if ((type & SizeMask) == 4) {
            const float f = static_cast<float>(value);
            uint32_t low;
            std::memcpy(&low, &f, sizeof low);
            m_type = type;
            m_bits = low;
            return true;
        }
        *this = fromDouble(value);
        m_type = type;
        return true;
    }
    // Integers take the whole text: digits after an optional minus sign for signed types.
    const bool signedType = (type & SignedFlag) != 0;
    for (size_t i = 0; i < trimmed.length(); ++i) {
        const wchar_t c = trimmed[i];
        if (!(c >= L'0' && c <= L'9') && !(i == 0 && c == L'-' && signedType && trimmed.length() > 1))
            return false;
    }
    bool ok = false;
    if (signedType) {
        const int64_t value = trimmed.toInt64(&ok, 10);
        if (!ok)
            return false;
        *this = fromInteger(type, value);
        return true;
    }
    const uint64_t value = trimmed.toUInt64(&ok, 10);
    if (!ok)
        return false;
    *this = fromInteger(type, static_cast<int64_t>(value));
    return true;
}

} // namespace quorcom
