#include "gui/wx/DragEventHandler.h"

#include "core/diag/Logger.h"
#include "core/objects/ScopeGuard.h"
#include "core/threads/TickSource.h"
#include "gui/wx/App.h"
#include "gui/wx/DragDropEvent.h"
#include "gui/wx/FeedbackWindow.h"
#include "gui/wx/HandlerBoundary.h"

#include <algorithm>
#include <cstdlib>

#include <wx/settings.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace quor::gui::wx {

namespace {

DragEventHandler* s_machine = nullptr;

// Marks the mouse event being handled for the duration of a handler.
class CurrentMouseEvent {
public:
    CurrentMouseEvent(const wxMouseEvent*& slot, const wxMouseEvent& event) : m_slot(slot) { m_slot = &event; }
    ~CurrentMouseEvent() { m_slot = nullptr; }
    CurrentMouseEvent(const CurrentMouseEvent&) = delete;
    CurrentMouseEvent& operator=(const CurrentMouseEvent&) = delete;

private:
    const wxMouseEvent*& m_slot;
};

int threshold(wxSystemMetric metric)
{
    return std::max(std::abs(wxSystemSettings::GetMetric(metric)), DragEventHandler::kMinimumThreshold);
}

wxDragResult sendDragEvent(wxWindow* window, wxEventType type, DragInfo& info)
{
    DragDropEvent event(type, &info);
    event.SetEventObject(window);
    window->ProcessWindowEvent(event);
    return event.result();
}

wxDragResult sendDragEventAt(DragInfo& info, const wxPoint& point, wxEventType type)
{
    wxWindow* window = findWindowAtScreenPoint(point);
    return window ? sendDragEvent(window, type, info) : wxDragNone;
}

} // namespace

DragEventHandler& DragEventHandler::instance()
{
    static DragEventHandler s_instance;
    return s_instance;
}

DragEventHandler::DragEventHandler() : m_timer(this), m_ticks(&TickSource::system())
{
    s_machine = this;
    Bind(wxEVT_MOTION, &DragEventHandler::onMotion, this);
    Bind(wxEVT_LEFT_UP, &DragEventHandler::onButtonUp, this);
    Bind(wxEVT_MIDDLE_UP, &DragEventHandler::onButtonUp, this);
    Bind(wxEVT_RIGHT_UP, &DragEventHandler::onButtonUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &DragEventHandler::onCaptureLost, this);
    Bind(wxEVT_KEY_UP, &DragEventHandler::onKeyUp, this);
    Bind(wxEVT_TIMER, &DragEventHandler::onTimer, this);
}

DragEventHandler::~DragEventHandler()
{
    m_timer.Stop();
    s_machine = nullptr;
}

void DragEventHandler::begin(IDragHandler* handler, int button, const wxPoint& position, IDragSource* source)
{
    if (!handler || m_handler)
        return;

    wxWindow* window = nullptr;
    if (auto* handlerWindow = dynamic_cast<wxWindow*>(handler))
        window = wxGetTopLevelParent(handlerWindow);
    if (!window)
        if (wxWindow* under = findWindowAtScreenPoint(position))
            window = wxGetTopLevelParent(under);
    if (!window && wxTheApp)
        window = wxTheApp->GetTopWindow();
    if (!window)
        return;
    if (!IsUnlinked()) {
        if (logging::Logger* logger = logging::globalLogger())
            logger->log(logging::Level::Error, "Drag event handler already registered with window");
        return;
    }

    m_handler = handler;
    m_info = DragInfo{position, position, button, source};
    m_currentMouseEvent = nullptr;
    m_moved = false;
    m_dragging = false;
    attach(window);
    m_pressTick = m_ticks->tickMs();
    if (!handler->startsImmediately(m_info))
        m_timer.Start(kTimerPeriodMs);
}

void DragEventHandler::attach(wxWindow* window)
{
    m_window = window;
    window->PushEventHandler(this);
    window->Bind(wxEVT_DESTROY, &DragEventHandler::onWindowDestroy, this);
    // A window that is not on the screen cannot take the capture; the first move then ends the press.
    if (window->IsShownOnScreen())
        window->CaptureMouse();
    if (App* app = App::instance())
        app->addFilterClient(this, &DragEventHandler::filterKeys);
}

