#pragma once

#include <vector>

#include "core/archive/Archive.h"
#include "core/objects/SettingsChangedEvent.h"
#include "core/text/String.h"

// The listed items of a theme (colours or gradients): each with the element name under which it is stored and
// published, and the property key, label, help text and category under which the preferences show it. Storage
// holds only the items that differ from their defaults. Derived is the settings class (it observes each item as it
// is listed); Item is the smart colour or gradient type.
template <class Derived, class Item> class ItemSettingsBase {
public:
    struct Entry {
        Item* item;               // a member of the derived object; not owned
        quor::String name;        // element name in storage and the preference name
        quor::String key;         // property key
        quor::String label;       // property label (translated)
        quor::String description; // property help text (translated; may be empty)
        quor::String categoryKey;
        quor::String categoryLabel; // empty: the entry has no category
    };

    ItemSettingsBase() = default;
    ItemSettingsBase(const ItemSettingsBase&) = delete;
    ItemSettingsBase& operator=(const ItemSettingsBase&) = delete;

    // Lists the item after the others, then lets the derived class observe it.
    void add(Item& item, const quor::String& name, const quor::String& key, const quor::String& label,
             const quor::String& description, const quor::String& categoryKey, const quor::String& categoryLabel)
    {
        m_entries.push_back(Entry{&item, name, key, label, description, categoryKey, categoryLabel});
        static_cast<Derived*>(this)->observe(item);
    }

    const std::vector<Entry>& entries() const { return m_entries; }

    // Inside the element the caller opened: one element per item that differs from its default, named by the
    // entry, holding the item's own form. Loading first resets every item, leaves items whose element is missing
    // at their default, and ends with one deferred settings-changed broadcast.
    void serialize(quor::Archive& archive)
    {
        const bool loading = archive.isLoading();
        if (loading)
            resetAll();
        for (const Entry& entry : m_entries) {
            if (!loading && entry.item->isDefault())
                continue;
            quor::ArchiveElementScope scope(archive);
            if (scope.begin(entry.name.wc_str()))
                entry.item->serialize(archive);
        }
        if (loading)
            quor::gui::wx::SettingsChangedEvent::broadcastDeferred();
    }

    // Every item back to its default, in entry order.
    void resetAll()
    {
        for (const Entry& entry : m_entries)
            entry.item->resetToDefault();
    }

private:
    std::vector<Entry> m_entries;
};
