// The main window of the program: a themed frame whose content is one themed panel; its geometry is kept under
// "AppMainFrame/geometry".
#pragma once

#include "gui/wx/Frame.h"

class wxCloseEvent;

namespace quor {
class SettingsProperties;
}

class AppMainFrame : public quor::gui::wx::Frame {
public:
    AppMainFrame();

private:
    quor::SettingsProperties settings();
    void onClose(wxCloseEvent& event);
};
