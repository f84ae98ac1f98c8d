// The one registration of every class the program creates by name (workspace and project records), called by
// main()'s start-up and by the test main: a static library drops object files that nothing references, and with
// them any static registrar, so registrations are explicit calls.
#pragma once

// Registers the widget library's classes, then the docking framework's, then the application's own, in that order
// (a later registration of a name replaces an earlier one). Calling it again does nothing.
void registerAppClasses();
