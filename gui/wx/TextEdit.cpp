#include "gui/wx/TextEdit.h"

#include "gui/wx/App.h"

#include <dlfcn.h>

#include <wx/toplevel.h>

namespace quor::gui::wx {

namespace {

// The toolkit gives no call to switch masking after creation; GTK's entry has one, reached through the GTK library
// the toolkit already loaded (its development headers are not part of the build).
using SetVisibility = void (*)(void* entry, int visible);
using GetVisibility = int (*)(void* entry);

template <class Function> Function gtkFunction(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

} // namespace

TextEdit::TextEdit(wxWindow* parent, const String& text, long style)
    : wxTextCtrl(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                 App::adjustStyleForTheme(style | wxTE_PROCESS_ENTER))
{
    Bind(wxEVT_TEXT_ENTER, &TextEdit::onEnter, this);
}

TextEdit::~TextEdit() = default;

void TextEdit::setPassword(bool masked)
{
    if (auto setVisibility = gtkFunction<SetVisibility>("gtk_entry_set_visibility"); setVisibility && GetHandle())
        setVisibility(GetHandle(), masked ? 0 : 1);
}

bool TextEdit::isPassword() const
{
    auto getVisibility = gtkFunction<GetVisibility>("gtk_entry_get_visibility");
    return getVisibility && GetHandle() && getVisibility(GetHandle()) == 0;
}

void TextEdit::onEnter(wxCommandEvent& event)
{
    if (enterPressed.impl()->nodeCount() != 0) {
        enterPressed.emit();
        return;
    }
    // Nobody listens: Enter presses the default button of the dialog, as it does in any other field.
    auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(this));
    wxWindow* button = top ? top->GetDefaultItem() : nullptr;
    if (button && button->IsEnabled()) {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
        return;
    }
    event.Skip();
}

} // namespace quor::gui::wx
