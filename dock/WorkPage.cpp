#include "dock/WorkPage.h"

#include "core/archive/Archive.h"
#include "core/archive/ArchiveXml.h"
#include "core/diag/Exception.h"
#include "core/objects/ScopeGuard.h"
#include "core/objects/SettingsChangedEvent.h"
#include "dock/AddView.h"
#include "dock/AppPanel.h"
#include "dock/DockHost.h"
#include "dock/DockedWindow.h"
#include "dock/LoadingLayer.h"
#include "dock/MainDocumentPanel.h"
#include "gui/wx/App.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/FreezeScope.h"
#include "gui/wx/MenuPopup.h"
#include "gui/wx/MessageBox.h"
#include "units/colour/ColourGroup.h"
#include "units/colour/SmartColour.h"

#include <algorithm>
#include <exception>
#include <memory>

#include <wx/dcclient.h>
#include <wx/utils.h>

namespace {

// System colour 12 "AppWorkspace": the page background where the theme publishes no workspace colour.
constexpr int kWorkspaceSystemColour = 12;
// The hint's colour: how far the contrasting colour moves back towards the background.
constexpr double kHintTowardsBackground = 0.7;
// Space between the info icon and the hint text at 96 DPI.
constexpr int kHintIconGap = 10;

// The workspace colour of the current theme, followed through the Preferences group.
wxColour workspaceColour()
{
    quor::gui::wx::SmartColour colour(kWorkspaceSystemColour);
    quor::gui::wx::ColourGroupPreferences& group = quor::gui::wx::ColourGroupPreferences::instance();
    if (quor::gui::wx::IColourSource* member = group.at(group.indexOfName(quor::String(L"ViewWorkspace"))))
        colour.setSourceAsDefault(member);
    return colour.toWxColour();
}

unsigned char interpolateChannel(unsigned char from, unsigned char to, double fraction)
{
    return static_cast<unsigned char>(from + (int(to) - int(from)) * fraction);
}

// A reading archive standing inside a copy of the kept record. The record itself stays where it stands, so that a
// failed read still writes it back unchanged; and a copy of the record would share the listeners of the archive the
// record came from, which may be gone by now: the fresh archive reports its warnings to this page alone.
std::unique_ptr<quor::ArchiveXml> readingCopy(quor::ArchiveMemento& record)
{
    quor::String text;
    {
        quor::ArchiveXml writing(quor::Archive::Saving);
        quor::ArchiveElementScope element(writing);
        element.begin(L"workpage");
        record.copyContentTo(writing);
        element.end();
        writing.toString(text);
    }
    auto reading = std::make_unique<quor::ArchiveXml>(quor::Archive::Loading);
    reading->fromString(text);
    if (!reading->beginElement(L"workpage"))
        throw quor::Exception(quor::translate(L"The record of the page cannot be read."));
    return reading;
}

// A frozen page stays frozen for the scope, unless the page is already on its way out.
quor::gui::wx::FreezeScope freezeUnlessDying(wxWindow* page)
{
    return quor::gui::wx::FreezeScope(page && !page->IsBeingDeleted() ? page : nullptr);
}

} // namespace

WorkPage::WorkPage(wxWindow* parent) : MainDockPanelPlaced(parent)
{
    applyBackgroundColour();
    Bind(quor::gui::wx::EVT_SETTINGS_CHANGED, &WorkPage::onSettingsChanged, this);
    Bind(wxEVT_NAVIGATION_KEY, &WorkPage::onNavigationKey, this);
    if (wxWindow* canvas = hostWindow())
        canvas->Bind(wxEVT_PAINT, &WorkPage::onCanvasPaint, this);
    if (quor::gui::wx::App* app = quor::gui::wx::App::instance())
        m_infoIcon = app->iconSource(L"info.48x48");
}

WorkPage::~WorkPage() = default;

void WorkPage::applyBackgroundColour()
{
    const wxColour colour = workspaceColour();
    SetBackgroundColour(colour);
    if (wxWindow* canvas = hostWindow()) {
        canvas->SetBackgroundColour(colour);
        canvas->Refresh();
    }
}

