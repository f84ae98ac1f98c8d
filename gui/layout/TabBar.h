// The strip of tabs above the pages of a tab control: the tabs of the current tab group lined up at their natural
// widths, scrolled when they do not fit, animated on every change, reordered by dragging, with a group selector,
// scroll arrows, and New Tab, window-list and close buttons. It reports through signals and never shows, hides or
// destroys page windows itself.
#pragma once

#include "core/objects/RefCountedGuardedObject.h"
#include "core/objects/Signal.h"
#include "core/threads/TickSource.h"
#include "core/threads/TimeOfDayClock.h"
#include "core/value/Uuid.h"
#include "gui/layout/TabGroup.h"
#include "gui/layout/TabInfo.h"
#include "gui/layout/TabItem.h"
#include "gui/layout/TabPage.h"
#include "gui/wx/IDragHandler.h"
#include "gui/wx/Panel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/bitmap.h>

class wxDC;
class wxMouseEvent;
class wxDPIChangedEvent;
class wxFont;
class wxSizeEvent;

namespace quor::gui::wx {

class AnimTimer;
class MenuPopup;

// A tab event in its two forms: with the page, and with the page window (null for sizer pages).
struct TabPageSignal {
    Signal<TabPage> page;
    Signal<wxWindow*> window;

    void emit(const TabPage& p) const
    {
        page.emit(p);
        window.emit(p.window());
    }
    bool isConnected() const { return page.impl()->nodeCount() != 0 || window.impl()->nodeCount() != 0; }
};

// Rewrites the labels and tooltips of the tabs of window pages (the document area marks modified documents so).
class TabBarTransformer {
public:
    virtual ~TabBarTransformer() = default;
    virtual void transformLabel(wxWindow* page, String& text) = 0;
    virtual void transformToolTip(wxWindow* page, String& text) = 0;
};

class TabBar : public Panel, public IDragHandler {
public:
    // Every animation lasts this long at any tick rate; a held scroll arrow steps at this interval.
    static constexpr double kAnimationMs = 200.0;
    static constexpr double kAutoScrollMs = 400.0;

    // The clock of the animations runs on the tick source (the system's unless a test gives its own).
    explicit TabBar(wxWindow* parent, TickSource& ticks = TickSource::system());
    ~TabBar() override;
    TabBar(const TabBar&) = delete;
    TabBar& operator=(const TabBar&) = delete;

    // --- Tabs ---------------------------------------------------------------------------------------------------
    // Inserts a tab into the current group before the tab at index; an index outside the group appends. The new
    // tab is not selected.
    void insertTab(const TabPage& page, const TabInfo& info, int index = -1);
    // Removes every tab of the page from every group. When it was selected, the tab that now holds its index (or
    // the last tab) is selected.
    void removeTab(const TabPage& page);
    // Deletes all tabs and all user groups; Ungrouped becomes current.
    void clear();
    // Selects the page's tab, switching to its group when it is elsewhere; false when the page has no tab.
    bool select(const TabPage& page);
    // Selects the tab at the index of the current group, clamped; -1 only for an empty group.
    void selectIndex(int index);

    TabPage currentPage() const;
    wxWindow* currentWindow() const;
    // Index of the selected tab in the current group, -1 when nothing is selected.
    int currentIndex() const;
    // The tabs of all groups in the overall order (Ungrouped's first, then each user group's).
    TabPage pageAt(size_t n) const;
    size_t pageCount() const { return m_allTabs.size(); }
    // Index in the current group; -1 when the page has no tab there.
    int indexOf(wxWindow* window) const { return indexOf(TabPage::ofWindow(window)); }
    int indexOf(const TabPage& page) const;
    TabItem* findTab(const TabPage& page) const;
    // The tab's description; the shared default record when the page has no tab.
    const TabInfo& tabInfo(const TabPage& page) const;
    // Replaces the description (the tab keeps its page), re-lays out with animation and repaints.
    void setTabInfo(const TabPage& page, const TabInfo& info);
    // Scrolls the page's tab into view, making its group current.
    void ensureVisible(const TabPage& page);
    // The selected tab, or null.
    TabItem* selectedTab() const { return m_selected; }

