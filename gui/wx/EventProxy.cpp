#include "gui/wx/EventProxy.h"

#include "gui/wx/HandlerBoundary.h"

namespace quor::gui::wx {

EventProxy& EventProxy::instance()
{
    static EventProxy s_proxy;
    return s_proxy;
}

void EventProxy::dispatch(wxEvent& event)
{
    if (auto* delegate = dynamic_cast<EventDelegate*>(event.GetEventUserData()))
        callAtBoundary([&] { delegate->invoke(event); });
    else
        event.Skip();
}

EventConnection EventConnection::bind(wxEvtHandler* handler, wxEventType type, EventDelegate* delegate)
{
    handler->Bind(wxEventTypeTag<wxEvent>(type), &EventProxy::dispatch, &EventProxy::instance(), wxID_ANY, wxID_ANY,
                  delegate);
    return EventConnection(handler, type, delegate);
}

void EventConnection::unbind()
{
    if (!m_handler)
        return;
    m_handler->Unbind(wxEventTypeTag<wxEvent>(m_type), &EventProxy::dispatch, &EventProxy::instance(), m_firstId,
                      m_lastId, m_delegate);
    m_handler = nullptr;
    m_delegate = nullptr;
}

EventConnection bindDelegate(wxEvtHandler* handler, wxEventType type, EventDelegate* delegate)
{
    return EventConnection::bind(handler, type, delegate);
}

} // namespace quor::gui::wx
