#include "core/threads/AnimTimer.h"

#include "core/threads/AnimTimerThread.h"

#include <wx/evtloop.h>

#include <algorithm>
#include <atomic>

namespace quor::gui::wx {
namespace {

std::atomic<int> s_defaultRate{24};
quor::GuardedPtr<AnimTimer> s_defaultInstance;
quor::GuardedPtr<AnimTimer> s_fixedInstance;

constexpr int fixedRate = 60;
constexpr int64_t throttledMicros = 100000;

// Whether the event loop has been asked to exit. The toolkit keeps that state in a protected member of the loop
// base and offers no accessor; a member pointer taken through a derived class reads it legally.
struct EventLoopExitState : wxEventLoopBase {
    static bool isExitRequested(const wxEventLoopBase& loop) { return loop.*(&EventLoopExitState::m_shouldExit); }
};

quor::RefCountedGuardedPtr<AnimTimer> sharedInstance(quor::GuardedPtr<AnimTimer>& slot, int rate)
{
    if (AnimTimer* alive = slot.get())
        return quor::RefCountedGuardedPtr<AnimTimer>(alive);
    quor::RefCountedGuardedPtr<AnimTimer> timer(new AnimTimer(rate));
    slot = timer.get();
    return timer;
}

} // namespace

AnimTimer::AnimTimer(int rate) : m_thread(std::make_unique<AnimTimerThread>()), m_rate(rate)
{
    m_thread->setIntervalMicros(periodMicros(effectiveRate()));
    m_thread->setCallback(this, &AnimTimer::frame);
    m_thread->wake();
    m_thread->start();
}

AnimTimer::~AnimTimer()
{
    m_thread.reset();
}

int64_t AnimTimer::periodMicros(int rate)
{
    // Whole milliseconds, as the worker sleeps in milliseconds.
    return int64_t(1000 / std::max(rate, 1)) * 1000;
}

int AnimTimer::effectiveRate() const
{
    return m_rate < 0 ? s_defaultRate.load() : std::max(m_rate, 1);
}

quor::RefCountedGuardedPtr<AnimTimer> AnimTimer::instance()
{
    return sharedInstance(s_defaultInstance, -1);
}

quor::RefCountedGuardedPtr<AnimTimer> AnimTimer::fixedRateInstance()
{
    return sharedInstance(s_fixedInstance, fixedRate);
}

void AnimTimer::setDefaultRate(int rate)
{
    if (rate == 0)
        return;
    s_defaultRate.store(std::min(rate, 1000));
    if (AnimTimer* timer = s_defaultInstance.get())
        if (!timer->m_throttled)
            timer->m_thread->setIntervalMicros(periodMicros(timer->effectiveRate()));
}

int AnimTimer::defaultRate()
{
    return s_defaultRate.load();
}

void AnimTimer::shutdownAll()
{
    for (auto* slot : {&s_defaultInstance, &s_fixedInstance})
        if (AnimTimer* timer = slot->get()) {
            timer->m_thread->setIntervalMicros(0);
            timer->m_thread->stop();
        }
}

void AnimTimer::frame(void* timer)
{
    static_cast<AnimTimer*>(timer)->onFrame();
}

void AnimTimer::onFrame()
{
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop && EventLoopExitState::isExitRequested(*loop)) {
        m_thread->setIntervalMicros(throttledMicros);
        m_throttled = true;
        return;
    }
    if (m_throttled) {
        m_thread->setIntervalMicros(periodMicros(effectiveRate()));
        m_throttled = false;
    }
    // The last thing done: a slot may release the last reference to this timer.
    tick.emit();
}

} // namespace quor::gui::wx
