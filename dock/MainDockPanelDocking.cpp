#include "dock/MainDockPanelDocking.h"

#include "core/archive/Archive.h"
#include "core/diag/Logger.h"
#include "dock/DockClassRegistry.h"
#include "dock/DockDropTracker.h"
#include "dock/DockSplitter.h"
#include "dock/DockedWindow.h"
#include "dock/DragFrame.h"
#include "gui/wx/FreezeScope.h"
#include "gui/wx/Panel.h"

#include <wx/sizer.h>

using quor::String;

namespace {

// The one frame that follows the mouse during a dock drag, whichever panel runs it.
wxWeakRef<DragFrame>& currentDragFrame()
{
    static wxWeakRef<DragFrame> s_frame;
    return s_frame;
}

void logAutoHideMissing()
{
    if (auto* logger = quor::logging::globalLogger())
        logger->log(quor::logging::Level::Info, "Auto-hide is not available yet.");
}

} // namespace

MainDockPanelDocking::MainDockPanelDocking(wxWindow* parent) : MainDockPanel(parent, 0)
{
    SetName(L"MainDockPanelDocking");
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
    m_contentPanel = new quor::gui::wx::Panel(this, wxBORDER_NONE, String(L"DockContentPanel"));
    m_hostPanel = new quor::gui::wx::Panel(m_contentPanel, wxBORDER_NONE, String(L"DockHostPanel"));
    // The layout area lies between the four auto-hide strips; without strips it is the whole client area.
    auto* outer = new wxBoxSizer(wxHORIZONTAL);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    inner->Add(sizerAdapter(), 1, wxEXPAND);
    outer->Add(inner, 1, wxEXPAND);
    SetSizer(outer, false);
}

MainDockPanelDocking::~MainDockPanelDocking()
{
    m_dropTracker.reset();
}

wxWindow* MainDockPanelDocking::hostWindow()
{
    return m_hostPanel;
}

wxRect MainDockPanelDocking::layoutRect()
{
    DockWxSizerAdapter* adapter = sizerAdapter();
    return wxRect(adapter->GetPosition(), adapter->GetSize());
}

wxRect MainDockPanelDocking::layoutToScreenRect(const wxRect& rect)
{
    // Layout coordinates are those of the host panel.
    return wxRect(m_hostPanel->ClientToScreen(rect.GetPosition()), rect.GetSize());
}

void MainDockPanelDocking::relayout()
{
    const wxRect area = layoutRect();
    if (m_contentPanel->GetRect() != area)
        m_contentPanel->SetSize(area);
    const wxRect host(wxPoint(0, 0), area.GetSize());
    if (m_hostPanel->GetRect() != host)
        m_hostPanel->SetSize(host);
}

DockComponentRef MainDockPanelDocking::firstDragged(IDragDockSource& source, DockComponent* target)
{
    std::vector<DockComponent*> components;
    source.draggedComponents(components);
    if (components.empty() || !components.front() || components.front() == target)
        return DockComponentRef();
    return DockComponentRef(components.front());
}

bool MainDockPanelDocking::dockAt(IDragDockSource& source, DockComponent* target, DockPosition position)
{
    quor::gui::wx::FreezeScope freeze(this);
    bool result = false;
    if (position >= DockPosition::Top && position <= DockPosition::Bottom) {
        DockPanel* targetPanel = nullptr;
        bool wasRoot = false;
        if (auto* panel = dynamic_cast<DockPanel*>(target)) {
            targetPanel = panel;
            target = panel->root();
            wasRoot = true;
        }
        const bool isDocument =
            target && DockClassRegistry<DockComponent>::instance().className(*target) == L"DockDocument";
        const DockComponentRef dragged = firstDragged(source, target);
        if (DockComponent* component = dragged.get(); component && (target || targetPanel)) {
            if (DockComponent* formerParent = component->parent())
                formerParent->removeChild(dragged);
            const DockComponentRef splitter(new DockSplitter);
            auto* split = static_cast<DockSplitter*>(splitter.get());
            if (!target) {
                targetPanel->takeChild(splitter);
                split->takeChild(dragged);
                component->setState(DockedWindowState::Docked);
                component->focus();
                targetPanel->layout();
            } else {
                const DockComponentRef held(target);
                DockPanel* panel = target->dockPanel();
                DockComponent* formerParent = target->parent();
                // The trial split of the hint starts from the target's rectangle: so does the real one.
                split->setRect(target->rect().x, target->rect().y, target->rect().width, target->rect().height, 0);
                split->setDockPanel(panel);
                split->takeChild(held);
                if (formerParent)
                    formerParent->replaceChild(target, splitter);
                split->insert(dragged, position);
                component->setState(isDocument || wasRoot ? DockedWindowState::Docked : target->state());
                component->focus();
                if (panel)
                    panel->layout();
            }
            result = true;
        }
    } else if (position == DockPosition::Inside) {
        // Inside docks into an empty panel only: the present tree would otherwise be dropped with its windows.
        if ((!target || target == this) && isEmpty()) {
            if (const DockComponentRef dragged = firstDragged(source, this)) {
                if (DockComponent* formerParent = dragged->parent())
                    formerParent->removeChild(dragged);
                const DockComponentRef splitter(new DockSplitter);
                takeChild(splitter);
                static_cast<DockSplitter*>(splitter.get())->takeChild(dragged);
                dragged->setState(DockedWindowState::Docked);
                dragged->focus();
                layout();
                result = true;
            }
        }
    }
    prune();
    return result;
}

