// The main window's lap strip over a project with the demo log: the strip spans the whole main log in time or in
// distance, follows the project's main layer and plot mode, turns a lap's double click into the main layer and a
// chosen box into the view range, and lets go of a project that is closed or destroyed.
#include "app/LapStrip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <wx/frame.h>
#include <wx/image.h>

#include "app/project/AppProject.h"
#include "core/io/PathText.h"
#include "tools/demolog/DemoLog.h"
#include "tools/testmain/TestSupport.h"
#include "views/layers/Layer.h"
#include "views/layers/Layers.h"
#include "views/layers/LogContext.h"
#include "views/logview/SegmentStrip.h"
#include "views/tests/layers/LayersTestLogs.h"

namespace {

class LapStripFixture : public testing::Test {
protected:
    void SetUp() override
    {
        if (!quor::test::haveGui())
            GTEST_SKIP() << "the lap strip is a window and logs publish through the event loop";
        m_frame = new wxFrame(nullptr, wxID_ANY, L"lap strip", wxPoint(20, 20), wxSize(820, 120));
        m_lapStrip = new LapStrip(m_frame);
        m_lapStrip->SetSize(0, 0, 800, m_lapStrip->GetBestSize().y);
        m_frame->Show();
    }
    void TearDown() override
    {
        if (m_frame)
            m_frame->Destroy();
        quor::test::pumpFor(std::chrono::milliseconds(10));
    }

    // A project with the demo log loaded as its main layer.
    std::unique_ptr<AppProject> openDemo()
    {
        const std::filesystem::path path = quor::test::makeTempFolder("lapstrip") / "demo.qlo";
        zel::demo::writeDemoLog(path);
        auto project = std::make_unique<AppProject>();
        EXPECT_TRUE(project->openLogFile(quor::fromOsPath(path.string().c_str())));
        EXPECT_TRUE(quor::test::pumpUntil([&] {
            return project->logFileCount() == 1 && project->logFileAt(0)->isLoaded() && project->mainLayerLogFile();
        }));
        return project;
    }

    zel::SegmentStrip& strip() { return *m_lapStrip->strip(); }

    wxFrame* m_frame = nullptr;
    LapStrip* m_lapStrip = nullptr;
};

} // namespace

TEST_F(LapStripFixture, TheStripSpansTheWholeMainLog)
{
    // No project: the empty time range.
    EXPECT_EQ(strip().flags(), 57);
    EXPECT_EQ(strip().fullRange(), zel::RangeVariant(zel::TimeRange{0, 0}));
    EXPECT_GT(m_lapStrip->GetBestSize().y, 0) << "the panel takes the strip's height";

    std::unique_ptr<AppProject> project = openDemo();
    ASSERT_TRUE(project);
    zel::LogContext& context = *project;
    m_lapStrip->setProject(project.get());
    EXPECT_EQ(strip().logContext(), &context);
    const int64_t end = context.mainLogTimeRange().end;
    ASSERT_GT(end, 0);
    EXPECT_EQ(strip().fullRange(), zel::RangeVariant(zel::TimeRange{0, end}));
    EXPECT_EQ(strip().viewRange(), strip().fullRange()) << "the strip's axis is the whole log";

    // Another main layer (a lap) keeps the extent of the whole log.
    context.layers().setMainLayer(context.mainLogFile(), 2);
    quor::test::pumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ(strip().fullRange(), zel::RangeVariant(zel::TimeRange{0, end}));

    // Distance plot mode without a distance channel: the empty distance range; back in time mode, time again.
    context.setPlotMode(zel::kPlotDistance);
    EXPECT_EQ(strip().fullRange(), zel::RangeVariant(zel::DistanceRange{0, 0}));
    context.setPlotMode(zel::kPlotTime);
    EXPECT_EQ(strip().fullRange(), zel::RangeVariant(zel::TimeRange{0, end}));

    // Without the project again: the empty range, and no context for the strip.
    m_lapStrip->setProject(nullptr);
    EXPECT_EQ(strip().fullRange(), zel::RangeVariant(zel::TimeRange{0, 0}));
    EXPECT_EQ(strip().logContext(), nullptr);
    context.setPlotMode(zel::kPlotDistance);
    EXPECT_EQ(strip().fullRange(), zel::RangeVariant(zel::TimeRange{0, 0})) << "no longer subscribed";
}

