// The widget library's application base: the toolkit's application object with the services that every window of
// the system uses (theme mode, style adjustment, event filter clients, focus and exit signals, posted signals,
// settings, icons). The program's application class derives from it.
#pragma once

#include "core/gui/Icon.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"

#include <memory>
#include <vector>

#include <wx/app.h>

class wxEvent;
class wxThreadEvent;
class wxTopLevelWindow;
class wxWindow;

namespace quor {
class ISettings;
}

namespace quor::gui::wx {

class PngResources;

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
    // The themed icon of the name, or the empty icon when the program has no picture of that name.
    Icon iconSource(const String& name);
    // The program's collection of PNG pictures (empty until the program's resources exist).
    PngResources& pngResources();
    // "Quor Telvio": the default caption of message boxes and dialogs.
    static const String& applicationTitle();

    // Called with the text of an exception that reached a toolkit callback; logs it. The program shows it to the
    // user as well.
    virtual void reportException(const String& message);

    // Emitted by OnExit before the toolkit's own exit steps.
    Signal<> exiting;
    // (previous, current): the keyboard focus moved; either may be null.
    Signal<wxWindow*, wxWindow*> focusChanged;
    // The application as a whole was activated (true) or deactivated (false).
    Signal<bool> appActivated;

    int FilterEvent(wxEvent& event) override;
    int OnExit() override;
    // An exception thrown by an event handler: reported, and the event loop goes on.
    bool OnExceptionInMainLoop() override;
    void OnUnhandledException() override;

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

    int m_themeMode = 0;
    std::vector<Filter> m_filters;
    wxWindow* m_currentFocus = nullptr;
    wxWindow* m_previousFocus = nullptr;
    std::unique_ptr<DelegateQueue> m_delegates;
    std::unique_ptr<ISettings> m_memorySettings;
    std::unique_ptr<PngResources> m_pngResources;
};

} // namespace quor::gui::wx
