#include "dock/DockedWindow.h"

#include "core/archive/Archive.h"
#include "core/objects/MessageDelegate.h"
#include "core/objects/MessageDelegateServer.h"
#include "dock/AppPanel.h"
#include "dock/DockCaption.h"
#include "dock/DockEvents.h"
#include "dock/DockPanel.h"
#include "dock/DockTabStrip.h"
#include "dock/DragFrame.h"
#include "gui/wx/App.h"
#include "gui/wx/DragEventHandler.h"
#include "gui/wx/FreezeScope.h"

#include <algorithm>

#include <wx/dc.h>
#include <wx/sizer.h>

using quor::Archive;
using quor::String;

namespace {

// Extra size of the frame a placed layout draws around a bordered docked window (5 pixels on each side).
constexpr int kPlacedChrome = 10;
// The frame of a panel not built yet.
constexpr int kUnbuiltChrome = 2;
// A size hint the views leave unset.
constexpr int kUnsetHint = 16;

} // namespace

DockedWindow::DockedWindow() = default;

DockedWindow::DockedWindow(const DockedWindowInfoRef& info)
{
    if (info)
        addWindow(info);
}

DockedWindow::DockedWindow(AppPanel* view, const String& title, const quor::gui::wx::Icon& icon, unsigned attributes)
{
    addWindow(DockedWindowInfoRef(
        new DockedWindowInfo(view, title, icon, attributes, view ? view->GetBestSize() : wxSize(-1, -1))));
}

DockedWindow::~DockedWindow()
{
    if (auto* app = quor::gui::wx::App::instance())
        app->focusChanged.disconnect(this);
    destroyPanel();
}

void DockedWindow::destroyPanel()
{
    DockedWindowPanel* panel = m_panel;
    if (!panel)
        return;
    m_panel = nullptr;
    m_outerSizer = nullptr;
    m_innerSizer = nullptr;
    m_tabStrip = nullptr;
    m_caption = nullptr;
    panel->detachOwner();
    panel->Destroy();
}

void DockedWindow::collectChildren(std::vector<DockComponent*>& children)
{
    children.clear();
}

void DockedWindow::serialize(Archive& archive)
{
    {
        const quor::ArchiveAttributeScope scope(archive, L"show_title_bar");
        if (scope.isOpen())
            archive.transfer(m_showTitleBar);
    }
    {
        const quor::ArchiveAttributeScope scope(archive, L"show_border");
        if (scope.isOpen())
            archive.transfer(m_showBorder);
    }
    serializeLayout(archive);
    if (archive.isLoading() && !m_panel)
        createPanel();
    {
        // The views read here are created in the panel.
        const bool pushed = m_panel != nullptr;
        if (pushed)
            archive.pushContext(static_cast<wxWindow*>(m_panel));
        try {
            m_windows.serialize(archive);
        } catch (...) {
            if (pushed)
                archive.popContext();
            throw;
        }
        if (pushed)
            archive.popContext();
    }
    if (archive.isSaving())
        return;
    attachWindows(m_windows);
    setShowTitleBar(m_showTitleBar);
    setShowBorder(m_showBorder);
    updateSizeHints();
    if (!m_outerSizer && !m_windows.empty())
        buildFrame();
    if (m_pinButton)
        m_pinButton->setChecked(state() == DockedWindowState::AutoHidden);
    DockLayout& layout = dockLayout();
    const bool narrow = layout.horz.min >= 0 && layout.horz.size < layout.horz.min;
    const bool low = layout.vert.min >= 0 && layout.vert.size < layout.vert.min;
    if (narrow || low) {
        setRect(layout.horz.position, layout.vert.position, std::max(layout.horz.size, layout.horz.min),
                std::max(layout.vert.size, layout.vert.min), 0);
    }
}

void DockedWindow::serializeAutoHide(Archive& archive)
{
    if (MainDockPanel* main = mainDockPanel())
        main->registerAutoHide(archive, this);
}

wxSize DockedWindow::addChrome(wxSize size) const
{
    int chrome = kUnbuiltChrome;
    if (m_panel)
        chrome = m_panel->isPlaced() && m_showBorder ? kPlacedChrome : 0;
    if (size.x >= 0)
        size.x += chrome;
    if (size.y >= 0)
        size.y += chrome;
    if (const DockCaption* caption = m_caption.get(); caption && m_showTitleBar && size.y >= 0)
        size.y += caption->GetMinSize().y;
    return size;
}

