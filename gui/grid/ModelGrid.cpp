#include "gui/grid/ModelGrid.h"

#include "gui/grid/GridAxis.h"

namespace quor::gui::wx {

ModelGrid::ModelGrid(wxWindow* parent, long style) : AbstractModelGrid(parent, style)
{
}

ModelGrid::~ModelGrid() = default;

ModelGridAuto::ModelGridAuto(wxWindow* parent, long style)
    : AbstractModelGrid(parent, new GridAxisAutoVariable, nullptr, style)
{
    setRowHeightFollowsFont();
    setEllipsize(true);
    refreshCells();
    enableCellToolTips(true);
}

ModelGridAuto::~ModelGridAuto() = default;

} // namespace quor::gui::wx
