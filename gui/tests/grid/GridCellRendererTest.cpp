#include "gui/grid/GridCellRenderer.h"

#include "core/diag/Exception.h"
#include "gui/grid/AbstractGrid.h"
#include "gui/grid/BoldFont.h"
#include "gui/tests/support/GuiTestWindows.h"
#include "gui/wx/DpiScale.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>
#include <vector>

using quor::gui::wx::AbstractBitmapGridCellRenderer;
using quor::gui::wx::AbstractGrid;
using quor::gui::wx::BasicGridCellRenderer;
using quor::gui::wx::BitmapGridCellRenderer;
using quor::gui::wx::DefaultGridCellRenderer;
using quor::gui::wx::GridCellContext;

namespace {

class RtGrid : public AbstractGrid {
public:
    explicit RtGrid(wxWindow* parent) : AbstractGrid(parent) {}
    quor::String cellText(int, int) const override { return text; }
    void cellColours(const GridCellContext& context, wxColour* background, wxColour* foreground) override
    {
        ++colourFetches;
        AbstractGrid::cellColours(context, background, foreground);
    }
    quor::String text;
    int colourFetches = 0;
};

class GridCellRendererFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "renderer", wxPoint(40, 40), wxSize(400, 300));
        m_grid = new RtGrid(new wxPanel(m_frame));
        m_grid->SetSize(0, 0, 300, 200);
        m_bitmap.Create(200, 40, 24);
        m_dc.SelectObject(m_bitmap);
        m_dc.SetFont(m_grid->GetFont());
        m_dc.SetBackground(*wxWHITE_BRUSH);
        m_dc.Clear();
    }
    void TearDown() override
    {
        m_dc.SelectObject(wxNullBitmap);
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    GridCellContext context(const wxRect& rect, std::uint32_t state = 0)
    {
        return GridCellContext(m_grid, &m_dc, rect, 0, 0, state);
    }
    // The columns of the bitmap that hold a pixel other than the cell background, within the rows of the rect.
    std::vector<int> inkedColumns(const wxRect& rows, const wxColour& background)
    {
        m_dc.SelectObject(wxNullBitmap);
        const wxImage image = m_bitmap.ConvertToImage();
        m_dc.SelectObject(m_bitmap);
        std::vector<int> columns;
        for (int x = 0; x < image.GetWidth(); ++x)
            for (int y = rows.y; y < rows.GetBottom(); ++y)
                if (wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) != background) {
                    columns.push_back(x);
                    break;
                }
        return columns;
    }

    wxFrame* m_frame = nullptr;
    RtGrid* m_grid = nullptr;
    wxBitmap m_bitmap;
    wxMemoryDC m_dc;
};

} // namespace

TEST_F(GridCellRendererFixture, PreferredSizesOfTheTextRenderer)
{
    DefaultGridCellRenderer renderer;
    GridCellContext empty = context(wxRect(0, 0, 100, 20));
    const int five = quor::gui::wx::ScaleForDpi(m_grid, 5);
    EXPECT_EQ(renderer.preferredWidth(empty), 2 * (2 + five));
    EXPECT_EQ(renderer.preferredHeight(m_grid), m_grid->GetCharHeight() + 4);
    GridCellContext text = context(wxRect(0, 0, 100, 20));
    text.text = L"Some text";
    const wxSize extent = m_dc.GetTextExtent(text.text);
    EXPECT_EQ(renderer.preferredWidth(text), extent.x + 2 * (2 + five));
    EXPECT_EQ(renderer.preferredSize(text), wxSize(extent.x + 4, extent.y + 4));
    EXPECT_EQ(renderer.editorRect(text), wxRect(0, 0, 100, 20));

    BasicGridCellRenderer copy(renderer);
    EXPECT_EQ(copy.refCount(), 0);
    EXPECT_EQ(copy.policy().horizontalMargin, 2);
}

TEST_F(GridCellRendererFixture, DrawDefaultThrowsUnlessOverridden)
{
    DefaultGridCellRenderer renderer;
    GridCellContext cell = context(wxRect(0, 0, 100, 20));
    try {
        renderer.drawDefault(cell);
        FAIL() << "no exception";
    } catch (const quor::Exception& e) {
        EXPECT_EQ(e.message(), L"IGridCellRenderer::drawDefault not overridden");
    }
}