void DragEventHandler::detach()
{
    if (App* app = App::instance())
        app->removeFilterClient(this, &DragEventHandler::filterKeys);
    wxWindow* window = m_window.get();
    m_window = nullptr;
    if (!window)
        return;
    if (window->HasCapture())
        window->ReleaseMouse();
    window->RemoveEventHandler(this);
    if (!window->IsBeingDeleted())
        window->Unbind(wxEVT_DESTROY, &DragEventHandler::onWindowDestroy, this);
}

void DragEventHandler::end(bool cancelled)
{
    m_timer.Stop();
    if (!m_handler || m_ending)
        return;
    IDragHandler* handler = m_handler;
    m_ending = true;
    // Whatever a handler throws, the machine is idle afterwards and a later press can start.
    auto idle = onScopeExit([this, handler] {
        m_ending = false;
        if (m_handler == handler)
            m_handler = nullptr;
        m_info.source = nullptr;
        m_dragging = false;
    });

    detach();
    bool notDropped = true;
    if (m_dragging) {
        m_dragging = false;
        notDropped = !handler->onDrop(cancelled, m_info);
    } else if (!cancelled) {
        handler->onClick(m_info);
    }
    setHover(nullptr);
    if (IDragSource* source = m_info.source) {
        m_info.source = nullptr;
        source->dragFinished(notDropped);
    }
    // The handler died meanwhile: it has been forgotten and hears nothing more.
    if (m_handler != handler)
        return;
    // Idle before the last call, so that the handler may start its next drag from it.
    idle.dismiss();
    m_ending = false;
    m_handler = nullptr;
    m_dragging = false;
    const DragInfo info = m_info;
    handler->onDragEnd(notDropped, info);
}

void DragEventHandler::abandon()
{
    m_timer.Stop();
    detach();
    m_handler = nullptr;
    m_dragging = false;
    setHover(nullptr);
    if (IDragSource* source = m_info.source) {
        m_info.source = nullptr;
        source->dragFinished(true);
    }
}

void DragEventHandler::handlerDestroyed(IDragHandler* handler)
{
    if (s_machine && s_machine->m_handler == handler)
        s_machine->abandon();
}

void DragEventHandler::sourceDestroyed(IDragSource* source)
{
    if (s_machine && s_machine->m_info.source == source)
        s_machine->m_info.source = nullptr;
}

uint32_t DragEventHandler::elapsedMs() const
{
    return m_ticks->tickMs() - m_pressTick;
}

void DragEventHandler::checkStart(const wxPoint& position)
{
    if (!m_handler)
        return;
    bool start = m_handler->startsImmediately(m_info);
    if (!start) {
        if (elapsedMs() < kStartDelayMs)
            return;
        start = std::abs(position.x - m_info.startPosition.x) >= threshold(wxSYS_DRAG_X) ||
                std::abs(position.y - m_info.startPosition.y) >= threshold(wxSYS_DRAG_Y);
    }
    m_dragging = start;
    if (!start)
        return;
    setHover(findWindowAtScreenPoint(position));
    if (m_handler && m_dragging)
        m_handler->onDragStart(m_info);
}

void DragEventHandler::setHover(wxWindow* window)
{
    if (window == m_hover.get())
        return;
    // Receivers may destroy windows: the new hover window is held weakly until it is entered.
    wxWeakRef<wxWindow> next(window);
    if (wxWindow* previous = m_hover.get()) {
        m_hover = nullptr;
        // A window on its way out hears nothing more.
        if (!previous->IsBeingDeleted())
            sendDragEvent(previous, EVT_DRAG_LEAVE, m_info);
    }
    m_hover = next.get();
    if (wxWindow* entered = m_hover.get())
        sendDragEvent(entered, EVT_DRAG_ENTER, m_info);
}

void DragEventHandler::timerTick(const wxPoint& mouse)
{
    if (!m_handler) {
        m_timer.Stop();
        return;
    }
    if (elapsedMs() <= kStartDelayMs)
        return;
    m_timer.Stop();
    if (!m_dragging) {
        m_info.position = mouse;
        checkStart(m_info.position);
    }
}

