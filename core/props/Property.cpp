#include "core/props/Property.h"

#include <algorithm>

#include "core/archive/Archive.h"
#include "core/objects/DestroyLater.h"
#include "core/objects/ScopeGuard.h"

namespace quor {

ObjectExpiredException::ObjectExpiredException() : Exception(String(L"Object Expired"))
{
}

std::shared_ptr<PropertyDescription> PropertyDescription::create(const String& name, const String& label,
                                                                 const String& description)
{
    return std::make_shared<PropertyDescription>(name, label, description, 0);
}

Property::~Property() = default;

PropertyCategory* Property::asCategory()
{
    return nullptr;
}

wxWindow* Property::createEditorFor(const EditorRequest& request)
{
    return createEditor(request.host, request.parent);
}

void Property::destroyEditor(GuardedObject*, wxWindow* editor)
{
    gui::wx::destroyLater(editor);
}

void Property::drawValue(PropertyGridCellRenderer&, gui::wx::GridCellRenderInfo&)
{
    // The property grid's renderer draws the cell in its standard way; it comes with the grid.
}

bool Property::shouldSerialize() const
{
    return !isDefault();
}

bool Property::isEditable() const
{
    return true;
}

bool Property::isEnabled() const
{
    return m_enabled;
}

void Property::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

bool Property::isExpanded() const
{
    return false;
}

void Property::setExpanded(bool)
{
}

bool Property::isCategory() const
{
    return false;
}

bool Property::isLinked() const
{
    return false;
}

bool Property::isValueGreyed() const
{
    return false;
}

void Property::setLinked(bool)
{
}

bool Property::canLink() const
{
    return false;
}

bool Property::resetToDefault()
{
    setLinked(true);
    return isLinked();
}

void Property::notifyChanged()
{
}

bool Property::isExpired() const
{
    return false;
}

void Property::serialize(Archive& archive)
{
    String text;
    if (archive.isSaving()) {
        text = valueText();
        archive.attribute(L"value", text);
        return;
    }
    const bool present = archive.attribute(L"value", text);
    setValueText(text);
    setLinked(!present);
}

bool Property::isMulti() const
{
    return false;
}

bool Property::hasUniformValue() const
{
    return true;
}

bool Property::equals(const Property& other) const
{
    return valueText() == other.valueText();
}

RCPtr<Property> Property::createMulti(Property* const*, size_t)
{
    return nullptr;
}

bool Property::isVisible() const
{
    return m_visible;
}

void Property::setVisible(bool visible)
{
    m_visible = visible;
    notifyListeners();
}

bool Property::updateEnabled()
{
    if (!m_enabledCondition)
        return false;
    const bool enabled = m_enabledCondition();
    if (enabled == isEnabled())
        return false;
    setEnabled(enabled);
    return true;
}

bool Property::updateVisible()
{
    if (!m_visibleCondition)
        return false;
    const bool visible = m_visibleCondition();
    if (visible == isVisible())
        return false;
    setVisible(visible);
    return true;
}

void Property::notifyListeners()
{
    // A listener may drop the last reference to this property (a model clearing its rows): the guard tells, and
    // the walk then stops without touching the freed object.
    GuardedPtr<Property> self(this);
    const bool wasNotifying = m_notifying;
    m_notifying = true;
    {
        // A listener that throws ends the walk; nulled entries stay until a later outermost walk ends.
        const auto restore = onScopeFailure([&] {
            if (self)
                m_notifying = wasNotifying;
        });
        // By index: entries appended meanwhile are reached, and a vector that grows keeps every index valid.
        for (size_t i = 0; i < m_listeners.size(); ++i) {
            if (PropertyListener* listener = m_listeners[i]) {
                listener->propertyChanged(*this);
                if (!self)
                    return;
            }
        }
    }
    m_notifying = wasNotifying;
    if (!wasNotifying)
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), nullptr), m_listeners.end());
}

void Property::addListener(PropertyListener* listener)
{
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void Property::removeListener(PropertyListener* listener)
{
    if (m_notifying)
        std::replace(m_listeners.begin(), m_listeners.end(), listener, static_cast<PropertyListener*>(nullptr));
    else
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

} // namespace quor