void DockedWindow::updateSizeHints()
{
    wxSize min = m_windows.minSize();
    if (min.x <= 0)
        min.x = kUnsetHint;
    if (min.y <= 0)
        min.y = kUnsetHint;
    min = addChrome(min);
    const wxSize max = addChrome(m_windows.maxSize());
    const wxSize best = addChrome(m_windows.bestSize());
    DockLayout& layout = dockLayout();
    layout.horz.min = min.x;
    layout.vert.min = min.y;
    layout.horz.max = max.x;
    layout.vert.max = max.y;
    layout.horz.best = best.x;
    layout.vert.best = best.y;
}

void DockedWindow::layout()
{
    if (!m_panel)
        return;
    updateTabStrip();
    if (!m_panel)
        return;
    wxRect target = state() == DockedWindowState::AutoHidden
                        ? wxRect(0, 0, dockLayout().horz.autohide, dockLayout().vert.autohide)
                        : rect();
    if (DockPanel* panel = dockPanel())
        target = panel->fromLayoutRect(target);
    // A stored rectangle beyond what a window can have is cut to it.
    target.x = std::clamp(target.x, -kMaxWindowExtent, kMaxWindowExtent);
    target.y = std::clamp(target.y, -kMaxWindowExtent, kMaxWindowExtent);
    target.width = std::clamp(target.width, 0, kMaxWindowExtent);
    target.height = std::clamp(target.height, 0, kMaxWindowExtent);
    const wxRect before = m_panel->GetRect();
    m_panel->SetSize(target, wxSIZE_AUTO);
    const wxRect after = m_panel->GetRect();
    if (after.GetSize() != before.GetSize()) {
        // The panel's size event has laid it out and refreshed it already when it lays itself out.
        if (!m_panel->GetAutoLayout()) {
            m_panel->Layout();
            m_panel->Refresh();
        }
        // Painting at once would be wasted in a frozen window (thawing repaints it) and in a main panel that is
        // being sized (it repaints itself at the end).
        const MainDockPanel* main = mainDockPanel();
        if (!m_panel->IsFrozen() && !(main && main->isSizing()))
            m_panel->Update();
    }
    if (after != before) {
        if (DockPanel* panel = dockPanel())
            panel->notifyLayoutChanged();
    }
}

bool DockedWindow::isPlacedLayout() const
{
    MainDockPanel* main = mainDockPanel();
    return main && main->mode() == 1;
}

void DockedWindow::reparentPanel(wxWindow* parent)
{
    if (!m_panel || !parent || m_panel->GetParent() == parent)
        return;
    m_panel->Reparent(parent);
}

void DockedWindow::onDockPanelChanged(DockPanel*, DockPanel* current)
{
    if (current && m_panel)
        reparentPanel(current->contentWindow());
    updatePinButton();
    if (m_panel) {
        m_panel->setPlaced(current && current->mainDockPanel() && current->mainDockPanel()->mode() == 1);
        m_panel->Refresh();
    }
}

void DockedWindow::updateFlags()
{
    updatePinButton();
    updateCloseButton();
    updateResizeHandles();
    for (const DockedWindowInfoRef& info : m_windows.infos()) {
        DockedWindowFlagsEvent event(this);
        info->deliverEvent(event);
    }
}

bool DockedWindow::canDrop(DockPosition position, IDragDockSource* source, wxRect* hintRect)
{
    if (!m_panel)
        return false;
    if (!isPlacedLayout())
        return position != DockPosition::Insert;
    if (!source)
        return false;
    switch (position) {
    case DockPosition::Insert: {
        const DockedWindowInfoRef active = m_windows.active();
        if (!active)
            return false;
        DockQueryEvent query(source);
        active->deliverEvent(query);
        if (hintRect)
            *hintRect = wxRect(query.hintRect.GetPosition() + active->position(), query.hintRect.GetSize());
        return query.accept;
    }
    case DockPosition::Inside:
        return source->canDock();
    default:
        return false;
    }
}

