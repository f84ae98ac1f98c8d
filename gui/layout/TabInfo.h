// What one tab shows: its title, icon and tooltip, and whether the tab control may close it. A plain value that
// the tab bar copies into the tab when the tab is inserted or updated.
#pragma once

#include "core/gui/Icon.h"
#include "core/text/String.h"
#include "gui/layout/TabPage.h"

#include <memory>

namespace quor::gui::wx {

struct TabInfo {
    TabInfo() = default;
    explicit TabInfo(const String& text) : title(text) {}

    // Text of the tab; empty for the icon-only buttons of the bar.
    String title;
    // Drawn at the DPI of the bar; may be empty.
    Icon icon;
    // The icon sits at the right end of the tab instead of the left.
    bool iconOnRight = false;
    // Tooltip while the pointer is over the tab.
    String toolTip;
    // Overwritten by the bar with the page the tab is inserted for.
    TabPage page;
    // Read by the tab control before it closes a page on the close button's request.
    bool closable = true;
    // Data of the client shared between the copies of a record (the document area keeps its own here).
    std::shared_ptr<void> userData;

    // The record of pages that have no tab: all defaults, made on first use.
    static const TabInfo& defaultInfo();
};

} // namespace quor::gui::wx
