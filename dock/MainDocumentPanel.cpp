#include "dock/MainDocumentPanel.h"

#include "core/archive/Archive.h"
#include "core/diag/Logger.h"
#include "dock/DockDocument.h"
#include "dock/DockHost.h"
#include "dock/DockPanel.h"
#include "dock/MainDockPanelPlaced.h"
#include "dock/MainDocumentPanelPage.h"
#include "gui/layout/PageContainerSizer.h"
#include "gui/layout/TabControl.h"
#include "gui/wx/App.h"
#include "gui/wx/MessageBox.h"

#include <wx/sizer.h>

using quor::String;
using quor::translate;
using quor::Uuid;
using quor::gui::wx::Icon;
using quor::gui::wx::TabControl;
using quor::gui::wx::TabInfo;

namespace {

MainDocumentPanel*& panelInstance()
{
    static MainDocumentPanel* s_panel = nullptr;
    return s_panel;
}

MainDocumentPanel::PageFactory& pageFactory()
{
    static MainDocumentPanel::PageFactory s_factory;
    return s_factory;
}

// The drawing style the document area gives its tabs: the flat look.
constexpr int kDocumentTabStyle = 1;

void notAvailable(const wchar_t* feature)
{
    quor::gui::wx::msgbox::AppMessageBox(translate(String(feature) + L" is not available yet."),
                                         wxOK | wxICON_INFORMATION);
}

// The question before a tab is closed, Cancel being the default; whether the user chose OK.
bool askToClose(const wchar_t* question)
{
    return quor::gui::wx::msgbox::AppMessageBox(translate(question),
                                                wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_QUESTION) == wxID_OK;
}

} // namespace

MainDocumentPanel::MainDocumentPanel(wxWindow* parent, MainDockPanel* dockingLayout)
    : AppPanel(parent, String(L"MainDocumentPanel"))
{
    panelInstance() = this;
    setBackgroundSmartColour(quor::gui::wx::SmartColour(wxSYS_COLOUR_WINDOW));

    m_tabControl = new TabControl(this, 1);
    m_tabControl->setFlatStyle(kDocumentTabStyle == 1);
    m_tabControl->setTransformer(this);
    m_tabControl->tabBar()->Refresh();

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_tabControl, 1, wxEXPAND, 0);
    SetSizer(sizer);
    SetMinSize(wxSize(100, 100));

    if (dockingLayout) {
        auto* document = new DockDocument(this);
        document->setFramed(false);
        m_document = document;
        dockingLayout->add(DockComponentRef(document), DockPosition::Right);
    }

    SetBackgroundStyle(wxBG_STYLE_PAINT);

    m_tabControl->pageRemoved.window.connect(this, [this](wxWindow*) { ensureTab(); });
    m_tabControl->closeRequested.window.connect(this, [this](wxWindow* page) { closeTab(page); });
    m_tabControl->groupsChanged.connect(this, [this] { notifyChanged(); });
    m_tabControl->tabsChanged.connect(this, [this] { notifyChanged(); });
    m_tabControl->newTabRequested.connect(this, [] { notAvailable(L"Adding a tab"); });
    m_tabControl->newGroupRequested.connect(this, [] { notAvailable(L"Adding a tab group"); });
    m_tabControl->manageGroupsRequested.connect(this, [] { notAvailable(L"The windows list"); });
    m_tabControl->pageSelected.window.connect(this, [this](wxWindow* page) { loadPage(page); });

    m_tabControl->showNewTabButton();
    m_tabControl->setCloseButtonShown(true);
    m_tabControl->setNewGroupItemShown(true);
    m_tabControl->setManageItemShown(true);
    m_tabControl->tabBar()->layoutButtons();
}

MainDocumentPanel::~MainDocumentPanel()
{
    if (panelInstance() == this)
        panelInstance() = nullptr;
    // The bar asks the transformer while its tabs go: it must not reach a half-destroyed panel.
    m_tabControl->setTransformer(nullptr);
}

