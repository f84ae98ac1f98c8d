// A modal dialog that asks how to go on: a heading, a text, one command button per choice (label with a note
// under it) and a Cancel button. Ends with the id of the choice, or the cancel id when cancelled or closed.
#pragma once

#include <vector>

#include "gui/wx/CustomDialog.h"

class TaskDialog : public quor::gui::wx::CustomDialog {
public:
    struct Choice {
        int id = 0;
        quor::String label;
        quor::String note;
        quor::String iconName;
    };

    // The heading is the message line; the text (empty: none) a line below it.
    TaskDialog(wxWindow* parent, const quor::String& title, const quor::String& heading, const quor::String& text,
               const quor::String& iconName = quor::String());
    ~TaskDialog() override;

    // The first choice added is the default one.
    void addChoice(const Choice& choice);
    // Adds the "&Cancel" push button with that id; Escape and the close box end with it too.
    void setCancelButton(int id);
    // The width of the content in pixels at 96 DPI.
    void setContentWidth(int width);

    const std::vector<Choice>& choices() const { return m_choices; }
    const quor::String& heading() const { return m_heading; }
    const quor::String& text() const { return m_text; }
    int cancelId() const { return m_cancelId; }
    bool hasCancelButton() const { return m_hasCancel; }

    int ShowModal() override;

private:
    std::vector<Choice> m_choices;
    quor::String m_heading;
    quor::String m_text;
    int m_cancelId = wxID_CANCEL;
    bool m_hasCancel = false;
};
