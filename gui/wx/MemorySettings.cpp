#include "gui/wx/MemorySettings.h"

namespace quor::gui::wx {

bool MemorySettings::setValueForKey(const String& key, const Variant& value)
{
    if (value.isNull())
        return m_values.erase(key) != 0;
    const auto [it, inserted] = m_values.try_emplace(key, value);
    if (inserted)
        return true;
    if (it->second == value)
        return false;
    it->second = value;
    return true;
}

Variant MemorySettings::valueForKey(const String& key, const Variant& defaultValue) const
{
    const auto it = m_values.find(key);
    return it == m_values.end() ? defaultValue : it->second;
}

} // namespace quor::gui::wx
