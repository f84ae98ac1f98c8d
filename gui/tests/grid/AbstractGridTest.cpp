#include "gui/grid/AbstractGrid.h"

#include "core/diag/Exception.h"
#include "core/tests/support/CapturedLog.h"
#include "gui/grid/GridAxis.h"
#include "gui/grid/GridCellRenderer.h"
#include "gui/grid/GridHeader.h"
#include "gui/grid/GridViewport.h"
#include "gui/tests/support/GuiTestWindows.h"
#include "gui/wx/App.h"
#include "gui/wx/WindowScrollBar.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <climits>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

using quor::ModelIndex;
using quor::ModelSelection;
using quor::gui::GridAxis;
using quor::gui::wx::AbstractGrid;
using quor::gui::wx::DefaultGridCellRenderer;
using quor::gui::wx::GridCellContext;
using quor::gui::wx::GridCellEvent;

namespace {

// Draws like the default renderer and records every cell it draws; can throw for one cell.
class AgCountingRenderer : public DefaultGridCellRenderer {
public:
    void draw(GridCellContext& context) override
    {
        cells.emplace_back(int(context.row), int(context.column));
        if (int(context.row) == throwRow && int(context.column) == throwColumn)
            throw quor::Exception(quor::String(L"cell renderer failed"));
        DefaultGridCellRenderer::draw(context);
    }
    std::vector<std::pair<int, int>> cells; // (row, column)
    int throwRow = -1;
    int throwColumn = -1;
};

// An editor that counts how often its value was transferred (committed); it can fail like an editor whose model
// has died.
class AgEditor : public wxTextCtrl {
public:
    AgEditor(wxWindow* parent, std::shared_ptr<int> transfers, bool fail)
        : wxTextCtrl(parent, wxID_ANY), m_transfers(std::move(transfers)), m_fail(fail)
    {
    }
    bool TransferDataFromWindow() override
    {
        ++*m_transfers;
        if (m_fail)
            throw quor::Exception(quor::String(L"the editor's model is gone"));
        return true;
    }

private:
    std::shared_ptr<int> m_transfers;
    bool m_fail;
};

// A grid over generated texts with a set of selected cells, an editor per cell, and access to what tests watch.
class AgGrid : public AbstractGrid {
public:
    explicit AgGrid(wxWindow* parent, long style = 0) : AbstractGrid(parent, nullptr, nullptr, style) {}

    quor::String cellText(int row, int column) const override
    {
        if (textOf)
            return textOf(row, column);
        return quor::String::Format("%d:%d", row, column);
    }
    bool isSelected(int row, int column) const override { return selected.count({row, column}) != 0; }
    int cellState(int row, int column) const override
    {
        return AbstractGrid::cellState(row, column) | (isSelected(row, column) ? quor::gui::wx::GridCellSelected : 0);
    }
    wxWindow* createEditor(int, int) override
    {
        ++editorsMade;
        return new AgEditor(viewport(), transfers, failingEditor);
    }
    void paintRect(wxDC& dc, const wxRect& rect) override
    {
        painted.push_back(rect);
        AbstractGrid::paintRect(dc, rect);
    }

    void onCellDrag(GridCellEvent& cell) override { drags.emplace_back(cell.row, cell.column); }
    bool tabStaysInGrid(wxKeyEvent&) override { return tabStays; }
    void editCurrent(bool setFocus) override { startEdit(0, 0, setFocus); }
    void setFocusFlag(bool focus)
    {
        m_hasFocus = focus;
        refreshCells();
    }
    bool columnArmed() const { return m_columnResizeArmed; }
    bool rowArmed() const { return m_rowResizeArmed; }
    int resizeIndex() const { return m_resizeIndex; }

    std::function<quor::String(int, int)> textOf;
    std::set<std::pair<int, int>> selected;
    std::vector<wxRect> painted;
    std::shared_ptr<int> transfers = std::make_shared<int>(0);
    bool failingEditor = false;
    int editorsMade = 0;
    std::vector<std::pair<int, int>> drags; // (row, column)
    bool tabStays = false;
};

class AbstractGridFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(40, 40), wxSize(700, 500));
        // The panel fills the frame; the grid keeps the size the test gives it.
        auto* panel = new wxPanel(m_frame);
        m_grid = new AgGrid(panel);
        m_grid->SetSize(0, 0, 400, 300);
        m_grid->setRenderer(&m_renderer);
        m_grid->setRowHeight(16.0f);
        m_grid->setDefaultColumnWidth(50.0f);
        m_grid->setColumnCount(8);
        m_grid->setRowCount(100);
        m_frame->Show();
        quor::test::pumpFor(std::chrono::milliseconds(20));
        // The paints of the shown window have filled the buffer; tests start from a pending full repaint.
        m_grid->refreshCells();
    }
    void TearDown() override
    {
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    // One paint into the grid's buffer, as the viewport's paint handler runs it, without the copy to the screen.
    void paint()
    {
        m_renderer.cells.clear();
        m_grid->painted.clear();
        wxMemoryDC dc;
        m_grid->updateBuffer(dc);
        dc.SelectObject(wxNullBitmap);
    }
    wxColour bufferPixel(int viewX, int viewY) const
    {
        const wxImage image = m_grid->buffer().ConvertToImage();
        return wxColour(image.GetRed(viewX, viewY), image.GetGreen(viewX, viewY), image.GetBlue(viewX, viewY));
    }
    // A pixel near the bottom-right corner of the cell, away from its text.
    wxColour cellPixel(int row, int column) const
    {
        const wxRect r = m_grid->cellViewRect(row, column);
        return bufferPixel(r.GetRight() - 2, r.GetBottom() - 1);
    }
    wxSize view() const { return m_grid->viewport()->GetClientSize(); }

    void mouse(wxEventType type, int x, int y, bool leftDown = false)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.m_leftDown = leftDown;
        event.SetEventObject(m_grid->viewport());
        m_grid->viewport()->GetEventHandler()->ProcessEvent(event);
    }
    void key(int code, bool shift = false)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.m_shiftDown = shift;
        event.SetEventObject(m_grid->viewport());
        m_grid->viewport()->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* m_frame = nullptr;
    AgGrid* m_grid = nullptr;
    AgCountingRenderer m_renderer;
};

