#include "dock/WorkspaceArchive.h"

#include "core/archive/Archive.h"
#include "core/archive/ArchiveClassRegistry.h"
#include "core/archive/ArchiveXml.h"
#include "core/diag/Exception.h"
#include "core/diag/Logger.h"
#include "core/props/ISettings.h"
#include "core/xml/Dom.h"
#include "dock/DockClassRegistry.h"
#include "dock/DockHost.h"
#include "dock/DockLayout.h"
#include "dock/DockPanel.h"
#include "dock/MainDocumentPanel.h"
#include "dock/MainDocumentPanelPage.h"
#include "gui/layout/TabControl.h"
#include "gui/wx/App.h"
#include "gui/wx/FreezeScope.h"
#include "gui/wx/MessageBox.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <vector>

using quor::Archive;
using quor::ArchiveContextScope;
using quor::ArchiveElementScope;
using quor::String;
using quor::translate;
using quor::Uuid;
using quor::gui::wx::Icon;

namespace {

bool userSetting(const wchar_t* key, bool fallback)
{
    auto* app = quor::gui::wx::App::instance();
    return app ? app->settings().valueForKey(key, fallback).toBool() : fallback;
}

Uuid parseUuid(const String& text)
{
    return Uuid::fromString(text.ToStdString());
}

// The icon of a tab as its record: the name it was looked up by (kept with the tab), nothing for an icon without
// a name.
void serializeTabIcon(Archive& archive, String& name)
{
    archive.attribute(L"name", name);
}

Icon iconByName(const String& name)
{
    auto* app = quor::gui::wx::App::instance();
    if (name.empty() || !app)
        return Icon();
    return app->iconSource(name);
}

} // namespace

// ---- The tabs' record -------------------------------------------------------------------------------------------

void MainDocumentPanel::writeTabs(Archive& archive)
{
    if (archive.isLoading())
        throw quor::Exception(translate(L"Invalid archive mode (write expected)"));
    ArchiveElementScope tabs(archive);
    tabs.begin(L"tabs");
    for (int i = 0; i < tabCount(); ++i)
        writeTab(archive, tabAt(i));

    ArchiveElementScope groups(archive);
    groups.begin(L"groups");
    String selected = m_tabControl->currentGroupId().toString();
    archive.attribute(L"selected", selected);
    for (int i = 0; i < m_tabControl->groupCount(); ++i) {
        const quor::gui::wx::TabGroup* group = m_tabControl->groupAt(i);
        if (!group)
            continue;
        ArchiveElementScope element(archive);
        element.begin(L"group");
        String name = group->name;
        String id = group->id.toString();
        archive.attribute(L"name", name);
        archive.attribute(L"id", id);
    }
}

void MainDocumentPanel::writeTab(Archive& archive, wxWindow* page)
{
    if (archive.isLoading())
        throw quor::Exception(translate(L"Inavlid archive mode (write expected)"));
    if (!page)
        throw quor::Exception(L"Cannot save invalid tab");
    ArchiveElementScope tab(archive);
    tab.begin(L"tab");
    const quor::gui::wx::TabInfo& info = m_tabControl->tabInfo(page);
    String title = info.title;
    archive.attribute(L"name", title);
    if (const Uuid* group = m_tabControl->groupIdOf(page)) {
        String id = group->toString();
        archive.attribute(L"group_id", id);
    }
    if (page == currentTab()) {
        String current(L"current_tab");
        archive.attribute(L"current_tab", current);
        // The page's picture needs window capture, which is not there yet: no "thumbnail" is written.
    }
    {
        ArchiveElementScope bitmap(archive);
        bitmap.begin(L"bitmap");
        if (auto* name = static_cast<String*>(info.userData.get()); name && !info.icon.isEmpty())
            serializeTabIcon(archive, *name);
    }
    auto* appPanel = dynamic_cast<AppPanel*>(page);
    if (auto* dockPage = dynamic_cast<MainDockPanel*>(page); dockPage && !appPanel) {
        ArchiveContextScope context(archive, dockPage->contentWindow());
        dockPage->prune();
        ArchiveElementScope element(archive);
        element.begin(L"workpage");
        dockPage->serialize(archive);
    } else if (appPanel) {
        ArchiveContextScope context(archive, static_cast<wxWindow*>(m_tabControl));
        ArchiveElementScope element(archive);
        element.begin(L"panel");
        wxWindow* window = page;
        AppPanel::readWindow(archive, window);
    } else {
        throw quor::Exception(translate(L"Unserializable window type"));
    }
}

