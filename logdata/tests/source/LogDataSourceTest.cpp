#include "logdata/source/LogDataSource.h"

#include "logdata/tests/support/FakeLogDataSource.h"
#include "tools/testmain/TestSupport.h"
#include "units/units/BuiltInUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace {

using namespace zel;
using zel::test::FakeLogDataSource;
using zel::test::makeInfo;
using zel::test::RecordingChannel;

quor::RCPtr<FakeLogDataSource> makeSource()
{
    quor::RCPtr<FakeLogDataSource> source(new FakeLogDataSource);
    source->descriptions = {makeInfo(L"Speed"), makeInfo(L"RPM")};
    return source;
}

// Without an owner a source answers neutrally: no maths information, no path, the built-in units.
TEST(LogDataSource, HostForwardingWithoutAHost)
{
    auto source = makeSource();
    EXPECT_FALSE(source->buildMathInfo());
    EXPECT_FALSE(source->mathInfo());
    EXPECT_TRUE(source->filePath().empty());
    EXPECT_EQ(source->unitSystem().get(), &quor::units::builtInUnits());
    EXPECT_FALSE(source->findEcuDefinition(EcuIdentity{L"ECU", L"1"}));
}

// ---- open and close ----

TEST(LogDataSource, SecondOpenFailsAndKeepsChannels)
{
    auto source = makeSource();
    quor::String error;
    ASSERT_TRUE(source->open(L"/logs/a", &error));
    EXPECT_TRUE(source->isOpen());
    EXPECT_EQ(source->fileName(), L"/logs/a");
    const auto opened = source->channelsState();
    ASSERT_TRUE(source->channelByName(L"Speed"));

    EXPECT_FALSE(source->open(L"/logs/b", &error));
    EXPECT_EQ(error, L"File is already open.");
    EXPECT_EQ(source->openCalls, 1);
    EXPECT_EQ(source->channelsState().get(), opened.get());
    EXPECT_EQ(source->fileName(), L"/logs/a");
    EXPECT_FALSE(source->open(L"/logs/b", nullptr)); // no error text asked for
}

TEST(LogDataSource, FailedOrThrowingOpenLeavesTheSourceClosed)
{
    auto source = makeSource();
    const auto before = source->channelsState();
    source->openResult = false;
    source->openError = L"Failed to open file";
    quor::String error;
    EXPECT_FALSE(source->open(L"/logs/a", &error));
    EXPECT_EQ(error, L"Failed to open file");
    EXPECT_FALSE(source->isOpen());
    EXPECT_EQ(source->channelsState().get(), before.get());
    EXPECT_TRUE(source->fileName().empty());

    source->openResult = true;
    source->openThrows = true;
    EXPECT_THROW(source->open(L"/logs/a", &error), std::runtime_error);
    EXPECT_FALSE(source->isOpen()); // also shows the lock was released

    source->openThrows = false;
    EXPECT_TRUE(source->open(L"/logs/a", &error));
}

TEST(LogDataSource, CloseDetachesEveryChannelAndDeactivates)
{
    auto source = makeSource();
    ASSERT_TRUE(source->open(L"/logs/a", nullptr));
    quor::RCPtr<RecordingChannel> extra(new RecordingChannel(makeInfo(L"Extra"), source.get()));
    source->attachChannel(extra);
    source->setLayers({LayerReference{}}, 3);
    const auto open = source->channelsState();

    source->close();
    EXPECT_FALSE(source->isOpen());
    EXPECT_EQ(source->closeCalls, 1);
    EXPECT_FALSE(source->isActive());
    EXPECT_EQ(source->activeChanges, std::vector<bool>{false});
    const auto closed = source->channelsState();
    EXPECT_TRUE(closed->layers.empty());
    for (const LogChannelPtr& channel : closed->allChannels)
        EXPECT_TRUE(channel->isDetached()) << channel->name();
    EXPECT_EQ(extra->resets, 1);
    EXPECT_EQ(open->layers.size(), 1u); // the old snapshot is untouched
}

