#include "gui/wx/App.h"

#include "core/diag/Exception.h"
#include "core/diag/Logger.h"
#include "core/io/KnownFolders.h"
#include "core/io/PathText.h"
#include "core/objects/MessageDelegateServer.h"
#include "gui/wx/DialogButton.h"
#include "gui/wx/IconLookup.h"
#include "gui/wx/IconSources.h"
#include "gui/wx/IconVariants.h"
#include "gui/wx/MemorySettings.h"
#include "gui/wx/MessageBox.h"
#include "gui/wx/PngResources.h"
#include "gui/wx/ResourceIndex.h"
#include "units/colour/ColourGroup.h"
#include "units/colour/DarkModeFlag.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <typeinfo>
#include <vector>

#include <cxxabi.h>
#include <spawn.h>

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/settings.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "TelvioVersion.h"

extern char** environ;

namespace quor::gui::wx {

namespace {

App* s_instance = nullptr;

wxDEFINE_EVENT(EVT_PENDING_DELEGATES, wxThreadEvent);

constexpr long kBorderMask = 0x1F200000;
constexpr long kBorderTheme = 0x10000000;
constexpr long kBorderSimple = 0x02000000;

// The system colours of the dark theme, written in this order (a later write to the same entry wins).
struct DarkSystemColour {
    int index;
    unsigned char red, green, blue;
};
constexpr DarkSystemColour kDarkSystemColours[] = {
    {wxSYS_COLOUR_APPWORKSPACE, 0x1E, 0x1E, 0x1E},
    {wxSYS_COLOUR_BTNHIGHLIGHT, 0x1E, 0x1E, 0x1E},
    {wxSYS_COLOUR_3DLIGHT, 0x1E, 0x1E, 0x1E},
    {wxSYS_COLOUR_WINDOW, 0x25, 0x25, 0x26},
    {wxSYS_COLOUR_WINDOWTEXT, 0xF1, 0xF1, 0xF1},
    {wxSYS_COLOUR_CAPTIONTEXT, 0xFF, 0xFF, 0xFF},
    {wxSYS_COLOUR_INACTIVECAPTIONTEXT, 0xF1, 0xF1, 0xF1},
    {wxSYS_COLOUR_BTNFACE, 0x2D, 0x2D, 0x30},
    {wxSYS_COLOUR_BTNTEXT, 0xF1, 0xF1, 0xF1},
    {wxSYS_COLOUR_BTNSHADOW, 0x3F, 0x3F, 0x46},
    {wxSYS_COLOUR_BTNHIGHLIGHT, 0x69, 0x69, 0x72},
    {wxSYS_COLOUR_MENU, 0x25, 0x25, 0x26},
    {wxSYS_COLOUR_MENUTEXT, 0xF1, 0xF1, 0xF1},
    {wxSYS_COLOUR_HIGHLIGHT, 0x00, 0x7A, 0xCC},
    {wxSYS_COLOUR_HIGHLIGHTTEXT, 0xFF, 0xFF, 0xFF},
};

void logLine(logging::Level level, const char* prefix, const String& text)
{
    if (logging::Logger* logger = logging::globalLogger())
        logger->logText(level, prefix, text);
}

String demangledTypeName(const std::type_info& type)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const String name = String::FromUTF8(status == 0 && readable ? readable : type.name());
    std::free(readable);
    return name;
}

bool postThroughApp(Signal<>& signal)
{
    App* app = App::instance();
    return app && app->postDelegate(signal);
}

} // namespace

// Weak references to the queued signals. Posting wakes the GUI thread only when no wake-up is outstanding: the run
// that a wake-up starts takes everything queued up to then.
struct App::DelegateQueue {
    std::mutex mutex;
    std::vector<std::weak_ptr<SignalImpl<>>> pending;
    std::atomic<bool> wakePending{false};
};

App::App()
    : m_delegates(std::make_unique<DelegateQueue>()), m_resources(std::make_unique<ResourceIndex>()),
      m_iconLookup(std::make_unique<IconLookup>(*m_resources))
{
    Bind(EVT_PENDING_DELEGATES, &App::onPendingDelegates, this);
    s_instance = this;
    MessageDelegateServer::setPostSignalFunction(&postThroughApp);
    readVersionRecord();
}

App::~App()
{
    if (s_instance == this) {
        MessageDelegateServer::setPostSignalFunction(nullptr);
        s_instance = nullptr;
    }
    if (m_restartRequested)
        launchRestart();
}

void App::readVersionRecord()
{
    m_currentVersion = String::FromUTF8(TELVIO_VERSION);
}

bool App::restart()
{
    wxWindow* top = GetTopWindow();
    // Close(false) lets the window veto; without a top window there is nothing to wait for.
    m_restartRequested = !top || top->Close(false);
    return m_restartRequested;
}

bool App::launchProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    std::vector<std::string> copies = arguments.empty() ? std::vector<std::string>{program} : arguments;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    return ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
}

