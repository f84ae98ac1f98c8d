#include "gui/layout/TabBar.h"

#include "core/objects/GuardedPtr.h"
#include "core/threads/AnimTimer.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/DragEventHandler.h"
#include "gui/wx/HandlerBoundary.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/event.h>
#include <wx/tooltip.h>

namespace quor::gui::wx {

namespace {

// The icons of the buttons: one path each in a 16 × 16 view, filled with the window text colour.
struct TabButtonDefinition {
    TabBarButton kind;
    const char* path;
    const wchar_t* toolTip;
};

constexpr TabButtonDefinition kTabButtonDefinitions[] = {
    {TabBarButton::WindowList, "m 4,6 4,4 4,-4 z", L"Tabs..."},
    {TabBarButton::CloseSelected,
     "M 4.7089844,3.2949219 3.2929688,4.7050781 6.5878906,8 3.2929688,11.291016 4.7089844,12.707031 8,9.4121094 "
     "11.294922,12.707031 12.705078,11.291016 9.4140625,8 12.705078,4.7050781 11.294922,3.2949219 8,6.5859375 Z",
     L"Close Selected Tab"},
    {TabBarButton::Group, "m 4,6 4,4 4,-4 z", L""},
    {TabBarButton::ScrollLeft, "M 10,12 10,4 6,8 Z", L"Scroll Left"},
    {TabBarButton::ScrollRight, "M 6,12 10,8 6,4 Z", L"Scroll Right"},
    {TabBarButton::NewTab, "M 7,3 H 9 V 7 H 13 V 9 H 9 V 13 H 7 V 9 H 3 V 7 H 7 Z", L"New Tab"},
};

const wchar_t* tabButtonToolTip(TabBarButton kind)
{
    for (const TabButtonDefinition& definition : kTabButtonDefinitions)
        if (definition.kind == kind)
            return definition.toolTip;
    return L"";
}

// The fixed id of the Ungrouped group.
const Uuid& ungroupedGroupId()
{
    static const Uuid s_id = Uuid::fromString("00000000-0000-0000-0000-000000000001");
    return s_id;
}

Uuid newGroupUuid()
{
    Uuid id;
    id.generate();
    return id;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Construction

TabBar::TabBar(wxWindow* parent, TickSource& ticks)
    : Panel(parent, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE), m_clock(ticks)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    for (const TabButtonDefinition& definition : kTabButtonDefinitions) {
        auto item = std::make_unique<TabItem>();
        item->kind = definition.kind;
        item->info.icon = Icon::fromSvgPath(definition.path);
        m_buttons[size_t(definition.kind)] = std::move(item);
    }
    TabItem& group = button(TabBarButton::Group);
    group.info.title = translate(String(L"Group"));
    group.info.iconOnRight = true;
    group.groupLook = true;

    m_ungrouped = std::make_unique<TabGroup>(translate(String(L"Ungrouped")), ungroupedGroupId());
    m_newGroup = std::make_unique<TabGroup>(translate(String(L"New Group...")), newGroupUuid());
    m_current = m_ungrouped.get();
    updateHeight();

    button(TabBarButton::WindowList).action = [](TabBar& bar) { bar.showWindowList(); };
    button(TabBarButton::NewTab).action = [](TabBar& bar) { bar.newTabRequested.emit(); };
    button(TabBarButton::CloseSelected).action = [](TabBar& bar) { bar.closeSelected(); };
    for (TabBarButton kind : {TabBarButton::WindowList, TabBarButton::CloseSelected, TabBarButton::ScrollLeft,
                              TabBarButton::ScrollRight, TabBarButton::NewTab}) {
        TabItem& item = button(kind);
        item.width = item.startWidth = item.targetWidth = item.info.icon.size(this).x + ScaleForDpi(this, 4);
    }
    group.width = group.startWidth = group.targetWidth = ScaleForDpi(this, 100);
    group.x = group.startX = group.targetX = m_leftMargin;
    group.action = [](TabBar& bar) { bar.showGroupMenu(); };
    setCurrentGroup(m_ungrouped.get());
    m_minTabWidth = ScaleForDpi(this, 10);
    m_maxTabWidth = ScaleForDpi(this, 190);

    Bind(wxEVT_SIZE, &TabBar::onSize, this);
    Bind(wxEVT_LEFT_DOWN, &TabBar::onMouseDown, this);
    Bind(wxEVT_LEFT_DCLICK, &TabBar::onMouseDown, this);
    Bind(wxEVT_RIGHT_DOWN, &TabBar::onMouseDown, this);
    Bind(wxEVT_LEAVE_WINDOW, &TabBar::onLeave, this);
    Bind(wxEVT_MOTION, &TabBar::onMotion, this);
    Bind(wxEVT_DPI_CHANGED, &TabBar::onDpiChanged, this);
    layoutButtons();
}

TabBar::~TabBar()
{
    if (AnimTimer* timer = m_timer.get())
        timer->tick.disconnect(this);
    m_timer.reset();
    // Group lists point into the tab list: drop them first.
    m_selected = nullptr;
    m_userGroups.clear();
    m_allTabs.clear();
}

// ---------------------------------------------------------------------------------------------------------------
// Geometry

void TabBar::updateHeight()
{
    int textWidth = 0;
    int textHeight = 0;
    GetTextExtent(L"Ag", &textWidth, &textHeight);
    m_leftMargin = m_flat ? 0 : 2;
    TabItem& group = button(TabBarButton::Group);
    group.x = group.startX = group.targetX = m_leftMargin;
    const int height = ScaleForDpi(this, 4) + m_leftMargin + std::max(textHeight, 16) + 2;
    SetMinSize(wxSize(GetMinSize().x, height));
    m_tabPadding = 2 * ScaleForDpi(this, 4) + (m_flat ? 2 : 3);
    invalidateMeasures();
}

int TabBar::groupButtonWidth()
{
    if (m_userGroups.size() >= 2) {
        int width = 0;
        int height = 0;
        GetTextExtent(L"Ungrouped12345", &width, &height);
        return width;
    }
    return GetClientSize().y;
}

void TabBar::layoutButtons()
{
    TabItem& group = button(TabBarButton::Group);
    group.width = group.startWidth = group.targetWidth = groupButtonWidth();
    auto place = [](TabItem& item, int x) { item.x = item.startX = item.targetX = x; };

    int right = GetClientSize().x - m_leftMargin;
    if (m_closeButton) {
        right -= button(TabBarButton::CloseSelected).width;
        place(button(TabBarButton::CloseSelected), right);
    }
    if (m_windowListButton) {
        right -= button(TabBarButton::WindowList).width;
        place(button(TabBarButton::WindowList), right);
    }
    if (m_scrollButtons) {
        place(button(TabBarButton::ScrollLeft), m_groupButton ? group.x + group.width : 0);
        right -= button(TabBarButton::ScrollRight).width;
        place(button(TabBarButton::ScrollRight), right);
    }
    if (m_newTabButton) {
        right -= button(TabBarButton::NewTab).width;
        m_newTabLimit = right;
        place(button(TabBarButton::NewTab), right);
    }
    updateScrollLimit();
    layoutTabs(false);
}

int TabBar::tabsLeft() const
{
    if (m_scrollButtons) {
        const TabItem& left = button(TabBarButton::ScrollLeft);
        return left.x + left.width;
    }
    if (m_groupButton) {
        const TabItem& group = button(TabBarButton::Group);
        return group.x + group.width;
    }
    return m_leftMargin;
}

int TabBar::tabsRight() const
{
    if (m_newTabButton)
        return button(TabBarButton::NewTab).x;
    if (m_scrollButtons)
        return button(TabBarButton::ScrollRight).x;
    if (m_windowListButton)
        return button(TabBarButton::WindowList).x;
    return GetClientSize().x;
}

String TabBar::displayLabel(const TabItem& item) const
{
    String text = item.info.title;
    if (m_transformer && item.info.page.isWindow)
        m_transformer->transformLabel(item.window, text);
    return text;
}

int TabBar::naturalTabWidth(TabItem& tab)
{
    // Measuring text is the costly part of a layout: the width is kept until the title, the font or the style
    // changes. Only a transformer can change a label behind the bar's back: its labels are compared each time.
    String transformed;
    if (m_transformer) {
        transformed = tab.info.title;
        m_transformer->transformLabel(tab.window, transformed);
    }
    const String& text = m_transformer ? transformed : tab.info.title;
    if (tab.measureGeneration != m_measureGeneration || tab.textWidth < 0 ||
        (m_transformer && text != tab.measuredText)) {
        int width = 0;
        int height = 0;
        if (!text.empty())
            GetTextExtent(text, &width, &height);
        tab.measuredText = text;
        tab.textWidth = width;
        tab.iconWidth = tab.info.icon.source() ? std::max(0, tab.info.icon.size(this).x) : 0;
        tab.measureGeneration = m_measureGeneration;
    }
    int width = tab.textWidth + m_tabPadding;
    if (tab.iconWidth > 0)
        width += tab.iconWidth + 2;
    return std::clamp(width, m_minTabWidth, m_maxTabWidth);
}

void TabBar::updateScrollLimit()
{
    const int available = (m_newTabButton ? m_newTabLimit : tabsRight()) - tabsLeft();
    m_maxFirstVisible = 0;
    int64_t sum = 0;
    const std::vector<TabItem*>& tabs = m_current->tabs;
    for (size_t i = tabs.size(); i-- > 0;) {
        sum += naturalTabWidth(*tabs[i]);
        if (sum > available) {
            m_maxFirstVisible = int32_t(i + 1);
            break;
        }
    }
    m_current->firstVisible = std::clamp(m_current->firstVisible, 0, m_maxFirstVisible);
}

void TabBar::layoutTabs(bool animate)
{
    updateScrollLimit();
    const std::vector<TabItem*>& tabs = m_current->tabs;
    TabItem& newTab = button(TabBarButton::NewTab);
    if (tabs.empty()) {
        if (m_newTabButton)
            newTab.x = newTab.startX = newTab.targetX = std::min(tabsLeft(), m_newTabLimit);
        m_tabsAnimating = false;
        updateAnimation();
        Refresh();
        return;
    }
    int64_t x = tabsLeft();
    for (int i = 0; i < m_current->firstVisible && i < int(tabs.size()); ++i)
        x -= naturalTabWidth(*tabs[size_t(i)]);
    bool animating = false;
    for (TabItem* tab : tabs) {
        const int width = naturalTabWidth(*tab);
        const int32_t left = int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX));
        if (!tab->dragging && (left != tab->targetX || left != tab->x)) {
            tab->targetX = left;
            if (animate) {
                tab->startX = tab->x;
                tab->xProgress = 0.0f;
            } else {
                tab->x = tab->startX = tab->targetX;
                tab->xProgress = 1.0f;
            }
        }
        if (width != tab->targetWidth || width != tab->width) {
            tab->targetWidth = width;
            if (animate) {
                tab->startWidth = tab->width;
                tab->widthProgress = 0.0f;
            } else {
                tab->width = tab->startWidth = width;
                tab->widthProgress = 1.0f;
            }
        }
        animating = animating || tab->xProgress < 1.0f || tab->widthProgress < 1.0f;
        x += width;
    }
    m_tabsAnimating = animating;
    if (m_newTabButton) {
        const int newX = std::max<int64_t>(tabsLeft(), std::min<int64_t>(x, m_newTabLimit));
        newTab.x = newTab.startX = newTab.targetX = newX;
    }
    updateAnimation();
    Refresh();
}

