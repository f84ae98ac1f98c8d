#include "dock/DockPanel.h"

#include "core/archive/Archive.h"
#include "dock/DockSplitter.h"
#include "dock/DockedWindowInfo.h"
#include "dock/DragFrame.h"
#include "dock/DragInterfaces.h"
#include "gui/wx/FeedbackWindow.h"
#include "gui/wx/FreezeScope.h"

#include <algorithm>
#include <climits>

using quor::Archive;

namespace {

std::vector<DockPanel*>& registeredPanels()
{
    static std::vector<DockPanel*> s_panels;
    return s_panels;
}

void copyLayout(DockLayout& to, const DockLayout& from)
{
    to = from;
}

// Docks an existing component without a mouse drag: the target decides as for a drop.
class SimpleDragSource : public IDragDockSource {
public:
    explicit SimpleDragSource(const DockComponentRef& component) : m_component(component) {}

    void dragFinished(bool) override {}
    void draggedComponents(std::vector<DockComponent*>& components) override
    {
        components.push_back(m_component.get());
    }
    DragFrame* beginDrag() override { return nullptr; }
    void dragGeometry(DockLayout& layout) override
    {
        if (DockComponent* component = m_component.get())
            layout = component->dockLayout();
        else
            layout = DockLayout();
    }

private:
    DockComponentRef m_component;
};

} // namespace

wxSize DockWxSizerAdapter::CalcMin()
{
    DockComponent* root = m_root.get();
    if (!root) {
        m_minSize = wxSize(0, 0);
        return m_minSize;
    }
    root->updateSizeHints();
    m_minSize = wxSize(std::clamp(root->dockLayout().horz.min, 0, kMaxWindowExtent),
                       std::clamp(root->dockLayout().vert.min, 0, kMaxWindowExtent));
    return m_minSize;
}

void DockWxSizerAdapter::RepositionChildren(const wxSize&)
{
    DockComponent* root = m_root.get();
    if (!root)
        return;
    root->setRect(0, 0, m_size.x, m_size.y, 0);
    // A splitter lays out its sub-tree in setRect: a second layout would place every window of the tree again.
    if (!dynamic_cast<DockSplitter*>(root))
        root->layout();
}

void DockWxSizerAdapter::setRoot(const DockComponentRef& root)
{
    // The item list holds no windows of ours: emptying it deletes nothing.
    Clear(false);
    m_root = root;
}

DockPanel::DockPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxString("DockPanel"))
{
    setDockPanel(this);
    // The window's lifetime, not reference counting, ends a panel.
    addRef();
    m_sizer = new DockWxSizerAdapter;
    SetSizer(m_sizer);
    registeredPanels().push_back(this);
    Bind(wxEVT_SIZE, &DockPanel::onPanelSize, this);
}

DockPanel::~DockPanel()
{
    auto& panels = registeredPanels();
    panels.erase(std::remove(panels.begin(), panels.end(), this), panels.end());
    if (m_mainDockPanel && m_mainDockPanel != this) {
        auto& subPanels = const_cast<std::vector<DockPanel*>&>(m_mainDockPanel->subPanels());
        subPanels.erase(std::remove(subPanels.begin(), subPanels.end(), this), subPanels.end());
    }
    m_sizer->setRoot(DockComponentRef());
    m_root.reset();
}

wxWindow* DockPanel::contentWindow()
{
    return this;
}

void DockPanel::clear()
{
    DockedWindowList infos;
    moveWindowsTo(infos);
    takeChild(DockComponentRef());
}

wxRect DockPanel::fromLayoutRect(const wxRect& rect)
{
    return rect;
}

wxRect DockPanel::toLayoutRect(const wxRect& rect)
{
    return rect;
}

wxRect DockPanel::layoutToScreenRect(const wxRect& rect)
{
    return wxRect(ClientToScreen(rect.GetPosition()), rect.GetSize());
}

