#include "dock/DockSplitter.h"

#include "core/archive/Archive.h"
#include "core/diag/Logger.h"
#include "dock/DockPanel.h"
#include "gui/wx/DragEventHandler.h"
#include "gui/wx/HandlerBoundary.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <wx/cursor.h>

using quor::Archive;
using quor::ArchiveAttributeScope;
using quor::String;

namespace {

void logSplitterValue(const wchar_t* name, const String& value)
{
    if (auto* logger = quor::logging::globalLogger())
        logger->log(quor::logging::Level::Warning, "Dock splitter: ", name, " = ", value,
                    " is out of range; the default is used");
}

// Sum of two extents, kept within what a stored layout may hold.
int addSplitterExtent(int a, int b)
{
    return int(std::clamp<long long>(static_cast<long long>(a) + b, -kMaxDockExtent, kMaxDockExtent));
}

bool isDockedChild(const DockComponent* component)
{
    return component && component->state() == DockedWindowState::Docked;
}

// The truncated share of the extent; a product a rounding error below a whole pixel counts as that pixel, so that
// sizes stored as a proportion come back as they were.
int shareOf(int extent, double proportion)
{
    return static_cast<int>(extent * proportion + 1e-9);
}

int splitterCoordinate(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(value, double(-kMaxDockExtent), double(kMaxDockExtent)));
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// DockSplitter

DockSplitter::DockSplitter() = default;

DockSplitter::~DockSplitter()
{
    destroySash();
}

void DockSplitter::destroySash()
{
    DockSash* sash = m_sash.get();
    m_sash.reset();
    if (!sash)
        return;
    sash->detachHandler();
    sash->Hide();
    sash->Destroy();
}

void DockSplitter::collectChildren(std::vector<DockComponent*>& children)
{
    children.clear();
    if (DockComponent* child = m_first.get())
        children.push_back(child);
    if (DockComponent* child = m_second.get())
        children.push_back(child);
}

const wchar_t* DockSplitter::orientationName(DockSplitOrientation orientation)
{
    switch (orientation) {
    case DockSplitOrientation::Vertical:
        return L"Vertical";
    case DockSplitOrientation::Horizontal:
        return L"Horizontal";
    default:
        return L"None";
    }
}

DockSplitOrientation DockSplitter::orientationFromName(const String& name)
{
    if (name == L"Vertical")
        return DockSplitOrientation::Vertical;
    if (name == L"Horizontal")
        return DockSplitOrientation::Horizontal;
    return DockSplitOrientation::None;
}

void DockSplitter::serialize(Archive& archive)
{
    serializeLayout(archive);
    if (archive.isStructured()) {
        String name = orientationName(m_orientation);
        if (archive.attribute(L"split", name) && archive.isLoading()) {
            m_orientation = orientationFromName(name);
            if (m_orientation == DockSplitOrientation::None && name != L"None")
                logSplitterValue(L"split", name);
        }
    } else {
        int value = static_cast<int>(m_orientation);
        if (archive.attribute(L"split", value) && archive.isLoading()) {
            const bool known = value >= 0 && value <= 2;
            m_orientation = known ? static_cast<DockSplitOrientation>(value) : DockSplitOrientation::None;
            if (!known)
                logSplitterValue(L"split", String(std::to_wstring(value)));
        }
    }
    {
        const ArchiveAttributeScope scope(archive, L"proportion");
        if (scope.isOpen()) {
            double value = m_proportion;
            try {
                archive.transfer(value);
                // A share outside [0, 1] (or not a number) would place a child outside the splitter.
                if (archive.isLoading()) {
                    if (std::isfinite(value) && value >= 0.0 && value <= 1.0)
                        m_proportion = value;
                    else
                        logSplitterValue(L"proportion", String(std::to_wstring(value)));
                }
            } catch (const std::exception& error) {
                logSplitterValue(L"proportion", String(wxString::FromUTF8(error.what())));
            }
        }
    }
    transferDockInt(archive, L"size1", m_size1, 0, kMaxDockExtent);
    transferDockInt(archive, L"size2", m_size2, 0, kMaxDockExtent);

    DockPanel* panel = dockPanel();
    if (archive.isSaving()) {
        serializeChild(archive, m_first, panel, this);
        serializeChild(archive, m_second, panel, this);
        return;
    }
    DockComponentRef first = m_first;
    DockComponentRef second = m_second;
    serializeChild(archive, first, panel, this);
    serializeChild(archive, second, panel, this);
    for (const DockComponentRef& child : {first, second}) {
        if (child && child->state() != DockedWindowState::Docked)
            child->show(false);
    }
    setChildren(first, second, m_orientation);
}

void DockSplitter::serializeAutoHide(Archive& archive)
{
    if (DockComponentRef first = m_first)
        first->serializeAutoHide(archive);
    if (DockComponentRef second = m_second)
        second->serializeAutoHide(archive);
}

void DockSplitter::updateSizeHints()
{
    if (DockComponentRef first = m_first)
        first->updateSizeHints();
    if (DockComponentRef second = m_second)
        second->updateSizeHints();

    const bool anyDocked = isDockedChild(m_first.get()) || isDockedChild(m_second.get());
    if (state() == DockedWindowState::Hidden) {
        if (anyDocked)
            showRestoring(true);
    } else if (!anyDocked) {
        setState(DockedWindowState::Hidden);
    }

    const bool vertical = isVertical();
    DockLayout& own = m_layout;
    for (DockLayoutAxis* axis : {&own.horz, &own.vert}) {
        axis->min = 0;
        axis->max = 0;
        axis->best = 0;
    }
    own.priority = 0;
    DockLayoutAxis& along = vertical ? own.vert : own.horz;
    DockLayoutAxis& across = vertical ? own.horz : own.vert;

    if (DockComponent* first = m_first.get(); isDockedChild(first)) {
        const DockLayout& child = first->dockLayout();
        own.priority = std::max(own.priority, child.priority);
        for (auto [to, from] : {std::pair{&own.horz, &child.horz}, std::pair{&own.vert, &child.vert}}) {
            to->min = std::max(0, addSplitterExtent(to->min, from->min));
            to->max = addSplitterExtent(to->max, from->max);
            to->best = std::max(0, addSplitterExtent(to->best, from->best));
        }
    }
    if (DockSash* sash = m_sash.get(); sash && sash->IsShown()) {
        along.min = addSplitterExtent(along.min, sashThickness());
        if (along.max >= 0)
            along.max = addSplitterExtent(along.max, sashThickness());
    }
    if (DockComponent* second = m_second.get(); isDockedChild(second)) {
        const DockLayout& child = second->dockLayout();
        own.priority = std::max(own.priority, child.priority);
        const DockLayoutAxis& childAlong = vertical ? child.vert : child.horz;
        const DockLayoutAxis& childAcross = vertical ? child.horz : child.vert;
        if (childAlong.min >= 0)
            along.min = addSplitterExtent(along.min, childAlong.min);
        if (childAlong.best >= 0)
            along.best = addSplitterExtent(along.best, childAlong.best);
        if (childAcross.min >= 0)
            across.min = std::max(across.min, childAcross.min);
        if (childAcross.best >= 0)
            across.best = std::max(across.best, childAcross.best);
    }
}

void DockSplitter::layout()
{
    layoutChildren(0);
}

void DockSplitter::setRect(double x, double y, double width, double height, int mode)
{
    const wxRect next(splitterCoordinate(x), splitterCoordinate(y), splitterCoordinate(width),
                      splitterCoordinate(height));
    if (next == rect()) {
        layoutChildren(mode);
        return;
    }
    const bool vertical = isVertical();
    const int oldPosition = vertical ? m_layout.vert.position : m_layout.horz.position;
    const int oldExtent = vertical ? m_layout.vert.size : m_layout.horz.size;
    const int newPosition = vertical ? next.y : next.x;
    const int newExtent = vertical ? next.height : next.width;
    if ((newPosition != oldPosition || newExtent != oldExtent) && m_first && m_second) {
        const int available = newExtent - sashThickness();
        // Too small to show two children and a sash: the splitter keeps what it has.
        if (available < 2)
            return;
        const int growth = newExtent - oldExtent;
        if (mode == 2) {
            if (newPosition == oldPosition) {
                m_size2 += growth;
                m_size1 = available - m_size2;
            } else {
                m_size1 += growth;
                m_size2 = available - m_size1;
            }
        } else {
            const int priority1 = m_first->dockLayout().priority;
            const int priority2 = m_second->dockLayout().priority;
            if (priority1 == priority2) {
                m_size1 = shareOf(available, m_proportion);
                m_size2 = available - m_size1;
            } else if (priority1 > priority2) {
                m_size1 = available - m_size2;
            } else {
                m_size2 = available - m_size1;
            }
        }
        if (m_size1 + m_size2 > 0)
            m_proportion = double(m_size1) / (m_size1 + m_size2);
        m_proportion = std::clamp(m_proportion, 0.0, 1.0);
    }
    DockComponent::setRect(next.x, next.y, next.width, next.height, mode);
    layoutChildren(mode);
}

void DockSplitter::onDockPanelChanged(DockPanel* previous, DockPanel* current)
{
    if (DockSash* sash = m_sash.get()) {
        wxWindow* content = current ? current->contentWindow() : nullptr;
        if (content && sash->GetParent() != content)
            sash->Reparent(content);
        else if (!current)
            destroySash();
    }
    for (const DockComponentRef& child : {m_first, m_second}) {
        if (child)
            child->setDockPanel(current);
    }
    if (!previous && current)
        setChildren(m_first, m_second, m_orientation);
    updateFlags();
}

void DockSplitter::updateFlags()
{
    updateSashEnabled();
    for (const DockComponentRef& child : {m_first, m_second}) {
        if (child)
            child->updateFlags();
    }
}

void DockSplitter::takeChild(const DockComponentRef& child)
{
    if (child)
        setState(child->state());
    setChildren(child, DockComponentRef(), DockSplitOrientation::Horizontal);
}

void DockSplitter::replaceChild(DockComponent* previous, const DockComponentRef& replacement)
{
    if (!previous)
        return;
    if (previous == m_first.get())
        setChildren(replacement, m_second, m_orientation);
    else if (previous == m_second.get())
        setChildren(m_first, replacement, m_orientation);
}

bool DockSplitter::canDrop(DockPosition, IDragDockSource*, wxRect*)
{
    return false;
}

bool DockSplitter::drop(IDragDockSource& source, DockPosition position)
{
    MainDockPanel* main = mainDockPanel();
    return main && main->dockAt(source, this, position);
}

void DockSplitter::onStateChanged(int state, int)
{
    if (DockSash* sash = m_sash.get())
        sash->Show(state != DockedWindowState::Hidden && state != DockedWindowState::AutoHidden);
}

void DockSplitter::prune()
{
    // The splitter may leave the tree below: it lives until the end of the call.
    const DockComponentRef self(this);
    if (DockComponentRef first = m_first)
        first->prune();
    if (DockComponentRef second = m_second)
        second->prune();
    if (m_first && m_second)
        return;
    DockComponent* parentNode = parent();
    if (!parentNode)
        return;
    const DockComponentRef child = m_first ? m_first : m_second;
    parentNode->replaceChild(this, child);
    // Replaced: the child now belongs to the parent, and the splitter holds nothing any more.
    if (!child || child->parent() != this) {
        m_first.reset();
        m_second.reset();
        destroySash();
    }
}

void DockSplitter::moveWindowsTo(DockedWindowList& list)
{
    if (DockComponentRef second = m_second)
        second->moveWindowsTo(list);
    if (DockComponentRef first = m_first)
        first->moveWindowsTo(list);
}

DockComponent* DockSplitter::hitTest(int x, int y, DockComponent* exclude)
{
    if (this == exclude || !containsPoint(x, y))
        return nullptr;
    if (DockComponent* first = m_first.get(); isDockedChild(first)) {
        if (DockComponent* hit = first->hitTest(x, y, exclude))
            return hit;
    }
    if (DockComponent* second = m_second.get(); isDockedChild(second))
        return second->hitTest(x, y, exclude);
    return nullptr;
}

String DockSplitter::title() const
{
    return String(L"DockSplitter");
}

void DockSplitter::show(bool visible)
{
    if (DockComponentRef second = m_second; isDockedChild(second.get()))
        second->showRestoring(visible);
    if (DockComponentRef first = m_first; isDockedChild(first.get()))
        first->showRestoring(visible);
    if (DockSash* sash = m_sash.get())
        sash->Show(visible && isDockedChild(m_first.get()) && isDockedChild(m_second.get()));
}

bool DockSplitter::activateWindow(wxWindow* window)
{
    for (const DockComponentRef& child : {m_first, m_second}) {
        if (child && child->activateWindow(window))
            return true;
    }
    return false;
}

bool DockSplitter::activateInfo(const DockedWindowInfoRef& info)
{
    for (const DockComponentRef& child : {m_first, m_second}) {
        if (child && child->activateInfo(info))
            return true;
    }
    return false;
}

DockComponent* DockSplitter::findByInfo(const DockedWindowInfoRef& info)
{
    DockComponent* found = m_first ? m_first->findByInfo(info) : nullptr;
    return found ? found : m_second ? m_second->findByInfo(info) : nullptr;
}

DockComponent* DockSplitter::findByWindow(wxWindow* window)
{
    DockComponent* found = m_first ? m_first->findByWindow(window) : nullptr;
    return found ? found : m_second ? m_second->findByWindow(window) : nullptr;
}

DockComponent* DockSplitter::findByTarget(DockedWindowTarget* target)
{
    DockComponent* found = m_first ? m_first->findByTarget(target) : nullptr;
    return found ? found : m_second ? m_second->findByTarget(target) : nullptr;
}

int DockSplitter::indexOf(const DockComponent* child) const
{
    if (!child)
        return -1;
    if (child == m_first.get())
        return 0;
    if (child == m_second.get())
        return 1;
    return -1;
}

void DockSplitter::setChildren(const DockComponentRef& newFirst, const DockComponentRef& newSecond,
                               DockSplitOrientation orientation)
{
    const bool wasFull = m_first && m_second;
    // Copies: the arguments may be the fields themselves.
    const DockComponentRef first = newFirst;
    const DockComponentRef second = newSecond;
    m_first = first;
    m_second = second;
    m_orientation = orientation;
    DockPanel* panel = dockPanel();
    for (const DockComponentRef& child : {first, second}) {
        if (!child)
            continue;
        child->setParent(this);
        child->setDockPanel(panel);
        if (child->state() == DockedWindowState::Docked)
            child->showRestoring(true);
    }

    const int sashOrientation = isVertical() ? wxHORIZONTAL : wxVERTICAL;
    if (DockSash* sash = m_sash.get(); sash && sash->orientation() != sashOrientation)
        destroySash();
    if (!m_sash && panel && m_first && m_second) {
        if (wxWindow* content = panel->contentWindow()) {
            m_sash = new DockSash(content, this, kSashThickness, sashOrientation);
            updateSashEnabled();
        }
    }

    const bool vertical = isVertical();
    int d = m_size1;
    int e = m_size2;
    if (m_first && m_second) {
        const DockLayoutAxis& axis1 = splitAxisOf(m_first->dockLayout(), vertical);
        const DockLayoutAxis& axis2 = splitAxisOf(m_second->dockLayout(), vertical);
        if (axis1.size <= 0 && axis1.best >= 0)
            d = axis1.best;
        if (axis2.size <= 0 && axis2.best >= 0)
            e = axis2.best;
        if (!wasFull) {
            const int priority1 = m_first->dockLayout().priority;
            const int priority2 = m_second->dockLayout().priority;
            // The lower-priority child gets its best extent (nothing when it has none; its minimum applies).
            if (priority1 < priority2) {
                d = std::max(0, axis1.best);
                e = m_size1 + m_size2 - d;
            } else if (priority2 < priority1) {
                e = std::max(0, axis2.best);
                d = m_size1 + m_size2 - e;
            }
        }
    }
    setSizes(d, e);
    if (panel)
        panel->notifyLayoutChanged();
}

bool DockSplitter::insert(const DockComponentRef& component, DockPosition position)
{
    if (m_first && m_second)
        return false;
    if (!m_first && !m_second) {
        takeChild(component);
        return true;
    }
    if (position < DockPosition::Top || position > DockPosition::Bottom)
        return false;
    const DockComponentRef present = m_first ? m_first : m_second;
    m_first = present;
    m_second.reset();
    const int extent = splitAxis().size;
    m_size1 = extent / 2;
    m_size2 = extent - m_size1;
    switch (position) {
    case DockPosition::Top:
        setChildren(component, present, DockSplitOrientation::Vertical);
        break;
    case DockPosition::Left:
        setChildren(component, present, DockSplitOrientation::Horizontal);
        break;
    case DockPosition::Right:
        setChildren(present, component, DockSplitOrientation::Horizontal);
        break;
    default:
        setChildren(present, component, DockSplitOrientation::Vertical);
        break;
    }
    return true;
}

void DockSplitter::setSizes(int size1, int size2)
{
    m_size1 = size1;
    m_size2 = size2;
    if (static_cast<long long>(size1) + size2 > 0)
        m_proportion = std::clamp(double(size1) / (double(size1) + size2), 0.0, 1.0);
    sizesFromProportion();
    layoutChildren(2);
    if (DockPanel* panel = dockPanel()) {
        panel->layout();
        panel->Refresh();
        panel->Update();
    }
}

void DockSplitter::sizesFromProportion()
{
    const int available = splitAxis().size - sashThickness();
    m_size1 = shareOf(available, m_proportion);
    m_size2 = available - m_size1;
}

void DockSplitter::layoutChildren(int mode)
{
    if (!m_first && m_second) {
        m_first = m_second;
        m_second.reset();
    }
    if (!m_second)
        destroySash();
    if (!m_first)
        return;
    const wxRect area = rect();
    if (area.width == 0 || area.height == 0)
        return;
    // Laying out places windows and never changes the tree: the fields hold both children meanwhile.
    DockComponent* first = m_first.get();
    DockComponent* second = m_second.get();
    const bool docked1 = isDockedChild(first);
    const bool docked2 = isDockedChild(second);
    if (!docked1 || !docked2) {
        if (docked1)
            first->setRect(area.x, area.y, area.width, area.height, mode);
        else if (docked2)
            second->setRect(area.x, area.y, area.width, area.height, mode);
        if (DockSash* sash = m_sash.get())
            sash->Hide();
    } else {
        const int thickness = sashThickness();
        int size1 = m_size1;
        int size2 = m_size2;
        clampSizes(size1, size2);
        m_size1 = size1;
        m_size2 = size2;
        wxRect sashRect;
        if (isVertical()) {
            first->setRect(area.x, area.y, area.width, size1, mode);
            sashRect = wxRect(area.x, area.y + size1, area.width, thickness);
            second->setRect(area.x, area.y + size1 + thickness, area.width, size2, mode);
        } else {
            first->setRect(area.x, area.y, size1, area.height, mode);
            sashRect = wxRect(area.x + size1, area.y, thickness, area.height);
            second->setRect(area.x + size1 + thickness, area.y, size2, area.height, mode);
        }
        placeSash(sashRect);
    }
    // A splitter child has laid itself out in its setRect already; laying it out again would repeat the work of
    // its whole sub-tree once more on every level above it.
    for (DockComponent* child : {first, second}) {
        if (isDockedChild(child) && !dynamic_cast<DockSplitter*>(child))
            child->layout();
    }
}

void DockSplitter::placeSash(const wxRect& rect)
{
    DockSash* sash = m_sash.get();
    if (!sash)
        return;
    wxRect target = rect;
    if (DockPanel* panel = dockPanel())
        target = panel->fromLayoutRect(rect);
    target.x = std::clamp(target.x, -kMaxWindowExtent, kMaxWindowExtent);
    target.y = std::clamp(target.y, -kMaxWindowExtent, kMaxWindowExtent);
    target.width = std::clamp(target.width, 0, kMaxWindowExtent);
    target.height = std::clamp(target.height, 0, kMaxWindowExtent);
    if (sash->GetRect() != target)
        sash->SetSize(target);
    if (!sash->IsShown() && state() != DockedWindowState::Hidden && state() != DockedWindowState::AutoHidden)
        sash->Show();
}

void DockSplitter::clampSizes(int& size1, int& size2) const
{
    size1 = std::max(size1, 0);
    size2 = std::max(size2, 0);
    const int extent = splitAxis().size;
    const int available = extent - sashThickness();
    if (isDockedChild(m_first.get()) && isDockedChild(m_second.get())) {
        const bool vertical = isVertical();
        const int min1 = splitAxisOf(m_first->dockLayout(), vertical).min;
        const int min2 = splitAxisOf(m_second->dockLayout(), vertical).min;
        if (min1 > 0 && size1 < min1) {
            size1 = min1;
            size2 = available - size1;
        } else if (min2 > 0 && size2 < min2) {
            size2 = min2;
            size1 = available - size2;
        }
    }
    size1 = std::max(size1, 0);
    size2 = std::max(size2, 0);
    if (size2 > available) {
        size2 = std::max(available, 0);
        size1 = 0;
    } else if (size1 > extent) {
        size1 = std::max(available, 0);
        size2 = 0;
    }
}

int DockSplitter::sashThickness() const
{
    DockSash* sash = m_sash.get();
    if (!sash)
        return 0;
    const wxSize min = sash->GetMinSize();
    return std::max(0, isVertical() ? min.y : min.x);
}

void DockSplitter::updateSashEnabled()
{
    DockSash* sash = m_sash.get();
    DockPanel* panel = dockPanel();
    if (sash && panel)
        sash->Enable(panel->allowResize());
}

wxPoint DockSplitter::constrainSashPosition(const wxPoint& screenPoint)
{
    DockPanel* panel = dockPanel();
    wxWindow* content = panel ? panel->contentWindow() : nullptr;
    if (!content)
        return screenPoint;
    const wxPoint client = content->ScreenToClient(screenPoint);
    wxPoint point = panel->toLayoutRect(wxRect(client, wxSize(1, 1))).GetPosition();
    const bool vertical = isVertical();
    const DockLayoutAxis& axis = splitAxis();
    const int min1 = m_first ? std::max(0, splitAxisOf(m_first->dockLayout(), vertical).min) : 0;
    const int min2 = m_second ? std::max(0, splitAxisOf(m_second->dockLayout(), vertical).min) : 0;
    const int low = axis.position + min1;
    const int high = axis.position + axis.size - min2 - sashThickness();
    int& coordinate = vertical ? point.y : point.x;
    if (coordinate <= low)
        coordinate = low;
    else if (coordinate > high)
        coordinate = high;
    const wxPoint back = panel->fromLayoutRect(wxRect(point, wxSize(1, 1))).GetPosition();
    return content->ClientToScreen(back);
}

void DockSplitter::sashMoved(const wxPoint& screenPoint)
{
    DockPanel* panel = dockPanel();
    wxWindow* content = panel ? panel->contentWindow() : nullptr;
    if (!content)
        return;
    const wxPoint constrained = content->ScreenToClient(constrainSashPosition(screenPoint));
    const wxPoint point = panel->toLayoutRect(wxRect(constrained, wxSize(1, 1))).GetPosition();
    const DockLayoutAxis& axis = splitAxis();
    const int size1 = (isVertical() ? point.y : point.x) - axis.position;
    const int size2 = axis.size - size1 - sashThickness();
    setSizes(size1, size2);
}

// ---------------------------------------------------------------------------------------------------------------
// DockSashHint

DockSashHint::DockSashHint(wxWindow* parent) : FeedbackWindow(parent, *wxBLACK)
{
    SetName(L"DockSashHint");
}

// ---------------------------------------------------------------------------------------------------------------
// DockSash

DockSash::DockSash(wxWindow* parent, IDockSashHandler* handler, int thickness, int orientation)
    : Panel(parent, wxBORDER_NONE, String(L"DockSash")), m_handler(handler), m_orientation(orientation)
{
    // The thickness across the bar is fixed; the length follows the splitter.
    if (orientation == wxHORIZONTAL) {
        SetMinSize(wxSize(-1, thickness));
        SetMaxSize(wxSize(-1, thickness));
        SetCursor(wxCursor(wxCURSOR_SIZENS));
    } else {
        SetMinSize(wxSize(thickness, -1));
        SetMaxSize(wxSize(thickness, -1));
        SetCursor(wxCursor(wxCURSOR_SIZEWE));
    }
    const auto press = [this](wxMouseEvent& event) { quor::gui::wx::callAtBoundary([&] { onLeftDown(event); }); };
    Bind(wxEVT_LEFT_DOWN, press);
    // A quick second press arrives as a double click: it grabs the sash all the same.
    Bind(wxEVT_LEFT_DCLICK, press);
}

DockSash::~DockSash()
{
    destroyHint();
}

void DockSash::onLeftDown(wxMouseEvent& event)
{
    if (wxWindow* parent = GetParent())
        parent->SetFocus();
    quor::gui::wx::BeginDrag(this, wxMOUSE_BTN_LEFT, ClientToScreen(event.GetPosition()));
}

bool DockSash::startsImmediately(const quor::gui::wx::DragInfo&)
{
    return true;
}

void DockSash::onDragStart(const quor::gui::wx::DragInfo&)
{
    destroyHint();
    m_sashStart = GetScreenPosition();
    auto* hint = new DockSashHint(this);
    m_hint = hint;
    hint->showAt(GetScreenRect());
    if (hint->isTranslucent())
        hint->SetTransparent(DockSashHint::kAlpha);
}

void DockSash::onDragMove(const quor::gui::wx::DragInfo& info)
{
    DockSashHint* hint = m_hint.get();
    if (!hint)
        return;
    wxPoint position = m_sashStart;
    if (m_orientation == wxHORIZONTAL)
        position.y += info.position.y - info.startPosition.y;
    else
        position.x += info.position.x - info.startPosition.x;
    if (m_handler)
        position = m_handler->constrainSashPosition(position);
    hint->Move(position);
}

bool DockSash::onDrop(bool cancelled, const quor::gui::wx::DragInfo&)
{
    DockSashHint* hint = m_hint.get();
    const wxPoint position = hint ? hint->GetScreenPosition() : wxPoint();
    destroyHint();
    if (!cancelled && hint && m_handler)
        m_handler->sashMoved(position);
    return true;
}

void DockSash::destroyHint()
{
    if (DockSashHint* hint = m_hint.get()) {
        m_hint = nullptr;
        hint->Hide();
        hint->Destroy();
    }
}
