#pragma once

#include <memory>

#include "core/props/SettingsProperty.h"

namespace quor {

// A settings property that reads and writes one key of a settings store directly. The store is not owned and
// outlives the property.
class SettingsPropertyAccess : public SettingsProperty {
    struct Private {};

public:
    // Made as one shared allocation and handed out as a shared pointer.
    static std::shared_ptr<SettingsPropertyAccess> create(ISettings& settings, const String& key,
                                                          const Variant& defaultValue = Variant());

    SettingsPropertyAccess(Private, ISettings& settings, const String& key, const Variant& defaultValue);

    // Stores the value under the key (a Null value removes the key from the store).
    void set(const Variant& value) override;
    // The store's value for the key, or the default value when the store has none.
    Variant get() const override;

    ISettings& settings() const { return *m_settings; }

private:
    ISettings* m_settings;
};

} // namespace quor
