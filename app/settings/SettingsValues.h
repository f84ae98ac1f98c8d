// The key/value map of the settings store: entries sorted by key in one array and the keys' characters in one shared
// buffer, so that reading thousands of keys allocates no tree node and no key of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/value/Variant.h"

namespace quor {

class SettingsValues {
public:
    struct Entry {
        uint32_t keyAt = 0;
        uint32_t keyLength = 0;
        Variant value;
    };

    // Iterates in key order over (key, value) pairs; the key stays valid until the map changes.
    class const_iterator {
    public:
        using value_type = std::pair<std::wstring_view, const Variant&>;
        const_iterator(const SettingsValues* map, size_t index) : m_map(map), m_index(index) {}
        value_type operator*() const { return {m_map->keyAt(m_index), m_map->valueAt(m_index)}; }
        const_iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

    private:
        const SettingsValues* m_map;
        size_t m_index;
    };

    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_entries.size()}; }
    std::wstring_view keyAt(size_t index) const
    {
        const Entry& entry = m_entries[index];
        return {m_keys.data() + entry.keyAt, entry.keyLength};
    }
    const Variant& valueAt(size_t index) const { return m_entries[index].value; }

    // The value stored under the key, or null.
    const Variant* find(std::wstring_view key) const;
    Variant* find(std::wstring_view key);
    bool contains(std::wstring_view key) const { return find(key) != nullptr; }
    // The value of the key, added as Null when absent (inserted tells which).
    Variant& obtain(std::wstring_view key, bool& inserted);
    // Adds the pair when the key is absent and answers whether it did. Keys arriving in ascending order go at the end
    // without a search.
    bool addIfAbsent(std::wstring_view key, Variant&& value);
    // Removes the key; false when it is absent.
    bool erase(std::wstring_view key);
    void clear();
    // Room for that many more entries and key characters.
    void reserve(size_t entries, size_t keyCharacters);

private:
    // The index of the first entry whose key is not less than key.
    size_t lowerBound(std::wstring_view key) const;
    Entry& insertAt(size_t index, std::wstring_view key);
    // Rebuilds the key buffer without the characters of erased keys.
    void compactKeys();

    std::vector<Entry> m_entries;
    std::vector<wchar_t> m_keys;
    // Characters in m_keys that belong to erased keys.
    size_t m_deadKeyCharacters = 0;
};

} // namespace quor
