// The crash reporter's per-thread registration.
//
// Every worker thread registers itself when its body starts and unregisters when it ends, so that a crash on
// that thread is reported. Until the application installs its crash handler the registration does nothing.
#pragma once

namespace quor::platform {

class CrashReporter {
public:
    // Registers the calling thread with the installed crash handler; answers whether it was registered.
    static bool installIntoCurrentThread();
    // Undoes installIntoCurrentThread() for the calling thread.
    static void uninstallFromCurrentThread();

    // Hooks the application installs when its crash handler is in place.
    struct Hooks {
        bool (*installThread)() = nullptr;
        void (*uninstallThread)() = nullptr;
    };
    static void setHooks(const Hooks& hooks);
};

} // namespace quor::platform