bool DockedWindow::drop(IDragDockSource& source, DockPosition position)
{
    if (position == DockPosition::Insert) {
        const DockedWindowInfoRef active = m_windows.active();
        if (!active)
            return false;
        DockInsertEvent insert(&quor::gui::wx::DragEventHandler::instance().info());
        active->deliverEvent(insert);
        return !insert.GetSkipped();
    }
    if (position != DockPosition::Inside) {
        MainDockPanel* main = mainDockPanel();
        return main && main->dockAt(source, this, position);
    }
    std::vector<DockComponent*> components;
    source.draggedComponents(components);
    DockedWindowInfoRef newActive;
    for (DockComponent* component : components) {
        if (!component || component == this)
            continue;
        DockComponentRef keep(component);
        component->focus();
        if (DockedWindow* other = component->asDockedWindow(); other && other->m_tabStrip)
            other->m_tabStrip->clearDragged();
        DockedWindowList moved;
        component->moveWindowsTo(moved);
        if (!newActive)
            newActive = moved.active();
        attachWindows(moved);
        moved.moveAllTo(m_windows);
    }
    updateTabStrip();
    layout();
    if (DockPanel* panel = dockPanel())
        panel->layout();
    if (newActive)
        m_windows.setActive(newActive);
    return true;
}

void DockedWindow::onStateChanged(int state, int previous)
{
    if (m_pinButton)
        m_pinButton->setChecked(state == DockedWindowState::AutoHidden);
    if (DockPanel* panel = dockPanel())
        reparentPanel(panel->contentWindow());
    if (state != DockedWindowState::Hidden && state != DockedWindowState::AutoHidden)
        showRestoring(true);
    updateTabStrip();
    if ((state == DockedWindowState::AutoHidden) != (previous == DockedWindowState::AutoHidden)) {
        if (MainDockPanel* main = mainDockPanel())
            main->setAutoHide(this, state == DockedWindowState::AutoHidden, false);
    }
    if (state != previous) {
        if (DockPanel* panel = dockPanel())
            panel->notifyLayoutChanged();
    }
}

void DockedWindow::prune()
{
    if (!m_windows.empty())
        return;
    destroyPanel();
    if (DockComponent* parentNode = parent())
        parentNode->removeChild(DockComponentRef(this));
}

void DockedWindow::moveWindowsTo(DockedWindowList& list)
{
    // The active view leaves this panel's sizers, wherever they hold it, before another panel takes it.
    if (const DockedWindowInfoRef& active = m_windows.active(); active && m_outerSizer) {
        wxWindow* view = active->targetWindow();
        if (wxSizer* sizer = view ? view->GetContainingSizer() : nullptr)
            sizer->Detach(view);
    }
    m_windows.moveAllTo(list);
}

String DockedWindow::title() const
{
    const DockedWindowInfoRef& active = m_windows.active();
    return active ? active->title : String();
}

quor::gui::wx::Icon DockedWindow::icon() const
{
    const DockedWindowInfoRef& active = m_windows.active();
    return active ? active->icon : quor::gui::wx::Icon();
}

void DockedWindow::show(bool visible)
{
    if (!m_panel)
        return;
    if (const DockedWindowInfoRef& active = m_windows.active())
        active->show(visible);
    m_panel->Show(visible);
}

void DockedWindow::focus()
{
    if (const DockedWindowInfoRef& active = m_windows.active())
        active->focus();
}

bool DockedWindow::activateWindow(wxWindow* window)
{
    if (!m_windows.activateWindow(window))
        return false;
    if (state() != DockedWindowState::AutoHidden)
        showRestoring(true);
    return true;
}

bool DockedWindow::activateInfo(const DockedWindowInfoRef& info)
{
    if (!m_windows.activateInfo(info))
        return false;
    if (state() != DockedWindowState::AutoHidden)
        showRestoring(true);
    return true;
}

void DockedWindow::setWindowTitle(const DockedWindowInfoRef& info, const String& title)
{
    if (!info || info->title == title)
        return;
    info->title = title;
    if (DockCaption* caption = m_caption.get(); caption && info == m_windows.active())
        caption->setTitle(title);
    if (m_tabStrip)
        m_tabStrip->Refresh();
    if (DockPanel* panel = dockPanel())
        panel->notifyLayoutChanged();
}

