// The program: prepares the toolkit's environment, then runs the application object (app/App.h).
#include "app/App.h"
#include "app/settings/ThemeSets.h"
#include "tools/testmain/SanitizerOptions.h"

#include <cstdlib>

wxIMPLEMENT_APP_NO_MAIN(App);

int main(int argc, char** argv)
{
    // Pointer warping, global pointer positions and synthetic input need X11 (Xwayland on a Wayland desktop).
    setenv("GDK_BACKEND", "x11", 0);
    // The theme is fixed for the run and GTK takes its dark variant only before it starts: the stored choice is
    // read straight from "theme.xml".
    quor::gui::wx::App::prepareToolkitTheme(storedDarkTheme());
    return wxEntry(argc, argv);
}
