// The crash reporter's per-thread registration and the files attached to its reports.
//
// Every worker thread registers itself when its body starts and unregisters when it ends, so that a crash on
// that thread is reported. Until the application installs its crash handler the registration does nothing.
#pragma once

#include <string>

namespace quor::platform {

class CrashReporter {
public:
    // Registers the calling thread with the installed crash handler; answers whether it was registered.
    static bool installIntoCurrentThread();
    // Undoes installIntoCurrentThread() for the calling thread.
    static void uninstallFromCurrentThread();
    // Adds a file (UTF-8 path) to every crash report, with a description ("Log File" for the log of the run).
    static void addFile(const std::string& path, const std::string& description);

    // Hooks the application installs when its crash handler is in place.
    struct Hooks {
        bool (*installThread)() = nullptr;
        void (*uninstallThread)() = nullptr;
        void (*addFile)(const std::string& path, const std::string& description) = nullptr;
    };
    static void setHooks(const Hooks& hooks);
};

} // namespace quor::platform
