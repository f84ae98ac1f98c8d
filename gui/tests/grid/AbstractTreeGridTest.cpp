#include "gui/grid/AbstractTreeGrid.h"

#include "core/models/ModelEditorFactory.h"
#include "core/models/ModelProxySort.h"
#include "core/objects/RCPtr.h"
#include "core/tests/support/ProxyTestModels.h"
#include "gui/grid/GridCellRenderer.h"
#include "gui/grid/GridViewport.h"
#include "gui/grid/TreeGrid.h"
#include "gui/tests/support/GuiTestWindows.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace tree_grid_test {

using namespace std::chrono_literals;
using quor::ModelIndex;
using quor::ModelSelection;
using quor::String;
using quor::gui::wx::GridCellEvent;
using quor::gui::wx::TreeGrid;
using Tree = quor::test::TreeModel;

// The same tree with one column, so that Left and Right open and close nodes.
class OneColumnTree : public Tree {
public:
    int columnCount(const ModelIndex&) const override { return 1; }
};

// Records the rectangles the grid hands its renderer, per row of column 0.
class RecordingRenderer : public quor::gui::wx::DefaultGridCellRenderer {
public:
    void draw(quor::gui::wx::GridCellContext& context) override
    {
        if (context.column == 0)
            cells.push_back({int(context.row), context.cellRect, context.state});
        DefaultGridCellRenderer::draw(context);
    }
    struct Drawn {
        int row;
        wxRect rect;
        std::uint32_t state;
    };
    std::vector<Drawn> cells;
};

class TreeGridFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "tree grid", wxPoint(40, 40), wxSize(420, 320));
        grid = new TreeGrid(frame, 0);
        grid->SetSize(0, 0, 400, 300);
        grid->setRowHeight(20);
    }
    void TearDown() override
    {
        grid->setModel(nullptr);
        frame->Destroy();
        quor::test::pumpFor(5ms);
    }

    // Top-level nodes "n<i>", each with `children` children "n<i>.<j>".
    void build(Tree& tree, int top, int children)
    {
        for (int i = 0; i < top; ++i) {
            Tree::Item* node = tree.add(nullptr, String::Format(L"n%d", i));
            for (int j = 0; j < children; ++j)
                tree.add(node, String::Format(L"n%d.%d", i, j));
        }
    }
    GridCellEvent pressAt(int row, const wxPoint& position, wxMouseEvent* mouse)
    {
        GridCellEvent event;
        event.row = row;
        event.column = 0;
        event.position = position;
        event.event = mouse;
        return event;
    }
    void paintNow()
    {
        grid->refreshCells();
        grid->viewport()->Update();
        quor::test::pumpUntil([this] { return !grid->fullRepaintPending(); }, 2s);
    }

    wxFrame* frame = nullptr;
    TreeGrid* grid = nullptr;
};

TEST_F(TreeGridFixture, TheGlyphHitBoxIsThreePixelsLargerThanTheGlyph)
{
    Tree tree;
    build(tree, 3, 2);
    grid->setModel(&tree);
    ASSERT_EQ(grid->rowCount(), 3);
    std::vector<std::string> changes;
    grid->expandedChanged.connect(
        [&](const ModelIndex& i, bool on) { changes.push_back(std::to_string(i.row()) + (on ? "+" : "-")); });

    const wxRect cell = grid->AbstractGrid::cellRect(0, 0);
    const wxRect glyph = grid->glyphRect(grid->indentedRect(cell, grid->index(0, 0)));
    const int y = glyph.y + glyph.height / 2;
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    struct Case {
        int x;
        bool toggles;
    };
    const Case cases[] = {
        {glyph.GetRight() + 4, false},
        {glyph.GetRight() + 3, true},
        {glyph.x + glyph.width / 2, true},
    };
    int expected = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        GridCellEvent event = pressAt(0, wxPoint(c.x, y), &down);
        grid->onCellPress(event);
        if (c.toggles)
            expected = expected == 3 ? 5 : 3;
        EXPECT_EQ(grid->rowCount(), expected);
    }
    EXPECT_EQ(changes, (std::vector<std::string>{"0+", "0-"}));

    // The content of every first-column cell starts right of the glyph area, with or without children.
    tree.append(nullptr, L"leaf");
    const wxRect parentContent = grid->cellRect(0, 0);
    const wxRect leafContent = grid->cellRect(3, 0);
    EXPECT_EQ(parentContent.x, leafContent.x);
    EXPECT_GT(parentContent.x, glyph.GetRight());
    EXPECT_EQ(grid->cellRect(0, 1), grid->AbstractGrid::cellRect(0, 1));
}

