// Event bindings that carry their own delegate object: the one process-wide proxy is the bound handler, and each
// event is passed to the delegate stored with its binding (the main frame binds one-shot functions this way).
#pragma once

#include <functional>

#include <wx/event.h>

namespace quor::gui::wx {

// What a binding calls with its events; owned by the binding, which deletes it when it is undone or its handler
// is destroyed.
class EventDelegate : public wxObject {
public:
    // A delegate calling the function. The event is consumed unless the function calls Skip().
    explicit EventDelegate(std::function<void(wxEvent&)> function) : m_function(std::move(function)) {}

    virtual void invoke(wxEvent& event) { m_function(event); }

private:
    std::function<void(wxEvent&)> m_function;
};

// One binding of a delegate: enough to undo it.
class EventConnection {
public:
    EventConnection() = default;
    EventConnection(wxEvtHandler* handler, wxEventType type, EventDelegate* delegate, int firstId = wxID_ANY,
                    int lastId = wxID_ANY)
        : m_handler(handler), m_type(type), m_delegate(delegate), m_firstId(firstId), m_lastId(lastId)
    {
    }

    // Binds the delegate for every event of the type (any id) on the handler.
    static EventConnection bind(wxEvtHandler* handler, wxEventType type, EventDelegate* delegate);
    // Undoes the binding, which deletes the delegate; nothing for an empty connection or a second call. The
    // handler must still exist.
    void unbind();

    bool isBound() const { return m_handler != nullptr; }
    EventDelegate* delegate() const { return m_delegate; }

private:
    wxEvtHandler* m_handler = nullptr;
    wxEventType m_type = wxEVT_NULL;
    EventDelegate* m_delegate = nullptr;
    int m_firstId = wxID_ANY;
    int m_lastId = wxID_ANY;
};

class EventProxy : public wxEvtHandler {
public:
    static EventProxy& instance();

    // Calls the delegate stored with the binding that delivered the event; an exception it throws is reported,
    // never handed to the toolkit.
    void dispatch(wxEvent& event);

private:
    EventProxy() = default;
};

// The same as EventConnection::bind.
EventConnection bindDelegate(wxEvtHandler* handler, wxEventType type, EventDelegate* delegate);

} // namespace quor::gui::wx
