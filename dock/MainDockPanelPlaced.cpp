#include "dock/MainDockPanelPlaced.h"

#include "core/archive/Archive.h"
#include "core/archive/ArchiveXml.h"
#include "core/diag/Exception.h"
#include "core/diag/Logger.h"
#include "core/objects/MessageDelegateServer.h"
#include "core/xml/Dom.h"
#include "core/xml/DomReader.h"
#include "core/xml/XmlWriteOptions.h"
#include "dock/DockDropTracker.h"
#include "dock/DockedWindow.h"
#include "dock/DockedWindowInfo.h"
#include "dock/DragFrame.h"
#include "dock/PlacedLayoutGeometry.h"
#include "gui/wx/App.h"
#include "gui/wx/DragEventHandler.h"
#include "gui/wx/FreezeScope.h"
#include "gui/wx/HandlerBoundary.h"
#include "gui/wx/MenuPopup.h"
#include "gui/wx/MessageBox.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/utils.h>

using quor::Archive;
using quor::String;
using quor::gui::wx::DragInfo;
using quor::gui::wx::FreezeScope;

namespace {

// The window itself unless it is being destroyed (freezing a dying window is pointless).
wxWindow* freezable(wxWindow* window)
{
    return window && !window->IsBeingDeleted() ? window : nullptr;
}

bool degenerate(const DockLayout& layout)
{
    return layout.horz.frac1 == layout.horz.frac2 || layout.vert.frac1 == layout.vert.frac2;
}

// Fractions of the first and last pixel of the rectangle within an area whose last pixel is at (right, bottom).
void setFractions(DockLayout& layout, const wxRect& rect, double right, double bottom)
{
    if (right > 0) {
        layout.horz.frac1 = rect.x / right;
        layout.horz.frac2 = (static_cast<double>(rect.x) + rect.width - 1) / right;
    }
    if (bottom > 0) {
        layout.vert.frac1 = rect.y / bottom;
        layout.vert.frac2 = (static_cast<double>(rect.y) + rect.height - 1) / bottom;
    }
}

// The extent of one axis for a dropped window: its best size, else its minimum, else the default.
int droppedExtent(const DockLayoutAxis& axis)
{
    const int extent = std::max(axis.best, std::max(axis.min, -1));
    return extent < 0 ? MainDockPanelPlaced::kDefaultExtent : std::min(extent, kMaxWindowExtent);
}

int truncated(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(value, double(-kMaxDockExtent), double(kMaxDockExtent)));
}

bool isNameChar(wchar_t c)
{
    return c == L'_' || c == L':' || c == L'-' || c == L'.' || (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') ||
           (c >= L'A' && c <= L'Z') || c > 0x7f;
}

} // namespace

MainDockPanelPlacedInternal::MainDockPanelPlacedInternal(MainDockPanelPlaced* owner)
    : wxScrolledWindow(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, wxString("panel")),
      m_owner(owner)
{
    SetScrollRate(kScrollRate, kScrollRate);
    Bind(wxEVT_CHILD_FOCUS, &MainDockPanelPlacedInternal::onChildFocus, this);
}

void MainDockPanelPlacedInternal::Scroll(int x, int y)
{
    if (x == 0 && y == 0)
        return;
    const wxPoint before = GetViewStart();
    wxScrolledWindow::Scroll(x, y);
    if (GetViewStart() != before && m_owner)
        m_owner->updateSelectionFrame();
}

void MainDockPanelPlacedInternal::onChildFocus(wxChildFocusEvent&)
{
}

