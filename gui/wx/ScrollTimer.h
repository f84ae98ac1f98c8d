// A toolkit timer that calls a function at every tick: it repeats a press held on a scroll bar.
#pragma once

#include <functional>
#include <memory>

#include <wx/timer.h>

class wxPoint;
class wxWindow;

namespace quor::gui::wx {

class ScrollTimer : public wxTimer {
public:
    // The period of a held press, in milliseconds (repeating, not one-shot).
    static constexpr int kRepeatMs = 100;

    // The timer is its own owner, so that Notify runs at every tick.
    explicit ScrollTimer(std::function<void()> callback);
    ~ScrollTimer() override;
    ScrollTimer(const ScrollTimer&) = delete;
    ScrollTimer& operator=(const ScrollTimer&) = delete;

    // Calls the function. An exception from it (an empty function too) stops the timer and is reported through
    // the application: a tick never throws into the toolkit, and a failing repeat does not fail ten times a second.
    void Notify() override;

    // The repeat action of a press on a bar: at every tick, while the bar still exists, runs the bar's click
    // handling again for the point of the press (which the click handling hit-tests anew against the parts as they
    // are then). Once the bar is destroyed the ticks do nothing.
    using Click = std::function<void(const wxPoint& point)>;
    static std::function<void()> pressRepeat(wxWindow* bar, Click click, const wxPoint& point);

private:
    std::function<void()> m_callback;
    std::shared_ptr<bool> m_alive; // expires with the timer
};

} // namespace quor::gui::wx
