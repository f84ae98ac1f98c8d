#include "gui/wx/Dialog.h"

#include "core/objects/GuardedPtr.h"
#include "core/props/SettingsProperty.h"
#include "gui/wx/App.h"
#include "gui/wx/GeometrySetting.h"
#include "units/colour/SmartColour.h"

#include <wx/settings.h>
#include <wx/textctrl.h>

namespace quor::gui::wx {

namespace {

// Sets a flag for a scope and restores its earlier value at the end, unless the object has died meanwhile.
class EndingScope {
public:
    EndingScope(Dialog* dialog, bool& flag) : m_dialog(dialog), m_flag(flag), m_previous(flag) { flag = true; }
    ~EndingScope()
    {
        if (m_dialog.isAlive())
            m_flag = m_previous;
    }
    EndingScope(const EndingScope&) = delete;
    EndingScope& operator=(const EndingScope&) = delete;

    const GuardedPtr<Dialog>& dialog() const { return m_dialog; }

private:
    GuardedPtr<Dialog> m_dialog;
    bool& m_flag;
    bool m_previous;
};

} // namespace

Dialog::Dialog(wxWindow* parent, const String& title, long style, const String& name)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, style, name)
{
    CentreOnParent(wxBOTH);
    Bind(wxEVT_CHAR_HOOK, &Dialog::onCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, &Dialog::onClose, this);
    Bind(wxEVT_BUTTON, &Dialog::onButton, this);
    SetBackgroundColour(builtinColour(wxSYS_COLOUR_BTNFACE));
    SetForegroundColour(builtinColour(wxSYS_COLOUR_BTNTEXT));
    // GTK 3 windows carry no size grip, so the dark theme has no grip to repaint.
    App::applyTitleBarTheme(this);
}

Dialog::~Dialog() = default;

void Dialog::endDialog(int code)
{
    // One end per showing: a second Cancel pressed before the modal loop has left ends nothing more.
    if (m_ending || m_ended)
        return;
    EndingScope ending(this, m_ending);
    m_ended = true;
    const GuardedPtr<Dialog>& self = ending.dialog();

    const bool modal = IsModal();
    if (modal)
        EndModal(code);
    else
        SetReturnCode(code);
    if (code == m_escapeCode)
        rejected.emit();
    else if (code == m_affirmativeCode)
        accepted.emit();
    if (modal || !self.isAlive())
        return;
    Hide();
    if (self.isAlive() && m_destroyOnClose)
        Destroy();
}

void Dialog::onButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == GetAffirmativeId()) {
        onOk(event);
    } else if (id == wxID_APPLY) {
        if (Validate())
            TransferDataFromWindow();
    } else if (id == GetEscapeId() || (GetEscapeId() == wxID_ANY && id == wxID_CANCEL)) {
        onCancel(event);
    } else {
        event.Skip();
    }
}

void Dialog::onOk(wxCommandEvent& /*event*/)
{
    endDialog(m_affirmativeCode);
}

void Dialog::onCancel(wxCommandEvent& /*event*/)
{
    endDialog(m_escapeCode);
}

void Dialog::onCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && pressDefaultButton(event))
        return;
    if (key != WXK_ESCAPE) {
        event.Skip();
        return;
    }
    if (onEscapeKey(event))
        return;
    // An Escape that the dialog declines goes to the focused control as a key press. Skipping it would hand it to
    // the toolkit's own dialog handling, which cancels; and wxGTK 3.2 does not honour DoAllowNextEvent here, so
    // the key-down (and, unless that is handled, the character) is delivered to the focused window directly.
    wxWindow* focus = FindFocus();
    if (!focus || focus == this || wxGetTopLevelParent(focus) != this)
        return;
    wxKeyEvent down(event);
    down.SetEventType(wxEVT_KEY_DOWN);
    down.SetEventObject(focus);
    down.SetId(focus->GetId());
    if (focus->HandleWindowEvent(down))
        return;
    wxKeyEvent character(down);
    character.SetEventType(wxEVT_CHAR);
    focus->HandleWindowEvent(character);
}

bool Dialog::pressDefaultButton(const wxKeyEvent& event)
{
    if (event.HasAnyModifiers())
        return false;
    // A text field that takes Enter itself (multi-line, or asking for Enter) keeps it.
    if (const auto* text = dynamic_cast<const wxTextCtrl*>(FindFocus());
        text && text->HasFlag(wxTE_MULTILINE | wxTE_PROCESS_ENTER))
        return false;
    wxWindow* button = GetDefaultItem();
    if (!button || !button->IsEnabled() || !button->IsShownOnScreen() || wxGetTopLevelParent(button) != this)
        return false;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
    return true;
}

bool Dialog::onEscapeKey(wxKeyEvent& /*event*/)
{
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    cancel.SetEventObject(this);
    onCancel(cancel);
    return true;
}

void Dialog::onClose(wxCloseEvent& event)
{
    if (!m_ending) {
        wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
        cancel.SetEventObject(this);
        onCancel(cancel);
        return;
    }
    GuardedPtr<Dialog> self(this);
    if (!m_ended) {
        m_ended = true;
        rejected.emit();
    }
    if (!self.isAlive())
        return;
    closed.emit();
    if (!self.isAlive())
        return;
    if (m_destroyOnClose || !event.CanVeto())
        Destroy();
    else
        event.Skip();
}

bool Dialog::Show(bool show)
{
    bool closeAfter = false;
    if (show)
        m_ended = false;
    else
        closeAfter = m_destroyOnClose && !IsModal() && IsShown();
    GuardedPtr<Dialog> self(this);
    const bool result = wxDialog::Show(show);
    if (closeAfter && self.isAlive())
        Close(false);
    return result;
}

std::shared_ptr<SettingsProperty> Dialog::geometrySetting(const String& key)
{
    return GeometrySetting(key, this);
}

} // namespace quor::gui::wx
