#include "gui/grid/AbstractModelGrid.h"

#include "core/models/ModelEditorFactory.h"
#include "core/models/ModelProxySort.h"
#include "core/tests/support/CapturedLog.h"
#include "gui/grid/GridCellRenderer.h"
#include "gui/grid/GridViewport.h"
#include "gui/grid/ModelGrid.h"
#include "gui/tests/grid/ModelGridTestModels.h"
#include "gui/tests/support/GuiTestWindows.h"
#include "gui/wx/DpiScale.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <memory>
#include <string>
#include <vector>

namespace model_grid_test {

using namespace std::chrono_literals;
using quor::ModelIndex;
using quor::ModelSelection;
using quor::gui::wx::GridCellEvent;
using quor::gui::wx::ModelGrid;
using quor::test::cellsOf;
using quor::test::GridTableModel;
using Cells = std::vector<std::string>;

constexpr int kSelectable = quor::ItemFlags::Default;
constexpr int kCheckable = quor::ItemFlags::Default | quor::ItemFlags::CheckBox;
constexpr int kFixedCheck = kCheckable | quor::ItemFlags::ReadOnlyCheck;

wxMouseEvent mouseEvent(wxEventType type, bool ctrl = false, bool shift = false)
{
    wxMouseEvent event(type);
    event.SetControlDown(ctrl);
    event.SetShiftDown(shift);
    return event;
}

wxKeyEvent keyEvent(wxEventType type, int key, bool shift = false)
{
    wxKeyEvent event(type);
    event.m_keyCode = key;
    event.SetShiftDown(shift);
    return event;
}

class ModelGridFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "model grid", wxPoint(40, 40), wxSize(420, 320));
        grid = new ModelGrid(frame, 0);
        grid->SetSize(0, 0, 400, 300);
        grid->setRowHeight(20);
        model = std::make_unique<GridTableModel>(100, 4);
        grid->setModel(model.get());
        grid->selectionChanged.connect([this](const ModelSelection& s) { selections.push_back(cellsOf(s)); });
        grid->sourceSelectionChanged.connect([this](const ModelSelection&) { ++sourceChanges; });
    }
    void TearDown() override
    {
        frame->Destroy();
        quor::test::pumpFor(5ms);
    }

    // A press on the middle of a cell, as the grid base hands it to its hook.
    void press(int row, int column, bool ctrl = false, bool shift = false, wxEventType type = wxEVT_LEFT_DOWN)
    {
        wxMouseEvent mouse = mouseEvent(type, ctrl, shift);
        GridCellEvent event = cellEvent(row, column, &mouse);
        grid->onCellPress(event);
    }
    GridCellEvent cellEvent(int row, int column, wxMouseEvent* mouse, wxPoint offset = wxPoint(0, 0))
    {
        GridCellEvent event;
        event.row = row;
        event.column = column;
        const wxRect cell = grid->cellRect(row, column);
        event.position = wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2) + offset;
        event.event = mouse;
        return event;
    }
    void release(int row, int column)
    {
        wxMouseEvent mouse = mouseEvent(wxEVT_LEFT_UP);
        GridCellEvent event = cellEvent(row, column, &mouse);
        grid->onCellRelease(event);
    }
    void key(int code, bool shift = false)
    {
        wxKeyEvent down = keyEvent(wxEVT_KEY_DOWN, code, shift);
        grid->onKeyDown(down);
        wxKeyEvent up = keyEvent(wxEVT_KEY_UP, code, shift);
        grid->onKeyUp(up);
    }
    Cells selected() const { return cellsOf(grid->selection()); }
    // Paints what is pending and waits until the grid's buffer is up to date.
    void paintNow()
    {
        grid->viewport()->Refresh(false);
        grid->viewport()->Update();
        quor::test::pumpUntil([this] { return !grid->fullRepaintPending() && grid->dirtyCells().isEmpty(); }, 2s);
    }

    wxFrame* frame = nullptr;
    ModelGrid* grid = nullptr;
    std::unique_ptr<GridTableModel> model;
    std::vector<Cells> selections;
    int sourceChanges = 0;
};

// ---- binding

TEST_F(ModelGridFixture, BindingFollowsTheModelAndRebindingTheSameModelIsSilent)
{
    std::vector<quor::Model*> changes;
    grid->modelChanged.connect([&](quor::Model* m) { changes.push_back(m); });
    EXPECT_EQ(grid->rowCount(), 100);
    EXPECT_EQ(grid->columnCount(), 4);
    EXPECT_EQ(grid->cellText(3, 2), L"r3c2");

    grid->setModel(model.get());
    EXPECT_TRUE(changes.empty());

    grid->clearModel();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], nullptr);
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(grid->cellText(3, 2), L"");

    GridTableModel other(7, 2);
    grid->setModel(&other);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1], &other);
    EXPECT_EQ(grid->rowCount(), 7);
    EXPECT_EQ(grid->columnCount(), 2);
    // The first model is no longer heard.
    model->insertRows(0, 5);
    EXPECT_EQ(grid->rowCount(), 7);
}

