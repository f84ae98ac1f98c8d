#include "logdata/channels/BuiltinChannels.h"
#include "logdata/source/LogDataSource.h"

#include "logdata/tests/support/FakeLogDataSource.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace zel;
using zel::test::FakeLogDataSource;
using zel::test::makeInfo;
using zel::test::RecordingChannel;

using Source = quor::RCPtr<FakeLogDataSource>;

Source makeStateSource(std::vector<LogChannelInfoPtr> descriptions = {})
{
    Source source(new FakeLogDataSource);
    source->descriptions = std::move(descriptions);
    return source;
}

std::vector<quor::String> namesOf(const std::vector<LogChannelPtr>& channels)
{
    std::vector<quor::String> names;
    for (const LogChannelPtr& channel : channels)
        names.push_back(channel->name());
    return names;
}

// A maths factory that makes recording channels and tells layer use by a "layer" in the expression.
class FakeMathFactory : public MathChannelFactory {
public:
    FakeMathFactory() { m_previous = MathChannelFactory::install(this); }
    ~FakeMathFactory() override { MathChannelFactory::install(m_previous); }

    int created = 0;
    bool hasData = true;

    LogChannelPtr createMathChannel(const LogChannelInfoPtr& info, LogDataSource* source) override
    {
        ++created;
        return LogChannelPtr(new RecordingChannel(info, source, hasData));
    }
    bool usesLayers(const LogChannelInfoPtr& info, const MathInfoPtr&) override
    {
        return info->script().Contains(L"layer");
    }
    void generateAdjustmentExpression(LogChannelInfo& info) override { info.setScript(L"adjusted"); }
    bool updateMathChannel(LogChannel&, const LogChannelInfoPtr&) override { return false; }

private:
    MathChannelFactory* m_previous = nullptr;
};

LogChannelInfoPtr mathsInfo(const quor::String& name, const quor::String& script, bool enabled = true)
{
    LogChannelInfoPtr info = LogChannelInfo::create();
    info->setName(name);
    info->setFlag(FlagMaths, true);
    info->setFlag(FlagEnabled, enabled);
    info->setScript(script);
    return info;
}

// ---- building from descriptions ----

TEST(ChannelsState, BuildChannelsChoosesKindsAndSkipsUnreadable)
{
    auto fixed = makeInfo(L"Fixed");
    auto variable = makeInfo(L"Variable", {LogRate::Variable, 1, 1});
    auto burstNoPeriod = makeInfo(L"BurstNoPeriod", {LogRate::Burst, 0, 1});
    auto burst = makeInfo(L"Burst", {LogRate::Burst, 1, 10});
    auto empty = makeInfo(L"Empty", {LogRate::Periodic, 1, 10}, 0);
    auto off = makeInfo(L"Off", {LogRate::Off, 1, 1});
    auto undefined = makeInfo(L"Undefined", {LogRate::Undefined, 1, 1});
    auto zeroed = makeInfo(L"Zeroed", {LogRate::Constant, 1, 1});
    zeroed->setZeroIndex(0);
    auto maths = mathsInfo(L"Maths", L"1");
    auto derived = LogChannelInfo::create(maths);
    derived->setName(L"Derived");

    auto source =
        makeStateSource({fixed, variable, burstNoPeriod, burst, empty, off, undefined, zeroed, maths, derived});
    ASSERT_TRUE(source->open(L"/logs/a", nullptr));
    const auto state = source->channelsState();

    EXPECT_EQ(namesOf(state->internalChannels), (std::vector<quor::String>{L":Time", L":LapTime", L":Lap"}));
    EXPECT_EQ(namesOf(state->recordedChannels),
              (std::vector<quor::String>{L"Fixed", L"Variable", L"Burst", L"Zeroed"}));
    EXPECT_TRUE(dynamic_cast<LogDataChannelFixedRate*>(state->recordedChannels[0].get()));
    EXPECT_FALSE(dynamic_cast<LogDataChannelFixedRate*>(state->recordedChannels[1].get()));
    EXPECT_TRUE(state->storedMathsChannels.empty()); // no maths factory installed: no maths channel
    ASSERT_EQ(state->derivedChannels.size(), 1u);
    EXPECT_TRUE(dynamic_cast<DerivedMathChannel*>(state->derivedChannels[0].get()));
    ASSERT_EQ(state->proxyChannels.size(), 1u);
    EXPECT_TRUE(dynamic_cast<LogChannelProxy*>(state->proxyChannels[0].get()));
    // Fixed order: proxies first, then internal, recorded, derived.
    EXPECT_EQ(state->allChannels.front().get(), state->proxyChannels[0].get());
    EXPECT_EQ(state->allChannels.size(), 1u + 3u + 4u + 1u);
}

