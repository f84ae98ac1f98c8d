#include "app/frame/TaskDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/wx/App.h"
#include "gui/wx/Label.h"

TaskDialog::TaskDialog(wxWindow* parent, const quor::String& title, const quor::String& heading,
                       const quor::String& text, const quor::String& iconName)
    : CustomDialog(parent, title, heading), m_heading(heading), m_text(text)
{
    SetName(L"TaskDialog");
    setTaskDialogLook();
    if (!iconName.empty()) {
        if (quor::gui::wx::App* app = quor::gui::wx::App::instance())
            setIcon(app->iconSource(iconName));
    }
    if (!text.empty()) {
        newContentRow(0, wxEXPAND);
        addControl(new quor::gui::wx::Label(contentPanel(), text), 1, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND,
                   FromDIP(10));
    }
}

TaskDialog::~TaskDialog() = default;

void TaskDialog::addChoice(const Choice& choice)
{
    m_choices.push_back(choice);
    wxBoxSizer* row = newContentRow(0, wxEXPAND);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* button = new wxButton(contentPanel(), choice.id, choice.label, wxDefaultPosition, wxDefaultSize, wxBU_LEFT);
    if (!choice.iconName.empty()) {
        if (quor::gui::wx::App* app = quor::gui::wx::App::instance()) {
            const quor::gui::wx::Icon icon = app->iconSource(choice.iconName);
            if (!icon.isEmpty())
                button->SetBitmap(icon.bitmap(this));
        }
    }
    button->Bind(wxEVT_BUTTON, [this, id = choice.id](wxCommandEvent&) {
        if (IsModal())
            EndModal(id);
        else
            endDialog(id);
    });
    column->Add(button, 0, wxEXPAND);
    if (!choice.note.empty()) {
        // The note stands under its button's label, wrapped to the width of the content.
        auto* note = new wxStaticText(contentPanel(), wxID_ANY, choice.note);
        note->Wrap(FromDIP(330));
        column->Add(note, 0, wxLEFT | wxRIGHT, FromDIP(24));
    }
    row->Add(column, 1, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, FromDIP(10));
    if (m_choices.size() == 1) {
        button->SetDefault();
        button->SetFocus();
    }
}

void TaskDialog::setCancelButton(int id)
{
    m_cancelId = id;
    m_hasCancel = true;
    quor::gui::wx::DialogButton cancel;
    cancel.id = id;
    cancel.label = quor::translate(L"&Cancel");
    cancel.placement = 2 << 8;
    addButtons({cancel});
    SetEscapeId(id);
}

void TaskDialog::setContentWidth(int width)
{
    contentPanel()->SetMinSize(wxSize(FromDIP(width), -1));
}

int TaskDialog::ShowModal()
{
    const int result = CustomDialog::ShowModal();
    return result == wxID_CANCEL ? m_cancelId : result;
}
