#include "gui/wx/CustomDialog.h"

#include "core/objects/GuardedPtr.h"
#include "gui/wx/Button.h"
#include "gui/wx/ImageWidget.h"
#include "gui/wx/Label.h"
#include "gui/wx/Panel.h"
#include "units/colour/SmartColour.h"

#include <algorithm>

#include <wx/settings.h>
#include <wx/sizer.h>

namespace quor::gui::wx {

namespace {
constexpr int kBorder = 5;
}

CustomDialog::CustomDialog(wxWindow* parent, const String& title, const String& message)
    : Dialog(parent, title, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, L"CustomDialog")
{
    m_content = new Panel(this, 0L, String(L"content"));
    m_content->setInheritBackground();
    m_mainColumn = new wxBoxSizer(wxVERTICAL);
    m_messageRow = new wxBoxSizer(wxHORIZONTAL);
    m_message = new Label(m_content, message);
    m_messageRow->Add(m_message, 1, wxALL | wxEXPAND, 2 * kBorder);
    m_mainColumn->Add(m_messageRow, 1, wxEXPAND);
    m_currentRow = m_messageRow;
    m_content->SetSizer(m_mainColumn);

    m_buttons = new Panel(this, 0L, String(L"buttons"));
    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    for (wxBoxSizer*& group : m_groups)
        group = new wxBoxSizer(wxHORIZONTAL);
    bar->Add(m_groups[0], 0, wxALIGN_CENTRE_VERTICAL);
    bar->AddStretchSpacer(1);
    bar->Add(m_groups[1], 0, wxALIGN_CENTRE_VERTICAL);
    bar->Add(m_groups[2], 0, wxALIGN_CENTRE_VERTICAL);
    m_buttons->SetSizer(bar);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_content, 1, wxEXPAND);
    top->Add(m_buttons, 0, wxEXPAND | wxALL, kBorder);
    SetSizer(top);
}

CustomDialog::~CustomDialog() = default;

wxWindow* CustomDialog::contentPanel() const
{
    return m_content;
}

wxWindow* CustomDialog::buttonPanel() const
{
    return m_buttons;
}

void CustomDialog::setIcon(const Icon& icon)
{
    if (icon.isEmpty())
        return;
    if (auto* widget = dynamic_cast<ImageWidget*>(m_icon)) {
        widget->setIcon(icon);
        return;
    }
    auto* widget = new ImageWidget(m_content, icon);
    m_icon = widget;
    m_messageRow->Insert(0, widget, 0, wxALL, kBorder);
}

void CustomDialog::addButtons(const std::vector<DialogButton>& buttons)
{
    for (const DialogButton& entry : buttons) {
        const String label = entry.label.empty() ? stockButtonLabel(entry.id) : entry.label;
        auto* button = entry.icon.isEmpty() ? new Button(m_buttons, label, 0, entry.id)
                                            : new Button(m_buttons, entry.icon, label, 0, entry.id);
        const int group = std::clamp((entry.placement >> 8) & 0x3, 0, 2);
        m_groups[group]->Add(button, 0, wxLEFT | wxRIGHT, kBorder);
        if (!(entry.flags & DialogButton::kKeepOpen))
            button->Bind(wxEVT_BUTTON, &CustomDialog::onDescribedButton, this);
        if (entry.flags == DialogButton::kDefault) {
            button->SetDefault();
            button->SetFocus();
        }
    }
}

void CustomDialog::onDescribedButton(wxCommandEvent& event)
{
    GuardedPtr<Dialog> self(this);
    const int id = event.GetId();
    const bool modal = IsModal();
    // The standard handling first (OK accepts, Apply transfers, Cancel rejects); any other id ends the dialog here.
    wxCommandEvent routed(event);
    routed.SetEventObject(this);
    ProcessWindowEvent(routed);
    if (!self.isAlive() || isEnded())
        return;
    if (modal) {
        // OK and Cancel have left the modal loop already.
        if (IsModal())
            EndModal(id);
    } else {
        endDialog(id);
    }
}

void CustomDialog::onOk(wxCommandEvent& event)
{
    if (IsModal())
        EndModal(wxID_OK);
    else
        Dialog::onOk(event);
}

void CustomDialog::onCancel(wxCommandEvent& event)
{
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Dialog::onCancel(event);
}

void CustomDialog::setTaskDialogLook()
{
    m_content->SetBackgroundColour(builtinColour(wxSYS_COLOUR_WINDOW));
    m_content->SetForegroundColour(builtinColour(wxSYS_COLOUR_WINDOWTEXT));
    m_message->SetForegroundColour(builtinColour(wxSYS_COLOUR_WINDOWTEXT));
    m_buttons->SetBackgroundColour(builtinColour(wxSYS_COLOUR_BTNFACE));
}

wxBoxSizer* CustomDialog::newContentRow(int proportion, int flags)
{
    m_currentRow = new wxBoxSizer(wxHORIZONTAL);
    m_mainColumn->Add(m_currentRow, proportion, flags);
    return m_currentRow;
}

void CustomDialog::addControl(wxWindow* control, int proportion, int flags, int border)
{
    m_currentRow->Add(control, proportion, flags, border);
}

void CustomDialog::addDivider()
{
    newContentRow(0, wxEXPAND);
    addControl(new LabelDivider(m_content, String()), 1, wxALL | wxALIGN_CENTRE_VERTICAL, kBorder);
}

int CustomDialog::ShowModal()
{
    if (m_fitOnShow) {
        m_message->Wrap(FromDIP(480));
        GetSizer()->SetSizeHints(this);
        CentreOnParent(wxBOTH);
    }
    return Dialog::ShowModal();
}

} // namespace quor::gui::wx
