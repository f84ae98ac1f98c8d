#include "logdata/source/BackgroundPriority.h"

#include <sched.h>

namespace zel {

// Thread id 0 in the scheduler calls means the calling thread. The reset-on-fork flag comes back with the policy and
// is kept as it was.

bool BackgroundPriority::lower()
{
    if (m_lowered)
        return true;
    const int current = ::sched_getscheduler(0);
    if (current < 0 || (current & ~SCHED_RESET_ON_FORK) != SCHED_OTHER)
        return false;
    const sched_param parameters{};
    m_resetOnFork = current & SCHED_RESET_ON_FORK;
    m_lowered = ::sched_setscheduler(0, SCHED_BATCH | m_resetOnFork, &parameters) == 0;
    return m_lowered;
}

bool BackgroundPriority::restore()
{
    if (!m_lowered)
        return true;
    const sched_param parameters{};
    if (::sched_setscheduler(0, SCHED_OTHER | m_resetOnFork, &parameters) != 0)
        return false;
    m_lowered = false;
    return true;
}

} // namespace zel