MainDocumentPanel* MainDocumentPanel::instance()
{
    return panelInstance();
}

MainDocumentPanel* MainDocumentPanel::createFromArchive(wxWindow* parent)
{
    MainDocumentPanel* panel = panelInstance();
    if (panel && parent && panel->GetParent() != parent) {
        if (wxSizer* holder = panel->GetContainingSizer())
            holder->Detach(panel);
        panel->Reparent(parent);
    }
    return panel;
}

void MainDocumentPanel::setPageFactory(PageFactory factory)
{
    pageFactory() = std::move(factory);
}

DockDocument* MainDocumentPanel::dockDocument() const
{
    return static_cast<DockDocument*>(m_document.get());
}

// ---- Tabs ----

MainDockPanel* MainDocumentPanel::createTab(const String& title, const Icon& icon, bool select, bool insertBefore)
{
    const PageFactory& factory = pageFactory();
    MainDockPanel* page = factory ? factory(m_tabControl) : nullptr;
    if (!page)
        return nullptr;
    page->layoutChanged.connect(this, [] { DockHost::instance().setModified(true); });
    insertTab(page, title, icon, select, insertBefore);
    return page;
}

void MainDocumentPanel::insertTab(wxWindow* page, const String& title, const Icon& icon, bool select, bool insertBefore)
{
    if (!page)
        return;
    const int position = currentTabIndex();
    page->SetToolTip(title);
    TabInfo info(title);
    info.icon = icon;
    const bool before = insertBefore && position >= 0;
    m_tabControl->insertPage(page, info, before ? position : -1);
    if (select)
        m_tabControl->setSelection(page);
    notifyChanged();
}

void MainDocumentPanel::addPanelTab(AppPanel* panel, const String& title, const Icon& icon, bool select)
{
    if (!panel)
        return;
    for (int i = 0; i < tabCount(); ++i) {
        if (tabAt(i) == panel) {
            if (select)
                selectTab(panel);
            return;
        }
    }
    if (panel->GetParent() != m_tabControl) {
        if (wxSizer* holder = panel->GetContainingSizer())
            holder->Detach(panel);
        panel->Reparent(m_tabControl);
    }
    insertTab(panel, title, icon, select, false);
}

MainDockPanel* MainDocumentPanel::createDefaultTab()
{
    auto* app = quor::gui::wx::App::instance();
    MainDockPanel* page = createTab(translate(L"Untitled"), app ? app->iconSource(L"windows") : Icon(), false, false);
    if (page)
        rememberIconName(page, L"windows");
    return page;
}

void MainDocumentPanel::ensureTab()
{
    if (m_tabControl->pageCount() == 0 && !createDefaultTab()) {
        if (auto* logger = quor::logging::globalLogger())
            logger->log(quor::logging::Level::Error, "Document area: no page can be made for a default tab");
    }
}

void MainDocumentPanel::clearTabs()
{
    const bool shown = m_tabControl->IsShown();
    if (shown)
        m_tabControl->Hide();
    m_tabControl->clear();
    if (shown) {
        m_tabControl->Show();
        m_tabControl->Update();
    }
}

void MainDocumentPanel::removeTab(wxWindow* page)
{
    quor::GuardedPtr<MainDocumentPanel> self(this);
    m_tabControl->removePage(page);
    if (self)
        notifyChanged();
}

void MainDocumentPanel::closeTab(wxWindow* page)
{
    if (!page)
        return;
    if (page == currentTab()) {
        closeCurrentTab();
        return;
    }
    if (askToClose(L"Are you sure you want to close the tab?"))
        removeTab(page);
}

void MainDocumentPanel::closeCurrentTab()
{
    wxWindow* page = currentTab();
    if (page && askToClose(L"Are you sure you want to close the current tab?"))
        removeTab(page);
}

