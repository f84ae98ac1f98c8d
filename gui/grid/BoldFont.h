// The bold variants of the fonts that grids draw cell text in, from a small most-recently-used cache, and a scope
// that puts a DC's font back after a cell switched it to bold.
#pragma once

#include <wx/font.h>

class wxDC;

namespace quor::gui::wx {

// The bold variant (weight 700) of the font. Entries are keyed by the identity of the font's shared data; at most
// 8 are kept, most recently used first, so a hit allocates nothing.
wxFont boldFontOf(const wxFont& font);
// How many bold fonts the cache has built so far (tests watch misses with it).
int boldFontBuildCount();

// Saves the DC's font; restores it on destruction when the drawing marked it changed.
class FontScope {
public:
    explicit FontScope(wxDC& dc);
    ~FontScope();
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;
    void setChanged() { m_changed = true; }

private:
    wxFont m_saved;
    wxDC& m_dc;
    bool m_changed = false;
};

} // namespace quor::gui::wx
