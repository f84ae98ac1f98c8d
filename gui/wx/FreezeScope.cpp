#include "gui/wx/FreezeScope.h"

#include <wx/window.h>

namespace quor::gui::wx {

FreezeScope::FreezeScope(wxWindow* window)
{
    if (window && !window->IsFrozen()) {
        m_window = window;
        m_window->Freeze();
    }
}

FreezeScope::~FreezeScope()
{
    if (m_window)
        m_window->Thaw();
}

} // namespace quor::gui::wx