bool MainDocumentPanel::selectTab(wxWindow* page)
{
    return page && m_tabControl->setSelection(page);
}

void MainDocumentPanel::selectTabAt(int position)
{
    m_tabControl->selectIndex(position);
}

wxWindow* MainDocumentPanel::tabAt(int index) const
{
    if (index < 0 || index >= tabCount())
        return nullptr;
    return m_tabControl->pageAt(size_t(index));
}

int MainDocumentPanel::tabCount() const
{
    return int(m_tabControl->pageCount());
}

wxWindow* MainDocumentPanel::currentTab() const
{
    return m_tabControl->currentWindow();
}

int MainDocumentPanel::currentTabIndex() const
{
    return m_tabControl->currentIndex();
}

String MainDocumentPanel::tabTitle(wxWindow* page) const
{
    return m_tabControl->tabInfo(page).title;
}

Icon MainDocumentPanel::tabIcon(wxWindow* page) const
{
    return m_tabControl->tabInfo(page).icon;
}

void MainDocumentPanel::tabWindowTitles(wxWindow* page, std::vector<String>& titles) const
{
    titles.clear();
    auto* deferred = dynamic_cast<DocumentTabPage*>(page);
    if (deferred && deferred->isDeferred()) {
        deferred->windowTitles(titles);
        return;
    }
    auto* panel = dynamic_cast<DockPanel*>(page);
    if (!panel)
        return;
    std::vector<DockComponent*> components;
    panel->collectDescendants(components);
    for (DockComponent* component : components) {
        const String title = component->title();
        if (!title.empty())
            titles.push_back(title);
    }
}

void MainDocumentPanel::showCurrentPageOnly()
{
    wxWindow* current = currentTab();
    for (int i = 0; i < tabCount(); ++i) {
        wxWindow* page = tabAt(i);
        if (page && page != current)
            page->Hide();
    }
    if (current) {
        current->Show();
        loadPage(current);
    }
}

bool MainDocumentPanel::isWorkspaceEmpty() const
{
    const int count = tabCount();
    if (count == 0)
        return true;
    if (count > 1)
        return false;
    auto* page = dynamic_cast<DockPanel*>(currentTab());
    if (!page)
        return false;
    if (auto* deferred = dynamic_cast<DocumentTabPage*>(page); deferred && deferred->isDeferred())
        return false;
    std::vector<DockComponent*> children;
    if (DockComponent* root = page->root())
        root->collectChildren(children);
    return !page->root() || (children.empty() && page->root()->isEmpty());
}

void MainDocumentPanel::loadPage(wxWindow* page)
{
    auto* deferred = dynamic_cast<DocumentTabPage*>(page);
    if (!deferred || !deferred->isDeferred())
        return;
    String error;
    if (deferred->loadDeferred(error))
        return;
    const String text = translate(L"The tab \"%1\" could not be read: %2").arg(tabTitle(page)).arg(error).str();
    quor::gui::wx::msgbox::AppErrorBox(text, this);
}

void MainDocumentPanel::rememberIconName(wxWindow* page, const String& name)
{
    if (!page || m_tabControl->tabBar()->findTab(quor::gui::wx::TabPage::ofWindow(page)) == nullptr)
        return;
    TabInfo info = m_tabControl->tabInfo(page);
    info.userData = std::make_shared<String>(name);
    // The bar's own setter: the icon's name is no change the project has to save.
    m_tabControl->tabBar()->setTabInfo(quor::gui::wx::TabPage::ofWindow(page), info);
}

void MainDocumentPanel::showLoadingLayer(bool show)
{
    m_loadingLayer.show(this, m_tabControl, show);
}

// ---- Groups ----

int MainDocumentPanel::addedGroupCount() const
{
    return m_tabControl->groupCount() - 1;
}

int MainDocumentPanel::currentGroupNumber() const
{
    return m_tabControl->currentGroupIndex();
}