TEST(LogDataSource, PublishingFromOpenImplUsesTheHeldWriteLock)
{
    auto source = makeSource();
    source->duringOpen = [](FakeLogDataSource& self) {
        LogDataMarkerInfoPtr markers(new LogDataMarkerInfo);
        markers->markers.push_back(Marker(1, 5));
        self.installMarkerInfo(markers);
        LogDataLapInfoPtr laps(new LogDataLapInfo);
        laps->laps.resize(1);
        self.installLapInfo(laps);
    };
    ASSERT_TRUE(source->open(L"/logs/a", nullptr));
    ASSERT_TRUE(source->markerInfo());
    EXPECT_EQ(source->markerInfo()->markers.size(), 1u);
    ASSERT_TRUE(source->lapInfo());
    EXPECT_EQ(source->lapInfo()->generation, 0u);
}

// ---- activity ----

TEST(LogDataSource, AbortKeepsTheSourceInactiveForGood)
{
    auto source = makeSource();
    ASSERT_TRUE(source->open(L"/logs/a", nullptr));
    source->setActive(false);
    ASSERT_EQ(source->activeChanges, std::vector<bool>{false});

    source->abort();
    EXPECT_TRUE(source->isAborted());
    for (const LogChannelPtr& channel : source->channelsState()->allChannels)
        EXPECT_TRUE(channel->isDetached()) << channel->name();

    source->setActive(true);
    EXPECT_FALSE(source->isActive());
    EXPECT_EQ(source->activeChanges, std::vector<bool>{false}); // nothing changed, nothing called
    EXPECT_FALSE(source->limitsAllowed());
}

TEST(LogDataSource, EffectiveActivity)
{
    struct Case {
        const char* name;
        bool onDemand;
        bool requested;
        bool expectActive;
        std::vector<bool> expectCalls;
    };
    const Case cases[] = {
        {"always active ignores false", false, false, true, {}},
        {"on demand, same value", true, true, true, {}},
        {"on demand, false", true, false, false, {false}},
    };
    for (const Case& c : cases) {
        auto source = makeSource();
        source->setActivateOnDemand(c.onDemand);
        source->setActive(c.requested);
        EXPECT_EQ(source->isActive(), c.expectActive) << c.name;
        EXPECT_EQ(source->activeChanges, c.expectCalls) << c.name;
    }

    auto source = makeSource();
    source->setActive(false);
    source->setActive(true);
    EXPECT_EQ(source->activeChanges, (std::vector<bool>{false, true}));
    source->setKeepDataLoaded(false);
    EXPECT_EQ(source->keepChanges, std::vector<bool>{false});
}

TEST(LogDataSource, ActivationPreparesChannelsOnlyWhileActive)
{
    auto source = makeSource();
    ASSERT_TRUE(source->open(L"/logs/a", nullptr));
    quor::RCPtr<RecordingChannel> channel(new RecordingChannel(makeInfo(L"Extra"), source.get()));
    source->attachChannel(channel);
    source->setActive(false);
    source->prepareChannels();
    EXPECT_EQ(channel->prepared, 0);
    source->setActive(true);
    EXPECT_EQ(channel->prepared, 1);
    source->setActivateOnDemand(false);
    source->setActive(false); // always active: no change, nothing prepared again
    EXPECT_EQ(channel->prepared, 1);
    source->prepareChannels();
    EXPECT_EQ(channel->prepared, 2);
}

