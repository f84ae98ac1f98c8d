// The main window of the program: for now a themed top-level window whose content is one themed panel.
#pragma once

#include <wx/frame.h>

class AppMainFrame : public wxFrame {
public:
    AppMainFrame();
};
