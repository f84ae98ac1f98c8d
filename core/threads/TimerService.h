// One-shot timers on the GUI thread: any number of them multiplexed onto one toolkit timer and ordered by a 64-bit
// millisecond clock that keeps counting across the wrap of the 32-bit system tick.
#pragma once

#include "core/objects/RefCountedGuardedObject.h"
#include "core/objects/Signal.h"
#include "core/threads/TickSource.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace quor {

// One scheduled shot: `fired` is emitted on the GUI thread when it is due. It lives while the caller or the service
// holds it; after firing only the caller's reference keeps it.
class TimerSingleShot : public RefCountedGuardedObject {
public:
    explicit TimerSingleShot(int64_t due) : m_due(due) {}

    Signal<> fired;
    // Due time on the service clock (ms).
    int64_t due() const noexcept { return m_due; }

private:
    int64_t m_due;
};

// The toolkit event handler that owns the service's one timer and calls the service back when it fires.
class TimerServiceImpl : public wxEvtHandler {
public:
    explicit TimerServiceImpl(std::function<void()> callback);
    ~TimerServiceImpl() override;

    wxTimer& timer() { return *m_timer; }

private:
    void onTimer(wxTimerEvent& event);

    std::function<void()> m_callback;
    std::unique_ptr<wxTimer> m_timer;
};

class TimerService {
public:
    // A service on its own clock; the process uses instance(), tests drive their own with a substitute tick.
    explicit TimerService(TickSource& ticks = TickSource::system());
    ~TimerService();
    TimerService(const TimerService&) = delete;
    TimerService& operator=(const TimerService&) = delete;

    // The process-wide service, created on first use and destroyed at exit. GUI thread only.
    static TimerService& instance();

    // Schedules a shot due `ms` milliseconds from now; the caller connects to its `fired` signal.
    RefCountedGuardedPtr<TimerSingleShot> singleShot(int64_t ms);
    // The service clock: the system tick extended to 64 bits (read it at least once per 49.7 days).
    int64_t now();

    // Emits `fired` of every due shot, in scheduling order, and restarts the toolkit timer for the next one.
    // The toolkit timer calls it; tests call it directly.
    void dispatch();

    // The due time the toolkit timer was last started for, and whether it is still pending.
    int64_t nextDue() const noexcept { return m_nextDue; }
    bool isTimerPending() const noexcept { return m_timerPending; }
    // Number of scheduled entries (live or not yet compacted).
    size_t scheduledCount() const noexcept { return m_timers.size(); }

private:
    void startTimer(int64_t delay);

    TickSource* m_ticks;
    std::unique_ptr<TimerServiceImpl> m_impl;
    std::vector<RefCountedGuardedPtr<TimerSingleShot>> m_timers; // scheduled shots in scheduling order
    int64_t m_nextDue = 0;
    uint64_t m_clock = 0; // low 32 bits: the last tick read
    bool m_timerPending = false;
};

} // namespace quor