void WorkPage::onSettingsChanged(quor::gui::wx::SettingsChangedEvent& event)
{
    event.Skip();
    applyBackgroundColour();
}

void WorkPage::onNavigationKey(wxNavigationKeyEvent& event)
{
    // Ctrl+Tab changes views through the main window; inside the page only plain Tab moves the focus.
    if (!event.IsWindowChange())
        event.Skip();
}

// ---- placement and the clipboard ----

void WorkPage::placeWindow(DockComponent* window)
{
    if (!window)
        return;
    wxBusyCursor busy;
    placeInFreeArea(window);
}

void WorkPage::placeNewWindow(DockComponent* component, const wxPoint&)
{
    placeWindow(component);
}

void WorkPage::copySelection()
{
    copySelectionToClipboard();
}

void WorkPage::paste()
{
    pasteFromClipboard();
}

bool WorkPage::canPaste()
{
    return clipboardHoldsComponents();
}

void WorkPage::appendSelectionMenuItems(quor::gui::wx::MenuPopup& menu)
{
    using quor::translate;
    quor::gui::wx::App* app = quor::gui::wx::App::instance();
    const auto icon = [app](const wchar_t* name) { return app ? app->iconSource(name) : quor::gui::wx::Icon(); };
    menu.append(translate(L"&Copy"), translate(L"Copies the selected windows to the clipboard."), icon(L"copy"),
                [this] { copySelection(); });
    menu.append(translate(L"&Clear Selection"), translate(L"Clears the window selection."), quor::gui::wx::Icon(),
                [this] { clearSelection(); });
    menu.appendSeparator();
    menu.append(translate(L"&Close Selected Windows"), translate(L"Closes all the selected windows."), icon(L"delete"),
                [this] { closeSelectedWindows(); });
}

void WorkPage::showContextMenu()
{
    quor::gui::wx::MenuPopup menu;
    appendSelectionMenuItems(menu);
    PopupMenu(&menu);
}

// ---- showing, the record and deferred loading ----

bool WorkPage::Show(bool show)
{
    const bool changed = MainDockPanelPlaced::Show(show);
    if (changed && show)
        loadDeferred();
    return changed;
}

void WorkPage::serialize(quor::Archive& archive)
{
    if (archive.isSaving() && m_deferredRecord) {
        // An unopened tab is written exactly as it was read.
        m_deferredRecord->copyContentTo(archive);
        return;
    }
    MainDockPanelPlaced::serialize(archive);
}

void WorkPage::layout()
{
    MainDockPanelPlaced::layout();
    const bool empty = holdsNoWindow();
    if (empty != m_hintShown) {
        m_hintShown = empty;
        if (wxWindow* canvas = hostWindow())
            canvas->Refresh();
    }
}

void WorkPage::readDeferred(quor::Archive& archive)
{
    if (quor::RCPtr<quor::ArchiveMemento> record = archive.createMemento()) {
        m_deferredRecord = record;
        m_titlesRead = false;
        m_windowTitleCache.clear();
        m_loadError.clear();
        return;
    }
    wxBusyCursor busy;
    serialize(archive);
}

void WorkPage::finishLoading()
{
    prune();
    layout();
}

void WorkPage::loadDeferred()
{
    quor::String error;
    loadDeferred(error);
}

