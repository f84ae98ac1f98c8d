// Multi-line text (least form): the read-only details text of message boxes.
#pragma once

#include "core/objects/GuardedObject.h"
#include "core/text/String.h"

#include <wx/textctrl.h>

namespace quor::gui::wx {

class RichTextEdit : public wxTextCtrl, public quor::GuardedObject {
public:
    // Multi-line and read-only are always added to the style.
    RichTextEdit(wxWindow* parent, const String& text, long style = 0);
};

} // namespace quor::gui::wx
