#include "gui/wx/CheckBox.h"

namespace quor::gui::wx {

CheckBox::CheckBox(wxWindow* parent, const String& label, long style)
    : wxCheckBox(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, style)
{
    Bind(wxEVT_CHECKBOX, &CheckBox::onClicked, this);
}

CheckBox::~CheckBox() = default;

void CheckBox::onClicked(wxCommandEvent& event)
{
    if (toggled.impl()->nodeCount() == 0) {
        event.Skip();
        return;
    }
    toggled.emit(event.IsChecked());
}

} // namespace quor::gui::wx
