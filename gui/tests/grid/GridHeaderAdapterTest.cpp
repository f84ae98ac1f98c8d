#include "gui/grid/GridHeaderAxisAdapter.h"
#include "gui/grid/GridHeaderViewAdapter.h"

#include "core/models/ModelProxySort.h"
#include "core/tests/support/ProxyTestModels.h"
#include "gui/grid/GridAxis.h"
#include "gui/grid/GridViewport.h"
#include "gui/grid/ModelGrid.h"
#include "gui/grid/ModelHeaderView.h"
#include "gui/wx/DpiScale.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

#include <wx/frame.h>
#include <wx/panel.h>

using namespace quor::gui::wx;

namespace grid_header_adapter_test {

// A shown frame with a model grid over a table of 60 rows and 6 columns of 100 pixels, wider than the grid.
struct GridFrame {
    GridFrame()
        : frame(new wxFrame(nullptr, wxID_ANY, "grid headers", wxDefaultPosition, wxSize(460, 320))), model(60, 6)
    {
        grid = new ModelGrid(frame);
        frame->Show();
        quor::test::pumpUntil([this] { return frame->IsShownOnScreen(); });
        grid->setModel(&model);
        for (int column = 0; column < 6; ++column)
            grid->setColWidth(column, 100.0f);
    }
    ~GridFrame() { frame->Destroy(); }

    void headerMouse(wxWindow* target, wxEventType type, int x, int y = 8)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetEventObject(target);
        event.SetLeftDown(type == wxEVT_LEFT_DOWN || (type == wxEVT_MOTION && leftHeld));
        leftHeld = type == wxEVT_LEFT_DOWN || (leftHeld && type != wxEVT_LEFT_UP);
        target->ProcessWindowEvent(event);
    }

    // Whether the window gets a paint event after a refresh. The counter stays bound: unbinding leaves an empty
    // entry that the toolkit trips over when a handler is bound later during a dispatch.
    static bool paints(wxWindow* window)
    {
        auto count = std::make_shared<int>(0);
        window->Bind(wxEVT_PAINT, [count](wxPaintEvent& event) {
            ++*count;
            event.Skip();
        });
        window->Refresh();
        return quor::test::pumpUntil([&] { return *count > 0; }, std::chrono::milliseconds(2000));
    }

    wxFrame* frame;
    quor::test::TableModel model;
    ModelGrid* grid;
    bool leftHeld = false;
};

} // namespace grid_header_adapter_test

using namespace grid_header_adapter_test;

TEST(HeaderViewGridAdapter, KeepsWidthsScrollAndAlignmentInStepWithTheGrid)
{
    GridFrame host;
    HeaderViewGridAdapter* adapter = host.grid->createHeaderView();
    ASSERT_EQ(host.grid->columnHeader(), adapter);
    HeaderView* header = adapter->headerView();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetParent(), adapter->panel());
    EXPECT_EQ(adapter->window(), adapter->panel());
    EXPECT_EQ(adapter->orientation(), 4);
    ASSERT_EQ(adapter->count(), 6);
    EXPECT_EQ(header->itemText(5), L"C5");
    EXPECT_EQ(adapter->size().y, header->GetSize().y + ScaleForDpi(adapter->panel(), 2)) << "a line below";
    EXPECT_TRUE(GridFrame::paints(header));

    // Grid to header: the item follows once; the echo from the grid emits nothing more.
    int headerWidthChanges = 0;
    header->widthChanged.connect([&](int, int) { ++headerWidthChanges; });
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(header->itemWidth(column), 100) << column;
    host.grid->setColWidth(1, 140.0f);
    EXPECT_EQ(header->itemWidth(1), 140);
    EXPECT_EQ(headerWidthChanges, 1);

    // Header to grid: a divider drag sets the grid's column.
    host.headerMouse(header, wxEVT_LEFT_DOWN, 100);
    host.headerMouse(header, wxEVT_MOTION, 130);
    host.headerMouse(header, wxEVT_LEFT_UP, 150);
    EXPECT_EQ(host.grid->columnAxis()->size(0), 150.0f);

    // Scrolling the grid moves the captions by as many pixels.
    host.grid->scrollToPixel(wxPoint(90, 0));
    quor::test::pumpFor(std::chrono::milliseconds(20));
    const int start = host.grid->viewStart().x;
    EXPECT_GT(start, 0);
    EXPECT_EQ(header->scrollOffset(), -start);
    host.grid->scrollToPixel(wxPoint(0, 0));
    EXPECT_EQ(header->scrollOffset(), 0);

    // Alignment: centred and right as the grid has them; caption and sort arrow stay.
    header->setSortIndicatorOnly(2, QuorWxHeaderSort::Descending);
    host.grid->setColumnAlignment(1, 2);
    host.grid->setColumnAlignment(2, 3);
    EXPECT_EQ(header->itemAlignment(2), QuorWxHeaderItem::AlignCentre);
    EXPECT_EQ(header->itemAlignment(3), QuorWxHeaderItem::AlignRight);
    EXPECT_EQ(header->itemText(2), L"C2");
    EXPECT_EQ(header->sortIndicator(2), QuorWxHeaderSort::Descending);
    EXPECT_FALSE(header->itemShowsImage(2));
    adapter->setAlignment(2, 0);
    EXPECT_EQ(header->itemAlignment(2), QuorWxHeaderItem::AlignLeft);

    // The grid's model follows into the header.
    quor::test::TableModel narrow(3, 2);
    host.grid->setModel(&narrow);
    EXPECT_EQ(header->model(), &narrow);
}

