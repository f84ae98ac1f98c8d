#include "gui/grid/ModelHeaderView.h"

#include "core/models/Model.h"
#include "core/tests/support/CapturedLog.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include <wx/frame.h>
#include <wx/tooltip.h>

using quor::ModelSortMode;
using quor::gui::wx::HeaderView;

namespace model_header_view_test {

// Columns named "C<n>" (or by names), with header tool tips "tip <n>" (the same tip for columns tipsEqual names).
class ColumnModel : public quor::Model {
public:
    explicit ColumnModel(int columns) : m_columns(columns) {}

    int rowCount(const quor::ModelIndex&) const override { return 0; }
    int columnCount(const quor::ModelIndex&) const override { return m_columns; }
    quor::String columnHeaderText(int column, const quor::ModelIndex&) const override
    {
        return prefix + quor::String::Format(L"C%d", column);
    }
    quor::Variant columnHeaderData(const quor::ModelIndex& index, int role) const override
    {
        if (role != quor::ModelRole::ToolTip)
            return Model::columnHeaderData(index, role);
        if (throwOnToolTip)
            throw std::runtime_error("no tool tip today");
        const int column = index.column() < sameTipFrom ? index.column() : sameTipFrom;
        return quor::Variant(quor::String::Format(L"tip %d", column));
    }

    void setColumns(int columns)
    {
        m_columns = columns;
        notifyChanged();
    }

    quor::String prefix;
    int sameTipFrom = 1000;
    bool throwOnToolTip = false;

private:
    int m_columns;
};

// A shown frame with a 400 × 30 header view over a model of three columns, recording the view's signals.
struct ViewFrame {
    explicit ViewFrame(int columns = 3)
        : frame(new wxFrame(nullptr, wxID_ANY, "header view", wxDefaultPosition, wxSize(420, 120))), model(columns)
    {
        view = new HeaderView(frame);
        view->SetSize(0, 0, 400, 30);
        view->setModel(&model);
        view->sortChanged.connect([this](int column, QuorWxHeaderSort sort) { sorts.emplace_back(column, sort); });
        view->sortModeChanged.connect([this](int column, ModelSortMode mode) { modes.emplace_back(column, mode); });
        view->widthChanged.connect([this](int column, int width) { widths.emplace_back(column, width); });
        view->clicked.connect([this](int column) { clicks.push_back(column); });
        view->rightClicked.connect([this](int column) { rightClicks.push_back(column); });
        frame->Show();
        quor::test::pumpUntil([this] { return frame->IsShownOnScreen(); });
    }
    ~ViewFrame() { frame->Destroy(); }

    void mouse(wxEventType type, int x, int y = 10)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetEventObject(view);
        event.SetLeftDown(type == wxEVT_LEFT_DOWN || (type == wxEVT_MOTION && leftHeld));
        leftHeld = type == wxEVT_LEFT_DOWN || (leftHeld && type != wxEVT_LEFT_UP);
        view->ProcessWindowEvent(event);
    }
    void click(int x)
    {
        mouse(wxEVT_LEFT_DOWN, x);
        mouse(wxEVT_LEFT_UP, x);
    }

    wxFrame* frame;
    ColumnModel model;
    HeaderView* view;
    std::vector<std::pair<int, QuorWxHeaderSort>> sorts;
    std::vector<std::pair<int, ModelSortMode>> modes;
    std::vector<std::pair<int, int>> widths;
    std::vector<int> clicks;
    std::vector<int> rightClicks;
    bool leftHeld = false;
};

constexpr QuorWxHeaderSort kNone = QuorWxHeaderSort::None;
constexpr QuorWxHeaderSort kAsc = QuorWxHeaderSort::Ascending;
constexpr QuorWxHeaderSort kDesc = QuorWxHeaderSort::Descending;

} // namespace model_header_view_test

using namespace model_header_view_test;

