#include "gui/wx/ResourceIndex.h"

namespace quor::gui::wx {

PngResources& ResourceIndex::table(const std::string& type)
{
    return m_tables[type];
}

const PngResources* ResourceIndex::findTable(const std::string& type) const
{
    const auto it = m_tables.find(type);
    return it == m_tables.end() ? nullptr : &it->second;
}

void ResourceIndex::add(const std::string& type, const String& name, int scale, const unsigned char* data,
                        std::size_t size)
{
    table(type).add(name, scale, data, size);
}

const ResourceIndex::Entry* ResourceIndex::findResource(const std::string& type, const String& name) const
{
    const PngResources* resources = findTable(type);
    return resources ? resources->find(name) : nullptr;
}

const ResourceIndex::Entry* ResourceIndex::findResource(const std::string& type, const String& name, int scale) const
{
    const PngResources* resources = findTable(type);
    return resources ? resources->find(name, scale) : nullptr;
}

bool ResourceIndex::contains(const std::string& type, const String& name) const
{
    const PngResources* resources = findTable(type);
    return resources && resources->contains(name);
}

std::size_t registerEmbeddedResources(ResourceIndex& index)
{
    std::size_t added = 0;
    for (std::size_t i = 0; i < kEmbeddedResourceCount; ++i) {
        const EmbeddedResource& row = kEmbeddedResources[i];
        if (!row.type || !row.name || !row.data || row.size == 0)
            continue;
        index.add(row.type, String::FromUTF8(row.name), row.scale, row.data, row.size);
        ++added;
    }
    return added;
}

} // namespace quor::gui::wx
