#include "dock/DockComponent.h"

#include "core/archive/Archive.h"
#include "core/diag/Logger.h"
#include "dock/DockClassRegistry.h"
#include "dock/DockPanel.h"
#include "dock/DockedWindowInfo.h"

#include <algorithm>
#include <cmath>
#include <exception>

using quor::Archive;
using quor::ArchiveAttributeScope;
using quor::ArchiveElementScope;
using quor::String;

namespace {

void logBadValue(const wchar_t* name, double value)
{
    if (auto* logger = quor::logging::globalLogger())
        logger->log(quor::logging::Level::Warning, "Dock layout: ", name, " = ", value,
                    " is out of range; the "
                    "default is used");
}

// A fraction attribute: zeroed before reading; anything but a finite number in [0, 1] reads as 0.
void transferFraction(Archive& archive, const wchar_t* name, double& field)
{
    if (archive.isSaving()) {
        // A window reaching past its area gives a fraction above 1, which reading refuses: the stored fraction is
        // kept within 0 to 1 so that a saved layout always reads back.
        double value = std::isfinite(field) ? std::clamp(field, 0.0, 1.0) : 0.0;
        const ArchiveAttributeScope scope(archive, name);
        archive.transfer(value);
        return;
    }
    field = 0.0;
    const ArchiveAttributeScope scope(archive, name);
    if (!scope.isOpen())
        return;
    double value = 0.0;
    try {
        archive.transfer(value);
    } catch (const quor::Exception& error) {
        if (auto* logger = quor::logging::globalLogger())
            logger->log(quor::logging::Level::Warning, "Dock layout: ", name, " does not read: ", error.message());
        return;
    }
    if (!std::isfinite(value) || value < 0.0 || value > 1.0) {
        logBadValue(name, value);
        return;
    }
    field = value;
}

} // namespace

void transferDockInt(Archive& archive, const wchar_t* name, int& field, int low, int high)
{
    if (archive.isSaving()) {
        archive.attribute(name, field);
        return;
    }
    const ArchiveAttributeScope scope(archive, name);
    if (!scope.isOpen())
        return;
    int value = field;
    try {
        archive.transfer(value);
    } catch (const quor::Exception& error) {
        if (auto* logger = quor::logging::globalLogger())
            logger->log(quor::logging::Level::Warning, "Dock layout: ", name, " does not read: ", error.message());
        return;
    }
    if (value < low || value > high) {
        logBadValue(name, value);
        return;
    }
    field = value;
}

void DockLayoutAxis::serialize(Archive& archive)
{
    transferDockInt(archive, L"position", position, -kMaxDockExtent, kMaxDockExtent);
    transferDockInt(archive, L"size", size, 0, kMaxDockExtent);
    transferDockInt(archive, L"min", min, 0, kMaxDockExtent);
    transferDockInt(archive, L"max", max, 0, kMaxDockExtent);
    transferDockInt(archive, L"autohide", autohide, -1, kMaxDockExtent);
    transferDockInt(archive, L"best", best, -1, kMaxDockExtent);
    transferFraction(archive, L"frac1", frac1);
    transferFraction(archive, L"frac2", frac2);
    archive.attribute(L"priority", priority);
}

DockComponent::~DockComponent() = default;

void DockComponent::setRect(double x, double y, double width, double height, int flags)
{
    // Truncation of values outside int would be undefined: such rectangles are clamped to the stored limits.
    const auto toInt = [](double value) {
        if (!std::isfinite(value))
            return 0;
        return static_cast<int>(std::clamp(value, double(-kMaxDockExtent), double(kMaxDockExtent)));
    };
    m_layout.horz.position = toInt(x);
    m_layout.vert.position = toInt(y);
    m_layout.horz.size = toInt(width);
    m_layout.vert.size = toInt(height);
    if (flags != 3)
        return;
    MainDockPanel* main = mainDockPanel();
    if (!main)
        return;
    const wxRect area = main->layoutRect();
    // An area one pixel wide has no fraction; the fractions stay as they were rather than divide by zero.
    if (area.width > 1) {
        m_layout.horz.frac1 = x / (area.width - 1);
        m_layout.horz.frac2 = (x + width - 1) / (area.width - 1);
    }
    if (area.height > 1) {
        m_layout.vert.frac1 = y / (area.height - 1);
        m_layout.vert.frac2 = (y + height - 1) / (area.height - 1);
    }
}

DockedWindow* DockComponent::asDockedWindow()
{
    return nullptr;
}

void DockComponent::onStateChanged(int, int)
{
}

void DockComponent::prune()
{
}

DockComponent* DockComponent::hitTest(int x, int y, DockComponent* exclude)
{
    return this != exclude && containsPoint(x, y) ? this : nullptr;
}

String DockComponent::title() const
{
    return String();
}

quor::gui::wx::Icon DockComponent::icon() const
{
    return quor::gui::wx::Icon();
}