    // --- Options ------------------------------------------------------------------------------------------------
    void setFlatStyle(bool flat);
    bool isFlatStyle() const { return m_flat; }
    void setTransformer(TabBarTransformer* transformer);
    void setDragEnabled(bool enabled) { m_dragEnabled = enabled; }
    bool isDragEnabled() const { return m_dragEnabled; }
    void setCloseButtonShown(bool shown);
    void setNewGroupItemShown(bool shown) { m_newGroupItem = shown; }
    void setManageItemShown(bool shown) { m_manageItem = shown; }
    void hideGroupButton();
    void hideScrollButtons();
    void showNewTabButton();
    void hideWindowListButton();
    bool isButtonShown(TabBarButton kind) const;

    // --- Groups ---------------------------------------------------------------------------------------------------
    // Appends a user group with a new id and answers the id.
    Uuid createGroup(const String& name);
    // Appends a user group with the client's id; false, and nothing added, when a group has that id already.
    bool addGroup(const String& name, const Uuid& id);
    void renameGroup(const Uuid& id, const String& name);
    // Removes the group's tabs (tabRemoved for each; pages are not destroyed). Ungrouped itself stays.
    void removeGroup(const Uuid& id);
    // Moves the named user groups to position index of the user groups.
    void moveGroups(const std::vector<Uuid>& ids, int index);
    void selectGroup(const Uuid& id);
    void selectGroupAt(int index);
    void setCurrentGroup(TabGroup* group);
    // 0 for Ungrouped, i + 1 for user group i, -1 for an id of no group.
    int groupIndex(const Uuid& id) const;
    TabGroup* groupAt(int index) const;
    int groupCount() const { return int(m_userGroups.size()) + 1; }
    const Uuid& currentGroupId() const { return m_current->id; }
    TabGroup* currentGroup() const { return m_current; }
    TabGroup* findGroup(const Uuid& id) const;
    bool isDefaultGroup(const Uuid& id) const { return id == m_ungrouped->id; }
    TabGroup* ungroupedGroup() const { return m_ungrouped.get(); }
    const Uuid& newGroupId() const { return m_newGroup->id; }
    TabGroup* groupOf(const TabPage& page) const;
    TabGroup* groupOf(wxWindow* window) const { return groupOf(TabPage::ofWindow(window)); }
    void moveTabToGroup(const TabPage& page, const Uuid& id);
    void moveTabs(const std::vector<TabPage>& pages, TabGroup* target, int index);
    void moveTabsBeside(const std::vector<TabPage>& pages, wxWindow* anchor, bool before);
    void moveTabsToGroupEnd(const std::vector<TabPage>& pages, const Uuid& id);

    // The group button's menu and the window-list button's menu, built and popped up below their buttons.
    void showGroupMenu();
    void showWindowList();
    // The same menus, built without showing them (the window list is null unless its button is on).
    std::unique_ptr<MenuPopup> buildGroupMenu();
    std::unique_ptr<MenuPopup> buildWindowList();

    // --- Signals --------------------------------------------------------------------------------------------------
    TabPageSignal selectionChanged;
    TabPageSignal tabAdded;
    TabPageSignal tabRemoved;
    // Emitted in one form only: the page form when it has a slot, else the window form.
    TabPageSignal closeRequested;
    Signal<TabPage> tabGroupChanged;
    Signal<> newTabRequested;
    Signal<> newGroupRequested;
    Signal<> manageGroupsRequested;
    Signal<> groupsReordered;
    Signal<> tabsMoved;

    // --- Geometry, for the painting and for tests ------------------------------------------------------------------
    int maxTabWidth() const { return m_maxTabWidth; }
    int minTabWidth() const { return m_minTabWidth; }
    int leftMargin() const { return m_leftMargin; }
    int tabsLeft() const;
    int tabsRight() const;
    int firstVisible() const { return m_current->firstVisible; }
    int maxFirstVisible() const { return m_maxFirstVisible; }
    int naturalTabWidth(TabItem& tab);
    wxRect itemRect(const TabItem& item) const;
    TabBarHit hitTest(const wxPoint& point) const;
    TabItem& button(TabBarButton kind) { return *m_buttons[size_t(kind)]; }
    const TabItem& button(TabBarButton kind) const { return *m_buttons[size_t(kind)]; }
    // The label drawn on the item: the title, through the transformer for window pages.
    String displayLabel(const TabItem& item) const;
    wxRect drawTabIcon(wxDC& dc, const TabItem& item, const wxRect& r, const wxBitmap& icon) const;
    void layoutButtons();
    void layoutTabs(bool animate);
    void scrollLeft();
    void scrollRight();
    // One tick of the animation timer; tests call it directly.
    void animationTick();
    // Whether the bar listens to the animation timer (something moves, fades or a held arrow scrolls).
    bool isAnimating() const { return m_timer.get() != nullptr; }
    int autoScroll() const { return m_autoScroll; }

