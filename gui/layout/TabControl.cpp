#include "gui/layout/TabControl.h"

#include "core/objects/GuardedPtr.h"
#include "gui/layout/BoxSizer.h"
#include "gui/layout/PageContainerSizer.h"
#include "units/colour/SmartColour.h"

#include <deque>

#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

namespace quor::gui::wx {

namespace {

// Whether the window is the host or lies inside it.
bool tabLiesInside(const wxWindow* window, const wxWindow* host)
{
    for (const wxWindow* w = window; w; w = w->GetParent())
        if (w == host)
            return true;
    return false;
}

} // namespace

TabControl::TabControl(wxWindow* parent, const int& style, TickSource& ticks) : m_style(style)
{
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, L"panel");
    SetBackgroundColour(builtinColour(wxSYS_COLOUR_BTNFACE));
    m_bar = new TabBar(this, ticks);
    m_host = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, L"panel");
    m_host->SetBackgroundColour(builtinColour(wxSYS_COLOUR_BTNFACE));
    m_pages = new PageContainerSizer();

    if (m_style & kNoButtons) {
        m_bar->setDragEnabled(false);
        m_bar->setCloseButtonShown(false);
        m_bar->setNewGroupItemShown(false);
        m_bar->setManageItemShown(false);
        m_bar->hideGroupButton();
        m_bar->hideScrollButtons();
        m_bar->hideWindowListButton();
    }

    auto* hostSizer = new BoxSizer(wxVERTICAL, 0);
    m_pagesItem = hostSizer->Add(m_pages, 1, wxEXPAND, 0);
    m_host->SetSizer(hostSizer);
    auto* sizer = new BoxSizer(wxVERTICAL, 0);
    sizer->Add(m_bar, 0, wxEXPAND);
    sizer->Add(m_host, 1, wxEXPAND);
    SetSizer(sizer);
    setFlatStyle((m_style & kFlat) != 0);

    m_bar->selectionChanged.page.connect(this, &TabControl::showPage);
    m_bar->tabGroupChanged.connect(this, [this](TabPage page) { pageGroupChanged.emit(page); });
    m_bar->closeRequested.page.connect(this, &TabControl::onCloseRequested);
    m_bar->newTabRequested.connect(newTabRequested);
    m_bar->newGroupRequested.connect(newGroupRequested);
    m_bar->manageGroupsRequested.connect(manageGroupsRequested);
    m_bar->groupsReordered.connect(groupsChanged);
    m_bar->tabsMoved.connect(tabsChanged);
}

TabControl::~TabControl() = default;

wxSizerItem* TabControl::containerItemOf(const TabPage& page) const
{
    if (page.isWindow)
        return page.window() ? m_pages->GetItem(page.window(), false) : nullptr;
    return page.sizer() ? m_pages->GetItem(page.sizer(), false) : nullptr;
}

void TabControl::showPage(TabPage page)
{
    m_pages->setCurrentItem(containerItemOf(page));
    pageSelected.emit(page);
}

void TabControl::addPage(wxWindow* page, const TabInfo& info)
{
    insertPage(TabPage::ofWindow(page), info, int(m_bar->pageCount()));
}

void TabControl::insertPage(wxWindow* page, const TabInfo& info, int index)
{
    insertPage(TabPage::ofWindow(page), info, index);
}

void TabControl::insertPage(const TabPage& page, const TabInfo& info, int index)
{
    GuardedPtr<TabControl> self(this);
    m_bar->insertTab(page, info, index);
    if (!self)
        return;
    if (wxWindow* window = page.window()) {
        if (window->GetParent() != m_host)
            window->Reparent(m_host);
        m_pages->addPage(window);
    } else if (wxSizer* sizer = page.sizer()) {
        // Every window of the sizer, nested sizers included, moves onto the host.
        std::deque<wxSizer*> pending{sizer};
        while (!pending.empty()) {
            wxSizer* current = pending.front();
            pending.pop_front();
            for (wxSizerItem* item : current->GetChildren()) {
                if (wxWindow* window = item->GetWindow()) {
                    if (!tabLiesInside(window, m_host))
                        window->Reparent(m_host);
                } else if (wxSizer* nested = item->GetSizer()) {
                    pending.push_back(nested);
                }
            }
        }
        m_pages->addPage(sizer);
    }
    if (m_bar->currentPage().isEmpty())
        setSelection(page);
}

bool TabControl::setSelection(const TabPage& page)
{
    GuardedPtr<TabControl> self(this);
    const bool selected = m_bar->select(page);
    if (self)
        Layout();
    return selected;
}

void TabControl::selectIndex(int index)
{
    GuardedPtr<TabControl> self(this);
    m_bar->selectIndex(index);
    if (self)
        Layout();
}

void TabControl::removePage(const TabPage& page)
{
    wxWeakRef<wxWindow> window(page.window());
    GuardedPtr<TabControl> self(this);
    m_bar->removeTab(page);
    if (!self)
        return;
    pageRemoved.page.emit(page);
    if (!self)
        return;
    pageRemoved.window.emit(page.window());
    if (!self)
        return;
    if (page.isWindow) {
        if (window && m_pages->Detach(window.get()))
            window->Destroy();
    } else if (page.sizer()) {
        m_pages->Remove(page.sizer());
    }
    m_host->Layout();
}

void TabControl::clear()
{
    GuardedPtr<TabControl> self(this);
    m_bar->clear();
    if (self)
        m_pages->Clear(true);
}

void TabControl::setTabInfo(wxWindow* page, const TabInfo& info)
{
    m_bar->setTabInfo(TabPage::ofWindow(page), info);
    tabsChanged.emit();
    Refresh();
}

void TabControl::setFlatStyle(bool flat)
{
    m_bar->setFlatStyle(flat);
    // The flat look keeps a one-pixel frame of the host's colour around the pages.
    m_pagesItem->SetFlag(flat ? wxEXPAND | wxALL : wxEXPAND);
    m_pagesItem->SetBorder(flat ? 1 : 0);
    m_host->Layout();
    Layout();
}

void TabControl::onCloseRequested(TabPage page)
{
    if (closeRequested.page.impl()->nodeCount() != 0) {
        closeRequested.page.emit(page);
        return;
    }
    if (closeRequested.window.impl()->nodeCount() != 0) {
        closeRequested.window.emit(page.window());
        return;
    }
    if (m_bar->tabInfo(page).closable)
        removePage(page);
}

Uuid TabControl::createGroup(const String& name)
{
    const Uuid id = m_bar->createGroup(name);
    groupsChanged.emit();
    return id;
}

bool TabControl::addGroup(const String& name, const Uuid& id)
{
    const bool added = m_bar->addGroup(name, id);
    if (added)
        groupsChanged.emit();
    return added;
}

void TabControl::renameGroup(const Uuid& id, const String& name)
{
    m_bar->renameGroup(id, name);
    groupsChanged.emit();
}

void TabControl::removeGroup(const Uuid& id)
{
    GuardedPtr<TabControl> self(this);
    m_bar->removeGroup(id);
    if (self)
        groupsChanged.emit();
}

const Uuid* TabControl::groupIdOf(const TabPage& page) const
{
    const TabItem* tab = m_bar->findTab(page);
    return tab && tab->group ? &tab->group->id : nullptr;
}

void TabControl::fitToPages()
{
    if (wxSizer* sizer = m_host->GetSizer())
        sizer->SetSizeHints(m_host);
    if (wxSizer* sizer = GetSizer())
        sizer->SetSizeHints(this);
}

} // namespace quor::gui::wx
