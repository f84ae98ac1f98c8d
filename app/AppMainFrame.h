// The main window of the program: a themed top-level window whose content is one themed panel; its geometry is
// kept under "AppMainFrame/geometry". (It becomes a frame of the widget library's frame base once that exists.)
#pragma once

#include "gui/wx/SettingsProperties.h"

#include <wx/frame.h>

class wxCloseEvent;

class AppMainFrame : public wxFrame {
public:
    AppMainFrame();

private:
    quor::SettingsProperties settings();
    void onClose(wxCloseEvent& event);
};
