// The project explorer over two demo logs: expanded log rows with "All" and lap rows, double clicks and Enter on
// lap rows, the context menus by selection, zooming to the selected laps, the single explorer of the workspace, and
// the rows drawn into bitmaps (the fastest lap's colours, composite lap icons).
#include "app/project/ProjectExplorer.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "app/project/ProjectItemLap.h"
#include "app/project/ProjectItemLog.h"
#include "app/project/ProjectTreeGrid.h"
#include "app/tests/project/explorer/ProjectFixture.h"
#include "core/archive/ArchiveClassRegistry.h"
#include "gui/grid/GridAxis.h"
#include "gui/grid/GridCell.h"
#include "gui/grid/GridViewport.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/MenuPopup.h"
#include "views/layers/Layer.h"
#include "views/layers/Layers.h"

using namespace std::chrono_literals;
using explorertest::DemoLogFolder;
using explorertest::FixtureProject;
using explorertest::osString;
using quor::ModelIndex;
using quor::String;

namespace {

std::vector<String> menuLabels(wxMenu& menu)
{
    std::vector<String> labels;
    for (wxMenuItem* item : menu.GetMenuItems())
        labels.push_back(item->IsSeparator() ? String(L"-") : String(item->GetItemLabelText()));
    return labels;
}

quor::gui::wx::MenuItem* findEntry(wxMenu& menu, const String& label)
{
    for (wxMenuItem* item : menu.GetMenuItems())
        if (!item->IsSeparator() && String(item->GetItemLabelText()) == label)
            return dynamic_cast<quor::gui::wx::MenuItem*>(item);
    return nullptr;
}

bool contains(const std::vector<String>& labels, const wchar_t* label)
{
    return std::find(labels.begin(), labels.end(), String(label)) != labels.end();
}

class ExplorerWithLogs : public testing::Test {
protected:
    void SetUp() override
    {
        if (!quor::test::haveGui())
            GTEST_SKIP() << "the explorer is a window";
        setAltKeyDownForTests(false);
        setDoubleClickSetsMainLayer(false);
        m_project = std::make_unique<FixtureProject>();
        m_frame = new wxFrame(nullptr, wxID_ANY, "explorer", wxPoint(20, 20), wxSize(420, 600));
        m_explorer = ProjectExplorer::instanceFor(m_frame);
        m_explorer->SetSize(0, 0, 400, 580);
        m_explorer->Layout();
        m_explorer->setProjectModel(&m_project->model());
        m_grid = m_explorer->treeGrid();
        m_first = m_project->model().openLogFile(osString(m_folder.writeLog("first.qlo")));
        m_second = m_project->model().openLogFile(osString(m_folder.writeLog("second.qlo")));
        ASSERT_TRUE(m_project->waitLoaded(2));
        m_frame->Show();
        m_laps = zel::logLapCount(m_first.get());
        ASSERT_GE(m_laps, 3);
    }
    void TearDown() override
    {
        setAltKeyDownForTests(std::nullopt);
        setDoubleClickSetsMainLayer(false);
        if (m_frame)
            m_frame->Destroy();
        quor::test::pumpFor(5ms);
        m_project.reset();
    }

