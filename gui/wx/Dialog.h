// The base of every dialog: its own OK and Cancel return codes, one closing routine (endDialog) that every way of
// closing passes through and that survives observers destroying the dialog, three signals telling how it ended,
// an optional self-destruction of modeless dialogs, and the theme colours.
#pragma once

#include "core/objects/GuardedObject.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"

#include <memory>

#include <wx/dialog.h>

class wxCloseEvent;
class wxCommandEvent;
class wxKeyEvent;

namespace quor {
class SettingsProperty;
}

namespace quor::gui::wx {

class Dialog : public wxDialog, public quor::GuardedObject {
public:
    Dialog(wxWindow* parent, const String& title, long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
           const String& name = L"dialog");
    ~Dialog() override;

    // Ends the dialog with the code: a modal dialog leaves its modal loop, a modeless one hides itself (and is
    // destroyed with destroyOnClose); then rejected or accepted is emitted when the code is the escape or the
    // affirmative code. A call while an end is under way, or after the dialog has ended since it was last shown,
    // returns at once.
    void endDialog(int code);

    int affirmativeCode() const { return m_affirmativeCode; }
    int escapeCode() const { return m_escapeCode; }
    void setAffirmativeCode(int code) { m_affirmativeCode = code; }
    void setEscapeCode(int code) { m_escapeCode = code; }
    // A modeless dialog that destroys itself once it has ended, been hidden or been closed.
    void setDestroyOnClose(bool destroy) { m_destroyOnClose = destroy; }
    bool destroyOnClose() const { return m_destroyOnClose; }
    // The dialog has ended since it was last shown.
    bool isEnded() const { return m_ended; }
    bool isEnding() const { return m_ending; }

    // The setting that keeps this dialog's geometry under the key (the dialog's name followed by "/geometry").
    std::shared_ptr<SettingsProperty> geometrySetting(const String& key);

    bool Show(bool show = true) override;

    // Ended with the affirmative code.
    Signal<> accepted;
    // Ended with the escape code, or closed by the close box; at most once per showing.
    Signal<> rejected;
    // A close request arrived while the dialog was ending.
    Signal<> closed;

protected:
    virtual void onOk(wxCommandEvent& event);
    virtual void onCancel(wxCommandEvent& event);
    virtual void onCharHook(wxKeyEvent& event);
    // Escape: cancels and answers true (key consumed); false hands the key to the focused control.
    virtual bool onEscapeKey(wxKeyEvent& event);
    virtual void onClose(wxCloseEvent& event);

private:
    void onButton(wxCommandEvent& event);
    // Enter presses the default button, unless the focused text field takes Enter itself; whether it did.
    bool pressDefaultButton(const wxKeyEvent& event);

    int m_affirmativeCode = wxID_OK;
    int m_escapeCode = wxID_CANCEL;
    bool m_destroyOnClose = false;
    bool m_ended = false;
    bool m_ending = false;
};

} // namespace quor::gui::wx