TEST_F(TreeGridFixture, ExpandingNearTheBottomRevealsTheLastChildAndKeepsTheNode)
{
    Tree tree;
    build(tree, 60, 0);
    grid->setModel(&tree);
    frame->Show();
    paintNow();
    int first = 0;
    int last = 0;
    grid->visibleRowRange(first, last);
    ASSERT_EQ(first, 0);
    ASSERT_GT(last, 4);
    // A node two rows above the bottom gets three children, the one below it more than fit.
    const int node = last - 2;
    Tree::Item* few = tree.itemOf(tree.index(node, 0, ModelIndex::root()));
    for (int j = 0; j < 3; ++j)
        tree.add(few, String::Format(L"few.%d", j));
    Tree::Item* many = tree.itemOf(tree.index(node + 1, 0, ModelIndex::root()));
    for (int j = 0; j < 80; ++j)
        tree.add(many, String::Format(L"many.%d", j));
    ASSERT_FALSE(grid->isCellVisible(node + 3, 0));

    grid->expandCollapse(grid->index(node, 0), true);
    EXPECT_TRUE(grid->isCellVisible(node + 3, 0)); // the last of the three children
    EXPECT_TRUE(grid->isCellVisible(node, 0));

    grid->expandCollapse(grid->index(node + 4, 0), true);
    grid->visibleRowRange(first, last);
    EXPECT_EQ(first, node + 4);
    EXPECT_TRUE(grid->isCellVisible(node + 4, 0));
}

TEST_F(TreeGridFixture, ExpandAndCollapseAllOfTenThousandNodes)
{
    Tree tree;
    build(tree, 100, 9); // 100 parents + 900 children
    for (int i = 0; i < 100; ++i) {
        Tree::Item* child = tree.itemOf(tree.index(0, 0, tree.indexOf(tree.itemOf(tree.index(i, 0, {})))));
        for (int k = 0; k < 90; ++k)
            tree.add(child, String::Format(L"deep%d", k));
    }
    grid->setModel(&tree);
    int changes = 0;
    grid->expandedChanged.connect([&](const ModelIndex&, bool) { ++changes; });
    EXPECT_EQ(grid->rowCount(), 100);
    grid->expandAll(true);
    EXPECT_EQ(grid->rowCount(), 10000);
    EXPECT_EQ(grid->level(grid->index(2, 0)), 2);
    grid->expandAll(false);
    EXPECT_EQ(grid->rowCount(), 100);
    EXPECT_EQ(changes, 0);
    // Every level was closed: opening one parent shows only its own children.
    grid->expandCollapse(grid->index(0, 0), true);
    EXPECT_EQ(grid->rowCount(), 100 + 9);
}

TEST_F(TreeGridFixture, DoubleClickTogglesOnceAfterTheSignalsUnlessAHandlerRebinds)
{
    Tree tree;
    build(tree, 2, 2);
    grid->setModel(&tree);
    std::vector<std::string> events;
    grid->doubleClicked.connect([&](const ModelIndex&) { events.push_back("double"); });
    grid->activated.connect([&](const ModelIndex&) { events.push_back("activated"); });
    grid->sourceActivated.connect([&](const ModelIndex&) { events.push_back("source"); });
    grid->expandedChanged.connect([&](const ModelIndex&, bool on) { events.push_back(on ? "open" : "close"); });
    wxMouseEvent dclick(wxEVT_LEFT_DCLICK);
    GridCellEvent event = pressAt(0, grid->cellRect(0, 0).GetPosition() + wxPoint(20, 5), &dclick);
    grid->onCellDoubleClick(event);
    EXPECT_EQ(events, (std::vector<std::string>{"double", "activated", "source", "open"}));
    EXPECT_EQ(grid->rowCount(), 4);

    Tree other;
    build(other, 1, 1);
    grid->activated.connect([&](const ModelIndex&) { grid->setModel(&other); });
    events.clear();
    grid->onCellDoubleClick(event);
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "open"), 0);
}

TEST_F(TreeGridFixture, LeftAndRightCloseAndOpenTheSelectedNodeOfAOneColumnTree)
{
    OneColumnTree tree;
    build(tree, 2, 3);
    grid->setModel(&tree);
    grid->setSelection(ModelSelection(grid->index(0, 0)));
    auto key = [&](int code) {
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = code;
        grid->onKeyDown(down);
    };
    key(WXK_RIGHT);
    EXPECT_EQ(grid->rowCount(), 5);
    EXPECT_TRUE(grid->isExpanded(grid->index(0, 0)));
    key(WXK_LEFT);
    EXPECT_EQ(grid->rowCount(), 2);
}

