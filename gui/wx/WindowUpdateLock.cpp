#include "gui/wx/WindowUpdateLock.h"

#include <wx/window.h>
// After the window header: the weak reference's header uses the standard type traits without including them.
#include <wx/weakref.h>

namespace quor::gui::wx {

namespace {

int s_nesting = 0;
// A weak reference: a window destroyed while it is locked must not be thawed afterwards.
wxWeakRef<wxWindow> s_locked;

} // namespace

WindowUpdateLock::WindowUpdateLock(wxWindow* window)
{
    if (!window)
        return;
    if (++s_nesting == 1) {
        // A window that is being destroyed cannot be frozen: such a lock neither counts nor thaws later.
        if (window->IsBeingDeleted()) {
            --s_nesting;
            return;
        }
        window->Freeze();
        s_locked = window;
    }
    m_counted = true;
}

WindowUpdateLock::~WindowUpdateLock()
{
    if (!m_counted)
        return;
    if (--s_nesting == 0) {
        wxWindow* locked = s_locked.get();
        s_locked = nullptr;
        if (locked)
            locked->Thaw();
    }
}

int WindowUpdateLock::nesting()
{
    return s_nesting;
}

wxWindow* WindowUpdateLock::lockedWindow()
{
    return s_locked.get();
}

} // namespace quor::gui::wx