wxRect TabBar::itemRect(const TabItem& item) const
{
    const int height = GetClientSize().y;
    if (m_flat)
        return wxRect(item.x, -1, item.width, height);
    return wxRect(item.x, 3, item.width - 1, height - 4);
}

bool TabBar::isButtonShown(TabBarButton kind) const
{
    switch (kind) {
    case TabBarButton::WindowList:
        return m_windowListButton;
    case TabBarButton::CloseSelected:
        return m_closeButton;
    case TabBarButton::Group:
        return m_groupButton;
    case TabBarButton::ScrollLeft:
    case TabBarButton::ScrollRight:
        return m_scrollButtons;
    case TabBarButton::NewTab:
        return m_newTabButton;
    case TabBarButton::None:
        break;
    }
    return false;
}

std::vector<TabItem*> TabBar::shownButtons() const
{
    std::vector<TabItem*> shown;
    for (TabBarButton kind : {TabBarButton::NewTab, TabBarButton::WindowList, TabBarButton::CloseSelected,
                              TabBarButton::Group, TabBarButton::ScrollLeft, TabBarButton::ScrollRight})
        if (isButtonShown(kind))
            shown.push_back(m_buttons[size_t(kind)].get());
    return shown;
}

TabBarHit TabBar::hitTest(const wxPoint& point) const
{
    TabBarHit hit;
    for (const TabItem* item : shownButtons())
        if (itemRect(*item).Contains(point))
            hit.button = item->kind;
    if (hit.button != TabBarButton::None || point.x < tabsLeft() || point.x > tabsRight())
        return hit;
    const std::vector<TabItem*>& tabs = m_current->tabs;
    for (size_t i = 0; i < tabs.size(); ++i) {
        if (itemRect(*tabs[i]).Contains(point)) {
            hit.index = int(i);
            break;
        }
    }
    return hit;
}

