// One tab or one button of the tab bar: what it shows, where it is and where it is heading (every change of
// position, width and hover highlight animates), and for buttons what a click runs. The bar owns its items.
#pragma once

#include "core/text/String.h"
#include "gui/layout/TabInfo.h"

#include <cstdint>
#include <functional>

class wxWindow;

namespace quor::gui::wx {

class TabBar;
struct TabGroup;

// The buttons of the bar; None for a tab or nothing.
enum class TabBarButton {
    None = 0,
    WindowList = 1,
    CloseSelected = 2,
    Group = 3,
    ScrollLeft = 4,
    ScrollRight = 5,
    NewTab = 6
};

// What lies under a point of the bar: a tab of the current group (index) or a button (kind).
struct TabBarHit {
    int index = -1;
    TabBarButton button = TabBarButton::None;
};

struct TabItem {
    // The page window when the page is a window, else null.
    wxWindow* window = nullptr;
    // The tab's description; for a button its icon (and for the group button its label).
    TabInfo info;
    // Current, animation start and target left edge in client pixels, and the progress towards the target.
    int32_t x = 0;
    int32_t startX = 0;
    int32_t targetX = 0;
    float xProgress = 1.0f;
    // The same for the width.
    int32_t width = 0;
    int32_t startWidth = 0;
    int32_t targetWidth = 0;
    float widthProgress = 1.0f;
    // The pointer is over the item (the target of the hover fade), and the current hover highlight 0..1.
    bool hovered = false;
    float hoverAmount = 0.0f;
    // The tab follows the pointer; its x is not animated.
    bool dragging = false;
    // Buttons: the mouse went down on it and has not been released.
    bool pressed = false;
    // Disabled items are drawn with grey text.
    bool enabled = true;
    // Tabs: the group holding the tab; null for buttons.
    TabGroup* group = nullptr;
    bool showIcon = true;
    // Only the group button, which has darker colours of its own.
    bool groupLook = false;
    // Position of the tab in the bar's overall order.
    int32_t order = 0;
    // Buttons: the kind, and what a click runs.
    TabBarButton kind = TabBarButton::None;
    std::function<void(TabBar&)> action;

    // The measured width of the label and the icon, kept until the text, the icon or the font changes.
    String measuredText;
    int textWidth = -1;
    int iconWidth = -1;
    unsigned measureGeneration = 0;
};

} // namespace quor::gui::wx
