// A group of tabs of the tab bar: the bar shows only the tabs of its current group. Groups are known by a UUID;
// the bar keeps the built-in "Ungrouped" group, the client's user groups and the pseudo group behind "New Group...".
#pragma once

#include "core/text/String.h"
#include "core/value/Uuid.h"

#include <cstdint>
#include <vector>

namespace quor::gui::wx {

class TabBar;
struct TabItem;

struct TabGroup {
    TabGroup(const String& groupName, const Uuid& groupId) : name(groupName), id(groupId) {}

    // Shown on the group button and in the menus.
    String name;
    Uuid id;
    // The group's tabs in display order; the items belong to the bar's overall list.
    std::vector<TabItem*> tabs;
    // The tab selected when the group was last current.
    TabItem* rememberedTab = nullptr;
    // Index of the first tab shown at the left end of the tab area (the bar clamps it).
    int32_t firstVisible = 0;
};

// Run by an entry of the group menu: selects the group of that id on the bar.
struct SelectGroup {
    TabBar* bar;
    Uuid id;
    void operator()() const;
};

} // namespace quor::gui::wx
