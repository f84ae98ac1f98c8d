#pragma once

#include <memory>
#include <vector>

#include "core/props/SettingsProperty.h"

namespace quor {

// A most-recently-used list kept in one settings property as a single text: the entries, newest first, joined by
// ";" (at most 10).
class RecentList {
public:
    static constexpr size_t maxItems = 10;

    explicit RecentList(std::shared_ptr<SettingsProperty> property) : m_property(std::move(property)) {}

    // The entries: the property's text split at ";", empty fields dropped.
    std::vector<String> items() const;
    // Moves the item to the front (removing equal entries, compared exactly), keeps the first 10 and stores the
    // joined text as a String value.
    void add(const String& item);

    const std::shared_ptr<SettingsProperty>& property() const { return m_property; }

private:
    std::shared_ptr<SettingsProperty> m_property;
};

} // namespace quor
