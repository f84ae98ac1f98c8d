#include "units/colour/ScrollBarColours.h"

#include "units/colour/DarkModeFlag.h"

namespace quor::gui::wx {

ScrollBarColours::ScrollBarColours()
{
    if (isDarkMode()) {
        background = wxColour(62, 62, 66);
        thumb = wxColour(104, 104, 104);
        thumbHover = wxColour(158, 158, 158);
        thumbDragged = wxColour(239, 235, 239);
        arrowHover = wxColour(28, 151, 234);
    } else {
        background = wxColour(232, 232, 232);
        thumb = wxColour(210, 210, 210);
        thumbHover = wxColour(134, 134, 134);
        thumbDragged = wxColour(134, 134, 134);
        arrowHover = wxColour(134, 134, 134);
    }
    arrow = thumbHover;
}

const ScrollBarColours& ScrollBarColours::defaultInstance()
{
    static const ScrollBarColours s_instance;
    return s_instance;
}

} // namespace quor::gui::wx
