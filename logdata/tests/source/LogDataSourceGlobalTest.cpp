// The global layer's data source: internal channels and layer-using maths only, no samples, never saved.
#include <gtest/gtest.h>

#include "logdata/channels/BuiltinChannels.h"
#include "logdata/source/LogDataSourceGlobal.h"
#include "logdata/tests/support/FakeLogDataSource.h"

using namespace zel;

namespace {

// Makes recording channels; an expression that names "layer" uses layers.
class LayerMathFactory : public MathChannelFactory {
public:
    LayerMathFactory() { m_previous = MathChannelFactory::install(this); }
    ~LayerMathFactory() override { MathChannelFactory::install(m_previous); }

    LogChannelPtr createMathChannel(const LogChannelInfoPtr& info, LogDataSource* source) override
    {
        return LogChannelPtr(new zel::test::RecordingChannel(info, source, true));
    }
    bool usesLayers(const LogChannelInfoPtr& info, const MathInfoPtr&) override
    {
        return info->script().Contains(L"layer");
    }
    void generateAdjustmentExpression(LogChannelInfo&) override {}
    bool updateMathChannel(LogChannel&, const LogChannelInfoPtr&) override { return false; }

private:
    MathChannelFactory* m_previous = nullptr;
};

LogChannelInfoPtr maths(const quor::String& name, const quor::String& script)
{
    LogChannelInfoPtr info = LogChannelInfo::create();
    info->setName(name);
    info->setFlag(FlagMaths, true);
    info->setFlag(FlagEnabled, true);
    info->setScript(script);
    return info;
}

quor::RCPtr<LogDataSourceGlobal> openedGlobal()
{
    quor::RCPtr<LogDataSourceGlobal> source(new LogDataSourceGlobal(nullptr));
    source->setLimitsQueue(nullptr);
    quor::String error = L"left over";
    EXPECT_TRUE(source->open(L"zel:/global_layer", &error));
    EXPECT_TRUE(error.empty());
    return source;
}

TEST(LogDataSourceGlobal, OpensWithTheInternalChannelsAndNoMarkersOrLaps)
{
    const auto source = openedGlobal();
    const LogDataSource::ChannelsState state = source->channelsState();
    EXPECT_EQ(state->internalChannels.size(), 3u);
    EXPECT_EQ(state->allChannels.size(), 3u);
    EXPECT_TRUE(state->recordedChannels.empty());

    ASSERT_TRUE(source->markerInfo());
    EXPECT_TRUE(source->markerInfo()->markers.empty());
    ASSERT_TRUE(source->lapInfo());
    EXPECT_TRUE(source->lapInfo()->laps.empty());
    EXPECT_EQ(source->lapInfo()->endTime, 0);
    EXPECT_EQ(source->lapTimeRange(-1), (std::pair<int64_t, int64_t>{0, 0}));

    LogFileInfoRecord record;
    record.channelCount = 9;
    record.endTime = 9;
    record.lapMarkerKind = 3;
    record.flag = 0;
    source->fileInfo(record);
    EXPECT_EQ(record.channelCount, 0u);
    EXPECT_EQ(record.mathsCount, 0u);
    EXPECT_EQ(record.endTime, 0);
    EXPECT_EQ(record.lapMarkerKind, 255);
    EXPECT_EQ(record.flag, 1);

    source->assignLapMarkerKind(7);
    LogFileInfoRecord after;
    source->fileInfo(after);
    EXPECT_EQ(after.lapMarkerKind, 255);
    source->close();
}

TEST(LogDataSourceGlobal, HoldsNoDataAndRefusesToSave)
{
    const auto source = openedGlobal();
    quor::String error;
    EXPECT_FALSE(source->save(&error, L"/tmp/anything.stf"));
    EXPECT_EQ(error, L"Cannot save global maths data source");
    EXPECT_FALSE(source->save(nullptr, L"/tmp/anything.stf"));
    EXPECT_FALSE(source->saveAs(L"/tmp/anything.stf", &error));

    SampleRequest request;
    uint64_t next = 5;
    EXPECT_EQ(source->readSamples(0, request, next), 0u);
    EXPECT_EQ(next, 0u);
    uint64_t index = 5;
    EXPECT_FALSE(source->indexAtTime(0, 1000, index));
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(source->timeAtIndex(0, 3), 0);
    const LogChannelPtr time = source->channelsState()->internalChannels.front();
    int64_t duration = 5;
    source->channelDuration(duration, *time);
    EXPECT_EQ(duration, 0);
    EXPECT_FALSE(source->channelExtent(*time, nullptr, nullptr));

    EXPECT_FALSE(source->isStreamed());
    source->setNotes(L"notes");
    source->setMetaNotes(L"<notes/>");
    EXPECT_TRUE(source->notes().empty());
    EXPECT_TRUE(source->metaNotes().empty());
    EXPECT_TRUE(source->sourceName().empty());
    EXPECT_FALSE(source->copyToDocument(nullptr));
    EXPECT_EQ(source->createSetup(), nullptr);
    EXPECT_FALSE(source->exportLog(L"/tmp/x", {}));
    source->close();
}

TEST(LogDataSourceGlobal, TakesOnlyMathsThatUseLayers)
{
    LayerMathFactory factory;
    const auto source = openedGlobal();
    MathLibrary library;
    library.addChannel(maths(L"Plain", L"a + b"));
    library.addChannel(maths(L"Across", L"layer(1, a)"));
    EXPECT_TRUE(source->updateMathsGroupB(library, MathInfoPtr(new MathInfo)));
    const LogDataSource::ChannelsState state = source->channelsState();
    ASSERT_EQ(state->mathsGroupB.size(), 1u);
    EXPECT_EQ(state->mathsGroupB.front()->name(), L"Across");
    EXPECT_TRUE(source->channelByName(L"Across"));
    EXPECT_FALSE(source->channelByName(L"Plain"));
    source->close();
}

} // namespace