TEST(LogDataSource, PreparingBuildsTheDistanceValueIndex)
{
    struct Case {
        int64_t samples;
        double sought;
        uint64_t expectIndex; // the entry at or before the sought value
    };
    // 63 samples: no index (lookups answer 0); 1000: 15 entries every 66 samples; 100000: 1024 entries every 97.
    const Case cases[] = {{63, 50, 0}, {64, 50, 0}, {1000, 140, 132}, {1000, 132, 132}, {100000, 50000, 49955}};
    for (const Case& c : cases) {
        auto source = makeSource();
        source->descriptions = {makeInfo(L"Distance", {LogRate::Periodic, 1, 1000}, c.samples)};
        source->generateSamples = true;
        ASSERT_TRUE(source->open(L"/logs/a", nullptr));
        DistanceSettings settings;
        settings.distanceNames = {L"distance"};
        const LogChannelPtr distance = source->selectDistanceChannel(settings);
        ASSERT_TRUE(distance);
        source->prepareChannels();
        EXPECT_EQ(distance->indexForValue(quorcom::Var::fromDouble(c.sought)), c.expectIndex)
            << c.samples << " " << c.sought;
    }
}

TEST(LogDataSource, LimitsQueueingRule)
{
    struct Case {
        bool open;
        bool onDemand;
        bool active;
        bool allowed;
    };
    const Case cases[] = {
        {false, true, true, false}, {true, true, true, true},    {true, true, false, false},
        {true, false, true, true},  {false, false, true, false},
    };
    for (const Case& c : cases) {
        auto source = makeSource();
        if (c.open) {
            ASSERT_TRUE(source->open(L"/logs/a", nullptr));
        }
        source->setActive(c.active);
        source->setActivateOnDemand(c.onDemand);
        quor::RwMutex::ReadGuard guard(source->lock());
        EXPECT_EQ(source->limitsAllowed(), c.allowed)
            << "open " << c.open << " onDemand " << c.onDemand << " active " << c.active;
    }
}

// ---- notes dates and save ----

TEST(LogDataSource, LogDateFromNotesThenFile)
{
    auto source = makeSource();
    EXPECT_TRUE(source->logDate().isNull());
    EXPECT_TRUE(source->loggedDate().isNull());

    const auto folder = quor::test::makeTempFolder("logdate");
    const auto path = folder / "run.qlo";
    std::ofstream(path) << "x";
    ASSERT_TRUE(source->open(quor::String(path.string()), nullptr));
    const quor::DateTime fileDate = source->logDate();
    EXPECT_FALSE(fileDate.isNull());
    EXPECT_LE(fileDate.day, quor::nowLocal().day);
    EXPECT_GE(fileDate.day, quor::nowLocal().day - 1);

    source->meta = L"<notes><main><dates><logged name=\"Logged\" value=\"\"/>"
                   L"<created name=\"Downloaded\" value=\"5 Jan 2024, 09:05\"/></dates></main></notes>";
    EXPECT_TRUE(source->loggedDate().isNull());
    EXPECT_EQ(source->logDate(), quor::fromFields(2024, 1, 5, 9, 5));

    source->meta = L"<notes><main><dates><logged value=\"17 Mar 2023, 14:30\"/>"
                   L"<created value=\"5 Jan 2024, 09:05\"/></dates></main></notes>";
    EXPECT_EQ(source->loggedDate(), quor::fromFields(2023, 3, 17, 14, 30));
    EXPECT_EQ(source->logDate(), quor::fromFields(2023, 3, 17, 14, 30));

    source->meta = L"<notes><main";
    EXPECT_TRUE(source->loggedDate().isNull());
    EXPECT_EQ(source->logDate(), fileDate); // unreadable notes fall back to the file
}

TEST(LogDataSource, SaveAsIsSaveWithTheArgumentsSwapped)
{
    auto source = makeSource();
    quor::String error;
    EXPECT_FALSE(source->saveAs(L"/logs/copy", &error));
    EXPECT_EQ(source->savedName, L"/logs/copy");
    EXPECT_EQ(source->savedError, &error);
}

// ---- markers ----

std::vector<uint32_t> ids(const LogDataMarkerInfoPtr& info)
{
    std::vector<uint32_t> out;
    if (info)
        for (const Marker& marker : info->markers)
            out.push_back(marker.id);
    return out;
}