wxColour mid(const wxColour& a, const wxColour& b)
{
    auto mix = [](int x, int y) { return (unsigned char)(x + (y - x) * 0.5); };
    return wxColour(mix(a.Red(), b.Red()), mix(a.Green(), b.Green()), mix(a.Blue(), b.Blue()));
}

wxColour rgb(const wxColour& c)
{
    return wxColour(c.Red(), c.Green(), c.Blue());
}

} // namespace

// ---- Geometry and layout --------------------------------------------------------------------------------------

TEST_F(AbstractGridFixture, GeometryOfCellsRowsAndHits)
{
    EXPECT_EQ(m_grid->cellRect(2, 3), wxRect(150, 32, 50, 16));
    m_grid->setSeparatorWidth(1);
    EXPECT_EQ(m_grid->cellRect(2, 3), wxRect(150, 32, 49, 15));
    EXPECT_EQ(m_grid->rowRect(2), wxRect(0, 32, 400, 15));
    EXPECT_EQ(m_grid->rowRect(-1), wxRect());
    int row = 0;
    int column = 0;
    m_grid->hitTest(401, 20, &row, &column);
    EXPECT_EQ(column, 8);
    EXPECT_EQ(row, 1);
    m_grid->hitTest(-3, -3, &row, &column);
    EXPECT_EQ(column, -1);
    EXPECT_EQ(row, -1);
}

TEST_F(AbstractGridFixture, CountsAndBatchesNeverGoNegative)
{
    m_grid->setRowCount(-5);
    EXPECT_EQ(m_grid->rowCount(), 0);
    EXPECT_EQ(m_grid->freezeUpdates(false), 0);
    EXPECT_EQ(m_grid->freezeUpdates(true), 1);
    m_grid->setRowCount(50);
    EXPECT_EQ(m_grid->virtualSize().y, 0); // no relayout while frozen
    EXPECT_EQ(m_grid->freezeUpdates(false), 0);
    m_grid->updateLayout();
    EXPECT_EQ(m_grid->virtualSize().y, 800);
}

TEST_F(AbstractGridFixture, ColumnWidthsStretchAndMinimum)
{
    m_grid->setColWidth(1, 3.0f);
    EXPECT_EQ(m_grid->columnAxis()->size(1), 10.0f); // the axis minimum
    m_grid->setColumnCount(3);
    m_grid->setStretchLastColumn();
    const int width = m_grid->contentRect().width;
    EXPECT_EQ(m_grid->columnAxis()->totalSize(), width);
    m_grid->SetSize(0, 0, 600, 300);
    EXPECT_EQ(m_grid->columnAxis()->totalSize(), m_grid->contentRect().width);
    m_grid->SetSize(0, 0, 40, 300); // never narrower than 5 pixels
    EXPECT_GE(m_grid->columnAxis()->size(2), 5.0f);

    m_grid->setStretchColumn(-1);
    const float before = m_grid->columnAxis()->size(2);
    m_grid->SetSize(0, 0, 500, 300);
    EXPECT_EQ(m_grid->columnAxis()->size(2), before);
}

TEST_F(AbstractGridFixture, ScrollingMovesByWholeRowsAndClampsHugeTotals)
{
    m_grid->Scroll(-1, 1);
    EXPECT_EQ(m_grid->viewStart(), wxPoint(0, 16));
    m_grid->ensureCellVisible(60, 0);
    EXPECT_TRUE(m_grid->isCellVisible(60, 0));
    EXPECT_FALSE(m_grid->isCellVisible(0, 0));

    m_grid->setRowCount(300'000'000); // 4.8e9 pixels
    EXPECT_EQ(m_grid->rowAxis()->totalSize(), INT_MAX);
    EXPECT_EQ(m_grid->virtualSize().y, quor::gui::wx::ScrolledWindow::kMaxVirtualSize);
    m_grid->Scroll(-1, INT_MAX);
    int first = 0;
    int last = 0;
    m_grid->visibleRowRange(first, last);
    EXPECT_GT(first, 100'000'000);
    EXPECT_LE(last, m_grid->rowCount() - 1);
    paint();
    EXPECT_FALSE(m_renderer.cells.empty());
}

// ---- Painting -------------------------------------------------------------------------------------------------