void DockComponent::focus()
{
}

bool DockComponent::activateWindow(wxWindow*)
{
    return false;
}

bool DockComponent::activateInfo(const DockedWindowInfoRef&)
{
    return false;
}

bool DockComponent::isEmpty() const
{
    return false;
}

void DockComponent::setWindowTitle(const DockedWindowInfoRef&, const String&)
{
}

DockedWindowInfoRef DockComponent::findInfoByWindow(wxWindow*)
{
    return DockedWindowInfoRef();
}

DockComponent* DockComponent::findByInfo(const DockedWindowInfoRef&)
{
    return nullptr;
}

DockComponent* DockComponent::findByWindow(wxWindow*)
{
    return nullptr;
}

DockComponent* DockComponent::findByTarget(DockedWindowTarget*)
{
    return nullptr;
}

void DockComponent::setParent(DockComponent* parent)
{
    // An expired parent counts as none, so a new parent at the same address is still stored.
    if (m_parent.get() == parent && (parent || !m_parent.guardWord()))
        return;
    m_parent = parent;
}

DockSplitOrientation DockComponent::orientation() const
{
    return DockSplitOrientation::None;
}

int DockComponent::indexOf(const DockComponent*) const
{
    return -1;
}

void DockComponent::setShowTitleBar(bool)
{
}

void DockComponent::setShowBorder(bool)
{
}

bool DockComponent::showTitleBar() const
{
    return false;
}

bool DockComponent::showBorder() const
{
    return false;
}

void DockComponent::raise()
{
}

wxWindow* DockComponent::window() const
{
    return nullptr;
}

void DockComponent::setSelected(bool selected)
{
    m_selected = selected;
}

bool DockComponent::isSelected() const
{
    return m_selected;
}

DockedWindowInfoRef DockComponent::findInfoByTitle(const String&)
{
    return DockedWindowInfoRef();
}

DockedWindowInfoRef DockComponent::lookupInfo()
{
    return DockedWindowInfoRef();
}

void DockComponent::setFramed(bool framed)
{
    m_framed = framed;
}

void DockComponent::setDockPanel(DockPanel* panel)
{
    DockPanel* previous = m_dockPanel.get();
    if (previous != panel)
        m_dockPanel = panel;
    onDockPanelChanged(previous, panel);
}

DockPanel* DockComponent::dockPanel() const
{
    return m_dockPanel.get();
}

MainDockPanel* DockComponent::mainDockPanel() const
{
    DockPanel* panel = m_dockPanel.get();
    return panel ? panel->mainDockPanel() : nullptr;
}

wxWindow* DockComponent::contentWindow() const
{
    DockPanel* panel = m_dockPanel.get();
    return panel ? panel->contentWindow() : nullptr;
}

DockComponent* DockComponent::activeComponent() const
{
    MainDockPanel* main = mainDockPanel();
    return main ? main->activeComponent() : nullptr;
}

void DockComponent::makeActive()
{
    if (MainDockPanel* main = mainDockPanel())
        main->setActiveComponent(this);
}

void DockComponent::detach()
{
    DockComponent* parent = m_parent.get();
    if (!parent)
        return;
    m_parent.reset();
    parent->removeChild(DockComponentRef(this));
}

void DockComponent::removeChild(DockComponentRef child)
{
    replaceChild(child.get(), DockComponentRef());
}

void DockComponent::setState(int state)
{
    const int previous = m_state;
    if (state == previous)
        return;
    if (previous != DockedWindowState::Dragging && previous != DockedWindowState::Hidden)
        m_unhiddenState = previous == DockedWindowState::AutoHidden ? DockedWindowState::Docked : previous;
    m_state = state;
    onStateChanged(state, previous);
    if (state != DockedWindowState::Dragging)
        m_lastState = state;
}

void DockComponent::hide()
{
    setState(DockedWindowState::Hidden);
    show(false);
}

void DockComponent::showRestoring(bool visible)
{
    show(visible);
    if (visible && m_state == DockedWindowState::Hidden)
        setState(m_unhiddenState);
}

wxRect DockComponent::rect() const
{
    return wxRect(m_layout.horz.position, m_layout.vert.position, m_layout.horz.size, m_layout.vert.size);
}

void DockComponent::storeAutoHideSize()
{
    m_layout.horz.autohide = m_layout.horz.size;
    m_layout.vert.autohide = m_layout.vert.size;
}

wxSize DockComponent::clampSize(const wxSize& size) const
{
    const auto clampAxis = [](int value, const DockLayoutAxis& axis) {
        value = std::max(value, std::max(axis.min, 2));
        if (axis.max > 2)
            value = std::min(value, axis.max);
        return value;
    };
    return wxSize(clampAxis(size.x, m_layout.horz), clampAxis(size.y, m_layout.vert));
}

