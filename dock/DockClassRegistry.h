// The process-wide name registries of the docking framework's polymorphic records: dock components and docked
// window targets are written with their class name and re-created from it when a layout is read.
#pragma once

#include "core/text/String.h"

#include <map>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

// Maps the run-time types derived from Base to their names, and names to factories creating an empty object. One
// instance per base, created on first use; filled by registerDockClasses() at start-up, read on the GUI thread.
template <class Base> class DockClassRegistry {
public:
    using Factory = Base* (*)();

    static DockClassRegistry& instance()
    {
        static DockClassRegistry s_instance;
        return s_instance;
    }

    // Later registrations of the same type or name replace earlier ones.
    void registerClass(const std::type_info& type, const quor::String& name, Factory factory)
    {
        m_names[std::type_index(type)] = name;
        m_factories[name] = factory;
    }
    // The name of exactly the object's run-time type, or the empty text when that type is not registered.
    quor::String className(const Base& object) const
    {
        const auto found = m_names.find(std::type_index(typeid(object)));
        return found == m_names.end() ? quor::String() : found->second;
    }
    // Whether a factory is registered under the name.
    bool contains(const quor::String& name) const
    {
        const auto found = m_factories.find(name);
        return found != m_factories.end() && found->second;
    }
    // A new empty object of the named class; null for a name that is not registered.
    Base* create(const quor::String& name) const
    {
        const auto found = m_factories.find(name);
        return found == m_factories.end() || !found->second ? nullptr : found->second();
    }

private:
    DockClassRegistry() = default;

    std::unordered_map<std::type_index, quor::String> m_names;
    std::map<quor::String, Factory> m_factories;
};
