#include "views/logview/LogViewPanel.h"

#include <wx/window.h>

#include "core/archive/ArchiveClassRegistry.h"
#include "core/objects/GuardedPtr.h"
#include "core/objects/SettingsChangedEvent.h"
#include "core/text/String.h"
#include "dock/AddView.h"
#include "dock/DockButton.h"
#include "dock/DockHost.h"
#include "dock/DockedWindowInfo.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/MessageBox.h"
#include "units/colour/SmartColour.h"
#include "views/layers/LogContext.h"
#include "views/logview/LogViewImpl.h"

namespace zel {

namespace {

wxWindow* createLogViewWindow(wxWindow* parent)
{
    return new LogView(parent);
}

} // namespace

LogView::LogView(wxWindow* parent) : AppPanel(parent)
{
    m_impl = std::make_unique<LogViewImpl>(this);
    setDefaultSize(quor::gui::wx::ScaleSizeForDpi(this, wxSize(1000, 400)));
    setBackgroundSmartColour(quor::gui::wx::SmartColour::parse(L"GraphMarginBackground"));
    // The children update themselves on a settings change; the panel's own full repaint is not wanted.
    Bind(quor::gui::wx::EVT_SETTINGS_CHANGED, [](quor::gui::wx::SettingsChangedEvent&) {});
}

LogView::~LogView()
{
    m_impl.reset();
}

bool LogView::Show(bool show)
{
    const bool result = AppPanel::Show(show);
    if (m_impl)
        m_impl->setShown(show);
    return result;
}

void LogView::setProject(AppProject* project)
{
    m_impl->setLogContext(nullptr);
    AppPanel::setProject(project);
    m_impl->setLogContext(projectLogContext(project));
}

void LogView::setLogContext(LogContext* context)
{
    m_impl->setLogContext(context);
}

void LogView::serialize(quor::Archive& archive)
{
    if (archive.isLoading()) {
        if (AppProject* project = DockHost::instance().projectOf(archive))
            setProject(project);
    }
    m_impl->serialize(archive);
    // The second "lanes" element holds the statistics window's "stats"; until that window exists the element is
    // kept as read and written back.
    quor::ArchiveElementScope second(archive);
    const bool present = second.begin(L"lanes");
    if (archive.isSaving()) {
        if (m_stats) {
            quor::ArchiveElementScope stats(archive);
            stats.begin(L"stats");
            m_stats->copyContentTo(archive);
        }
        return;
    }
    m_stats = nullptr;
    if (present) {
        quor::ArchiveElementScope stats(archive);
        if (stats.begin(L"stats"))
            m_stats = archive.createMemento();
    }
    Layout();
}

void LogView::selectAll()
{
    m_impl->selectAll();
}

void LogView::selectNone()
{
    m_impl->clearSelection();
}

bool LogView::canSelectNone()
{
    return !isEmpty(m_impl->currentSelection());
}

void LogView::initDockedWindow(DockComponent* window, DockedWindowInfo* info)
{
    AppPanel::initDockedWindow(window, info);
    if (!info)
        return;
    info->buttons.clear();
    quor::GuardedPtr<LogView> self(this);
    DockButtonRef config(new DockButton(DockButton::namedIcon(L"dock_config"), [self] {
        if (LogView* view = self.get())
            view->configure();
    }));
    config->setTooltip(quor::translate(L"Configure..."));
    info->buttons.push_back(config);
    DockButtonRef palette(new DockButton(DockButton::namedIcon(L"palette"), [self] {
        if (LogView* view = self.get())
            view->onEditPaletteAction(false);
    }));
    info->buttons.push_back(palette);
}

void LogView::standIn(const wchar_t* feature)
{
    quor::gui::wx::msgbox::AppMessageBox(quor::translate(feature) + quor::translate(L" is not available yet."),
                                         wxOK | wxICON_INFORMATION, this);
}

void LogView::configure()
{
    standIn(L"The log view configuration");
}

bool LogView::onAddMarkerAction(bool)
{
    standIn(L"Add Marker");
    return true;
}

bool LogView::onEditPaletteAction(bool)
{
    if (LogContext* context = m_impl->context())
        context->editPalette();
    return true;
}

bool LogView::onZoomToSelectionAction(bool)
{
    m_impl->zoomToSelection();
    return true;
}

bool LogView::onZoomToMainLayerAction(bool)
{
    m_impl->zoomToMainLayer();
    return true;
}

bool LogView::onZoomToAllAction(bool)
{
    m_impl->zoomAll();
    return true;
}

bool LogView::onVerticalExpandAllAction(bool)
{
    m_impl->expandAllLanes();
    return true;
}

bool LogView::onUnExpandAllAction(bool)
{
    m_impl->unexpandAllLanes();
    return true;
}

void registerLogViewClasses()
{
    static bool s_registered = false;
    if (s_registered)
        return;
    s_registered = true;
    quor::ArchiveClassRegistry::instance().registerClass(typeid(LogView), L"LogView", &createLogViewWindow);
    AddViewKind kind;
    kind.name = L"LogView";
    kind.title = L"Trace";
    kind.icon = L"line-chart";
    kind.create = [](wxWindow* parent) -> AppPanel* { return new LogView(parent); };
    AddViewKinds::instance().add(kind);
    AddViewKind overview = kind;
    overview.name = L"LogViewOverview";
    overview.prepare = [](AppPanel& view, const quor::String&) {
        if (auto* log = dynamic_cast<LogView*>(&view))
            log->impl().applyDockedPreset();
    };
    AddViewKinds::instance().add(overview);
}

} // namespace zel