TEST(HeaderView, ItemsFollowTheModelColumns)
{
    ViewFrame host;
    HeaderView& view = *host.view;
    EXPECT_FALSE(view.AcceptsFocus());
    EXPECT_FALSE(view.AcceptsFocusFromKeyboard());
    ASSERT_EQ(view.itemCount(), 3);
    EXPECT_EQ(view.itemText(2), L"C2");
    EXPECT_EQ(view.itemAlignment(2), QuorWxHeaderItem::AlignLeft);

    host.model.setColumns(5);
    ASSERT_EQ(view.itemCount(), 5);
    EXPECT_EQ(view.itemText(4), L"C4");

    // Fewer columns: the items stay, with the captions the model gives for them.
    host.model.prefix = L"x";
    host.model.setColumns(2);
    ASSERT_EQ(view.itemCount(), 5);
    EXPECT_EQ(view.itemText(1), L"xC1");
    EXPECT_EQ(view.itemText(4), L"xC4");

    view.setModel(nullptr);
    EXPECT_EQ(view.itemCount(), 0);
    EXPECT_EQ(view.model(), nullptr);
    host.model.setColumns(4);
    EXPECT_EQ(view.itemCount(), 0) << "a model set aside is no longer followed";

    // A model that dies leaves the items as they were; refreshing reads nothing.
    {
        ColumnModel shortLived(2);
        view.setModel(&shortLived);
        EXPECT_EQ(view.itemCount(), 2);
    }
    view.Refresh();
    EXPECT_EQ(view.itemCount(), 2);
    EXPECT_EQ(view.model(), nullptr);
}

