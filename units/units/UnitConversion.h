// The straight-line conversion between two units of one quantity: to = from * gain + offset. Computed once per
// pair of units and applied to whole blocks of samples by the caller.
#pragma once

#include <cstddef>

namespace quor::units {

struct UnitConversion {
    double gain = 1.0;
    double offset = 0.0;

    // Exactly (1, 0); a NaN is never the identity.
    bool isIdentity() const { return gain == 1.0 && offset == 0.0; }
    // The identity stays the identity; otherwise (1 / g, -offset / g) with g = gain, or 1 when gain is 0 (a unit
    // whose factor is not known yet must not divide by zero).
    UnitConversion inverse() const;
    // This conversion followed by next.
    UnitConversion then(const UnitConversion& next) const;

    double apply(double value) const { return value * gain + offset; }
    // Converts count samples from in into out (in and out may be the same block).
    void apply(const double* in, double* out, std::size_t count) const;
};

} // namespace quor::units
