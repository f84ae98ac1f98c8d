#include "core/archive/ArchiveClassRegistry.h"

#include <wx/window.h>

#include "core/archive/Archive.h"
#include "core/objects/ScopeGuard.h"

namespace quor {

ArchiveClassRegistry& ArchiveClassRegistry::instance()
{
    static ArchiveClassRegistry registry;
    return registry;
}

void ArchiveClassRegistry::makeKey(const String& name)
{
    m_keyText = name;
    m_keyText.MakeLower();
}

void ArchiveClassRegistry::registerClass(const std::type_info& type, const String& name, Factory factory)
{
    makeKey(name);
    m_typeNames[std::type_index(type)] = name;
    m_factories[m_keyText] = factory;
}

String ArchiveClassRegistry::className(const std::type_info& type) const
{
    const auto found = m_typeNames.find(std::type_index(type));
    return found == m_typeNames.end() ? String() : found->second;
}

String ArchiveClassRegistry::className(const wxWindow& window) const
{
    return className(typeid(window));
}

ArchiveClassRegistry::Factory ArchiveClassRegistry::findFactory(const String& name)
{
    makeKey(name);
    const auto found = m_factories.find(m_keyText);
    return found == m_factories.end() ? nullptr : found->second;
}

namespace {

// Serialises the window's content with the window on the context stack; the panel framework's serializer refuses
// windows that are not panels.
void serializeWindowContent(Archive& archive, wxWindow& window)
{
    const ArchiveClassRegistry::WindowSerializer serializer = ArchiveClassRegistry::instance().windowSerializer();
    ArchiveContextScope context(archive, &window);
    if (!serializer || !serializer(archive, window))
        throw ArchiveException(translate(L"Cannot serialize non AppPanel derived windows."));
}

} // namespace

void Archive::writeObject(wxWindow*& window, wxWindow* parent)
{
    ArchiveClassRegistry& registry = ArchiveClassRegistry::instance();
    if (!isLoading()) {
        if (!window)
            return;
        String name = registry.className(*window);
        if (name.empty()) {
            throw ArchiveException(
                translate(L"Unrecognized type when writing, '%1'").arg(typeid(*window).name()).str());
        }
        attribute(L"class", name);
        serializeWindowContent(*this, *window);
        return;
    }

    String name;
    attribute(L"class", name);
    window = nullptr;
    const ArchiveClassRegistry::Factory factory = registry.findFactory(name);
    if (!factory)
        return;
    wxWindow* created = factory(parent);
    if (!created)
        return;
    {
        // A window whose content could not be read is not handed out half made.
        const auto destroy = onScopeFailure([created] { created->Destroy(); });
        serializeWindowContent(*this, *created);
    }
    window = created;
}

} // namespace quor