TEST_F(AbstractGridFixture, FirstPaintDrawsEveryVisibleCellThenNothing)
{
    paint();
    const int columns = std::min(8, (view().x + 49) / 50 + 1);
    EXPECT_GE(int(m_renderer.cells.size()), (view().y / 16) * (view().x / 50));
    EXPECT_LE(int(m_renderer.cells.size()), (view().y / 16 + 2) * columns);
    paint();
    EXPECT_TRUE(m_renderer.cells.empty());
    EXPECT_TRUE(m_grid->painted.empty());
}

TEST_F(AbstractGridFixture, OneDirtyCellRedrawsOnlyThatCell)
{
    paint();
    m_grid->refreshSelectedCells(ModelSelection(ModelIndex(3, 2)));
    paint();
    EXPECT_EQ(m_renderer.cells, (std::vector<std::pair<int, int>>{{3, 2}}));
    EXPECT_TRUE(m_grid->dirtyCells().isEmpty());

    // A whole-row entry redraws that row's visible cells.
    m_grid->refreshSelectedCells(ModelSelection(ModelIndex(4, -1)));
    paint();
    ASSERT_FALSE(m_renderer.cells.empty());
    for (const auto& cell : m_renderer.cells)
        EXPECT_EQ(cell.first, 4);
}

TEST_F(AbstractGridFixture, OneRowScrollDrawsOneStrip)
{
    paint();
    const wxSize v = view();
    m_grid->Scroll(-1, 1);
    paint();
    ASSERT_EQ(m_grid->painted.size(), 1u);
    EXPECT_EQ(m_grid->painted[0], wxRect(0, 16 + v.y - 16, v.x, 16));
    ASSERT_FALSE(m_renderer.cells.empty());
    const int firstRow = v.y / 16;
    for (const auto& cell : m_renderer.cells) {
        EXPECT_GE(cell.first, firstRow);
        EXPECT_LE(cell.first, firstRow + 1);
    }
    m_grid->Scroll(-1, 100); // a page or more redraws everything
    paint();
    ASSERT_EQ(m_grid->painted.size(), 1u);
    EXPECT_EQ(m_grid->painted[0].GetSize(), wxSize(v.x + 1, v.y + 1));
}

TEST_F(AbstractGridFixture, GrowingDrawsOnlyTheNewStripsAndShrinkingNothing)
{
    paint();
    const wxSize before = view();
    m_grid->SetSize(0, 0, 440, 330);
    const wxSize after = view();
    ASSERT_GT(after.x, before.x);
    ASSERT_GT(after.y, before.y);
    paint();
    ASSERT_EQ(m_grid->painted.size(), 2u);
    EXPECT_EQ(m_grid->painted[0], wxRect(before.x, 0, after.x - before.x, before.y));
    EXPECT_EQ(m_grid->painted[1], wxRect(0, before.y, after.x, after.y - before.y));
    const wxSize capacity = m_grid->bufferCapacity();
    m_grid->SetSize(0, 0, 300, 200);
    paint();
    EXPECT_TRUE(m_grid->painted.empty());
    EXPECT_TRUE(m_renderer.cells.empty());
    EXPECT_EQ(m_grid->bufferCapacity(), capacity); // the buffer never shrinks
}

TEST_F(AbstractGridFixture, SelectionColoursFollowFocusAndOptions)
{
    m_grid->textOf = [](int, int) { return quor::String(); };
    m_grid->selected = {{1, 1}};
    const wxColour selection = rgb(m_grid->selectionBackground().toWxColour());
    const wxColour cell = rgb(m_grid->cellBackground().toWxColour());

    m_grid->setFocusFlag(true);
    paint();
    EXPECT_EQ(cellPixel(1, 1), selection);
    EXPECT_EQ(cellPixel(1, 2), cell);

    m_grid->setFocusFlag(false);
    paint();
    EXPECT_EQ(cellPixel(1, 1), mid(cell, selection));

    m_grid->setDimUnfocusedSelection(false);
    paint();
    EXPECT_EQ(cellPixel(1, 1), selection);

    m_grid->setDimUnfocusedSelection(true);
    m_grid->setHideInactiveSelection(true);
    paint();
    EXPECT_EQ(cellPixel(1, 1), cell);
}

TEST_F(AbstractGridFixture, DisabledAlternateAndHoverColours)
{
    m_grid->textOf = [](int, int) { return quor::String(); };
    m_grid->selected = {{1, 1}};
    m_grid->setAlternateRows(true);
    paint();
    EXPECT_EQ(cellPixel(2, 0), rgb(m_grid->cellBackground().toWxColour()));
    EXPECT_EQ(cellPixel(3, 0), rgb(m_grid->alternateBackground().toWxColour()));

    m_grid->setHoverTracking(true);
    mouse(wxEVT_MOTION, 60, 5 * 16 + 4); // row 5 (odd), column 1
    paint();
    const wxColour alternate = rgb(m_grid->alternateBackground().toWxColour());
    EXPECT_EQ(cellPixel(5, 1), mid(alternate, rgb(m_grid->selectionBackground().toWxColour())));
    EXPECT_EQ(cellPixel(5, 2), alternate);

    m_grid->Enable(false);
    paint();
    EXPECT_EQ(cellPixel(2, 0), rgb(m_grid->inactiveBackground().toWxColour()));
    EXPECT_EQ(cellPixel(1, 1), rgb(m_grid->inactiveSelectionBackground().toWxColour()));
    m_grid->disableGreyOut();
    paint();
    EXPECT_EQ(cellPixel(2, 0), rgb(m_grid->cellBackground().toWxColour()));
}