bool DockComponent::containsPoint(int x, int y) const
{
    // 64-bit ends: position + size of a stored layout cannot overflow here.
    const long long left = m_layout.horz.position;
    const long long top = m_layout.vert.position;
    return x >= left && y >= top && x < left + m_layout.horz.size && y < top + m_layout.vert.size;
}

void DockComponent::collectDescendants(std::vector<DockComponent*>& descendants)
{
    std::vector<DockComponent*> children;
    collectChildren(children);
    descendants.insert(descendants.end(), children.begin(), children.end());
    for (DockComponent* child : children)
        child->collectDescendants(descendants);
}

DockPosition DockComponent::autoHideSide() const
{
    MainDockPanel* main = mainDockPanel();
    DockComponent* active = main ? main->activeComponent() : nullptr;
    if (!active)
        return DockPosition::None;
    std::vector<const DockComponent*> ancestors;
    for (DockComponent* node = active->parent(); node; node = node->parent())
        ancestors.push_back(node);
    const DockComponent* child = this;
    for (const DockComponent* node = m_parent.get(); node; child = node, node = node->parent()) {
        if (std::find(ancestors.begin(), ancestors.end(), node) == ancestors.end())
            continue;
        const int index = node->indexOf(child);
        switch (node->orientation()) {
        case DockSplitOrientation::Horizontal:
            return index == 0 ? DockPosition::Left : index == 1 ? DockPosition::Right : DockPosition::None;
        case DockSplitOrientation::Vertical:
            return index == 0 ? DockPosition::Top : index == 1 ? DockPosition::Bottom : DockPosition::None;
        default:
            return DockPosition::None;
        }
    }
    return DockPosition::None;
}

void DockComponent::serializeLayout(Archive& archive)
{
    {
        ArchiveElementScope size(archive);
        if (size.begin(L"size")) {
            archive.attribute(L"priority", m_layout.priority);
            ArchiveElementScope axis(archive);
            if (axis.begin(L"horz"))
                m_layout.horz.serialize(archive);
            if (axis.begin(L"vert"))
                m_layout.vert.serialize(archive);
        }
    }
    if (archive.isSaving()) {
        if (m_state != 0)
            archive.attribute(L"state", m_state);
        if (m_unhiddenState != 0)
            archive.attribute(L"unhidden", m_unhiddenState);
        return;
    }
    int state = m_state;
    int unhidden = m_unhiddenState;
    archive.attribute(L"state", state);
    archive.attribute(L"unhidden", unhidden);
    // A state no class uses is corrupt input: the node stays docked.
    if (!DockedWindowState::isValid(state)) {
        logBadValue(L"state", state);
        state = DockedWindowState::Docked;
    }
    if (!DockedWindowState::isValid(unhidden)) {
        logBadValue(L"unhidden", unhidden);
        unhidden = DockedWindowState::Docked;
    }
    m_unhiddenState = unhidden;
    m_lastState = state;
    if (state != m_state) {
        const int previous = m_state;
        if (previous != DockedWindowState::Dragging && previous != DockedWindowState::Hidden)
            m_unhiddenState = previous == DockedWindowState::AutoHidden ? DockedWindowState::Docked : previous;
        m_state = state;
        onStateChanged(state, previous);
        if (state != DockedWindowState::Dragging)
            m_lastState = state;
    }
    if (m_state == DockedWindowState::Hidden)
        show(false);
}

bool DockComponent::serializeChild(Archive& archive, DockComponentRef& child, DockPanel* panel, DockComponent* parent,
                                   bool* found)
{
    if (found)
        *found = false;
    auto& registry = DockClassRegistry<DockComponent>::instance();
    if (archive.isSaving()) {
        DockComponent* component = child.get();
        if (!component)
            return true;
        ArchiveElementScope element(archive);
        element.begin(L"component");
        String name = registry.className(*component);
        archive.attribute(L"class", name);
        component->serialize(archive);
        return true;
    }

    ArchiveElementScope element(archive);
    if (!element.begin(L"component"))
        return true;
    if (found)
        *found = true;
    // The copy keeps the holder untouched when the read hands back the child it already has.
    DockComponentRef read;
    try {
        String name;
        archive.attribute(L"class", name);
        read = DockComponentRef(registry.create(name));
        if (DockComponent* created = read.get()) {
            created->setParent(parent);
            created->setDockPanel(panel);
            created->serialize(archive);
        }
    } catch (const std::exception& error) {
        const auto* own = dynamic_cast<const quor::Exception*>(&error);
        String text = quor::translate(L"Failed to read component: %1")
                          .arg(own ? own->message() : String(wxString::FromUTF8(error.what())))
                          .str();
        archive.warning(text);
        // A panel's lifetime is its window's: releasing the reference alone would not end it.
        if (auto* panelRead = dynamic_cast<DockPanel*>(read.get()))
            panelRead->Destroy();
        read.reset();
        return false;
    }
    if (read.get() != child.get())
        child = read;
    return true;
}
