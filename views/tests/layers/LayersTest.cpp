// Layers and layer sets over loaded logs: lap names, offsets, alignment, the set operations with their
// LayersChanged flags, hidden layers, layer sets and the "layers" element.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/archive/ArchiveXml.h"
#include "core/diag/Exception.h"
#include "views/layers/Layers.h"
#include "views/tests/layers/LayersTestLogs.h"

using namespace zel;
using zel::test::layers::EventRecorder;
using zel::test::layers::LoadedLogs;

namespace {

constexpr int64_t kLayerSecond = 1'000'000'000;

class LayersOnLogs : public testing::Test {
protected:
    void SetUp() override
    {
        if (!quor::test::haveGui())
            GTEST_SKIP() << "log files publish through the GUI thread's event loop";
        m_logs = std::make_unique<LoadedLogs>();
        m_logs->model->addEventHandler(&m_events);
    }
    void TearDown() override { m_logs.reset(); }

    Layers& layers() { return m_logs->model->layers(); }
    // The current set as (log index, lap) pairs, logs numbered by the order of `logs`.
    std::vector<std::pair<int, int>> setContent(const std::vector<LogFile*>& logs)
    {
        std::vector<std::pair<int, int>> content;
        const LayerList& set = layers().currentSet()->layers();
        for (int i = 0; i < set.count(); ++i) {
            const Layer* layer = set.at(i).get();
            const auto found = std::find(logs.begin(), logs.end(), layer->logFile());
            content.emplace_back(found == logs.end() ? -1 : static_cast<int>(found - logs.begin()), layer->lap());
        }
        return content;
    }