TEST(HeaderViewGridAdapter, ASortProxyFollowsTheHeadersClicks)
{
    GridFrame host;
    quor::ModelProxySort proxy;
    proxy.setSourceModel(&host.model);
    proxy.setSort(3, quor::ModelSortMode::Descending);
    host.grid->setModel(&proxy);
    HeaderViewGridAdapter* adapter = host.grid->createHeaderView();
    HeaderView* header = adapter->connectSortProxy(&proxy);
    ASSERT_EQ(header, adapter->headerView());
    EXPECT_TRUE(header->isSortable());
    EXPECT_EQ(header->sortIndicator(3), QuorWxHeaderSort::Descending);

    host.headerMouse(header, wxEVT_LEFT_DOWN, 150);
    host.headerMouse(header, wxEVT_LEFT_UP, 150);
    EXPECT_EQ(proxy.sortColumn(), 1);
    EXPECT_EQ(proxy.sortMode(), quor::ModelSortMode::Ascending);
    EXPECT_EQ(header->sortIndicator(3), QuorWxHeaderSort::None);
}

TEST(GridAxisGridAdapter, NegativeSizesTakeTheGridsUniformSizes)
{
    GridFrame host;
    GridAxisGridAdapter* columns = host.grid->createAxisHeader(4, -1);
    ASSERT_EQ(host.grid->columnHeader(), columns);
    AbstractModelGrid* columnGrid = columns->headerGrid();
    ASSERT_NE(columnGrid, nullptr);
    EXPECT_EQ(columnGrid->GetParent(), columns->panel());
    EXPECT_EQ(columnGrid->rowAxis()->size(0), host.grid->rowAxis()->uniformSize());
    EXPECT_EQ(columns->count(), 6);
    EXPECT_EQ(columnGrid->cellText(0, 4), L"C4");
    EXPECT_EQ(columns->size().y, columnGrid->rowAxis()->totalSize());
    EXPECT_TRUE(GridFrame::paints(columnGrid->viewport()));

    GridAxisGridAdapter* rows = host.grid->createAxisHeader(8, -1);
    ASSERT_EQ(host.grid->rowHeader(), rows);
    AbstractModelGrid* rowGrid = rows->headerGrid();
    EXPECT_EQ(rowGrid->columnAxis()->size(0), host.grid->columnAxis()->uniformSize());
    EXPECT_EQ(rows->count(), 60);
    EXPECT_EQ(rowGrid->cellText(7, 0), L"R7");
    EXPECT_EQ(rows->size().x, rowGrid->columnAxis()->totalSize());

    GridAxisGridAdapter* sized = host.grid->createAxisHeader(4, 33);
    EXPECT_EQ(sized->headerGrid()->rowAxis()->size(0), 33.0f);
}

TEST(GridAxisGridAdapter, WidthsAndScrollingFollowBothWays)
{
    GridFrame host;
    GridAxisGridAdapter* adapter = host.grid->createAxisHeader(4, -1);
    AbstractModelGrid* headerGrid = adapter->headerGrid();
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(headerGrid->columnAxis()->size(column), 100.0f) << column;

    // Main grid to header and back.
    host.grid->setColWidth(2, 160.0f);
    EXPECT_EQ(headerGrid->columnAxis()->size(2), 160.0f);
    headerGrid->setColWidth(3, 70.0f);
    EXPECT_EQ(host.grid->columnAxis()->size(3), 70.0f);

    // Scrolling the main grid scrolls the header grid along x; scrolling the header grid scrolls the main grid
    // along x only.
    host.grid->scrollToPixel(wxPoint(0, 200));
    const int mainY = host.grid->viewStart().y;
    host.grid->scrollToPixel(wxPoint(120, mainY));
    EXPECT_EQ(headerGrid->viewStart().x, host.grid->viewStart().x);
    EXPECT_EQ(headerGrid->viewStart().y, 0);
    headerGrid->scrollToPixel(wxPoint(40, 0));
    EXPECT_EQ(host.grid->viewStart().x, headerGrid->viewStart().x);
    EXPECT_EQ(host.grid->viewStart().y, mainY);
}

TEST(GenericGridAxisGridAdapter, ShowsTheCallersModelAsTheHeader)
{
    GridFrame host;
    quor::test::TableModel headerModel(2, 6);
    GenericGridAxisGridAdapter* adapter = host.grid->createModelAxisHeader(&headerModel, 4);
    ASSERT_EQ(host.grid->columnHeader(), adapter);
    EXPECT_EQ(adapter->headerGrid()->model(), &headerModel);
    EXPECT_EQ(adapter->count(), 6);
    adapter->setModel(nullptr);
    EXPECT_EQ(adapter->headerGrid()->model(), &headerModel);
    const int before = adapter->size().y;
    headerModel.insertRows(2, 2);
    headerModel.notifyChanged();
    EXPECT_GT(adapter->size().y, before) << "a taller header model makes the panel taller";
}