TEST_F(AbstractGridFixture, EmptyGridClearsToBackgroundWithoutLines)
{
    m_grid->setSeparatorWidth(1);
    m_grid->setRowCount(0);
    paint();
    EXPECT_TRUE(m_renderer.cells.empty());
    const wxColour background = rgb(m_grid->currentBackground());
    for (const wxPoint& p : {wxPoint(49, 5), wxPoint(10, 15), wxPoint(120, 120)})
        EXPECT_EQ(bufferPixel(p.x, p.y), background);
    EXPECT_EQ(m_grid->GetBestSize().x, 400);
    EXPECT_EQ(m_grid->GetBestSize().y, m_grid->GetMinSize().y); // no rows: only the minimum height
}

TEST_F(AbstractGridFixture, GridLinesFillTheSeparatorBands)
{
    m_grid->textOf = [](int, int) { return quor::String(); };
    m_grid->setSeparatorWidth(1);
    paint();
    const wxColour line = rgb(m_grid->lineColour().toWxColour());
    EXPECT_EQ(bufferPixel(49, 5), line);
    EXPECT_EQ(bufferPixel(10, 15), line);
    EXPECT_EQ(bufferPixel(10, 5), rgb(m_grid->cellBackground().toWxColour()));
}

TEST_F(AbstractGridFixture, RendererFailureIsLoggedAndTheOtherCellsPaint)
{
    quor::test::CapturedLog log;
    m_renderer.throwRow = 2;
    m_renderer.throwColumn = 2;
    EXPECT_NO_THROW(paint());
    EXPECT_GT(m_renderer.cells.size(), 20u);
    ASSERT_FALSE(log.lines().empty());
    EXPECT_NE(log.lines().back().find("cell renderer failed"), std::string::npos);
    // A real paint event does not let the failure reach the toolkit either.
    m_grid->refreshCells();
    m_grid->viewport()->Refresh();
    m_grid->viewport()->Update();
    quor::test::pumpFor(std::chrono::milliseconds(20));
}

TEST_F(AbstractGridFixture, HugeTextsPaintWithAndWithoutEllipsis)
{
    const quor::String huge(200000, L'W');
    m_grid->textOf = [&huge](int, int) { return huge; };
    m_grid->setColumnCount(2);
    m_grid->setRowCount(3);
    paint();
    EXPECT_EQ(m_renderer.cells.size(), 6u);
    m_grid->setEllipsize(true);
    m_grid->setColumnAlignment(2, 1);
    paint();
    EXPECT_EQ(m_renderer.cells.size(), 6u);
}

// ---- Mouse ----------------------------------------------------------------------------------------------------

TEST_F(AbstractGridFixture, ResizeArmsWithinThreePixelsOfAResizableEnd)
{
    for (int i = 0; i < 8; ++i)
        m_grid->columnAxis()->setResizable(i, true);
    struct Case {
        int x;
        bool armed;
        int index;
    };
    for (const Case c : {Case{48, true, 0}, Case{47, true, 0}, Case{46, false, -1}, Case{52, false, -1},
                         Case{98, true, 1}, Case{25, false, -1}}) {
        mouse(wxEVT_MOTION, c.x, 5);
        EXPECT_EQ(m_grid->columnArmed(), c.armed) << c.x;
        if (c.armed)
            EXPECT_EQ(m_grid->resizeIndex(), c.index) << c.x;
    }
    m_grid->columnAxis()->setResizable(0, false);
    mouse(wxEVT_MOTION, 48, 5);
    EXPECT_FALSE(m_grid->columnArmed());

    // Near the axis start nothing arms: with a separator of 1, positions up to 4 are too close.
    m_grid->setSeparatorWidth(1);
    m_grid->setColWidth(0, 10.0f);
    m_grid->setMinimumColumnWidth(1.0f);
    m_grid->setColWidth(0, 5.0f);
    m_grid->columnAxis()->setResizable(0, true);
    for (int x = 0; x <= 4; ++x) {
        mouse(wxEVT_MOTION, x, 5);
        EXPECT_FALSE(m_grid->columnArmed()) << x;
    }
}

TEST_F(AbstractGridFixture, SeparatorDragStopsAtTheMinimum)
{
    m_grid->columnAxis()->setResizable(0, true);
    std::vector<std::pair<int, int>> resized;
    m_grid->columnResized.connect([&](int column, int width) { resized.emplace_back(column, width); });
    mouse(wxEVT_MOTION, 48, 5);
    ASSERT_TRUE(m_grid->columnArmed());
    mouse(wxEVT_LEFT_DOWN, 48, 5, true);
    mouse(wxEVT_MOTION, 68, 5, true);
    EXPECT_EQ(m_grid->columnAxis()->size(0), 70.0f);
    mouse(wxEVT_MOTION, -30, 5, true);
    EXPECT_EQ(m_grid->columnAxis()->size(0), 10.0f);
    mouse(wxEVT_LEFT_UP, -30, 5);
    ASSERT_FALSE(resized.empty());
    EXPECT_EQ(resized.back(), std::make_pair(0, 10));
    EXPECT_EQ(m_grid->columnAxis()->size(1), 50.0f);
}

