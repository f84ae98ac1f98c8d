// What the program's start-up calls to bring up the settings: the appearance choice from "theme.xml" (applied
// before any window exists), then the user settings and their recent-file lists. Files that cannot be read are set
// aside and the defaults used; the problems come back as texts for the user.
#pragma once

#include "core/text/String.h"

#include <vector>

class wxWindow;

struct SettingsStartupReport {
    // The appearance that was applied: true for dark.
    bool dark = true;
    // One text per file that could not be read (each names the file and where it was kept).
    std::vector<quor::String> problems;
    // The document read was of an older layout; backupPath is the copy kept of it (empty when none was made).
    bool migrated = false;
    quor::String backupPath;
};

// Start-up, once the toolkit's application object exists and before the main window is built: reads and applies
// the appearance choice, makes the user settings (UserSettings::instance()) with their recent-file lists and loads
// "user_settings.xml". Never throws.
SettingsStartupReport loadSettingsAtStartup();

// Shows each problem in a warning box over parent (the main window once it is shown).
void showSettingsProblems(const std::vector<quor::String>& problems, wxWindow* parent);