    // Grid row of a lap row (lap -1: "All") of the first or second log.
    int rowOf(zel::LogFile* log, int32_t lap)
    {
        for (int row = 0; row < m_grid->rowCount(); ++row) {
            AbstractProjectItem* item = m_grid->itemAt(m_grid->index(row, 0));
            if (item && item->logFile() == log && item->lapIndex() == lap &&
                dynamic_cast<ProjectItemLap*>(item) != nullptr)
                return row;
        }
        return -1;
    }
    int logRow(zel::LogFile* log)
    {
        for (int row = 0; row < m_grid->rowCount(); ++row)
            if (auto* item = dynamic_cast<ProjectItemLog*>(m_grid->itemAt(m_grid->index(row, 0))))
                if (item->logFile() == log)
                    return row;
        return -1;
    }
    void doubleClick(int row)
    {
        quor::gui::wx::GridCellEvent event;
        event.row = row;
        event.column = 0;
        m_grid->onCellDoubleClick(event);
    }
    void select(std::vector<std::pair<zel::LogFile*, int32_t>> laps)
    {
        std::vector<ModelIndex> indexes;
        for (auto [log, lap] : laps)
            indexes.push_back(m_project->model().indexOf(m_project->model().lapItem(log, lap)));
        m_grid->selectProjectIndexes(indexes);
    }
    bool shows(zel::LogFile* log, int32_t lap)
    {
        for (size_t i = 0; i < m_project->layers().layerCount(); ++i) {
            zel::Layer* layer = m_project->layers().layerAt(i);
            if (layer->logFile() == log && layer->lap() == lap)
                return true;
        }
        return false;
    }
    bool focusTree()
    {
        m_grid->viewport()->SetFocus();
        return quor::test::pumpUntil(
            [&] {
                for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
                    if (w == m_grid)
                        return true;
                return false;
            },
            2s);
    }

    DemoLogFolder m_folder;
    std::unique_ptr<FixtureProject> m_project;
    wxFrame* m_frame = nullptr;
    ProjectExplorer* m_explorer = nullptr;
    ProjectTreeGrid* m_grid = nullptr;
    zel::LogFilePtr m_first;
    zel::LogFilePtr m_second;
    int32_t m_laps = 0;
};

} // namespace

TEST_F(ExplorerWithLogs, TwoLogsGiveTwoExpandedRowsWithAllAndLapRows)
{
    ASSERT_EQ(m_grid->rowCount(), 2 * (m_laps + 2));
    EXPECT_EQ(m_grid->cellText(0, 0), L"first.qlo");
    EXPECT_EQ(m_grid->cellText(1, 0), L"All");
    EXPECT_EQ(m_grid->cellText(2, 0), L"Out");
    EXPECT_EQ(m_grid->cellText(m_laps + 1, 0), L"In");
    EXPECT_EQ(m_grid->cellText(m_laps + 2, 0), L"second.qlo");
    EXPECT_EQ(m_grid->cellText(m_laps + 3, 0), L"All");
    EXPECT_FALSE(m_grid->cellText(3, 1).empty());
    EXPECT_TRUE(m_grid->isExpanded(m_grid->index(0, 0)));

    // Collapsing a log row keeps the state on its item, which the "files" element writes.
    m_grid->expandCollapse(m_grid->index(0, 0), false);
    EXPECT_EQ(m_grid->rowCount(), m_laps + 3);
    EXPECT_FALSE(m_project->model().logItem(m_first.get())->isExpanded());
    EXPECT_NE(m_project->writeFiles().find(L"expanded=\"false\""), String::npos);
}

TEST_F(ExplorerWithLogs, PropertiesAreAskedForAtEveryChangeOfTheTreeOrItsSelection)
{
    int before = m_explorer->propertiesUpdateRequests();
    select({{m_first.get(), 2}});
    EXPECT_GT(m_explorer->propertiesUpdateRequests(), before) << "a new selection";
    before = m_explorer->propertiesUpdateRequests();
    m_project->model().notifyChanged();
    EXPECT_EQ(m_explorer->propertiesUpdateRequests(), before + 1) << "a change of the tree";
    // Bound to no project, the tree it showed asks no more.
    ProjectModel& model = m_project->model();
    m_explorer->setProjectModel(nullptr);
    before = m_explorer->propertiesUpdateRequests();
    model.notifyChanged();
    EXPECT_EQ(m_explorer->propertiesUpdateRequests(), before);
}