MainDockPanelPlaced::MainDockPanelPlaced(wxWindow* parent) : MainDockPanel(parent, 1)
{
    m_canvas = new MainDockPanelPlacedInternal(this);
    sizeCanvas();
    m_canvas->Bind(wxEVT_LEFT_DOWN, &MainDockPanelPlaced::onCanvasLeftDown, this);
    m_canvas->Bind(wxEVT_SIZE, &MainDockPanelPlaced::onCanvasSize, this);
    for (const auto type :
         {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
          wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        m_canvas->Bind(type, &MainDockPanelPlaced::onCanvasScroll, this);
    deferredUpdate.connect(this, [this] { updateVirtualSize(); });
    Bind(wxEVT_UPDATE_UI, &MainDockPanelPlaced::onUpdateUi, this);
}

MainDockPanelPlaced::~MainDockPanelPlaced()
{
    deferredUpdate.disconnect(this);
    if (wxWindow* frame = m_dragFrame.get())
        frame->Destroy();
    m_dropTracker.reset();
    m_selection.clear();
    m_windows.clear();
}

void MainDockPanelPlaced::sizeCanvas()
{
    if (m_canvas)
        m_canvas->SetSize(GetClientSize());
}

void MainDockPanelPlaced::placeNewWindow(DockComponent*, const wxPoint&)
{
}

void MainDockPanelPlaced::copySelection()
{
}

void MainDockPanelPlaced::paste()
{
}

void MainDockPanelPlaced::appendContextMenuItems(quor::gui::wx::MenuPopup& menu)
{
    const quor::GuardedPtr<DockComponent> self(this);
    menu.append(wxID_ANY, quor::translate(L"&Copy"), quor::translate(L"Copies the selected windows to the clipboard."),
                [self] {
                    if (auto* panel = dynamic_cast<MainDockPanelPlaced*>(self.get()))
                        panel->copySelection();
                });
    menu.append(wxID_ANY, quor::translate(L"&Clear Selection"), quor::translate(L"Clears the window selection."),
                [self] {
                    if (auto* panel = dynamic_cast<MainDockPanelPlaced*>(self.get()))
                        panel->clearSelection();
                });
    menu.AppendSeparator();
    menu.append(wxID_ANY, quor::translate(L"&Close Selected Windows"),
                quor::translate(L"Closes all the selected windows."), [self] {
                    if (auto* panel = dynamic_cast<MainDockPanelPlaced*>(self.get()))
                        panel->closeSelectedWindows();
                });
}

void MainDockPanelPlaced::showContextMenu()
{
    quor::gui::wx::MenuPopup menu;
    appendContextMenuItems(menu);
    PopupMenu(&menu);
}

bool MainDockPanelPlaced::Show(bool show)
{
    if (!show)
        showWindows(false);
    const bool changed = MainDockPanel::Show(show);
    if (changed) {
        if (!show) {
            showSelectionFrame(false);
        } else {
            showWindows(true);
            if (!selectedWindows().empty()) {
                showSelectionFrame(true);
                updateSelectionFrame();
            }
            layout();
        }
    }
    return changed;
}

wxRect MainDockPanelPlaced::fromLayoutRect(const wxRect& rect)
{
    wxPoint origin;
    if (m_canvas)
        origin = m_canvas->CalcScrolledPosition(wxPoint(0, 0));
    return wxRect(rect.x + origin.x, rect.y + origin.y, rect.width, rect.height);
}

wxRect MainDockPanelPlaced::toLayoutRect(const wxRect& rect)
{
    wxPoint origin;
    if (m_canvas)
        origin = m_canvas->CalcUnscrolledPosition(wxPoint(0, 0));
    return wxRect(rect.x + origin.x, rect.y + origin.y, rect.width, rect.height);
}

wxRect MainDockPanelPlaced::layoutToScreenRect(const wxRect& rect)
{
    const wxRect local = fromLayoutRect(rect);
    const wxPoint screen =
        m_canvas ? m_canvas->ClientToScreen(local.GetPosition()) : ClientToScreen(local.GetPosition());
    return wxRect(screen, local.GetSize());
}

wxWindow* MainDockPanelPlaced::hostWindow()
{
    return m_canvas;
}

wxRect MainDockPanelPlaced::screenLayoutRect()
{
    if (!m_canvas)
        return wxRect();
    return wxRect(m_canvas->GetScreenPosition(), m_canvas->GetSize());
}

wxRect MainDockPanelPlaced::layoutRect()
{
    if (!m_canvas)
        return wxRect();
    return wxRect(m_canvas->GetPosition(), m_canvas->GetClientSize());
}

bool MainDockPanelPlaced::add(const DockComponentRef& component, DockPosition position, DockComponent* target)
{
    m_insertionPoint = m_cascadePoint;
    m_cascadePoint.x += kCascadeStep;
    m_cascadePoint.y += kCascadeStep;
    if (GetSize().y - kDefaultExtent < m_cascadePoint.y)
        m_cascadePoint = wxPoint(0, 0);
    return MainDockPanel::add(component, position, target);
}

bool MainDockPanelPlaced::dockAt(IDragDockSource& source, DockComponent*, DockPosition)
{
    FreezeScope freeze(freezable(this));
    std::vector<DockComponent*> components;
    source.draggedComponents(components);
    // The components are held while they move between trees.
    std::vector<DockComponentRef> held(components.begin(), components.end());
    const bool several = components.size() > 1;
    bool added = false;
    for (DockComponent* component : components) {
        if (!component)
            continue;
        const auto onPage =
            std::find_if(m_windows.begin(), m_windows.end(),
                         [component](const DockComponentRef& window) { return window.get() == component; });
        if (onPage != m_windows.end())
            continue;
        if (DockComponent* parentNode = component->parent())
            parentNode->removeChild(DockComponentRef(component));
        m_windows.emplace_back(component);
        component->setDockPanel(this);
        component->setParent(this);
        component->updateSizeHints();
        DockLayout layout = component->dockLayout();
        layout.horz.position = m_insertionPoint.x;
        layout.vert.position = m_insertionPoint.y;
        layout.horz.size = droppedExtent(layout.horz);
        layout.vert.size = droppedExtent(layout.vert);
        clampLayout(layout);
        component->setRect(layout.horz.position, layout.vert.position, layout.horz.size, layout.vert.size, 3);
        if (several)
            placeNewWindow(component, m_insertionPoint);
        component->layout();
        component->focus();
        added = true;
    }
    if (added)
        notifyLayoutChanged();
    return added;
}

void MainDockPanelPlaced::clampPoint(int& x, int& y)
{
    wxSize virtualSize(1, 1);
    if (m_canvas) {
        const wxSize own = m_canvas->GetVirtualSize();
        const wxSize client = m_canvas->GetClientSize();
        virtualSize = wxSize(std::max(own.x, client.x), std::max(own.y, client.y));
    }
    x = std::max(0, std::min(x, virtualSize.x - 1));
    y = std::max(0, std::min(y, virtualSize.y - 1));
}

void MainDockPanelPlaced::onSelectionChanged()
{
    showSelectionFrame(!selectedWindows().empty());
}

wxRect MainDockPanelPlaced::snapRect(const wxRect& rect, int edges, DockComponent* exclude)
{
    wxRect snapped = rect;
    for (const int edge : {ResizeEdge::Top, ResizeEdge::Left, ResizeEdge::Right, ResizeEdge::Bottom}) {
        if (edges & edge)
            snapToNeighbours(edge, snapped, exclude);
    }
    return snapped;
}

wxRect MainDockPanelPlaced::clampRect(const wxRect& rect, int edges)
{
    wxRect clamped = rect;
    int right = INT_MAX;
    int bottom = INT_MAX;
    clampPoint(right, bottom);
    const long long virtualWidth = static_cast<long long>(right) + 1;
    const long long virtualHeight = static_cast<long long>(bottom) + 1;
    if ((edges & ResizeEdge::Top) && clamped.y < 0) {
        clamped.height += clamped.y;
        clamped.y = 0;
    }
    if ((edges & ResizeEdge::Left) && clamped.x < 0) {
        clamped.width += clamped.x;
        clamped.x = 0;
    }
    if ((edges & ResizeEdge::Right) && static_cast<long long>(clamped.x) + clamped.width > virtualWidth)
        clamped.width = static_cast<int>(virtualWidth - clamped.x);
    if ((edges & ResizeEdge::Bottom) && static_cast<long long>(clamped.y) + clamped.height > virtualHeight)
        clamped.height = static_cast<int>(virtualHeight - clamped.y);
    return clamped;
}

void MainDockPanelPlaced::updateFractions()
{
    const wxRect area = layoutRect();
    for (const DockComponentRef& window : m_windows) {
        if (DockComponent* component = window.get())
            setFractions(component->dockLayout(), component->rect(), area.width - 1.0, area.height - 1.0);
    }
}

void MainDockPanelPlaced::onSize(wxSizeEvent& event)
{
    sizeCanvas();
    MainDockPanel::onSize(event);
    updateVirtualSize();
}

void MainDockPanelPlaced::collectChildren(std::vector<DockComponent*>& children)
{
    children.clear();
    for (const DockComponentRef& window : m_windows) {
        if (DockComponent* component = window.get())
            children.push_back(component);
    }
}

void MainDockPanelPlaced::serialize(Archive& archive)
{
    {
        const quor::ArchiveAttributeScope scope(archive, L"is_stretch_mode");
        if (scope.isOpen()) {
            bool stretch = m_stretchMode;
            try {
                archive.transfer(stretch);
                m_stretchMode = stretch;
            } catch (const quor::Exception& error) {
                if (archive.isSaving())
                    throw;
                // A flag that does not read leaves the mode as it was.
                if (auto* logger = quor::logging::globalLogger())
                    logger->log(quor::logging::Level::Warning,
                                "Placed layout: is_stretch_mode does not read: ", error.message());
            }
        }
    }
    MainDockPanel::serialize(archive);
    quor::ArchiveElementScope element(archive);
    if (!element.begin(L"components"))
        return;
    if (archive.isSaving()) {
        for (const DockComponentRef& window : m_windows) {
            DockComponentRef child = window;
            serializeChild(archive, child, this, this);
        }
        return;
    }
    // Child components one after another until none is left; one that fails to read is skipped.
    for (bool found = true; found;) {
        DockComponentRef child;
        serializeChild(archive, child, this, this, &found);
        if (child)
            m_windows.push_back(child);
    }
}

void MainDockPanelPlaced::serializeAutoHide(Archive& archive)
{
    const std::vector<DockComponentRef> windows = m_windows;
    for (const DockComponentRef& window : windows) {
        if (DockComponent* component = window.get())
            component->serializeAutoHide(archive);
    }
    if (!archive.isLoading())
        return;
    const bool anyDegenerate = std::any_of(m_windows.begin(), m_windows.end(), [](const DockComponentRef& window) {
        return window.get() && degenerate(window->dockLayout());
    });
    if (anyDegenerate)
        fractionsFromBoundingRect();
    if (m_stretchMode) {
        relayoutByFractions();
        quor::MessageDelegateServer::instance().postSignal(deferredUpdate);
    }
}

void MainDockPanelPlaced::fractionsFromBoundingRect()
{
    const wxRect bounds = contentBoundingRect();
    const double right = static_cast<double>(bounds.x) + bounds.width - 1;
    const double bottom = static_cast<double>(bounds.y) + bounds.height - 1;
    for (const DockComponentRef& window : m_windows) {
        if (DockComponent* component = window.get())
            setFractions(component->dockLayout(), component->rect(), right, bottom);
    }
}

void MainDockPanelPlaced::layout()
{
    FreezeScope freeze(freezable(this));
    DockPanel::layout();
    sizeCanvas();
    const std::vector<DockComponentRef> windows = m_windows;
    for (const DockComponentRef& window : windows) {
        if (DockComponent* component = window.get())
            component->layout();
    }
    updateVirtualSize();
}

void MainDockPanelPlaced::updateFlags()
{
    for (const DockComponentRef& window : m_windows) {
        if (DockComponent* component = window.get())
            component->updateFlags();
    }
}

void MainDockPanelPlaced::takeChild(const DockComponentRef& child)
{
    // The placed layout has no root: a component handed to it from code is docked like an added one.
    if (child)
        add(child, DockPosition::Inside);
}

void MainDockPanelPlaced::replaceChild(DockComponent* previous, const DockComponentRef& replacement)
{
    if (DockComponent* component = replacement.get()) {
        for (DockComponentRef& window : m_windows) {
            if (window.get() == previous && previous)
                window = replacement;
        }
        component->setDockPanel(this);
        component->setParent(this);
    } else if (m_pruning) {
        for (DockComponentRef& window : m_windows) {
            if (window.get() == previous)
                window.reset();
        }
    } else {
        std::erase_if(m_windows, [previous](const DockComponentRef& window) { return window.get() == previous; });
    }
    if (!m_pruning)
        layout();
    notifyLayoutChanged();
}

void MainDockPanelPlaced::prune()
{
    const bool wasPruning = m_pruning;
    m_pruning = true;
    try {
        MainDockPanel::prune();
        const std::vector<DockComponentRef> windows = m_windows;
        for (const DockComponentRef& window : windows) {
            if (DockComponent* component = window.get())
                component->prune();
        }
    } catch (...) {
        m_pruning = wasPruning;
        throw;
    }
    m_pruning = wasPruning;
    std::erase_if(m_windows, [](const DockComponentRef& window) { return !window.get(); });
}

void MainDockPanelPlaced::moveWindowsTo(DockedWindowList& list)
{
    for (const DockComponentRef& window : m_windows) {
        if (DockComponent* component = window.get())
            component->moveWindowsTo(list);
    }
}

DockComponent* MainDockPanelPlaced::hitTest(int x, int y, DockComponent* exclude)
{
    if (!m_canvas)
        return nullptr;
    // The canvas's children from the top of the stacking order: the toolkit keeps them in creation order and
    // reorders them on Raise only natively, so the order of the windows' panels among the canvas's children is
    // the best order the toolkit maintains; later children lie above earlier ones.
    const wxWindowList& children = m_canvas->GetChildren();
    DockComponent* best = nullptr;
    long bestRank = LONG_MAX;
    for (const DockComponentRef& window : m_windows) {
        DockComponent* component = window.get();
        if (!component || component == exclude)
            continue;
        DockComponent* hit = component->hitTest(x, y, exclude);
        if (!hit)
            continue;
        long rank = LONG_MAX - 1;
        long index = 0;
        wxWindow* own = hit->window();
        for (auto node = children.GetLast(); node; node = node->GetPrevious(), ++index) {
            if (node->GetData() == own) {
                rank = index;
                break;
            }
        }
        if (rank < bestRank) {
            best = hit;
            bestRank = rank;
        }
    }
    return best;
}

void MainDockPanelPlaced::show(bool visible)
{
    Show(visible);
}

bool MainDockPanelPlaced::isEmpty() const
{
    return std::none_of(m_windows.begin(), m_windows.end(),
                        [](const DockComponentRef& window) { return window.get(); });
}

DockComponent* MainDockPanelPlaced::findByInfo(const DockedWindowInfoRef& info)
{
    for (const DockComponentRef& window : m_windows) {
        if (DockComponent* component = window.get()) {
            if (DockComponent* found = component->findByInfo(info))
                return found;
        }
    }
    return nullptr;
}

DockComponent* MainDockPanelPlaced::findByWindow(wxWindow* target)
{
    for (const DockComponentRef& window : m_windows) {
        if (DockComponent* component = window.get()) {
            if (DockComponent* found = component->findByWindow(target))
                return found;
        }
    }
    return nullptr;
}

DockComponent* MainDockPanelPlaced::findByTarget(DockedWindowTarget* target)
{
    for (const DockComponentRef& window : m_windows) {
        if (DockComponent* component = window.get()) {
            if (DockComponent* found = component->findByTarget(target))
                return found;
        }
    }
    return nullptr;
}

std::vector<DockComponent*> MainDockPanelPlaced::movedComponents(const DragInfo& info)
{
    std::vector<DockComponent*> moved;
    auto* component = dynamic_cast<DockComponent*>(info.source);
    if (component && component->mainDockPanel() == this)
        moved.push_back(component);
    return moved;
}

bool MainDockPanelPlaced::startsImmediately(const DragInfo& info)
{
    return dynamic_cast<DockComponent*>(info.source) != nullptr;
}

void MainDockPanelPlaced::onDragStart(const DragInfo& info)
{
    auto* source = dynamic_cast<IDragDockSource*>(info.source);
    const std::vector<DockComponent*> moved = movedComponents(info);
    if (!moved.empty()) {
        m_dragStart = moved.front()->rect().GetPosition();
        moved.front()->raise();
    } else if (source) {
        if (wxWindow* old = m_dragFrame.get())
            old->Destroy();
        DragFrame* frame = source->beginDrag();
        m_dragFrame = frame;
        if (frame) {
            frame->Move(info.position - wxPoint(1, 1));
            frame->ShowWithoutActivating();
        }
    }
    m_dropTracker.reset();
    if (source) {
        m_dropTracker = std::make_unique<DockDropTracker>(this);
        m_dropTracker->update(info);
    }
}

void MainDockPanelPlaced::onDragMove(const DragInfo& info)
{
    if (wxWindow* frame = m_dragFrame.get()) {
        frame->Move(info.position - wxPoint(1, 1));
        setInsertionPoint(frame->GetPosition());
    } else if (const std::vector<DockComponent*> moved = movedComponents(info); !moved.empty()) {
        moveDragged(moved.front(), info);
    }
    if (m_dropTracker)
        m_dropTracker->update(info);
}

void MainDockPanelPlaced::moveDragged(DockComponent* component, const DragInfo& info)
{
    const wxRect old = component->rect();
    int x = m_dragStart.x + info.position.x - info.startPosition.x;
    int y = m_dragStart.y + info.position.y - info.startPosition.y;
    clampPoint(x, y);
    const wxRect rect(x, y, old.width, old.height);
    const wxRect snapped =
        snapRect(rect, ResizeEdge::Top | ResizeEdge::Left | ResizeEdge::Right | ResizeEdge::Bottom, component);
    if (snapped != rect) {
        if (snapped.x != rect.x)
            x = snapped.x;
        if (snapped.y != rect.y)
            y = snapped.y;
        if (snapped.x == rect.x && snapped.width != rect.width)
            x = snapped.x + snapped.width - old.width;
        if (snapped.y == rect.y && snapped.height != rect.height)
            y = snapped.y + snapped.height - old.height;
    }
    component->setRect(x, y, old.width, old.height, 1);
    const wxRect area = layoutRect();
    setFractions(component->dockLayout(), component->rect(), area.width - 1.0, area.height - 1.0);
    component->layout();
}

bool MainDockPanelPlaced::onDrop(bool cancelled, const DragInfo& info)
{
    if (wxWindow* frame = m_dragFrame.get())
        frame->Destroy();
    m_dragFrame = nullptr;
    std::unique_ptr<DockDropTracker> tracker = std::move(m_dropTracker);
    bool dropped = false;
    auto* source = dynamic_cast<IDragDockSource*>(info.source);
    if (!cancelled && source) {
        // A release on a site drops there; anywhere else the page itself takes the windows (at the insertion point).
        const quor::GuardedPtr<DockComponent> target(tracker ? tracker->target() : nullptr);
        const DockPosition position = tracker ? tracker->position() : DockPosition::Inside;
        tracker.reset();
        FreezeScope freeze(freezable(this));
        if (DockComponent* component = target.get())
            dropped = component->drop(*source, position);
        else
            dropped = drop(*source, DockPosition::Inside);
    }
    tracker.reset();
    updateVirtualSize();
    return dropped;
}

void MainDockPanelPlaced::onDragEnd(bool, const DragInfo&)
{
    prune();
    layout();
}

void MainDockPanelPlaced::resizeTo(int, const wxRect&)
{
}

wxRect MainDockPanelPlaced::resizeRect()
{
    return layoutToScreenRect(m_selectionBounds);
}

void MainDockPanelPlaced::endResize()
{
    layout();
}

void MainDockPanelPlaced::setStretchMode(bool stretch)
{
    m_stretchMode = stretch;
    if (stretch)
        updateFractions();
}

wxRect MainDockPanelPlaced::contentBoundingRect() const
{
    wxRect bounds;
    for (const DockComponentRef& window : m_windows) {
        const DockComponent* component = window.get();
        if (!component)
            continue;
        const wxRect rect = component->rect();
        if (rect.IsEmpty())
            continue;
        bounds = bounds.IsEmpty() ? rect : bounds.Union(rect);
    }
    return bounds;
}

wxRect MainDockPanelPlaced::contentRectOnCanvas()
{
    bool any = false;
    long long left = LLONG_MAX;
    long long top = LLONG_MAX;
    long long right = LLONG_MIN;
    long long bottom = LLONG_MIN;
    for (const DockComponentRef& window : m_windows) {
        const DockComponent* component = window.get();
        if (!component)
            continue;
        const wxRect rect = component->rect();
        any = true;
        left = std::min<long long>(left, rect.x);
        top = std::min<long long>(top, rect.y);
        right = std::max<long long>(right, static_cast<long long>(rect.x) + rect.width - 1);
        bottom = std::max<long long>(bottom, static_cast<long long>(rect.y) + rect.height - 1);
    }
    if (!any)
        return wxRect(0, 0, 0, 0);
    const auto toInt = [](long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); };
    return fromLayoutRect(wxRect(toInt(left), toInt(top), toInt(right - left + 1), toInt(bottom - top + 1)));
}

void MainDockPanelPlaced::setInsertionPoint(const wxPoint& screenPoint)
{
    m_insertionPoint = m_canvas ? m_canvas->ScreenToClient(screenPoint) : ScreenToClient(screenPoint);
}

bool MainDockPanelPlaced::snapToNeighbours(int edge, wxRect& rect, DockComponent* exclude)
{
    if (placed::snapEdge(edge, rect, layoutRect()))
        return true;
    for (const DockComponentRef& window : m_windows) {
        DockComponent* component = window.get();
        if (!component || component == exclude)
            continue;
        if (placed::snapEdge(edge, rect, component->rect()))
            return true;
    }
    return false;
}

void MainDockPanelPlaced::relayoutByFractions()
{
    if (!m_stretchMode)
        return;
    const wxSize client = GetClientSize();
    const double right = client.x - 1.0;
    const double bottom = client.y - 1.0;
    m_scratchRects.clear();
    bool horizontal = true;
    bool vertical = true;
    for (const DockComponentRef& window : m_windows) {
        const DockComponent* component = window.get();
        if (!component) {
            m_scratchRects.emplace_back();
            continue;
        }
        const DockLayout& layout = component->dockLayout();
        if (degenerate(layout))
            return;
        const int left = truncated(right * layout.horz.frac1);
        const int top = truncated(bottom * layout.vert.frac1);
        const int last = truncated(right * layout.horz.frac2);
        const int lowest = truncated(bottom * layout.vert.frac2);
        const wxSize built(last - left + 1, lowest - top + 1);
        const wxSize clamped = component->clampSize(built);
        if (clamped.x != built.x)
            horizontal = false;
        if (clamped.y != built.y)
            vertical = false;
        if (!horizontal && !vertical)
            return;
        m_scratchRects.emplace_back(wxPoint(left, top), clamped);
    }
    for (std::size_t i = 0; i < m_windows.size() && i < m_scratchRects.size(); ++i) {
        DockComponent* component = m_windows[i].get();
        if (!component)
            continue;
        const wxRect current = component->rect();
        const wxRect& target = m_scratchRects[i];
        component->setRect(horizontal ? target.x : current.x, vertical ? target.y : current.y,
                           horizontal ? target.width : current.width, vertical ? target.height : current.height, 0);
    }
    layout();
    updateSelectionFrame();
}

void MainDockPanelPlaced::updateVirtualSize()
{
    m_virtualSizePending = true;
    if (m_moveDepth >= 1 || !m_canvas)
        return;
    int unitX = 0;
    int unitY = 0;
    m_canvas->GetViewStart(&unitX, &unitY);
    int pixelsX = 0;
    int pixelsY = 0;
    m_canvas->GetScrollPixelsPerUnit(&pixelsX, &pixelsY);
    wxRect extent(0, 0, 1, 1);
    for (const DockComponentRef& window : m_windows) {
        if (const DockComponent* component = window.get()) {
            const wxRect rect = component->rect();
            if (!rect.IsEmpty())
                extent.Union(rect);
        }
    }
    const int width = std::clamp(extent.GetRight() + 1, 1, kMaxWindowExtent);
    const int height = std::clamp(extent.GetBottom() + 1, 1, kMaxWindowExtent);
    // Content that fitted the client area before and still does changes nothing visible (the effective virtual
    // size is the client size, the view at the origin): the toolkit's scroll bars are left alone, which saves most
    // of the cost of placing windows on a page that does not scroll.
    const wxSize client = m_canvas->GetClientSize();
    if (width <= client.x && height <= client.y && client == m_fittedClient && unitX == 0 && unitY == 0) {
        m_virtualSizePending = false;
        return;
    }
    {
        FreezeScope freeze(freezable(m_canvas));
        m_canvas->SetVirtualSize(1, 1);
        m_canvas->SetVirtualSize(width, height);
        const wxSize visible = m_canvas->GetClientSize();
        const int visibleX = pixelsX >= 1 ? visible.x / pixelsX : 0;
        const int visibleY = pixelsY >= 1 ? visible.y / pixelsY : 0;
        const int totalX = pixelsX >= 1 ? width / pixelsX : 0;
        const int totalY = pixelsY >= 1 ? height / pixelsY : 0;
        m_canvas->Scroll(std::max(0, std::min(unitX, totalX - visibleX)),
                         std::max(0, std::min(unitY, totalY - visibleY)));
        const wxSize after = m_canvas->GetClientSize();
        m_fittedClient = width <= after.x && height <= after.y ? after : wxSize(-1, -1);
    }
    m_virtualSizePending = false;
}

void MainDockPanelPlaced::showWindows(bool show)
{
    const std::vector<DockComponentRef> windows = m_windows;
    for (const DockComponentRef& window : windows) {
        if (DockComponent* component = window.get())
            component->showRestoring(show);
    }
}

std::size_t MainDockPanelPlaced::placeInFreeArea(DockComponent* window)
{
    if (!window)
        return 0;
    m_occupiedRects.clear();
    for (const DockComponentRef& other : m_windows) {
        if (const DockComponent* component = other.get(); component && component != window)
            m_occupiedRects.push_back(component->rect());
    }
    const wxRect current = window->rect();
    // The area is the canvas's client size (the size of the layout rectangle, without asking for its position).
    m_freeList.update(m_canvas ? m_canvas->GetClientSize() : wxSize(), m_occupiedRects);
    const placed::FreePlacement placement = m_freeList.find(current.GetSize());
    window->setRect(placement.position.x, placement.position.y, current.width, current.height, 3);
    // Only the moved window changes: it is laid out alone, and the canvas's extent follows.
    window->layout();
    updateVirtualSize();
    notifyLayoutChanged();
    return placement.freeCount;
}

std::vector<DockComponent*> MainDockPanelPlaced::selectedWindows() const
{
    std::vector<DockComponent*> selected;
    for (const DockComponentRef& window : m_windows) {
        if (DockComponent* component = window.get(); component && component->isSelected())
            selected.push_back(component);
    }
    return selected;
}

void MainDockPanelPlaced::clearSelection()
{
    for (const DockComponentRef& window : m_windows) {
        if (DockComponent* component = window.get())
            component->setSelected(false);
    }
    m_selection.clear();
    onSelectionChanged();
}

void MainDockPanelPlaced::selectWindows(const std::vector<DockComponent*>& components)
{
    for (DockComponent* component : components) {
        const bool onPage =
            std::any_of(m_windows.begin(), m_windows.end(),
                        [component](const DockComponentRef& window) { return window.get() == component; });
        if (component && onPage)
            component->setSelected(true);
    }
    onSelectionChanged();
}

void MainDockPanelPlaced::closeSelectedWindows()
{
    const std::vector<DockComponent*> selected = selectedWindows();
    std::vector<DockComponentRef> held(selected.begin(), selected.end());
    for (const DockComponentRef& component : held) {
        DockedWindow* docked = component.get() ? component->asDockedWindow() : nullptr;
        if (!docked)
            continue;
        docked->setSelected(false);
        // Each view closes on its own terms (a non-destructive close hides it).
        const std::vector<DockedWindowInfoRef> infos = docked->windows().infos();
        for (const DockedWindowInfoRef& info : infos)
            docked->closeWindow(info);
    }
    onSelectionChanged();
}

void MainDockPanelPlaced::updateSelectionFrame()
{
    m_selection.clear();
    m_selectionBounds = wxRect();
    m_selectionMinSize = wxSize(kSelectionMinExtent, kSelectionMinExtent);
    for (DockComponent* component : selectedWindows()) {
        const wxRect rect = component->rect();
        m_selection.push_back({component, rect});
        m_selectionBounds = m_selectionBounds.IsEmpty() ? rect : m_selectionBounds.Union(rect);
        m_selectionMinSize.x = std::max(m_selectionMinSize.x, component->dockLayout().horz.min);
        m_selectionMinSize.y = std::max(m_selectionMinSize.y, component->dockLayout().vert.min);
    }
}

void MainDockPanelPlaced::showSelectionFrame(bool show)
{
    if (show)
        updateSelectionFrame();
}

void MainDockPanelPlaced::beginSelectionMove()
{
    ++m_moveDepth;
}

void MainDockPanelPlaced::endSelectionMove()
{
    if (m_moveDepth > 0 && --m_moveDepth == 0 && m_virtualSizePending)
        updateVirtualSize();
}

String MainDockPanelPlaced::selectionRecord()
{
    quor::ArchiveXml archive(Archive::Saving);
    archive.beginElement(L"components");
    for (DockComponent* component : selectedWindows()) {
        DockComponentRef child(component);
        serializeChild(archive, child, this, this);
    }
    archive.endElement();
    String text;
    archive.toString(text);
    return text;
}

std::vector<DockComponent*> MainDockPanelPlaced::pasteRecord(const String& text)
{
    std::vector<DockComponent*> pasted;
    quor::ArchiveXml archive(Archive::Loading);
    archive.warningSignal().connect([](String& warning) {
        if (auto* logger = quor::logging::globalLogger())
            logger->log(quor::logging::Level::Warning, "Paste: ", warning);
    });
    // The archive's own reading of text takes malformed XML silently: the text is parsed here and its result
    // checked, then the document handed over.
    quor::Dom document;
    quor::XmlWriteOptions options;
    const quor::XmlParseResult parsed = options.parse(document, text);
    if (!parsed.ok)
        throw quor::DomXmlException(parsed.line, parsed.column);
    archive.adoptDocument(document);
    archive.pushContext(static_cast<wxWindow*>(m_canvas));
    std::vector<DockComponentRef> read;
    {
        quor::ArchiveElementScope element(archive);
        if (element.begin(L"components")) {
            for (;;) {
                DockComponentRef child;
                serializeChild(archive, child, this, this);
                if (!child)
                    break;
                m_windows.push_back(child);
                read.push_back(child);
            }
        }
        for (const DockComponentRef& child : read) {
            if (DockComponent* component = child.get())
                component->serializeAutoHide(archive);
        }
    }
    archive.popContext();
    for (const DockComponentRef& child : read) {
        if (DockComponent* component = child.get())
            pasted.push_back(component);
    }
    clearSelection();
    selectWindows(pasted);
    return pasted;
}

bool MainDockPanelPlaced::copySelectionToClipboard()
{
    const String text = selectionRecord();
    wxClipboardLocker locker;
    if (!locker)
        return false;
    return wxTheClipboard->SetData(new wxTextDataObject(text));
}

void MainDockPanelPlaced::pasteFromClipboard()
{
    wxBusyCursor busy;
    FreezeScope freeze(freezable(this));
    try {
        String text;
        bool haveText = false;
        {
            wxClipboardLocker locker;
            if (!!locker && wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) {
                wxTextDataObject data;
                if (wxTheClipboard->GetData(data)) {
                    text = String(data.GetText());
                    haveText = true;
                }
            }
        }
        if (haveText)
            pasteRecord(text);
    } catch (const quor::Exception& error) {
        const String message = quor::translate(L"Failed to paste:\n") + error.message();
        quor::gui::wx::msgbox::AppWarningBox(message, wxOK, this);
    }
    prune();
    layout();
}

bool MainDockPanelPlaced::clipboardHoldsComponents()
{
    try {
        wxClipboardLocker locker;
        if (!locker || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT))
            return false;
        wxTextDataObject data;
        if (!wxTheClipboard->GetData(data))
            return false;
        return startsWithComponentsElement(String(data.GetText()));
    } catch (const quor::Exception&) {
        return false;
    }
}