TEST_F(LapStripFixture, DistanceModeSpansTheMainLogsDistances)
{
    // A 10-second log at 50 m/s with laps at 2, 4.5, 6 and 9 s; lap 2 (from 4.5 s) as main layer puts the log's
    // start 225 m before the main layer's start.
    const std::filesystem::path path = quor::test::makeTempFolder("lapstrip") / "laps.qlo";
    AppProject project;
    ASSERT_TRUE(project.openLogFile(zel::test::layers::writeLapLog(path)));
    zel::LogContext& context = project;
    ASSERT_TRUE(quor::test::pumpUntil([&] {
        return project.mainLayerLogFile() && project.logFileAt(0)->isLoaded() &&
               zel::logLapCount(context.mainLogFile()) == 5;
    }));
    m_lapStrip->setProject(&project);
    context.layers().setMainLayer(context.mainLogFile(), 2);
    context.setPlotMode(zel::kPlotDistance);
    ASSERT_TRUE(quor::test::pumpUntil([&] { return context.mainDistanceRange().end > 0; }));
    quor::test::pumpFor(std::chrono::milliseconds(20));
    const auto* range = std::get_if<zel::DistanceRange>(&strip().fullRange());
    ASSERT_TRUE(range);
    EXPECT_NEAR(range->start, -225, 0.6);
    EXPECT_NEAR(range->end, 275, 0.6);
    EXPECT_EQ(strip().viewRange(), strip().fullRange());

    // The boxes follow in distance: lap 1 runs from 100 m to 225 m of the log, -125 m to 0 m from lap 2.
    strip().rebuild();
    ASSERT_EQ(strip().laps().size(), 5u);
    const auto& lap1 = std::get<zel::DistanceRange>(strip().laps()[1].range);
    EXPECT_NEAR(lap1.start, -125, 0.6);
    EXPECT_NEAR(lap1.end, 0, 0.6);
    m_lapStrip->setProject(nullptr);
}

TEST_F(LapStripFixture, LapsAndRangesChosenOnTheStrip)
{
    std::unique_ptr<AppProject> project = openDemo();
    ASSERT_TRUE(project);
    zel::LogContext& context = *project;
    m_lapStrip->setProject(project.get());

    // Any negative lap makes the whole log the main layer.
    const struct {
        int lap;
        int32_t mainLap;
    } laps[] = {{2, 2}, {-5, -1}, {1, 1}, {-1, -1}};
    for (const auto& row : laps) {
        m_lapStrip->onLapClicked(row.lap);
        ASSERT_TRUE(context.layers().mainLayer());
        EXPECT_EQ(context.layers().mainLayer()->lap(), row.mainLap) << row.lap;
        EXPECT_EQ(context.mainLogFile(), project->logFileAt(0).get());
    }

    zel::RangeVariant chosen = zel::TimeRange{1'000'000'000, 3'000'000'000};
    m_lapStrip->onRangeChosen(chosen);
    EXPECT_EQ(context.viewRange(zel::kPlotTime), chosen);

    // A double click on lap 2's box: its range becomes the view range, then the lap the main layer.
    strip().rebuild();
    ASSERT_GE(strip().laps().size(), 3u);
    const zel::SegmentStrip::Item lap2 = strip().laps()[2];
    const int x = (std::max(lap2.x0, 0) + lap2.x1) / 2;
    for (wxEventType type : {wxEVT_MOTION, wxEVT_LEFT_DCLICK}) {
        wxMouseEvent event(type);
        event.m_x = x;
        event.m_y = strip().GetClientSize().y / 2;
        event.SetEventObject(&strip());
        strip().ProcessWindowEvent(event);
    }
    EXPECT_EQ(context.viewRange(zel::kPlotTime), lap2.range);
    EXPECT_EQ(context.layers().mainLayer()->lap(), 2);

    // A picture of the strip with lap 2 as main layer, the cursor and a selection.
    zel::LogCursor cursor;
    cursor.valid = zel::kTimeValid;
    cursor.time = 40'000'000'000;
    context.setCursor(cursor);
    context.setSelectionTime(zel::TimeRange{70'000'000'000, 80'000'000'000});
    quor::test::pumpFor(std::chrono::milliseconds(50));
    const wxBitmap picture = strip().renderBitmap();
    ASSERT_TRUE(picture.IsOk());
    if (const char* folder = std::getenv("TELVIO_SHOTS"))
        picture.ConvertToImage().SaveFile((std::filesystem::path(folder) / "g22-lapstrip.png").string(),
                                          wxBITMAP_TYPE_PNG);
}

TEST_F(LapStripFixture, ADestroyedProjectIsLetGo)
{
    std::unique_ptr<AppProject> project = openDemo();
    ASSERT_TRUE(project);
    m_lapStrip->setProject(project.get());
    project.reset();
    EXPECT_EQ(m_lapStrip->project(), nullptr);
    EXPECT_EQ(strip().logContext(), nullptr);
    EXPECT_EQ(strip().fullRange(), zel::RangeVariant(zel::TimeRange{0, 0}));
    // Setting no project afterwards touches nothing of the dead one.
    m_lapStrip->setProject(nullptr);
}
