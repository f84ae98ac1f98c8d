// The log file model's state over a log with laps and a distance channel (50 m a second): cursor conversions,
// the events a subscriber sees for a cursor move, a load and a close, the main layer on load and the track.
#include <gtest/gtest.h>

#include <algorithm>

#include "views/tests/layers/LayersTestLogs.h"

using namespace zel;
using zel::test::layers::EventRecorder;
using zel::test::layers::LoadedLogs;

namespace {

constexpr int64_t kCursorSecond = 1'000'000'000;

// The event names without the cursor values, which a log also reports in its load pass.
std::vector<std::string> withoutCursorData(std::vector<std::string> names)
{
    names.erase(std::remove(names.begin(), names.end(), "CursorData"), names.end());
    return names;
}

class LogFileModelCursor : public testing::Test {
protected:
    void SetUp() override
    {
        if (!quor::test::haveGui())
            GTEST_SKIP() << "log files publish through the GUI thread's event loop";
        m_logs = std::make_unique<LoadedLogs>();
        m_logs->model->addEventHandler(&m_events);
    }
    void TearDown() override { m_logs.reset(); }

    LogFileModel& model() { return *m_logs->model; }

    std::unique_ptr<LoadedLogs> m_logs;
    EventRecorder m_events;
};

TEST_F(LogFileModelCursor, ConversionsWithoutAMainLayer)
{
    // No log file: no distance channel, zero alignment, every conversion 0; the cursor still moves.
    EXPECT_EQ(model().mainLayerAlignment(), LayerAlignment());
    EXPECT_EQ(model().timeToDistance(5 * kCursorSecond, {}), 0);
    EXPECT_EQ(model().distanceToTime(300, {}), 0);
    EXPECT_FALSE(model().setCursor(LogCursor{true, kTimeValid, 2 * kCursorSecond, 0}));
    EXPECT_EQ(m_events.names, std::vector<std::string>{"CursorChanged"});
    EXPECT_EQ(model().globalCursor().distance, 0);
}

TEST_F(LogFileModelCursor, CursorConversionsByPlotMode)
{
    const LogFilePtr log = m_logs->open(true);
    model().layers().setMainLayer(log.get(), -1);
    ASSERT_TRUE(quor::test::pumpUntil([&] { return model().distanceRange().end > 0; }));
    EXPECT_NEAR(model().distanceRange().end, 499.5, 0.6);
    EXPECT_EQ(model().distanceUnit(), L"m");

    struct Case {
        const char* what;
        PlotMode mode;
        LogCursor given;
        LogCursor stored;
    };
    const int64_t s2 = 2 * kCursorSecond;
    const int64_t s3 = 3 * kCursorSecond;
    const Case cases[] = {
        {"time in time mode", kPlotTime, {true, kTimeValid, s2, 0}, {true, 3, s2, 100}},
        {"time without its bit", kPlotTime, {true, 0, s2, 0}, {true, kDistanceValid, 0, 100}},
        {"time in distance mode", kPlotDistance, {true, kTimeValid, s2, 0}, {false, 3, s2, 100}},
        {"distance in distance mode", kPlotDistance, {false, kDistanceValid, 0, 150}, {false, 3, s3, 150}},
        {"distance without its bit", kPlotDistance, {false, 0, 0, 150}, {false, kTimeValid, s3, 0}},
        {"distance in time mode", kPlotTime, {false, kDistanceValid, 0, 150}, {true, 3, s3, 150}},
    };
    for (const Case& c : cases) {
        model().setPlotMode(c.mode);
        model().setCursor(c.given);
        const LogCursor& stored = model().globalCursor();
        EXPECT_EQ(stored.timeBased, c.stored.timeBased) << c.what;
        EXPECT_EQ(stored.valid & 3u, c.stored.valid) << c.what;
        EXPECT_NEAR(static_cast<double>(stored.time), static_cast<double>(c.stored.time), 1e7) << c.what;
        EXPECT_NEAR(stored.distance, c.stored.distance, 0.5) << c.what;
    }

    // The same position again: no event and no new hand-over; the answer tells whether values are pending.
    m_events.clear();
    model().setPlotMode(kPlotTime);
    model().setCursor(LogCursor{true, kTimeValid, s2, 0});
    ASSERT_TRUE(quor::test::pumpUntil([&] { return m_events.count("CursorDataAll") == 1; }));
    const size_t changes = m_events.count("CursorChanged");
    EXPECT_FALSE(model().setCursor(LogCursor{true, kTimeValid, s2, 0}));
    EXPECT_EQ(m_events.count("CursorChanged"), changes);

    // Lap times at the cursor: from the start of the lap the time lies in (laps start at 0, 2, 4.5, 6 and 9 s).
    EXPECT_EQ(LogFileModel::lapTimeAt(log.get(), 5 * kCursorSecond), 500'000'000);
    EXPECT_EQ(LogFileModel::lapTimeAt(log.get(), -kCursorSecond), -kCursorSecond) << "before the first lap";
    EXPECT_FALSE(LogFileModel::lapTimeAt(nullptr, 0));

    // Aligned to lap 2 of the log (4.5 s, 225 m) with a user offset of 10 m: distances count from there.
    model().layers().setMainLayer(log.get(), 2);
    model().layers().mainLayer()->setOffset({0, 10});
    const LayerAlignment alignment = model().mainLayerAlignment();
    EXPECT_EQ(alignment.start, 4'500'000'000);
    EXPECT_NEAR(model().timeToDistance(5 * kCursorSecond, alignment), 250 - 225 - 10, 0.5);
    EXPECT_NEAR(static_cast<double>(model().distanceToTime(-35, alignment)), 4e9, 1e7);
}

TEST_F(LogFileModelCursor, EventOrderOfACursorMoveALoadAndAClose)
{
    // Load: the log named as the pending main layer becomes layer 0 (its fastest lap) before LogLoaded.
    const quor::String path = zel::test::layers::writeLapLog(m_logs->folder / "pending.qlo");
    const LogFilePtr log = model().openLogFile(path);
    model().openAsLayer(path);
    EXPECT_EQ(model().pendingLayerFileName(), path);
    log->open();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return m_events.count("LogLoaded") == 1; }));
    EXPECT_EQ(withoutCursorData(m_events.names), (std::vector<std::string>{"LayersChanged", "LogLoaded"}));
    ASSERT_TRUE(model().mainLayer());
    EXPECT_EQ(model().mainLayer()->lap(), 2);
    EXPECT_TRUE(model().pendingLayerFileName().empty());

    // Cursor move: CursorChanged at once, then the log's values, then CursorDataAll once.
    const LogFilePtr second = m_logs->open(true);
    model().layers().appendLayer(second.get(), 1);
    m_events.clear();
    EXPECT_TRUE(model().setCursor(LogCursor{true, kTimeValid, 5 * kCursorSecond, 0}));
    EXPECT_EQ(m_events.names, std::vector<std::string>{"CursorChanged"});
    ASSERT_TRUE(quor::test::pumpUntil([&] { return m_events.count("CursorDataAll") == 1; }));
    quor::test::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(m_events.count("CursorDataAll"), 1u);
    const auto all = std::find(m_events.names.begin(), m_events.names.end(), "CursorDataAll");
    EXPECT_GE(std::count(m_events.names.begin(), all, "CursorData"), 2);
    EXPECT_FALSE(model().isCursorDataPending());
    EXPECT_EQ(model().globalCursorData().resultTime, 5 * kCursorSecond);

    // Close of the log of a track generated from it: LayersChanged, TrackChanged, then LogClosed; the track is a
    // new empty one.
    const TrackPtr track = model().ensureTrack();
    track->automatic = true;
    track->bind(log.get());
    m_events.clear();
    model().removeLogFile(log.get());
    EXPECT_EQ(withoutCursorData(m_events.names),
              (std::vector<std::string>{"LayersChanged(main)", "TrackChanged", "LogClosed"}));
    ASSERT_TRUE(model().track());
    EXPECT_NE(model().track().get(), track.get());
    EXPECT_FALSE(model().track()->logFile.get());
    EXPECT_EQ(mainLayerLogFile(model().layers()), second.get());
}

