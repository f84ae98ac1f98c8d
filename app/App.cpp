#include "app/App.h"

#include "app/AppConstants.h"
#include "app/KeyStore.h"
#include "app/Registrations.h"
#include "app/ShutdownChecker.h"
#include "app/TempFolder.h"
#include "app/frame/AppMainFrame.h"
#include "app/settings/SettingsStartup.h"
#include "app/settings/UserSettings.h"
#include "core/diag/Exception.h"
#include "core/diag/FileLoggerPolicy.h"
#include "core/diag/Logger.h"
#include "core/io/KnownFolders.h"
#include "core/io/PathText.h"
#include "core/props/HandlePropertyException.h"
#include "core/props/ISettings.h"
#include "core/threads/AnimTimer.h"
#include "gui/wx/Button.h"
#include "gui/wx/MessageBox.h"
#include "gui/wx/ResourceIndex.h"

#include <csignal>
#include <exception>

#include <wx/image.h>
#include <wx/imaggif.h>
#include <wx/imagjpeg.h>
#include <wx/imagpng.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/window.h>

namespace {

App* s_programApp = nullptr;

const wchar_t* const kVersionValue = L"current";

void logInfo(const char* text)
{
    if (quor::logging::Logger* logger = quor::logging::globalLogger())
        logger->info(text);
}

void flushLog()
{
    if (quor::logging::Logger* logger = quor::logging::globalLogger(); logger && logger->policy())
        logger->policy()->flush();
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

bool processorHasSse2()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("sse2");
#else
    return true;
#endif
}

} // namespace

App::App()
{
    s_programApp = this;
    // The crash marker holds this run's line until the run ends cleanly. Nothing here may throw out of the
    // constructor: a marker that cannot be written only costs the crash prompt of the next start.
    try {
        ShutdownChecker& checker = ShutdownChecker::instance();
        checker.setPath(quor::joinPath(quor::getAppFolder(quor::PathConstant::AppData, true), L"shutdown_check.txt"));
        checker.setShutdownState(false);
    } catch (const std::exception&) {
    }
}

App::~App()
{
    s_programApp = nullptr;
    logInfo("App::~App");
    try {
        ShutdownChecker::instance().setShutdownState(true);
    } catch (const std::exception&) {
    }
    logInfo("SetShutdownOK");
    logInfo("UninstallCrashHandler");
    uninstallCrashHandler();
    m_tempFolder.reset();
    writeVersionRecord();
    flushLog();
}

App* App::instance()
{
    return s_programApp;
}

bool App::darkThemeChosen(quor::ISettings& settings)
{
    return settings.valueForKey(L"theme/dark", quor::Variant(true)).toBool();
}

bool App::onCrash()
{
    if (quor::logging::Logger* logger = quor::logging::globalLogger())
        logger->flushAfterCrash();
    return true;
}

// The crash reporter is a stand-in that reports nothing: there is nothing to install and nothing that can fail.
bool App::installCrashHandler()
{
    return true;
}

void App::uninstallCrashHandler()
{
}

void App::installLogFile()
{
    quor::logging::installLogFile(applicationTitle());
}

