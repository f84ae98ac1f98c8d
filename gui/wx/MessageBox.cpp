#include "gui/wx/MessageBox.h"

#include "core/diag/Logger.h"
#include "core/objects/GuardedPtr.h"
#include "core/objects/MessageDelegate.h"
#include "core/objects/MessageDelegateServer.h"
#include "gui/wx/App.h"
#include "gui/wx/Button.h"
#include "gui/wx/CheckBox.h"
#include "gui/wx/CustomDialog.h"
#include "gui/wx/Label.h"
#include "gui/wx/RichTextEdit.h"
#include "gui/wx/TextEdit.h"
#include "gui/wx/TopWindow.h"

#include <mutex>

#include <wx/artprov.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stockitem.h>
#include <wx/thread.h>
#include <wx/weakref.h>

namespace quor::gui::wx::msgbox {

namespace {

constexpr int kBorder = 5;
// All buttons of the dark theme's plain box go to the right-hand group of the button bar.
constexpr int kRightGroup = 0x200;

void log(logging::Level level, const std::string& prefix, const String& text)
{
    if (logging::Logger* logger = logging::globalLogger())
        logger->log(level, prefix, text);
}

// Boxes are shown on the GUI thread only: anywhere else the call is logged and answered as cancelled.
bool onGuiThread(const char* box, const String& message)
{
    if (wxIsMainThread())
        return true;
    log(logging::Level::Error, std::string(box) + " called off the GUI thread, not shown: ", message);
    return false;
}

void closeSplash()
{
    if (App* app = App::instance())
        app->closeSplash();
}

wxWindow* parentOrTop(wxWindow* parent)
{
    return parent ? parent : topWindow();
}

const String& applicationTitle()
{
    return App::applicationTitle();
}

// The caption, then " - " and the application title unless the caption names it already.
String boxTitle(const String& caption)
{
    if (caption.empty())
        return applicationTitle();
    if (caption.Find(applicationTitle()) != wxNOT_FOUND)
        return caption;
    return caption + L" - " + applicationTitle();
}

Icon themedIcon(const String& name)
{
    App* app = App::instance();
    return app && !name.empty() ? app->iconSource(name) : Icon();
}

Icon artIcon(long iconStyle)
{
    wxArtID art = wxART_WARNING;
    switch (iconStyle & wxICON_MASK) {
    case wxICON_ERROR:
        art = wxART_ERROR;
        break;
    case wxICON_QUESTION:
        art = wxART_QUESTION;
        break;
    case wxICON_INFORMATION:
        art = wxART_INFORMATION;
        break;
    default:
        break;
    }
    const wxBitmap bitmap = wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX);
    return bitmap.IsOk() ? Icon::fromBitmap(bitmap) : Icon();
}

// Shows the dialog modally and destroys it unless it destroyed itself meanwhile.
int runModal(CustomDialog* dialog)
{
    GuardedPtr<Dialog> alive(dialog);
    const int result = dialog->ShowModal();
    if (Dialog* still = alive.get())
        still->Destroy();
    return result;
}

// Shows or hides a control through its sizer, fits the parent to its sizer again and lays the window out, so that
// the control takes the room the layout gives it.
void showControl(wxWindow* control, bool show)
{
    wxSizer* sizer = control->GetContainingSizer();
    if (!sizer) {
        control->Show(show);
        return;
    }
    sizer->Show(control, show, false);
    wxWindow* parent = control->GetParent();
    if (parent && parent->GetSizer()) {
        parent->GetSizer()->SetSizeHints(parent);
        parent->Layout();
    }
    if (wxWindow* top = wxGetTopLevelParent(control); top && top != parent)
        top->Layout();
}

// The button that shows and hides the details: a Button whose label tells the next state.
class MsgBoxToggleButton : public Button {
public:
    MsgBoxToggleButton(wxWindow* parent, const String& collapsed, const String& expanded)
        : Button(parent, collapsed, wxBU_EXACTFIT), m_collapsedLabel(collapsed), m_expandedLabel(expanded)
    {
        Bind(wxEVT_BUTTON, &MsgBoxToggleButton::onToggle, this);
    }

    Signal<bool> toggled;

private:
    void onToggle(wxCommandEvent& event)
    {
        GuardedPtr<MsgBoxToggleButton> self(this);
        m_expanded = !m_expanded;
        SetLabel(m_expanded ? m_expandedLabel : m_collapsedLabel);
        toggled.emit(m_expanded);
        if (self.isAlive())
            event.Skip(); // then behaves like any Button click
    }