TEST_F(GridCellRendererFixture, CheckBoxPlacementAndContentShift)
{
    DefaultGridCellRenderer renderer;
    const wxSize box = wxRendererNative::Get().GetCheckBoxSize(m_grid);
    const int five = quor::gui::wx::ScaleForDpi(m_grid, 5);
    const wxRect cell(10, 0, 120, 30);
    EXPECT_EQ(renderer.checkBoxRect(cell, {1, m_grid}), wxRect(10 + (120 - box.x) / 2, (30 - box.y) / 2, box.x, box.y));
    EXPECT_EQ(renderer.checkBoxRect(cell, {0, m_grid}), wxRect(10 + five, (30 - box.y) / 2, box.x, box.y));
    EXPECT_EQ(renderer.checkBoxRect(cell, {2, m_grid}), renderer.checkBoxRect(cell, {0, m_grid}));

    // Centred columns still move the text right by the box and twice the gap; the cell rectangle becomes the box.
    m_grid->setColumnAlignment(1, 0);
    GridCellContext checkable = context(cell, quor::gui::wx::GridCellCheckable | quor::gui::wx::GridCellChecked);
    renderer.prepare(checkable);
    const int fetches = m_grid->colourFetches;
    renderer.policy().drawBackground(checkable);
    EXPECT_EQ(checkable.contentRect.x, 10 + box.x + 2 * five);
    EXPECT_EQ(checkable.contentRect.width, 120 - box.x - 2 * five);
    EXPECT_EQ(checkable.cellRect, renderer.checkBoxRect(cell, {1, m_grid}));
    EXPECT_EQ(m_grid->colourFetches, fetches + 1); // colours fetched again for the box
}

TEST_F(GridCellRendererFixture, AlignedTextStaysInsideTheContent)
{
    DefaultGridCellRenderer renderer;
    m_grid->text = L"88";
    const wxColour background = m_grid->currentBackground();
    const wxRect cell(20, 0, 120, 20);
    m_grid->setColumnAlignment(2, 0);
    GridCellContext right = context(cell);
    renderer.draw(right);
    const std::vector<int> ink = inkedColumns(wxRect(0, 2, 200, 16), background);
    ASSERT_FALSE(ink.empty());
    // The content is the cell less 2-pixel margins; right-aligned text ends one pixel left of its right edge.
    EXPECT_LT(ink.back(), cell.GetRight() - 2);
    EXPECT_GE(ink.back(), cell.GetRight() - 2 - 4);
    EXPECT_GT(ink.front(), cell.x + 60);

    m_dc.Clear();
    m_grid->setColumnAlignment(0, 0);
    GridCellContext left = context(cell);
    renderer.draw(left);
    const std::vector<int> leftInk = inkedColumns(wxRect(0, 2, 200, 16), background);
    ASSERT_FALSE(leftInk.empty());
    EXPECT_GE(leftInk.front(), cell.x + 2);
    EXPECT_LT(leftInk.back(), cell.x + 40);
}

TEST_F(GridCellRendererFixture, EmptyTextDrawsOnlyTheBackground)
{
    DefaultGridCellRenderer renderer;
    m_grid->text = L"";
    GridCellContext cell = context(wxRect(0, 0, 100, 20), quor::gui::wx::GridCellSelected);
    m_grid->setDimUnfocusedSelection(false);
    renderer.draw(cell);
    const wxColour selection = m_grid->selectionBackground().toWxColour();
    // Every column of the cell took the selection colour, and nothing beyond the cell changed.
    const std::vector<int> notSelection =
        inkedColumns(wxRect(0, 0, 200, 20), wxColour(selection.Red(), selection.Green(), selection.Blue()));
    ASSERT_FALSE(notSelection.empty());
    EXPECT_EQ(notSelection.front(), 100);
    const std::vector<int> notWhite = inkedColumns(wxRect(0, 0, 200, 20), *wxWHITE);
    ASSERT_FALSE(notWhite.empty());
    EXPECT_EQ(notWhite.back(), 99);
}

