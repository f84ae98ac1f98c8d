#include "platform/crash/CrashReporter.h"

#include <atomic>

namespace quor::platform {
namespace {
std::atomic<bool (*)()> s_install{nullptr};
std::atomic<void (*)()> s_uninstall{nullptr};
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

void CrashReporter::setHooks(const Hooks& hooks)
{
    s_install = hooks.installThread;
    s_uninstall = hooks.uninstallThread;
}

} // namespace quor::platform