DockedWindowInfoRef DockedWindow::findInfoByWindow(wxWindow* window)
{
    if (!window)
        return DockedWindowInfoRef();
    for (const DockedWindowInfoRef& info : m_windows.infos()) {
        if (info->targetWindow() == window)
            return info;
    }
    return DockedWindowInfoRef();
}

DockComponent* DockedWindow::findByInfo(const DockedWindowInfoRef& info)
{
    return info && m_windows.contains(info.get()) ? this : nullptr;
}

DockComponent* DockedWindow::findByWindow(wxWindow* window)
{
    return findInfoByWindow(window) ? this : nullptr;
}

DockComponent* DockedWindow::findByTarget(DockedWindowTarget* target)
{
    if (!target)
        return nullptr;
    for (const DockedWindowInfoRef& info : m_windows.infos()) {
        if (info->target.get() == target)
            return this;
    }
    return nullptr;
}

void DockedWindow::setShowTitleBar(bool show)
{
    m_showTitleBar = show;
    if (DockCaption* caption = m_caption.get(); caption && m_innerSizer) {
        m_innerSizer->Show(caption, show);
        layout();
    }
}

void DockedWindow::setShowBorder(bool show)
{
    m_showBorder = show;
    if (m_panel)
        m_panel->setShowBorder(show);
    updateResizeHandles();
}

void DockedWindow::raise()
{
    if (m_panel)
        m_panel->Raise();
}

wxWindow* DockedWindow::window() const
{
    return m_panel;
}

DockedWindowInfoRef DockedWindow::findInfoByTitle(const String& title)
{
    for (const DockedWindowInfoRef& info : m_windows.infos()) {
        if (info->title == title)
            return info;
    }
    return DockedWindowInfoRef();
}

void DockedWindow::dragFinished(bool notDropped)
{
    if (notDropped) {
        if (state() == DockedWindowState::Dragging) {
            setState(lastState());
            if (MainDockPanel* main = mainDockPanel())
                main->layout();
        }
        return;
    }
    if (MainDockPanel* main = mainDockPanel())
        main->removeAutoHide(this);
    if (m_pinButton)
        m_pinButton->setChecked(false);
    if (m_panel)
        m_panel->Show();
}

wxDataObject* DockedWindow::dataObject()
{
    DockSourceQueryEvent query(this);
    forwardToSingleView(query);
    if (!query.isAnswered() || !query.payloadFunction)
        return nullptr;
    return reinterpret_cast<wxDataObject*>(query.payloadFunction(query.payloadContext));
}

void DockedWindow::draggedComponents(std::vector<DockComponent*>& components)
{
    components.push_back(this);
}

DragFrame* DockedWindow::beginDrag()
{
    MainDockPanel* main = mainDockPanel();
    if (main)
        main->retractAutoHidePanel(false);
    setState(DockedWindowState::Dragging);
    if (m_panel)
        m_panel->Hide();
    if (DockPanel* panel = dockPanel())
        panel->layout();
    return main ? main->createDragFrame(this, icon()) : nullptr;
}

void DockedWindow::dragGeometry(DockLayout& layout)
{
    layout = dockLayout();
}

void DockedWindow::startDrag(int button, const wxPoint& screenPoint)
{
    DockPanel* panel = dockPanel();
    MainDockPanel* main = mainDockPanel();
    if (!panel || !main || !panel->allowDrag())
        return;
    quor::gui::wx::BeginDrag(main, button, screenPoint, this);
}

