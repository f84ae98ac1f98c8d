#include "gui/grid/ModelGrid.h"

#include "core/tests/support/ProxyTestModels.h"
#include "gui/grid/GridAxis.h"
#include "gui/grid/GridCellRenderer.h"
#include "gui/grid/GridViewport.h"
#include "gui/grid/TreeGrid.h"
#include "gui/tests/grid/ModelGridTestModels.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <chrono>
#include <cstdlib>

namespace model_grids_test {

using namespace std::chrono_literals;
using quor::gui::GridAxisAutoVariable;
using quor::gui::wx::AbstractModelGrid;
using quor::gui::wx::AbstractTreeGrid;
using quor::gui::wx::ModelGrid;
using quor::gui::wx::ModelGridAuto;
using quor::gui::wx::TreeGrid;
using quor::gui::wx::TreeGridAuto;

class ModelGridsFixture : public ::testing::Test {
protected:
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "model grids", wxPoint(40, 40), wxSize(520, 320)); }
    void TearDown() override
    {
        frame->Destroy();
        quor::test::pumpFor(5ms);
    }
    wxFrame* frame = nullptr;
};

TEST_F(ModelGridsFixture, AutoColumnsShareTheWidthAndFollowIt)
{
    auto* grid = new ModelGridAuto(frame);
    grid->SetSize(0, 0, 301, 200);
    quor::test::GridTableModel model(5, 3);
    grid->setModel(&model);
    ASSERT_NE(dynamic_cast<GridAxisAutoVariable*>(grid->columnAxis()), nullptr);
    auto widths = [&] {
        std::vector<int> w;
        for (int c = 0; c < grid->columnCount(); ++c)
            w.push_back(grid->columnAxis()->position(c + 1) - grid->columnAxis()->position(c));
        return w;
    };
    const int available = grid->contentRect().width;
    std::vector<int> w = widths();
    ASSERT_EQ(w.size(), 3u);
    EXPECT_LE(std::abs(w[0] - w[1]), 1);
    EXPECT_LE(std::abs(w[1] - w[2]), 1);
    EXPECT_LE(std::abs(grid->columnAxis()->totalSize() - available), 1);

    grid->SetSize(0, 0, 451, 200);
    w = widths();
    EXPECT_LE(std::abs(w[0] - w[2]), 1);
    EXPECT_LE(std::abs(grid->columnAxis()->totalSize() - grid->contentRect().width), 1);
    EXPECT_GT(w[0], (available / 3) + 10);

    EXPECT_TRUE(grid->ellipsize());
    EXPECT_EQ(grid->cellToolTip(1, 2), L"tip r1c2");
    grid->setModel(nullptr);
}

TEST_F(ModelGridsFixture, RowHeightsFollowTheFontInTheAutoGrids)
{
    auto* plain = new ModelGrid(frame);
    auto* autoGrid = new ModelGridAuto(frame);
    auto* tree = new TreeGridAuto(frame);
    const int preferred = autoGrid->renderer()->preferredHeight(autoGrid);
    EXPECT_EQ(int(autoGrid->rowAxis()->defaultSize()), preferred);
    EXPECT_EQ(int(tree->rowAxis()->defaultSize()), tree->renderer()->preferredHeight(tree));
    wxFont large = autoGrid->GetFont();
    large.SetPointSize(large.GetPointSize() * 2);
    autoGrid->SetFont(large);
    EXPECT_GT(int(autoGrid->rowAxis()->defaultSize()), preferred);
    EXPECT_FALSE(plain->ellipsize());
}

TEST_F(ModelGridsFixture, EachGridHasItsOwnTypeAndTheAutoTreeItsFixedStyle)
{
    wxWindow* grids[] = {new ModelGrid(frame), new ModelGridAuto(frame), new TreeGrid(frame), new TreeGridAuto(frame)};
    EXPECT_NE(dynamic_cast<ModelGrid*>(grids[0]), nullptr);
    EXPECT_EQ(dynamic_cast<ModelGrid*>(grids[1]), nullptr);
    EXPECT_NE(dynamic_cast<ModelGridAuto*>(grids[1]), nullptr);
    EXPECT_NE(dynamic_cast<AbstractTreeGrid*>(grids[2]), nullptr);
    EXPECT_EQ(dynamic_cast<TreeGrid*>(grids[3]), nullptr);
    EXPECT_NE(dynamic_cast<AbstractModelGrid*>(grids[3]), nullptr);
    auto* autoTree = static_cast<TreeGridAuto*>(grids[3]);
    EXPECT_TRUE(autoTree->isBordered());
    EXPECT_NE(dynamic_cast<GridAxisAutoVariable*>(static_cast<TreeGridAuto*>(grids[3])->columnAxis()), nullptr);

    quor::test::TreeModel model;
    model.add(model.add(nullptr, L"root"), L"child");
    auto* tree = static_cast<TreeGridAuto*>(grids[3]);
    tree->SetSize(0, 0, 300, 200);
    tree->setModel(&model);
    EXPECT_EQ(tree->rowCount(), 1);
    tree->expandAll(true);
    EXPECT_EQ(tree->rowCount(), 2);
    tree->setModel(nullptr);
}

} // namespace model_grids_test

namespace model_grids_test {

// Grids bound at their tiny default size inside a frame not yet shown: the scroll bars come and go while the grid
// handles its own size events, which must not re-enter the grid's event handling.
TEST_F(ModelGridsFixture, BindingAtTheDefaultSizeInAnUnshownFrame)
{
    quor::test::GridTableModel model(200, 4);
    auto* flat = new ModelGrid(frame);
    flat->setModel(&model);
    auto* automatic = new ModelGridAuto(frame);
    automatic->setModel(&model);
    auto* tree = new TreeGridAuto(frame);
    tree->setModel(&model);
    frame->Show();
    quor::test::pumpFor(20ms);
    flat->SetSize(0, 0, 120, 90);
    automatic->SetSize(0, 100, 200, 60);
    EXPECT_GT(flat->rowCount(), 0);
    flat->setModel(nullptr);
    automatic->setModel(nullptr);
    tree->setModel(nullptr);
}

} // namespace model_grids_test
