#include "core/threads/TimeOfDayClock.h"

namespace quor {

TimeOfDayClock::TimeOfDayClock(TickSource& source) : m_source(&source)
{
}

void TimeOfDayClock::synchronise()
{
    m_startOfDay = m_source->timeOfDayMs();
    m_baseTick = m_lastTick = m_source->tickMs();
}

uint32_t TimeOfDayClock::start()
{
    synchronise();
    return now();
}

uint32_t TimeOfDayClock::now()
{
    uint32_t tick = m_source->tickMs();
    m_currentTick = tick;
    if (tick < m_lastTick) {
        // The tick wrapped (or went back): take the wall clock again as the new base.
        synchronise();
        tick = m_source->tickMs();
        m_currentTick = tick;
    }
    const uint32_t result = m_startOfDay + (tick - m_baseTick);
    m_now = result;
    m_lastTick = tick;
    return result;
}

} // namespace quor
