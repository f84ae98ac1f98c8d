// The worker that paces the shared animation timer: once per cycle it has the GUI thread run a tick, waits until
// the GUI thread has finished it (at most 10 s) and sleeps its interval, so a slow GUI slows the animation instead
// of piling up ticks.
#pragma once

#include "core/objects/Signal.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/Thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace quor::gui::wx {

class AnimTimerThread : public quor::Thread {
public:
    using Callback = void (*)(void* context);

    AnimTimerThread();
    // Clears the running flag, wakes the worker and joins it.
    ~AnimTimerThread() override;

    // Any thread: the interval between ticks in microseconds (0 = as fast as the GUI takes them, 1 ms sleeps);
    // takes effect at once and ends a wait of the worker early.
    void setIntervalMicros(int64_t micros);
    void setInterval(int milliseconds) { setIntervalMicros(int64_t(milliseconds) * 1000); }
    // The function called with context on the GUI thread at every tick (GUI thread).
    void setCallback(void* context, Callback function);

    // Sets the frame-handled event, releasing a worker that waits for the GUI.
    virtual void wake();
    // Waits until the event is set, at most 10,000 ms; answers whether it was set.
    bool waitForTick();

    // The stored interval in units of 100 ns (zero or negative: a relative time).
    int64_t interval();
    // The worker's sleep for a stored interval: |interval| / 10,000 ms, at least 1 ms.
    static int64_t sleepMillisFor(int64_t interval);
    // The number of ticks the worker has posted to the GUI thread since construction (any thread).
    uint64_t postedTicks() const { return m_postedTicks.load(std::memory_order_acquire); }

protected:
    void run() override;
    void onStop() override { wake(); }

private:
    void resetEvent();
    void onTick();

    void* m_context = nullptr;
    Callback m_function = nullptr;
    Signal<> m_tick; // posted to the GUI thread by the worker, emitted there

    // The frame-handled event: manual reset, initially set.
    std::mutex m_eventMutex;
    std::condition_variable m_eventCondition;
    bool m_eventSet = true;

    // Wakes the worker's sleep when the thread stops.
    std::mutex m_sleepMutex;
    std::condition_variable m_sleepCondition;

    quor::CriticalSection m_lock; // guards the interval and the sleep time
    int64_t m_interval = 200000;  // 100 ns units, 20 ms
    int64_t m_sleepMs = 20;
    std::atomic<uint64_t> m_postedTicks{0};
};

} // namespace quor::gui::wx
