// The dialog of the message boxes: an icon place and the message, a main column for further content, and a bar of
// three button groups whose buttons end the dialog with their own ids. Created hidden.
#pragma once

#include "gui/wx/Dialog.h"
#include "gui/wx/DialogButton.h"

#include <vector>

class wxBoxSizer;
class wxSizer;

namespace quor::gui::wx {

class Label;
class Panel;

class CustomDialog : public Dialog {
public:
    CustomDialog(wxWindow* parent, const String& title, const String& message);
    ~CustomDialog() override;

    // Puts the icon in front of the message; an empty icon leaves the place empty.
    void setIcon(const Icon& icon);
    // One button per entry, in order, into the group its placement names.
    void addButtons(const std::vector<DialogButton>& buttons);
    // The content area in the window colour (5), the button bar in the button face (15).
    void setTaskDialogLook();

    // Starts a new row of the main column; controls added afterwards go into it.
    wxBoxSizer* newContentRow(int proportion, int flags);
    void addControl(wxWindow* control, int proportion, int flags, int border);
    // A divider line as a row of its own.
    void addDivider();
    // The parent of content controls, and the column that holds the message row and further rows.
    wxWindow* contentPanel() const;
    wxBoxSizer* mainColumn() const { return m_mainColumn; }
    wxWindow* buttonPanel() const;
    // Group 0 is the left one.
    wxBoxSizer* buttonGroup(int group) const { return m_groups[group]; }
    Label* messageLabel() const { return m_message; }
    wxWindow* iconWindow() const { return m_icon; }

    // Whether ShowModal fits the dialog to its contents first (the default).
    void setFitOnShow(bool fit) { m_fitOnShow = fit; }
    int ShowModal() override;

protected:
    // A modal custom dialog ends at once with the toolkit's OK or Cancel id (Escape and the close box included),
    // without the base's closing routine and its accepted or rejected notification; a modeless one ends through
    // the base.
    void onOk(wxCommandEvent& event) override;
    void onCancel(wxCommandEvent& event) override;

private:
    // Runs the dialog's standard button handling, then ends the dialog with the button's id if it still runs.
    void onDescribedButton(wxCommandEvent& event);

    Panel* m_content = nullptr;
    Panel* m_buttons = nullptr;
    wxBoxSizer* m_mainColumn = nullptr;
    wxBoxSizer* m_messageRow = nullptr;
    wxBoxSizer* m_currentRow = nullptr;
    wxBoxSizer* m_groups[3] = {};
    Label* m_message = nullptr;
    wxWindow* m_icon = nullptr;
    bool m_fitOnShow = true;
};

} // namespace quor::gui::wx