void MainDocumentPanel::readTabs(Archive& archive)
{
    if (archive.isSaving())
        throw quor::Exception(translate(L"Inavlid archive mode (read expected)"));
    // The layer this reading shows goes again when it ends, also by an exception.
    struct LayerScope {
        MainDocumentPanel* panel = nullptr;
        ~LayerScope()
        {
            if (panel)
                panel->showLoadingLayer(false);
        }
    } layer;
    if (userSetting(L"loading_layer_enabled", true) && !isLoadingLayerShown()) {
        showLoadingLayer(true);
        layer.panel = this;
    }
    std::unique_ptr<quor::gui::wx::FreezeScope> freeze;
    if (!m_tabControl->IsBeingDeleted())
        freeze = std::make_unique<quor::gui::wx::FreezeScope>(m_tabControl);

    ArchiveElementScope tabs(archive);
    const bool inTabs = tabs.begin(L"tabs");
    if (!inTabs)
        tabs.end();
    String selected;
    if (inTabs) {
        ArchiveElementScope groups(archive);
        if (groups.begin(L"groups")) {
            archive.attribute(L"selected", selected);
            quor::ArchiveChildScope group(archive, L"group");
            while (group.next()) {
                String name;
                String id;
                archive.attribute(L"name", name);
                archive.attribute(L"id", id);
                if (!id.empty())
                    m_tabControl->addGroup(name, parseUuid(id));
            }
        }
    }
    {
        quor::ArchiveChildScope tab(archive, L"tab");
        while (tab.next())
            readTab(archive);
    }
    if (!selected.empty())
        selectGroup(parseUuid(selected));
    showCurrentPageOnly();
    notifyChanged();
}

wxWindow* MainDocumentPanel::readTab(Archive& archive)
{
    if (archive.isSaving())
        throw quor::Exception(translate(L"Inavlid archive mode (read expected)"));
    std::unique_ptr<quor::gui::wx::FreezeScope> freeze;
    if (!m_tabControl->IsBeingDeleted())
        freeze = std::make_unique<quor::gui::wx::FreezeScope>(m_tabControl);

    String title;
    String groupId;
    archive.attribute(L"name", title);
    archive.attribute(L"group_id", groupId);
    const bool current = archive.hasAttribute(L"current_tab");
    String iconName;
    {
        ArchiveElementScope bitmap(archive);
        if (bitmap.begin(L"bitmap"))
            serializeTabIcon(archive, iconName);
    }
    const Icon icon = iconByName(iconName);
    const auto failed = [&title] {
        return quor::Exception(translate(L"Failed to create tab \"%1\"").arg(title).str());
    };

    wxWindow* made = nullptr;
    if (archive.hasElement(L"workpage")) {
        ArchiveElementScope element(archive);
        element.begin(L"workpage");
        MainDockPanel* page = createTab(title, icon, current, false);
        if (!page)
            throw failed();
        made = page;
        ArchiveContextScope context(archive, page->contentWindow());
        auto* deferred = dynamic_cast<DocumentTabPage*>(page);
        if (!current && deferred && userSetting(L"lazy_tab_loading", true)) {
            deferred->readDeferred(archive);
        } else {
            page->serialize(archive);
            if (deferred) {
                deferred->finishLoading();
            } else {
                page->prune();
                page->layout();
            }
            if (current)
                page->SetFocus();
        }
    } else if (archive.hasElement(L"panel")) {
        ArchiveElementScope element(archive);
        element.begin(L"panel");
        ArchiveContextScope context(archive, static_cast<wxWindow*>(m_tabControl));
        wxWindow* window = nullptr;
        AppPanel::readWindow(archive, window);
        auto* panel = dynamic_cast<AppPanel*>(window);
        if (!panel) {
            if (window)
                window->Destroy();
            throw failed();
        }
        addPanelTab(panel, title, icon, current);
        made = panel;
        if (current)
            panel->SetFocus();
    }
    if (!made)
        return nullptr;
    if (!iconName.empty())
        rememberIconName(made, iconName);
    if (!groupId.empty()) {
        m_tabControl->moveTabToGroup(made, parseUuid(groupId));
        if (current)
            m_tabControl->setSelection(made);
    }
    return made;
}