TEST(LogDataSource, MarkerRecord)
{
    const Marker made(7, 1234);
    EXPECT_EQ(made.id, 7u);
    EXPECT_EQ(made.time, 1234);
    EXPECT_EQ(made.kind, 0);
    EXPECT_EQ(made.enabled, 1);
    EXPECT_EQ(made.visible, 1);
    EXPECT_EQ(made.excluded, 0);
    EXPECT_TRUE(made.name.empty());
    EXPECT_FALSE(made.uuid.isNull());
    EXPECT_NE(made.uuid, Marker(7, 1234).uuid);
    EXPECT_EQ(Marker().id, 0xFFFFFFFFu);

    // Order: time, id, flags, numbers, texts; the identifier plays no part.
    Marker a(1, 10), b(1, 10);
    EXPECT_TRUE(a == b);
    b.kind = 1;
    EXPECT_TRUE(a < b);
    Marker c(0, 11);
    EXPECT_TRUE(b < c);
    Marker d(1, 10);
    d.comment = L"x";
    EXPECT_TRUE(a < d);
    EXPECT_FALSE(d < a);
}

TEST(LogDataSource, MarkerEditsKeepOrderAndPublishCopies)
{
    auto source = makeSource();
    source->addMarker(Marker(2, 200));
    source->addMarker(Marker(1, 100));
    const auto first = source->markerInfo();
    EXPECT_EQ(ids(first), (std::vector<uint32_t>{1, 2}));

    // Equal in order to an existing marker: it goes after it (its comment sorts equal, its uuid differs).
    Marker twin(1, 100);
    twin.uuid = quor::Uuid();
    source->addMarker(twin);
    const auto afterTwin = source->markerInfo();
    ASSERT_EQ(afterTwin->markers.size(), 3u);
    EXPECT_FALSE(afterTwin->markers[0].uuid.isNull());
    EXPECT_TRUE(afterTwin->markers[1].uuid.isNull());
    EXPECT_EQ(ids(first), (std::vector<uint32_t>{1, 2})); // the old snapshot is unchanged

    // addMarkers merges and drops duplicates, keeping the existing marker.
    source->setMarkers({Marker(5, 500), Marker(3, 300)});
    source->addMarkers({Marker(4, 400), Marker(3, 300), Marker(6, 50)});
    EXPECT_EQ(ids(source->markerInfo()), (std::vector<uint32_t>{6, 3, 4, 5}));

    // changeMarker re-sorts; removeMarker of an absent marker publishes nothing.
    EXPECT_TRUE(source->changeMarker(Marker(6, 50), Marker(6, 600)));
    EXPECT_EQ(ids(source->markerInfo()), (std::vector<uint32_t>{3, 4, 5, 6}));
    EXPECT_FALSE(source->changeMarker(Marker(9, 9), Marker(9, 10)));
    const auto beforeRemove = source->markerInfo();
    EXPECT_FALSE(source->removeMarker(Marker(9, 9)));
    EXPECT_EQ(source->markerInfo().get(), beforeRemove.get());
    EXPECT_TRUE(source->removeMarker(Marker(4, 400)));
    EXPECT_EQ(ids(source->markerInfo()), (std::vector<uint32_t>{3, 5, 6}));

    // Back to the file's markers.
    EXPECT_FALSE(source->markersUnchanged());
    source->saved() = {Marker(8, 80)};
    source->restoreMarkers();
    EXPECT_EQ(ids(source->markerInfo()), std::vector<uint32_t>{8});
    EXPECT_TRUE(source->markersUnchanged());
}

// ---- laps ----

LogDataLapInfoPtr lapTable(std::vector<std::pair<int64_t, int64_t>> ranges, int64_t endTime)
{
    LogDataLapInfoPtr info(new LogDataLapInfo);
    for (const auto& [start, end] : ranges) {
        LapRecord lap;
        lap.start = start;
        lap.end = end;
        lap.lapTime = end - start;
        info->laps.push_back(lap);
    }
    info->endTime = endTime;
    return info;
}