TEST_F(ExplorerWithLogs, DoubleClickAndAltDoubleClickFollowTheSetting)
{
    struct Case {
        bool setting;
        bool alt;
        bool setsMain;
    };
    const Case cases[] = {{false, false, false}, {false, true, true}, {true, false, true}, {true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.setting << " alt " << c.alt);
        // Start from a main layer on the second log, so that the clicked lap is not the main layer.
        m_project->layers().setMainLayer(m_second.get(), -1);
        if (shows(m_first.get(), 2))
            m_project->layers().toggleLayer(m_first.get(), 2);
        setDoubleClickSetsMainLayer(c.setting);
        setAltKeyDownForTests(c.alt);
        EXPECT_EQ(m_project->model().lapItem(m_first.get(), 2)->toolTip().StartsWith(L"Double click to set main"),
                  c.setting);
        doubleClick(rowOf(m_first.get(), 2));
        const zel::Layer* main = m_project->layers().mainLayer();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->logFile() == m_first.get() && main->lap() == 2, c.setsMain);
        EXPECT_TRUE(shows(m_first.get(), 2)); // toggled on as another layer, or the main layer
        EXPECT_EQ(shows(m_second.get(), -1), !c.setsMain);
    }
}

TEST_F(ExplorerWithLogs, DoubleClickOnTheMainLayerZoomsAndOnALogRowOnlyCollapses)
{
    m_project->layers().setMainLayer(m_first.get(), 1);
    setAltKeyDownForTests(true);
    doubleClick(rowOf(m_first.get(), 1));
    ASSERT_EQ(m_project->viewRanges.size(), 1u);
    EXPECT_EQ(m_project->viewRanges[0], zel::logLapTimeRange(m_first.get(), 1));
    EXPECT_EQ(m_project->layers().layerCount(), 1u);

    const int rows = m_grid->rowCount();
    doubleClick(logRow(m_second.get()));
    EXPECT_EQ(m_grid->rowCount(), rows - (m_laps + 1));
    EXPECT_EQ(m_project->layers().layerCount(), 1u);
}

TEST_F(ExplorerWithLogs, EnterTogglesTheFirstSelectedLapAndDoesNothingWithoutSelection)
{
    wxKeyEvent enter(wxEVT_KEY_DOWN);
    enter.m_keyCode = WXK_RETURN;
    m_grid->onKeyDown(enter);
    EXPECT_EQ(m_project->layers().layerCount(), 0u);

    select({{m_second.get(), 1}});
    m_grid->onKeyDown(enter);
    EXPECT_TRUE(shows(m_second.get(), 1));
    wxKeyEvent keypad(wxEVT_KEY_DOWN);
    keypad.m_keyCode = WXK_NUMPAD_ENTER;
    m_grid->onKeyDown(keypad);
    EXPECT_FALSE(shows(m_second.get(), 1));
}

TEST_F(ExplorerWithLogs, ContextMenuOfOneLapRowClosesTheOtherLog)
{
    select({{m_first.get(), 1}});
    ASSERT_TRUE(focusTree());
    quor::gui::wx::MenuPopup menu;
    m_explorer->addContextMenuItems(menu, 0, nullptr);
    const std::vector<String> labels = menuLabels(menu);
    for (const wchar_t* label : {L"Set As Main Layer", L"Set As", L"Toggle Layer", L"Add Layer", L"Remove Layer",
                                 L"Double Click Sets Main Layer", L"Zoom to 'Lap 1'", L"Log Markers", L"Log Notes",
                                 L"Close Log", L"Close Other Logs", L"Close All Logs"})
        EXPECT_TRUE(contains(labels, label)) << label;
    EXPECT_FALSE(contains(labels, L"Zoom to Selected Range"));
    EXPECT_FALSE(contains(labels, L"Close Selected Logs"));

    findEntry(menu, L"Close Other Logs")->function()();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return m_project->model().logEntryCount() == 1; }));
    EXPECT_EQ(m_project->model().logFileAt(0), m_first);
}

