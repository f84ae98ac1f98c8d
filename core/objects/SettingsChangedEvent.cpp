#include "core/objects/SettingsChangedEvent.h"

#include "core/objects/MessageDelegate.h"
#include "core/objects/MessageDelegateServer.h"

#include <wx/app.h>
#include <wx/window.h>

namespace quor::gui::wx {

wxDEFINE_EVENT(EVT_SETTINGS_CHANGED, SettingsChangedEvent);

namespace {

// Children first, in order: a child with children of its own passes the event on by the same rule, a child without
// children gets it through its event handler; after its children the window itself gets it.
void deliverToTree(wxWindow* window, wxEvent& event)
{
    for (wxWindow* child : window->GetChildren()) {
        if (!child->GetChildren().empty())
            deliverToTree(child, event);
        else
            child->GetEventHandler()->ProcessEvent(event);
    }
    window->GetEventHandler()->ProcessEvent(event);
}

struct BroadcastSettingsChanged {
    void operator()() const
    {
        // The console form of the toolkit (no display) has no windows to tell.
        auto* app = dynamic_cast<wxApp*>(wxAppConsole::GetInstance());
        wxWindow* top = app ? app->GetTopWindow() : nullptr;
        if (!top)
            return;
        SettingsChangedEvent event;
        deliverToTree(top, event);
    }
};

} // namespace

SettingsChangedEvent::SettingsChangedEvent() : wxEvent(0, EVT_SETTINGS_CHANGED)
{
}

wxEvent* SettingsChangedEvent::Clone() const
{
    return new SettingsChangedEvent(*this);
}

void SettingsChangedEvent::broadcastDeferred()
{
    MessageDelegateServer::instance().post(new MessageDelegate0<BroadcastSettingsChanged>(BroadcastSettingsChanged{}));
}

} // namespace quor::gui::wx