// ---------------------------------------------------------------------------------------------------------------
// Tabs

void TabBar::insertTab(const TabPage& page, const TabInfo& info, int index)
{
    auto owned = std::make_unique<TabItem>();
    TabItem* tab = owned.get();
    tab->window = page.window();
    tab->info = info;
    tab->info.page = page;

    std::vector<TabItem*>& tabs = m_current->tabs;
    const bool append = index < 0 || size_t(index) >= tabs.size();
    int x0 = tabsLeft();
    if (append && !tabs.empty())
        x0 = tabs.back()->x + tabs.back()->width;
    else if (!append && index > 0)
        x0 = tabs[size_t(index) - 1]->x + tabs[size_t(index) - 1]->width;
    tab->x = tab->startX = tab->targetX = x0;
    tab->width = tab->startWidth = tab->targetWidth = m_minTabWidth;
    tab->group = m_current;

    // The overall list: right after the group's last tab, or right before the tab the new one precedes.
    auto position = m_allTabs.end();
    const TabItem* neighbour = append ? (tabs.empty() ? nullptr : tabs.back()) : tabs[size_t(index)];
    if (neighbour) {
        position = std::find_if(m_allTabs.begin(), m_allTabs.end(),
                                [neighbour](const std::unique_ptr<TabItem>& item) { return item.get() == neighbour; });
        if (append && position != m_allTabs.end())
            ++position;
    }
    m_allTabs.insert(position, std::move(owned));
    if (append)
        tabs.push_back(tab);
    else
        tabs.insert(tabs.begin() + index, tab);

    updateOrder();
    tabAdded.emit(page);
    layoutTabs(true);
}