TEST_F(AbstractGridFixture, ClickNeedsPressAndReleaseOnOneCell)
{
    int clicks = 0;
    int presses = 0;
    GridCellEvent last;
    m_grid->cellClicked.connect([&](GridCellEvent& cell) {
        ++clicks;
        last = cell;
    });
    m_grid->cellPressed.connect([&](GridCellEvent&) { ++presses; });
    mouse(wxEVT_LEFT_DOWN, 10, 5, true);
    mouse(wxEVT_MOTION, 70, 21, true);
    mouse(wxEVT_LEFT_UP, 70, 21);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(clicks, 0);
    mouse(wxEVT_LEFT_DOWN, 70, 21, true);
    mouse(wxEVT_LEFT_UP, 72, 22);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(last.row, 1);
    EXPECT_EQ(last.column, 1);
    // A press past the last row reports the clamped cell.
    m_grid->setRowCount(2);
    mouse(wxEVT_LEFT_DOWN, 10, 200, true);
    mouse(wxEVT_LEFT_UP, 10, 200);
    EXPECT_EQ(last.row, 1);
}

// ---- Editing --------------------------------------------------------------------------------------------------

TEST_F(AbstractGridFixture, DefaultTriggersOpenEditorsOnSelectedPressAndDoubleClick)
{
    m_grid->selected = {{1, 1}};
    mouse(wxEVT_LEFT_DOWN, 10, 5, true); // unselected cell
    mouse(wxEVT_LEFT_UP, 10, 5);
    EXPECT_EQ(m_grid->editor(), nullptr);
    mouse(wxEVT_LEFT_DOWN, 60, 20, true); // selected cell
    ASSERT_NE(m_grid->editor(), nullptr);
    EXPECT_EQ(m_grid->editRow(), 1);
    EXPECT_EQ(m_grid->editColumn(), 1);
    EXPECT_EQ(m_grid->editor()->GetRect(), m_grid->cellViewRect(1, 1));
    mouse(wxEVT_LEFT_UP, 60, 20);
    mouse(wxEVT_LEFT_DCLICK, 110, 40);
    ASSERT_NE(m_grid->editor(), nullptr);
    EXPECT_EQ(m_grid->editRow(), 2);
    EXPECT_EQ(m_grid->editColumn(), 2);
    EXPECT_EQ(*m_grid->transfers, 1); // the first editor was committed when the second opened
}

TEST_F(AbstractGridFixture, EscapeDiscardsAndAClickElsewhereCommits)
{
    m_grid->selected = {{1, 1}};
    mouse(wxEVT_LEFT_DOWN, 60, 20, true);
    mouse(wxEVT_LEFT_UP, 60, 20);
    wxWeakRef<wxWindow> first(m_grid->editor());
    ASSERT_TRUE(first);
    key(WXK_ESCAPE);
    EXPECT_EQ(m_grid->editor(), nullptr);
    EXPECT_EQ(*m_grid->transfers, 0);
    EXPECT_TRUE(quor::test::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !first;
    }));

    mouse(wxEVT_LEFT_DOWN, 60, 20, true);
    mouse(wxEVT_LEFT_UP, 60, 20);
    ASSERT_NE(m_grid->editor(), nullptr);
    mouse(wxEVT_LEFT_DOWN, 160, 60, true);
    EXPECT_EQ(m_grid->editor(), nullptr);
    EXPECT_EQ(*m_grid->transfers, 1);
}

TEST_F(AbstractGridFixture, EditorOfADeadModelIsDestroyedAndLogged)
{
    quor::test::CapturedLog log;
    m_grid->failingEditor = true;
    ASSERT_TRUE(m_grid->editCellAt(0, 0));
    wxWeakRef<wxWindow> editor(m_grid->editor());
    EXPECT_NO_THROW(m_grid->closeEditorFromHost(quor::CloseEditorAction::Commit));
    EXPECT_EQ(m_grid->editor(), nullptr);
    EXPECT_TRUE(quor::test::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !editor;
    }));
    ASSERT_FALSE(log.lines().empty());
    EXPECT_NE(log.lines().front().find("the editor's model is gone"), std::string::npos);
}

TEST_F(AbstractGridFixture, EditNextAndPreviousWalkCellsInReadingOrder)
{
    m_grid->setColumnCount(2);
    m_grid->setRowCount(2);
    ASSERT_TRUE(m_grid->editCellAt(0, 1));
    EXPECT_TRUE(m_grid->editNext());
    EXPECT_EQ(std::make_pair(m_grid->editRow(), m_grid->editColumn()), std::make_pair(1, 0));
    EXPECT_TRUE(m_grid->editNext());
    EXPECT_FALSE(m_grid->editNext());
    EXPECT_TRUE(m_grid->editPrevious());
    EXPECT_TRUE(m_grid->editPrevious());
    EXPECT_EQ(std::make_pair(m_grid->editRow(), m_grid->editColumn()), std::make_pair(0, 1));
    m_grid->closeEditorFromHost(quor::CloseEditorAction::Discard);
}