TEST(ChannelsState, StoredMathsNeedAFactory)
{
    FakeMathFactory factory;
    auto source = makeStateSource({mathsInfo(L"InFile", L"2")});
    source->storedMaths = {mathsInfo(L"Stored", L"3")};
    ASSERT_TRUE(source->open(L"/logs/a", nullptr));
    EXPECT_EQ(namesOf(source->channelsState()->storedMathsChannels), (std::vector<quor::String>{L"InFile", L"Stored"}));
}

// ---- indexes ----

TEST(ChannelsState, RebuildIndexesNamesAndIdentities)
{
    auto source = makeStateSource();
    LogDataSource::ChannelsStateImpl state;
    auto first = makeInfo(L"Speed");
    auto second = makeInfo(L"Speed");
    auto sameId = makeInfo(L"Other");
    sameId->setIdentifier(first->identifier());
    auto lower = makeInfo(L"alpha");
    auto upper = makeInfo(L"Beta");
    auto shouting = makeInfo(L"SPEED");
    LogChannelPtr a(new RecordingChannel(first, source.get()));
    LogChannelPtr b(new RecordingChannel(second, source.get()));
    LogChannelPtr c(new RecordingChannel(sameId, source.get()));
    LogChannelPtr d(new RecordingChannel(lower, source.get()));
    LogChannelPtr e(new RecordingChannel(upper, source.get()));
    LogChannelPtr f(new RecordingChannel(shouting, source.get()));
    state.recordedChannels = {a, b, d, e, f};
    state.attachedChannels = {c};
    LogDataSource::rebuildIndexes(state);

    EXPECT_EQ(state.byName.at(L"Speed").get(), a.get()); // the first with the name wins
    EXPECT_EQ(state.byName.at(b->aliasName()).get(), b.get());
    EXPECT_TRUE(b->aliasName().StartsWith(L"~{"));
    EXPECT_EQ(b->aliasName().length(), 34u);
    EXPECT_EQ(state.byId.at(first->identifier()).get(), c.get()); // the last with the identity wins
    EXPECT_EQ(state.byName.at(a->aliasName()).get(), c.get());    // a shared alias goes to the later channel

    // Names without regard to case; the hidden aliases sort before letters.
    std::vector<quor::String> visible;
    for (const quor::String& name : state.names)
        if (!isHiddenChannelName(name))
            visible.push_back(name);
    ASSERT_EQ(visible.size(), 5u);
    EXPECT_EQ(visible[0], L"alpha");
    EXPECT_EQ(visible[1], L"Beta");
    EXPECT_EQ(visible[2], L"Other");
    EXPECT_TRUE(visible[3].CmpNoCase(L"speed") == 0 && visible[4].CmpNoCase(L"speed") == 0);
    EXPECT_EQ(state.names.size(), state.byName.size());
}

TEST(ChannelsState, FindChannelNameTriesCandidatesInOrder)
{
    auto source = makeStateSource({makeInfo(L"SPEED"), makeInfo(L"Ground Speed")});
    ASSERT_TRUE(source->open(L"/logs/a", nullptr));
    EXPECT_EQ(source->findChannelName({L"speed", L"Speed"}), L"SPEED");
    EXPECT_EQ(source->findChannelName({L"nothing", L"ground speed", L"speed"}), L"Ground Speed");
    EXPECT_TRUE(source->findChannelName({L"rpm"}).empty());
    EXPECT_FALSE(source->findChannel({L"rpm"}));
    EXPECT_EQ(source->findChannel({L"speed"})->name(), L"SPEED");
    EXPECT_EQ(source->channelByName(L"speed").get(), nullptr); // exact lookup
}