bool MainDocumentPanel::moveTabToGroup(wxWindow* page, const Uuid& group)
{
    if (!page)
        return false;
    m_tabControl->moveTabToGroup(page, group);
    m_tabControl->selectGroup(m_tabControl->groupIdOf(page) ? *m_tabControl->groupIdOf(page) : group);
    return m_tabControl->setSelection(page);
}

void MainDocumentPanel::selectGroup(const Uuid& group)
{
    m_tabControl->selectGroup(group);
}

void MainDocumentPanel::selectGroupAt(int number)
{
    if (number < 0 || number > addedGroupCount())
        return;
    m_tabControl->selectGroupAt(number);
}

void MainDocumentPanel::nextTabGroup()
{
    const int current = currentGroupNumber();
    m_tabControl->selectGroupAt(current + 1 <= addedGroupCount() ? current + 1 : 0);
}

void MainDocumentPanel::prevTabGroup()
{
    const int current = currentGroupNumber();
    if (current < 0) {
        m_tabControl->selectGroupAt(0);
        return;
    }
    m_tabControl->selectGroupAt(current - 1 < 0 ? addedGroupCount() : current - 1);
}

void MainDocumentPanel::removeGroup(const Uuid& group)
{
    quor::gui::wx::TabGroup* found = m_tabControl->findGroup(group);
    if (!found)
        return;
    // The bar lets the group's tabs go without their pages: the pages are destroyed here, or they would stay on
    // the page host for the life of the panel.
    std::vector<wxWindow*> pages;
    for (const quor::gui::wx::TabItem* tab : found->tabs) {
        if (wxWindow* page = tab->info.page.window())
            pages.push_back(page);
    }
    quor::GuardedPtr<MainDocumentPanel> self(this);
    m_tabControl->removeGroup(group);
    if (!self)
        return;
    for (wxWindow* page : pages) {
        if (m_tabControl->indexOf(page) >= 0 || m_tabControl->groupIdOf(page))
            continue;
        m_tabControl->pageContainer()->Detach(page);
        page->Destroy();
    }
    m_tabControl->pageHost()->Layout();
    ensureTab();
    notifyChanged();
}

// ---- Others ----

void MainDocumentPanel::notifyChanged()
{
    changed.emit();
    DockHost::instance().setModified(true);
    layoutLater();
}

void MainDocumentPanel::serialize(quor::Archive& archive)
{
    serializeBase(archive);
}

void MainDocumentPanel::paste()
{
    if (auto* page = dynamic_cast<MainDockPanelPlaced*>(currentTab()))
        page->paste();
}

void MainDocumentPanel::toggleStretchLayout()
{
    auto* page = dynamic_cast<MainDockPanelPlaced*>(currentTab());
    if (!page)
        return;
    page->setStretchMode(!page->isStretchMode());
    DockHost::instance().setModified(true);
}

void MainDocumentPanel::clearWorkPageSelection()
{
    if (auto* page = dynamic_cast<MainDockPanelPlaced*>(currentTab()))
        page->clearSelection();
}

void MainDocumentPanel::configureUserViews()
{
    notAvailable(L"Configuring user views");
}

void MainDocumentPanel::transformLabel(wxWindow* page, String& text)
{
    const int position = m_tabControl ? m_tabControl->indexOf(page) : -1;
    if (position < 0 || position > 9)
        return;
    const wchar_t digit = position == 9 ? L'0' : wchar_t(L'1' + position);
    text = String(wxString(digit) + L": " + text);
}

void MainDocumentPanel::transformToolTip(wxWindow* page, String& text)
{
    if (!page || !m_tabControl)
        return;
    const wxString own = page->GetToolTipText();
    text = own.empty() ? tabTitle(page) : String(own);
    const int position = m_tabControl->indexOf(page);
    if (position < 0 || position > 9)
        return;
    text += String(L" (Ctrl-%0)").arg(position == 9 ? 0 : position + 1).str();
}
