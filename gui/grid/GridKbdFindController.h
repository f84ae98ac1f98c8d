// Type-to-find for grids: printable keys typed into a grid build a prefix that selects the next row whose text in
// one column starts with it.
#pragma once

#include "core/objects/GuardedPtr.h"
#include "core/text/String.h"

#include <wx/event.h>

#include <cstdint>

class wxKeyEvent;

namespace quor::gui::wx {

class AbstractGrid;

// Watches the key presses of one grid's viewport. The owner attaches it and must detach it (attach(nullptr)) or
// destroy the grid before deleting it, since the viewport holds the binding.
class GridKbdFindController : public wxEvtHandler {
public:
    // The pause after which the typed prefix starts afresh.
    static constexpr std::int32_t kDefaultResetDelay = 1500;

    GridKbdFindController();
    ~GridKbdFindController() override;

    // Unbinds from the grid attached before (when it still lives), then binds to the new grid's viewport. Attaching
    // the same grid again binds once. Null detaches.
    void attach(AbstractGrid* grid);
    AbstractGrid* grid() const { return m_grid.get(); }

    void setColumn(std::int32_t column) { m_column = column; }
    std::int32_t column() const { return m_column; }
    void setResetDelay(std::int32_t milliseconds) { m_resetDelay = milliseconds; }
    const String& typedText() const { return m_typedText; }

    // Selects the next row, after the first selected one and wrapping to the top, whose text starts with text
    // (in any case). Two equal characters first step to the next row starting with that character alone.
    bool search(const String& text);

    // The key-down handler: consumes printable keys, skips every other key.
    void onKeyDown(wxKeyEvent& event);

private:
    void unbind();

    GuardedPtr<AbstractGrid> m_grid;
    std::int32_t m_lastMatchTime = 0;
    std::int32_t m_resetDelay = kDefaultResetDelay;
    String m_typedText;
    std::int32_t m_column = 0;
};

} // namespace quor::gui::wx
