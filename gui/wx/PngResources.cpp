#include "gui/wx/PngResources.h"

#include <algorithm>

namespace quor::gui::wx {

void PngResources::add(const String& name, int scale, const unsigned char* data, std::size_t size)
{
    std::vector<Entry>& entries = m_entries[name];
    const auto at = std::upper_bound(entries.begin(), entries.end(), scale,
                                     [](int value, const Entry& entry) { return value < entry.scale; });
    entries.insert(at, Entry{name, scale, data, size});
}

void PngResources::add(const String& name, int scale, std::vector<unsigned char> bytes)
{
    m_owned.push_back(std::make_unique<std::vector<unsigned char>>(std::move(bytes)));
    const std::vector<unsigned char>& kept = *m_owned.back();
    add(name, scale, kept.data(), kept.size());
}

const PngResources::Entry* PngResources::find(const String& name) const
{
    const auto it = m_entries.find(name);
    return it == m_entries.end() || it->second.empty() ? nullptr : &it->second.front();
}

const PngResources::Entry* PngResources::find(const String& name, int scale) const
{
    const auto it = m_entries.find(name);
    if (it == m_entries.end() || it->second.empty())
        return nullptr;
    for (const Entry& entry : it->second)
        if (entry.scale >= scale)
            return &entry;
    return &it->second.back();
}

} // namespace quor::gui::wx
