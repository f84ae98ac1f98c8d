#include "gui/wx/WindowScrollBar.h"

#include <wx/settings.h>

namespace quor::gui::wx {

WindowScrollBar::WindowScrollBar(wxWindow* parent, int orient)
{
    const bool vertical = orient == wxVERTICAL;
    // The bar keeps the system thickness it is created with; its length is set by the panel's layout.
    const int thickness = wxSystemSettings::GetMetric(vertical ? wxSYS_VSCROLL_X : wxSYS_HSCROLL_Y, parent);
    const wxSize size =
        vertical ? wxSize(thickness > 0 ? thickness : 15, 32) : wxSize(32, thickness > 0 ? thickness : 15);
    Create(parent, wxID_ANY, wxDefaultPosition, size, vertical ? wxSB_VERTICAL : wxSB_HORIZONTAL);
    // While frozen, moves and sizes pass on to other handlers; otherwise the bar consumes them.
    auto geometry = [this](wxEvent& event) { event.Skip(m_frozen); };
    Bind(wxEVT_MOVE, geometry);
    Bind(wxEVT_SIZE, geometry);
}

void WindowScrollBar::setFrozen(bool frozen)
{
    if (frozen == m_frozen)
        return;
    m_frozen = frozen;
    if (frozen)
        Freeze();
    else
        Thaw();
}

} // namespace quor::gui::wx
