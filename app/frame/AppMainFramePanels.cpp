// The docked tool panels, the default workspace and its reset, and full screen.
#include "app/frame/AppMainFrame.h"
#include "app/frame/FrameTrace.h"
#include "app/frame/MainFrameActions.h"

#include "app/AppConstants.h"
#include "core/diag/Logger.h"
#include "dock/AppPanel.h"
#include "dock/DockDocument.h"
#include "dock/DockedWindow.h"
#include "dock/MainDockPanelDocking.h"
#include "dock/MainDocumentPanel.h"
#include "gui/wx/App.h"
#include "gui/wx/AuiToolBar.h"
#include "gui/wx/MessageBox.h"

#include <array>

#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/utils.h>
// After the window headers: the weak reference's header uses the standard type traits without including them.
#include <wx/weakref.h>

namespace {

// How long the full-screen notice stays before it closes by itself.
constexpr int kFullScreenNoticeMs = 10000;
// The toolkit's full-screen flags that hide the toolbar, the status bar, the border and the caption.
constexpr long kFullScreenStyle =
    wxFULLSCREEN_NOTOOLBAR | wxFULLSCREEN_NOSTATUSBAR | wxFULLSCREEN_NOBORDER | wxFULLSCREEN_NOCAPTION;
// A new tool panel's extent across the edge it docks at.
constexpr int kToolPanelSize = 150;

struct ToolPanelPlace {
    const wchar_t* title;
    const wchar_t* icon;
    // The panel docked against when it is docked; the kind itself when there is none.
    ToolPanelKind relativeTo;
    DockPosition relativePosition;
    DockPosition rootPosition;
};

const ToolPanelPlace& placeOf(ToolPanelKind kind)
{
    static const std::array<ToolPanelPlace, 4> s_places = {{
        {L"Channels", L"channels", ToolPanelKind::Channels, DockPosition::Right, DockPosition::Right},
        {L"Project Explorer", L"view-explorer", ToolPanelKind::Properties, DockPosition::Top, DockPosition::Left},
        {L"Layers", L"layers", ToolPanelKind::ProjectExplorer, DockPosition::Top, DockPosition::Left},
        {L"Properties", L"properties", ToolPanelKind::ProjectExplorer, DockPosition::Bottom, DockPosition::Left},
    }};
    return s_places[static_cast<size_t>(kind)];
}

std::array<AppMainFrame::ToolPanelFactory, 4>& factories()
{
    static std::array<AppMainFrame::ToolPanelFactory, 4> s_factories;
    return s_factories;
}

// The one instance of each kind; a weak reference, so that a panel destroyed with its docked window is forgotten.
std::array<wxWeakRef<AppPanel>, 4>& instances()
{
    static std::array<wxWeakRef<AppPanel>, 4> s_instances;
    return s_instances;
}

const char* traceName(ToolPanelKind kind)
{
    switch (kind) {
    case ToolPanelKind::Channels:
        return "displayChannelsViewDocked";
    case ToolPanelKind::ProjectExplorer:
        return "displayProjectExplorer";
    case ToolPanelKind::Layers:
        return "displayLayersPanel";
    case ToolPanelKind::Properties:
        return "displayProperties";
    }
    return "displayToolPanel";
}

// The component that shows the panel in the docking layout, when it is docked there (not floating or hidden).
DockComponent* dockedComponentOf(AppPanel* panel, MainDockPanelDocking* docking)
{
    if (!panel || !docking)
        return nullptr;
    DockComponent* component = panel->dockComponent();
    if (!component || component->mainDockPanel() != docking || component->state() != DockedWindowState::Docked)
        return nullptr;
    return component;
}

} // namespace

void AppMainFrame::setToolPanelFactory(ToolPanelKind kind, ToolPanelFactory factory)
{
    factories()[static_cast<size_t>(kind)] = std::move(factory);
}

bool AppMainFrame::hasToolPanelFactory(ToolPanelKind kind)
{
    return static_cast<bool>(factories()[static_cast<size_t>(kind)]);
}

AppPanel* AppMainFrame::toolPanel(ToolPanelKind kind)
{
    return instances()[static_cast<size_t>(kind)].get();
}

AppPanel* AppMainFrame::createToolPanel(ToolPanelKind kind)
{
    const ToolPanelFactory& factory = factories()[static_cast<size_t>(kind)];
    if (!factory)
        return nullptr;
    AppPanel* panel = factory(this);
    if (!panel)
        return nullptr;
    instances()[static_cast<size_t>(kind)] = panel;
    // A panel that lived elsewhere leaves its old docked window first; one that a workspace read docked here stays.
    if (!isDockedHere(panel)) {
        if (DockComponent* old = panel->dockComponent())
            old->detach();
        if (panel->GetParent() != this)
            panel->Reparent(this);
    }
    panel->setProject(m_project);
    return panel;
}

bool AppMainFrame::isDockedHere(AppPanel* panel) const
{
    const DockComponent* component = panel ? panel->dockComponent() : nullptr;
    return component && m_docking && component->mainDockPanel() == m_docking;
}

void AppMainFrame::dockToolPanel(ToolPanelKind kind, AppPanel* panel)
{
    const ToolPanelPlace& place = placeOf(kind);
    quor::gui::wx::App* app = quor::gui::wx::App::instance();
    auto* window = new DockedWindow(panel, quor::translate(place.title),
                                    app ? app->iconSource(place.icon) : quor::gui::wx::Icon(), 0);
    DockComponentRef component(window);
    window->dockLayout().horz.size = kToolPanelSize;
    window->dockLayout().vert.size = kToolPanelSize;
    DockComponent* related = nullptr;
    if (place.relativeTo != kind)
        related = dockedComponentOf(toolPanel(place.relativeTo), m_docking);
    if (related)
        m_docking->add(component, place.relativePosition, related);
    else
        m_docking->add(component, place.rootPosition);
}

