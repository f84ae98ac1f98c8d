// The program's application object: the start-up of the run (log file, theme, main window) on the widget
// library's application base, and the clean shutdown that SIGTERM and SIGINT ask for.
#pragma once

#include "gui/wx/App.h"

class App : public quor::gui::wx::App {
public:
    bool OnInit() override;
    int OnExit() override;
    // Logs the exception and shows it to the user.
    void reportException(const quor::String& message) override;

    // The theme chosen for the run: "theme/dark" of the settings, dark when it is not set.
    static bool darkThemeChosen(quor::ISettings& settings);

private:
    void registerStockIcons();
    static void onTerminationSignal(int signal);
};
