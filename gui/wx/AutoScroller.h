// Scrolls a scrolled window while the user drags something and holds the pointer near or beyond its edge: the
// nearer the edge, and the further past it, the faster. The owner keeps one as a member, feeds it the pointer on
// every mouse move of the drag and stops it when the drag ends. All scrollers share the animation timer.
#pragma once

#include "core/objects/GuardedObject.h"
#include "core/objects/RefCountedGuardedObject.h"
#include "core/threads/TimeOfDayClock.h"

#include <cstdint>

#include <wx/gdicmn.h>
#include <wx/weakref.h>

class wxWindow;

namespace quor::gui::wx {

class AnimTimer;

class AutoScroller : public GuardedObject {
public:
    // A step of the owner's own: orientation wxHORIZONTAL (4) or wxVERTICAL (8), direction -1 or +1.
    using Callback = void (*)(void* context, const wxPoint* position, int orientation, int direction);

    // Width of the edge zones in pixels (not scaled for the DPI).
    static constexpr int kEdgeWidth = 20;

    // The clocks of the steps run on the tick source (the system's unless a test gives its own).
    explicit AutoScroller(TickSource& ticks = TickSource::system());
    ~AutoScroller() override;
    AutoScroller(const AutoScroller&) = delete;
    AutoScroller& operator=(const AutoScroller&) = delete;

    // On every mouse move of the drag (point in screen coordinates): the directions and step intervals follow the
    // point's place relative to the edges of the window's scroll target (the window itself when it is no scrolled
    // window). The first call starts the stepping.
    void update(wxWindow* window, const wxPoint& screenPoint);
    // Ends the stepping; harmless when not running.
    void stop();
    // Whether the scroller is connected to the animation timer.
    bool isRunning() const;

    // With a callback the owner scrolls by its own means, on both axes; without one only vertical scrolling
    // happens, by lines of the window.
    void setCallback(void* context, Callback callback);

    // One tick of the animation timer: a step on each axis whose interval has passed. Tests call it directly.
    void onTick();

    int horizontalDirection() const { return m_horzDirection; }
    int verticalDirection() const { return m_vertDirection; }
    // Seconds between two steps.
    double horizontalInterval() const { return m_horzInterval; }
    double verticalInterval() const { return m_vertInterval; }

private:
    bool hasCallback() const { return m_callbackContext || m_callback; }
    void step(int orientation, int direction);

    wxWeakRef<wxWindow> m_window; // a window destroyed during the drag is not scrolled any more
    RefCountedGuardedPtr<AnimTimer> m_timer;
    TimeOfDayClock m_horzClock;
    TimeOfDayClock m_vertClock;
    uint32_t m_horzStepTime = 0;
    uint32_t m_vertStepTime = 0;
    double m_horzInterval = 0.0;
    double m_vertInterval = 0.0;
    int m_horzDirection = 0;
    int m_vertDirection = 0;
    wxPoint m_position;
    void* m_callbackContext = nullptr;
    Callback m_callback = nullptr;
};

} // namespace quor::gui::wx
