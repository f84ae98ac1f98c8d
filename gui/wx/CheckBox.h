// The system's check box (least form): a toolkit check box that reports clicks through its own signal.
#pragma once

#include "core/objects/GuardedObject.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"

#include <wx/checkbox.h>

namespace quor::gui::wx {

class CheckBox : public wxCheckBox, public quor::GuardedObject {
public:
    CheckBox(wxWindow* parent, const String& label, long style = 0);
    ~CheckBox() override;

    // The user changed the state (true: checked). Emitted while it has connections; the event then goes no
    // further, otherwise it goes on to the parent windows.
    Signal<bool> toggled;

private:
    void onClicked(wxCommandEvent& event);
};

} // namespace quor::gui::wx
