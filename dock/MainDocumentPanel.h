// The tabbed document area in the middle of the main window: one page per tab (as a rule a work page), tabs sorted
// into groups of which the tab bar shows one, the first ten tabs numbered for the keyboard, and the tabs' record in
// the project's workspace. One panel exists at a time.
#pragma once

#include "core/gui/Icon.h"
#include "core/objects/GuardedPtr.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "core/value/Uuid.h"
#include "dock/AppPanel.h"
#include "dock/LoadingLayer.h"
#include "gui/layout/TabBar.h"

#include <functional>
#include <vector>

class DockDocument;
class MainDockPanel;

namespace quor::gui::wx {
class TabControl;
}

class MainDocumentPanel : public AppPanel, public quor::gui::wx::TabBarTransformer {
public:
    // Makes the page of a new tab under the given parent (the work page, installed by the application).
    using PageFactory = std::function<MainDockPanel*(wxWindow* parent)>;

    // With a docking layout the panel docks itself on its Right side inside a DockDocument; without one it stays
    // a plain child of the parent. It creates no tab: the owner calls ensureTab.
    explicit MainDocumentPanel(wxWindow* parent, MainDockPanel* dockingLayout = nullptr);
    ~MainDocumentPanel() override;

    // The one panel, or null.
    static MainDocumentPanel* instance();
    // The archive's factory: the existing panel, moved under the parent when it has another; never a second one.
    static MainDocumentPanel* createFromArchive(wxWindow* parent);
    static void setPageFactory(PageFactory factory);

    quor::gui::wx::TabControl* tabControl() const { return m_tabControl; }
    DockDocument* dockDocument() const;

    // ---- Tabs ----
    // A new page as a tab of the current group; null when no page could be made.
    MainDockPanel* createTab(const quor::String& title, const quor::gui::wx::Icon& icon, bool select,
                             bool insertBefore);
    // Inserts the page into the current group: before the selected tab when insertBefore and one is selected,
    // else at the group's end.
    void insertTab(wxWindow* page, const quor::String& title, const quor::gui::wx::Icon& icon, bool select,
                   bool insertBefore);
    // Adds the panel as a tab, or only selects it (when select) when it is a tab already.
    void addPanelTab(AppPanel* panel, const quor::String& title, const quor::gui::wx::Icon& icon, bool select);
    // "Untitled" with the icon "windows", not selected.
    MainDockPanel* createDefaultTab();
    // A default tab when there is no tab at all.
    void ensureTab();
    // Removes every tab and every added group and destroys the pages; leaves the control without a tab.
    void clearTabs();
    void removeTab(wxWindow* page);
    // Asks whether to close the tab (the current one by that name) and removes it on OK.
    void closeTab(wxWindow* page);
    void closeCurrentTab();
    bool selectTab(wxWindow* page);
    // The tab at the position of the current group.
    void selectTabAt(int position);
    // By index over all tabs of all groups in the tab control's order; null outside [0, tabCount()).
    wxWindow* tabAt(int index) const;
    int tabCount() const;
    wxWindow* currentTab() const;
    // Position of the selected tab in the current group, -1 without one.
    int currentTabIndex() const;
    quor::String tabTitle(wxWindow* page) const;
    quor::gui::wx::Icon tabIcon(wxWindow* page) const;
    // The titles of the windows on the tab's page, also of a page whose record is still unread.
    void tabWindowTitles(wxWindow* page, std::vector<quor::String>& titles) const;
    // Shows the selected tab's page (reading a kept record) and hides every other page.
    void showCurrentPageOnly();
    // No tab, or one tab whose page holds nothing.
    bool isWorkspaceEmpty() const;

    // ---- Groups (0 is the default group, 1 to n the added groups in order) ----
    // Moves the tab into the group (the default group for an unknown id), makes the group current and selects the
    // tab.
    bool moveTabToGroup(wxWindow* page, const quor::Uuid& group);
    void selectGroup(const quor::Uuid& group);
    void selectGroupAt(int number);
    void nextTabGroup();
    void prevTabGroup();
    // Removes the group with its tabs and destroys their pages, without asking; a default tab follows when no
    // tab is left.
    void removeGroup(const quor::Uuid& group);

    // ---- Workspace ----
    // The element "tabs": every tab, then "groups".
    void writeTabs(quor::Archive& archive);
    // The element "tab" of the page.
    void writeTab(quor::Archive& archive, wxWindow* page);
    // The element "tabs" (the caller clears the tabs first).
    void readTabs(quor::Archive& archive);
    // One tab from the current "tab" element; null when it has neither "workpage" nor "panel".
    wxWindow* readTab(quor::Archive& archive);

    // Covers the panel with the loading layer, or takes it away.
    void showLoadingLayer(bool show);
    bool isLoadingLayerShown() const { return m_loadingLayer.isShown(); }

    // ---- The current page ----
    // Inverts the stretch mode of the current placed page (switched on, the windows' fractions are taken anew)
    // and marks the project modified; nothing without such a page.
    void toggleStretchLayout();
    // Clears the window selection of the current placed page.
    void clearWorkPageSelection();
    // The user-view configuration belongs to the main window, which has none yet: says so.
    void configureUserViews();

    // Emits changed, marks the project modified and lays out after the current event.
    void notifyChanged();

    // AppPanel: the panel keeps no state of its own in the docking layout.
    void serialize(quor::Archive& archive) override;
    // Pastes onto the current placed page.
    void paste() override;
    // TabBarTransformer: "1: " to "9: " and "0: " before the labels of the first ten tabs of the current group, and
    // " (Ctrl-1)" to " (Ctrl-0)" after their tool tips.
    void transformLabel(wxWindow* page, quor::String& text) override;
    void transformToolTip(wxWindow* page, quor::String& text) override;

    // Tabs or groups changed.
    quor::Signal<> changed;

private:
    // Keeps the name the tab's icon was looked up by, for the tab's record.
    void rememberIconName(wxWindow* page, const quor::String& name);
    // Reads a kept page record when its page is shown; a failure is told once and the record stays.
    void loadPage(wxWindow* page);
    // The number of the current group: 0 for the default group, -1 for none.
    int currentGroupNumber() const;
    int addedGroupCount() const;

    quor::gui::wx::TabControl* m_tabControl = nullptr;
    quor::GuardedPtr<DockComponent> m_document;
    LoadingLayerSlot m_loadingLayer;
};
