// Choosing the icon of a tab: the picker that the tab commands and the new-tab dialog open. Until the icon dialog
// exists, the picker in use says so and chooses nothing.
#pragma once

#include "core/gui/Icon.h"
#include "core/text/String.h"

#include <functional>

class wxWindow;

// Runs the icon picker modally with the caption; true and the chosen icon when the user confirms.
using TabIconPicker = std::function<bool(wxWindow* parent, const quor::String& caption, quor::gui::wx::Icon& chosen)>;

// Installs the picker (an empty one returns to the stand-in, which tells the user that the icon dialog is not
// available yet and answers false).
void setTabIconPicker(TabIconPicker picker);

// Shows the icon picker captioned "Select Tab Icon"; when the user confirms, the chosen icon goes to out and the
// answer is true; otherwise out is unchanged and the answer is false. An exception of the picker is reported and
// counts as a cancel.
bool pickTabIconDialog(wxWindow* parent, quor::gui::wx::Icon& out);