TEST_F(TreeGridFixture, SourceIndexesInsideCollapsedBranchesAreOpenedToBeShown)
{
    Tree tree;
    build(tree, 3, 2);
    Tree::Item* inner = tree.itemOf(tree.index(1, 0, tree.indexOf(tree.itemOf(tree.index(2, 0, {})))));
    Tree::Item* deep = tree.add(inner, L"deep");
    grid->setModel(&tree);
    const ModelIndex source = tree.indexOf(deep);
    EXPECT_FALSE(grid->isSourceExpanded(tree.indexOf(inner)));
    grid->ensureSourceIndexVisible(source);
    EXPECT_TRUE(grid->isSourceExpanded(tree.indexOf(inner)));
    EXPECT_EQ(grid->rowCount(), 3 + 2 + 1);
    EXPECT_EQ(grid->fromSourceIndex(source).row(), 5);

    grid->setSourceExpanded(tree.indexOf(inner), false);
    EXPECT_EQ(grid->rowCount(), 5);
}

TEST_F(TreeGridFixture, PaintIndentsByLevelAndMarksExpandedNodes)
{
    Tree tree;
    build(tree, 2, 2);
    grid->setModel(&tree);
    grid->expandAll(true);
    quor::RCPtr<RecordingRenderer> recorder(new RecordingRenderer);
    RecordingRenderer& renderer = *recorder;
    grid->setRenderer(recorder.get());
    frame->Show();
    paintNow();
    std::map<int, RecordingRenderer::Drawn> byRow;
    for (const auto& drawn : renderer.cells)
        byRow[drawn.row] = drawn;
    ASSERT_EQ(byRow.size(), 6u);
    const int indent = byRow[1].rect.x - byRow[0].rect.x;
    EXPECT_GT(indent, 0);
    EXPECT_EQ(byRow[2].rect.x, byRow[1].rect.x);
    EXPECT_EQ(byRow[3].rect.x, byRow[0].rect.x);
    EXPECT_TRUE(byRow[0].state & quor::gui::wx::GridCellExpanded);
    EXPECT_FALSE(byRow[1].state & quor::gui::wx::GridCellExpanded);

    // The band left of the content has the cell's background.
    const wxColour band = quor::test::pixel(grid->buffer(), 1, grid->rowRect(1).y + 2);
    EXPECT_EQ(band, grid->cellBackground().toWxColour());

    // A new indent repaints with it; the same indent changes nothing.
    grid->setIndent(grid->indent());
    EXPECT_FALSE(grid->fullRepaintPending());
    grid->setIndent(30);
    renderer.cells.clear();
    paintNow();
    for (const auto& drawn : renderer.cells)
        byRow[drawn.row] = drawn;
    EXPECT_GT(byRow[1].rect.x - byRow[0].rect.x, indent);
    grid->setRenderer(nullptr);
}

// Makes a panel for any cell it is asked for.
class PanelEditorFactory : public quor::gui::wx::ModelEditorFactory {
public:
    bool usesSourceModel() const override { return false; }
    wxWindow* createEditor(wxWindow* parent, quor::Model&, const ModelIndex&, const quor::gui::wx::ModelEditorStyle&,
                           quor::ModelEditorHost*) override
    {
        return new wxPanel(parent, wxID_ANY);
    }
};

TEST_F(TreeGridFixture, TheEditorOfTheFirstColumnSitsRightOfTheExpander)
{
    Tree tree;
    build(tree, 2, 2);
    grid->setModel(&tree);
    grid->expandAll(true);
    PanelEditorFactory factory;
    grid->setEditorFactory(&factory);
    frame->Show();
    paintNow();
    wxWindow* editor = grid->startEdit(1, 0, false);
    ASSERT_NE(editor, nullptr);
    const wxRect content = grid->cellRect(1, 0);
    EXPECT_GE(editor->GetPosition().x, content.x - grid->viewStart().x);
    EXPECT_LE(editor->GetRect().GetRight(), content.GetRight() - grid->viewStart().x);
    grid->closeEditorFromHost(quor::CloseEditorAction::Discard);
    grid->setEditorFactory(nullptr);
}

TEST_F(TreeGridFixture, ASortProxyOnTopSortsTheFlattenedRows)
{
    Tree tree;
    build(tree, 3, 0);
    quor::ModelProxySort sorted;
    sorted.setSort(0, quor::ModelSortMode::Descending);
    grid->setModel(&tree);
    grid->setTopProxy(&sorted);
    EXPECT_EQ(grid->cellText(0, 0), L"n2");
    grid->setSourceSelection(ModelSelection(ModelIndex(0, -1)));
    EXPECT_EQ(grid->selection().at(0).row(), 2);
    grid->setTopProxy(nullptr);
    EXPECT_EQ(grid->cellText(0, 0), L"n0");
}

} // namespace tree_grid_test
