// One explicit registration of the docking framework's classes that are created by name, called by main() and by
// the test main: a static library drops object files that nothing references, and with them static registrars.
#pragma once

// Registers the view record with the archive, the window classes of the document area, the dock component classes
// and the docked window target classes.
// Calling it again does nothing.
void registerDockClasses();