TEST(HeaderView, ClicksCycleTheSortIndicatorFromEachColumnsFirstSort)
{
    struct Case {
        const char* what;
        ModelSortMode first;
        std::vector<QuorWxHeaderSort> cycle;
    };
    const std::vector<Case> cases = {
        {"no first sort", ModelSortMode::None, {kAsc, kDesc, kNone, kAsc}},
        {"first sort ascending", ModelSortMode::Ascending, {kAsc, kDesc, kNone, kAsc}},
        {"first sort descending", ModelSortMode::Descending, {kDesc, kAsc, kNone, kDesc}},
        {"a first sort out of range counts as none", static_cast<ModelSortMode>(9), {kAsc, kDesc, kNone}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewFrame host;
        host.view->setSortable();
        host.view->setColumnFirstSort(1, c.first);
        std::vector<QuorWxHeaderSort> seen;
        for (std::size_t i = 0; i < c.cycle.size(); ++i) {
            host.click(120);
            seen.push_back(host.view->sortIndicator(1));
            ASSERT_EQ(host.sorts.size(), i + 1);
            EXPECT_EQ(host.sorts.back(), std::make_pair(1, seen.back()));
            EXPECT_EQ(host.modes.back(), std::make_pair(1, modeFromHeaderSort(seen.back())));
        }
        EXPECT_EQ(seen, c.cycle);
        EXPECT_EQ(host.clicks, std::vector<int>(c.cycle.size(), 1));
    }
}

TEST(HeaderView, SortMovesBetweenColumnsAndRepeatsAreSilent)
{
    ViewFrame host;
    HeaderView& view = *host.view;
    // Not sortable: a click is only a click.
    host.click(20);
    EXPECT_EQ(host.clicks, std::vector<int>{0});
    EXPECT_TRUE(host.sorts.empty());
    EXPECT_EQ(view.sortIndicator(0), kNone);

    view.setSortable();
    host.click(20);
    host.click(200);
    EXPECT_EQ(view.sortIndicator(0), kNone);
    EXPECT_EQ(view.sortIndicator(2), kAsc);
    EXPECT_EQ(host.sorts, (std::vector<std::pair<int, QuorWxHeaderSort>>{{0, kAsc}, {2, kAsc}}));

    view.setSortIndicator(2, kAsc);
    view.setSortIndicator(2, ModelSortMode::Ascending);
    EXPECT_EQ(host.sorts.size(), 2u) << "the indicator shown already emits nothing";
    view.setSortIndicator(1, ModelSortMode::Descending);
    EXPECT_EQ(view.sortIndicator(1), kDesc);
    EXPECT_EQ(view.sortIndicator(2), kNone);
    EXPECT_EQ(host.modes.back(), std::make_pair(1, ModelSortMode::Descending));

    // Only the sortable column turns when one is named.
    view.setSortableColumn(0);
    host.click(200);
    EXPECT_EQ(view.sortIndicator(1), kDesc);
    EXPECT_EQ(host.clicks.back(), 2);
    host.click(20);
    EXPECT_EQ(view.sortIndicator(0), kAsc);
    EXPECT_EQ(view.sortIndicator(1), kNone);
}

TEST(HeaderView, WidthChangesAreReportedOnceAndRightClicksPastTheLastColumnGiveMinusOne)
{
    ViewFrame host;
    HeaderView& view = *host.view;
    view.setColumnWidth(1, 80);
    EXPECT_TRUE(host.widths.empty()) << "an equal width emits nothing";
    view.setColumnWidth(1, 120);
    EXPECT_EQ(host.widths, (std::vector<std::pair<int, int>>{{1, 120}}));
    view.setColumnWidth(7, 50);
    EXPECT_EQ(host.widths.size(), 1u);

    // A slot that sets a width again while the first call runs is ignored.
    quor::SignalConnection nested =
        view.widthChanged.connect([&](int column, int) { view.setColumnWidth(column, 10); });
    view.setColumnWidth(0, 90);
    nested.disconnect();
    EXPECT_EQ(view.itemWidth(0), 90);
    EXPECT_EQ(host.widths.back(), std::make_pair(0, 90));
    EXPECT_EQ(host.widths.size(), 2u);

    // Divider drags report the tracked widths.
    host.widths.clear();
    host.mouse(wxEVT_LEFT_DOWN, 90);
    host.mouse(wxEVT_MOTION, 110);
    host.mouse(wxEVT_LEFT_UP, 100);
    EXPECT_EQ(host.widths, (std::vector<std::pair<int, int>>{{0, 110}, {0, 100}}));

    host.mouse(wxEVT_RIGHT_UP, 395);
    host.mouse(wxEVT_RIGHT_UP, 150);
    EXPECT_EQ(host.rightClicks, (std::vector<int>{-1, 1}));
}

TEST(HeaderView, StretchedLastColumnFillsTheWidthAndKeepsAtLeastOnePixel)
{
    ViewFrame host;
    HeaderView& view = *host.view;
    view.setStretchLastColumn();
    view.SetSize(0, 0, 300, 30);
    quor::test::pumpUntil([&] { return view.itemWidth(2) == 140; });
    EXPECT_EQ(view.itemWidth(2), 300 - 160);
    EXPECT_EQ(host.widths.back(), std::make_pair(2, 140));

    // Dragging the first divider: the last column gives and takes the difference at the end of the drag.
    host.mouse(wxEVT_LEFT_DOWN, 80);
    host.mouse(wxEVT_MOTION, 130);
    host.mouse(wxEVT_LEFT_UP, 130);
    EXPECT_EQ(view.itemWidth(0), 130);
    EXPECT_EQ(view.itemWidth(2), 300 - 130 - 80);

    view.setColumnWidth(0, 500);
    view.fitLastColumn();
    EXPECT_EQ(view.itemWidth(2), 1);

    ViewFrame single(1);
    single.view->setStretchLastColumn();
    single.view->fitLastColumn();
    EXPECT_EQ(single.view->itemWidth(0), single.view->GetClientSize().x);
}

TEST(HeaderView, HoverShowsTheColumnsToolTipAndKeepsAnEqualOne)
{
    ViewFrame host;
    HeaderView& view = *host.view;
    host.model.sameTipFrom = 1; // columns 1 and 2 share "tip 1"
    host.mouse(wxEVT_MOTION, 20);
    EXPECT_EQ(view.GetToolTipText(), "tip 0");
    host.mouse(wxEVT_MOTION, 100);
    EXPECT_EQ(view.GetToolTipText(), "tip 1");
    wxToolTip* shown = view.GetToolTip();
    host.mouse(wxEVT_MOTION, 200);
    EXPECT_EQ(view.GetToolTip(), shown) << "an equal text keeps the tool tip";
    host.mouse(wxEVT_MOTION, 390);
    EXPECT_EQ(view.GetToolTipText(), "");
}

// Windows must not be deleted while the toolkit dispatches one of their own events; from code they may be.
TEST(HeaderView, ASlotMayDestroyTheViewWhenAWidthIsSetFromCode)
{
    ViewFrame host;
    quor::GuardedPtr<HeaderView> alive(host.view);
    int later = 0;
    host.view->widthChanged.connect([&](int, int) { delete host.view; });
    host.view->widthChanged.connect([&](int, int) { ++later; });
    host.view->setColumnWidth(0, 50);
    EXPECT_FALSE(alive.isAlive());
    EXPECT_EQ(later, 0) << "slots of a destroyed view are not called";
}

TEST(HeaderView, AModelThatThrowsWhileHoveredIsReportedAndGoesNoFurther)
{
    ViewFrame host;
    host.model.throwOnToolTip = true;
    quor::test::CapturedLog log;
    EXPECT_NO_THROW(host.mouse(wxEVT_MOTION, 20));
    ASSERT_EQ(log.texts().size(), 1u);
    EXPECT_NE(log.texts()[0].find("no tool tip today"), std::string::npos);
}
