// One explicit registration of the widget library's classes that are created by name, called by main() and by the
// test main: a static library drops object files that nothing references, and with them static registrars.
#pragma once

namespace quor::gui::wx {

// Registers the library's classes and the toolkit's image handlers it reads pictures with. Calling it again does
// nothing.
void registerGuiClasses();

} // namespace quor::gui::wx