bool MainDockPanelPlaced::startsWithComponentsElement(const String& text)
{
    const std::wstring wide = text.ToStdWstring();
    const std::wstring_view s(wide);
    std::size_t i = 0;
    const auto startsWith = [&s, &i](std::wstring_view prefix) { return s.substr(i, prefix.size()) == prefix; };
    const auto skipPast = [&s, &i](std::wstring_view end) {
        const std::size_t found = s.find(end, i);
        if (found == std::wstring_view::npos)
            return false;
        i = found + end.size();
        return true;
    };
    if (startsWith(L"\xfeff"))
        ++i;
    for (;;) {
        while (i < s.size() && (s[i] == L' ' || s[i] == L'\t' || s[i] == L'\r' || s[i] == L'\n'))
            ++i;
        if (i >= s.size() || s[i] != L'<')
            return false;
        if (startsWith(L"<?")) {
            if (!skipPast(L"?>"))
                return false;
        } else if (startsWith(L"<!--")) {
            if (!skipPast(L"-->"))
                return false;
        } else if (startsWith(L"<!DOCTYPE")) {
            // Up to the closing bracket, past an internal subset in square brackets.
            int depth = 0;
            for (++i; i < s.size(); ++i) {
                if (s[i] == L'[')
                    ++depth;
                else if (s[i] == L']')
                    --depth;
                else if (s[i] == L'>' && depth <= 0)
                    break;
            }
            if (i >= s.size())
                return false;
            ++i;
        } else {
            std::size_t end = i + 1;
            while (end < s.size() && isNameChar(s[end]))
                ++end;
            return s.substr(i + 1, end - i - 1) == L"components";
        }
    }
}

