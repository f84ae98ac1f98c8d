// The ready-made tree grids: TreeGrid keeps the grid's variable-width columns, TreeGridAuto makes its columns share
// the grid's width in proportion to their weights.
#pragma once

#include "gui/grid/AbstractTreeGrid.h"

namespace quor::gui::wx {

class TreeGrid : public AbstractTreeGrid {
public:
    explicit TreeGrid(wxWindow* parent, long style = 0);
    ~TreeGrid() override;
};

// Always both scroll bars and the themed border, whatever its creator wants; row height from the font and texts
// shortened with an ellipsis.
class TreeGridAuto : public AbstractTreeGrid {
public:
    explicit TreeGridAuto(wxWindow* parent);
    ~TreeGridAuto() override;
};

} // namespace quor::gui::wx