// ---- The workspace file ----------------------------------------------------------------------------------------

namespace workspace {

namespace {

using quor::DomElement;
using quor::DomNode;

// The layout attributes of the axis records ("horz", "vert") and of splitters, with their ranges; -1 is the unset
// limit the layout writes.
struct NumberRule {
    const wchar_t* name;
    double low;
    double high;
};

constexpr NumberRule kAxisRules[] = {
    {L"position", -kMaxDockExtent, kMaxDockExtent},
    {L"size", 0, kMaxDockExtent},
    {L"min", -1, kMaxDockExtent},
    {L"max", -1, kMaxDockExtent},
    {L"autohide", -1, kMaxDockExtent},
    {L"best", -1, kMaxDockExtent},
    {L"frac1", 0.0, 1.0},
    {L"frac2", 0.0, 1.0},
};
constexpr NumberRule kComponentRules[] = {
    {L"proportion", 0.0, 1.0},
    {L"size1", 0, kMaxDockExtent},
    {L"size2", 0, kMaxDockExtent},
};

// The whole text is one finite number.
bool readNumber(const String& text, double& value)
{
    const std::wstring wide = text.ToStdWstring();
    if (wide.empty())
        return false;
    wchar_t* end = nullptr;
    value = std::wcstod(wide.c_str(), &end);
    return end && *end == L'\0' && std::isfinite(value);
}

template <size_t N> bool checkNumbers(const DomElement& element, const NumberRule (&rules)[N], String& problem)
{
    for (const NumberRule& rule : rules) {
        bool found = false;
        const String& text = element.attribute(rule.name, &found);
        if (!found)
            continue;
        double value = 0.0;
        if (!readNumber(text, value) || value < rule.low || value > rule.high) {
            problem = translate(L"the value %1 = \"%2\" of \"%3\" is out of range")
                          .arg(rule.name)
                          .arg(text)
                          .arg(element.name())
                          .str();
            return false;
        }
    }
    return true;
}

bool checkUuid(const DomElement& element, const wchar_t* name, String& problem)
{
    bool found = false;
    const String& text = element.attribute(name, &found);
    Uuid ignored;
    if (!found || text.empty() || Uuid::tryFromString(text.ToStdString(), ignored))
        return true;
    problem = translate(L"\"%1\" is not a group identifier").arg(text).str();
    return false;
}

bool checkClass(const DomElement& element, String& problem)
{
    const String& name = element.name();
    const bool component = name == L"component";
    if (!component && name != L"window")
        return true;
    bool found = false;
    const String& className = element.attribute(L"class", &found);
    if (!found || className.empty()) {
        problem = translate(L"an element \"%1\" names no class").arg(name).str();
        return false;
    }
    const bool known = component ? DockClassRegistry<DockComponent>::instance().contains(className)
                                 : quor::ArchiveClassRegistry::instance().findFactory(className) != nullptr;
    if (!known) {
        problem = translate(L"the class \"%1\" is unknown").arg(className).str();
        return false;
    }
    return true;
}

bool checkElement(const DomElement& element, String& problem)
{
    const String& name = element.name();
    if (!checkClass(element, problem))
        return false;
    if (name == L"horz" || name == L"vert")
        return checkNumbers(element, kAxisRules, problem);
    if (name == L"component" && !checkNumbers(element, kComponentRules, problem))
        return false;
    if (name == L"tab")
        return checkUuid(element, L"group_id", problem);
    if (name == L"groups")
        return checkUuid(element, L"selected", problem);
    if (name == L"group")
        return checkUuid(element, L"id", problem);
    return true;
}

void fail(const String& path, const String& problem, MainDocumentPanel& panel, String* error)
{
    const String text = translate(L"The workspace in \"%1\" could not be read: %2").arg(path).arg(problem).str();
    if (error)
        *error = text;
    panel.clearTabs();
    panel.ensureTab();
    DockHost::instance().setModified(false);
    quor::gui::wx::msgbox::AppErrorBox(text, &panel);
}

} // namespace

bool check(quor::ArchiveXml& archive, String& problem)
{
    const quor::RCPtr<quor::Dom>& document = archive.document();
    const quor::DomRoot* root = document ? document->documentRoot() : nullptr;
    const DomElement* project = root ? root->findChildElement(L"project") : nullptr;
    if (!project) {
        problem = translate(L"the file holds no element \"project\"");
        return false;
    }
    // Depth first without recursion: a deeply nested file cannot exhaust the stack.
    std::vector<const DomNode*> pending{project};
    while (!pending.empty()) {
        const DomNode* node = pending.back();
        pending.pop_back();
        const DomElement* element = node->asElement();
        if (!element)
            continue;
        if (!checkElement(*element, problem))
            return false;
        for (const DomNode* child : element->children())
            pending.push_back(child);
    }
    return true;
}

void save(const String& path, MainDocumentPanel& panel, MainDockPanel* dockingLayout)
{
    quor::ArchiveXml archive(path, Archive::Saving);
    ArchiveElementScope project(archive);
    project.begin(L"project");
    if (dockingLayout) {
        ArchiveElementScope workspace(archive);
        workspace.begin(L"workspace");
        ArchiveElementScope layout(archive);
        layout.begin(L"layout");
        dockingLayout->serialize(archive);
    }
    ArchiveElementScope layout(archive);
    layout.begin(L"layout");
    panel.writeTabs(archive);
}

bool load(const String& path, MainDocumentPanel& panel, MainDockPanel* dockingLayout, String* error)
{
    std::unique_ptr<quor::ArchiveXml> archive;
    try {
        archive = std::make_unique<quor::ArchiveXml>(path, Archive::Loading);
    } catch (const quor::Exception& failure) {
        fail(path, failure.message(), panel, error);
        return false;
    }
    String problem;
    if (!check(*archive, problem)) {
        fail(path, problem, panel, error);
        return false;
    }
    // Records kept unread copy the archive's listeners and may warn long after this call: the list outlives it.
    auto warnings = std::make_shared<std::vector<String>>();
    archive->warningSignal().connect([warnings](String& warning) { warnings->push_back(warning); });
    try {
        ArchiveElementScope project(*archive);
        project.begin(L"project");
        if (dockingLayout) {
            ArchiveElementScope workspace(*archive);
            ArchiveElementScope layout(*archive);
            if (workspace.begin(L"workspace") && layout.begin(L"layout"))
                dockingLayout->serialize(*archive);
        }
        ArchiveElementScope layout(*archive);
        if (layout.begin(L"layout")) {
            panel.clearTabs();
            panel.readTabs(*archive);
        }
    } catch (const std::exception& failure) {
        const auto* own = dynamic_cast<const quor::Exception*>(&failure);
        fail(path, own ? own->message() : String(wxString::FromUTF8(failure.what())), panel, error);
        return false;
    }
    if (!warnings->empty()) {
        fail(path, warnings->front(), panel, error);
        return false;
    }
    panel.ensureTab();
    DockHost::instance().setModified(false);
    return true;
}

} // namespace workspace
