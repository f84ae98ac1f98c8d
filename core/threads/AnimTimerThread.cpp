#include "core/threads/AnimTimerThread.h"

#include "core/objects/MessageDelegateServer.h"
#include "core/text/String.h"

#include <wx/app.h>

#include <chrono>
#include <cstdlib>

namespace quor::gui::wx {
namespace {

constexpr auto tickWaitLimit = std::chrono::milliseconds(10000);
constexpr int maxPumpPasses = 100;

} // namespace

AnimTimerThread::AnimTimerThread()
{
    m_tick.connect(this, &AnimTimerThread::onTick);
}

AnimTimerThread::~AnimTimerThread()
{
    clearRunning();
    wake();
    join();
}

void AnimTimerThread::setIntervalMicros(int64_t micros)
{
    {
        quor::CriticalSection::Lock lock(m_lock);
        const int64_t product = micros * 10;
        m_interval = product > 0 ? -product : product;
    }
    wake();
}

void AnimTimerThread::setCallback(void* context, Callback function)
{
    m_context = context;
    m_function = function;
    wake();
}

int64_t AnimTimerThread::sleepMillisFor(int64_t interval)
{
    const int64_t sleepMs = std::llabs(interval) / 10000;
    return sleepMs < 1 ? 1 : sleepMs;
}

int64_t AnimTimerThread::interval()
{
    quor::CriticalSection::Lock lock(m_lock);
    return m_interval;
}

void AnimTimerThread::wake()
{
    {
        std::lock_guard<std::mutex> lock(m_eventMutex);
        m_eventSet = true;
    }
    m_eventCondition.notify_all();
    // A stopping worker also leaves its sleep at once.
    if (!isRunning()) {
        {
            std::lock_guard<std::mutex> lock(m_sleepMutex);
        }
        m_sleepCondition.notify_all();
    }
}

void AnimTimerThread::resetEvent()
{
    std::lock_guard<std::mutex> lock(m_eventMutex);
    m_eventSet = false;
}

bool AnimTimerThread::waitForTick()
{
    std::unique_lock<std::mutex> lock(m_eventMutex);
    return m_eventCondition.wait_for(lock, tickWaitLimit, [this] { return m_eventSet; });
}

void AnimTimerThread::run()
{
    quor::Thread::setName(quor::String(L"AnimTimer Thread"));
    while (isRunning()) {
        int64_t sleepMs;
        {
            quor::CriticalSection::Lock lock(m_lock);
            m_sleepMs = sleepMillisFor(m_interval);
            sleepMs = m_sleepMs;
        }
        resetEvent();
        quor::MessageDelegateServer::instance().postSignal(m_tick);
        m_postedTicks.fetch_add(1, std::memory_order_acq_rel);
        waitForTick();

        std::unique_lock<std::mutex> lock(m_sleepMutex);
        m_sleepCondition.wait_for(lock, std::chrono::milliseconds(sleepMs), [this] { return !isRunning(); });
    }
}

void AnimTimerThread::onTick()
{
    quor::GuardedPtr<AnimTimerThread> self(this);
    if (m_function)
        m_function(m_context);
    if (!self)
        return;
    // Let the events that the tick queued run before the next tick is released. Only queued events are processed
    // here, not native input: a click handled inside a tick could destroy a control in the middle of another
    // control's tick slot.
    wxAppConsole* app = wxAppConsole::GetInstance(); // also a console application, unlike wxTheApp
    for (int pass = 0; pass < maxPumpPasses && app && app->Pending(); ++pass) {
        app->ProcessPendingEvents();
        if (!self)
            return;
    }
    wake();
}

} // namespace quor::gui::wx
