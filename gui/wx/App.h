// The widget library's application base: the toolkit's application object with the services that every window of
// the system uses (theme mode, style adjustment, event filter clients, focus and exit signals, posted signals,
// settings, icons). The program's application class derives from it.
#pragma once

#include "core/gui/Icon.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"

#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>

class wxBitmap;
class wxEvent;
class wxThreadEvent;
class wxTopLevelWindow;
class wxWindow;

namespace quor {
class ISettings;
}

namespace quor::gui::wx {

class IconLookup;
class PngResources;
class ResourceIndex;

class App : public wxApp {
public:
    // A client of the application's event filter: called with its context for every event before the toolkit
    // dispatches it. -1 lets the event go on; any other value is the filter's answer to the toolkit.
    using FilterFunction = int (*)(void* context, wxEvent& event);

    App();
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The one application base, or null before it is constructed and after it is destroyed.
    static App* instance();

    // 0 for the light theme, 1 for the dark theme. Set once at start-up from the setting "theme/dark", before any
    // window exists; windows read it when they are built. The dark theme overrides the system colours that the
    // themed windows paint with.
    int themeMode() const { return m_themeMode; }
    void setThemeMode(int mode);
    // The theme mode of the application base, 0 when there is none.
    static int currentThemeMode();
    static bool isDarkTheme() { return currentThemeMode() == 1; }

    // In the dark theme the theme border becomes the simple border; other styles, and every style in the light
    // theme, come back unchanged.
    static long adjustBorderForTheme(long style);
    // In the dark theme the theme border and the default border become the simple border.
    static long adjustStyleForTheme(long style);
    // The title bar belongs to the window manager: the dark variant requested at start-up is all there is to do.
    static void applyTitleBarTheme(wxTopLevelWindow* window);
    // Before the toolkit starts: in the dark theme asks GTK for its dark variant, unless the user chose a GTK theme.
    static void prepareToolkitTheme(bool dark);

    // Adds a client of the event filter in front of the others (the newest client is asked first); a client that
    // is already registered moves to the front. Removing drops every equal entry; clients may add and remove
    // clients while the filter runs.
    void addFilterClient(void* context, FilterFunction function);
    void removeFilterClient(void* context, FilterFunction function);

    // Any thread: queues one emission of the signal on the GUI thread, after the current event. The queue holds a
    // weak reference: a signal that is gone by its turn is skipped. Emissions run in the order they were queued.
    bool postDelegate(const Signal<>& signal);
    // The same, except that nothing is queued while an emission of the same signal is still pending.
    bool postDelegateOnce(const Signal<>& signal);
    // GUI thread: runs the emissions pending now; those queued meanwhile wait for the next run.
    void runPendingDelegates();

    // Hides and destroys the splash window; the program shows none yet.
    virtual void closeSplash() {}
    // The settings store of the application. Until the user settings exist this is a store kept in memory for the
    // run; the first call says so in the log.
    virtual ISettings& settings();
    // The themed icon of the name (".png" appended unless it ends with it; a "dark-" picture in the dark theme,
    // else the light one adapted unless stored under "__"; the program's own drawing when it has no picture), or the
    // empty icon when there is neither; a miss is logged once the program's resources are registered.
    Icon iconSource(const String& name);
    // The icon of the name with ".png" appended, without theme variant; a warning when missing.
    Icon iconSourceByName(const String& name);
    // The picture of the name at 100 % (a final "_png" read as ".png"); the null bitmap when missing.
    wxBitmap loadBitmap(const String& name);
    // The program's PNG pictures: the "png" table of the resource index.
    PngResources& pngResources();
    // The program's embedded resources (its PNG pictures and its own SVG drawings), filled at start-up.
    ResourceIndex& resourceIndex();
    // "Quor Telvio": the default caption of message boxes and dialogs.
    static const String& applicationTitle();

    // Called with the text of an exception that reached a toolkit callback; logs it. The program shows it to the
    // user as well.
    virtual void reportException(const String& message);

    // The version of the program that ran last ("" when unknown) and of this one ("4.2.55.2062").
    const String& previousVersion() const { return m_previousVersion; }
    const String& currentVersion() const { return m_currentVersion; }
    // Reads the version record: the base knows the running version only; the program reads the last one too.
    virtual void readVersionRecord();
    // Records the running version as the last one when it differs; the base has nowhere to keep it.
    virtual void writeVersionRecord() {}

    // Asks the top window to close; unless it vetoes, the program starts again with the same arguments once this
    // application object is destroyed. Answers whether the restart is due.
    bool restart();
    bool restartRequested() const { return m_restartRequested; }
    void cancelRestart() { m_restartRequested = false; }
    // Starts program (a path) with the arguments (the first one is the program's name as it was started), with
    // this process's environment, without waiting for it. False when it could not be started.
    static bool launchProgram(const std::string& program, const std::vector<std::string>& arguments);

    // Emitted by OnExit before the toolkit's own exit steps.
    Signal<> exiting;
    // (previous, current): the keyboard focus moved; either may be null.
    Signal<wxWindow*, wxWindow*> focusChanged;
    // The application as a whole was activated (true) or deactivated (false).
    Signal<bool> appActivated;

    int FilterEvent(wxEvent& event) override;
    // A system colour change that reaches a handler of the top window emits sysColourChanged() first, once.
    void CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const override;
    int OnExit() override;
    // An exception thrown by an event handler: reported, and the event loop goes on.
    bool OnExceptionInMainLoop() override;
    void OnUnhandledException() override;

protected:
    void setPreviousVersion(const String& version) { m_previousVersion = version; }

private:
    struct Filter {
        void* context;
        FilterFunction function;
        bool operator==(const Filter&) const = default;
    };
    struct DelegateQueue;

    bool queueSignal(const Signal<>& signal, bool once);
    void onPendingDelegates(wxThreadEvent& event);
    void trackFocus(wxEvent& event);
    void reportCurrentException();
    void launchRestart();

    int m_themeMode = 0;
    std::vector<Filter> m_filters;
    wxWindow* m_currentFocus = nullptr;
    wxWindow* m_previousFocus = nullptr;
    std::unique_ptr<DelegateQueue> m_delegates;
    std::unique_ptr<ISettings> m_memorySettings;
    std::unique_ptr<ResourceIndex> m_resources;
    std::unique_ptr<IconLookup> m_iconLookup;
    String m_previousVersion;
    String m_currentVersion;
    bool m_restartRequested = false;
    mutable bool m_colourChangeAnnounced = true;
};

// Emitted on the GUI thread when the system's colours changed, before the top window handles the change.
Signal<>& sysColourChanged();

// Inside a catch block only: reports the exception being handled. A quor::NonFatalException is shown as a warning
// ("Error"); std::bad_alloc and exceptions of other types are thrown on; any other std::exception is shown with
// the buttons Abort (ends the process at once), Retry (closes the top window, which ends the program normally) and
// Ignore (returns). Answers the button chosen (wxID_OK for the warning).
int reportUnhandledException();
// The text of that box for an exception's message and type name.
String unhandledExceptionText(const String& message, const String& typeName);

} // namespace quor::gui::wx