void TabBar::removeTab(const TabPage& page)
{
    const int previous = currentIndex();
    std::vector<TabItem*> removed;
    for (const std::unique_ptr<TabItem>& item : m_allTabs)
        if (item->info.page == page)
            removed.push_back(item.get());
    auto forget = [&removed](TabGroup& group) {
        std::erase_if(group.tabs, [&removed](TabItem* tab) {
            return std::find(removed.begin(), removed.end(), tab) != removed.end();
        });
        if (std::find(removed.begin(), removed.end(), group.rememberedTab) != removed.end())
            group.rememberedTab = nullptr;
    };
    forget(*m_ungrouped);
    for (const std::unique_ptr<TabGroup>& group : m_userGroups)
        forget(*group);
    const bool selectedRemoved = std::find(removed.begin(), removed.end(), m_selected) != removed.end();
    if (selectedRemoved)
        m_selected = nullptr;
    std::erase_if(m_allTabs, [&removed](const std::unique_ptr<TabItem>& item) {
        return std::find(removed.begin(), removed.end(), item.get()) != removed.end();
    });

    GuardedPtr<TabBar> self(this);
    updateOrder();
    // The selection stays on its page when another tab goes; the tab that takes the index of a removed selected
    // tab (or the last one) becomes selected.
    selectIndex(m_selected ? currentIndex() : previous);
    if (!self)
        return;
    if (selectedRemoved && !m_selected) {
        selectionChanged.emit(TabPage());
        if (!self)
            return;
    }
    tabRemoved.emit(page);
    if (self)
        layoutTabs(true);
}