TEST_F(ModelGridFixture, NegativeCountsAndBadSpansFromTheModelAreHarmless)
{
    frame->Show();
    model->setShape(-5, -3);
    model->notifyChanged();
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(grid->columnCount(), 0);
    paintNow();
    EXPECT_FALSE(grid->moveCursor(0, 1));

    model->setShape(10, 3);
    model->columnSpans[{0, 0}] = 0; // covered by a neighbour that does not exist
    model->columnSpans[{1, 0}] = -7;
    model->columnSpans[{2, 1}] = 1000;
    model->rowSpans[{3, 0}] = 0;
    model->notifyChanged();
    EXPECT_EQ(grid->columnSpan(0, 0), 0);
    EXPECT_EQ(grid->columnSpan(1, 0), 0);
    EXPECT_EQ(grid->columnSpan(2, 1), 2); // clamped to the columns that exist
    EXPECT_EQ(grid->rowSpan(3, 0), 0);
    int row = 0;
    int column = 0;
    grid->hitTest(2, 2, &row, &column);
    EXPECT_EQ(column, -1);
    // A press where every cell is covered selects nothing and the paint draws around the holes.
    press(0, 0);
    paintNow();
    EXPECT_FALSE(grid->fullRepaintPending());
}

// ---- selection

TEST_F(ModelGridFixture, SetSelectionNormalisesByUnitAndIgnoresEqualSelections)
{
    struct Case {
        int unit;
        std::vector<std::pair<int, int>> cells;
        Cells expected;
    };
    const Case cases[] = {
        {0, {{1, 1}, {2, 3}}, {"1:1", "2:3"}},    {1, {{1, 1}}, {"1:*"}},
        {1, {{1, 1}, {1, 2}, {-1, 2}}, {"1:*"}},  {3, {{1, 1}}, {"1:1"}},
        {3, {{1, 1}, {2, 3}}, {"1:*", "2:*"}},    {2, {{1, 1}, {1, -1}, {4, 1}, {5, 2}}, {"*:1", "*:2"}},
        {0, {{1, 1}, {500, 1}, {1, 9}}, {"1:1"}}, // indexes the model does not have are dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "unit " << c.unit << " first " << c.cells[0].first);
        grid->setSelectionUnit(c.unit);
        ModelSelection selection;
        for (auto [r, col] : c.cells)
            selection.add(ModelIndex(r, col));
        grid->setSelection(selection);
        EXPECT_EQ(selected(), c.expected);
    }
    grid->setSelectionUnit(0);
    grid->setSelection(ModelSelection(ModelIndex(4, 1)));
    const std::size_t emitted = selections.size();
    const int sources = sourceChanges;
    grid->setSelection(ModelSelection(ModelIndex(4, 1)));
    EXPECT_EQ(selections.size(), emitted);
    EXPECT_EQ(sourceChanges, sources);
}