void DockedWindow::resizeTo(int edges, const wxRect& screenRect)
{
    MainDockPanel* main = mainDockPanel();
    if (!main)
        return;
    // Both corners into the main panel's client coordinates, the rectangle rebuilt inclusively.
    const wxPoint topLeft = main->ScreenToClient(screenRect.GetTopLeft());
    const wxPoint bottomRight = main->ScreenToClient(screenRect.GetBottomRight());
    wxRect area = main->toLayoutRect(wxRect(topLeft, bottomRight));
    const wxRect old = rect();

    updateSizeHints();
    const auto clampExtents = [this](wxRect& r) {
        const wxSize size = clampSize(r.GetSize());
        r.SetSize(size);
    };
    clampExtents(area);
    if (edges & ResizeEdge::Top) {
        int x = area.x;
        int y = area.y;
        main->clampPoint(x, y);
        area.height += area.y - y;
        area.y = y;
    }
    if (edges & ResizeEdge::Left) {
        int x = area.x;
        int y = area.y;
        main->clampPoint(x, y);
        area.width += area.x - x;
        area.x = x;
    }
    if (edges & ResizeEdge::Right) {
        int x = area.GetRight();
        int y = area.y;
        main->clampPoint(x, y);
        area.width = x - area.x + 1;
    }
    if (edges & ResizeEdge::Bottom) {
        int x = area.x;
        int y = area.GetBottom();
        main->clampPoint(x, y);
        area.height = y - area.y + 1;
    }
    if (!(edges & ResizeEdge::NoSnap))
        area = main->snapRect(area, edges, this);
    area = main->clampRect(area, edges);
    clampExtents(area);

    const DockLayout& limits = dockLayout();
    if (edges & ResizeEdge::Top) {
        area.height = old.y + old.height - area.y;
        if (limits.vert.min >= 0 && area.height < limits.vert.min) {
            area.height = limits.vert.min;
            area.y = old.y + old.height - area.height;
        }
    }
    if (edges & ResizeEdge::Left) {
        area.width = old.x + old.width - area.x;
        if (limits.horz.min >= 0 && area.width < limits.horz.min) {
            area.width = limits.horz.min;
            area.x = old.x + old.width - area.width;
        }
    }

    DockPanel* panel = dockPanel();
    quor::gui::wx::FreezeScope freeze(panel);
    setRect(area.x, area.y, area.width, area.height, 0);
    const wxRect layoutArea = main->layoutRect();
    if (layoutArea.width > 1 && layoutArea.height > 1) {
        DockLayout& layout = dockLayout();
        const double w = layoutArea.width - 1;
        const double h = layoutArea.height - 1;
        if (edges & ResizeEdge::Left)
            layout.horz.frac1 = area.x / w;
        if (edges & ResizeEdge::Right)
            layout.horz.frac2 = (area.x + area.width - 1) / w;
        if (edges & ResizeEdge::Top)
            layout.vert.frac1 = area.y / h;
        if (edges & ResizeEdge::Bottom)
            layout.vert.frac2 = (area.y + area.height - 1) / h;
    }
    layout();
    main->updateFractions();
}

wxRect DockedWindow::resizeRect()
{
    DockPanel* panel = dockPanel();
    if (!panel)
        return wxRect();
    const wxRect local = panel->fromLayoutRect(rect());
    const wxPoint topLeft = panel->ClientToScreen(local.GetTopLeft());
    const wxPoint bottomRight = panel->ClientToScreen(local.GetBottomRight());
    return wxRect(topLeft, bottomRight);
}

void DockedWindow::endResize()
{
    if (DockPanel* panel = dockPanel())
        panel->layout();
}

bool DockedWindow::beginMove(int button, const wxPoint& screenPoint)
{
    startDrag(button, screenPoint);
    return true;
}

void DockedWindow::addWindow(const DockedWindowInfoRef& info)
{
    m_windows.append(info);
    updateSizeHints();
    buildPanel();
}

wxWindow* DockedWindow::hostWindow() const
{
    if (DockPanel* panel = dockPanel())
        return panel->contentWindow();
    if (const DockedWindowInfoRef& active = m_windows.active()) {
        if (wxWindow* view = active->targetWindow())
            return view->GetParent();
    }
    return nullptr;
}

void DockedWindow::createPanel()
{
    wxWindow* host = hostWindow();
    if (!host || m_panel)
        return;
    m_panel = new DockedWindowPanel(host, this);
    m_panel->setOnDestroyed([this] {
        m_panel = nullptr;
        m_outerSizer = nullptr;
        m_innerSizer = nullptr;
        m_tabStrip = nullptr;
    });
    m_panel->setPlaced(isPlacedLayout());
    m_panel->setShowBorder(m_showBorder);
    if (auto* app = quor::gui::wx::App::instance())
        // The signal gives the previous window first; the docked window follows the newly focused one.
        app->focusChanged.connect(this, [this](wxWindow*, wxWindow* current) { onFocusChanged(current); });
}

void DockedWindow::buildPanel()
{
    const DockedWindowInfoRef active = m_windows.active();
    wxWindow* view = active ? active->targetWindow() : nullptr;
    if (!m_panel)
        createPanel();
    if (!m_panel || !view)
        return;
    if (view->GetParent() != m_panel)
        view->Reparent(m_panel);
    buildFrame();
}