TEST_F(ExplorerWithLogs, LapMenuOffersSetAsEntriesAndOneSubmenuPerShowingLayer)
{
    m_project->layers().setMainLayer(m_second.get(), -1);
    m_project->layers().appendLayer(m_first.get(), 1);
    m_project->layers().appendLayer(m_second.get(), 2);
    m_project->layers().appendLayer(m_first.get(), 1);
    quor::gui::wx::MenuPopup menu;
    m_project->model().lapItem(m_first.get(), 1)->addContextMenuItems(menu);
    wxMenuItem* setAs = menu.FindItem(menu.FindItem(L"Set As"));
    ASSERT_NE(setAs, nullptr);
    ASSERT_NE(setAs->GetSubMenu(), nullptr);
    EXPECT_EQ(menuLabels(*setAs->GetSubMenu()),
              (std::vector<String>{L"Main Layer", L"Layer 2", L"Layer 3", L"Layer 4", L"Layer 5"}));
    const std::vector<String> labels = menuLabels(menu);
    EXPECT_TRUE(contains(labels, L"Layer 2"));
    EXPECT_TRUE(contains(labels, L"Layer 4"));
    EXPECT_FALSE(contains(labels, L"Layer 3"));

    // The entry past the last layer appends a layer; "Main Layer" replaces the main layer.
    auto* append = dynamic_cast<quor::gui::wx::MenuItem*>(setAs->GetSubMenu()->FindItemByPosition(4));
    ASSERT_NE(append, nullptr);
    append->function()();
    EXPECT_EQ(m_project->layers().layerCount(), 5u);
    EXPECT_EQ(m_project->layers().layerAt(4)->lap(), 1);
}

TEST_F(ExplorerWithLogs, SeveralRowsOfTwoLogsCloseBothOnceAndZoomToTheirSpan)
{
    select({{m_first.get(), 1}, {m_second.get(), 3}, {m_first.get(), 2}});
    quor::gui::wx::MenuPopup menu;
    m_explorer->addContextMenuItems(menu, 0, nullptr);
    const std::vector<String> labels = menuLabels(menu);
    for (const wchar_t* label :
         {L"Close Selected Logs", L"Close Other Logs", L"Close All Logs", L"Zoom to Selected Range"})
        EXPECT_TRUE(contains(labels, label)) << label;

    findEntry(menu, L"Zoom to Selected Range")->function()();
    const zel::TimeRange a = zel::logLapTimeRange(m_first.get(), 1);
    const zel::TimeRange b = zel::logLapTimeRange(m_second.get(), 3);
    const zel::TimeRange c = zel::logLapTimeRange(m_first.get(), 2);
    ASSERT_EQ(m_project->viewRanges.size(), 1u);
    EXPECT_EQ(m_project->viewRanges[0].start, std::min({a.start, b.start, c.start}));
    EXPECT_EQ(m_project->viewRanges[0].end, std::max({a.end, b.end, c.end}));

    EXPECT_EQ(m_explorer->logFilesOfSelection().size(), 2u);
    findEntry(menu, L"Close Selected Logs")->function()();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return m_project->model().logEntryCount() == 0; }));
    EXPECT_EQ(m_grid->rowCount(), 0);
}

TEST_F(ExplorerWithLogs, WithNothingSelectedTheMenuClosesEverythingAndOffersNoZoom)
{
    m_grid->selectProjectIndexes({});
    quor::gui::wx::MenuPopup menu;
    m_explorer->addContextMenuItems(menu, 0, nullptr);
    const std::vector<String> labels = menuLabels(menu);
    EXPECT_TRUE(contains(labels, L"Close Selected Logs"));
    EXPECT_FALSE(contains(labels, L"Zoom to Selected Range"));
    findEntry(menu, L"Close Selected Logs")->function()();
    quor::test::pumpFor(20ms);
    EXPECT_EQ(m_project->model().logEntryCount(), 2u);
    findEntry(menu, L"Close Other Logs")->function()();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return m_project->model().logEntryCount() == 0; }));
}