bool MainDockPanelDocking::setAutoHide(DockComponent* component, bool pin, bool restoreState)
{
    if (!component)
        return false;
    if (pin) {
        if (!m_autoHideLogged) {
            m_autoHideLogged = true;
            logAutoHideMissing();
        }
        if (component->state() == DockedWindowState::AutoHidden) {
            // Read as auto-hidden: the state stays for the next save, the window stays out of sight.
            component->show(false);
        } else if (DockedWindow* window = component->asDockedWindow(); window && window->pinButton()) {
            window->pinButton()->setChecked(false);
        }
        return false;
    }
    if (restoreState && component->state() == DockedWindowState::AutoHidden)
        component->setState(DockedWindowState::Docked);
    layout();
    return true;
}

void MainDockPanelDocking::retractAutoHidePanel(bool animated)
{
    if (!animated)
        relayout();
}

void MainDockPanelDocking::removeAutoHide(DockComponent*)
{
}

bool MainDockPanelDocking::isAutoHidden(DockComponent*)
{
    return false;
}

void MainDockPanelDocking::registerAutoHide(quor::Archive&, DockComponent* component)
{
    if (!component || component->state() != DockedWindowState::AutoHidden)
        return;
    if (!m_autoHideLogged) {
        m_autoHideLogged = true;
        logAutoHideMissing();
    }
    component->show(false);
}

bool MainDockPanelDocking::isAutoHideShown(DockComponent*)
{
    return false;
}

void MainDockPanelDocking::startAutoHideTimer(int)
{
}

void MainDockPanelDocking::onSize(wxSizeEvent&)
{
    // The layout runs with the panel's painting held, as under a freeze, but without freezing: the toolkit freezes
    // every window of the layout one by one and thaws and repaints each again, on every step of a frame resize.
    // Nothing paints here before the handler returns except by an explicit update, which the docked windows skip
    // while the panel is sizing; the end repaints the whole panel once, as thawing it would.
    // The event is not passed on: the toolkit's own handling would lay the panel out a second time.
    SizingScope sizing(*this);
    applySize();
    relayout();
    sizing.finish();
}

void MainDockPanelDocking::clear()
{
    MainDockPanel::clear();
}

void MainDockPanelDocking::serialize(quor::Archive& archive)
{
    MainDockPanel::serialize(archive);
    if (!archive.isLoading())
        return;
    serializeAutoHide(archive);
    // A child that did not read leaves its splitter with one child: the splitter gives way to it.
    prune();
    layout();
}

void MainDockPanelDocking::layout()
{
    DockPanel::layout();
    relayout();
}

DragFrame* MainDockPanelDocking::dragFrame() const
{
    return currentDragFrame().get();
}

void MainDockPanelDocking::destroyDragFrame()
{
    if (DragFrame* frame = currentDragFrame().get()) {
        currentDragFrame() = nullptr;
        frame->Hide();
        frame->Destroy();
    }
}

void MainDockPanelDocking::onDragStart(const quor::gui::wx::DragInfo& info)
{
    auto* source = dynamic_cast<IDragDockSource*>(info.source);
    if (!source)
        return;
    DragFrame* frame = source->beginDrag();
    if (!frame)
        return;
    destroyDragFrame();
    currentDragFrame() = frame;
    frame->Move(info.position);
    frame->ShowWithoutActivating();
    m_dropTracker = std::make_unique<DockDropTracker>(this);
    m_dropTracker->update(info);
}

void MainDockPanelDocking::onDragMove(const quor::gui::wx::DragInfo& info)
{
    DragFrame* frame = currentDragFrame().get();
    if (!frame)
        return;
    frame->Move(info.position);
    if (m_dropTracker)
        m_dropTracker->update(info);
}

bool MainDockPanelDocking::onDrop(bool cancelled, const quor::gui::wx::DragInfo& info)
{
    destroyDragFrame();
    std::unique_ptr<DockDropTracker> tracker = std::move(m_dropTracker);
    auto* source = dynamic_cast<IDragDockSource*>(info.source);
    if (cancelled || !tracker || !source)
        return false;
    const quor::GuardedPtr<DockComponent> target(tracker->target());
    const DockPosition position = tracker->position();
    tracker.reset();
    DockComponent* component = target.get();
    if (!component)
        return false;
    quor::gui::wx::FreezeScope freeze(this);
    return component->drop(*source, position);
}

void MainDockPanelDocking::onDragEnd(bool, const quor::gui::wx::DragInfo&)
{
    prune();
    layout();
}

bool MainDockPanelDocking::showWindow(wxWindow* window)
{
    bool result = false;
    if (DockComponent* rootComponent = root())
        result = rootComponent->activateWindow(window);
    layout();
    return result;
}
