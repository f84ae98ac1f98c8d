// View range and selections: conversions run on the converting log's thread and arrive on the GUI thread, stale
// results are dropped, selection i converts through layer i, and the events come in the stated order.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "views/layers/Ranges.h"
#include "views/tests/layers/LayersTestLogs.h"

using namespace zel;
using zel::test::layers::EventRecorder;
using zel::test::layers::LoadedLogs;

namespace {

constexpr int64_t kRangeSecond = 1'000'000'000;

// Notes the thread each correlated event arrives on.
class ThreadNoter : public quor::GuardedObject,
                    public quor::EventHandler<events::ViewCorrelated>,
                    public quor::EventHandler<events::SelectionCorrelated> {
public:
    void handle(const events::ViewCorrelated&) override { threads.push_back(std::this_thread::get_id()); }
    void handle(const events::SelectionCorrelated&) override { threads.push_back(std::this_thread::get_id()); }
    std::vector<std::thread::id> threads;
};

TEST(RangesValues, GetAndAddRules)
{
    Ranges::Range range;
    range.value = TimeRange{1, 2};
    EXPECT_EQ(range.get(kPlotTime), RangeVariant(TimeRange{1, 2}));
    EXPECT_EQ(range.get(kPlotDistance), RangeVariant(DistanceRange{0, 0})) << "until the first conversion";
    EXPECT_THROW(range.get(5), std::domain_error);
    RangeCorrelated correlated;
    EXPECT_THROW(correlated.add(nullptr), std::domain_error);
    const RangeVariant distance = DistanceRange{3, 4};
    correlated.add(&distance);
    EXPECT_EQ(correlated.valid, kDistanceValid);
}

TEST(RangesValues, WithoutLayers)
{
    LogFileModel* none = nullptr;
    Ranges ranges(none);
    EventRecorder events;
    ranges.addEventHandler(&events);
    // No layer: nothing converts, selection 0 stays, every differing value is announced.
    ranges.setSelection(TimeRange{1, 2});
    ranges.setSelection(TimeRange{1, 2});
    EXPECT_EQ(events.names, (std::vector<std::string>{"SelectionTime", "SelectionTime"}));
    EXPECT_EQ(ranges.selectionRange(kPlotTime), RangeVariant(TimeRange{0, 0}));
    // Both forms given: three events even for the same value; no valid bit: nothing.
    events.clear();
    RangeCorrelated both{3, {5, 6}, {7, 8}};
    ranges.setSelectionCorrelated(both);
    ranges.setSelectionCorrelated(both);
    EXPECT_EQ(events.names.size(), 6u);
    EXPECT_EQ(events.names[2], "SelectionCorrelated");
    EXPECT_EQ(ranges.selectionDistance(), (DistanceRange{7, 8}));
    events.clear();
    ranges.setSelectionPoint(0, 9, 9);
    EXPECT_TRUE(events.names.empty());
    ranges.setSelectionPoint(kTimeValid | kDistanceValid, 9, 4.5);
    EXPECT_EQ(events.names, (std::vector<std::string>{"SelectionTime", "SelectionDistance", "SelectionCorrelated"}));
    EXPECT_EQ(ranges.selectionTime(0), (TimeRange{9, 9}));
    EXPECT_EQ(ranges.selectionTime(3), (TimeRange{0, 0}));
}

class RangesOnLogs : public testing::Test {
protected:
    void SetUp() override
    {
        if (!quor::test::haveGui())
            GTEST_SKIP() << "log files publish through the GUI thread's event loop";
        m_logs = std::make_unique<LoadedLogs>();
        m_ranges = std::make_unique<Ranges>(m_logs->model.get());
        m_ranges->addEventHandler(&m_events);
        m_ranges->addEventHandler(&m_threads);
    }
    void TearDown() override
    {
        m_ranges.reset();
        m_logs.reset();
    }