void DockedWindow::buildFrame()
{
    if (!m_panel || m_outerSizer)
        return;
    const DockedWindowInfoRef active = m_windows.active();
    wxWindow* view = active ? active->targetWindow() : nullptr;
    if (!view)
        return;
    auto* caption = new DockCaption(m_panel, active->title, this);
    m_caption = caption;
    const quor::GuardedPtr<DockComponent> self(this);
    m_closeButton = caption->addButton(
        DockButton::namedIcon(String(L"dock_close")),
        [self] {
            if (DockComponent* component = self.get())
                component->asDockedWindow()->closeActive();
        },
        quor::translate(L"Close"));
    m_pinButton = caption->addToggleButton(
        DockButton::namedIcon(String(L"dock_pinned")), DockButton::namedIcon(String(L"dock_autohide")),
        [self](bool checked) {
            if (DockComponent* component = self.get())
                component->asDockedWindow()->onPinToggled(checked);
        },
        quor::translate(L"Pin / Auto Hide"));
    caption->setWindowButtons(active->buttons);
    m_tabStrip = new DockTabStrip(m_panel, m_windows, this);
    updateTabStrip();
    updatePinButton();

    m_outerSizer = new wxBoxSizer(wxVERTICAL);
    m_innerSizer = new wxBoxSizer(wxVERTICAL);
    m_innerSizer->Add(caption, 0, wxEXPAND, 0);
    m_innerSizer->Add(view, 1, wxEXPAND | wxTOP, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_innerSizer, 1, wxEXPAND | wxALL, 1);
    column->Add(m_tabStrip, 0, wxEXPAND, 0);
    m_outerSizer->Add(column, 1, wxEXPAND | wxALL, 0);
    view->Show();
    m_panel->SetSizer(m_outerSizer, true);
    if (!m_showTitleBar)
        m_innerSizer->Show(caption, false);
    m_panel->setShowBorder(m_showBorder);
    m_panel->setPlaced(isPlacedLayout());
    updateTabStrip();
    m_windows.activeChanged.connect(this, &DockedWindow::onActiveChanged);
    notifyView(active);
}

void DockedWindow::attachWindows(const DockedWindowList& list)
{
    for (const DockedWindowInfoRef& info : list.infos()) {
        wxWindow* view = info->targetWindow();
        if (!view)
            continue;
        if (m_panel && view->GetParent() != m_panel)
            view->Reparent(m_panel);
        view->Show(info == m_windows.active());
        notifyView(info);
    }
}

void DockedWindow::notifyView(const DockedWindowInfoRef& info)
{
    if (!info)
        return;
    NotifyDockedWindowEvent event(this, info.get());
    info->deliverEvent(event);
}

void DockedWindow::closeWindow(const DockedWindowInfoRef& info)
{
    DockPanel* panel = dockPanel();
    if (panel && !panel->allowClose())
        return;
    // The docked window outlives this call even when it leaves the tree here.
    const DockComponentRef self(this);
    if (info) {
        if (info->isNonDestructiveClose())
            m_windows.hide(info);
        else
            m_windows.remove(info);
    }
    if (m_windows.empty()) {
        MainDockPanel* main = mainDockPanel();
        if (main)
            main->removeAutoHide(this);
        if (DockComponent* parentNode = parent())
            parentNode->removeChild(self);
        // Released after the event that closed it has returned, whoever else lets it go meanwhile.
        auto release = [keep = self] {};
        quor::MessageDelegateServer::instance().post(new quor::MessageDelegate0<decltype(release)>(release));
    } else if (m_windows.allHidden()) {
        hide();
        if (MainDockPanel* main = mainDockPanel()) {
            main->retractAutoHidePanel(false);
            main->layout();
        }
    }
    if (info && panel)
        panel->notifyLayoutChanged();
}

void DockedWindow::closeActive()
{
    closeWindow(m_windows.active());
}

void DockedWindow::forwardToSingleView(wxEvent& event)
{
    if (m_windows.size() == 1)
        m_windows.infos().front()->deliverEvent(event);
}