TEST_F(ModelGridFixture, PressesByModeModifierAndUnit)
{
    enum Mod { Plain, Ctrl, Shift };
    struct Step {
        int row;
        int column;
        Mod mod;
    };
    struct Case {
        const char* name;
        int mode;
        int unit;
        std::vector<Step> steps;
        Cells expected;
    };
    const Case cases[] = {
        {"single plain", 1, 0, {{1, 1, Plain}}, {"1:1"}},
        {"single ctrl as plain", 1, 0, {{1, 1, Plain}, {2, 2, Ctrl}}, {"2:2"}},
        {"single shift as plain", 1, 1, {{1, 1, Plain}, {3, 3, Shift}}, {"3:*"}},
        {"toggle adds", 2, 0, {{1, 1, Plain}, {2, 2, Plain}}, {"1:1", "2:2"}},
        {"toggle removes", 2, 0, {{1, 1, Plain}, {2, 2, Plain}, {1, 1, Plain}}, {"2:2"}},
        {"toggle shift as plain", 2, 1, {{1, 1, Plain}, {3, 0, Shift}}, {"1:*", "3:*"}},
        {"shift range plain", 3, 0, {{1, 1, Plain}, {2, 2, Plain}}, {"2:2"}},
        {"shift range ctrl as plain", 3, 0, {{1, 1, Plain}, {2, 2, Ctrl}}, {"2:2"}},
        {"shift range", 3, 0, {{1, 1, Plain}, {2, 2, Shift}}, {"1:1", "1:2", "2:1", "2:2"}},
        {"shift range without anchor", 3, 0, {{2, 2, Shift}}, {"2:2"}},
        {"extended plain", 4, 0, {{1, 1, Plain}, {2, 2, Plain}}, {"2:2"}},
        {"extended ctrl adds", 4, 0, {{1, 1, Plain}, {4, 1, Ctrl}}, {"1:1", "4:1"}},
        {"extended ctrl removes", 4, 0, {{1, 1, Plain}, {4, 1, Ctrl}, {1, 1, Ctrl}}, {"4:1"}},
        {"extended shift range", 4, 0, {{1, 0, Plain}, {2, 1, Shift}}, {"1:0", "1:1", "2:0", "2:1"}},
        {"extended shift replaces", 4, 1, {{1, 0, Plain}, {5, 0, Ctrl}, {3, 0, Shift}}, {"3:*", "4:*", "5:*"}},
        {"extended shift without anchor", 4, 0, {{3, 2, Shift}}, {"3:2"}},
        {"extended rows", 4, 1, {{1, 2, Plain}, {3, 0, Shift}}, {"1:*", "2:*", "3:*"}},
        {"toggle range adds", 5, 1, {{0, 0, Plain}, {5, 0, Plain}, {7, 0, Shift}}, {"0:*", "5:*", "6:*", "7:*"}},
        {"toggle range ctrl toggles", 5, 0, {{1, 1, Plain}, {1, 1, Ctrl}}, {}},
        {"none", 0, 0, {{1, 1, Plain}, {2, 2, Ctrl}}, {}},
        {"columns unit clears", 4, 2, {{1, 1, Plain}}, {}},
        {"cells or rows: one cell stays", 4, 3, {{1, 1, Plain}}, {"1:1"}},
        {"cells or rows: two become rows", 4, 3, {{1, 1, Plain}, {2, 2, Ctrl}}, {"1:*", "2:*"}},
        {"cells or rows: ctrl toggles a row", 4, 3, {{1, 1, Plain}, {2, 2, Ctrl}, {1, 3, Ctrl}}, {"2:*"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->setSelectionMode(c.mode);
        grid->setSelectionUnit(c.unit);
        for (const Step& step : c.steps)
            press(step.row, step.column, step.mod == Ctrl, step.mod == Shift);
        EXPECT_EQ(selected(), c.expected);
        grid->clearSelection();
    }
}

TEST_F(ModelGridFixture, RightPressKeepsAMultiSelectionOrSelectsTheCellUnderIt)
{
    grid->setSelectionMode(4);
    grid->setSelectionUnit(1);
    std::vector<ModelIndex> menus;
    grid->contextMenu.connect([&](const ModelIndex& index) { menus.push_back(index); });
    press(2, 0);
    press(4, 0, true);
    press(4, 1, false, false, wxEVT_RIGHT_DOWN);
    EXPECT_EQ(selected(), (Cells{"2:*", "4:*"}));

    press(7, 1, false, false, wxEVT_RIGHT_DOWN);
    EXPECT_EQ(selected(), (Cells{"7:*"}));
    wxContextMenuEvent event(wxEVT_CONTEXT_MENU, grid->GetId(), wxPoint(10, 10));
    grid->onContextMenu(event);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].row(), 7);

    grid->setRightClickSelects(false);
    press(9, 1, false, false, wxEVT_RIGHT_DOWN);
    EXPECT_EQ(selected(), (Cells{"7:*"}));
}

TEST_F(ModelGridFixture, DragStartsBeyondTheSystemThresholdAndKeepsTheSelection)
{
    grid->setSelectionMode(4);
    grid->setSelectionUnit(1);
    int drags = 0;
    grid->beginDrag.connect([&](GridCellEvent&) { ++drags; });
    press(1, 0);
    press(2, 0, true);
    press(1, 0);
    EXPECT_EQ(selected(), (Cells{"1:*", "2:*"}));

    auto threshold = [&](wxSystemMetric metric) {
        const int value = wxSystemSettings::GetMetric(metric, grid);
        return quor::gui::wx::ScaleForDpi(grid, value > 0 ? value : 4);
    };
    const int tx = threshold(wxSYS_DRAG_X);
    const int ty = threshold(wxSYS_DRAG_Y);
    wxMouseEvent move = mouseEvent(wxEVT_MOTION);
    GridCellEvent within = cellEvent(1, 0, &move, wxPoint(tx, ty));
    grid->onCellDrag(within);
    EXPECT_EQ(drags, 0);
    GridCellEvent beyond = cellEvent(1, 0, &move, wxPoint(tx + 1, ty));
    grid->onCellDrag(beyond);
    EXPECT_EQ(drags, 1);
    grid->onCellDrag(beyond);
    EXPECT_EQ(drags, 1);
    release(1, 0);
    EXPECT_EQ(selected(), (Cells{"1:*", "2:*"}));

    // Pressed and released without moving: only the pressed row stays.
    press(2, 0);
    release(2, 0);
    EXPECT_EQ(selected(), (Cells{"2:*"}));
}

