// The list of settings properties a window keeps between runs: built by the window's settings method, loaded after
// its children exist and saved when it goes away, against any store or the application's settings.
#pragma once

#include "core/props/SettingsProperty.h"

#include <functional>
#include <memory>
#include <vector>

namespace quor {

class SettingsProperties {
public:
    void add(std::shared_ptr<SettingsProperty> property);
    // Appends a property made of a getter and a setter; the list holds the only reference.
    void addLambda(const String& key, std::function<Variant()> getter, std::function<void(const Variant&)> setter);

    // Each property in the order added. A value that the property cannot apply (a damaged or foreign value whose
    // setter throws) is logged and leaves that control as it was; the others still load.
    void load(const ISettings& settings) const;
    // Each property in the order added; a store that fails stops the loop with its exception.
    void save(ISettings& settings) const;
    // The same against the application's settings store.
    void loadFromAppSettings() const;
    void saveToAppSettings() const;

    size_t size() const { return m_properties.size(); }
    const std::shared_ptr<SettingsProperty>& at(size_t index) const { return m_properties.at(index); }

private:
    std::vector<std::shared_ptr<SettingsProperty>> m_properties;
};

} // namespace quor
