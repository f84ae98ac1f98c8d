#include "app/settings/SettingsValues.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace quor {

size_t SettingsValues::lowerBound(std::wstring_view key) const
{
    size_t low = 0;
    size_t high = m_entries.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (keyAt(middle) < key)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

const Variant* SettingsValues::find(std::wstring_view key) const
{
    const size_t at = lowerBound(key);
    return at < m_entries.size() && keyAt(at) == key ? &m_entries[at].value : nullptr;
}

Variant* SettingsValues::find(std::wstring_view key)
{
    return const_cast<Variant*>(static_cast<const SettingsValues*>(this)->find(key));
}

SettingsValues::Entry& SettingsValues::insertAt(size_t index, std::wstring_view key)
{
    if (m_keys.size() + key.size() > UINT32_MAX)
        throw std::length_error("settings keys too long");
    // A key viewing this map's own characters is copied first: growing the buffer would move them.
    if (!m_keys.empty() && key.data() >= m_keys.data() && key.data() < m_keys.data() + m_keys.size()) {
        const std::wstring copy(key);
        return insertAt(index, copy);
    }
    Entry entry;
    entry.keyAt = static_cast<uint32_t>(m_keys.size());
    entry.keyLength = static_cast<uint32_t>(key.size());
    m_keys.insert(m_keys.end(), key.begin(), key.end());
    return *m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
}

Variant& SettingsValues::obtain(std::wstring_view key, bool& inserted)
{
    const size_t at = lowerBound(key);
    inserted = !(at < m_entries.size() && keyAt(at) == key);
    return inserted ? insertAt(at, key).value : m_entries[at].value;
}

bool SettingsValues::addIfAbsent(std::wstring_view key, Variant&& value)
{
    size_t at = m_entries.size();
    if (!m_entries.empty() && !(keyAt(at - 1) < key)) {
        at = lowerBound(key);
        if (keyAt(at) == key)
            return false;
    }
    insertAt(at, key).value = std::move(value);
    return true;
}

bool SettingsValues::erase(std::wstring_view key)
{
    const size_t at = lowerBound(key);
    if (at == m_entries.size() || keyAt(at) != key)
        return false;
    m_deadKeyCharacters += m_entries[at].keyLength;
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(at));
    if (m_deadKeyCharacters > 4096 && m_deadKeyCharacters * 2 > m_keys.size())
        compactKeys();
    return true;
}

void SettingsValues::compactKeys()
{
    std::vector<wchar_t> keys;
    keys.reserve(m_keys.size() - m_deadKeyCharacters);
    for (Entry& entry : m_entries) {
        const wchar_t* from = m_keys.data() + entry.keyAt;
        entry.keyAt = static_cast<uint32_t>(keys.size());
        keys.insert(keys.end(), from, from + entry.keyLength);
    }
    m_keys = std::move(keys);
    m_deadKeyCharacters = 0;
}

void SettingsValues::clear()
{
    m_entries.clear();
    m_keys.clear();
    m_deadKeyCharacters = 0;
}

void SettingsValues::reserve(size_t entries, size_t keyCharacters)
{
    m_entries.reserve(m_entries.size() + entries);
    m_keys.reserve(m_keys.size() + keyCharacters);
}

} // namespace quor
