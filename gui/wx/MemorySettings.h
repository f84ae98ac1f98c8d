// A settings store kept in memory for the run: what windows save is there to load again until the program ends.
#pragma once

#include "core/props/ISettings.h"

#include <map>

namespace quor::gui::wx {

class MemorySettings : public ISettings {
public:
    bool setValueForKey(const String& key, const Variant& value) override;
    Variant valueForKey(const String& key, const Variant& defaultValue) const override;

    std::size_t size() const { return m_values.size(); }

private:
    std::map<String, Variant> m_values;
};

} // namespace quor::gui::wx