TEST(ChannelsState, TimeBaseIsTheShortestEnabledPeriodicChannel)
{
    struct Case {
        const char* name;
        std::vector<LogChannelInfoPtr> descriptions;
        quor::String expectChannel;
        int64_t expectResolution;
    };
    auto disabledFast = makeInfo(L"DisabledFast", {LogRate::Periodic, 1, 10000});
    disabledFast->setFlag(FlagEnabled, false);
    const Case cases[] = {
        {"no periodic channel", {makeInfo(L"V", {LogRate::Variable, 1, 1})}, L"", 1000000},
        {"one channel", {makeInfo(L"A", {LogRate::Periodic, 1, 50})}, L"A", 20000000},
        {"shortest wins",
         {makeInfo(L"A", {LogRate::Periodic, 1, 50}), makeInfo(L"B", {LogRate::Periodic, 1, 200}),
          makeInfo(L"C", {LogRate::Periodic, 1, 100})},
         L"B",
         5000000},
        {"equal periods keep the first in name order",
         {makeInfo(L"Z", {LogRate::Periodic, 1, 100}), makeInfo(L"Y", {LogRate::Periodic, 1, 100})},
         L"Y",
         10000000},
        {"disabled channels do not count", {makeInfo(L"A", {LogRate::Periodic, 1, 50}), disabledFast}, L"A", 20000000},
        {"burst rates do not count", {makeInfo(L"B", {LogRate::Burst, 1, 1000})}, L"", 1000000},
    };
    for (const Case& c : cases) {
        auto source = makeStateSource(c.descriptions);
        ASSERT_TRUE(source->open(L"/logs/a", nullptr)) << c.name;
        const LogChannelPtr timeBase = source->timeBaseChannel();
        EXPECT_EQ(timeBase ? timeBase->name() : quor::String(), c.expectChannel) << c.name;
        EXPECT_EQ(source->timeResolution(), c.expectResolution) << c.name;
    }
}

// ---- changes and snapshots ----

TEST(ChannelsState, AttachAndDetachPublishNewSnapshots)
{
    auto source = makeStateSource({makeInfo(L"Speed")});
    ASSERT_TRUE(source->open(L"/logs/a", nullptr));
    const auto before = source->channelsState();
    LogChannelPtr extra(new RecordingChannel(makeInfo(L"Extra"), source.get()));

    source->attachChannel(extra);
    const auto attached = source->channelsState();
    EXPECT_NE(attached.get(), before.get());
    EXPECT_EQ(source->channelByName(L"Extra").get(), extra.get());
    EXPECT_FALSE(before->byName.count(L"Extra")); // an old snapshot keeps the old list
    EXPECT_EQ(before->allChannels.size() + 1, attached->allChannels.size());
    EXPECT_EQ(attached->allChannels.back().get(), extra.get());

    source->attachChannel(extra); // already attached: nothing published
    EXPECT_EQ(source->channelsState().get(), attached.get());
    source->attachChannel(nullptr);
    EXPECT_EQ(source->channelsState().get(), attached.get());

    LogChannelPtr stranger(new RecordingChannel(makeInfo(L"Stranger"), source.get()));
    source->detachChannel(stranger);
    EXPECT_TRUE(stranger->isDetached());
    EXPECT_EQ(source->channelsState().get(), attached.get());

    source->detachChannel(extra);
    EXPECT_TRUE(extra->isDetached());
    EXPECT_FALSE(source->channelByName(L"Extra"));
    EXPECT_TRUE(attached->byName.count(L"Extra"));
}

TEST(ChannelsState, SetLayersReachesEveryChannel)
{
    auto source = makeStateSource();
    quor::RCPtr<RecordingChannel> extra(new RecordingChannel(makeInfo(L"Extra"), source.get()));
    source->attachChannel(extra);
    source->setLayers({LayerReference{}, LayerReference{}}, 4);
    EXPECT_EQ(source->channelsState()->layers.size(), 2u);
    EXPECT_EQ(source->channelsState()->layersGeneration, 4);
    EXPECT_EQ(extra->layerRefs, 1);
}

