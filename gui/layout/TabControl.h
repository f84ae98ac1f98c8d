// The system's notebook: a tab bar above a page host that shows exactly the page of the selected tab. Pages are
// windows or sizers; the control puts them on the host, shows the selected one, closes pages on request and
// destroys them, and re-exposes the bar's signals in its own name.
#pragma once

#include "core/objects/GuardedObject.h"
#include "core/objects/Signal.h"
#include "core/threads/TickSource.h"
#include "core/value/Uuid.h"
#include "gui/layout/TabBar.h"

#include <vector>

#include <wx/panel.h>

class wxSizerItem;

namespace quor::gui::wx {

class PageContainerSizer;

class TabControl : public wxPanel, public GuardedObject {
public:
    // Style bits: no buttons (no dragging, no close button, no group menu items, no group, scroll and window-list
    // buttons), and the flat look. Every dialog uses both.
    static constexpr int kNoButtons = 2;
    static constexpr int kFlat = 4;

    TabControl(wxWindow* parent, const int& style, TickSource& ticks = TickSource::system());
    ~TabControl() override;

    TabBar* tabBar() const { return m_bar; }
    wxPanel* pageHost() const { return m_host; }
    PageContainerSizer* pageContainer() const { return m_pages; }

    // Appends the page to the current group.
    void addPage(wxWindow* page, const TabInfo& info);
    void insertPage(const TabPage& page, const TabInfo& info, int index);
    void insertPage(wxWindow* page, const TabInfo& info, int index);
    bool setSelection(const TabPage& page);
    bool setSelection(wxWindow* page) { return setSelection(TabPage::ofWindow(page)); }
    void selectIndex(int index);
    // Removes the tab and destroys the page (a sizer page is deleted; its windows stay on the host).
    void removePage(const TabPage& page);
    void removePage(wxWindow* page) { removePage(TabPage::ofWindow(page)); }
    // Removes every tab and group and destroys every page.
    void clear();

    size_t pageCount() const { return m_bar->pageCount(); }
    wxWindow* pageAt(size_t n) const { return m_bar->pageAt(n).window(); }
    TabPage tabPageAt(size_t n) const { return m_bar->pageAt(n); }
    TabPage currentPage() const { return m_bar->currentPage(); }
    wxWindow* currentWindow() const { return m_bar->currentWindow(); }
    int currentIndex() const { return m_bar->currentIndex(); }
    int indexOf(wxWindow* page) const { return m_bar->indexOf(page); }
    const TabInfo& tabInfo(wxWindow* page) const { return m_bar->tabInfo(TabPage::ofWindow(page)); }
    const TabInfo& tabInfo(const TabPage& page) const { return m_bar->tabInfo(page); }
    void setTabInfo(wxWindow* page, const TabInfo& info);

    void setFlatStyle(bool flat);
    void setTransformer(TabBarTransformer* transformer) { m_bar->setTransformer(transformer); }
    void setDragEnabled(bool enabled) { m_bar->setDragEnabled(enabled); }
    void setCloseButtonShown(bool shown) { m_bar->setCloseButtonShown(shown); }
    void setNewGroupItemShown(bool shown) { m_bar->setNewGroupItemShown(shown); }
    void setManageItemShown(bool shown) { m_bar->setManageItemShown(shown); }
    void showNewTabButton() { m_bar->showNewTabButton(); }

    // Groups: the bar's operations; those that change the groups emit groupsChanged.
    Uuid createGroup(const String& name);
    bool addGroup(const String& name, const Uuid& id);
    void renameGroup(const Uuid& id, const String& name);
    void removeGroup(const Uuid& id);
    void selectGroup(const Uuid& id) { m_bar->selectGroup(id); }
    void selectGroupAt(int index) { m_bar->selectGroupAt(index); }
    int groupIndex(const Uuid& id) const { return m_bar->groupIndex(id); }
    int currentGroupIndex() const { return m_bar->groupIndex(m_bar->currentGroupId()); }
    const Uuid& currentGroupId() const { return m_bar->currentGroupId(); }
    int groupCount() const { return m_bar->groupCount(); }
    TabGroup* groupAt(int index) const { return m_bar->groupAt(index); }
    TabGroup* findGroup(const Uuid& id) const { return m_bar->findGroup(id); }
    TabGroup* groupOf(wxWindow* page) const { return m_bar->groupOf(page); }
    // The id of the page's group; null when the page has no tab.
    const Uuid* groupIdOf(const TabPage& page) const;
    const Uuid* groupIdOf(wxWindow* page) const { return groupIdOf(TabPage::ofWindow(page)); }
    void moveTabToGroup(wxWindow* page, const Uuid& id) { m_bar->moveTabToGroup(TabPage::ofWindow(page), id); }
    void moveGroups(const std::vector<Uuid>& ids, int index) { m_bar->moveGroups(ids, index); }
    void moveTabsBeside(const std::vector<TabPage>& pages, wxWindow* anchor, bool before)
    {
        m_bar->moveTabsBeside(pages, anchor, before);
    }
    void moveTabsToGroupEnd(const std::vector<TabPage>& pages, const Uuid& id) { m_bar->moveTabsToGroupEnd(pages, id); }

    // Makes the page host, then the control, as large as their sizers need (minimum and current client size):
    // dialogs call it once after adding their pages.
    void fitToPages();

    // Signals, the page form first.
    TabPageSignal pageSelected;
    TabPageSignal pageRemoved;
    TabPageSignal pageGroupChanged;
    TabPageSignal closeRequested;
    Signal<> newTabRequested;
    Signal<> newGroupRequested;
    Signal<> manageGroupsRequested;
    Signal<> groupsChanged;
    Signal<> tabsChanged;

private:
    void showPage(TabPage page);
    void onCloseRequested(TabPage page);
    wxSizerItem* containerItemOf(const TabPage& page) const;

    int m_style;
    TabBar* m_bar = nullptr;
    wxPanel* m_host = nullptr;
    PageContainerSizer* m_pages = nullptr;
    wxSizerItem* m_pagesItem = nullptr;
};

} // namespace quor::gui::wx
