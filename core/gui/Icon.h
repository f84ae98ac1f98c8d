#pragma once

#include <memory>
#include <utility>

#include "core/text/String.h"

namespace quor::gui::wx {

// Supplier of the images of themed icons; the widget library defines the concrete sources.
class IconSource;

// A named themed icon: the shared source it comes from and the icon's name. Copies share the source.
class Icon {
public:
    Icon() = default;
    Icon(std::shared_ptr<IconSource> source, String name) : m_source(std::move(source)), m_name(std::move(name)) {}

    const std::shared_ptr<IconSource>& source() const { return m_source; }
    const String& name() const { return m_name; }
    bool isEmpty() const { return !m_source && m_name.empty(); }

private:
    std::shared_ptr<IconSource> m_source;
    String m_name;
};

} // namespace quor::gui::wx
