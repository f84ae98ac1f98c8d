// The program's application object: registers the run in the crash marker, starts up (log file, theme, classes,
// stock icons, main window), and on the way out records a clean end and the version that ran; SIGTERM and SIGINT
// ask for the same clean shutdown.
#pragma once

#include "gui/wx/App.h"

#include <memory>
#include <vector>

class TempFolder;

class App : public quor::gui::wx::App {
public:
    App();
    ~App() override;

    // The one application object of the program, or null before it is constructed and after it is destroyed.
    static App* instance();

    bool OnInit() override;
    int OnExit() override;
    // Logs the exception and shows it to the user.
    void reportException(const quor::String& message) override;
    // The user settings (UserSettings::instance()), kept in "user_settings.xml".
    quor::ISettings& settings() override;
    // The version of the last run, from the user's key store ("Software\Quor\Telvio\version", value "current").
    void readVersionRecord() override;
    void writeVersionRecord() override;

    // The theme chosen for the run: "theme/dark" of the settings, dark when it is not set.
    static bool darkThemeChosen(quor::ISettings& settings);
    // The crash handler's callback, on the crashing thread: the log file of the run is flushed so that a report
    // holds all of it. Answers true: the report goes on.
    static bool onCrash();

    // Constructs the main window, shows it and makes it the top window; then cleans and checks the temporary
    // folder.
    void createMainFrame();

    // A new path in the program's temporary folder: prefix, "-", a new UUID and ".tmp" (the file is not created).
    // Throws quor::Exception without a usable folder.
    quor::String makeTempFileName(const quor::String& prefix);
    // Deletes the files of the temporary folder unless another instance still uses it; failures are ignored.
    void deleteTempFiles();

private:
    bool installCrashHandler();
    void uninstallCrashHandler();
    void installLogFile();
    void registerStockIcons();
    static void onTerminationSignal(int signal);

    bool m_showSplash = true;
    // What start-up could not read of the settings files, shown over the main window once it is up.
    std::vector<quor::String> m_settingsProblems;
    std::unique_ptr<TempFolder> m_tempFolder;
};
