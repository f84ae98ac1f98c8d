#include "dock/DockHost.h"

#include <wx/app.h>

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

void DockHost::setModified(bool modified)
{
    if (modified && (m_suppressed > 0 || m_blocked))
        return;
    m_modified = modified;
}

bool DockHost::isModified() const
{
    return m_modified;
}

void DockHost::suppressModified(bool begin)
{
    if (begin) {
        ++m_suppressed;
        return;
    }
    if (m_suppressed == 0 || --m_suppressed > 0)
        return;
    // What the suppressed work queued (deferred layout signals) runs after this event and must not count either.
    m_blocked = true;
    if (!wxTheApp) {
        m_blocked = false;
        return;
    }
    // Only a host still in use is touched: one uninstalled meanwhile may be gone.
    DockHost* self = this;
    wxTheApp->CallAfter([self] {
        if (&DockHost::instance() == self)
            self->m_blocked = false;
    });
}
