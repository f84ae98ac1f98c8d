// Sampling of a channel as stored with setups and logs: a kind and a period in rational seconds.
#pragma once

#include <cstdint>

namespace zel {

// A rate kind with its period; special kinds carry the period 1/1.
struct LogRate {
    enum Kind : uint8_t {
        Off = 0,
        Periodic = 1,
        Burst = 251,
        PeriodicVariant = 252,
        Constant = 253,
        Undefined = 254,
        Variable = 255
    };

    uint8_t kind = Off;
    int64_t numerator = 1;
    int64_t denominator = 1;

    // The period in nanoseconds for the periodic kinds (1, 251, 252), in integer steps (numerator × (10^9 /
    // denominator) below 10^9, numerator / (denominator / 10^9) above); 0 for other kinds and a zero numerator or a
    // denominator that is not positive. A period past the signed 64-bit range saturates at its end.
    int64_t periodNanoseconds() const;

    friend bool operator==(const LogRate& a, const LogRate& b)
    {
        return a.kind == b.kind && a.numerator == b.numerator && a.denominator == b.denominator;
    }
};

} // namespace zel