void DockPanel::notifyLayoutChanged()
{
    if (m_mainDockPanel && m_mainDockPanel != this)
        m_mainDockPanel->notifyLayoutChanged();
}

void DockPanel::collectChildren(std::vector<DockComponent*>& children)
{
    children.clear();
    if (DockComponent* root = m_root.get())
        children.push_back(root);
}

void DockPanel::serialize(Archive& archive)
{
    serializeLayout(archive);
    DockComponentRef root = m_root;
    serializeChild(archive, root, this, this);
    if (archive.isLoading())
        takeChild(root);
}

void DockPanel::serializeAutoHide(Archive& archive)
{
    if (DockComponent* root = m_root.get())
        root->serializeAutoHide(archive);
}

void DockPanel::layout()
{
    if (!m_layoutEnabled || !m_sizer) {
        m_layoutPending = true;
        return;
    }
    const wxSize min = m_sizer->CalcMin();
    const wxSize size = GetSize();
    if (size.x < min.x || size.y < min.y)
        SetMinSize(min);
    Layout();
    copyRootLayout();
    m_layoutPending = false;
    Refresh();
}

void DockPanel::copyRootLayout()
{
    if (DockComponent* root = m_root.get())
        copyLayout(dockLayout(), root->dockLayout());
}

void DockPanel::updateFlags()
{
    if (DockComponent* root = m_root.get())
        root->updateFlags();
}

void DockPanel::takeChild(const DockComponentRef& root)
{
    m_sizer->setRoot(root);
    m_root = root;
    if (DockComponent* component = m_root.get()) {
        component->setDockPanel(this);
        component->setParent(this);
        component->updateFlags();
    }
    layout();
    notifyLayoutChanged();
}

void DockPanel::replaceChild(DockComponent*, const DockComponentRef& replacement)
{
    takeChild(replacement);
}

bool DockPanel::canDrop(DockPosition position, IDragDockSource*, wxRect*)
{
    return position == DockPosition::Inside;
}

bool DockPanel::drop(IDragDockSource& source, DockPosition position)
{
    MainDockPanel* main = m_mainDockPanel;
    return main && main->dockAt(source, this, position);
}

void DockPanel::prune()
{
    if (DockComponent* root = m_root.get())
        root->prune();
}

void DockPanel::moveWindowsTo(DockedWindowList& list)
{
    if (DockComponent* root = m_root.get())
        root->moveWindowsTo(list);
}

DockComponent* DockPanel::hitTest(int x, int y, DockComponent* exclude)
{
    DockComponent* root = m_root.get();
    if (!root || root == exclude)
        return nullptr;
    return root->hitTest(x, y, exclude);
}

void DockPanel::show(bool visible)
{
    Show(visible);
    if (DockComponent* root = m_root.get())
        root->showRestoring(visible);
}

bool DockPanel::isEmpty() const
{
    return !m_root.get();
}

DockComponent* DockPanel::findByInfo(const DockedWindowInfoRef& info)
{
    DockComponent* root = m_root.get();
    return root ? root->findByInfo(info) : nullptr;
}

DockComponent* DockPanel::findByWindow(wxWindow* window)
{
    DockComponent* root = m_root.get();
    return root ? root->findByWindow(window) : nullptr;
}

DockComponent* DockPanel::findByTarget(DockedWindowTarget* target)
{
    DockComponent* root = m_root.get();
    return root ? root->findByTarget(target) : nullptr;
}

void DockPanel::setLayoutEnabled(bool enabled)
{
    m_layoutEnabled = enabled;
    if (enabled && m_layoutPending)
        layout();
}

bool DockPanel::allowDrag() const
{
    const bool own = m_allowDrag;
    return m_mainDockPanel && m_mainDockPanel != this ? own && m_mainDockPanel->allowDrag() : own;
}

bool DockPanel::allowResize() const
{
    const bool own = m_allowResize;
    return m_mainDockPanel && m_mainDockPanel != this ? own && m_mainDockPanel->allowResize() : own;
}

