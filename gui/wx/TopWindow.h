// The application's top window, or null before the application object exists or after its last window went.
#pragma once

class wxWindow;

namespace quor::gui::wx {

wxWindow* topWindow();

} // namespace quor::gui::wx
