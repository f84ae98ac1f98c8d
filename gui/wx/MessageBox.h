// The message boxes through which every message and question reaches the user. Each box that shows a message first
// writes it to the log of the run. In the light theme the plain box is the toolkit's native one; in the dark theme,
// and for every other box, the system's own custom dialog. A per-thread quiet counter lets batch work run without
// stopping at warnings and errors. Called off the GUI thread, a box logs an error and answers Cancel.
#pragma once

#include "core/gui/Icon.h"
#include "core/text/String.h"
#include "gui/wx/DialogButton.h"

#include <vector>

class wxWindow;

namespace quor::gui::wx::msgbox {

// The id of the button that closed the box (wxID_OK, wxID_CANCEL, wxID_YES, wxID_NO, ...). A null parent means
// the application's top window.
int AppMessageBox(const String& message, const String& caption, long style, wxWindow* parent = nullptr);
// The same with the application title as caption.
int AppMessageBox(const String& message, long style, wxWindow* parent = nullptr);

// A box with the given buttons; the id of the chosen button, or the escape code when closed otherwise.
int AppCustomMessageBox(const String& message, const Icon& icon, const std::vector<DialogButton>& buttons,
                        wxWindow* parent = nullptr, const String& caption = String());
// The same with the toolkit's picture of a message-box icon style, and the top window as parent.
int AppCustomMessageBox(const String& message, long iconStyle, const std::vector<DialogButton>& buttons,
                        const String& caption = String());

// A box with a details text below the message: collapsible behind a "Details >>" button, or shown at once.
int AppDetailedMessageBox(const String& message, const String& details, const Icon& icon,
                          const std::vector<DialogButton>& buttons, bool collapsible);
int AppDetailedMessageBox(const String& message, const String& details, long iconStyle,
                          const std::vector<DialogButton>& buttons, bool collapsible);

// The text entered, or the empty text when the box was not closed with OK.
String AppGetTextFromUser(const String& message, const String& defaultValue, const Icon& icon,
                          wxWindow* parent = nullptr, const String& caption = String());
String AppGetTextFromUser(const String& message);
// The same with the characters masked; a check box shows them.
String AppGetPasswordFromUser(wxWindow* parent, const String& message, const Icon& icon,
                              const String& caption = String());

// The calling thread's quiet counter: while it is above 0, the quiet-aware boxes show nothing.
int& QuietDepth();
// Raises the calling thread's quiet counter for its lifetime; scopes nest.
class QuietScope {
public:
    QuietScope() { ++QuietDepth(); }
    ~QuietScope() { --QuietDepth(); }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;
};
// The text the quiet-aware boxes last kept instead of showing it.
String lastSuppressedMessage();

// A warning box (the warning icon added to the style), or while the thread is quiet nothing: the text is kept and
// the answer is wxID_CANCEL.
int AppWarningBox(const String& message, long style, wxWindow* parent = nullptr);
// The same with wxOK | wxICON_ERROR.
int AppErrorBox(const String& message, wxWindow* parent = nullptr);

// What the dark theme's plain box is made of: its buttons for the style, in order, and the name of its icon (empty
// for none).
std::vector<DialogButton> messageBoxButtons(long style);
String messageBoxIconName(long style);

} // namespace quor::gui::wx::msgbox