TEST_F(ModelGridFixture, DragSelectsFromTheAnchorAndDeselectsAfterACtrlPressThatRemovedIt)
{
    grid->setSelectionMode(4);
    grid->setSelectionUnit(1);
    wxMouseEvent move = mouseEvent(wxEVT_MOTION);
    press(2, 0);
    GridCellEvent to5 = cellEvent(5, 0, &move);
    grid->onCellDrag(to5);
    EXPECT_EQ(selected(), (Cells{"2:*", "3:*", "4:*", "5:*"}));

    press(4, 0, true); // removes 4 and anchors there: dragging now deselects
    GridCellEvent to3 = cellEvent(3, 0, &move);
    grid->onCellDrag(to3);
    EXPECT_EQ(selected(), (Cells{"2:*", "5:*"}));
}

// ---- check boxes

TEST_F(ModelGridFixture, CheckBoxesToggleByClickEnterSpaceAndDoubleClickButNotWhenFixed)
{
    model->defaultFlags = kCheckable;
    model->flagBits[{5, 1}] = kFixedCheck;
    model->checks[{5, 1}] = 1;
    model->checks[{6, 1}] = 2;
    std::vector<std::string> events;
    grid->checkToggled.connect(
        [&](const ModelIndex& i, bool on) { events.push_back("check " + std::to_string(i.row()) + (on ? "+" : "-")); });
    grid->doubleClicked.connect([&](const ModelIndex&) { events.push_back("double"); });
    grid->activated.connect([&](const ModelIndex&) { events.push_back("activated"); });
    grid->sourceActivated.connect([&](const ModelIndex&) { events.push_back("source activated"); });

    // A click on the box toggles; a click elsewhere in the cell does not.
    quor::gui::wx::CheckBoxPlacement placement{grid->columnAlignment(1), grid};
    const wxRect box = grid->renderer()->checkBoxRect(grid->cellRect(2, 1), placement);
    wxMouseEvent up = mouseEvent(wxEVT_LEFT_UP);
    GridCellEvent onBox = cellEvent(2, 1, &up);
    onBox.position = box.GetPosition() + wxPoint(box.width / 2, box.height / 2);
    grid->onCellClick(onBox);
    GridCellEvent offBox = onBox;
    offBox.position = wxPoint(grid->cellRect(2, 1).GetRight() - 1, onBox.position.y);
    ASSERT_FALSE(box.Contains(offBox.position));
    grid->onCellClick(offBox);
    EXPECT_EQ(model->checks[std::make_pair(2, 1)], 1);

    // Enter and Space toggle the first selected cell; an undetermined box becomes clear.
    grid->setSelection(ModelSelection(ModelIndex(6, 1)));
    key(WXK_SPACE);
    EXPECT_EQ(model->checks[std::make_pair(6, 1)], 0);
    key(WXK_RETURN);
    EXPECT_EQ(model->checks[std::make_pair(6, 1)], 1);
    grid->setEnterTogglesCheck(false);
    key(WXK_SPACE);
    EXPECT_EQ(model->checks[std::make_pair(6, 1)], 1);

    // Double click: the three signals, then the toggle.
    events.clear();
    wxMouseEvent dclick = mouseEvent(wxEVT_LEFT_DCLICK);
    GridCellEvent doubleClick = cellEvent(3, 1, &dclick);
    grid->onCellDoubleClick(doubleClick);
    EXPECT_EQ(events, (std::vector<std::string>{"double", "activated", "source activated", "check 3+"}));

    // A fixed check shows its box but never changes.
    events.clear();
    model->writes.clear();
    grid->setEnterTogglesCheck(true);
    grid->setSelection(ModelSelection(ModelIndex(5, 1)));
    const wxRect fixedBox = grid->renderer()->checkBoxRect(grid->cellRect(5, 1), placement);
    GridCellEvent onFixed = cellEvent(5, 1, &up);
    onFixed.position = fixedBox.GetPosition() + wxPoint(fixedBox.width / 2, fixedBox.height / 2);
    grid->onCellClick(onFixed);
    key(WXK_SPACE);
    key(WXK_RETURN);
    GridCellEvent fixedDouble = cellEvent(5, 1, &dclick);
    grid->onCellDoubleClick(fixedDouble);
    EXPECT_TRUE(model->writes.empty());
    EXPECT_EQ(model->checks[std::make_pair(5, 1)], 1);
    EXPECT_TRUE(grid->cellState(5, 1) & quor::gui::wx::GridCellCheckable);
    EXPECT_TRUE(grid->cellState(5, 1) & quor::gui::wx::GridCellChecked);

    // A model that refuses the write emits nothing.
    events.clear();
    model->refuseWrites = true;
    grid->toggleCheck(ModelIndex(7, 1));
    EXPECT_TRUE(events.empty());
}

