#include "core/threads/TimerService.h"

#include <algorithm>
#include <climits>

namespace quor {

// ---- TimerServiceImpl ----

TimerServiceImpl::TimerServiceImpl(std::function<void()> callback)
    : m_callback(std::move(callback)), m_timer(std::make_unique<wxTimer>(this, wxID_ANY))
{
    Bind(wxEVT_TIMER, &TimerServiceImpl::onTimer, this, m_timer->GetId());
}

TimerServiceImpl::~TimerServiceImpl()
{
    m_timer->Stop();
}

void TimerServiceImpl::onTimer(wxTimerEvent&)
{
    m_callback();
}

// ---- TimerService ----

TimerService::TimerService(TickSource& ticks)
    : m_ticks(&ticks), m_impl(std::make_unique<TimerServiceImpl>([this] { dispatch(); }))
{
    m_clock = m_ticks->tickMs();
}

TimerService::~TimerService() = default;

TimerService& TimerService::instance()
{
    static TimerService s_instance;
    return s_instance;
}

int64_t TimerService::now()
{
    // The difference is taken modulo 2^32, so a wrap of the tick adds the few milliseconds past it, not -2^32.
    const uint32_t tick = m_ticks->tickMs();
    m_clock += uint32_t(tick - uint32_t(m_clock));
    return int64_t(m_clock);
}

void TimerService::startTimer(int64_t delay)
{
    delay = std::clamp<int64_t>(delay, 0, INT_MAX);
    m_impl->timer().StartOnce(int(delay));
    m_timerPending = true;
}

RefCountedGuardedPtr<TimerSingleShot> TimerService::singleShot(int64_t ms)
{
    const int64_t current = now();
    const int64_t due = current + ms;
    if (!(m_timerPending && due >= m_nextDue)) {
        m_nextDue = due;
        startTimer(due - current);
    }
    RefCountedGuardedPtr<TimerSingleShot> shot(new TimerSingleShot(due));
    m_timers.push_back(shot);
    return shot;
}

void TimerService::dispatch()
{
    // The one-shot toolkit timer has fired (or the caller dispatches by hand): nothing is pending any more, so a
    // slot that schedules a shot starts the timer again.
    m_timerPending = false;
    m_impl->timer().Stop();
    const int64_t current = now();

    std::vector<RefCountedGuardedPtr<TimerSingleShot>> fired;
    for (auto& entry : m_timers) {
        TimerSingleShot* shot = entry.get();
        if (shot && shot->due() <= current) {
            fired.push_back(entry);
            entry.reset();
        }
    }
    std::erase_if(m_timers, [](const RefCountedGuardedPtr<TimerSingleShot>& entry) { return !entry; });

    // The list is consistent from here on, so slots may schedule new shots.
    for (auto& shot : fired)
        if (shot)
            shot->fired.emit();

    int64_t next = INT64_MAX;
    bool any = false;
    for (auto& entry : m_timers)
        if (TimerSingleShot* shot = entry.get()) {
            next = std::min(next, shot->due());
            any = true;
        }
    if (any) {
        m_nextDue = next;
        startTimer(next - current);
    }
}

} // namespace quor