void TabBar::clear()
{
    const bool hadSelection = m_selected != nullptr;
    m_selected = nullptr;
    m_current = m_ungrouped.get();
    m_ungrouped->tabs.clear();
    m_ungrouped->rememberedTab = nullptr;
    m_ungrouped->firstVisible = 0;
    m_userGroups.clear();
    m_allTabs.clear();
    setCurrentGroup(m_ungrouped.get());
    layoutButtons();
    layoutTabs(true);
    if (hadSelection)
        selectionChanged.emit(TabPage());
}

void TabBar::selectIndex(int index)
{
    const std::vector<TabItem*>& tabs = m_current->tabs;
    if (index < 0 && !tabs.empty())
        index = 0;
    if (index >= int(tabs.size()))
        index = int(tabs.size()) - 1;
    TabItem* tab = nullptr;
    if (index >= 0) {
        tab = tabs[size_t(index)];
        tab->hoverAmount = 0.0f;
        m_current->rememberedTab = tab;
    }
    if (tab == m_selected)
        return;
    m_selected = tab;
    const TabPage page = tab ? tab->info.page : TabPage();
    if (tab)
        ensureVisible(page);
    GuardedPtr<TabBar> self(this);
    selectionChanged.emit(page);
    if (self)
        Refresh();
}

bool TabBar::select(const TabPage& page)
{
    int index = indexOf(page);
    if (index < 0) {
        TabItem* tab = findTab(page);
        if (!tab)
            return false;
        setCurrentGroup(tab->group ? tab->group : m_ungrouped.get());
        index = indexOf(page);
        if (index < 0)
            return false;
    }
    selectIndex(index);
    return true;
}

TabPage TabBar::currentPage() const
{
    return m_selected ? m_selected->info.page : TabPage();
}

wxWindow* TabBar::currentWindow() const
{
    return m_selected ? m_selected->window : nullptr;
}

int TabBar::currentIndex() const
{
    if (!m_selected)
        return -1;
    const std::vector<TabItem*>& tabs = m_current->tabs;
    const auto found = std::find(tabs.begin(), tabs.end(), m_selected);
    return found == tabs.end() ? -1 : int(found - tabs.begin());
}

TabPage TabBar::pageAt(size_t n) const
{
    return n < m_allTabs.size() ? m_allTabs[n]->info.page : TabPage();
}

int TabBar::indexOf(const TabPage& page) const
{
    const std::vector<TabItem*>& tabs = m_current->tabs;
    for (size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i]->info.page == page)
            return int(i);
    return -1;
}

TabItem* TabBar::findTab(const TabPage& page) const
{
    for (const std::unique_ptr<TabItem>& item : m_allTabs)
        if (item->info.page == page)
            return item.get();
    return nullptr;
}

const TabInfo& TabBar::tabInfo(const TabPage& page) const
{
    const TabItem* tab = findTab(page);
    return tab ? tab->info : TabInfo::defaultInfo();
}

void TabBar::setTabInfo(const TabPage& page, const TabInfo& info)
{
    TabItem* tab = findTab(page);
    if (!tab)
        return;
    tab->info = info;
    tab->info.page = page;
    tab->textWidth = -1;
    tab->iconWidth = -1;
    layoutTabs(true);
    Refresh();
}

void TabBar::ensureVisible(const TabPage& page)
{
    TabItem* tab = findTab(page);
    if (!tab)
        return;
    if (tab->group && tab->group != m_current)
        setCurrentGroup(tab->group);
    const std::vector<TabItem*>& tabs = m_current->tabs;
    const auto found = std::find(tabs.begin(), tabs.end(), tab);
    if (found == tabs.end())
        return;
    const int index = int(found - tabs.begin());
    if (tab->targetX < tabsLeft()) {
        m_current->firstVisible = index;
    } else if (int64_t(tab->targetX) + tab->targetWidth > tabsRight()) {
        const int64_t available = tabsRight() - tabsLeft();
        int64_t sum = tab->targetWidth;
        for (int i = index - 1; i >= 0; --i) {
            sum += naturalTabWidth(*tabs[size_t(i)]);
            if (sum > available) {
                m_current->firstVisible = i + 1;
                break;
            }
        }
    } else {
        return;
    }
    layoutTabs(true);
}

void TabBar::scrollLeft()
{
    --m_current->firstVisible;
    updateScrollLimit();
    layoutTabs(true);
}