    // --- Painting ---------------------------------------------------------------------------------------------------
    // Paints the whole bar in its style into a DC of the client size.
    void draw(wxDC& dc) const;
    void paintFlat(wxDC& dc) const;
    void paintClassic(wxDC& dc) const;
    void drawFlatItem(wxDC& dc, const TabItem& item, bool selected, const wxRect& clip) const;
    void drawClassicItem(wxDC& dc, const TabItem& item, bool selected, const wxRect& clip) const;
    void drawItemShadows(wxDC& dc, const TabItem& item) const;
    // How often the classic shadow images were built.
    int shadowBuildCount() const { return m_shadowBuilds; }

    // IDragHandler
    void onDragStart(const DragInfo& info) override;
    void onDragMove(const DragInfo& info) override;
    bool onDrop(bool cancelled, const DragInfo& info) override;
    void onDragEnd(bool notDropped, const DragInfo& info) override;
    bool startsImmediately(const DragInfo& info) override;
    void onClick(const DragInfo& info) override;

    // A new font measures every label again and sets the height anew.
    bool SetFont(const wxFont& font) override;

    // The press handler of the left, double and right clicks at a client point; tests call it directly.
    void press(const wxPoint& point, bool leftButton);
    void updateHover(const TabBarHit& hit);

protected:
    void onEraseBackground(wxEraseEvent& event) override;
    void onPaint(wxPaintEvent& event) override;

private:
    void updateHeight();
    void updateScrollLimit();
    void updateAnimation();
    void updateOrder();
    void releasePressedButton();
    void closeSelected();
    int groupButtonWidth();
    bool stepGeometry(TabItem& tab, double step);
    static bool stepHover(TabItem& item, double step);
    // The items of the shown buttons, in the order of the hit test.
    std::vector<TabItem*> shownButtons() const;
    TabGroup* findUserGroup(const Uuid& id, size_t* position = nullptr) const;
    void buildShadowImages(int height) const;
    void invalidateMeasures() { ++m_measureGeneration; }

    void onSize(wxSizeEvent& event);
    void onMouseDown(wxMouseEvent& event);
    void onLeave(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void onDpiChanged(wxDPIChangedEvent& event);

    // Options.
    bool m_flat = false;
    bool m_dragEnabled = false;
    bool m_closeButton = false;
    bool m_newGroupItem = true;
    bool m_manageItem = true;
    bool m_groupButton = true;
    bool m_scrollButtons = true;
    bool m_newTabButton = false;
    bool m_windowListButton = true;

    int m_maxTabWidth = 190;
    int m_minTabWidth = 10;
    int m_leftMargin = 2;
    // Padding of a tab beside its text: scaled(4) on either side, plus 2 (flat) or 3 (classic).
    int m_tabPadding = 11;
    int m_newTabLimit = 0;
    int32_t m_maxFirstVisible = 0;
    TabItem* m_selected = nullptr;
    TabBarButton m_pressedButton = TabBarButton::None;
    bool m_pressedOnTab = false;
    // The press ended in a release (a click or a drop), not in Escape or a lost capture.
    bool m_released = false;
    int32_t m_dragStartX = 0;
    int m_autoScroll = 0;
    double m_autoScrollElapsed = 0.0;
    bool m_tabsAnimating = false;
    bool m_hoverAnimating = false;
    RefCountedGuardedPtr<AnimTimer> m_timer;
    TimeOfDayClock m_clock;
    uint32_t m_lastTick = 0;
    TabBarTransformer* m_transformer = nullptr;
    unsigned m_measureGeneration = 1;

    // Every tab of every group, sorted by order; the bar owns them.
    std::vector<std::unique_ptr<TabItem>> m_allTabs;
    std::unique_ptr<TabGroup> m_ungrouped;
    std::vector<std::unique_ptr<TabGroup>> m_userGroups;
    std::unique_ptr<TabGroup> m_newGroup;
    TabGroup* m_current = nullptr;
    // Indexed by TabBarButton; entry 0 is unused.
    std::array<std::unique_ptr<TabItem>, 7> m_buttons;

    // Classic style: the left, right and middle shadow images for the client height of the last classic paint.
    mutable std::array<wxBitmap, 3> m_shadows;
    mutable int m_shadowBuilds = 0;
};

} // namespace quor::gui::wx