TEST_F(ModelGridFixture, EnterReleasedOnTheGridActivatesOnlyWhenItWentDownThere)
{
    std::vector<int> rows;
    grid->activated.connect([&](const ModelIndex& i) { rows.push_back(i.row()); });
    grid->setSelection(ModelSelection(ModelIndex(3, 0)));
    key(WXK_RETURN);
    EXPECT_EQ(rows, std::vector<int>{3});
    wxKeyEvent up = keyEvent(wxEVT_KEY_UP, WXK_RETURN);
    grid->onKeyUp(up);
    EXPECT_EQ(rows, std::vector<int>{3});
    EXPECT_TRUE(up.GetSkipped());
}

// ---- keys

TEST_F(ModelGridFixture, ArrowsMoveTheWholeBlockOrNothing)
{
    grid->setSelectionMode(4);
    grid->setSelectionUnit(1);
    EXPECT_TRUE(grid->moveCursor(0, 1));
    EXPECT_EQ(selected(), (Cells{"0:*"}));
    key(WXK_UP);
    EXPECT_EQ(selected(), (Cells{"0:*"}));

    press(3, 0);
    press(4, 0, true);
    key(WXK_DOWN);
    EXPECT_EQ(selected(), (Cells{"4:*", "5:*"}));

    press(98, 0);
    press(99, 0, true);
    EXPECT_FALSE(grid->moveCursor(0, 1));
    EXPECT_EQ(selected(), (Cells{"98:*", "99:*"}));

    grid->setSelectionUnit(0);
    press(2, 0);
    key(WXK_LEFT);
    EXPECT_EQ(selected(), (Cells{"2:0"}));
    key(WXK_RIGHT);
    EXPECT_EQ(selected(), (Cells{"2:1"}));

    // Shift extends in the range modes and moves in single mode.
    key(WXK_DOWN, true);
    EXPECT_EQ(selected(), (Cells{"2:1", "3:1"}));
    grid->setSelectionMode(1);
    press(2, 1);
    key(WXK_DOWN, true);
    EXPECT_EQ(selected(), (Cells{"3:1"}));
}

TEST_F(ModelGridFixture, LeftAndRightInAOneColumnFlatGridChangeNothing)
{
    GridTableModel list(5, 1);
    grid->setModel(&list);
    grid->setSelection(ModelSelection(ModelIndex(2, 0)));
    key(WXK_RIGHT);
    key(WXK_LEFT);
    EXPECT_EQ(selected(), (Cells{"2:0"}));
}

TEST_F(ModelGridFixture, DeleteAsksTheModelAndTabStaysOnlyOnAnEditableCheckBox)
{
    grid->setSelection(ModelSelection(ModelIndex(2, 1)));
    EXPECT_TRUE(grid->deleteSelection());
    ASSERT_EQ(model->removeCalls.size(), 1u);
    EXPECT_EQ(cellsOf(model->removeCalls[0]), (Cells{"2:1"}));

    wxKeyEvent tab = keyEvent(wxEVT_KEY_DOWN, WXK_TAB);
    EXPECT_FALSE(grid->tabStaysInGrid(tab));
    model->flagBits[{2, 1}] = kCheckable;
    EXPECT_TRUE(grid->tabStaysInGrid(tab));
    model->flagBits[{2, 1}] = kCheckable & ~quor::ItemFlags::Editable;
    EXPECT_FALSE(grid->tabStaysInGrid(tab));
}

// ---- model notifications

TEST_F(ModelGridFixture, InsertsBelowTheViewRepaintNothingAndAboveItRepaintTheVisibleRows)
{
    frame->Show();
    paintNow();
    int firstVisible = 0;
    int lastVisible = 0;
    grid->visibleRowRange(firstVisible, lastVisible);
    ASSERT_LT(lastVisible, 50);
    grid->setSelection(ModelSelection(ModelIndex(30, 1)));
    paintNow();

    model->insertRows(60, 62);
    EXPECT_EQ(grid->rowCount(), 103);
    EXPECT_TRUE(grid->dirtyCells().isEmpty());
    EXPECT_FALSE(grid->fullRepaintPending());
    paintNow();

    model->insertRows(3, 3);
    EXPECT_EQ(grid->rowCount(), 104);
    EXPECT_FALSE(grid->dirtyCells().contains(ModelIndex(2, 0)));
    EXPECT_TRUE(grid->dirtyCells().contains(ModelIndex(3, 0)));
    EXPECT_TRUE(grid->dirtyCells().contains(ModelIndex(lastVisible, 3)));
    EXPECT_EQ(selected(), (Cells{"30:1"}));
    paintNow();

    // Scrolled down: an insert above the view repaints from the first visible row.
    grid->ensureCellVisible(80, 0);
    paintNow();
    grid->visibleRowRange(firstVisible, lastVisible);
    ASSERT_GT(firstVisible, 10);
    model->insertRows(5, 5);
    EXPECT_FALSE(grid->dirtyCells().contains(ModelIndex(firstVisible - 1, 0)));
    EXPECT_TRUE(grid->dirtyCells().contains(ModelIndex(firstVisible, 0)));
}