bool WorkPage::loadDeferred(quor::String& error)
{
    if (!m_deferredRecord)
        return true;
    if (!m_loadError.empty()) {
        // Reading again would add the windows read before the failure a second time.
        error = m_loadError;
        return false;
    }
    DockHost& host = DockHost::instance();
    host.suppressModified(true);
    const auto endSuppression = quor::onScopeExit([&host] { host.suppressModified(false); });
    wxBusyCursor busy;
    std::vector<quor::String> warnings;
    try {
        std::unique_ptr<quor::ArchiveXml> reading = readingCopy(*m_deferredRecord);
        reading->warningSignal().connect([&warnings](quor::String& text) { warnings.push_back(text); });
        const quor::ArchiveContextScope canvas(*reading, contentWindow());
        MainDockPanelPlaced::serialize(*reading);
    } catch (const quor::Exception& e) {
        warnings.push_back(e.message());
    } catch (const std::exception& e) {
        warnings.push_back(quor::String(wxString::FromUTF8(e.what())));
    }
    finishLoading();
    if (!warnings.empty()) {
        error = warnings.front();
        m_loadError = error;
        return false;
    }
    m_deferredRecord.reset();
    m_windowTitleCache.clear();
    m_titlesRead = false;
    return true;
}

void WorkPage::windowTitles(std::vector<quor::String>& titles)
{
    if (!m_deferredRecord) {
        titles.clear();
        return;
    }
    if (!m_titlesRead) {
        m_titlesRead = true;
        if (quor::RCPtr<quor::ArchiveMemento> copy = m_deferredRecord->clone()) {
            try {
                readWindowTitles(*copy);
            } catch (const std::exception&) {
                // The titles read before the failure stay listed.
            }
        }
    }
    if (&titles != &m_windowTitleCache)
        titles = m_windowTitleCache;
}

void WorkPage::readWindowTitles(quor::Archive& archive)
{
    m_windowTitleCache.clear();
    const auto append = [this, &archive] {
        quor::String title;
        archive.attribute(L"title", title);
        if (!title.empty())
            m_windowTitleCache.push_back(title);
    };
    quor::ArchiveElementScope components(archive);
    if (!components.begin(L"components"))
        return;
    quor::ArchiveChildScope component(archive, L"component");
    while (component.next()) {
        quor::String className;
        archive.attribute(L"class", className);
        if (className != L"DockedWindow")
            continue;
        quor::ArchiveElementScope windows(archive);
        if (windows.begin(L"windows")) {
            quor::ArchiveChildScope info(archive, L"info");
            while (info.next())
                append();
        } else {
            windows.end();
            quor::ArchiveElementScope info(archive);
            if (info.begin(L"info"))
                append();
        }
    }
}

// ---- the empty-page hint ----

bool WorkPage::projectHasLogFiles() const
{
    // No project holds log files until projects exist.
    return false;
}

quor::String WorkPage::hintText(bool projectHasLogFiles)
{
    return projectHasLogFiles ? quor::translate(L"Add views to the tab by\nright-clicking or by using\nthe Add menu.")
                              : quor::translate(L"No log data is loaded\nfor analysis.");
}

wxColour WorkPage::hintColour(const wxColour& background)
{
    const double luminance = 0.299 * background.Red() + 0.587 * background.Green() + 0.114 * background.Blue();
    const unsigned char contrast = luminance > 127 ? 0 : 255;
    return wxColour(interpolateChannel(contrast, background.Red(), kHintTowardsBackground),
                    interpolateChannel(contrast, background.Green(), kHintTowardsBackground),
                    interpolateChannel(contrast, background.Blue(), kHintTowardsBackground),
                    interpolateChannel(255, background.Alpha(), kHintTowardsBackground));
}

void WorkPage::onCanvasPaint(wxPaintEvent&)
{
    wxWindow* canvas = hostWindow();
    wxPaintDC dc(canvas);
    drawCanvas(dc, canvas->GetClientSize());
}

bool WorkPage::holdsNoWindow() const
{
    return std::none_of(windows().begin(), windows().end(),
                        [](const DockComponentRef& window) { return bool(window); });
}

