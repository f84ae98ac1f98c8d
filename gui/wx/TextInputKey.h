// Which key presses a text field consumes as typing, so that such keys reach the field instead of being taken as
// accelerators or dialog keys.
#pragma once

class wxKeyEvent;

namespace quor::gui::wx {

// True for a key press that a text control consumes: never with Alt or Ctrl; Home, End, Insert and Delete without
// any modifier; never Tab, Enter or an arrow key; otherwise when the key gives exactly one printable character.
bool isTextInputKey(const wxKeyEvent& event);

} // namespace quor::gui::wx