TEST(ChannelsState, MathsGroups)
{
    auto source = makeStateSource({makeInfo(L"Speed")});
    ASSERT_TRUE(source->open(L"/logs/a", nullptr));
    MathLibrary library;
    auto kept = mathsInfo(L"Kept", L"'Speed' * 2");
    auto layered = mathsInfo(L"Layered", L"layer(1)");
    auto disabled = mathsInfo(L"Disabled", L"1", false);
    library.addChannel(kept);
    library.addChannel(layered);
    library.addChannel(disabled);

    // Without a factory nothing can be made and nothing changes.
    const auto before = source->channelsState();
    EXPECT_FALSE(source->updateMathsGroupA(library, nullptr));
    EXPECT_EQ(source->channelsState().get(), before.get());

    FakeMathFactory factory;
    EXPECT_TRUE(source->updateMathsGroupA(library, nullptr));
    const auto first = source->channelsState();
    ASSERT_EQ(namesOf(first->mathsGroupA), std::vector<quor::String>{L"Kept"}); // layers only on the global layer
    const LogChannelPtr keptChannel = first->mathsGroupA[0];
    EXPECT_EQ(static_cast<RecordingChannel&>(*keptChannel).prepared, 1);
    EXPECT_EQ(static_cast<RecordingChannel&>(*keptChannel).layerRefs, 1);
    EXPECT_EQ(source->channelByName(L"Kept").get(), keptChannel.get());

    EXPECT_FALSE(source->updateMathsGroupA(library, nullptr)); // same library: nothing published
    EXPECT_EQ(source->channelsState().get(), first.get());
    EXPECT_EQ(factory.created, 1);

    // A description that stops being enabled leaves its group detached.
    MathLibrary changed;
    auto off = kept->clone();
    off->setFlag(FlagEnabled, false);
    changed.addChannel(off);
    EXPECT_TRUE(source->updateMathsGroupA(changed, nullptr));
    EXPECT_TRUE(source->channelsState()->mathsGroupA.empty());
    EXPECT_TRUE(keptChannel->isDetached());
    EXPECT_FALSE(source->channelByName(L"Kept"));

    // The global layer takes only layer maths, into the group it is given.
    auto global = makeStateSource();
    global->setGlobalLayer(true);
    EXPECT_TRUE(global->updateMathsGroupC(library, nullptr));
    EXPECT_EQ(namesOf(global->channelsState()->mathsGroupC), std::vector<quor::String>{L"Layered"});
    EXPECT_TRUE(global->channelsState()->mathsGroupA.empty());
}

// ---- distance ----

TEST(ChannelsState, RecordedDistanceChannel)
{
    auto distanceInfo = makeInfo(L"DISTANCE");
    auto source = makeStateSource({makeInfo(L"Speed"), distanceInfo});
    ASSERT_TRUE(source->open(L"/logs/a", nullptr));
    DistanceSettings settings;
    settings.distanceNames = {L"Distance"};
    settings.speedNames = {L"Speed"};
    settings.distanceUnit = L"km";

    const LogChannelPtr distance = source->selectDistanceChannel(settings);
    ASSERT_TRUE(distance);
    EXPECT_EQ(distance->name(), L"DISTANCE");
    EXPECT_EQ(source->distanceChannel().get(), distance.get());
    EXPECT_EQ(distance->info()->units(), quor::units::UnitID(L"km", L"distance"));
    EXPECT_TRUE(distance->info()->hasFlag(FlagUnitsConfigured));
    EXPECT_FALSE(source->channelsState()->calculatedDistance);

    // Speed without a maths factory: no calculated channel, no distance.
    settings.useDistanceChannel = false;
    EXPECT_FALSE(source->selectDistanceChannel(settings));
    EXPECT_FALSE(source->distanceChannel());
}

