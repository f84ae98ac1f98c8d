// The push button the rest of the system creates: a ButtonBase that can show an icon beside its label, takes the
// theme colours when it is built, can be watched through guarded pointers and reports clicks through `clicked`.
#pragma once

#include "core/gui/Icon.h"
#include "core/objects/GuardedObject.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "gui/wx/ButtonBase.h"

class wxCommandEvent;

namespace quor::gui::wx {

class Button : public ButtonBase, public GuardedObject {
public:
    // Nothing is created: for two-step creation.
    Button();
    Button(wxWindow* parent, const String& label, long style = 0, wxWindowID id = wxID_ANY);
    // The icon left of the label, or alone (the no-text style) when the label is empty. Disabled, the button shows
    // the icon greyed.
    Button(wxWindow* parent, const Icon& icon, const String& label, long style = 0, wxWindowID id = wxID_ANY);
    ~Button() override;

    // Emitted on each click while it has connections; the click event then goes no further. Without
    // connections the event goes on to the parent windows (a dialog's handling of OK and Cancel).
    Signal<> clicked;

    // The icons of the standard OK and Cancel buttons ("tick" and "cross"), set at start-up; empty until then.
    static void setStockIcons(const Icon& affirmative, const Icon& cancel);
    static const Icon& affirmativeIcon();
    static const Icon& cancelIcon();

protected:
    virtual void onClicked(wxCommandEvent& event);

private:
    void applyTheme();

    wxDECLARE_DYNAMIC_CLASS(Button);
};

// The standard affirmative button (wxID_OK) with the shared tick icon when there is one; the label "&Ok" by default.
Button* CreateOkButton(wxWindow* parent, const String& label);
Button* CreateOkButton(wxWindow* parent);
// The standard cancel button (wxID_CANCEL) with the shared cross icon when there is one; "&Cancel" by default.
Button* CreateCancelButton(wxWindow* parent, const String& label);
Button* CreateCancelButton(wxWindow* parent);

} // namespace quor::gui::wx
