// Destroying a toolkit window later, on the GUI thread, once the event being handled now is done.
#pragma once

class wxWindow;

namespace quor::gui::wx {

// Posts the window's destruction as a message delegate; nothing for a null window. When the delegate runs, a window
// that has died meanwhile (or was already destroyed by an earlier call) is left alone.
void destroyLater(wxWindow* window);

} // namespace quor::gui::wx
