// The records that pass between the virtual grid, its cell renderers and its users: the draw context of one
// painted cell with its state bits, and the argument of the grid's mouse hooks and signals.
#pragma once

#include "core/models/ModelEditorHost.h"
#include "core/text/String.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <cstdint>

class wxDC;
class wxMouseEvent;
class wxWindow;

namespace quor::gui::wx {

class AbstractGrid;

// State bits of a painted cell, computed by the grid before the context reaches the renderer.
enum GridCellState : std::uint32_t {
    GridCellExpanded = 0x01,
    GridCellHot = 0x02,
    GridCellCheckable = 0x04,
    GridCellChecked = 0x08,
    GridCellUndetermined = 0x10,
    GridCellDisabled = 0x20,
    GridCellSelected = 0x40,
    GridCellCurrent = 0x80, // under the mouse while the grid tracks hovering
};

// What drawParts draws.
enum GridCellParts : int {
    GridCellMargins = 1,
    GridCellBackground = 2,
    GridCellText = 4,
};

// The draw context of one cell, owned by the grid while the cell is painted; renderers read and modify it.
struct GridCellContext {
    AbstractGrid* grid = nullptr;
    wxDC* dc = nullptr; // already clipped to the cell
    wxRect cellRect;    // spans included
    wxRect contentRect; // shrinks as margins, check box and bitmap are applied
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    std::uint32_t state = 0; // GridCellState bits
    wxColour foreground;     // invalid until prepare
    wxColour background;     // invalid until prepare
    String text;             // empty until prepare
    bool bold = false;

    GridCellContext() = default;
    GridCellContext(AbstractGrid* g, wxDC* d, const wxRect& rect, int r, int c, std::uint32_t s)
        : grid(g), dc(d), cellRect(rect), contentRect(rect), row(std::uint32_t(r)), column(std::uint32_t(c)), state(s)
    {
    }
    bool has(std::uint32_t bits) const { return (state & bits) != 0; }
};

// Where a check box goes in a cell: the column's alignment (0 left, 1 centred, 2 right) and the window whose theme
// gives the box size.
struct CheckBoxPlacement {
    int alignment = 0;
    wxWindow* window = nullptr;
};

// The argument of the grid's mouse hooks and signals: the cell (clamped into the grid), the pointer in content
// coordinates and the toolkit's event.
struct GridCellEvent {
    int column = -1;
    int row = -1;
    wxPoint position;
    wxMouseEvent* event = nullptr;
};

} // namespace quor::gui::wx
