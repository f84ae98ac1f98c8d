#include "dock/DockHost.h"

namespace {

DockHost*& installedHost()
{
    static DockHost* s_host = nullptr;
    return s_host;
}

} // namespace

DockHost::~DockHost()
{
    if (installedHost() == this)
        installedHost() = nullptr;
}

DockHost& DockHost::instance()
{
    static DockHost s_default;
    DockHost* host = installedHost();
    return host ? *host : s_default;
}

void DockHost::install(DockHost* host)
{
    installedHost() = host;
}

AppProject* DockHost::projectOf(quor::Archive&)
{
    return nullptr;
}

quor::String DockHost::actionShortcut(const quor::String&)
{
    return quor::String();
}

bool DockHost::isInCurrentWorkPage(wxWindow*)
{
    return false;
}