void TabBar::scrollRight()
{
    ++m_current->firstVisible;
    updateScrollLimit();
    layoutTabs(true);
}

void TabBar::updateOrder()
{
    int32_t order = 0;
    for (const std::unique_ptr<TabItem>& item : m_allTabs)
        item->order = 0;
    for (TabItem* tab : m_ungrouped->tabs)
        tab->order = order++;
    for (const std::unique_ptr<TabGroup>& group : m_userGroups)
        for (TabItem* tab : group->tabs)
            tab->order = order++;
    // Insertions keep the list in order already; moves between groups need the sort.
    const auto byOrder = [](const std::unique_ptr<TabItem>& a, const std::unique_ptr<TabItem>& b) {
        return a->order < b->order;
    };
    if (std::is_sorted(m_allTabs.begin(), m_allTabs.end(), byOrder))
        return;
    std::stable_sort(m_allTabs.begin(), m_allTabs.end(), byOrder);
}

// ---------------------------------------------------------------------------------------------------------------
// Options

void TabBar::setFlatStyle(bool flat)
{
    m_flat = flat;
    updateHeight();
    layoutButtons();
    Refresh();
}

bool TabBar::SetFont(const wxFont& font)
{
    if (!Panel::SetFont(font))
        return false;
    updateHeight();
    layoutButtons();
    return true;
}

void TabBar::setTransformer(TabBarTransformer* transformer)
{
    m_transformer = transformer;
    invalidateMeasures();
    Refresh();
}

void TabBar::setCloseButtonShown(bool shown)
{
    m_closeButton = shown;
    layoutButtons();
}

void TabBar::hideGroupButton()
{
    m_groupButton = false;
    layoutButtons();
}

void TabBar::hideScrollButtons()
{
    m_scrollButtons = false;
    layoutButtons();
}

void TabBar::showNewTabButton()
{
    m_newTabButton = true;
    layoutButtons();
}

void TabBar::hideWindowListButton()
{
    m_windowListButton = false;
    layoutButtons();
}

void TabBar::closeSelected()
{
    if (!m_selected)
        return;
    const TabPage page = m_selected->info.page;
    if (closeRequested.page.impl()->nodeCount() != 0)
        closeRequested.page.emit(page);
    else if (closeRequested.window.impl()->nodeCount() != 0)
        closeRequested.window.emit(page.window());
}

// ---------------------------------------------------------------------------------------------------------------
// Animation

void TabBar::updateAnimation()
{
    if (m_hoverAnimating || m_tabsAnimating || m_autoScroll != 0) {
        if (!m_timer) {
            m_timer = AnimTimer::instance();
            m_timer->tick.connect(this, &TabBar::animationTick);
            m_lastTick = m_clock.start();
        }
    } else if (m_timer) {
        if (AnimTimer* timer = m_timer.get())
            timer->tick.disconnect(this);
        m_timer.reset();
    }
}

bool TabBar::stepHover(TabItem& item, double step)
{
    if (item.hovered) {
        if (item.hoverAmount >= 1.0f)
            return false;
        item.hoverAmount = float(std::min(1.0, item.hoverAmount + step));
    } else {
        if (item.hoverAmount <= 0.0f)
            return false;
        item.hoverAmount = float(std::max(0.0, item.hoverAmount - step));
    }
    return true;
}

bool TabBar::stepGeometry(TabItem& tab, double step)
{
    // The curve starts fast and slows into the target.
    auto eased = [](int32_t target, int32_t start, double progress) {
        return int32_t(std::trunc(target + (start - target) * (1.0 - std::sin(progress * std::numbers::pi / 2))));
    };
    bool changed = false;
    if (!tab.dragging && tab.xProgress < 1.0f) {
        tab.xProgress = float(std::min(1.0, tab.xProgress + step));
        tab.x = tab.xProgress >= 1.0f ? tab.targetX : eased(tab.targetX, tab.startX, tab.xProgress);
        changed = true;
    }
    if (tab.widthProgress < 1.0f) {
        tab.widthProgress = float(std::min(1.0, tab.widthProgress + step));
        tab.width =
            tab.widthProgress >= 1.0f ? tab.targetWidth : eased(tab.targetWidth, tab.startWidth, tab.widthProgress);
        changed = true;
    }
    return changed;
}

