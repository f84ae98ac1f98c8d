#include "units/colour/TabStripColours.h"

#include "units/colour/ColourGroup.h"

namespace quor::gui::wx {

namespace {

// System colour numbers of the plain form.
constexpr int kButtonFace = 15;
constexpr int kButtonShadow = 16;
constexpr int kWindow = 5;
constexpr int kHighlight = 13;
constexpr int kButtonText = 18;
constexpr int kGrayText = 17;

void followPreference(SmartColour& colour, const wchar_t* name)
{
    ColourGroupPreferences& group = ColourGroupPreferences::instance();
    if (IColourSource* member = group.at(group.indexOfName(name)))
        colour.setSourceAsDefault(member);
}

} // namespace

TabStripColours::TabStripColours(int mode)
    : background(kButtonFace), outline(kButtonShadow), inactive1(kButtonFace), inactive2(kButtonFace),
      topLine(kButtonFace), active(kWindow), activeLine1(kHighlight), activeLine2(kHighlight), text(kButtonText),
      textInactive(kGrayText)
{
    if (mode != FollowPreferences)
        return;
    followPreference(background, L"ViewTabsBackground");
    followPreference(outline, L"ViewTabsOutline");
    followPreference(inactive1, L"ViewTabsInactive1");
    followPreference(inactive2, L"ViewTabsInactive2");
    followPreference(topLine, L"ViewTabsTopLine");
    followPreference(active, L"ViewTabsActive");
    followPreference(activeLine1, L"ViewTabsActiveLine1");
    followPreference(activeLine2, L"ViewTabsActiveLine2");
    followPreference(text, L"ViewTabsText");
    followPreference(textInactive, L"ViewTabsTextInactive");
}

} // namespace quor::gui::wx
