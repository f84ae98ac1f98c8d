// The program's settings store until the user settings are kept in a file: held in memory for the run and filled
// with the defaults of the settings that start-up and the main window read.
#pragma once

#include "gui/wx/MemorySettings.h"

class AppSettings : public quor::gui::wx::MemorySettings {
public:
    AppSettings();
};
