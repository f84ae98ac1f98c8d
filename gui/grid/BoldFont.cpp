#include "gui/grid/BoldFont.h"

#include <wx/dc.h>

#include <algorithm>
#include <array>
#include <utility>

namespace quor::gui::wx {

namespace {

struct BoldEntry {
    wxFont base;
    wxFont bold;
};

struct BoldCache {
    static constexpr int kCapacity = 8;
    std::array<BoldEntry, kCapacity> entries; // [0] is the most recently used
    int size = 0;
    int builds = 0;
};

BoldCache& boldCache()
{
    static BoldCache cache;
    return cache;
}

} // namespace

wxFont boldFontOf(const wxFont& font)
{
    BoldCache& cache = boldCache();
    const wxObjectRefData* key = font.GetRefData();
    for (int i = 0; i < cache.size; ++i) {
        if (cache.entries[i].base.GetRefData() == key) {
            std::rotate(cache.entries.begin(), cache.entries.begin() + i, cache.entries.begin() + i + 1);
            return cache.entries[0].bold;
        }
    }
    wxFont bold(font);
    if (bold.IsOk())
        bold.SetNumericWeight(wxFONTWEIGHT_BOLD);
    ++cache.builds;
    // A miss takes a new slot, or the least recently used one when all are taken, and moves it to the front.
    const int slot = cache.size < BoldCache::kCapacity ? cache.size++ : BoldCache::kCapacity - 1;
    cache.entries[slot] = BoldEntry{font, bold};
    std::rotate(cache.entries.begin(), cache.entries.begin() + slot, cache.entries.begin() + slot + 1);
    return bold;
}

int boldFontBuildCount()
{
    return boldCache().builds;
}

FontScope::FontScope(wxDC& dc) : m_saved(dc.GetFont()), m_dc(dc)
{
}

FontScope::~FontScope()
{
    if (m_changed)
        m_dc.SetFont(m_saved);
}

} // namespace quor::gui::wx
