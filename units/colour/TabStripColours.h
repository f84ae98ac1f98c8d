#pragma once

#include "units/colour/SmartColour.h"

namespace quor::gui::wx {

// The colours of the docked tab strip, in the order the tab strip and the theme settings list them.
class TabStripColours {
public:
    enum Mode {
        Plain = 0,            // system colours only
        FollowPreferences = 1 // also follow the Preferences colours "ViewTabsBackground" and so on
    };

    explicit TabStripColours(int mode = Plain);
    TabStripColours(const TabStripColours&) = delete;
    TabStripColours& operator=(const TabStripColours&) = delete;

    SmartColour background;
    SmartColour outline;
    SmartColour inactive1;
    SmartColour inactive2;
    SmartColour topLine;
    SmartColour active;
    SmartColour activeLine1;
    SmartColour activeLine2;
    SmartColour text;
    SmartColour textInactive;
};

} // namespace quor::gui::wx
