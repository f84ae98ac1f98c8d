#pragma once

#include <cmath>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include <wx/defs.h>

#include "core/archive/Archive.h"
#include "core/objects/GuardedPtr.h"
#include "core/objects/Signal.h"
#include "core/props/HandlePropertyException.h"
#include "core/props/Property.h"
#include "core/props/PropertyPolicy.h"

namespace quor {

// A compile-time integer as a type: the writability tag of typed properties (1 writable, 0 read-only).
template <int N> struct IntToType {
    static constexpr int value = N;
};

// Whether two values of a typed property are the same: reals equal and neither NaN, texts by content, everything
// else by ==.
template <class V> bool samePropertyValue(const V& a, const V& b)
{
    if constexpr (std::is_floating_point_v<V>)
        return a == b && !std::isnan(a) && !std::isnan(b);
    else
        return a == b;
}

// The typed property over one value of type V (A without const and reference), read and written in its owner
// through readValue and writeValue. Its text form, variant form, default test and editor come from the policy, a
// base of the property. Every change, from a text, a variant or an editor, goes through trySetValue: compared
// first, written inside a guard (an exception of the owner's setter is reported, never propagated), then announced
// on the changed signal and to the listeners.
template <class N, class A, class Policy> class PropertyBase2 : public Property, public Policy {
public:
    using Access = A;
    using ValueType = std::remove_cvref_t<A>;
    using ChangedSignal = Signal<A>;
    static constexpr bool writable = N::value != 0;

    PropertyBase2(std::shared_ptr<PropertyDescription> description, const Policy& policy)
        : Policy(policy), m_description(std::move(description))
    {
    }

    const Policy& policy() const { return *this; }
    const std::shared_ptr<PropertyDescription>& propertyDescription() const { return m_description; }
    // Emitted with the stored value after every write (also after a write that failed, so that editors show the
    // value that is really stored).
    ChangedSignal& changed() { return m_changed; }

    // Stores the value in its owner.
    virtual void writeValue(A value) = 0;
    // The value from its owner; ObjectExpiredException once the property has expired.
    virtual A readValue() const = 0;

    // The one write path. Nothing happens once the property has expired (or for a read-only property).
    void trySetValue(A value)
    {
        if constexpr (writable) {
            if (isExpired())
                return;
            // The setter or a slot may destroy this property; the guard tells.
            GuardedPtr<Property> self(this);
            try {
                writeValue(value);
            } catch (const std::exception& exception) {
                HandlePropertyException(exception);
                if (self)
                    notifyChanged();
                return;
            }
            if (self)
                notifyChanged();
        } else {
            (void)value;
        }
    }

    String name() const override { return m_description->name(); }
    String label() const override { return m_description->label(); }
    String description() const override { return m_description->description(); }

    String valueText() const override { return Policy::text(readValue()); }
    void setValueText(const String& text) override
    {
        if constexpr (writable) {
            if (isExpired())
                return;
            ValueType converted{};
            if (!Policy::fromText(text, converted))
                return;
            setConverted(converted);
        }
    }
    Variant value() const override { return Policy::toVariant(readValue()); }
    void setValue(const Variant& value) override
    {
        if constexpr (writable) {
            if (isExpired())
                return;
            ValueType converted{};
            if (!Policy::fromVariant(value, converted))
                return;
            setConverted(converted);
        }
    }

    // The policy's editor with its editor style (its binding to the property comes with the editors).
    wxWindow* createEditor(GuardedObject*, wxWindow* parent) override
    {
        return createPolicyEditor(parent, Policy::editorStyle());
    }
    wxWindow* createEditorFor(const EditorRequest& request) override
    {
        switch (Policy::editorPlacement) {
        case EditorPlacement::Themed:
            return createPolicyEditor(request.parent, request.inCell ? long(wxBORDER_NONE) : long(wxBORDER_THEME));
        case EditorPlacement::ParentOnly:
            return createPolicyEditor(request.parent, 0);
        case EditorPlacement::Standard:
            break;
        }
        return Property::createEditorFor(request);
    }

    bool isDefault() const override
    {
        if (isLinked())
            return true;
        return Policy::isDefaultValue(readValue());
    }
    bool shouldSerialize() const override
    {
        switch (Policy::serializeMode()) {
        case SerializeMode::Never:
            return false;
        case SerializeMode::Always:
            return true;
        case SerializeMode::WhenNotDefault:
            return !isDefault();
        }
        return false;
    }
    bool isEditable() const override { return writable; }

    // Emits the changed signal with the stored value, then tells the listeners while the property lives. An
    // expired property has no value to announce and stays silent.
    void notifyChanged() override
    {
        if (isExpired())
            return;
        GuardedPtr<Property> self(this);
        // A copy: the owner's value may change while the slots run.
        const ValueType current = readValue();
        m_changed.emit(current);
        if (self)
            notifyListeners();
    }
    bool isExpired() const override { return m_expired; }
    void expire() override { m_expired = true; }

    // Saving writes the attribute "value" with valueText; loading passes the attribute (empty when absent) to
    // setValueText. The caller opens the element.
    void serialize(Archive& archive) override
    {
        String text;
        if (archive.isSaving())
            text = valueText();
        archive.attribute(L"value", text);
        if (archive.isLoading())
            setValueText(text);
    }

    // Only a property of exactly the same kind can be equal: then the stored values decide.
    bool equals(const Property& other) const override
    {
        const auto* same = dynamic_cast<const PropertyBase2*>(&other);
        if (!same)
            return false;
        return samePropertyValue<ValueType>(readValue(), same->readValue());
    }

    // Null when the description forbids editing several objects together, for no properties, or when a property
    // is not of exactly this kind. The property that edits them together comes with the multi-object editing.
    RCPtr<Property> createMulti(Property* const* properties, size_t count) override
    {
        if ((m_description->flags() & PropertyDescription::NoMulti) != 0 || count == 0)
            return nullptr;
        for (size_t i = 0; i < count; ++i)
            if (!properties[i] || !dynamic_cast<PropertyBase2*>(properties[i]))
                return nullptr;
        return nullptr;
    }

protected:
    // The editor control of the policy for this property, made with the given parent and window style. Null until
    // the property editors exist.
    virtual wxWindow* createPolicyEditor(wxWindow* parent, long style)
    {
        (void)parent;
        (void)style;
        return nullptr;
    }

private:
    // Steps common to texts and variants after the conversion: stop once expired, skip an unchanged value.
    void setConverted(const ValueType& converted)
    {
        if (isExpired())
            return;
        if (samePropertyValue<ValueType>(converted, readValue()))
            return;
        trySetValue(converted);
    }

    std::shared_ptr<PropertyDescription> m_description;
    ChangedSignal m_changed;
    bool m_expired = false;
};

} // namespace quor
