// The system's text field (least form): a single-line text control that reports Enter through its own signal and
// can mask what is typed.
#pragma once

#include "core/objects/GuardedObject.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"

#include <wx/textctrl.h>

namespace quor::gui::wx {

class TextEdit : public wxTextCtrl, public quor::GuardedObject {
public:
    TextEdit(wxWindow* parent, const String& text, long style = 0);
    ~TextEdit() override;

    String text() const { return GetValue(); }
    void setText(const String& text) { ChangeValue(text); }

    // Masks the characters (a password field) or shows them.
    void setPassword(bool masked);
    // Whether the characters are masked now.
    bool isPassword() const;

    // Enter in the field: emitted while it has connections; without connections the key goes on to the dialog
    // (which presses its default button).
    Signal<> enterPressed;

private:
    void onEnter(wxCommandEvent& event);
};

} // namespace quor::gui::wx