TEST_F(ModelGridFixture, RemovedRowsAtTheEndOfTheViewAreRedrawn)
{
    GridTableModel small(5, 2);
    grid->setModel(&small);
    frame->Show();
    paintNow();
    small.removeRowsAnnounced(3, 4);
    EXPECT_EQ(grid->rowCount(), 3);
    // The rows that left would keep their pixels without a full redraw.
    EXPECT_TRUE(grid->fullRepaintPending());
}

TEST_F(ModelGridFixture, ResetDropsIndexesTheModelNoLongerHas)
{
    grid->setSelectionMode(4);
    grid->setSelectionUnit(1);
    press(5, 0);
    press(50, 0, true);
    selections.clear();
    model->resetTo(20, 4);
    EXPECT_EQ(grid->rowCount(), 20);
    ASSERT_FALSE(selections.empty());
    EXPECT_EQ(selections.back(), (Cells{"5:*"}));
    EXPECT_EQ(cellsOf(grid->sourceSelection()), (Cells{"5:*"}));
}

TEST_F(ModelGridFixture, ASortProxyOnTopKeepsTheSourceSelection)
{
    quor::ModelProxySort sorted;
    sorted.setSourceModel(model.get());
    sorted.setSort(0, quor::ModelSortMode::Ascending);
    grid->setModel(&sorted);
    grid->setSelectionUnit(1);
    grid->setKeepSelectionOnChange(true);

    ModelSelection source(ModelIndex(5, -1));
    grid->setSourceSelection(source);
    const int shownAscending = grid->selection().at(0).row();
    EXPECT_EQ(grid->cellText(shownAscending, 0), L"r5c0");
    EXPECT_EQ(cellsOf(grid->sourceSelection()), (Cells{"5:*"}));

    sorted.setSort(0, quor::ModelSortMode::Descending);
    const int shownDescending = grid->selection().at(0).row();
    EXPECT_NE(shownDescending, shownAscending);
    EXPECT_EQ(grid->cellText(shownDescending, 0), L"r5c0");
    EXPECT_EQ(cellsOf(grid->sourceSelection()), (Cells{"5:*"}));
    EXPECT_EQ(grid->selectionIn(model.get()).at(0).row(), 5);
    grid->clearModel();
}

TEST_F(ModelGridFixture, ADestroyedModelLeavesAnInertGrid)
{
    grid->setSelection(ModelSelection(ModelIndex(2, 1)));
    frame->Show();
    paintNow();
    model.reset();

    EXPECT_EQ(grid->model(), nullptr);
    EXPECT_EQ(grid->cellText(2, 1), L"");
    EXPECT_EQ(grid->columnSpan(2, 1), 0);
    EXPECT_FALSE(grid->index(2, 1).isValid());
    EXPECT_FALSE(grid->moveCursor(0, 1));
    EXPECT_FALSE(grid->deleteSelection());
    selections.clear();
    press(4, 1);
    key(WXK_DOWN);
    grid->setSelection(ModelSelection(ModelIndex(3, 1)));
    EXPECT_TRUE(selections.empty());
    grid->refreshCells();
    paintNow();

    // Another model binds as if the grid were new.
    GridTableModel other(3, 3);
    grid->setModel(&other);
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_TRUE(grid->selection().isEmpty());
}

TEST_F(ModelGridFixture, ModelExceptionsDuringPaintAndInputAreLoggedNotThrown)
{
    quor::test::CapturedLog log;
    frame->Show();
    paintNow();
    model->throwOnText = true;
    grid->refreshCells();
    paintNow();
    model->throwOnText = false;

    // A press whose selection asks a failing model, sent as the toolkit sends it.
    model->throwOnCount = true;
    wxMouseEvent down = mouseEvent(wxEVT_LEFT_DOWN);
    const wxRect cell = grid->cellViewRect(1, 1);
    down.SetPosition(cell.GetPosition() + wxPoint(3, 3));
    down.SetEventObject(grid->viewport());
    grid->viewport()->ProcessWindowEvent(down);
    model->throwOnCount = false;
    if (grid->viewport()->HasCapture())
        grid->viewport()->ReleaseMouse();

    auto logged = [&](const char* text) {
        for (const std::string& line : log.lines()) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(logged("text failed"));
    EXPECT_TRUE(logged("rowCount failed"));
}

// ---- editors

class TextEditorFactory : public quor::gui::wx::ModelEditorFactory {
public:
    bool usesSourceModel() const override { return false; }
    wxWindow* createEditor(wxWindow* parent, quor::Model&, const ModelIndex& index,
                           const quor::gui::wx::ModelEditorStyle&, quor::ModelEditorHost*) override
    {
        ++created;
        lastIndex = index;
        return new wxPanel(parent, wxID_ANY);
    }
    void destroyEditor(wxWindow* editor, quor::Model& model, const ModelIndex& index) override
    {
        ++destroyed;
        ModelEditorFactory::destroyEditor(editor, model, index);
    }
    int created = 0;
    int destroyed = 0;
    ModelIndex lastIndex;
};

TEST_F(ModelGridFixture, EditorsComeFromTheFactoryForEditableCells)
{
    TextEditorFactory factory;
    grid->setEditorFactory(&factory);
    model->flagBits[{3, 1}] = quor::ItemFlags::Selectable | quor::ItemFlags::Enabled;
    EXPECT_EQ(grid->startEdit(3, 1, false), nullptr);
    EXPECT_EQ(factory.created, 0);

    wxWindow* editor = grid->startEdit(2, 1, false);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetParent(), grid->viewport());
    EXPECT_EQ(factory.lastIndex.row(), 2);
    grid->closeEditorFromHost(quor::CloseEditorAction::Commit);
    EXPECT_EQ(factory.destroyed, 1);
    EXPECT_EQ(grid->editor(), nullptr);

    grid->setEditWithMultipleSelection(false);
    grid->setSelectionMode(4);
    press(1, 1);
    press(2, 1, true);
    EXPECT_EQ(grid->startEdit(2, 1, false), nullptr);
}

