#include "gui/wx/RichTextEdit.h"

#include "gui/wx/App.h"
#include "units/colour/SmartColour.h"

#include <wx/settings.h>

namespace quor::gui::wx {

RichTextEdit::RichTextEdit(wxWindow* parent, const String& text, long style)
    : wxTextCtrl(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                 App::adjustStyleForTheme(style | wxTE_MULTILINE | wxTE_READONLY))
{
    if (App::isDarkTheme()) {
        SetBackgroundColour(builtinColour(wxSYS_COLOUR_WINDOW));
        SetForegroundColour(builtinColour(wxSYS_COLOUR_WINDOWTEXT));
    }
}

} // namespace quor::gui::wx
