#include "gui/grid/TreeGrid.h"

#include "gui/grid/GridAxis.h"

namespace quor::gui::wx {

TreeGrid::TreeGrid(wxWindow* parent, long style) : AbstractTreeGrid(parent, style)
{
}

TreeGrid::~TreeGrid() = default;

TreeGridAuto::TreeGridAuto(wxWindow* parent) : AbstractTreeGrid(parent, wxVSCROLL | wxHSCROLL | wxBORDER_THEME)
{
    setColumnAxis(new GridAxisAutoVariable);
    setRowHeightFollowsFont();
    setEllipsize(true);
    refreshCells();
}

TreeGridAuto::~TreeGridAuto() = default;

} // namespace quor::gui::wx