TEST_F(ModelGridFixture, SelectingAnotherItemCommitsAndClosesTheOpenEditor)
{
    TextEditorFactory factory;
    grid->setEditorFactory(&factory);
    grid->setSelection(ModelSelection(ModelIndex(2, 1)));
    ASSERT_NE(grid->startEdit(2, 1, false), nullptr);
    grid->setSelection(ModelSelection(ModelIndex(2, 1)));
    EXPECT_NE(grid->editor(), nullptr);
    grid->setSelection(ModelSelection(ModelIndex(5, 1)));
    EXPECT_EQ(grid->editor(), nullptr);
    EXPECT_EQ(factory.destroyed, 1);
}

TEST_F(ModelGridFixture, ClosingAnEditorAfterItsModelDiedDestroysItAndLogsTheFault)
{
    quor::test::CapturedLog log;
    TextEditorFactory factory;
    grid->setEditorFactory(&factory);
    wxWeakRef<wxWindow> editor = grid->startEdit(2, 1, false);
    ASSERT_TRUE(editor);
    model.reset();
    grid->closeEditorFromHost(quor::CloseEditorAction::Commit);
    EXPECT_EQ(grid->editor(), nullptr);
    EXPECT_EQ(factory.destroyed, 0);
    EXPECT_TRUE(quor::test::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !editor;
    }));
    bool logged = false;
    for (const std::string& line : log.lines())
        logged = logged || line.find("Model must not be destroyed before the editor") != std::string::npos;
    EXPECT_TRUE(logged);
}

// ---- markers and colours

TEST_F(ModelGridFixture, InsertAndDropMarkersDrawOnTheRowEdges)
{
    grid->SetSize(0, 0, 300, 200);
    frame->Show();
    paintNow();
    const wxColour marker = quor::builtinColour(13);
    const wxRect row3 = grid->rowRect(3);
    auto pixelAt = [&](int x, int y) {
        paintNow();
        return quor::test::pixel(grid->buffer(), x, y);
    };
    const int x = 20;
    const wxColour plain = pixelAt(x, row3.y);

    grid->setInsertMarker(ModelIndex(3, -1), true);
    EXPECT_EQ(pixelAt(x, row3.y), marker);
    EXPECT_NE(pixelAt(x, row3.y + row3.height), marker);
    grid->setInsertMarker(ModelIndex(3, -1), false);
    EXPECT_EQ(pixelAt(x, row3.y + row3.height), marker);
    EXPECT_NE(pixelAt(x, row3.y + 5), marker);

    grid->clearDropMarkers();
    grid->setDropMarker(ModelIndex(3, -1));
    EXPECT_EQ(pixelAt(x, row3.y), marker);
    EXPECT_EQ(pixelAt(row3.x, row3.y + 5), marker);
    grid->clearDropMarkers();
    EXPECT_EQ(pixelAt(x, row3.y), plain);
}