// The program again, from the file that runs now, with the arguments it was started with.
void App::launchRestart()
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(std::string(argv[i].utf8_str().data()));
    String program = getModuleFileName();
    if (program.empty() && !arguments.empty())
        program = String::FromUTF8(arguments.front());
    if (launchProgram(toOsPath(program), arguments))
        logLine(logging::Level::Info, "Restarted: ", program);
    else
        logLine(logging::Level::Error, "The program could not be started again: ", program);
}

App* App::instance()
{
    return s_instance;
}

void App::setThemeMode(int mode)
{
    if (mode == m_themeMode)
        return;
    m_themeMode = mode;
    setDarkModeFlag(mode == 1 ? 1 : 0);
    for (const DarkSystemColour& entry : kDarkSystemColours) {
        const Rgba8 value = mode == 1 ? Rgba8(entry.red, entry.green, entry.blue, 255) : Rgba8(0, 0, 0, 0);
        setSystemColourOverride(entry.index, value);
    }
    ColourGroupSystem::instance().systemColoursChanged();
}

int App::currentThemeMode()
{
    return s_instance ? s_instance->m_themeMode : 0;
}

long App::adjustBorderForTheme(long style)
{
    if (currentThemeMode() != 0 && (style & kBorderMask) == kBorderTheme)
        return (style & ~kBorderMask) | kBorderSimple;
    return style;
}

long App::adjustStyleForTheme(long style)
{
    const long border = style & kBorderMask;
    if (isDarkTheme() && (border == 0 || border == kBorderTheme))
        return (style & ~kBorderMask) | kBorderSimple;
    return style;
}

void App::applyTitleBarTheme(wxTopLevelWindow* /*window*/)
{
    // The window manager draws the title bar; GTK's dark variant, requested before the toolkit started, is what
    // the dark theme can ask of it.
}

void App::prepareToolkitTheme(bool dark)
{
    const char* chosen = std::getenv("GTK_THEME");
    if (dark && (!chosen || !*chosen))
        setenv("GTK_THEME", "Adwaita:dark", 1);
}

void App::addFilterClient(void* context, FilterFunction function)
{
    const Filter filter{context, function};
    std::erase(m_filters, filter);
    m_filters.insert(m_filters.begin(), filter);
}

void App::removeFilterClient(void* context, FilterFunction function)
{
    std::erase(m_filters, Filter{context, function});
}

bool App::postDelegate(const Signal<>& signal)
{
    return queueSignal(signal, false);
}

bool App::postDelegateOnce(const Signal<>& signal)
{
    return queueSignal(signal, true);
}

bool App::queueSignal(const Signal<>& signal, bool once)
{
    const std::shared_ptr<SignalImpl<>>& impl = signal.impl();
    {
        std::lock_guard lock(m_delegates->mutex);
        const bool queued = once && std::any_of(m_delegates->pending.begin(), m_delegates->pending.end(),
                                                [&impl](const auto& weak) { return weak.lock() == impl; });
        if (!queued)
            m_delegates->pending.push_back(impl);
    }
    if (!m_delegates->wakePending.exchange(true))
        QueueEvent(new wxThreadEvent(EVT_PENDING_DELEGATES));
    return true;
}

void App::onPendingDelegates(wxThreadEvent& /*event*/)
{
    runPendingDelegates();
}

void App::runPendingDelegates()
{
    std::vector<std::weak_ptr<SignalImpl<>>> running;
    {
        std::lock_guard lock(m_delegates->mutex);
        m_delegates->wakePending.store(false);
        running.swap(m_delegates->pending);
    }
    for (const std::weak_ptr<SignalImpl<>>& weak : running) {
        // A slot that throws costs its own emission only: the other queued signals still run.
        try {
            if (const std::shared_ptr<SignalImpl<>> impl = weak.lock())
                impl->emit();
        } catch (...) {
            reportCurrentException();
        }
    }
}

ISettings& App::settings()
{
    if (!m_memorySettings) {
        m_memorySettings = std::make_unique<MemorySettings>();
        logLine(logging::Level::Warning, "", L"Saving user settings is not available yet.");
    }
    return *m_memorySettings;
}

Icon App::iconSource(const String& name)
{
    const String file = name.EndsWith(L".png") ? name : String(name + L".png");
    const PngResources& pictures = pngResources();
    if (m_themeMode == 1) {
        const String dark = L"dark-" + file;
        if (pictures.contains(dark))
            return Icon(std::make_shared<IconSourcePngResource>(dark, &pictures));
    }
    String found;
    if (pictures.contains(file))
        found = file;
    else if (pictures.contains(L"__" + file))
        found = L"__" + file;
    else if (m_resources->findTable("svg"))
        return m_iconLookup->themed(name, m_themeMode); // the program's own drawing, or the warning of a miss
    else
        return Icon(); // no resources registered (tests): nothing to find, nothing to report
    auto picture = std::make_shared<IconSourcePngResource>(found, &pictures);
    // A built-in picture without a dark variant is inverted in the dark theme; names beginning with "__" are
    // pictures whose colours stay.
    if (m_themeMode == 1 && !found.startsWith(L"__"))
        return Icon(std::make_shared<IconSourceResource>(std::make_shared<IconSourceAutoTheme>(picture), name));
    return Icon(picture);
}