TEST(LogDataSource, LapTablesPublishOnlyChanges)
{
    auto source = makeSource();
    ASSERT_TRUE(source->open(L"/logs/a", nullptr));
    quor::RCPtr<RecordingChannel> watcher(new RecordingChannel(makeInfo(L"Watch"), source.get()));
    source->attachChannel(watcher);

    EXPECT_TRUE(source->installLapInfo(lapTable({{0, 10}, {10, 30}}, 30)));
    EXPECT_EQ(source->lapInfo()->generation, 0u);
    EXPECT_EQ(watcher->lapsChanged, 1);

    EXPECT_FALSE(source->installLapInfo(lapTable({{0, 10}, {10, 30}}, 30)));
    EXPECT_EQ(watcher->lapsChanged, 1);

    EXPECT_TRUE(source->installLapInfo(lapTable({{0, 12}, {12, 30}}, 30)));
    EXPECT_EQ(source->lapInfo()->generation, 1u);
    EXPECT_EQ(watcher->lapsChanged, 2);

    // A NaN never compares equal, so such a table is always new.
    auto withNan = lapTable({{0, 12}, {12, 30}}, 30);
    withNan->laps[0].value = std::numeric_limits<double>::quiet_NaN();
    auto sameNan = lapTable({{0, 12}, {12, 30}}, 30);
    sameNan->laps[0].value = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(withNan->sameLaps(*sameNan));
    auto pairs = lapTable({{0, 1}}, 1), otherPairs = lapTable({{0, 1}}, 1);
    pairs->laps[0].pairs = {{1.5, 2}};
    otherPairs->laps[0].pairs = {{1.5, 3}};
    EXPECT_FALSE(pairs->sameLaps(*otherPairs));
    otherPairs->laps[0].pairs = {{1.5, 2}};
    EXPECT_TRUE(pairs->sameLaps(*otherPairs));
}

TEST(LogDataSource, LapTimeRangeAndLapAt)
{
    auto source = makeSource();
    EXPECT_EQ(source->lapTimeRange(-1), (std::pair<int64_t, int64_t>{0, 0})); // no lap table
    source->installLapInfo(lapTable({{0, 10}, {25, 10}}, 40));
    struct Case {
        int64_t index;
        int64_t first;
        int64_t last;
    };
    const Case cases[] = {{-1, 0, 40}, {-2, 0, 0}, {0, 0, 10}, {1, 10, 25}, {2, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(source->lapTimeRange(c.index), (std::pair<int64_t, int64_t>{c.first, c.last})) << c.index;

    const auto laps = lapTable({{5, 10}, {10, 20}}, 20);
    EXPECT_EQ(laps->lapAt(0), 0);
    EXPECT_EQ(laps->lapAt(10), 1);
    EXPECT_EQ(laps->lapAt(9), 0);
    EXPECT_EQ(LogDataLapInfo().lapAt(3), -1);
}

TEST(LogDataSource, ClearLapOffsets)
{
    auto source = makeSource();
    EXPECT_FALSE(source->clearLapOffsets());
    auto laps = lapTable({{0, 10}, {10, 20}}, 20);
    source->installLapInfo(laps);
    EXPECT_FALSE(source->clearLapOffsets());

    auto offset = lapTable({{0, 10}, {10, 20}}, 20);
    offset->laps[1].number = 5;
    source->installLapInfo(offset);
    const auto before = source->lapInfo();
    EXPECT_TRUE(source->clearLapOffsets());
    const auto after = source->lapInfo();
    EXPECT_EQ(after->generation, before->generation + 1);
    EXPECT_EQ(after->laps[1].number, 0);
    EXPECT_EQ(after->laps.size(), 2u);
    EXPECT_EQ(before->laps[1].number, 5);
}

} // namespace