AppPanel* AppMainFrame::displayToolPanel(ToolPanelKind kind)
{
    traceFrame(traceName(kind));
    if (!m_docking)
        return nullptr;
    // A panel of the kind that lives in another window's layout moves here.
    if (AppPanel* existing = toolPanel(kind); existing && isDockedHere(existing)) {
        m_docking->showWindow(existing);
        existing->SetFocus();
        return existing;
    }
    AppPanel* panel = createToolPanel(kind);
    if (!panel) {
        quor::gui::wx::msgbox::AppMessageBox(quor::translate(placeOf(kind).title) + L" is not available yet.",
                                             productTitle(), wxOK | wxICON_INFORMATION, this);
        return nullptr;
    }
    if (!isDockedHere(panel))
        dockToolPanel(kind, panel);
    refreshAll();
    m_docking->showWindow(panel);
    return panel;
}

AppPanel* AppMainFrame::showPropertiesPanel(bool create)
{
    AppPanel* existing = toolPanel(ToolPanelKind::Properties);
    if (!create || (existing && m_docking && m_docking->showWindow(existing)))
        return existing;
    if (!m_docking)
        return nullptr;
    AppPanel* panel = existing ? existing : createToolPanel(ToolPanelKind::Properties);
    if (!panel)
        return nullptr;
    if (panel->dockComponent())
        m_docking->showWindow(panel);
    else
        dockToolPanel(ToolPanelKind::Properties, panel);
    panel->SetFocus();
    return panel;
}

void AppMainFrame::displayChannelsViewDocked()
{
    displayToolPanel(ToolPanelKind::Channels);
}

void AppMainFrame::displayProjectExplorer()
{
    displayToolPanel(ToolPanelKind::ProjectExplorer);
}

void AppMainFrame::displayLayersPanel()
{
    displayToolPanel(ToolPanelKind::Layers);
}

void AppMainFrame::displayProperties()
{
    traceFrame("displayProperties");
    if (!hasToolPanelFactory(ToolPanelKind::Properties) && !toolPanel(ToolPanelKind::Properties)) {
        quor::gui::wx::msgbox::AppMessageBox(L"Properties is not available yet.", productTitle(),
                                             wxOK | wxICON_INFORMATION, this);
        return;
    }
    showPropertiesPanel(true);
}

// ---- Workspace ----

void AppMainFrame::setupDefaultWorkspace()
{
    traceFrame("setupDefaultWorkspace");
    // The project explorer comes later; until then the default workspace is the document area alone.
    if (!hasToolPanelFactory(ToolPanelKind::ProjectExplorer) && !toolPanel(ToolPanelKind::ProjectExplorer))
        return;
    wxBusyCursor busy;
    displayProjectExplorer();
}

void AppMainFrame::resetWorkspace()
{
    traceFrame("resetWorkspace");
    if (quor::gui::wx::msgbox::AppMessageBox(L"Are you sure you wish to reset the workspace?", productTitle(),
                                             wxYES_NO | wxICON_QUESTION, this) == wxID_YES)
        doResetWorkspace();
}

void AppMainFrame::doResetWorkspace()
{
    traceFrame("doResetWorkspace");
    if (!m_docking)
        return;
    wxBusyCursor busy;
    // The document area survives the reset: its component is held while the layout is emptied and docked again.
    DockComponentRef documents;
    if (documentPanel())
        documents = DockComponentRef(documentPanel()->dockDocument());
    if (documents)
        documents->detach();
    m_docking->clear();
    if (documents)
        m_docking->add(documents, DockPosition::Right);
    setupDefaultWorkspace();
    refreshAll();
}

// ---- Full screen ----

void AppMainFrame::setFullScreen(bool on)
{
    traceFrame("setFullScreen", on ? L"1" : L"0");
    ShowFullScreen(on, kFullScreenStyle);
    if (m_toolBar && GetSizer())
        GetSizer()->Show(m_toolBar, !on);
    Layout();
    if (on) {
        if (quor::gui::wx::msgbox::QuietDepth() > 0)
            return;
        quor::String key;
        if (MainFrameActions* table = actions())
            key = table->layoutFullscreen.accelText();
        // Notifications are recorded and logged; the toolkit shows none yet.
        m_fullScreenNotice = L"<b>Fullscreen Mode</b><p>Press '" + key + L"' to exit full screen mode.</p>";
        if (quor::logging::Logger* logger = quor::logging::globalLogger())
            logger->logText(quor::logging::Level::Info, "Notification: ", m_fullScreenNotice);
        if (!m_fullScreenNoticeTimer) {
            m_fullScreenNoticeTimer = std::make_unique<wxTimer>();
            m_fullScreenNoticeTimer->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { closeFullScreenNotice(); });
        }
        m_fullScreenNoticeTimer->StartOnce(kFullScreenNoticeMs);
    } else {
        closeFullScreenNotice();
    }
}

void AppMainFrame::closeFullScreenNotice()
{
    if (m_fullScreenNoticeTimer)
        m_fullScreenNoticeTimer->Stop();
    m_fullScreenNotice.clear();
}

void AppMainFrame::toggleFullScreen()
{
    traceFrame("toggleFullScreen");
    setFullScreen(!IsFullScreen());
}