TEST_F(GridCellRendererFixture, BitmapRenderersReserveTheirColumn)
{
    AbstractBitmapGridCellRenderer plain(18);
    EXPECT_GE(plain.preferredHeight(m_grid), 18);
    GridCellContext cell = context(wxRect(0, 0, 100, 20));
    DefaultGridCellRenderer text;
    EXPECT_EQ(plain.preferredWidth(cell), text.preferredWidth(cell) + 18);

    plain.useStandardEditorInsets();
    GridCellContext edit = context(wxRect(10, 10, 100, 20));
    EXPECT_EQ(plain.editorRect(edit), wxRect(10 + 18, 12, 100 - 18 - 2, 20 - 3));
    EXPECT_EQ(edit.contentRect, edit.cellRect);

    static wxBitmap s_bitmap;
    BitmapGridCellRenderer::BitmapProvider provider{nullptr,
                                                    [](void*, GridCellContext&, wxBitmap& out) { out = s_bitmap; }};
    BitmapGridCellRenderer withProvider(provider, 16);
    const int base = text.preferredWidth(cell) + 16;
    s_bitmap = wxBitmap(20, 20, 24);
    EXPECT_EQ(withProvider.preferredWidth(cell), base + 4);
    s_bitmap = wxBitmap(12, 12, 24);
    EXPECT_EQ(withProvider.preferredWidth(cell), base);

    // Without a model the default provider gives no bitmap, and the cell draws like text.
    BitmapGridCellRenderer modelBitmaps(16);
    m_grid->text = L"x";
    GridCellContext drawn = context(wxRect(0, 0, 100, 20));
    EXPECT_NO_THROW(modelBitmaps.draw(drawn));
    EXPECT_EQ(drawn.contentRect.x, 2);
}

TEST(BoldFont, CacheBuildsEachBoldFontOnceAndEvictsTheOldest)
{
    std::vector<wxFont> fonts;
    for (int size = 8; size < 17; ++size)
        fonts.emplace_back(wxFontInfo(size));
    const int start = quor::gui::wx::boldFontBuildCount();
    const wxFont bold = quor::gui::wx::boldFontOf(fonts[0]);
    EXPECT_EQ(bold.GetNumericWeight(), 700);
    quor::gui::wx::boldFontOf(fonts[0]);
    EXPECT_EQ(quor::gui::wx::boldFontBuildCount(), start + 1);
    for (int i = 1; i < 9; ++i)
        quor::gui::wx::boldFontOf(fonts[i]);
    EXPECT_EQ(quor::gui::wx::boldFontBuildCount(), start + 9);
    quor::gui::wx::boldFontOf(fonts[8]); // still cached
    EXPECT_EQ(quor::gui::wx::boldFontBuildCount(), start + 9);
    quor::gui::wx::boldFontOf(fonts[0]); // evicted by the ninth
    EXPECT_EQ(quor::gui::wx::boldFontBuildCount(), start + 10);
}

TEST_F(GridCellRendererFixture, CentredTextOverflowsBothSidesUnlessEllipsized)
{
    DefaultGridCellRenderer renderer;
    m_grid->text = L"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
    m_grid->setColumnAlignment(1, 0);
    const wxRect cell(60, 0, 80, 20);
    // Drawn without a clip, so the ink shows where the text really went.
    GridCellContext overflowing = context(cell);
    renderer.draw(overflowing);
    std::vector<int> ink = inkedColumns(wxRect(0, 2, 200, 16), *wxWHITE);
    ASSERT_FALSE(ink.empty());
    EXPECT_LT(ink.front(), cell.x);
    EXPECT_GT(ink.back(), cell.GetRight());

    m_dc.Clear();
    m_grid->setEllipsize(true);
    GridCellContext cut = context(cell);
    renderer.draw(cut);
    // Nothing was drawn left or right of the cell.
    std::vector<int> outside;
    for (int x : inkedColumns(wxRect(0, 2, 200, 16), *wxWHITE))
        if (x < cell.x || x > cell.GetRight())
            outside.push_back(x);
    EXPECT_TRUE(outside.empty());
}