    bool m_expanded = false;
    String m_collapsedLabel;
    String m_expandedLabel;
};

struct SuppressedText {
    std::mutex mutex;
    String text;
};

SuppressedText& suppressed()
{
    static SuppressedText s_suppressed;
    return s_suppressed;
}

// The entry box of AppGetTextFromUser and AppGetPasswordFromUser.
String askForText(const String& message, const String& defaultValue, const Icon& icon, wxWindow* parent,
                  const String& caption, bool password)
{
    closeSplash();
    parent = parentOrTop(parent);
    auto* dialog = new CustomDialog(parent, boxTitle(caption), message);
    GuardedPtr<Dialog> alive(dialog);
    if (icon.source())
        dialog->setIcon(icon);

    dialog->newContentRow(1, wxEXPAND | wxALL);
    auto* edit = new TextEdit(dialog->contentPanel(), defaultValue);
    dialog->addControl(edit, 1, wxALL, kBorder);
    if (password) {
        edit->setPassword(true);
        dialog->newContentRow(0, wxEXPAND);
        auto* show = new CheckBox(dialog->contentPanel(), L"Show password");
        dialog->addControl(show, 0, wxLEFT | wxRIGHT, kBorder);
        GuardedPtr<TextEdit> target(edit);
        show->toggled.connect(edit, [target](bool checked) {
            if (TextEdit* field = target.get())
                field->setPassword(!checked);
        });
    }
    dialog->newContentRow(0, 0)->AddStretchSpacer();
    dialog->newContentRow(0, wxEXPAND);
    dialog->addControl(new LabelDivider(dialog->contentPanel(), String()), 1, wxALL, 0);

    DialogButton ok;
    ok.id = wxID_OK;
    ok.flags = DialogButton::kDefault;
    DialogButton cancel;
    cancel.id = wxID_CANCEL;
    cancel.placement = 0x900;
    dialog->addButtons({ok, cancel});

    // Once the modal loop runs: the entry takes the focus with its text selected.
    GuardedPtr<TextEdit> focusTarget(edit);
    MessageDelegateServer::instance().post(new MessageDelegate0([focusTarget] {
        if (TextEdit* field = focusTarget.get()) {
            field->SetFocus();
            field->SelectAll();
        }
    }));
    edit->enterPressed.connect(dialog, [dialog] {
        wxCommandEvent event(wxEVT_BUTTON, wxID_OK);
        event.SetEventObject(dialog);
        dialog->ProcessWindowEvent(event);
    });

    const int result = dialog->ShowModal();
    String text;
    if (result == wxID_OK && alive.isAlive())
        text = edit->text();
    if (Dialog* still = alive.get())
        still->Destroy();
    return text;
}

} // namespace

std::vector<DialogButton> messageBoxButtons(long style)
{
    struct Row {
        long bit;
        int id;
        long defaultBit;
    };
    static const Row rows[] = {
        {wxYES, wxID_YES, 0},           {wxOK, wxID_OK, 0},
        {wxNO, wxID_NO, wxNO_DEFAULT},  {wxCANCEL, wxID_CANCEL, wxCANCEL_DEFAULT},
        {wxAPPLY, wxID_APPLY, 0},       {wxCLOSE, wxID_CLOSE, 0},
        {wxHELP, wxID_HELP, 0},         {wxFORWARD, wxID_FORWARD, 0},
        {wxBACKWARD, wxID_BACKWARD, 0}, {wxRESET, wxID_RESET, 0},
        {wxMORE, wxID_MORE, 0},         {wxSETUP, wxID_SETUP, 0},
    };
    std::vector<DialogButton> buttons;
    for (const Row& row : rows) {
        if (!(style & row.bit))
            continue;
        DialogButton button;
        button.id = row.id;
        button.label = stockButtonLabel(row.id);
        button.flags = row.defaultBit && (style & row.defaultBit) ? DialogButton::kDefault : 0;
        button.placement = kRightGroup;
        buttons.push_back(button);
    }
    return buttons;
}

String messageBoxIconName(long style)
{
    if (style & wxICON_WARNING)
        return L"warning.48x48";
    if (style & wxICON_ERROR)
        return L"error.48x48";
    if (style & wxICON_QUESTION)
        return L"question.48x48";
    if (style & wxICON_INFORMATION)
        return L"info.48x48";
    if (style & wxICON_AUTH_NEEDED)
        return L"lock.48x48";
    if (style & wxICON_NONE)
        return String();
    return style & wxYES ? L"question.48x48" : L"info.48x48";
}

int AppMessageBox(const String& message, const String& caption, long style, wxWindow* parent)
{
    if (!onGuiThread("AppMessageBox", message))
        return wxID_CANCEL;
    if (style & wxICON_ERROR)
        log(logging::Level::Error, "AppMessageBox: Error: ", message);
    else if (style & wxICON_WARNING)
        log(logging::Level::Warning, "AppMessageBox: Warning: ", message);
    else
        log(logging::Level::Info, "AppMessageBox: Message: ", message);

    if (App::currentThemeMode() == 1)
        return AppCustomMessageBox(message, themedIcon(messageBoxIconName(style)), messageBoxButtons(style), parent,
                                   caption);

    closeSplash();
    parent = parentOrTop(parent);
    auto* dialog = new wxMessageDialog(parent, message, caption.empty() ? applicationTitle() : caption, style);
    wxWeakRef<wxMessageDialog> alive(dialog);
    const int result = dialog->ShowModal();
    if (alive)
        alive->Destroy();
    return result;
}

