// The tab groups of the tab bar: the group model and its operations, the group button's menu and the window list.
#include "gui/layout/TabBar.h"

#include "core/objects/GuardedPtr.h"
#include "gui/wx/HandlerBoundary.h"
#include "gui/wx/IconSources.h"
#include "gui/wx/MenuPopup.h"

#include <algorithm>

#include <wx/image.h>

namespace quor::gui::wx {

namespace {

// The icon of a window-list entry: the tab's icon 2 pixels inside a frame, which for the selected tab is a
// half-transparent blue with an opaque border of the same blue; transparent otherwise.
wxBitmap framedTabIcon(const Icon& icon, wxWindow* window, bool selected)
{
    const wxBitmap picture = icon.source() ? icon.bitmap(window) : wxBitmap();
    if (!picture.IsOk())
        return wxBitmap();
    const int width = picture.GetWidth() + 4;
    const int height = picture.GetHeight() + 4;
    wxImage frame(width, height);
    frame.InitAlpha();
    const wxColour blue(51, 94, 168);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            frame.SetRGB(x, y, blue.Red(), blue.Green(), blue.Blue());
            frame.SetAlpha(x, y, selected ? (edge ? 255 : 128) : 0);
        }
    }
    // Composite the icon over the frame with its alpha ("over" operator on straight alpha).
    const wxImage source = picture.ConvertToImage();
    for (int y = 0; y < source.GetHeight(); ++y) {
        for (int x = 0; x < source.GetWidth(); ++x) {
            const int sa = source.HasAlpha() ? source.GetAlpha(x, y) : (source.IsTransparent(x, y) ? 0 : 255);
            const int da = frame.GetAlpha(x + 2, y + 2);
            const int outA = sa + da * (255 - sa) / 255;
            if (outA == 0)
                continue;
            auto mix = [&](int s, int d) { return (s * sa + d * da * (255 - sa) / 255) / outA; };
            frame.SetRGB(x + 2, y + 2, mix(source.GetRed(x, y), frame.GetRed(x + 2, y + 2)),
                         mix(source.GetGreen(x, y), frame.GetGreen(x + 2, y + 2)),
                         mix(source.GetBlue(x, y), frame.GetBlue(x + 2, y + 2)));
            frame.SetAlpha(x + 2, y + 2, static_cast<unsigned char>(outA));
        }
    }
    return wxBitmap(frame, 32);
}

Uuid createdGroupUuid()
{
    Uuid id;
    id.generate();
    return id;
}

} // namespace

void SelectGroup::operator()() const
{
    bar->selectGroup(id);
}

// ---------------------------------------------------------------------------------------------------------------
// Group model

Uuid TabBar::createGroup(const String& name)
{
    const Uuid id = createdGroupUuid();
    m_userGroups.push_back(std::make_unique<TabGroup>(name, id));
    layoutButtons();
    return id;
}

bool TabBar::addGroup(const String& name, const Uuid& id)
{
    if (findGroup(id))
        return false;
    m_userGroups.push_back(std::make_unique<TabGroup>(name, id));
    layoutButtons();
    return true;
}

void TabBar::renameGroup(const Uuid& id, const String& name)
{
    TabGroup* group = findGroup(id);
    if (!group)
        return;
    group->name = name;
    if (group == m_current)
        button(TabBarButton::Group).info.title = name;
    Refresh();
}

TabGroup* TabBar::findUserGroup(const Uuid& id, size_t* position) const
{
    for (size_t i = 0; i < m_userGroups.size(); ++i) {
        if (m_userGroups[i]->id == id) {
            if (position)
                *position = i;
            return m_userGroups[i].get();
        }
    }
    return nullptr;
}

TabGroup* TabBar::findGroup(const Uuid& id) const
{
    if (id == m_ungrouped->id)
        return m_ungrouped.get();
    return findUserGroup(id);
}

int TabBar::groupIndex(const Uuid& id) const
{
    if (id == m_ungrouped->id)
        return 0;
    size_t position = 0;
    return findUserGroup(id, &position) ? int(position) + 1 : -1;
}

TabGroup* TabBar::groupAt(int index) const
{
    if (index == 0)
        return m_ungrouped.get();
    if (index < 0 || size_t(index) > m_userGroups.size())
        return nullptr;
    return m_userGroups[size_t(index) - 1].get();
}

TabGroup* TabBar::groupOf(const TabPage& page) const
{
    const TabItem* tab = findTab(page);
    return tab ? tab->group : nullptr;
}

void TabBar::setCurrentGroup(TabGroup* group)
{
    m_current = group;
    button(TabBarButton::Group).info.title = group->name;
    const auto& tabs = group->tabs;
    const auto remembered = std::find(tabs.begin(), tabs.end(), group->rememberedTab);
    GuardedPtr<TabBar> self(this);
    selectIndex(group->rememberedTab && remembered != tabs.end() ? int(remembered - tabs.begin()) : -1);
    if (self)
        layoutTabs(false);
}