TEST_F(ModelGridFixture, ModelColoursAndStatesReachTheCells)
{
    model->backgrounds[{1, 1}] = wxColour(200, 0, 0);
    model->foregrounds[{1, 1}] = wxColour(0, 0, 200);
    model->flagBits[{2, 2}] = kSelectable | 0x40;
    quor::gui::wx::GridCellContext context(grid, nullptr, grid->cellRect(1, 1), 1, 1, 0);
    wxColour background;
    wxColour foreground;
    grid->cellColours(context, &background, &foreground);
    EXPECT_EQ(background, wxColour(200, 0, 0));
    EXPECT_EQ(foreground, wxColour(0, 0, 200));
    EXPECT_TRUE(grid->cellState(2, 2) & quor::gui::wx::GridCellDisabled);

    // A selected cell keeps the selection colours; a disabled grid dims the model's colours.
    context.state = quor::gui::wx::GridCellSelected;
    grid->cellColours(context, &background, &foreground);
    EXPECT_NE(background, wxColour(200, 0, 0));
    context.state = 0;
    grid->Enable(false);
    grid->cellColours(context, &background, nullptr);
    const wxColour dimmed = grid->inactiveBackground().toWxColour();
    EXPECT_EQ(background.Red(), 200 + (dimmed.Red() - 200) / 2);
    grid->Enable(true);
}

} // namespace model_grid_test

namespace model_grid_test {

// A grid that collapses model notifications into one refresh per turn of the event loop.
class CoalescingGrid : public ModelGrid {
public:
    explicit CoalescingGrid(wxWindow* parent) : ModelGrid(parent, 0) { setCoalesceUpdates(true); }
    void updateLayout() override
    {
        ++layouts;
        ModelGrid::updateLayout();
    }
    int layouts = 0;
};

TEST(AbstractModelGrid, CoalescedNotificationsBecomeOneRefreshThatDropsVanishedRows)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "coalesce", wxPoint(40, 40), wxSize(420, 320));
    auto* grid = new CoalescingGrid(frame);
    grid->SetSize(0, 0, 400, 300);
    GridTableModel model(10, 2);
    grid->setModel(&model);
    grid->setSelectionUnit(1);
    grid->setSelection(ModelSelection(ModelIndex(8, -1)));
    grid->layouts = 0;
    model.insertRows(10, 11);
    model.removeRowsAnnounced(0, 5);
    model.notifyChanged();
    model.resetTo(6, 2);
    EXPECT_TRUE(grid->refreshPending());
    EXPECT_EQ(grid->layouts, 0);
    EXPECT_EQ(grid->rowCount(), 10);
    EXPECT_TRUE(quor::test::pumpUntil([&] { return !grid->refreshPending(); }));
    EXPECT_EQ(grid->rowCount(), 6);
    EXPECT_EQ(grid->layouts, 1);
    EXPECT_TRUE(grid->selection().isEmpty());
    grid->setModel(nullptr);
    frame->Destroy();
}

TEST_F(ModelGridFixture, ClickedComesOnPressOrOnReleaseOverTheSameCell)
{
    std::vector<std::string> clicks;
    grid->clicked.connect([&](const ModelIndex& i) { clicks.push_back("clicked " + std::to_string(i.row())); });
    grid->sourceClicked.connect([&](const ModelIndex& i) { clicks.push_back("source " + std::to_string(i.row())); });
    press(3, 1);
    EXPECT_EQ(clicks, (std::vector<std::string>{"clicked 3", "source 3"}));
    clicks.clear();
    grid->setClickOnRelease(true);
    press(4, 1);
    EXPECT_TRUE(clicks.empty());
    wxMouseEvent up = mouseEvent(wxEVT_LEFT_UP);
    GridCellEvent click = cellEvent(4, 1, &up);
    grid->onCellClick(click);
    EXPECT_EQ(clicks, (std::vector<std::string>{"clicked 4", "source 4"}));
}

TEST_F(ModelGridFixture, RealClicksSelectRowsAndToggleTheirBoxes)
{
    quor::test::DisplayInputLock lock;
    model->defaultFlags = kCheckable;
    grid->setSelectionMode(4);
    grid->setSelectionUnit(1);
    ASSERT_TRUE(quor::test::showWithPointer(*frame));
    paintNow();
    wxUIActionSimulator input;
    auto clickAt = [&](const wxPoint& content) {
        const wxPoint screen = grid->viewport()->ClientToScreen(content - grid->viewStart());
        input.MouseMove(screen);
        quor::test::pumpFor(30ms);
        input.MouseClick();
        quor::test::pumpFor(30ms);
    };
    const wxRect text = grid->cellRect(2, 2);
    clickAt(wxPoint(text.x + text.width / 2, text.y + text.height / 2));
    EXPECT_TRUE(quor::test::pumpUntil([&] { return selected() == Cells{"2:*"}; }, 2s));
    EXPECT_TRUE(model->writes.empty());

    quor::gui::wx::CheckBoxPlacement placement{grid->columnAlignment(0), grid};
    const wxRect box = grid->renderer()->checkBoxRect(grid->cellRect(5, 0), placement);
    clickAt(wxPoint(box.x + box.width / 2, box.y + box.height / 2));
    EXPECT_TRUE(quor::test::pumpUntil([&] { return model->checks[std::make_pair(5, 0)] == 1; }, 2s));
    EXPECT_EQ(selected(), (Cells{"5:*"}));
}

} // namespace model_grid_test
