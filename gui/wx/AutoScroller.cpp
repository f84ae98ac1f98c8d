#include "gui/wx/AutoScroller.h"

#include "core/threads/AnimTimer.h"

#include <cmath>

#include <wx/scrolwin.h>
#include <wx/window.h>

namespace quor::gui::wx {

namespace {

// The limits of the edge zones on one axis: when the window is narrower than two zones both are its middle.
void edgeLimits(int origin, int extent, int edge, int& low, int& high)
{
    if (extent < 2 * edge) {
        low = high = static_cast<int>((extent - 1) * 0.5 + origin);
        return;
    }
    low = origin + edge;
    high = origin + extent - 1 - edge;
}

// The direction (-1, 0, +1) and the distance into the zone of a coordinate.
int direction(int coordinate, int low, int high, int& distance)
{
    // The low test first: with coinciding limits a point exactly on them goes towards the start.
    if (coordinate <= low) {
        distance = low - coordinate;
        return -1;
    }
    if (coordinate >= high) {
        distance = coordinate - high;
        return 1;
    }
    distance = 0;
    return 0;
}

// 0.5 s on the limit, falling towards 0.05 s deeper in the zone or past the edge.
double stepInterval(int distance)
{
    return 0.45 * std::exp(-std::fabs(distance * 0.5)) + 0.05;
}

} // namespace

AutoScroller::AutoScroller(TickSource& ticks) : m_horzClock(ticks), m_vertClock(ticks)
{
    m_horzStepTime = m_horzClock.start();
    m_vertStepTime = m_vertClock.start();
}

AutoScroller::~AutoScroller()
{
    stop();
}

void AutoScroller::setCallback(void* context, Callback callback)
{
    m_callbackContext = context;
    m_callback = callback;
}

bool AutoScroller::isRunning() const
{
    return m_timer.isAlive();
}

void AutoScroller::update(wxWindow* window, const wxPoint& screenPoint)
{
    if (!window)
        return;
    m_window = window;
    m_position = screenPoint;

    wxWindow* target = window;
    if (auto* scrolled = dynamic_cast<wxScrollHelperBase*>(window))
        if (wxWindow* scrollTarget = scrolled->GetTargetWindow())
            target = scrollTarget;
    const wxSize size = target->GetClientSize();
    const wxPoint origin = target->ClientToScreen(wxPoint(0, 0));

    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    edgeLimits(origin.y, size.y, kEdgeWidth, top, bottom);
    edgeLimits(origin.x, size.x, kEdgeWidth, left, right);
    int verticalDistance = 0;
    int horizontalDistance = 0;
    m_vertDirection = direction(screenPoint.y, top, bottom, verticalDistance);
    m_horzDirection = direction(screenPoint.x, left, right, horizontalDistance);
    m_vertInterval = stepInterval(verticalDistance);
    m_horzInterval = stepInterval(horizontalDistance);

    if (isRunning())
        return;
    m_timer = AnimTimer::instance();
    m_timer->tick.connect(this, &AutoScroller::onTick);
    m_horzStepTime = m_horzClock.start();
    m_vertStepTime = m_vertClock.start();
    if (!hasCallback())
        return;
    // The first step at once; a slot may destroy the scroller.
    GuardedPtr<AutoScroller> self(this);
    if (m_vertDirection != 0)
        step(wxVERTICAL, m_vertDirection);
    if (self && m_horzDirection != 0)
        step(wxHORIZONTAL, m_horzDirection);
}

void AutoScroller::stop()
{
    m_window = nullptr;
    m_horzDirection = 0;
    m_vertDirection = 0;
    if (AnimTimer* timer = m_timer.get())
        timer->tick.disconnect(this);
    m_timer.reset();
}

void AutoScroller::step(int orientation, int direction)
{
    m_callback(m_callbackContext, &m_position, orientation, direction);
}

void AutoScroller::onTick()
{
    GuardedPtr<AutoScroller> self(this);
    const uint32_t vertNow = m_vertClock.now();
    const uint32_t horzNow = m_horzClock.now();

    if ((vertNow - m_vertStepTime) / 1000.0 > m_vertInterval) {
        m_vertStepTime = m_vertClock.start();
        if (!hasCallback()) {
            if (wxWindow* window = m_window.get(); window && m_vertDirection != 0)
                window->ScrollLines(m_vertDirection);
        } else if (m_vertDirection != 0) {
            step(wxVERTICAL, m_vertDirection);
        }
    }
    if (!self || !hasCallback())
        return;
    if ((horzNow - m_horzStepTime) / 1000.0 > m_horzInterval) {
        m_horzStepTime = m_horzClock.start();
        if (m_horzDirection != 0)
            step(wxHORIZONTAL, m_horzDirection);
    }
}

} // namespace quor::gui::wx
