#include "platform/crash/CrashReporter.h"

#include <atomic>

namespace quor::platform {
namespace {
std::atomic<bool (*)()> s_install{nullptr};
std::atomic<void (*)()> s_uninstall{nullptr};
std::atomic<void (*)(const std::string&, const std::string&)> s_addFile{nullptr};
} // namespace

bool CrashReporter::installIntoCurrentThread()
{
    auto fn = s_install.load();
    return fn ? fn() : false;
}

void CrashReporter::uninstallFromCurrentThread()
{
    if (auto fn = s_uninstall.load())
        fn();
}

void CrashReporter::addFile(const std::string& path, const std::string& description)
{
    if (auto fn = s_addFile.load())
        fn(path, description);
}

void CrashReporter::setHooks(const Hooks& hooks)
{
    s_install = hooks.installThread;
    s_uninstall = hooks.uninstallThread;
    s_addFile = hooks.addFile;
}

} // namespace quor::platform
