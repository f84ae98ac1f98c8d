#pragma once

namespace quor::gui::wx {

// The application's dark-mode flag: 1 when the dark theme is on; any other value (and the value before the
// application sets it) means not dark. The application sets it once at start-up from the setting "theme/dark",
// before the user settings and their themes are built.
int darkModeFlag();
void setDarkModeFlag(int flag);
// Whether the flag equals 1.
bool isDarkMode();

} // namespace quor::gui::wx