TEST_F(LogFileModelCursor, FailedLoadRemovesTheLayersBeforeLogLoaded)
{
    const LogFilePtr log = model().openLogFile(quor::String((m_logs->folder / "absent.qlo").wstring()));
    model().layers().appendLayer(log.get(), -1);
    m_events.clear();
    log->open();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return m_events.count("LogLoaded") == 1; }));
    EXPECT_EQ(withoutCursorData(m_events.names), (std::vector<std::string>{"LayersChanged(main)", "LogLoaded"}));
    EXPECT_EQ(model().layers().layerCount(), 0u);
}

TEST_F(LogFileModelCursor, AppearanceChangesReachTheSubscribers)
{
    model().layers().setOpacity(2, 0.25);
    model().layers().setOpacity(2, 0.25);
    EXPECT_EQ(m_events.names, std::vector<std::string>{"LayerConfigChanged"});
}

TEST_F(LogFileModelCursor, DestroyedWhileLogsLoad)
{
    // The model joins every loading thread when it goes, with loads under way (clean under the sanitizers).
    for (int i = 0; i < 3; ++i) {
        const quor::String path =
            zel::test::layers::writeLapLog(m_logs->folder / ("loading" + std::to_string(i) + ".qlo"));
        const LogFilePtr log = model().openLogFile(path);
        model().layers().appendLayer(log.get(), -1);
        log->open();
    }
    model().setCursor(1e9, false);
    m_logs.reset();
    quor::test::pumpFor(std::chrono::milliseconds(50));
}

TEST_F(LogFileModelCursor, FindingLogsByName)
{
    const LogFilePtr log = m_logs->open(false);
    const quor::String full = log->filePath();
    model().setProjectFolder(quor::String(m_logs->folder.wstring()));
    EXPECT_EQ(model().findLogFile(L"log0.qlo"), log) << "relative to the project folder";
    EXPECT_EQ(model().findLogFile(quor::String((m_logs->folder / "." / "log0.qlo").wstring())), log)
        << "another way of writing the same file";
    EXPECT_FALSE(model().findLogFile(L"other.qlo"));
    // A Windows path is not absolute here: it is looked for in the project folder and not found.
    EXPECT_FALSE(model().findLogFile(L"C:\\Data\\logs\\log0.qlo"));
    EXPECT_FALSE(isAbsoluteLogPath(L"C:\\Data\\logs\\log0.qlo"));
    EXPECT_TRUE(isAbsoluteLogPath(L"/data/log0.qlo"));
    EXPECT_EQ(model().resolveLogPath(L"C:\\Data\\run1.qlo"), model().projectFolder() + L"/C:\\Data\\run1.qlo");
    EXPECT_FALSE(isAbsoluteLogPath(L"logs/log0.qlo"));
    // After a rename the path at load time still finds it.
    std::filesystem::rename(m_logs->folder / "log0.qlo", m_logs->folder / "renamed.qlo");
    log->setFileName(quor::String((m_logs->folder / "renamed.qlo").wstring()));
    EXPECT_EQ(model().findLogFile(full), log);
    EXPECT_EQ(model().findLogFile(L"renamed.qlo"), log);
    EXPECT_EQ(model().logFileDisplayName(log->filePath()), L"renamed.qlo");
}

} // namespace
