// What the shared test main asks of the variant linked with it: the plain one (TestAppPlain.cpp) or the widget
// library's (GuiTestApp.cpp, with GuiTestClasses.cpp or DockTestClasses.cpp).
#pragma once

class wxApp;

namespace quor::test {

// The toolkit's application object for the run.
wxApp* createTestApp();

// Whether the run starts an X server of its own: the GUI tests move the pointer and rely on the focus following it.
bool usesPrivateDisplay();

// The widget library's variant: registers the classes the executable's libraries create by name beyond the widget
// library's own, when the application object is created.
void registerTestClasses();

} // namespace quor::test
