// The ready-made flat model grids: ModelGrid keeps the grid's variable-width columns, ModelGridAuto makes its
// columns share the grid's width in proportion to their weights.
#pragma once

#include "gui/grid/AbstractModelGrid.h"

namespace quor::gui::wx {

class ModelGrid : public AbstractModelGrid {
public:
    explicit ModelGrid(wxWindow* parent, long style = 0);
    ~ModelGrid() override;
};

// Row height from the font, shortened texts with an ellipsis and per-cell tool tips.
class ModelGridAuto : public AbstractModelGrid {
public:
    explicit ModelGridAuto(wxWindow* parent, long style = 0);
    ~ModelGridAuto() override;
};

} // namespace quor::gui::wx