TEST(ChannelsState, CalculatedDistanceExpressions)
{
    FakeMathFactory factory;
    auto unitless = makeInfo(L"Speed");
    auto metric = makeInfo(L"Speed");
    metric->setUnits(quor::units::UnitID(L"m/s", L"speed"));
    auto kmh = makeInfo(L"Speed");
    kmh->setUnits(quor::units::UnitID(L"km/h", L"speed"));
    struct Case {
        LogChannelInfoPtr speed;
        quor::String speedUnit;
        quor::String expect;
    };
    const Case cases[] = {
        {metric, L"", L"integrate('Speed'[m/s])"},
        {unitless, L"", L"integrate('Speed'[m/s])"},
        {unitless, L"km/h", L"integrate('Speed'[km/h][m/s])"},
        {kmh, L"", L"integrate('Speed'[km/h][m/s])"},
    };
    for (const Case& c : cases) {
        auto source = makeStateSource({c.speed->clone()});
        ASSERT_TRUE(source->open(L"/logs/a", nullptr));
        DistanceSettings settings;
        settings.distanceNames = {L"Distance"};
        settings.speedNames = {L"speed"};
        settings.speedUnit = c.speedUnit;
        const LogChannelPtr distance = source->selectDistanceChannel(settings);
        ASSERT_TRUE(distance) << c.expect;
        const LogChannelInfoPtr info = distance->info();
        EXPECT_EQ(info->script(), c.expect);
        EXPECT_EQ(info->name(), L"Calculated Distance");
        EXPECT_TRUE(info->isMaths());
        EXPECT_EQ(info->units(), quor::units::UnitID(L"m", L"distance"));
        EXPECT_EQ(source->channelsState()->calculatedDistance.get(), distance.get());
        EXPECT_EQ(source->channelByName(L"Calculated Distance").get(), distance.get());
    }

    auto lat = makeInfo(L"Lat");
    auto lon = makeInfo(L"Lon");
    lon->setUnits(quor::units::UnitID(L"rad", L"angle"));
    auto valid = makeInfo(L"GPS Valid");
    auto source = makeStateSource({lat, lon, valid});
    ASSERT_TRUE(source->open(L"/logs/a", nullptr));
    DistanceSettings gps;
    gps.useSpeedChannel = false;
    gps.gpsFirstNames = {L"lat"};
    gps.gpsSecondNames = {L"lon"};
    gps.gpsValidNames = {L"gps valid"};
    gps.gpsUnit = L"deg";
    const LogChannelPtr distance = source->selectDistanceChannel(gps);
    ASSERT_TRUE(distance);
    EXPECT_EQ(distance->info()->script(),
              L"integrate_sum(if(prev('GPS Valid'),gps_haversine_delta('Lon'[rad],'Lat'[deg][rad],1000),0))");
}

TEST(ChannelsState, SameCalculatedDistanceIsKept)
{
    FakeMathFactory factory;
    auto source = makeStateSource({makeInfo(L"Speed")});
    ASSERT_TRUE(source->open(L"/logs/a", nullptr));
    quor::RCPtr<RecordingChannel> watcher(new RecordingChannel(makeInfo(L"Watch"), source.get()));
    source->attachChannel(watcher);
    DistanceSettings settings;
    settings.speedNames = {L"Speed"};

    const LogChannelPtr first = source->selectDistanceChannel(settings);
    ASSERT_TRUE(first);
    EXPECT_EQ(static_cast<RecordingChannel&>(*first).prepared, 1);
    const auto published = source->channelsState();
    const LogChannelPtr again = source->selectDistanceChannel(settings);
    EXPECT_EQ(again.get(), first.get());
    EXPECT_EQ(source->channelsState().get(), published.get()); // nothing published
    EXPECT_TRUE(watcher->changedOthers.empty());

    // A different expression replaces the calculated channel, detaches the old one and tells the channels.
    settings.speedUnit = L"km/h";
    const LogChannelPtr replaced = source->selectDistanceChannel(settings);
    ASSERT_TRUE(replaced);
    EXPECT_NE(replaced.get(), first.get());
    EXPECT_TRUE(first->isDetached());
    EXPECT_EQ(watcher->changedOthers, std::vector<const LogChannel*>{first.get()});

    // A channel without data and not stale is no distance channel.
    factory.hasData = false;
    settings.speedUnit = L"mph";
    EXPECT_FALSE(source->selectDistanceChannel(settings));
    EXPECT_FALSE(source->channelsState()->calculatedDistance);
    EXPECT_TRUE(replaced->isDetached());
}

TEST(ChannelsState, HiddenNames)
{
    EXPECT_TRUE(isHiddenChannelName(L"~rpm"));
    EXPECT_FALSE(isHiddenChannelName(L"rpm~"));
    EXPECT_FALSE(isHiddenChannelName(L""));
}

} // namespace
