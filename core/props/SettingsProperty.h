#pragma once

#include <functional>
#include <utility>

#include "core/props/ISettings.h"
#include "core/text/String.h"
#include "core/value/Variant.h"

namespace quor {

// A value that a window remembers between runs, bound to one settings key without knowing where settings live:
// load reads it from a store, save writes it back.
class SettingsProperty {
public:
    explicit SettingsProperty(String key, Variant defaultValue = Variant())
        : m_key(std::move(key)), m_defaultValue(std::move(defaultValue))
    {
    }
    virtual ~SettingsProperty() = default;

    virtual void set(const Variant& value) = 0;
    virtual Variant get() const = 0;

    const String& key() const { return m_key; }
    const Variant& defaultValue() const { return m_defaultValue; }
    void setDefaultValue(const Variant& value) { m_defaultValue = value; }

    // Sets the store's value for the key (or the default when it has none), unless that is Null.
    void load(const ISettings& settings)
    {
        Variant value = settings.valueForKey(m_key, m_defaultValue);
        if (!value.isNull())
            set(value);
    }
    // Writes get() under the key.
    void save(ISettings& settings) const { settings.setValueForKey(m_key, get()); }

    SettingsProperty(const SettingsProperty&) = delete;
    SettingsProperty& operator=(const SettingsProperty&) = delete;

private:
    String m_key;
    Variant m_defaultValue;
};

// A settings property whose value is read and written through a getter and a setter function; calling an empty
// function throws std::bad_function_call.
class SettingsPropertyLambda : public SettingsProperty {
public:
    SettingsPropertyLambda(String key, std::function<Variant()> getter, std::function<void(const Variant&)> setter)
        : SettingsProperty(std::move(key)), m_getter(std::move(getter)), m_setter(std::move(setter))
    {
    }

    void set(const Variant& value) override { m_setter(value); }
    Variant get() const override { return m_getter(); }

private:
    std::function<Variant()> m_getter;
    std::function<void(const Variant&)> m_setter;
};

} // namespace quor