int AppMessageBox(const String& message, long style, wxWindow* parent)
{
    return AppMessageBox(message, applicationTitle(), style, parent);
}

int AppCustomMessageBox(const String& message, const Icon& icon, const std::vector<DialogButton>& buttons,
                        wxWindow* parent, const String& caption)
{
    if (!onGuiThread("AppCustomMessageBox", message))
        return wxID_CANCEL;
    if (logging::Logger* logger = logging::globalLogger())
        logger->log(logging::Level::Info, "AppCustomMessageBox: ", caption, ": ", message);
    closeSplash();
    auto* dialog = new CustomDialog(parentOrTop(parent), boxTitle(caption), message);
    dialog->setTaskDialogLook();
    dialog->setIcon(icon);
    dialog->addButtons(buttons);
    dialog->CentreOnParent(wxBOTH);
    return runModal(dialog);
}

int AppCustomMessageBox(const String& message, long iconStyle, const std::vector<DialogButton>& buttons,
                        const String& caption)
{
    return AppCustomMessageBox(message, artIcon(iconStyle), buttons, nullptr, caption);
}

int AppDetailedMessageBox(const String& message, const String& details, const Icon& icon,
                          const std::vector<DialogButton>& buttons, bool collapsible)
{
    if (!onGuiThread("AppDetailedMessageBox", message))
        return wxID_CANCEL;
    log(logging::Level::Info, "AppDetailedMessageBox: ", message);
    closeSplash();
    auto* dialog = new CustomDialog(parentOrTop(nullptr), applicationTitle(), message);
    dialog->setIcon(icon);

    if (details.empty()) {
        dialog->addButtons(buttons);
    } else if (collapsible) {
        auto* toggle = new MsgBoxToggleButton(dialog->buttonPanel(), L"Details >>", L"Details <<");
        toggle->SetName(L"details");
        dialog->buttonGroup(0)->Add(toggle, 0, wxRIGHT, kBorder);
        std::vector<DialogButton> placed = buttons;
        for (DialogButton& button : placed)
            button.placement = kRightGroup;
        dialog->addButtons(placed);
        auto* text = new RichTextEdit(dialog->contentPanel(), details);
        text->Hide();
        dialog->mainColumn()->Add(text, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);
        if (wxSizerItem* first = dialog->mainColumn()->GetItem(size_t(0)))
            first->SetProportion(0);
        toggle->toggled.connect(text, [text](bool show) { showControl(text, show); });
    } else {
        dialog->newContentRow(1, wxEXPAND | wxALL);
        dialog->addControl(new RichTextEdit(dialog->contentPanel(), details), 1, wxEXPAND | wxALL, kBorder);
        dialog->addButtons(buttons);
    }
    dialog->setFitOnShow(false);
    dialog->SetSize(dialog->FromDIP(wxSize(540, 320)));
    dialog->CentreOnParent(wxBOTH);
    return runModal(dialog);
}

int AppDetailedMessageBox(const String& message, const String& details, long iconStyle,
                          const std::vector<DialogButton>& buttons, bool collapsible)
{
    return AppDetailedMessageBox(message, details, artIcon(iconStyle), buttons, collapsible);
}

String AppGetTextFromUser(const String& message, const String& defaultValue, const Icon& icon, wxWindow* parent,
                          const String& caption)
{
    if (!onGuiThread("AppGetTextFromUser", message))
        return String();
    return askForText(message, defaultValue, icon, parent, caption, false);
}

String AppGetTextFromUser(const String& message)
{
    return AppGetTextFromUser(message, String(), artIcon(wxICON_QUESTION), nullptr, String());
}

String AppGetPasswordFromUser(wxWindow* parent, const String& message, const Icon& icon, const String& caption)
{
    if (!onGuiThread("AppGetPasswordFromUser", message))
        return String();
    return askForText(message, String(), icon, parent, caption, true);
}

int& QuietDepth()
{
    thread_local int t_depth = 0;
    return t_depth;
}

String lastSuppressedMessage()
{
    std::lock_guard lock(suppressed().mutex);
    return suppressed().text;
}

int AppWarningBox(const String& message, long style, wxWindow* parent)
{
    if (QuietDepth() != 0) {
        std::lock_guard lock(suppressed().mutex);
        suppressed().text = message;
        return wxID_CANCEL;
    }
    return AppMessageBox(message, applicationTitle(), style | wxICON_WARNING, parent);
}

int AppErrorBox(const String& message, wxWindow* parent)
{
    if (QuietDepth() != 0) {
        std::lock_guard lock(suppressed().mutex);
        suppressed().text = message;
        return wxID_CANCEL;
    }
    return AppMessageBox(message, applicationTitle(), wxOK | wxICON_ERROR, parent);
}

} // namespace quor::gui::wx::msgbox
