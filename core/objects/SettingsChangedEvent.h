// The window event that tells every window of the application that the user settings or the theme changed.
#pragma once

#include <wx/event.h>

namespace quor::gui::wx {

// Delivered to every window of the top window's tree; handlers skip it so that all windows see it.
class SettingsChangedEvent : public wxEvent {
public:
    SettingsChangedEvent();
    wxEvent* Clone() const override;

    // Any thread: queues one broadcast to the GUI thread. When it runs, the event goes to every window of the
    // application's top window, children before their parent (the top window last).
    static void broadcastDeferred();
};

wxDECLARE_EVENT(EVT_SETTINGS_CHANGED, SettingsChangedEvent);

} // namespace quor::gui::wx