TEST_F(AbstractGridFixture, EditorClosingSlotCanKeepTheEditor)
{
    ASSERT_TRUE(m_grid->editCellAt(1, 1));
    auto connection =
        m_grid->editorClosing.connect([](wxWindow*, quor::CloseEditorAction, bool& keep, bool&) { keep = true; });
    EXPECT_EQ(m_grid->startEdit(2, 2, false), m_grid->editor());
    EXPECT_EQ(m_grid->editRow(), 1); // the kept editor stays on its cell
    quor::SignalConnection(connection).disconnect();
    m_grid->closeEditorFromHost(quor::CloseEditorAction::Discard);
    EXPECT_EQ(m_grid->editor(), nullptr);
}

// ---- Keyboard -------------------------------------------------------------------------------------------------

TEST(AbstractGrid, TabMovesTheFocusOutOfTheGridBothWays)
{
    quor::test::DisplayInputLock lock;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tab", wxPoint(40, 40), wxSize(500, 400));
    auto* panel = new wxPanel(frame);
    auto* before = new wxButton(panel, wxID_ANY, "before");
    auto* grid = new AgGrid(panel);
    auto* after = new wxButton(panel, wxID_ANY, "after");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(before);
    sizer->Add(grid, 1, wxEXPAND);
    sizer->Add(after);
    panel->SetSizer(sizer);
    grid->setColumnCount(2);
    grid->setRowCount(2);
    ASSERT_TRUE(quor::test::showWithPointerOn(*frame));
    frame->Layout();
    ASSERT_TRUE(quor::test::focusWindow(grid->viewport()));
    auto tab = [&](bool shift) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = WXK_TAB;
        event.m_shiftDown = shift;
        event.SetEventObject(grid->viewport());
        grid->viewport()->GetEventHandler()->ProcessEvent(event);
    };
    tab(false);
    EXPECT_TRUE(quor::test::pumpUntil([&] { return wxWindow::FindFocus() == after; }));
    ASSERT_TRUE(quor::test::focusWindow(grid->viewport()));
    tab(true);
    EXPECT_TRUE(quor::test::pumpUntil([&] { return wxWindow::FindFocus() == before; }));
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

TEST_F(AbstractGridFixture, FindingRowsByTextIgnoresCaseAndTrailingBlanks)
{
    const std::vector<quor::String> texts = {L"x", L"abcd", L"ABC  ", L"ab"};
    m_grid->textOf = [&texts](int row, int) { return row < int(texts.size()) ? texts[row] : quor::String(); };
    struct Case {
        const wchar_t* text;
        int from;
        int prefix;
        int exact;
    };
    for (const Case c : {Case{L"abc", 0, 1, 2}, Case{L"ab", 0, 1, 3}, Case{L"ab", 2, 2, 3}, Case{L"abcd", 0, 1, 1},
                         Case{L"zz", 0, -1, -1}}) {
        EXPECT_EQ(m_grid->findRowWithPrefix(c.text, 0, c.from), c.prefix) << c.text;
        EXPECT_EQ(m_grid->findRow(c.text, 0, c.from), c.exact) << c.text;
    }
}

// ---- Headers --------------------------------------------------------------------------------------------------

namespace {

// A column header that records what the grid asks of it.
class AgHeader : public quor::gui::wx::GridHeader {
public:
    explicit AgHeader(wxWindow* parent) : m_window(new wxPanel(parent)) {}
    wxWindow* window() override { return m_window; }
    void setModel(quor::Model*) override {}
    int orientation() const override { return 4; }
    wxSize size() const override { return wxSize(m_rect.width, 20); }
    int count() const override { return 3; }
    void setSectionSize(int index, float size) override { sections.emplace_back(index, int(size)); }
    void setUniformSize(float) override {}
    void setRect(const wxRect& rect) override
    {
        m_rect = rect;
        m_window->SetSize(rect);
    }
    void scrollTo(int position) override { scrolls.push_back(position); }
    void setAlignment(int column, int alignment) override { alignments.emplace_back(column, alignment); }

    std::vector<std::pair<int, int>> sections;
    std::vector<int> scrolls;
    std::vector<std::pair<int, int>> alignments;
    wxRect rect() const { return m_rect; }

private:
    wxPanel* m_window;
    wxRect m_rect;
};

} // namespace

TEST_F(AbstractGridFixture, ColumnHeaderTakesItsBandAndFollowsWidthsAndScrolling)
{
    auto* header = new AgHeader(m_grid);
    m_grid->setColumnHeader(header);
    EXPECT_EQ(m_grid->contentRect().y, 20);
    EXPECT_EQ(m_grid->viewport()->GetPosition().y, 20);
    EXPECT_EQ(header->rect().y, 0);
    EXPECT_EQ(header->rect().width, m_grid->contentRect().width);
    // The first three columns (the header's count) got their widths.
    ASSERT_GE(header->sections.size(), 3u);
    EXPECT_EQ(header->sections[0], std::make_pair(0, 50));

    header->sections.clear();
    m_grid->setColWidth(1, 70.0f);
    ASSERT_FALSE(header->sections.empty());
    EXPECT_EQ(header->sections.front(), std::make_pair(1, 70));

    m_grid->Scroll(3, -1);
    ASSERT_FALSE(header->scrolls.empty());
    EXPECT_EQ(header->scrolls.back(), 48);
    m_grid->setColumnAlignment(2, 1);
    EXPECT_EQ(header->alignments.back(), std::make_pair(1, 2));
}

