#include "units/units/UnitConversion.h"

namespace quor::units {

UnitConversion UnitConversion::inverse() const
{
    if (isIdentity())
        return *this;
    const double divisor = gain == 0.0 ? 1.0 : gain;
    return {1.0 / divisor, -offset / divisor};
}

UnitConversion UnitConversion::then(const UnitConversion& next) const
{
    if (next.isIdentity())
        return *this;
    if (isIdentity())
        return next;
    return {next.gain * gain, next.gain * offset + next.offset};
}

void UnitConversion::apply(const double* in, double* out, std::size_t count) const
{
    // Locals keep the pair in registers: the compiler cannot otherwise prove that writing out leaves them alone.
    const double g = gain;
    const double o = offset;
    for (std::size_t i = 0; i < count; ++i)
        out[i] = in[i] * g + o;
}

} // namespace quor::units
