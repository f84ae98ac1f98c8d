// A property over an object that its owner keeps and that stores itself (a theme colour, a gradient): the property
// edits the owner's object in place, so the object's own observers hear of every change.
#pragma once

#include <memory>
#include <utility>

#include "core/diag/Exception.h"
#include "core/objects/GuardedPtr.h"
#include "core/objects/Signal.h"
#include "core/props/Property.h"

namespace quor {

// Item needs name(String&) (the text shown for its current state), isDefault(), resetToDefault() and
// serialize(Archive&) (reading and writing its own attribute "value"). Texts and variants cannot set such an item:
// it is chosen with its own picker, and its stored form goes through serialize.
template <class Item> class ItemProperty : public Property {
public:
    // kind names the property in the texts of the exceptions ("SmartColourProperty").
    ItemProperty(std::shared_ptr<PropertyDescription> description, Item& item, const wchar_t* kind)
        : m_description(std::move(description)), m_item(&item), m_kind(kind)
    {
    }

    Item& item() const { return *m_item; }
    // Emitted after the property changed the item (a reset).
    Signal<>& changed() { return m_changed; }

    String name() const override { return m_description->name(); }
    String label() const override { return m_description->label(); }
    String description() const override { return m_description->description(); }

    String valueText() const override
    {
        String text;
        m_item->name(text);
        return text;
    }
    void setValueText(const String&) override { throw InternalException(String(m_kind) + L"::setValue not expected"); }
    Variant value() const override { return Variant(valueText()); }
    void setValue(const Variant&) override
    {
        throw InternalException(String(m_kind) + L"::setValueVariant not expected");
    }
    // The picker editors come with the colour and gradient pickers.
    wxWindow* createEditor(GuardedObject*, wxWindow*) override { return nullptr; }

    bool isDefault() const override { return m_item->isDefault(); }
    bool resetToDefault() override
    {
        if (m_expired)
            return false;
        m_item->resetToDefault();
        notifyChanged();
        return true;
    }
    void notifyChanged() override
    {
        if (m_expired)
            return;
        GuardedPtr<Property> self(this);
        m_changed.emit();
        if (self)
            notifyListeners();
    }
    bool isExpired() const override { return m_expired; }
    void expire() override { m_expired = true; }

    // The item's own form inside the element the caller opened; an expired property reads and writes nothing.
    void serialize(Archive& archive) override
    {
        if (!m_expired)
            m_item->serialize(archive);
    }

    // Equal when the other property is of the same kind and both items show the same state.
    bool equals(const Property& other) const override
    {
        const auto* same = dynamic_cast<const ItemProperty*>(&other);
        return same && same->valueText() == valueText();
    }

private:
    std::shared_ptr<PropertyDescription> m_description;
    Item* m_item;
    const wchar_t* m_kind;
    Signal<> m_changed;
    bool m_expired = false;
};

} // namespace quor