TEST_F(AbstractGridFixture, DragBeyondTheViewAutoScrollsRowByRow)
{
    m_grid->setAutoScrollOnDrag(true);
    const wxSize v = view();
    mouse(wxEVT_LEFT_DOWN, 10, 5, true);
    mouse(wxEVT_MOTION, 10, v.y + 30, true); // below the viewport, inside horizontally
    ASSERT_FALSE(m_grid->drags.empty());
    const std::pair<int, int> last = m_grid->drags.back();
    EXPECT_EQ(last.second, 0);
    m_grid->drags.clear();
    const wxPoint before = m_grid->viewStart();
    m_grid->onAutoScroll(wxVERTICAL, 1);
    ASSERT_EQ(m_grid->drags.size(), 1u);
    EXPECT_EQ(m_grid->drags[0], std::make_pair(last.first + 1, 0));
    EXPECT_TRUE(m_grid->isCellVisible(last.first + 1, 0));
    EXPECT_GT(m_grid->viewStart().y, before.y);
    mouse(wxEVT_LEFT_UP, 10, v.y + 30);
    m_grid->drags.clear();
    m_grid->onAutoScroll(wxVERTICAL, 1); // the release ended the drag
    EXPECT_TRUE(m_grid->drags.empty());
}

TEST_F(AbstractGridFixture, WheelScrollsByLines)
{
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = -120;
    wheel.m_wheelDelta = 120;
    wheel.m_linesPerAction = 3;
    wheel.SetEventObject(m_grid->viewport());
    m_grid->viewport()->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(m_grid->viewStart().y, 3 * 16);
    wheel.m_wheelDelta = 0; // a broken event scrolls nothing
    m_grid->viewport()->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(m_grid->viewStart().y, 3 * 16);
}

TEST_F(AbstractGridFixture, TabInsideTheGridWalksTheEditors)
{
    m_grid->tabStays = true;
    m_grid->setColumnCount(2);
    ASSERT_TRUE(m_grid->editCellAt(0, 0));
    key(WXK_TAB);
    EXPECT_EQ(std::make_pair(m_grid->editRow(), m_grid->editColumn()), std::make_pair(0, 1));
    key(WXK_TAB, true);
    EXPECT_EQ(std::make_pair(m_grid->editRow(), m_grid->editColumn()), std::make_pair(0, 0));
    m_grid->closeEditorFromHost(quor::CloseEditorAction::Discard);
}

TEST_F(AbstractGridFixture, HoverLeavesWithThePointerAndContextMenusReachTheSignal)
{
    m_grid->setHoverTracking(true);
    mouse(wxEVT_MOTION, 60, 20);
    EXPECT_EQ(m_grid->hoverCell(), wxPoint(1, 1));
    EXPECT_EQ(m_grid->cellState(1, 1) & quor::gui::wx::GridCellCurrent, quor::gui::wx::GridCellCurrent);
    mouse(wxEVT_LEAVE_WINDOW, 600, 20);
    EXPECT_EQ(m_grid->hoverCell(), wxPoint(-1, -1));
    EXPECT_EQ(m_grid->cellState(1, 1) & quor::gui::wx::GridCellCurrent, 0);

    wxPoint requested(-1, -1);
    m_grid->contextMenuRequested.connect([&](int x, int y) { requested = wxPoint(x, y); });
    wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, m_grid->GetId(), m_grid->ClientToScreen(wxPoint(30, 40)));
    menu.SetEventObject(m_grid);
    m_grid->GetEventHandler()->ProcessEvent(menu);
    EXPECT_EQ(requested, wxPoint(30, 40));
}

TEST(AbstractGrid, RealClickReachesTheCellUnderThePointer)
{
    quor::test::DisplayInputLock lock;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "click", wxPoint(40, 40), wxSize(500, 400));
    auto* grid = new AgGrid(new wxPanel(frame));
    grid->SetSize(0, 0, 400, 300);
    grid->setRowHeight(16.0f);
    grid->setDefaultColumnWidth(50.0f);
    grid->setColumnCount(4);
    grid->setRowCount(20);
    ASSERT_TRUE(quor::test::showWithPointerOn(*frame));
    std::vector<std::pair<int, int>> clicks;
    grid->cellClicked.connect([&](GridCellEvent& cell) { clicks.emplace_back(cell.row, cell.column); });
    const wxRect cell = grid->cellViewRect(2, 1);
    wxUIActionSimulator input;
    input.MouseMove(grid->viewport()->ClientToScreen(cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2)));
    quor::test::pumpFor(std::chrono::milliseconds(30));
    input.MouseClick();
    EXPECT_TRUE(quor::test::pumpUntil([&] { return !clicks.empty(); }));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], std::make_pair(2, 1));
    EXPECT_TRUE(quor::test::pumpUntil([&] { return grid->HasFocus(); }));
    EXPECT_FALSE(grid->viewport()->HasCapture()); // released with the button
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