    std::unique_ptr<LoadedLogs> m_logs;
    EventRecorder m_events;
};

using Content = std::vector<std::pair<int, int>>;

TEST_F(LayersOnLogs, LapNamesFollowTheLapCount)
{
    const LogFilePtr laps = m_logs->open(true);
    const LogFilePtr single = m_logs->open(false);
    ASSERT_EQ(logLapCount(laps.get()), 5);
    ASSERT_EQ(logLapCount(single.get()), 1);
    struct Case {
        LogFile* log;
        int lap;
        const wchar_t* name;
    };
    const Case cases[] = {
        {laps.get(), -1, L"All"},  {laps.get(), -3, L"???"},   {laps.get(), 0, L"Out"},
        {laps.get(), 4, L"In"},    {laps.get(), 2, L"Lap 2"},  {laps.get(), 1, L"Lap 1"},
        {single.get(), 0, L"Out"}, {single.get(), -1, L"All"}, {nullptr, 3, L"All"},
    };
    for (const Case& c : cases) {
        const Layer layer(c.log, c.lap);
        EXPECT_EQ(layer.lapName(), c.name) << c.lap;
    }
    // Lap ranges: the whole log, a lap, an index past the lap list.
    EXPECT_EQ(Layer(laps.get(), -1).lapRange(), (TimeRange{0, 10 * kLayerSecond}));
    EXPECT_EQ(Layer(laps.get(), 2).lapRange(), (TimeRange{4'500'000'000, 6 * kLayerSecond}));
    EXPECT_EQ(Layer(laps.get(), 9).lapRange(), (TimeRange{0, 0}));
}

TEST_F(LayersOnLogs, OffsetsEqualityAlignmentAndTheDestroyedSignal)
{
    const LogFilePtr log = m_logs->open(true);
    quor::RCPtr<Layer> layer(new Layer(log.get(), 3));

    m_events.clear();
    layer->setOffset({0, 0});
    EXPECT_EQ(m_events.count("OffsetsChanged"), 0u) << "the stored values raise nothing";
    layer->setOffset({0, 2.5});
    quor::test::pumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ(m_events.count("OffsetsChanged"), 1u) << "a distance alone is a change";

    // Equal: same log, lap and offset, whatever the lap range; the offset counts.
    Layer same(log.get(), 3);
    same.setOffset({0, 2.5});
    EXPECT_TRUE(same == *layer);
    same.setOffset({1, 2.5});
    EXPECT_FALSE(same == *layer);

    // Aligned to itself: zeros. Lap 3 starts at 6 s; aligned to a main lap starting at 2 s (lap 1): 4 s.
    layer->alignTo(*layer);
    EXPECT_EQ(layer->mainLapStart(), 0);
    EXPECT_EQ(layer->lapStartToMain(), 0);
    const Layer main(log.get(), 1);
    layer->alignTo(main);
    EXPECT_EQ(layer->mainLapStart(), 2 * kLayerSecond);
    EXPECT_EQ(layer->lapStartToMain(), 4 * kLayerSecond);
    EXPECT_EQ(layer->alignment().start, 6 * kLayerSecond);
    EXPECT_EQ(layer->alignment().distanceOffset, 2.5);

    // A copy notifies the same observers when it goes.
    std::vector<Layer*> ended;
    layer->destroyed().connect([&](Layer* gone) { ended.push_back(gone); });
    Layer* copyAddress = nullptr;
    {
        const Layer copy(*layer);
        copyAddress = const_cast<Layer*>(&copy);
    }
    EXPECT_EQ(ended, std::vector<Layer*>{copyAddress});
    Layer* original = layer.get();
    layer.reset();
    EXPECT_EQ(ended.back(), original);

    // A layer whose log is closed keeps its last lap range and reports no log.
    Layer orphan(log.get(), 2);
    m_logs->model->removeLogFile(log.get());
    EXPECT_EQ(orphan.lapRange(), (TimeRange{4'500'000'000, 6 * kLayerSecond}));
}

TEST_F(LayersOnLogs, SetOperations)
{
    const LogFilePtr a = m_logs->open(true);
    const LogFilePtr b = m_logs->open(true);
    const std::vector<LogFile*> logs{a.get(), b.get()};

    // A new object: one empty set, no main layer.
    EXPECT_EQ(layers().layerSets().count(), 1);
    EXPECT_EQ(layers().currentSet()->name(), L"Layer Set 0");
    EXPECT_FALSE(layers().layerAt(0));
    EXPECT_FALSE(mainLayerLogFile(layers()));

    m_events.clear();
    layers().appendLayer(b.get(), -1);
    EXPECT_EQ(m_events.names, std::vector<std::string>{"LayersChanged"}) << "the first layer is no change of main";
    EXPECT_EQ(mainLayerLogFile(layers()), b.get());

    // The previous main layer leaves the set with every layer of its (log, lap).
    layers().appendLayer(a.get(), 2);
    layers().appendLayer(a.get(), 2);
    EXPECT_EQ(setContent(logs), (Content{{1, -1}, {0, 2}, {0, 2}}));
    layers().removeLayer(a.get(), 2);
    EXPECT_EQ(setContent(logs), (Content{{1, -1}}));
    layers().appendLayer(a.get(), 2);
    layers().appendLayer(a.get(), 2);
    m_events.clear();
    layers().setMainLayer(a.get(), 2);
    EXPECT_EQ(setContent(logs), (Content{{0, 2}}));
    EXPECT_EQ(m_events.names.back(), "LayersChanged(main)");
    m_events.clear();
    layers().setMainLayer(a.get(), 2);
    EXPECT_TRUE(m_events.names.empty()) << "the current main layer again";

    // Toggling twice restores the set; toggling the main layer off and on puts it at the end.
    layers().appendLayer(b.get(), 1);
    layers().toggleLayer(b.get(), 3);
    layers().toggleLayer(b.get(), 3);
    EXPECT_EQ(setContent(logs), (Content{{0, 2}, {1, 1}}));
    m_events.clear();
    layers().toggleLayer(a.get(), 2);
    EXPECT_EQ(m_events.names, std::vector<std::string>{"LayersChanged(main)"});
    layers().toggleLayer(a.get(), 2);
    EXPECT_EQ(setContent(logs), (Content{{1, 1}, {0, 2}}));

    // Past the end appends; moving layer 1 up makes it the main layer.
    layers().setLayerAt(a.get(), 4, 7);
    EXPECT_EQ(setContent(logs), (Content{{1, 1}, {0, 2}, {0, 4}}));
    layers().setLayerAt(b.get(), 0, 1);
    EXPECT_EQ(setContent(logs), (Content{{1, 1}, {1, 0}, {0, 4}}));
    layers().moveLayer(quor::GuardedPtr<Layer>(layers().layerAt(2)), -1);
    layers().moveLayer(quor::GuardedPtr<Layer>(layers().layerAt(1)), -1);
    EXPECT_EQ(setContent(logs), (Content{{0, 4}, {1, 1}, {1, 0}}));
    layers().moveLayer(quor::GuardedPtr<Layer>(layers().layerAt(0)), -1);
    EXPECT_EQ(setContent(logs), (Content{{0, 4}, {1, 1}, {1, 0}})) << "nothing moves past the top";

    // Fastest lap: laps of 2, 2.5, 1.5, 3 and 1 s give lap 2 (the last lap never counts); one lap gives the log.
    layers().setMainLayerFastestLap(a.get());
    EXPECT_EQ(setContent(logs).front(), (std::pair<int, int>{0, 2}));
    const LogFilePtr single = m_logs->open(false);
    layers().setMainLayerFastestLap(single.get());
    EXPECT_EQ(layers().mainLayer()->logFile(), single.get());
    EXPECT_EQ(layers().mainLayer()->lap(), -1);

    // Closing a log removes its layers from every set.
    const int other = layers().addLayerSet(L"Other");
    layers().layerSets().at(other)->layers().append(LayerPtr(new Layer(b.get(), 0)));
    m_logs->model->removeLogFile(b.get());
    EXPECT_EQ(layers().layerSets().at(other)->layers().count(), 0);
    for (const auto& [log, lap] : setContent(logs))
        EXPECT_NE(log, 1);
}

TEST_F(LayersOnLogs, HiddenLayersAndAlignment)
{
    const LogFilePtr a = m_logs->open(true);
    const LogFilePtr b = m_logs->open(true);
    layers().appendLayer(a.get(), 1); // starts at 2 s
    layers().appendLayer(b.get(), 3); // starts at 6 s
    layers().appendLayer(b.get(), 2);
    Layer* first = layers().layerAt(0);
    Layer* second = layers().layerAt(1);
    ASSERT_TRUE(first && second);

    m_events.clear();
    first->setShown(false);
    layers().rebuildLayerList();
    EXPECT_EQ(m_events.names, std::vector<std::string>{"LayersChanged(main)"});
    EXPECT_EQ(layers().layerCount(), 2u);
    EXPECT_EQ(mainLayerLogFile(layers()), b.get());
    EXPECT_EQ(layers().indexOf(first), 0);
    // The others stay aligned to the hidden position-0 layer and keep their set index (and so their colours).
    EXPECT_EQ(second->lapStartToMain(), 4 * kLayerSecond);
    EXPECT_EQ(second->setIndex(), 1);
    EXPECT_EQ(layers().describeLayers().front().lapStartToMain, 4 * kLayerSecond);

    // The model's columns: lap name and file name, then the offset.
    second->setOffset({1'500'000'000, 0});
    EXPECT_EQ(layers().layerList().text(quor::ModelIndex(0, 0), quor::ModelRole::Display), L"Lap 3 - log1.qlo");
    EXPECT_EQ(layers().layerList().text(quor::ModelIndex(0, 1), quor::ModelRole::Display),
              layerOffsetText({1'500'000'000, 0}));
    EXPECT_EQ(layerOffsetText({0, 12.5}), L"12.5 [m]");
    // Times show as many decimals as they need, 3 to 9.
    EXPECT_TRUE(layerOffsetText({1'500'000'000, 0}).EndsWith(L":01.500"));
    EXPECT_TRUE(layerOffsetText({1'000'000'001, 0}).EndsWith(L":01.000000001"));

    LayerList collected;
    layers().collectLayers(b.get(), 3, collected);
    EXPECT_EQ(collected.count(), 1);
}

TEST_F(LayersOnLogs, LayerSetsDeleteAndSelect)
{
    // Deleting the only set leaves a new "Layer Set 0"; deleting the last of three selects the new last one.
    layers().renameSet(layers().currentSet(), L"Only");
    layers().deleteLayerSet(0);
    ASSERT_EQ(layers().layerSets().count(), 1);
    EXPECT_EQ(layers().currentSet()->name(), L"Layer Set 0");
    layers().addLayerSet(L"Second");
    const int third = layers().addLayerSet(L"Third");
    EXPECT_EQ(third, 2);
    layers().setCurrentSet(layers().layerSets().at(2).get());
    layers().deleteLayerSet(2);
    EXPECT_EQ(layers().currentSet()->name(), L"Second");
    EXPECT_EQ(layers().layerSets().text(quor::ModelIndex(0, 0), quor::ModelRole::Display), L"Layer Set 0");
}

// The "layers" element as the project reads it; the logs named by file, relative to the project folder.
TEST_F(LayersOnLogs, ArchiveRoundTripAndReading)
{
    const LogFilePtr a = m_logs->open(true);
    const LogFilePtr b = m_logs->open(true);
    m_logs->model->setProjectFolder(quor::String(m_logs->folder.wstring()));
    layers().appendLayer(a.get(), 2);
    layers().appendLayer(b.get(), -1);
    layers().layerAt(1)->setOffset({1500, -2.25});
    layers().addLayerSet(L"Spare");
    layers().setOpacity(3, 0.5);

    quor::ArchiveXml out(quor::Archive::Saving);
    out.beginElement(L"layers");
    layers().serialize(out);
    out.endElement();
    quor::String text;
    out.toString(text);
    EXPECT_NE(text.find(L"file=\"log0.qlo\""), quor::String::npos) << text;
    EXPECT_NE(text.find(L"t=\"1500ns\""), quor::String::npos) << text;
    EXPECT_NE(text.find(L"index=\"3\" alpha=\"0.5\""), quor::String::npos) << text;

    // Read into fresh layers of the same model: the same sets, layers, offsets and appearance.
    layers().deleteLayerSet(1);
    layers().removeLayer(a.get(), 2);
    layers().setOpacity(3, 1);
    quor::ArchiveXml in(quor::Archive::Loading);
    in.fromString(text);
    ASSERT_TRUE(in.beginElement(L"layers"));
    layers().serialize(in);
    in.endElement();
    ASSERT_EQ(layers().layerSets().count(), 2);
    EXPECT_EQ(layers().currentSet()->name(), L"Layer Set 0");
    ASSERT_EQ(layers().layerCount(), 2u);
    EXPECT_EQ(layers().layerAt(0)->lap(), 2);
    EXPECT_EQ(layers().layerAt(1)->lap(), -1);
    EXPECT_EQ(layers().layerAt(1)->offset(), (LayerOffset{1500, -2.25}));
    EXPECT_EQ(layers().opacity(3), 0.5);
    EXPECT_EQ(layers().colourMode(0), LayerColourMode::Palette);

    // A missing "lap" is the whole log even after one with a lap; no "selected" makes the first set current; a
    // file that names no log drops its layer silently.
    const wchar_t* const reading = LR"(<layers><layer_sets>
        <layer_set name="First"><layer file="log1.qlo" lap="3"><user_offset t="2" d="0"/></layer>
            <layer file="log0.qlo"/><layer file="missing.qlo"/></layer_set>
        <layer_set name="Second"/></layer_sets></layers>)";
    quor::ArchiveXml second(quor::Archive::Loading);
    second.fromString(reading);
    ASSERT_TRUE(second.beginElement(L"layers"));
    layers().serialize(second);
    second.endElement();
    EXPECT_EQ(layers().currentSet()->name(), L"First");
    ASSERT_EQ(layers().layerCount(), 2u);
    EXPECT_EQ(layers().layerAt(0)->lap(), 3);
    EXPECT_EQ(layers().layerAt(0)->offset().time, 2000);
    EXPECT_EQ(layers().layerAt(1)->lap(), -1);
    EXPECT_EQ(layers().opacity(3), 0.5) << "without details_new the appearance stays";
}

TEST_F(LayersOnLogs, DamagedLayersElementLeavesTheSets)
{
    const LogFilePtr a = m_logs->open(true);
    m_logs->model->setProjectFolder(quor::String(m_logs->folder.wstring()));
    layers().appendLayer(a.get(), 1);
    const wchar_t* const damaged[] = {
        LR"(<layers><layer_sets><layer_set name="X"><layer file="log0.qlo"><user_offset t="5parsecs"/></layer></layer_set></layer_sets></layers>)",
        LR"(<layers><layer_sets><layer_set name="X"><layer file="log0.qlo" lap="two"/></layer_set></layer_sets></layers>)",
    };
    for (const wchar_t* text : damaged) {
        quor::ArchiveXml in(quor::Archive::Loading);
        in.fromString(text);
        ASSERT_TRUE(in.beginElement(L"layers"));
        EXPECT_ANY_THROW(layers().serialize(in)) << quor::String(text);
        EXPECT_EQ(layers().currentSet()->name(), L"Layer Set 0") << quor::String(text);
        ASSERT_EQ(layers().layerCount(), 1u);
        EXPECT_EQ(layers().layerAt(0)->lap(), 1);
    }
}

} // namespace