    std::unique_ptr<LoadedLogs> m_logs;
    std::unique_ptr<Ranges> m_ranges;
    EventRecorder m_events;
    ThreadNoter m_threads;
};

TEST_F(RangesOnLogs, ViewRangeConvertsOnTheLogsThreadAndDropsStaleResults)
{
    const LogFilePtr log = m_logs->open(true);
    m_logs->model->layers().setMainLayer(log.get(), -1);

    // The same view twice: ViewTime once; the second conversion's equal result raises nothing more.
    m_ranges->setViewRange(TimeRange{1 * kRangeSecond, 2 * kRangeSecond});
    m_ranges->setViewRange(TimeRange{1 * kRangeSecond, 2 * kRangeSecond});
    EXPECT_EQ(m_events.names, std::vector<std::string>{"ViewTime"}) << "the conversion arrives later";
    ASSERT_TRUE(quor::test::pumpUntil([&] { return !m_ranges->isConverting(); }));
    quor::test::pumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(m_events.names, (std::vector<std::string>{"ViewTime", "ViewCorrelated"}));
    EXPECT_NEAR(m_ranges->viewDistance().start, 50, 0.5);
    EXPECT_NEAR(m_ranges->viewDistance().end, 100, 0.5);
    EXPECT_EQ(m_ranges->viewRange(kPlotDistance), RangeVariant(m_ranges->viewDistance()));
    ASSERT_EQ(m_threads.threads.size(), 1u);
    EXPECT_EQ(m_threads.threads.front(), std::this_thread::get_id()) << "delivered on the GUI thread";

    // A newer range replaces the running conversion: only its result arrives.
    m_events.clear();
    m_ranges->setViewRange(TimeRange{3 * kRangeSecond, 4 * kRangeSecond});
    m_ranges->setViewRange(DistanceRange{300, 400});
    ASSERT_TRUE(quor::test::pumpUntil([&] { return !m_ranges->isConverting(); }));
    quor::test::pumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(m_events.names, (std::vector<std::string>{"ViewTime", "ViewDistance", "ViewCorrelated"}));
    EXPECT_NEAR(static_cast<double>(m_ranges->viewTime().start), 6e9, 2e7);
    EXPECT_NEAR(static_cast<double>(m_ranges->viewTime().end), 8e9, 2e7);
    EXPECT_EQ(m_ranges->viewRange(kPlotDistance), RangeVariant(DistanceRange{300, 400}));
}

TEST_F(RangesOnLogs, EachSelectionConvertsThroughItsLayer)
{
    const LogFilePtr a = m_logs->open(true);
    const LogFilePtr b = m_logs->open(true);
    m_logs->model->layers().setMainLayer(a.get(), -1);
    m_logs->model->layers().appendLayer(b.get(), 2); // lap 2 starts at 4.5 s, 225 m

    m_ranges->setSelection(TimeRange{5 * kRangeSecond, 6 * kRangeSecond});
    EXPECT_EQ(m_events.names, std::vector<std::string>{"SelectionTime"});
    ASSERT_TRUE(quor::test::pumpUntil([&] { return m_events.count("LayerSelectionCorrelatedAll") > 0; }));
    quor::test::pumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(m_events.names,
              (std::vector<std::string>{"SelectionTime", "SelectionCorrelated", "LayerSelectionCorrelatedAll"}));
    ASSERT_EQ(m_ranges->selectionCount(), 2u);
    // Selection 0 in the main layer's distance, selection 1 from the start of layer 1's lap.
    EXPECT_NEAR(m_ranges->selectionCorrelated(0)->distance.start, 250, 0.5);
    EXPECT_NEAR(m_ranges->selectionCorrelated(1)->distance.start, 25, 0.5);
    EXPECT_NEAR(m_ranges->selectionCorrelated(1)->distance.end, 75, 0.5);

    // Restarting converts again; equal results raise only the completion of every layer.
    m_events.clear();
    m_ranges->restartSelections();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return m_events.count("LayerSelectionCorrelatedAll") > 0; }));
    quor::test::pumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(m_events.names, std::vector<std::string>{"LayerSelectionCorrelatedAll"});
}

TEST_F(RangesOnLogs, DestroyedWhileConvertingDeliversNothing)
{
    const LogFilePtr log = m_logs->open(true);
    m_logs->model->layers().setMainLayer(log.get(), -1);
    m_ranges->setViewRange(TimeRange{1, 2 * kRangeSecond});
    m_ranges.reset();
    quor::test::pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(m_events.names, std::vector<std::string>{"ViewTime"});
}

} // namespace