bool App::OnInit()
{
    m_showSplash = true;
    if (!installCrashHandler())
        return false;
    try {
        installLogFile();
    } catch (const std::exception& e) {
        wxMessageBox(wxString::FromUTF8(e.what()), applicationTitle(), wxOK | wxICON_ERROR);
        return false;
    }

    try {
        m_showSplash = true;
        quor::initFallbackFolder();
        SetVendorName(zel::makerName);
        readVersionRecord();
        registerAppClasses();

        // The appearance choice of "theme.xml" (fixed for the run; the toolkit's dark variant was asked for before
        // it started, in main()), then the user settings with their recent-file lists. Files that cannot be read
        // are set aside and the defaults used; the user hears of them once the main window is up.
        const SettingsStartupReport startupSettings = loadSettingsAtStartup();
        m_settingsProblems = startupSettings.problems;
        try {
            setThemeMode(startupSettings.dark ? 1 : 0);
        } catch (const std::runtime_error&) {
        }
        quor::setPropertyExceptionReporter(&reportPropertyException);
        m_tempFolder = std::make_unique<TempFolder>(settings());
        registerStockIcons();

        // The splash would choose its display from this value; it is written back as it stands.
        const int displayIndex = settings().valueForKey(L"display_index", quor::Variant(0)).toInt();
        settings().setValueForKey(L"display_index", quor::Variant(displayIndex));

        createMainFrame();
        SetSignalHandler(SIGTERM, &App::onTerminationSignal);
        SetSignalHandler(SIGINT, &App::onTerminationSignal);
        flushLog();
    } catch (...) {
        // Start-up ends here: the exception is shown, and what reportUnhandledException() throws on is logged.
        closeSplash();
        try {
            quor::gui::wx::reportUnhandledException();
        } catch (const std::exception& e) {
            if (quor::logging::Logger* logger = quor::logging::globalLogger())
                logger->log(quor::logging::Level::Error, "Start-up failed: ", e.what());
        } catch (...) {
            if (quor::logging::Logger* logger = quor::logging::globalLogger())
                logger->log(quor::logging::Level::Error, "Start-up failed: unknown exception");
        }
        return false;
    }
    return true;
}

// The image handlers of the pictures the program reads, the program's own icons, and the icons of the affirmative
// and cancel buttons of every dialog.
void App::registerStockIcons()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_GIF))
        wxImage::AddHandler(new wxGIFHandler);
    quor::gui::wx::registerEmbeddedResources(resourceIndex());
    quor::gui::wx::Button::setStockIcons(iconSource(L"tick"), iconSource(L"cross"));
}

void App::createMainFrame()
{
    if (!processorHasSse2())
        quor::gui::wx::msgbox::AppMessageBox(L"Your CPU does not appear to support SSE2 instructions.\n\n"
                                             L"This applicaton may not function correctly.",
                                             applicationTitle(), wxOK | wxICON_WARNING);
    auto* frame = new AppMainFrame;
    if (m_showSplash) {
        frame->Show();
        frame->Raise();
    }
    SetTopWindow(frame);
    try {
        deleteTempFiles();
    } catch (...) {
    }
    m_tempFolder->checkTemporaryFolder(frame);
    logInfo("Main window shown.");
    if (!m_settingsProblems.empty()) {
        showSettingsProblems(m_settingsProblems, frame);
        m_settingsProblems.clear();
    }
    frame->startup();
    closeSplash();
}

quor::String App::makeTempFileName(const quor::String& prefix)
{
    if (!m_tempFolder)
        throw quor::Exception(L"Failed to generate temporary file name");
    return m_tempFolder->makeTempFileName(prefix);
}

void App::deleteTempFiles()
{
    if (m_tempFolder)
        m_tempFolder->deleteTempFiles();
}

int App::OnExit()
{
    logInfo("App::OnExit");
    quor::setPropertyExceptionReporter(nullptr);
    quor::gui::wx::AnimTimer::shutdownAll();
    // The toolkit's messages go no further: its log target is detached and deleted, the log file stays open for
    // the lines of the destructor.
    delete wxLog::SetActiveTarget(nullptr);
    return quor::gui::wx::App::OnExit();
}

void App::reportException(const quor::String& message)
{
    // The message box writes the text to the log first.
    quor::gui::wx::msgbox::AppMessageBox(message, applicationTitle(), wxOK | wxICON_ERROR);
}

quor::ISettings& App::settings()
{
    return UserSettings::instance();
}

void App::readVersionRecord()
{
    quor::gui::wx::App::readVersionRecord();
    setPreviousVersion(KeyStore().readString(zel::versionKeyPath, kVersionValue));
}

void App::writeVersionRecord()
{
    if (!currentVersion().empty() && currentVersion() != previousVersion())
        KeyStore().writeString(zel::versionKeyPath, kVersionValue, currentVersion());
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
