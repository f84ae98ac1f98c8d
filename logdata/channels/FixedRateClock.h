// The time line of a fixed-rate channel: where each sample lies in time and which sample a time falls on.
#pragma once

#include <cstdint>

#include "logdata/channels/LogRate.h"

namespace zel {

// Sample i lies at ⌊i × tick⌋ nanoseconds, where the tick is kept as the exact fraction tickNumerator /
// tickDenominator of nanoseconds (a tick of 1/1024 s is 1953125/2 ns), so a sample's time leads back to that sample
// and times do not drift over long logs. Times past the signed 64-bit range saturate at its maximum: a damaged rate
// yields far-off times, never wrapped ones.
struct FixedRateClock {
    // 0: no tick, every sample stands at time 0.
    uint64_t tickNumerator = 0;
    uint64_t tickDenominator = 1;
    uint64_t count = 0;

    // The clock of a rate's period (periodic kinds only; any other kind, and a period that is not positive, has no
    // tick). A tick longer than the signed 64-bit nanosecond range is held at that range.
    static FixedRateClock fromRate(const LogRate& rate, uint64_t count);

    // The tick in whole nanoseconds, truncated.
    int64_t period() const;
    // The index of the last sample at or before time: ⌈(time + 1) × D / N⌉ − 1 for a tick of N / D. False before
    // the first and past the last sample.
    bool indexAtTime(int64_t time, uint64_t& index) const;
    int64_t timeAtIndex(uint64_t index) const;
    // The time of the sample after the last one.
    int64_t duration() const { return timeAtIndex(count); }
};

} // namespace zel