void TabBar::animationTick()
{
    callAtBoundary([this] {
        const uint32_t now = m_clock.now();
        const double dt = now >= m_lastTick ? double(now - m_lastTick) : 0.0;
        m_lastTick = now;
        const double step = dt / kAnimationMs;

        bool hoverChanged = false;
        bool geometryChanged = false;
        for (TabItem* tab : m_current->tabs) {
            if (m_hoverAnimating)
                hoverChanged = stepHover(*tab, step) || hoverChanged;
            if (m_tabsAnimating)
                geometryChanged = stepGeometry(*tab, step) || geometryChanged;
        }
        if (m_hoverAnimating) {
            for (TabBarButton kind : {TabBarButton::NewTab, TabBarButton::WindowList, TabBarButton::CloseSelected,
                                      TabBarButton::Group, TabBarButton::ScrollLeft, TabBarButton::ScrollRight})
                if (kind == TabBarButton::Group || isButtonShown(kind))
                    hoverChanged = stepHover(button(kind), step) || hoverChanged;
        }
        m_hoverAnimating = hoverChanged;
        m_tabsAnimating = geometryChanged;
        updateAnimation();

        if (m_autoScroll != 0) {
            m_autoScrollElapsed += dt;
            if (m_autoScrollElapsed > kAutoScrollMs) {
                m_autoScrollElapsed -= kAutoScrollMs;
                if (m_autoScroll < 0)
                    scrollLeft();
                else
                    scrollRight();
                // One step per tick at most, however long the tick took.
                if (m_autoScrollElapsed > kAutoScrollMs)
                    m_autoScrollElapsed = 0.0;
            }
        }
        Refresh();
        Update();
    });
}

// ---------------------------------------------------------------------------------------------------------------
// Input

void TabBar::updateHover(const TabBarHit& hit)
{
    bool pending = false;
    const std::vector<TabItem*>& tabs = m_current->tabs;
    for (size_t i = 0; i < tabs.size(); ++i) {
        TabItem& tab = *tabs[i];
        tab.hovered = int(i) == hit.index;
        if (tab.hovered && &tab == m_selected) {
            tab.hovered = false;
            tab.hoverAmount = 0.0f;
        }
        pending = pending || (tab.hovered ? 1.0f : 0.0f) != tab.hoverAmount;
    }
    String toolTip;
    if (hit.index >= 0 && size_t(hit.index) < tabs.size()) {
        toolTip = tabs[size_t(hit.index)]->info.toolTip;
        if (m_transformer)
            m_transformer->transformToolTip(tabs[size_t(hit.index)]->window, toolTip);
    }
    for (TabItem* item : shownButtons()) {
        item->hovered = hit.button == item->kind;
        if (item->pressed)
            item->hoverAmount = 0.0f;
        if (item->hovered)
            toolTip = translate(String(tabButtonToolTip(item->kind)));
        pending = pending || (item->hovered ? 1.0f : 0.0f) != item->hoverAmount;
    }
    if (toolTip.empty()) {
        if (GetToolTip())
            UnsetToolTip();
    } else if (GetToolTipText() != toolTip) {
        SetToolTip(toolTip);
    }
    m_hoverAnimating = pending;
    updateAnimation();
}

void TabBar::press(const wxPoint& point, bool leftButton)
{
    const TabBarHit hit = hitTest(point);
    GuardedPtr<TabBar> self(this);
    if (hit.index >= 0) {
        selectIndex(hit.index);
        if (!self)
            return;
    }
    m_autoScroll = 0;
    m_autoScrollElapsed = 0.0;
    if (hit.button == TabBarButton::ScrollLeft) {
        scrollLeft();
        m_autoScroll = -1;
    } else if (hit.button == TabBarButton::ScrollRight) {
        scrollRight();
        m_autoScroll = 1;
    }
    if (leftButton) {
        if (hit.button != m_pressedButton) {
            releasePressedButton();
            if (hit.button != TabBarButton::None) {
                button(hit.button).pressed = true;
                m_pressedButton = hit.button;
                Refresh();
            }
        }
        m_pressedOnTab = hit.index >= 0;
        m_released = false;
        BeginDrag(this, wxMOUSE_BTN_LEFT, ClientToScreen(point));
    }
    updateHover(hit);
    updateAnimation();
}