void TabBar::selectGroup(const Uuid& id)
{
    if (id == m_newGroup->id) {
        newGroupRequested.emit();
        return;
    }
    if (TabGroup* group = findGroup(id))
        setCurrentGroup(group);
}

void TabBar::selectGroupAt(int index)
{
    if (index <= 0 || m_userGroups.empty()) {
        setCurrentGroup(m_ungrouped.get());
        return;
    }
    const size_t position = std::min(size_t(index), m_userGroups.size()) - 1;
    setCurrentGroup(m_userGroups[position].get());
}

void TabBar::removeGroup(const Uuid& id)
{
    TabGroup* group = findGroup(id);
    if (!group)
        return;
    const std::vector<TabItem*> aside = std::move(group->tabs);
    group->tabs.clear();
    group->rememberedTab = nullptr;
    std::vector<TabPage> pages;
    for (const TabItem* tab : aside)
        pages.push_back(tab->info.page);

    if (group != m_ungrouped.get()) {
        size_t position = 0;
        findUserGroup(id, &position);
        const bool wasCurrent = group == m_current;
        // Tabs of the deleted group must not point at it while they wait for their removal.
        for (TabItem* tab : aside)
            tab->group = nullptr;
        bool selectionLost = false;
        if (wasCurrent) {
            m_current = nullptr;
            if (m_selected && std::find(aside.begin(), aside.end(), m_selected) != aside.end()) {
                m_selected = nullptr;
                selectionLost = true;
            }
        }
        m_userGroups.erase(m_userGroups.begin() + std::ptrdiff_t(position));
        GuardedPtr<TabBar> self(this);
        if (!m_current)
            selectGroupAt(int(position) + 1);
        if (!self)
            return;
        // The group that became current may be empty: the selection is gone, and the client hears it.
        if (selectionLost && !m_selected) {
            selectionChanged.emit(TabPage());
            if (!self)
                return;
        }
        layoutButtons();
    }
    GuardedPtr<TabBar> guard(this);
    for (const TabPage& page : pages) {
        removeTab(page);
        if (!guard)
            return;
    }
}

void TabBar::moveGroups(const std::vector<Uuid>& ids, int index)
{
    std::vector<TabGroup*> moving;
    for (const Uuid& id : ids) {
        TabGroup* group = findUserGroup(id);
        if (group && std::find(moving.begin(), moving.end(), group) == moving.end())
            moving.push_back(group);
    }
    if (moving.empty())
        return;
    std::vector<std::unique_ptr<TabGroup>> copy = std::move(m_userGroups);
    std::vector<std::unique_ptr<TabGroup>> collected;
    for (TabGroup* group : moving) {
        for (std::unique_ptr<TabGroup>& entry : copy) {
            if (entry.get() == group) {
                collected.push_back(std::move(entry)); // leaves a blank entry behind
                break;
            }
        }
    }
    const size_t at = std::min(size_t(std::max(index, 0)), copy.size());
    copy.insert(copy.begin() + std::ptrdiff_t(at), std::make_move_iterator(collected.begin()),
                std::make_move_iterator(collected.end()));
    std::erase_if(copy, [](const std::unique_ptr<TabGroup>& entry) { return !entry; });
    m_userGroups = std::move(copy);
    updateOrder();
    groupsReordered.emit();
}

// ---------------------------------------------------------------------------------------------------------------
// Moving tabs between groups

void TabBar::moveTabToGroup(const TabPage& page, const Uuid& id)
{
    TabItem* tab = findTab(page);
    if (!tab)
        return;
    const bool wasSelected = tab == m_selected;
    TabGroup* previousGroup = tab->group;
    if (tab->group && tab->group->id != id)
        std::erase(tab->group->tabs, tab);
    if (id != m_ungrouped->id)
        std::erase(m_ungrouped->tabs, tab);
    TabGroup* target = findGroup(id);
    if (!target)
        target = m_ungrouped.get();
    tab->group = target;
    if (std::find(target->tabs.begin(), target->tabs.end(), tab) == target->tabs.end())
        target->tabs.push_back(tab);
    updateOrder();
    GuardedPtr<TabBar> self(this);
    if (previousGroup && previousGroup != target && previousGroup->rememberedTab == tab)
        previousGroup->rememberedTab = nullptr;
    if (wasSelected) {
        // The view follows the selected tab into its new group; the selection itself does not change.
        target->rememberedTab = tab;
        selectGroup(target->id);
        if (!self)
            return;
        ensureVisible(page);
    }
    layoutTabs(true);
    tabGroupChanged.emit(page);
}

