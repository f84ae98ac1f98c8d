// A cheap millisecond time-of-day clock built from the millisecond tick.
//
// It synchronises with the local wall clock when started and again only when the tick wraps (or steps back); in
// between it counts ticks, so it keeps counting past midnight (values above 86,400,000) instead of wrapping.
#pragma once

#include "core/threads/TickSource.h"

#include <cstdint>

namespace quor {

class TimeOfDayClock {
public:
    explicit TimeOfDayClock(TickSource& source = TickSource::system());

    // Synchronises with the local time of day, then answers now().
    uint32_t start();
    // Milliseconds of the day since the last synchronisation's midnight.
    uint32_t now();

private:
    void synchronise();

    TickSource* m_source;
    uint32_t m_now = 0;        // last result
    uint32_t m_startOfDay = 0; // ms since local midnight at the last synchronisation
    uint32_t m_lastTick = 0;
    uint32_t m_currentTick = 0;
    uint32_t m_baseTick = 0;
};

} // namespace quor