void DragEventHandler::onMotion(wxMouseEvent& event)
{
    if (!m_handler) {
        event.Skip();
        return;
    }
    CurrentMouseEvent current(m_currentMouseEvent, event);
    callAtBoundary([&] {
        wxWindow* window = m_window.get();
        if (!window || wxWindow::GetCapture() != window) {
            end(false);
            return;
        }
        const wxPoint position = window->ClientToScreen(event.GetPosition());
        if (!m_dragging) {
            m_info.position = position;
            checkStart(position);
            return;
        }
        moveTo(position);
    });
}

void DragEventHandler::moveTo(const wxPoint& position)
{
    m_info.position = position;
    m_moved = true;
    m_handler->onDragMove(m_info);
    if (m_handler && m_dragging)
        setHover(findWindowAtScreenPoint(position));
}

void DragEventHandler::onButtonUp(wxMouseEvent& event)
{
    if (!m_handler || (m_info.button != 0 && event.GetButton() != m_info.button)) {
        event.Skip();
        return;
    }
    CurrentMouseEvent current(m_currentMouseEvent, event);
    callAtBoundary([&] {
        // The release says where the pointer stands, and the last motion before it is not always delivered first:
        // the handler hears of the rest of the way before the drop, which then lands where the button went up.
        if (wxWindow* window = m_window.get(); window && m_dragging) {
            const wxPoint position = window->ClientToScreen(event.GetPosition());
            if (position != m_info.position)
                moveTo(position);
        }
        end(false);
    });
}

void DragEventHandler::onCaptureLost(wxMouseCaptureLostEvent& /*event*/)
{
    callAtBoundary([this] { end(true); });
}

void DragEventHandler::onKeyUp(wxKeyEvent& event)
{
    if (!m_handler || event.GetKeyCode() != WXK_ESCAPE) {
        event.Skip();
        return;
    }
    callAtBoundary([this] { end(true); });
}

void DragEventHandler::onTimer(wxTimerEvent& /*event*/)
{
    callAtBoundary([this] { timerTick(wxGetMousePosition()); });
}

void DragEventHandler::onWindowDestroy(wxWindowDestroyEvent& event)
{
    event.Skip();
    if (!m_handler || event.GetEventObject() != m_window.get())
        return;
    // The window goes away under the drag: the drag is cancelled, and the machine leaves the window before the
    // toolkit tears it down.
    callAtBoundary([this] { end(true); });
}

int DragEventHandler::filterKeys(void* context, wxEvent& event)
{
    // Key events go to the focused window, not to the window holding the capture: Escape is caught here. Its
    // press is swallowed as well, so that it does not also cancel the dialog the drag runs in.
    auto* machine = static_cast<DragEventHandler*>(context);
    const wxEventType type = event.GetEventType();
    if (!machine->m_handler || (type != wxEVT_KEY_DOWN && type != wxEVT_KEY_UP))
        return -1;
    if (static_cast<wxKeyEvent&>(event).GetKeyCode() != WXK_ESCAPE)
        return -1;
    if (type == wxEVT_KEY_UP)
        callAtBoundary([machine] { machine->end(true); });
    return 1;
}

void BeginDrag(IDragHandler* handler, int button, const wxPoint& position, IDragSource* source)
{
    DragEventHandler::instance().begin(handler, button, position, source);
}

void endDrag()
{
    DragEventHandler::instance().end(false);
}

wxDragResult dragOverAt(DragInfo& info, const wxPoint& point)
{
    return sendDragEventAt(info, point, EVT_DRAG_OVER);
}

bool canDropAt(DragInfo& info, const wxPoint& point)
{
    const wxDragResult result = dragOverAt(info, point);
    return result == wxDragCopy || result == wxDragMove || result == wxDragLink;
}

wxDragResult dropAt(DragInfo& info, const wxPoint& point)
{
    return sendDragEventAt(info, point, EVT_DRAG_DROP);
}

int mouseButtonOf(const wxMouseState& state)
{
    if (state.LeftIsDown())
        return wxMOUSE_BTN_LEFT;
    if (state.MiddleIsDown())
        return wxMOUSE_BTN_MIDDLE;
    if (state.RightIsDown())
        return wxMOUSE_BTN_RIGHT;
    return 0;
}

} // namespace quor::gui::wx
