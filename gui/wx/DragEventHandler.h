// The drag machine of the program: one process-wide controller that every in-program drag runs through. A window
// starts a drag with BeginDrag on a mouse press; the machine captures the mouse, decides when the press has become
// a drag (200 ms and the system's drag distance, unless the handler starts at once), tells the windows under the
// mouse that the drag enters and leaves them, and reports the end. Escape or a lost capture cancel it.
#pragma once

#include "gui/wx/IDragHandler.h"

#include <cstdint>

#include <wx/dnd.h>
#include <wx/event.h>
#include <wx/timer.h>
#include <wx/weakref.h>

class wxKeyEvent;
class wxMouseCaptureLostEvent;
class wxMouseEvent;
class wxMouseState;
class wxTimerEvent;
class wxWindow;
class wxWindowDestroyEvent;

namespace quor {
class TickSource;
}

namespace quor::gui::wx {

class DragEventHandler : public wxEvtHandler {
public:
    // Time a press must last before distance alone makes it a drag, and the period of the timer that checks it.
    static constexpr uint32_t kStartDelayMs = 200;
    static constexpr int kTimerPeriodMs = 50;
    // The smallest movement threshold, whatever the system's drag distance says.
    static constexpr int kMinimumThreshold = 4;

    // The one machine, created on first use (GUI thread).
    static DragEventHandler& instance();

    DragEventHandler(const DragEventHandler&) = delete;
    DragEventHandler& operator=(const DragEventHandler&) = delete;
    ~DragEventHandler() override;

    // Starts a press for the handler (position in screen coordinates; button: the one whose release drops, 0 for
    // any). Ignored while another press or drag runs. The machine listens on the top-level window of the handler
    // when the handler is a window, else on the top-level window under the press, else on the application's top
    // window.
    void begin(IDragHandler* handler, int button, const wxPoint& position, IDragSource* source);
    // Ends the running press or drag; nothing when none runs.
    void end(bool cancelled);

    // Whether the given handler's press or drag is the running one.
    bool isDragging(const IDragHandler* handler) const { return handler && handler == m_handler; }
    // Whether a press or drag runs, and whether the press has become a drag.
    bool isActive() const { return m_handler != nullptr; }
    bool hasStarted() const { return m_dragging; }
    // Whether the mouse moved since the press became a drag.
    bool hasMoved() const { return m_moved; }
    // The running drag; meaningful while isActive.
    const DragInfo& info() const { return m_info; }
    // The mouse event being handled (modifier keys), or null outside the machine's mouse handlers.
    const wxMouseEvent* currentMouseEvent() const { return m_currentMouseEvent; }
    // The window the machine listens on, and the window under the mouse that last received drag enter.
    wxWindow* window() const { return m_window.get(); }
    wxWindow* hoverWindow() const { return m_hover.get(); }
    bool isTimerRunning() const { return m_timer.IsRunning(); }

    // The clock of the start delay; the system's tick unless a test installs its own (restore it afterwards).
    void setTickSource(TickSource& ticks) { m_ticks = &ticks; }
    // The work of the 50 ms timer, given the current mouse position in screen coordinates: once the start delay
    // has passed, stops the timer and decides whether the press is a drag there. Tests call it instead of waiting.
    void timerTick(const wxPoint& mouse);

    // A handler or source being destroyed: a drag of it ends quietly (nothing of the handler is called again).
    static void handlerDestroyed(IDragHandler* handler);
    static void sourceDestroyed(IDragSource* source);

private:
    DragEventHandler();

    void attach(wxWindow* window);
    void detach();
    void checkStart(const wxPoint& position);
    void setHover(wxWindow* window);
    void moveTo(const wxPoint& position);
    uint32_t elapsedMs() const;
    void abandon();

    void onMotion(wxMouseEvent& event);
    void onButtonUp(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void onKeyUp(wxKeyEvent& event);
    void onTimer(wxTimerEvent& event);
    void onWindowDestroy(wxWindowDestroyEvent& event);
    static int filterKeys(void* context, wxEvent& event);

    IDragHandler* m_handler = nullptr;
    wxWeakRef<wxWindow> m_window;
    DragInfo m_info;
    const wxMouseEvent* m_currentMouseEvent = nullptr;
    bool m_moved = false;
    bool m_dragging = false;
    bool m_ending = false;
    wxTimer m_timer;
    TickSource* m_ticks;
    uint32_t m_pressTick = 0;
    wxWeakRef<wxWindow> m_hover;
};

// Starts a drag through the one machine (see DragEventHandler::begin).
void BeginDrag(IDragHandler* handler, int button, const wxPoint& position, IDragSource* source = nullptr);
// Ends the running drag as not cancelled.
void endDrag();

// The result a drag-over event gets from the window at the screen point; wxDragNone over no window of ours.
wxDragResult dragOverAt(DragInfo& info, const wxPoint& point);
// Whether that window would accept a drop (copy, move or link).
bool canDropAt(DragInfo& info, const wxPoint& point);
// Sends a drop event to the window at the screen point and returns its result.
wxDragResult dropAt(DragInfo& info, const wxPoint& point);

// wxMOUSE_BTN_LEFT when the left button is down, else MIDDLE, else RIGHT, else 0 (the button argument of BeginDrag).
int mouseButtonOf(const wxMouseState& state);

} // namespace quor::gui::wx