void TabBar::releasePressedButton()
{
    if (m_pressedButton == TabBarButton::None)
        return;
    button(m_pressedButton).pressed = false;
    m_pressedButton = TabBarButton::None;
    Refresh();
}

void TabBar::onDragStart(const DragInfo& /*info*/)
{
    if (!m_dragEnabled || !m_selected)
        return;
    m_dragStartX = m_selected->x;
    if (m_pressedOnTab)
        m_selected->dragging = true;
}

void TabBar::onDragMove(const DragInfo& info)
{
    if (!m_selected || !m_selected->dragging)
        return;
    TabItem& dragged = *m_selected;
    int newX = m_dragStartX + (info.position.x - info.startPosition.x);
    if (newX < tabsLeft())
        newX = tabsLeft();
    else if (newX + dragged.width > tabsRight())
        newX = tabsRight() - dragged.width;
    dragged.x = newX;
    const int centre = newX + dragged.width / 2;

    std::vector<TabItem*>& tabs = m_current->tabs;
    const auto draggedAt = std::find(tabs.begin(), tabs.end(), &dragged);
    for (auto other = tabs.begin(); other != tabs.end(); ++other) {
        if (*other == &dragged)
            continue;
        if ((*other)->targetX <= centre && centre < (*other)->targetX + (*other)->targetWidth) {
            if (draggedAt != tabs.end() && other != draggedAt) {
                std::iter_swap(other, draggedAt);
                updateOrder();
                layoutTabs(true);
            }
            break;
        }
    }
    Refresh();
}

bool TabBar::onDrop(bool cancelled, const DragInfo& /*info*/)
{
    m_released = !cancelled;
    m_autoScroll = 0;
    if (m_selected)
        m_selected->dragging = false;
    layoutTabs(true);
    updateAnimation();
    return true;
}

void TabBar::onDragEnd(bool /*notDropped*/, const DragInfo& info)
{
    m_autoScroll = 0;
    if (m_selected)
        m_selected->dragging = false;
    layoutTabs(true);
    std::function<void(TabBar&)> action;
    // A press cancelled by Escape or a lost capture clicks nothing.
    if (m_pressedButton != TabBarButton::None && m_released) {
        const TabItem& pressed = button(m_pressedButton);
        if (itemRect(pressed).Contains(ScreenToClient(info.position)))
            action = pressed.action;
    }
    releasePressedButton();
    updateAnimation();
    // The action may show a menu or make the client destroy the bar: it runs last.
    if (action)
        callAtBoundary([this, &action] { action(*this); });
}

bool TabBar::startsImmediately(const DragInfo& /*info*/)
{
    return false;
}

void TabBar::onClick(const DragInfo& /*info*/)
{
    m_released = true;
}

void TabBar::onSize(wxSizeEvent& event)
{
    event.Skip();
    callAtBoundary([this] { layoutButtons(); });
}

void TabBar::onMouseDown(wxMouseEvent& event)
{
    const bool left = event.GetEventType() != wxEVT_RIGHT_DOWN;
    callAtBoundary([this, &event, left] { press(event.GetPosition(), left); });
}

void TabBar::onLeave(wxMouseEvent& /*event*/)
{
    callAtBoundary([this] {
        layoutTabs(true);
        updateHover(TabBarHit());
    });
}

void TabBar::onMotion(wxMouseEvent& event)
{
    callAtBoundary([this, &event] { updateHover(hitTest(event.GetPosition())); });
}

void TabBar::onDpiChanged(wxDPIChangedEvent& event)
{
    event.Skip();
    callAtBoundary([this] {
        m_minTabWidth = ScaleForDpi(this, 10);
        m_maxTabWidth = ScaleForDpi(this, 190);
        for (TabBarButton kind : {TabBarButton::WindowList, TabBarButton::CloseSelected, TabBarButton::ScrollLeft,
                                  TabBarButton::ScrollRight, TabBarButton::NewTab}) {
            TabItem& item = button(kind);
            item.width = item.startWidth = item.targetWidth = item.info.icon.size(this).x + ScaleForDpi(this, 4);
        }
        updateHeight();
        layoutButtons();
    });
}

} // namespace quor::gui::wx
