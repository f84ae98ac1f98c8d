// The millisecond tick and the local time of day that the system's clocks are built from.
//
// The tick is a monotonic millisecond count truncated to 32 bits, so it wraps every 49.7 days exactly like the
// tick the clocks were designed around; the clocks handle that wrap themselves. Tests hand the clocks their own
// source to drive the tick across the wrap.
#pragma once

#include <cstdint>

namespace quor {

// A source of the millisecond tick and of the local time of day.
class TickSource {
public:
    virtual ~TickSource() = default;

    // Milliseconds of a monotonic clock, modulo 2^32.
    virtual uint32_t tickMs() = 0;
    // Milliseconds since local midnight: ((hour * 3600 + minute * 60 + second) * 1000 + milliseconds).
    virtual uint32_t timeOfDayMs() = 0;

    // The operating system's source (CLOCK_MONOTONIC and the local wall-clock time); lives for the process.
    static TickSource& system();
};

// The operating system's millisecond tick (TickSource::system().tickMs()).
uint32_t tickMs();

} // namespace quor
