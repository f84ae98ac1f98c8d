#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/diag/Exception.h"
#include "core/objects/RCPtr.h"
#include "core/objects/RefCountedGuardedObject.h"
#include "core/text/String.h"
#include "core/value/Variant.h"

class wxWindow;

namespace quor {

class Archive;
class Property;
class PropertyCategory;
class PropertyGridCellRenderer;

namespace gui::wx {
class GridCellRenderInfo;
}

// Raised when a property is read after the object holding its value has gone: "Object Expired".
class ObjectExpiredException : public Exception {
public:
    ObjectExpiredException();
};

// The shared description of one property: its key, the label shown beside it, its help text and flags. Held by
// the property and by every multi-object property made from it.
class PropertyDescription {
public:
    // Bit 0 of flags: the property never takes part in editing several objects together.
    static constexpr int32_t NoMulti = 1;

    PropertyDescription(String name, String label, String description, int32_t flags = 0)
        : m_name(std::move(name)), m_label(std::move(label)), m_description(std::move(description)), m_flags(flags)
    {
    }

    // A new shared record with flags 0.
    static std::shared_ptr<PropertyDescription> create(const String& name, const String& label,
                                                       const String& description);

    const String& name() const { return m_name; }
    const String& label() const { return m_label; }
    const String& description() const { return m_description; }
    int32_t flags() const { return m_flags; }
    void setFlags(int32_t flags) { m_flags = flags; }

private:
    String m_name;
    String m_label;
    String m_description;
    int32_t m_flags;
};

// Told after a property changed (its value or its visibility).
class PropertyListener {
public:
    virtual ~PropertyListener() = default;
    virtual void propertyChanged(Property& property) = 0;
};

// Where an editor is wanted: the object asking (normally the property model), the window that will own the editor,
// and whether it goes inside a grid cell rather than onto a form.
struct EditorRequest {
    GuardedObject* host = nullptr;
    wxWindow* parent = nullptr;
    bool inCell = false;
};

// A named, typed, editable value that property grids, forms, settings dialogs and archives work on. Counted
// (held through RCPtr) and guarded; it keeps an enabled and a visible flag, each optionally driven by a condition,
// and tells its listeners after every change. Properties belong to the GUI thread; nothing here is locked.
class Property : public RefCountedGuardedObject {
public:
    Property() = default;
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;
    ~Property() override;

    virtual PropertyCategory* asCategory();
    virtual String name() const = 0;
    virtual String label() const = 0;
    virtual String description() const = 0;
    // The value as text: what the grid's value column shows and what archives store.
    virtual String valueText() const = 0;
    // Parses the text and sets the value.
    virtual void setValueText(const String& text) = 0;
    virtual Variant value() const = 0;
    virtual void setValue(const Variant& value) = 0;
    // The editor control for this property, already bound to it.
    virtual wxWindow* createEditor(GuardedObject* host, wxWindow* parent) = 0;
    // createEditor with the request's host and parent.
    virtual wxWindow* createEditorFor(const EditorRequest& request);
    // Hands the editor window to deferred destruction on the GUI thread.
    virtual void destroyEditor(GuardedObject* host, wxWindow* editor);
    // Draws the value cell. The property grid's renderer supplies the standard drawing; kinds that show a picture
    // draw it themselves.
    virtual void drawValue(PropertyGridCellRenderer& renderer, gui::wx::GridCellRenderInfo& context);
    virtual bool isDefault() const = 0;
    // True when the value is not the default one.
    virtual bool shouldSerialize() const;
    virtual bool isEditable() const;
    virtual bool isEnabled() const;
    // Stores the flag; tells nobody.
    virtual void setEnabled(bool enabled);
    virtual bool isExpanded() const;
    virtual void setExpanded(bool expanded);
    virtual bool isCategory() const;
    // Whether the value follows a master property.
    virtual bool isLinked() const;
    virtual bool isValueGreyed() const;
    virtual void setLinked(bool linked);
    // Whether the property has a master it can follow.
    virtual bool canLink() const;
    // Links the property to its master; answers whether it is linked now.
    virtual bool resetToDefault();
    virtual void notifyChanged();
    // Whether the object that holds the value is gone.
    virtual bool isExpired() const;
    virtual void expire() = 0;
    // Saving writes the attribute "value" with valueText. Loading passes the attribute (empty when absent) to
    // setValueText and links the property when the attribute was absent. The caller opens the element.
    virtual void serialize(Archive& archive);
    virtual bool isMulti() const;
    // Whether all edited objects hold the same value.
    virtual bool hasUniformValue() const;
    // Whether the value texts of both properties are equal.
    virtual bool equals(const Property& other) const;
    // A property editing all the given properties together; null when they cannot be edited together.
    virtual RCPtr<Property> createMulti(Property* const* properties, size_t count);
    virtual bool isVisible() const;
    // Stores the flag and tells the listeners.
    virtual void setVisible(bool visible);
    // Re-evaluates the enabled condition; answers whether the flag changed (listeners are not told).
    virtual bool updateEnabled();
    // Re-evaluates the visible condition; answers whether the flag changed (listeners are told through setVisible).
    virtual bool updateVisible();

    // Calls every listener's propertyChanged in registration order. A listener may add or remove listeners (itself
    // included) meanwhile: removed ones are not called again in this walk, appended ones are reached. A listener
    // that throws leaves the list consistent and the exception reaches the caller.
    void notifyListeners();
    // Appends the listener unless it is registered already.
    void addListener(PropertyListener* listener);
    void removeListener(PropertyListener* listener);
    // Installs (or with an empty function removes) a condition; it is evaluated by the next update call.
    void setEnabledCondition(std::function<bool()> condition) { m_enabledCondition = std::move(condition); }
    void setVisibleCondition(std::function<bool()> condition) { m_visibleCondition = std::move(condition); }

    // The registered listeners, nulled entries of a running walk included; for tests and diagnostics.
    const std::vector<PropertyListener*>& listeners() const { return m_listeners; }

private:
    bool m_notifying = false;
    // Entries removed during a walk are nulled and compacted when the outermost walk ends.
    std::vector<PropertyListener*> m_listeners;
    bool m_visible = true;
    bool m_enabled = true;
    std::function<bool()> m_enabledCondition;
    std::function<bool()> m_visibleCondition;
};

} // namespace quor