TEST_F(ExplorerWithLogs, ToolbarSetAsMainLayerNeedsTheFocusInTheTree)
{
    select({{m_first.get(), 2}});
    m_frame->SetFocus();
    quor::test::pumpFor(20ms);
    if (wxWindow::FindFocus() == static_cast<wxWindow*>(m_grid->viewport()))
        GTEST_SKIP() << "the focus cannot leave the tree here";
    m_explorer->setAsMainLayer();
    EXPECT_EQ(m_project->layers().layerCount(), 0u);
    ASSERT_TRUE(focusTree());
    m_explorer->setAsMainLayer();
    ASSERT_NE(m_project->layers().mainLayer(), nullptr);
    EXPECT_EQ(m_project->layers().mainLayer()->lap(), 2);
}

TEST_F(ExplorerWithLogs, FastestLapIsDrawnWhiteOnGreen)
{
    int fastest = -1;
    int64_t best = 0;
    for (int32_t lap = 1; lap <= m_laps - 2; ++lap) {
        const zel::TimeRange range = zel::logLapTimeRange(m_first.get(), lap);
        if (fastest < 0 || range.end - range.start < best) {
            fastest = lap;
            best = range.end - range.start;
        }
    }
    for (int32_t lap = -1; lap < m_laps; ++lap)
        EXPECT_EQ(static_cast<ProjectItemLap*>(m_project->model().lapItem(m_first.get(), lap))->isFastestLap(),
                  lap == fastest)
            << lap;

    m_grid->columnAxis()->setSize(0, 120);
    m_grid->columnAxis()->setSize(1, 120);
    const int rows = m_grid->rowCount();
    const wxRect last = m_grid->cellRect(rows - 1, 1);
    wxBitmap bitmap(last.GetRight() + 1, last.GetBottom() + 1, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        m_grid->drawAllCells(dc, wxRect(0, 0, bitmap.GetWidth(), bitmap.GetHeight()));
    }
    const wxImage image = bitmap.ConvertToImage();
    image.SaveFile("/work/shots/e20-explorer-rows.png", wxBITMAP_TYPE_PNG);
    auto countIn = [&](const wxRect& rect, unsigned char r, unsigned char g, unsigned char b) {
        int count = 0;
        for (int y = rect.GetTop(); y <= rect.GetBottom(); ++y)
            for (int x = rect.GetLeft(); x <= rect.GetRight(); ++x)
                if (image.GetRed(x, y) == r && image.GetGreen(x, y) == g && image.GetBlue(x, y) == b)
                    ++count;
        return count;
    };
    const wxRect green = m_grid->cellRect(rowOf(m_first.get(), fastest), 1);
    const int area = green.width * green.height;
    EXPECT_GT(countIn(green, 0, 170, 0), area / 2);
    EXPECT_GT(countIn(green, 255, 255, 255), 0); // the lap time's text
    const wxRect plain = m_grid->cellRect(rowOf(m_first.get(), fastest == 1 ? 2 : 1), 1);
    EXPECT_EQ(countIn(plain, 0, 170, 0), 0);
}