TEST_F(AbstractGridFixture, EditTriggerBitsDecideWhichGesturesEdit)
{
    m_grid->selected = {{1, 1}};
    struct Case {
        int bits;
        wxEventType type; // a press, or a press and release on the same cell
        bool click;
        int row;
        bool edits;
    };
    const wxEventType press = wxEVT_LEFT_DOWN;
    const wxEventType dclick = wxEVT_LEFT_DCLICK;
    for (const Case c :
         {Case{0x01, press, false, 0, true}, Case{0x02, press, false, 0, false}, Case{0x02, press, false, 1, true},
          Case{0x04, dclick, false, 0, true}, Case{0x10, dclick, false, 0, false}, Case{0x20, press, true, 0, true},
          Case{0x40, press, true, 0, false}, Case{0x40, press, true, 1, true}, Case{0x00, press, true, 1, false}}) {
        m_grid->closeEditorFromHost(quor::CloseEditorAction::Discard);
        m_grid->setEditTriggers(c.bits);
        const int y = c.row * 16 + 4;
        mouse(c.type, 60, y, c.type == press);
        if (c.click)
            mouse(wxEVT_LEFT_UP, 60, y);
        else if (c.type == press)
            m_grid->onCaptureLost();
        EXPECT_EQ(m_grid->editor() != nullptr, c.edits) << c.bits << " row " << c.row;
    }
    m_grid->closeEditorFromHost(quor::CloseEditorAction::Discard);
}

TEST_F(AbstractGridFixture, KeysEditTheCurrentCellAndTypingReachesTheEditor)
{
    m_grid->setEditTriggers(0x10);
    key(WXK_F2);
    EXPECT_NE(m_grid->editor(), nullptr);
    m_grid->closeEditorFromHost(quor::CloseEditorAction::Discard);
    m_grid->setEditTriggers(0);
    key(WXK_RETURN);
    EXPECT_EQ(m_grid->editor(), nullptr);

    m_grid->setEditTriggers(0x80);
    std::vector<int> editorKeys;
    wxKeyEvent typed(wxEVT_KEY_DOWN);
    typed.m_keyCode = 'A';
    typed.m_uniChar = 'a';
    typed.SetEventObject(m_grid->viewport());
    m_grid->viewport()->GetEventHandler()->ProcessEvent(typed);
    ASSERT_NE(m_grid->editor(), nullptr);
    // A second key goes through the same replay into the open editor.
    m_grid->editor()->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& event) {
        editorKeys.push_back(event.GetKeyCode());
        event.Skip();
    });
    typed.m_keyCode = 'B';
    typed.m_uniChar = 'b';
    m_grid->viewport()->GetEventHandler()->ProcessEvent(typed);
    EXPECT_EQ(editorKeys, std::vector<int>{'B'});
    m_grid->closeEditorFromHost(quor::CloseEditorAction::Discard);
}

TEST_F(AbstractGridFixture, EditorClosingItselfOrLosingTheFocusEndsTheEdit)
{
    ASSERT_TRUE(m_grid->editCellAt(0, 0));
    m_grid->editor()->Close();
    EXPECT_EQ(m_grid->editor(), nullptr);

    m_grid->setCloseEditorOnFocusLoss(true);
    ASSERT_TRUE(m_grid->editCellAt(0, 0));
    auto* outside = new wxPanel(m_frame);
    quor::gui::wx::App::instance()->focusChanged.emit(m_grid->viewport(), m_grid->viewport());
    ASSERT_NE(m_grid->editor(), nullptr); // the focus is still inside
    quor::gui::wx::App::instance()->focusChanged.emit(m_grid->viewport(), outside);
    EXPECT_EQ(m_grid->editor(), nullptr);
    EXPECT_EQ(*m_grid->transfers, 0); // discarded, not committed
}

TEST_F(AbstractGridFixture, PressSoonAfterADoubleClickNearbyEditsASelectedCell)
{
    m_grid->selected = {{1, 1}};
    m_grid->setEditTriggers(0x08);
    const wxPoint at(60, 20);
    auto press = [&](long timestamp, wxPoint where) {
        wxMouseEvent event(wxEVT_LEFT_DOWN);
        event.SetPosition(where);
        event.m_leftDown = true;
        event.SetTimestamp(timestamp);
        event.SetEventObject(m_grid->viewport());
        m_grid->viewport()->GetEventHandler()->ProcessEvent(event);
        m_grid->onCaptureLost();
        const bool edited = m_grid->editor() != nullptr;
        m_grid->closeEditorFromHost(quor::CloseEditorAction::Discard);
        return edited;
    };
    AbstractGrid::recordDoubleClick(10000, m_grid->viewport()->ClientToScreen(at));
    EXPECT_TRUE(press(10100, at));
    EXPECT_FALSE(press(10000 + 5000, at));           // too late
    EXPECT_FALSE(press(10100, at + wxPoint(0, 30))); // too far (and another cell)
    m_grid->selected.clear();
    EXPECT_FALSE(press(10100, at)); // the cell is not selected
}

TEST_F(AbstractGridFixture, DestroyedWithAnOpenEditorAndPendingWork)
{
    auto* other = new AgGrid(m_grid->GetParent());
    other->SetSize(0, 0, 200, 100);
    other->setColumnCount(3);
    other->setRowCount(10);
    other->setHoverTracking(true);
    ASSERT_TRUE(other->editCellAt(1, 1));
    other->setColWidth(0, 3.0f); // posts a header resynchronisation for later
    wxWeakRef<wxWindow> editor(other->editor());
    other->Destroy();
    EXPECT_FALSE(editor);
    quor::test::pumpFor(std::chrono::milliseconds(20)); // the posted work finds the grid gone
    wxTheApp->ProcessIdle();
}
