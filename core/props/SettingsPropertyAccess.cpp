#include "core/props/SettingsPropertyAccess.h"

namespace quor {

std::shared_ptr<SettingsPropertyAccess> SettingsPropertyAccess::create(ISettings& settings, const String& key,
                                                                       const Variant& defaultValue)
{
    return std::make_shared<SettingsPropertyAccess>(Private{}, settings, key, defaultValue);
}

SettingsPropertyAccess::SettingsPropertyAccess(Private, ISettings& settings, const String& key,
                                               const Variant& defaultValue)
    : SettingsProperty(key, defaultValue), m_settings(&settings)
{
}

void SettingsPropertyAccess::set(const Variant& value)
{
    m_settings->setValueForKey(key(), value);
}

Variant SettingsPropertyAccess::get() const
{
    return m_settings->valueForKey(key(), defaultValue());
}

} // namespace quor
