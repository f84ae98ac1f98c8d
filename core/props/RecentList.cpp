#include "core/props/RecentList.h"

#include <algorithm>

#include "core/text/TextHelpers.h"

namespace quor {

std::vector<String> RecentList::items() const
{
    return split(m_property->get().toString(), L';', false);
}

void RecentList::add(const String& item)
{
    std::vector<String> entries = items();
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [&](const String& entry) { return entry.IsSameAs(item, true); }),
        entries.end());
    entries.insert(entries.begin(), item);
    if (entries.size() > maxItems)
        entries.resize(maxItems);
    m_property->set(Variant(joinWithSemicolon(entries)));
}

} // namespace quor
