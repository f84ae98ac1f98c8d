// One button of a custom message box or task dialog: its id (also the code the dialog ends with), label, flags,
// placement, icon and note.
#pragma once

#include "core/gui/Icon.h"
#include "core/text/String.h"

namespace quor::gui::wx {

struct DialogButton {
    // flags: kDefault makes the button the focused default button; kKeepOpen keeps it from closing the dialog.
    static constexpr int kDefault = 1;
    static constexpr int kKeepOpen = 2;

    int id = 0;
    // Empty: the stock label of the id.
    String label;
    int flags = 0;
    // The high byte chooses the group of the button bar: 0 at the left, 1 and 2 at the right.
    int placement = 0;
    Icon icon;
    // A second line; used by task-dialog command buttons only.
    String note;
};

// The label of a button without one: the toolkit's stock label with its mnemonic, or for ids the toolkit has none
// for ("&Reset", "&More", "&Setup") our own.
String stockButtonLabel(int id);

} // namespace quor::gui::wx