bool DockPanel::allowClose() const
{
    const bool own = m_allowClose;
    return m_mainDockPanel && m_mainDockPanel != this ? own && m_mainDockPanel->allowClose() : own;
}

bool DockPanel::allowAutoHide() const
{
    const bool own = m_allowAutoHide;
    return m_mainDockPanel && m_mainDockPanel != this ? own && m_mainDockPanel->allowAutoHide() : own;
}

DragFrame* DockPanel::createDragFrame(DockComponent* component, const quor::gui::wx::Icon& icon)
{
    return DragFrame::createForCaption(contentWindow(), component, icon);
}

DockComponent* DockPanel::findDockComponent(wxWindow* window)
{
    if (!window)
        return nullptr;
    // A copy: a look-up may create or destroy panels.
    const std::vector<DockPanel*> panels = registeredPanels();
    for (DockPanel* panel : panels) {
        if (DockComponent* found = panel->findByWindow(window))
            return found;
    }
    return nullptr;
}

const std::vector<DockPanel*>& DockPanel::panels()
{
    return registeredPanels();
}

void DockPanel::onPanelSize(wxSizeEvent& event)
{
    if (GetAutoLayout())
        Layout();
    event.Skip();
    copyRootLayout();
}

MainDockPanel::MainDockPanel(wxWindow* parent, int mode) : DockPanel(parent), m_mode(mode)
{
    setMainDockPanel(this);
    // The main panel's own rectangle is its layout area, not its root's: its own size handler replaces the
    // panel's.
    Unbind(wxEVT_SIZE, &MainDockPanel::onPanelSize, static_cast<DockPanel*>(this));
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) { onSize(event); });
}

MainDockPanel::~MainDockPanel()
{
    for (DockPanel* panel : m_subPanels)
        panel->setMainDockPanel(nullptr);
    m_subPanels.clear();
    m_activeComponent.reset();
}

wxRect MainDockPanel::screenLayoutRect()
{
    wxRect rect = layoutRect();
    rect.SetPosition(ClientToScreen(rect.GetPosition()));
    return rect;
}

wxRect MainDockPanel::layoutRect()
{
    if (wxSizer* sizer = GetSizer(); sizer && sizer == sizerAdapter())
        return wxRect(sizer->GetPosition(), sizer->GetSize());
    wxWindow* host = hostWindow();
    return host ? wxRect(host->GetPosition(), host->GetClientSize()) : wxRect();
}

bool MainDockPanel::add(const DockComponentRef& component, DockPosition position, DockComponent* target)
{
    SimpleDragSource source(component);
    if (!target)
        target = this;
    return target->drop(source, position);
}

void MainDockPanel::clampPoint(int&, int&)
{
}

bool MainDockPanel::setAutoHide(DockComponent*, bool, bool)
{
    return false;
}

void MainDockPanel::retractAutoHidePanel(bool)
{
}

void MainDockPanel::removeAutoHide(DockComponent*)
{
}

bool MainDockPanel::isAutoHidden(DockComponent*)
{
    return false;
}

void MainDockPanel::registerAutoHide(Archive&, DockComponent*)
{
}

void MainDockPanel::onSelectionChanged()
{
}

bool MainDockPanel::isAutoHideShown(DockComponent*)
{
    return false;
}

void MainDockPanel::startAutoHideTimer(int)
{
}

wxRect MainDockPanel::snapRect(const wxRect& rect, int, DockComponent*)
{
    return rect;
}

wxRect MainDockPanel::clampRect(const wxRect& rect, int)
{
    return rect;
}

void MainDockPanel::updateFractions()
{
}

void MainDockPanel::onSize(wxSizeEvent& event)
{
    quor::gui::wx::FreezeScope freeze(this);
    applySize();
    event.Skip();
}

