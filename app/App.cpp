#include "app/App.h"

#include "app/AppMainFrame.h"
#include "core/diag/FileLoggerPolicy.h"
#include "core/diag/Logger.h"
#include "core/io/KnownFolders.h"
#include "core/props/HandlePropertyException.h"
#include "core/props/ISettings.h"
#include "dock/RegisterDockClasses.h"
#include "gui/wx/Button.h"
#include "gui/wx/MessageBox.h"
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

// An exception raised while a property was set: shown while the program has a window, kept while message boxes
// are quiet on this thread; without a window the log gets it.
bool reportPropertyException(const quor::String& message)
{
    namespace msgbox = quor::gui::wx::msgbox;
    if (!wxTheApp || !wxTheApp->GetTopWindow())
        return false;
    if (msgbox::QuietDepth() > 0)
        return msgbox::AppErrorBox(message) == wxID_CANCEL;
    msgbox::AppMessageBox(message, quor::gui::wx::App::applicationTitle(), wxOK | wxICON_ERROR);
    return true;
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
        registerDockClasses();
        setThemeMode(darkThemeChosen(settings()) ? 1 : 0);
        quor::setPropertyExceptionReporter(&reportPropertyException);
        registerStockIcons();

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

// The icons of the affirmative and cancel buttons of every dialog.
void App::registerStockIcons()
{
    quor::gui::wx::Button::setStockIcons(iconSource(L"tick"), iconSource(L"cross"));
}

int App::OnExit()
{
    quor::setPropertyExceptionReporter(nullptr);
    logInfo("Application exits.");
    return quor::gui::wx::App::OnExit();
}

void App::reportException(const quor::String& message)
{
    // The message box writes the text to the log first.
    quor::gui::wx::msgbox::AppMessageBox(message, applicationTitle(), wxOK | wxICON_ERROR);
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
