// The shared frame clock of animated controls: a worker thread paces it and every frame is delivered on the GUI
// thread as the parameterless `tick` signal. Two shared instances exist while callers hold them: one at the
// default animation rate (24 frames per second unless the user setting changes it) and one at 60 frames per second.
#pragma once

#include "core/objects/RefCountedGuardedObject.h"
#include "core/objects/Signal.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace quor::gui::wx {

class AnimTimerThread;

class AnimTimer : public quor::RefCountedGuardedObject {
public:
    // A timer at `rate` frames per second; a negative rate follows the default animation rate.
    explicit AnimTimer(int rate = -1);
    // Stops the pacing thread (clear the running flag, wake it, join).
    ~AnimTimer() override;
    AnimTimer(const AnimTimer&) = delete;
    AnimTimer& operator=(const AnimTimer&) = delete;

    // The default-rate timer (a strong reference for the caller). The process itself keeps only a guarded pointer,
    // so the timer lives while callers hold it; once it has died the next call creates a new one. GUI thread.
    static quor::RefCountedGuardedPtr<AnimTimer> instance();
    // The timer at a fixed 60 frames per second, handed out the same way.
    static quor::RefCountedGuardedPtr<AnimTimer> fixedRateInstance();

    // Connects a slot (the forms of Signal::connect) to `tick`.
    template <class... Slot> quor::SignalConnection connect(Slot&&... slot)
    {
        return tick.connect(std::forward<Slot>(slot)...);
    }

    // Ignored when 0; otherwise the default rate becomes min(rate, 1000) and the live default-rate timer takes the
    // new period.
    static void setDefaultRate(int rate);
    static int defaultRate();
    // Stops the threads of the shared instances still alive (interval 0, then stop). Called when the application
    // exits.
    static void shutdownAll();

    // Frames per second this timer runs at now.
    int effectiveRate() const;
    // True while ticks are suspended because the event loop is exiting (the pace is slowed to 100 ms meanwhile).
    bool isThrottled() const noexcept { return m_throttled; }

    quor::Signal<> tick;

private:
    static void frame(void* timer);
    void onFrame();
    static int64_t periodMicros(int rate);

    std::unique_ptr<AnimTimerThread> m_thread;
    bool m_throttled = false;
    int m_rate;
};

} // namespace quor::gui::wx