void MainDockPanel::applySize()
{
    if (GetAutoLayout())
        Layout();
    const wxRect area = layoutRect();
    dockLayout().horz.position = area.x;
    dockLayout().vert.position = area.y;
    dockLayout().horz.size = area.width;
    dockLayout().vert.size = area.height;
}

wxWindow* MainDockPanel::contentWindow()
{
    return hostWindow();
}

void MainDockPanel::notifyLayoutChanged()
{
    if (m_sizingDepth > 0) {
        m_changedWhileSizing = true;
        return;
    }
    layoutChanged.emit();
}

void MainDockPanel::SizingScope::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (--m_panel.m_sizingDepth > 0)
        return;
    // What thawing the panel would do: one repaint of the panel and every window in it.
    m_panel.Refresh();
    if (m_panel.m_changedWhileSizing) {
        m_panel.m_changedWhileSizing = false;
        m_panel.layoutChanged.emit();
    }
}

bool MainDockPanel::drop(IDragDockSource& source, DockPosition position)
{
    return dockAt(source, this, position);
}

void MainDockPanel::prune()
{
    const std::vector<DockPanel*> panels = m_subPanels;
    for (DockPanel* panel : panels)
        panel->prune();
    DockPanel::prune();
}

void MainDockPanel::serialize(Archive& archive)
{
    DockPanel::serialize(archive);
    quor::ArchiveElementScope element(archive);
    if (!element.begin(L"panels"))
        return;
    if (archive.isSaving()) {
        for (DockPanel* panel : m_subPanels) {
            DockComponentRef child(panel);
            serializeChild(archive, child, this, this);
        }
        return;
    }
    // Child components one after another until none is left; a child that fails to read is skipped.
    for (bool found = true; found;) {
        DockComponentRef child;
        serializeChild(archive, child, this, this, &found);
        if (auto* panel = dynamic_cast<DockPanel*>(child.get()))
            addSubPanel(panel);
    }
}

bool MainDockPanel::startsImmediately(const quor::gui::wx::DragInfo&)
{
    return false;
}

void MainDockPanel::addSubPanel(DockPanel* panel)
{
    if (!panel || panel == this || std::find(m_subPanels.begin(), m_subPanels.end(), panel) != m_subPanels.end())
        return;
    m_subPanels.push_back(panel);
    panel->setMainDockPanel(this);
}

DockPanel* MainDockPanel::panelAt(const wxPoint& screenPoint)
{
    return panelAt(screenPoint, quor::gui::wx::findWindowAtScreenPoint(screenPoint));
}

DockPanel* MainDockPanel::panelAt(const wxPoint& screenPoint, wxWindow* under)
{
    const auto holds = [&](DockPanel* panel) {
        if (!panel->GetScreenRect().Contains(screenPoint))
            return false;
        for (wxWindow* window = under; window; window = window->GetParent()) {
            if (window == panel)
                return true;
        }
        return false;
    };
    for (DockPanel* panel : m_subPanels) {
        if (holds(panel))
            return panel;
    }
    return holds(this) ? this : nullptr;
}

void MainDockPanel::clampLayout(DockLayout& layout)
{
    // 64-bit sums: a corrupt size must not overflow the last pixel.
    int left = layout.horz.position;
    int top = layout.vert.position;
    long long rightWide = static_cast<long long>(layout.horz.position) + layout.horz.size - 1;
    long long bottomWide = static_cast<long long>(layout.vert.position) + layout.vert.size - 1;
    int right = int(std::clamp<long long>(rightWide, INT_MIN, INT_MAX));
    int bottom = int(std::clamp<long long>(bottomWide, INT_MIN, INT_MAX));
    clampPoint(left, top);
    clampPoint(right, bottom);
    layout.horz.position = left;
    layout.vert.position = top;
    layout.horz.size = int(std::clamp<long long>(static_cast<long long>(right) - left + 1, INT_MIN, INT_MAX));
    layout.vert.size = int(std::clamp<long long>(static_cast<long long>(bottom) - top + 1, INT_MIN, INT_MAX));
}