void DockedWindow::onActiveChanged(DockedWindowInfo* previous, DockedWindowInfo* current)
{
    if (!previous)
        return;
    if (!current) {
        show(false);
        return;
    }
    wxWindow* oldView = previous->targetWindow();
    wxWindow* newView = current->targetWindow();
    if (newView) {
        if (m_panel && newView->GetParent() != m_panel)
            newView->Reparent(m_panel);
        newView->Show();
    }
    if (m_outerSizer && oldView && newView && oldView != newView) {
        if (wxSizer* sizer = newView->GetContainingSizer(); sizer && !m_outerSizer->GetItem(newView, true))
            sizer->Detach(newView);
        m_outerSizer->Replace(oldView, newView, true);
    }
    if (DockCaption* caption = m_caption.get()) {
        caption->setTitle(current->title);
        caption->setWindowButtons(current->buttons);
    }
    if (state() != DockedWindowState::AutoHidden)
        focusActiveLater();
    if (oldView && oldView != newView)
        oldView->Hide();
    updateTabStrip();
    if (DockPanel* panel = dockPanel())
        panel->layout();
    if (m_panel)
        m_panel->Layout();
    if (DockPanel* panel = dockPanel())
        panel->notifyLayoutChanged();
}

void DockedWindow::focusActiveLater()
{
    // Moving the toolkit's focus is the dearest step of an activation; activating several views in one go (a held
    // key, a workspace being read) moves it once, to the view active when the event has been handled.
    if (m_focusPending)
        return;
    m_focusPending = true;
    auto focus = [keep = DockComponentRef(this)] {
        auto* self = static_cast<DockedWindow*>(keep.get());
        self->m_focusPending = false;
        if (self->state() == DockedWindowState::AutoHidden || !self->m_panel)
            return;
        if (const DockedWindowInfoRef& active = self->m_windows.active())
            active->focus();
    };
    quor::MessageDelegateServer::instance().post(new quor::MessageDelegate0<decltype(focus)>(focus));
}

void DockedWindow::onFocusChanged(wxWindow* focused)
{
    if (!m_panel || !focused)
        return;
    bool inside = false;
    for (wxWindow* window = focused; window && !inside; window = window->GetParent())
        inside = window == m_panel;
    if (inside != m_active) {
        m_active = inside;
        m_panel->setActive(inside);
        updateResizeHandles();
        if (!inside) {
            if (MainDockPanel* main = mainDockPanel(); main && main->isAutoHideShown(this))
                main->startAutoHideTimer(100);
        }
    }
    if (m_active) {
        m_panel->Raise();
        if (const DockedWindowInfoRef& active = m_windows.active())
            active->moveToFront();
    }
}

void DockedWindow::updateTabStrip()
{
    if (!m_tabStrip || !m_panel)
        return;
    const bool shown = state() != DockedWindowState::AutoHidden && m_windows.visibleCount() > 1;
    if (shown == m_tabStrip->IsShown())
        return;
    m_tabStrip->Show(shown);
    m_panel->Layout();
}

void DockedWindow::refreshCaptionButtons()
{
    DockCaption* caption = m_caption.get();
    const DockedWindowInfoRef& active = m_windows.active();
    if (caption && active)
        caption->setWindowButtons(active->buttons);
}

bool DockedWindow::onPinToggled(bool checked)
{
    DockPanel* panel = dockPanel();
    MainDockPanel* main = mainDockPanel();
    if (!panel || !main || !panel->allowAutoHide())
        return false;
    main->setAutoHide(this, checked, true);
    main->retractAutoHidePanel(true);
    return true;
}

void DockedWindow::updatePinButton()
{
    DockCaption* caption = m_caption.get();
    if (!caption || !m_pinButton)
        return;
    if (MainDockPanel* main = mainDockPanel()) {
        DockPanel* panel = dockPanel();
        m_pinButton->setVisible(panel && panel->allowAutoHide() && main->mode() != 1);
    }
    caption->relayoutButtons();
}

void DockedWindow::updateCloseButton()
{
    DockCaption* caption = m_caption.get();
    if (!caption || !m_closeButton)
        return;
    DockPanel* panel = dockPanel();
    m_closeButton->setVisible(!panel || panel->allowClose());
    caption->relayoutButtons();
}

void DockedWindow::updateResizeHandles()
{
    if (!m_panel)
        return;
    if (m_showBorder || !m_active)
        m_panel->destroyResizeHandles();
    else
        m_panel->showResizeHandles();
}