void MainDockPanelPlaced::onCanvasLeftDown(wxMouseEvent& event)
{
    quor::gui::wx::callAtBoundary([&] {
        if (event.GetEventObject() != m_canvas) {
            event.Skip();
            return;
        }
        m_canvas->SetFocus();
        clearSelection();
    });
}

void MainDockPanelPlaced::onCanvasSize(wxSizeEvent& event)
{
    event.Skip();
    quor::gui::wx::callAtBoundary([&] {
        if (m_virtualSizePending)
            return;
        if (m_stretchMode) {
            m_followingCanvasSize = true;
            struct Following {
                bool& flag;
                ~Following() { flag = false; }
            } following{m_followingCanvasSize};
            relayoutByFractions();
        }
        updateSelectionFrame();
    });
}

void MainDockPanelPlaced::notifyLayoutChanged()
{
    if (!m_followingCanvasSize)
        MainDockPanel::notifyLayoutChanged();
}

void MainDockPanelPlaced::onCanvasScroll(wxScrollWinEvent& event)
{
    event.Skip();
    quor::gui::wx::callAtBoundary([&] { updateSelectionFrame(); });
}

void MainDockPanelPlaced::onUpdateUi(wxUpdateUIEvent& event)
{
    event.Skip();
    if (!m_canvas)
        return;
    const wxPoint position = m_canvas->GetScreenPosition();
    if (position != m_lastCanvasScreenPos) {
        m_lastCanvasScreenPos = position;
        quor::gui::wx::callAtBoundary([&] { updateSelectionFrame(); });
    }
}