void TabBar::moveTabs(const std::vector<TabPage>& pages, TabGroup* target, int index)
{
    if (!target)
        return;
    std::vector<TabItem*> moving;
    for (const TabPage& page : pages) {
        TabItem* tab = findTab(page);
        if (tab && std::find(moving.begin(), moving.end(), tab) == moving.end())
            moving.push_back(tab);
    }
    std::vector<TabGroup*> groups{m_ungrouped.get()};
    for (const std::unique_ptr<TabGroup>& group : m_userGroups)
        groups.push_back(group.get());
    std::vector<std::vector<TabItem*>> copies;
    for (TabGroup* group : groups) {
        std::vector<TabItem*> copy = group->tabs;
        for (TabItem*& entry : copy)
            if (std::find(moving.begin(), moving.end(), entry) != moving.end())
                entry = nullptr;
        if (group == target) {
            const size_t at = std::min(size_t(std::max(index, 0)), copy.size());
            copy.insert(copy.begin() + std::ptrdiff_t(at), moving.begin(), moving.end());
        }
        std::erase(copy, nullptr);
        copies.push_back(std::move(copy));
    }
    for (size_t i = 0; i < groups.size(); ++i) {
        groups[i]->tabs = std::move(copies[i]);
        for (TabItem* tab : groups[i]->tabs)
            tab->group = groups[i];
        if (groups[i]->rememberedTab && groups[i]->rememberedTab->group != groups[i])
            groups[i]->rememberedTab = nullptr;
    }
    updateOrder();
    GuardedPtr<TabBar> self(this);
    if (m_selected && m_selected->group != m_current) {
        m_selected->group->rememberedTab = m_selected;
        selectGroup(m_selected->group->id);
        if (!self)
            return;
    }
    layoutTabs(true);
    Refresh();
    Update();
    tabsMoved.emit();
}

void TabBar::moveTabsBeside(const std::vector<TabPage>& pages, wxWindow* anchor, bool before)
{
    const TabItem* tab = findTab(TabPage::ofWindow(anchor));
    if (!tab || !tab->group)
        return;
    TabGroup* group = tab->group;
    const auto found = std::find(group->tabs.begin(), group->tabs.end(), tab);
    const int position = int(found - group->tabs.begin());
    moveTabs(pages, group, before ? position : position + 1);
}

void TabBar::moveTabsToGroupEnd(const std::vector<TabPage>& pages, const Uuid& id)
{
    if (TabGroup* group = findGroup(id))
        moveTabs(pages, group, int(group->tabs.size()));
}

// ---------------------------------------------------------------------------------------------------------------
// Menus

std::unique_ptr<MenuPopup> TabBar::buildGroupMenu()
{
    auto menu = std::make_unique<MenuPopup>();
    if (m_newGroupItem)
        menu->append(m_newGroup->name, SelectGroup{this, m_newGroup->id});
    if (m_manageItem)
        menu->append(translate(String(L"Manage...")), [this] { manageGroupsRequested.emit(); });
    if (menu->GetMenuItemCount() > 0)
        menu->appendSeparator();
    auto appendGroup = [this, &menu](const TabGroup& group) {
        auto* item = new MenuItem(menu.get(), wxID_ANY, group.name, String(), wxITEM_CHECK);
        item->setFunction(SelectGroup{this, group.id});
        menu->appendItem(item);
        item->Check(&group == m_current);
    };
    appendGroup(*m_ungrouped);
    for (const std::unique_ptr<TabGroup>& group : m_userGroups)
        appendGroup(*group);
    return menu;
}

std::unique_ptr<MenuPopup> TabBar::buildWindowList()
{
    if (!m_windowListButton)
        return nullptr;
    auto menu = std::make_unique<MenuPopup>();
    if (m_groupButton)
        menu->setTitle(m_current->name);
    for (const TabItem* tab : m_current->tabs) {
        const TabPage page = tab->info.page;
        const wxBitmap framed = framedTabIcon(tab->info.icon, this, tab == m_selected);
        const Icon icon = framed.IsOk() ? Icon::fromBitmap(framed) : Icon();
        menu->append(tab->info.title, icon, [this, page] { select(page); });
    }
    if (!m_userGroups.empty()) {
        menu->appendSeparator();
        auto appendGroup = [this, &menu](const TabGroup& group) {
            MenuPopup* sub = menu->appendSubMenu(group.name, Icon());
            for (const TabItem* tab : group.tabs) {
                const TabPage page = tab->info.page;
                sub->append(tab->info.title, tab->info.icon, [this, page] { select(page); });
            }
        };
        appendGroup(*m_ungrouped);
        for (const std::unique_ptr<TabGroup>& group : m_userGroups)
            appendGroup(*group);
    }
    return menu;
}

void TabBar::showGroupMenu()
{
    std::unique_ptr<MenuPopup> menu = buildGroupMenu();
    const TabItem& group = button(TabBarButton::Group);
    PopupMenu(menu.get(), wxPoint(group.x, GetClientSize().y));
}

void TabBar::showWindowList()
{
    std::unique_ptr<MenuPopup> menu = buildWindowList();
    if (!menu)
        return;
    const TabItem& list = button(TabBarButton::WindowList);
    PopupMenu(menu.get(), wxPoint(list.x, GetClientSize().y));
}

} // namespace quor::gui::wx
