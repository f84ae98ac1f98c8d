#include "gui/wx/ScrollTimer.h"

#include "gui/wx/HandlerBoundary.h"

#include <utility>

#include <wx/weakref.h>
#include <wx/window.h>

namespace quor::gui::wx {

ScrollTimer::ScrollTimer(std::function<void()> callback)
    : wxTimer(), m_callback(std::move(callback)), m_alive(std::make_shared<bool>(true))
{
}

ScrollTimer::~ScrollTimer() = default;

void ScrollTimer::Notify()
{
    // The callback may delete this timer (its owner died in a slot of the step): it runs from a copy, and the
    // timer is touched afterwards only while it still exists.
    const std::function<void()> callback = m_callback;
    const std::weak_ptr<bool> alive = m_alive;
    if (!callAtBoundary(callback) && !alive.expired())
        Stop();
}

std::function<void()> ScrollTimer::pressRepeat(wxWindow* bar, Click click, const wxPoint& point)
{
    return [bar = wxWeakRef<wxWindow>(bar), click = std::move(click), point] {
        if (bar.get())
            click(point);
    };
}

} // namespace quor::gui::wx
