#include "app/App.h"

#include "app/AppMainFrame.h"
#include "core/diag/FileLoggerPolicy.h"
#include "core/diag/Logger.h"
#include "core/io/KnownFolders.h"
#include "core/props/ISettings.h"
#include "gui/wx/RegisterGuiClasses.h"

#include <csignal>
#include <exception>

#include <wx/msgdlg.h>
#include <wx/window.h>

namespace {

void logInfo(const char* text)
{
    if (quor::logging::Logger* logger = quor::logging::globalLogger())
        logger->info(text);
}

} // namespace

bool App::darkThemeChosen(quor::ISettings& settings)
{
    return settings.valueForKey(L"theme/dark", quor::Variant(true)).toBool();
}

bool App::OnInit()
{
    try {
        quor::initFallbackFolder();
        quor::logging::installLogFile();
        quor::gui::wx::registerGuiClasses();
        setThemeMode(darkThemeChosen(settings()) ? 1 : 0);

        auto* frame = new AppMainFrame;
        SetTopWindow(frame);
        frame->Show();
        SetSignalHandler(SIGTERM, &App::onTerminationSignal);
        SetSignalHandler(SIGINT, &App::onTerminationSignal);
        logInfo("Main window shown.");
        // Start-up is complete: the log file holds all of it from here on.
        if (quor::logging::Logger* logger = quor::logging::globalLogger(); logger && logger->policy())
            logger->policy()->flush();
    } catch (const std::exception& e) {
        wxMessageBox(wxString::FromUTF8(e.what()), applicationTitle(), wxOK | wxICON_ERROR);
        return false;
    }
    return true;
}

int App::OnExit()
{
    logInfo("Application exits.");
    return quor::gui::wx::App::OnExit();
}

void App::reportException(const quor::String& message)
{
    quor::gui::wx::App::reportException(message);
    wxMessageBox(message, applicationTitle(), wxOK | wxICON_ERROR, GetTopWindow());
}

// Runs on the GUI thread, from the event loop (the toolkit notes the signal and calls this later). The close is
// posted so that it runs as an event of its own, after which the toolkit's idle processing deletes the window.
void App::onTerminationSignal(int signal)
{
    logInfo(signal == SIGTERM ? "SIGTERM received: closing the main window."
                              : "SIGINT received: closing the main window.");
    if (!wxTheApp)
        return;
    wxTheApp->CallAfter([] {
        if (wxWindow* top = wxTheApp->GetTopWindow())
            top->Close();
        else
            wxTheApp->ExitMainLoop();
        wxWakeUpIdle();
    });
}
