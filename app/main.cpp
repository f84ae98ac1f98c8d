// The program: prepares the toolkit's environment, then runs the application object (app/App.h).
#include "app/App.h"
#include "app/AppSettings.h"
#include "tools/testmain/SanitizerOptions.h"

#include <cstdlib>

wxIMPLEMENT_APP_NO_MAIN(App);

int main(int argc, char** argv)
{
    // Pointer warping, global pointer positions and synthetic input need X11 (Xwayland on a Wayland desktop).
    setenv("GDK_BACKEND", "x11", 0);
    // The theme is fixed for the run and GTK takes its dark variant only before it starts. The user settings are
    // not kept between runs yet, so the choice is the default one.
    AppSettings settings;
    quor::gui::wx::App::prepareToolkitTheme(App::darkThemeChosen(settings));
    return wxEntry(argc, argv);
}