TEST_F(ExplorerWithLogs, LapIconsCompositeUpToFourLayers)
{
    ProjectItemLap* lap = static_cast<ProjectItemLap*>(m_project->model().lapItem(m_first.get(), 1));
    const wxImage none = lap->columnIcon(0, m_grid).bitmap(m_grid).ConvertToImage();
    ASSERT_TRUE(none.IsOk());
    EXPECT_EQ(none.GetWidth(), 16 * int(quor::gui::wx::DpiScalePercent(m_grid)) / 100);
    for (int y = 0; y < none.GetHeight(); ++y)
        for (int x = 0; x < none.GetWidth(); ++x)
            ASSERT_EQ(none.HasAlpha() ? none.GetAlpha(x, y) : 0, 0) << x << "," << y;

    std::vector<wxImage> single;
    for (int count = 1; count <= 5; ++count) {
        SCOPED_TRACE(count);
        m_project->layers().appendLayer(m_first.get(), 1);
        zel::Layer* added = m_project->layers().layerAt(size_t(count - 1));
        single.push_back(m_project->layers().layerIcon(added).bitmap(m_grid).ConvertToImage());
        const wxImage icon = lap->columnIcon(0, m_grid).bitmap(m_grid).ConvertToImage();
        ASSERT_TRUE(icon.IsOk());
        const int w = icon.GetWidth();
        const int h = icon.GetHeight();
        // The layer whose picture each quarter shows.
        const int topRight = count >= 2 ? 1 : 0;
        const int bottomLeft = count >= 3 ? 2 : 0;
        const int bottomRight = count >= 4 ? 3 : (count >= 3 ? 2 : topRight);
        const std::pair<wxPoint, int> samples[] = {{{w / 4, h / 4}, 0},
                                                   {{3 * w / 4, h / 4}, topRight},
                                                   {{w / 4, 3 * h / 4}, bottomLeft},
                                                   {{3 * w / 4, 3 * h / 4}, bottomRight}};
        for (const auto& [at, layer] : samples) {
            const wxImage& expected = single[size_t(layer)];
            EXPECT_EQ(icon.GetRed(at.x, at.y), expected.GetRed(at.x, at.y)) << at.x << "," << at.y;
            EXPECT_EQ(icon.GetGreen(at.x, at.y), expected.GetGreen(at.x, at.y)) << at.x << "," << at.y;
            EXPECT_EQ(icon.GetBlue(at.x, at.y), expected.GetBlue(at.x, at.y)) << at.x << "," << at.y;
        }
        if (count == 4) {
            icon.SaveFile("/work/shots/e20-lap-icon-4.png", wxBITMAP_TYPE_PNG);
            // The four quarters really differ: the layers have colours of their own.
            EXPECT_TRUE(icon.GetRed(w / 4, h / 4) != icon.GetRed(3 * w / 4, 3 * h / 4) ||
                        icon.GetGreen(w / 4, h / 4) != icon.GetGreen(3 * w / 4, 3 * h / 4) ||
                        icon.GetBlue(w / 4, h / 4) != icon.GetBlue(3 * w / 4, 3 * h / 4));
        }
    }
}

TEST(ProjectExplorerSingleton, OneExplorerMovesBetweenParentsAndANewOneAfterDestruction)
{
    if (!quor::test::haveGui())
        GTEST_SKIP() << "the explorer is a window";
    registerProjectExplorer();
    const auto factory = quor::ArchiveClassRegistry::instance().findFactory(L"ProjectExplorer");
    ASSERT_NE(factory, nullptr);
    auto* first = new wxFrame(nullptr, wxID_ANY, "a");
    auto* second = new wxFrame(nullptr, wxID_ANY, "b");
    wxWindow* explorer = factory(first);
    ASSERT_NE(explorer, nullptr);
    EXPECT_EQ(quor::ArchiveClassRegistry::instance().className(*explorer), L"ProjectExplorer");
    EXPECT_EQ(factory(first), explorer);
    EXPECT_EQ(explorer->GetParent(), first);
    EXPECT_EQ(factory(second), explorer);
    EXPECT_EQ(explorer->GetParent(), second);
    EXPECT_EQ(ProjectExplorer::instance(), explorer);
    delete explorer;
    EXPECT_EQ(ProjectExplorer::instance(), nullptr);
    wxWindow* again = factory(first);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(ProjectExplorer::instance(), again);
    // Destroyed with its window, the explorer leaves no instance behind.
    delete first;
    EXPECT_EQ(ProjectExplorer::instance(), nullptr);
    second->Destroy();
    quor::test::pumpFor(5ms);
}
