#pragma once

#include <map>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "core/text/String.h"

class wxWindow;

namespace quor {

class Archive;

// The process-wide map between window classes and their stored names, and from names to factories, through which
// Archive::writeObject saves a window with its class name and recreates it from that name on loading.
// Filled by static initialisers before the application starts and read-only afterwards; lookups run on the GUI
// thread only.
class ArchiveClassRegistry {
public:
    // Creates a window of one class under the parent; null when it could not.
    using Factory = wxWindow* (*)(wxWindow* parent);
    // Serialises the content of a window in either direction; returns false, doing nothing, when the window is not
    // a panel that can serialise itself. Installed by the panel framework.
    using WindowSerializer = bool (*)(Archive& archive, wxWindow& window);

    static ArchiveClassRegistry& instance();

    ArchiveClassRegistry(const ArchiveClassRegistry&) = delete;
    ArchiveClassRegistry& operator=(const ArchiveClassRegistry&) = delete;

    // Maps the type to the name as given and the lower-cased name to the factory; later registrations of the same
    // type or name replace the earlier ones.
    void registerClass(const std::type_info& type, const String& name, Factory factory);
    // The registered name of exactly this type (a registered base does not count), or the empty text.
    String className(const std::type_info& type) const;
    // The registered name of the window's most-derived class, or the empty text.
    String className(const wxWindow& window) const;
    // The factory registered under the name, ignoring case; null when there is none.
    Factory findFactory(const String& name);

    void setWindowSerializer(WindowSerializer serializer) { m_windowSerializer = serializer; }
    WindowSerializer windowSerializer() const { return m_windowSerializer; }

private:
    ArchiveClassRegistry() = default;
    void makeKey(const String& name);

    std::unordered_map<std::type_index, String> m_typeNames;
    std::map<String, Factory> m_factories;
    // Scratch text for the lower-cased names of registration and lookup.
    String m_keyText;
    WindowSerializer m_windowSerializer = nullptr;
};

// Registers one window class from a static initialiser of its source file:
//   static const quor::ArchiveClassRegistration s_registration(typeid(LogView), L"LogView", &createLogView);
class ArchiveClassRegistration {
public:
    ArchiveClassRegistration(const std::type_info& type, const wchar_t* name, ArchiveClassRegistry::Factory factory)
    {
        ArchiveClassRegistry::instance().registerClass(type, String(name), factory);
    }
};

} // namespace quor