Icon App::iconSourceByName(const String& name)
{
    return m_iconLookup->byName(name);
}

wxBitmap App::loadBitmap(const String& name)
{
    return m_iconLookup->loadBitmap(name);
}

PngResources& App::pngResources()
{
    return m_resources->table("png");
}

ResourceIndex& App::resourceIndex()
{
    return *m_resources;
}

const String& App::applicationTitle()
{
    static const String s_title(L"Quor Telvio");
    return s_title;
}

void App::reportException(const String& message)
{
    logLine(logging::Level::Error, "Unhandled exception: ", message);
}

void App::reportCurrentException()
{
    try {
        throw;
    } catch (const std::exception& e) {
        reportException(String::FromUTF8(e.what()));
    } catch (...) {
        reportException(L"unknown exception");
    }
}

int App::FilterEvent(wxEvent& event)
{
    if (event.GetEventType() == wxEVT_SYS_COLOUR_CHANGED)
        m_colourChangeAnnounced = false;
    try {
        if (!m_filters.empty()) {
            // Clients may remove themselves or others while they run: ask each one that is still registered.
            const std::vector<Filter> filters = m_filters;
            for (const Filter& filter : filters) {
                if (std::find(m_filters.begin(), m_filters.end(), filter) == m_filters.end())
                    continue;
                const int result = filter.function(filter.context, event);
                if (result != -1)
                    return result;
            }
        }
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_SET_FOCUS || type == wxEVT_KILL_FOCUS)
            trackFocus(event);
        else if (type == wxEVT_ACTIVATE_APP)
            appActivated.emit(static_cast<wxActivateEvent&>(event).GetActive());
    } catch (...) {
        reportCurrentException();
    }
    return -1;
}

void App::trackFocus(wxEvent& event)
{
    auto& focusEvent = static_cast<wxFocusEvent&>(event);
    wxWindow* eventWindow = wxDynamicCast(event.GetEventObject(), wxWindow);
    wxWindow* current;
    wxWindow* previous;
    if (event.GetEventType() == wxEVT_SET_FOCUS) {
        current = eventWindow;
        previous = focusEvent.GetWindow();
    } else {
        previous = eventWindow;
        current = focusEvent.GetWindow();
    }
    if (current == m_currentFocus && previous == m_previousFocus)
        return;
    m_currentFocus = current;
    m_previousFocus = previous;
    if (!focusChanged.isBlocked())
        focusChanged.emit(previous, current);
}

Signal<>& sysColourChanged()
{
    static Signal<> s_signal;
    return s_signal;
}

void App::CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const
{
    // FilterEvent() clears the flag before an event's first handler: each change is announced once, however many
    // handlers the top window has for it, and handlers that the emission itself calls announce nothing.
    if (!m_colourChangeAnnounced && event.GetEventType() == wxEVT_SYS_COLOUR_CHANGED && handler == GetTopWindow()) {
        m_colourChangeAnnounced = true;
        try {
            sysColourChanged().emit();
        } catch (...) {
            const_cast<App*>(this)->reportCurrentException();
        }
    }
    wxApp::CallEventHandler(handler, functor, event);
}

int App::OnExit()
{
    try {
        exiting.emit();
    } catch (...) {
        reportCurrentException();
    }
    return wxApp::OnExit();
}

bool App::OnExceptionInMainLoop()
{
    reportCurrentException();
    return true;
}

void App::OnUnhandledException()
{
    reportCurrentException();
}

String unhandledExceptionText(const String& message, const String& typeName)
{
    return String(L"An exception occurred:\n") + message + L"\n\nType:\n" + typeName +
           L"\n\nPress \"Abort\" to terminate the program,\n\"Retry\" to exit the program normally and "
           L"\"Ignore\" to try to continue.";
}

int reportUnhandledException()
{
    try {
        throw;
    } catch (const NonFatalException& e) {
        return msgbox::AppMessageBox(e.message(), L"Error", wxOK | wxICON_WARNING);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        std::vector<DialogButton> buttons(3);
        const std::pair<int, const wchar_t*> choices[] = {
            {wxID_ABORT, L"Abort"}, {wxID_RETRY, L"Retry"}, {wxID_IGNORE, L"Ignore"}};
        for (size_t i = 0; i < buttons.size(); ++i) {
            buttons[i].id = choices[i].first;
            buttons[i].label = choices[i].second;
        }
        buttons[0].flags = DialogButton::kDefault;
        const int answer = msgbox::AppCustomMessageBox(
            unhandledExceptionText(String::FromUTF8(e.what()), demangledTypeName(typeid(e))), wxICON_ERROR, buttons,
            L"Unhandled exception");
        if (answer == wxID_ABORT) {
            std::abort();
        } else if (answer == wxID_RETRY) {
            if (wxTheApp && wxTheApp->GetTopWindow())
                wxTheApp->GetTopWindow()->Destroy();
        }
        return answer;
    }
}

} // namespace quor::gui::wx