void WorkPage::drawCanvas(wxDC& dc, const wxSize& clientSize)
{
    const wxColour background = GetBackgroundColour();
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    if (!holdsNoWindow())
        return;

    const quor::String text = hintText(projectHasLogFiles());
    dc.SetFont(LoadingLayer::textFont());
    dc.SetTextForeground(hintColour(background));
    const wxSize textSize = dc.GetMultiLineTextExtent(text);
    const wxBitmap icon = m_infoIcon.isEmpty() ? wxBitmap() : m_infoIcon.bitmap(this);
    const wxSize iconSize = icon.IsOk() ? icon.GetLogicalSize() : wxSize(0, 0);
    const int gap = quor::gui::wx::ScaleForDpi(this, kHintIconGap);
    const int blockWidth = iconSize.x + gap + textSize.x;
    const int blockHeight = std::max(iconSize.y, textSize.y);
    const int left = (clientSize.x - blockWidth) / 2;
    const int top = (clientSize.y - blockHeight) / 2;
    if (icon.IsOk())
        dc.DrawBitmap(icon, left, top + (blockHeight - iconSize.y) / 2, true);
    dc.DrawText(text, left + iconSize.x + gap - 1, top);
}

// ---- add-view entry points ----

WorkPage* WorkPage::currentOrWarn()
{
    MainDocumentPanel* documents = MainDocumentPanel::instance();
    if (auto* page = dynamic_cast<WorkPage*>(documents ? documents->currentTab() : nullptr))
        return page;
    quor::gui::wx::msgbox::AppErrorBox(quor::translate(L"No tabs have been created"));
    return nullptr;
}

DockedWindow* WorkPage::createViewWindow(const AddViewKind& kind, AppProject* project, WorkPage* page,
                                         const quor::String& channel, AppPanel** view)
{
    const auto freeze = freezeUnlessDying(page);
    AppPanel* created = kind.create ? kind.create(page) : nullptr;
    if (view)
        *view = created;
    if (!created)
        return nullptr;
    created->setProject(project);
    if (kind.prepare)
        kind.prepare(*created, channel);
    const bool titledByChannel = kind.takesChannel && !channel.empty();
    quor::gui::wx::Icon icon;
    if (quor::gui::wx::App* app = quor::gui::wx::App::instance())
        icon = app->iconSource(kind.icon);
    return new DockedWindow(created, titledByChannel ? channel : quor::translate(kind.title), icon, 0);
}

DockedWindow* WorkPage::dockNewWindow(WorkPage* page, DockedWindow* window)
{
    if (!window)
        return nullptr;
    // Held while it is docked; the page keeps its own reference when it takes the window.
    const DockComponentRef held(window);
    if (!page || !page->drop(*window, DockPosition::Right))
        return nullptr;
    return window;
}

AppPanel* WorkPage::addView(const AddViewKind& kind, AppProject* project, const quor::String& channel)
{
    WorkPage* page = currentOrWarn();
    if (!page)
        return nullptr;
    AppPanel* view = nullptr;
    DockedWindow* window = createViewWindow(kind, project, page, channel, &view);
    if (!window)
        return nullptr;
    if (!dockNewWindow(page, window))
        return nullptr;
    page->placeWindow(window);
    if (!view)
        return nullptr;
    if (kind.takesChannel && kind.assignDefaultChannel)
        kind.assignDefaultChannel(*view);
    if (kind.configure)
        view->configure();
    return view;
}

// The views read find their project through the docking host; nothing is pushed for it until projects exist.
DockedWindow* WorkPage::addUserView(AppProject*, WorkPage* page, const quor::String& xml)
{
    if (!page)
        return nullptr;
    const auto freeze = freezeUnlessDying(page);
    quor::ArchiveXml archive(quor::Archive::Loading);
    archive.fromString(xml);
    const quor::ArchiveContextScope canvas(archive, page->contentWindow());
    quor::ArchiveElementScope view(archive);
    if (!view.begin(L"view"))
        return nullptr;
    DockComponentRef component;
    DockComponent::serializeChild(archive, component, page, page);
    DockComponent* read = component.get();
    if (!read)
        return nullptr;
    const wxRect recorded = read->rect();
    page->add(component, DockPosition::Inside, nullptr);
    read->serializeAutoHide(archive);
    read->setRect(recorded.x, recorded.y, recorded.width, recorded.height, 3);
    read->layout();
    return read->asDockedWindow();
}
