#include "logdata/channels/LogChannel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>
#include <thread>

#include "core/diag/Exception.h"
#include "core/io/PathText.h"
#include "logdata/channels/BuiltinChannels.h"
#include "logdata/channels/LimitsCacheFile.h"
#include "logdata/channels/LimitsQueue.h"
#include "logdata/tests/support/ChannelTestSource.h"
#include "tools/testmain/TestSupport.h"

using namespace zel;
using zel::test::CountingHost;
using zel::test::SeriesSource;

namespace {

class LogChannelTest : public ::testing::Test {
protected:
    // A recorded channel over the values (one per millisecond), registered in the source.
    quor::RCPtr<LogDataChannel> recorded(const std::vector<double>& values, LogChannelInfoPtr info = nullptr)
    {
        std::vector<int64_t> times;
        for (size_t i = 0; i < values.size(); ++i)
            times.push_back(int64_t(i) * 1000000);
        const uint64_t index = source->addDoubles(times, values);
        if (!info) {
            info = LogChannelInfo::create();
            info->setName(L"ch" + quor::numberToString(int(index), 10));
            info->setRawType(quorcom::Var::Double);
            info->setRate(LogRate{LogRate::Variable, 1, 1});
        }
        info->setSampleCount(int64_t(values.size()));
        quor::RCPtr<LogDataChannel> channel(new LogDataChannel(source.get(), info, index));
        channels.push_back(channel);
        source->setChannels(channels);
        return channel;
    }

    static quor::RCPtr<LogSensorInfo> linearSensor(double gain, double offset)
    {
        quor::RCPtr<LogSensorInfo> sensor(new LogSensorInfo());
        sensor->setLinear(gain, offset);
        return sensor;
    }

    CountingHost host;
    quor::RCPtr<SeriesSource> source{new SeriesSource(&host)};
    std::vector<LogChannelPtr> channels;
};

TEST_F(LogChannelTest, ChannelLockWhileHoldingTheSourceWriteLockThrowsInsteadOfDeadlocking)
{
    const auto channel = recorded({1, 2, 3});
    const uint32_t version = channel->descriptionVersion();

    source->lock().lockWrite();
    try {
        channel->setUnits(quor::units::UnitID(L"m"));
        ADD_FAILURE() << "no exception";
    } catch (const quor::Exception& e) {
        EXPECT_EQ(e.message(), quor::String(L"Lock ordering violation"));
    }
    EXPECT_THROW(channel->indexForValue(quorcom::Var::fromDouble(1)), quor::Exception);
    std::unique_ptr<PeakData> none;
    EXPECT_THROW(channel->swapPeakData(none), quor::Exception);
    source->lock().unlockWrite();

    EXPECT_EQ(channel->descriptionVersion(), version); // nothing changed
    // The right order (channel first, then the source) is allowed, re-entrantly.
    {
        LogChannel::ChannelLock outer(*channel);
        LogChannel::ChannelLock inner(*channel);
        quor::RwMutex::WriteGuard guard(source->lock());
    }
    EXPECT_TRUE(channel->setUnits(quor::units::UnitID(L"m")));
}

TEST_F(LogChannelTest, DescriptionSettersPublishACopyOnceAndNotify)
{
    using quor::units::UnitID;
    struct Row {
        const char* name;
        std::function<void(LogChannelInfo&)> prepare;
        std::function<bool(LogChannel&)> change;
        std::function<bool(const LogChannelInfo&)> applied;
        std::atomic<int> CountingHost::*notification;
    };
    const Row rows[] = {
        {"setUnits", nullptr, [](LogChannel& c) { return c.setUnits(UnitID(L"speed:km/h")); },
         [](const LogChannelInfo& i) { return i.units() == UnitID(L"speed:km/h"); }, &CountingHost::unitsChanges},
        {"setDisplayUnits", nullptr, [](LogChannel& c) { return c.setDisplayUnits(UnitID(L"speed:mph")); },
         [](const LogChannelInfo& i) { return i.displayUnits() == UnitID(L"speed:mph"); }, &CountingHost::unitsChanges},
        {"setDisplayUnitsIfNone", nullptr, [](LogChannel& c) { return c.setDisplayUnitsIfNone(UnitID(L"bar")); },
         [](const LogChannelInfo& i) { return i.displayUnits() == UnitID(L"bar"); }, &CountingHost::unitsChanges},
        {"setUserUnits", nullptr,
         [](LogChannel& c) {
             return c.setUserUnits(UnitID(L"psi"), UserScale{14.5, 0});
         },
         [](const LogChannelInfo& i) { return i.userUnits() == UnitID(L"psi") && i.userScale().gain == 14.5; },
         &CountingHost::unitsChanges},
        {"setInterpolation", nullptr, [](LogChannel& c) { return c.setInterpolation(2); },
         [](const LogChannelInfo& i) { return i.interpolation() == 2; }, &CountingHost::channelChanges},
        {"resetInterpolation",
         [](LogChannelInfo& i) {
             i.setDeclaredInterpolation(1);
             i.setInterpolation(3);
         },
         [](LogChannel& c) { return c.resetInterpolation(); },
         [](const LogChannelInfo& i) { return i.interpolation() == 1; }, &CountingHost::channelChanges},
        {"setZeroFlags", nullptr, [](LogChannel& c) { return c.setZeroFlags(false, true); },
         [](const LogChannelInfo& i) { return !i.hasFlag(FlagZeroOffsetA) && i.hasFlag(FlagZeroOffsetB); },
         &CountingHost::channelChanges},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogChannelInfoPtr info = LogChannelInfo::create();
        info->setName(L"x");
        if (row.prepare)
            row.prepare(*info);
        const auto channel = recorded({1, 2}, info);
        const LogChannelInfoPtr before = channel->info();
        const uint32_t version = channel->descriptionVersion();
        const int notified = host.*row.notification;

        EXPECT_TRUE(row.change(*channel));
        EXPECT_EQ(channel->descriptionVersion(), version + 1);
        EXPECT_NE(channel->info(), before);
        EXPECT_TRUE(row.applied(*channel->info()));
        EXPECT_FALSE(row.applied(*before)); // readers of the old description see it unchanged
        EXPECT_EQ(host.*row.notification, notified + 1);

        EXPECT_FALSE(row.change(*channel));
        EXPECT_EQ(channel->descriptionVersion(), version + 1);
        EXPECT_EQ(host.*row.notification, notified + 1);
    }
}

TEST_F(LogChannelTest, UnitsAndFlagSettersThatDoNotPublishOrNotify)
{
    const auto channel = recorded({1});
    EXPECT_TRUE(channel->setUnits(quor::units::UnitID(L"m")));
    // Base units are set: no display units are added.
    EXPECT_FALSE(channel->setDisplayUnitsIfNone(quor::units::UnitID(L"ft")));

    const uint32_t version = channel->descriptionVersion();
    const int units = host.unitsChanges, changes = host.channelChanges;
    channel->markUnitsConfigured();
    EXPECT_TRUE(channel->info()->hasFlag(FlagUnitsConfigured));
    EXPECT_EQ(channel->descriptionVersion(), version);
    EXPECT_EQ(host.unitsChanges, units);
    EXPECT_EQ(host.channelChanges, changes);

    channel->requestLimitsSoon();
    EXPECT_TRUE(channel->info()->hasFlag(FlagLimitsPriority));
    EXPECT_EQ(channel->descriptionVersion(), version + 1);
    channel->requestLimitsSoon();
    EXPECT_EQ(channel->descriptionVersion(), version + 1);
}

TEST_F(LogChannelTest, RederiveAndSourceTextFollowTheBase)
{
    LogChannelInfoPtr baseInfo = LogChannelInfo::create();
    baseInfo->setName(L"base");
    baseInfo->setSourceText(L"from the logger");
    const auto base = recorded({1, 2}, baseInfo);
    const auto derived = recorded({1, 2}, LogChannelInfo::create(baseInfo));

    quor::String text, resolved;
    LogChannel::Status status;
    derived->sourceText(text, resolved, status);
    EXPECT_EQ(text, quor::String(L"from the logger")); // the root's text when the own one is empty
    EXPECT_EQ(resolved, text);
    EXPECT_FALSE(status.success);

    const LogChannelInfoPtr before = derived->info();
    derived->rederiveFrom(*base);
    EXPECT_EQ(derived->info()->baseChannel(), base.get());
    EXPECT_EQ(before->baseChannel(), nullptr);
    // Bound to the live channel, the base follows the channel's published descriptions.
    base->setInterpolation(4);
    EXPECT_EQ(derived->info()->base(), base->info());
}

TEST_F(LogChannelTest, SetLimitsPublishesOnlyChanges)
{
    const auto channel = recorded({1});
    const double range[2] = {-2.5, 7.5};
    const uint32_t version = channel->descriptionVersion();

    EXPECT_TRUE(channel->setLimits(range, 1.5, 0.25, 3, true));
    LogChannelInfoPtr info = channel->info();
    EXPECT_EQ(info->displayRange(), (ChannelRange{-2.5, 7.5}));
    EXPECT_EQ(info->dataRange(), (ChannelRange{-2.5, 7.5}));
    EXPECT_EQ(info->mean(), 1.5);
    EXPECT_EQ(info->standardDeviation(), 0.25);
    EXPECT_EQ(info->decimals(), 3);
    EXPECT_EQ(host.limitsChanges, 1);
    EXPECT_EQ(channel->descriptionVersion(), version + 1);

    EXPECT_FALSE(channel->setLimits(range, 1.5, 0.25, 3, true));
    EXPECT_FALSE(channel->setLimits(range, 1.5, 0.25, 3, false)); // the data range is not compared
    EXPECT_EQ(host.limitsChanges, 1);
    EXPECT_EQ(channel->descriptionVersion(), version + 1);

    // An intermediate result clears the data range.
    const double wider[2] = {-3, 8};
    EXPECT_TRUE(channel->setLimits(wider, 1.5, 0.25, 3, false));
    EXPECT_EQ(channel->info()->displayRange(), (ChannelRange{-3, 8}));
    EXPECT_EQ(channel->info()->dataRange(), (ChannelRange{}));
    EXPECT_TRUE(channel->setLimits(wider, 1.5, 0.25, 3, true)); // now the data range differs

    // NaN statistics do not republish the same limits.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(channel->setLimits(wider, nan, nan, -1, true));
    EXPECT_FALSE(channel->setLimits(wider, nan, nan, -1, true));
}

TEST_F(LogChannelTest, CalculateLimitsNowComputesStatisticsOverBlocks)
{
    std::vector<double> values;
    for (int i = 0; i < 10000; ++i)
        values.push_back((i % 101) * 0.25 - 3.0);
    values[5000] = std::numeric_limits<double>::quiet_NaN();
    LogChannelInfoPtr info = LogChannelInfo::create();
    info->setName(L"pressure");
    info->setRawType(quorcom::Var::Double);
    info->setSensorInfo(linearSensor(-2.0, 1.0)); // a negative gain swaps the ends
    const auto channel = recorded(values, info);

    double sum = 0;
    int n = 0;
    for (double v : values)
        if (!std::isnan(v)) {
            sum += v;
            ++n;
        }
    const double mean = sum / n;
    double squares = 0;
    for (double v : values)
        if (!std::isnan(v))
            squares += (v - mean) * (v - mean);

    channel->calculateLimitsNow();
    const LogChannelInfoPtr result = channel->info();
    EXPECT_EQ(result->dataRange(), (ChannelRange{22.0 * -2 + 1, -3.0 * -2 + 1}));
    EXPECT_EQ(result->displayRange(), result->dataRange());
    EXPECT_NEAR(result->mean(), mean, 1e-9); // raw units
    EXPECT_NEAR(result->standardDeviation(), std::sqrt(squares / n), 1e-9);
    EXPECT_EQ(result->decimals(), 2);
    EXPECT_GE(source->blockReads, 3); // 4096-sample blocks

    // Computed limits (data minimum below maximum) are not computed again.
    const int reads = source->blockReads;
    channel->calculateLimitsNow();
    EXPECT_EQ(source->blockReads, reads);
}

TEST_F(LogChannelTest, CalculateLimitsNowNeedsAutomaticRange)
{
    LogChannelInfoPtr info = LogChannelInfo::create();
    info->setName(L"fixed");
    info->setRawType(quorcom::Var::Double);
    info->setFlag(FlagAutoRange, false);
    const auto channel = recorded({1, 2, 3}, info);
    const uint32_t version = channel->descriptionVersion();
    channel->calculateLimitsNow();
    EXPECT_EQ(channel->descriptionVersion(), version);
    EXPECT_EQ(source->blockReads, 0);
}

TEST_F(LogChannelTest, LimitsReaderReadsBlocksAsScaledDoubles)
{
    LogChannelInfoPtr info = LogChannelInfo::create();
    info->setName(L"r");
    info->setRawType(quorcom::Var::Double);
    info->setSensorInfo(linearSensor(3.0, -1.0));
    const auto channel = recorded({1, 2, 3, 4, 5}, info);

    std::unique_ptr<LimitsBlockReader> reader = channel->openLimitsReader(2);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->sampleCount(), 5u);
    EXPECT_EQ(reader->gain(), 3.0);
    EXPECT_EQ(reader->offset(), -1.0);
    std::vector<double> block;
    std::vector<double> all;
    while (size_t n = reader->nextBlock(block)) {
        EXPECT_LE(n, 2u);
        all.insert(all.end(), block.begin(), block.end());
    }
    EXPECT_EQ(all, (std::vector<double>{1, 2, 3, 4, 5})); // raw values; the job applies the scaling
    EXPECT_TRUE(channel->prepareForLimits());

    std::unique_ptr<LimitsBlockReader> second = channel->openLimitsReader(2);
    channel->setDetached(true);
    EXPECT_EQ(second->nextBlock(block), 0u); // the channel went away
    EXPECT_FALSE(channel->openLimitsReader(2));
}

TEST_F(LogChannelTest, ValueIndexLookupGivesAStartBeforeTheValue)
{
    const auto channel = recorded({1});
    EXPECT_EQ(channel->indexForValue(quorcom::Var::fromDouble(5)), 0u); // no index

    std::vector<LogChannel::ValueIndexEntry> index;
    for (int i = 0; i < 4; ++i)
        index.push_back({quorcom::Var::fromDouble(10.0 * (i + 1)), uint64_t(100 * i)});
    channel->setValueIndex(index);
    const struct {
        double key;
        uint64_t expected;
    } rows[] = {{5, 0}, {10, 0}, {15, 0}, {20, 100}, {25, 100}, {39.9, 200}, {40, 300}, {99, 300}};
    for (const auto& row : rows)
        EXPECT_EQ(channel->indexForValue(quorcom::Var::fromDouble(row.key)), row.expected) << row.key;

    // Signed integers compare by value, not by their bits.
    std::vector<LogChannel::ValueIndexEntry> signedIndex = {{quorcom::Var::fromInteger(quorcom::Var::Int32, -50), 0},
                                                            {quorcom::Var::fromInteger(quorcom::Var::Int32, -5), 10},
                                                            {quorcom::Var::fromInteger(quorcom::Var::Int32, 7), 20}};
    channel->setValueIndex(signedIndex);
    EXPECT_EQ(channel->indexForValue(quorcom::Var::fromInteger(quorcom::Var::Int32, -6)), 0u);
    EXPECT_EQ(channel->indexForValue(quorcom::Var::fromInteger(quorcom::Var::Int32, 0)), 10u);
    EXPECT_EQ(channel->indexForValue(quorcom::Var::fromInteger(quorcom::Var::Int32, 7)), 20u);

    channel->notifyDataChanged(); // clears the index
    EXPECT_EQ(channel->indexForValue(quorcom::Var::fromInteger(quorcom::Var::Int32, 7)), 0u);
}

TEST_F(LogChannelTest, PeakDataSwapsWholeAndCountsGenerations)
{
    const auto channel = recorded({1});
    EXPECT_EQ(channel->peakGeneration(), 1u);
    EXPECT_EQ(channel->peakDataSize(), 0u);

    auto peak = std::make_unique<PeakData>();
    peak->samplesPerEntry = 16;
    peak->generation = 77; // the channel keeps its own count
    channel->swapPeakData(peak);
    EXPECT_EQ(channel->peakGeneration(), 2u);
    EXPECT_EQ(host.peakChanges, 1);
    EXPECT_EQ(channel->peakDataSize(), 0u); // no entries yet
    ASSERT_TRUE(peak);
    EXPECT_EQ(peak->generation, 1u); // the previous record comes back

    peak = std::make_unique<PeakData>();
    peak->samplesPerEntry = 16;
    peak->entries.resize(4);
    peak->entries.writeOne(0, SampleValue::fromFloats(2.5f, 0.5f));
    peak->entries.writeOne(1, SampleValue::fromFloats(3.5f, 1.5f));
    channel->swapPeakData(peak);
    EXPECT_EQ(channel->peakGeneration(), 3u);
    EXPECT_EQ(channel->peakDataSize(), 16u);
    SampleValue out[4];
    EXPECT_EQ(channel->readPeakEntries(0, out, 4), 2u);
    EXPECT_EQ(out[1].lowFloat(), 3.5f);
    EXPECT_EQ(out[1].highFloat(), 1.5f);

    channel->clearPeakData();
    EXPECT_EQ(channel->peakDataSize(), 0u);
    EXPECT_EQ(channel->readPeakEntries(0, out, 4), 0u);
}

TEST_F(LogChannelTest, LimitsJobPublishesLimitsAndPeakEnvelope)
{
    // Samples alternating 0 and 1e-300: a span whose half range rounds to 0 as a float but is not flat. And a
    // constant channel, which keeps a half range of 0.
    std::vector<double> tiny(20000), constant(20000, 5.0);
    for (size_t i = 0; i < tiny.size(); ++i)
        tiny[i] = (i % 2) ? 1e-300 : 0.0;
    const auto spiky = recorded(tiny);
    const auto flat = recorded(constant);

    {
        LimitsQueue queue(1);
        queue.add(LogChannelPtr(spiky));
        queue.add(LogChannelPtr(flat));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((spiky->peakGeneration() < 2 || flat->peakGeneration() < 2) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        queue.stopAll();
    }
    ASSERT_EQ(spiky->peakGeneration(), 2u);
    ASSERT_EQ(flat->peakGeneration(), 2u);

    SampleValue entry[1];
    ASSERT_GT(spiky->peakDataSize(), 0u);
    ASSERT_EQ(spiky->readPeakEntries(0, entry, 1), 1u);
    EXPECT_EQ(entry[0].highFloat(), 1.1920929e-07f);
    ASSERT_EQ(flat->readPeakEntries(0, entry, 1), 1u);
    EXPECT_EQ(entry[0].lowFloat(), 5.0f);
    EXPECT_EQ(entry[0].highFloat(), 0.0f);

    const LogChannelInfoPtr info = flat->info();
    EXPECT_EQ(info->dataRange(), (ChannelRange{4.0, 6.0})); // a single value is widened
    EXPECT_EQ(info->mean(), 5.0);
    EXPECT_EQ(info->standardDeviation(), 0.0);
    EXPECT_EQ(info->decimals(), 0);
    EXPECT_GE(host.limitsChanges, 2);
}

TEST_F(LogChannelTest, LimitsCacheRoundTripsThroughTheLogsCacheFile)
{
    const std::filesystem::path folder = quor::test::makeTempFolder("limits");
    const std::filesystem::path log = folder / "run.qlo";
    std::ofstream(log) << "log";
    host.path = quor::String(log.string());

    LogChannelInfoPtr info = LogChannelInfo::create();
    info->setName(L"oil/temp");
    info->setRawType(quorcom::Var::Double);
    const LogChannelInfoPtr twin = info->clone(); // the same channel of the log opened again
    const LogChannelInfoPtr proxied = info->clone();
    const auto channel = recorded({1, 2, 3}, info);
    const double range[2] = {-1, 9};
    channel->setLimits(range, 4, 0.5, 1, true);
    auto peak = std::make_unique<PeakData>();
    peak->samplesPerEntry = 32;
    peak->entries.resize(1024);
    for (uint64_t i = 0; i < 1024; ++i)
        peak->entries.writeOne(i, SampleValue::fromFloats(float(i), 0.25f));
    channel->swapPeakData(peak);
    channel->writeLimitsCache();
    ASSERT_TRUE(std::filesystem::exists(quor::toOsPath(LimitsCacheFile::pathFor(host.path, L"oil/temp"))));

    const auto reopened = recorded({1, 2, 3}, twin);
    ASSERT_TRUE(reopened->loadLimitsCache());
    const LogChannelInfoPtr loaded = reopened->info();
    EXPECT_EQ(loaded->displayRange(), (ChannelRange{-1, 9}));
    EXPECT_EQ(loaded->mean(), 4);
    EXPECT_EQ(loaded->standardDeviation(), 0.5);
    EXPECT_EQ(loaded->decimals(), 1);
    EXPECT_EQ(reopened->peakDataSize(), 32u);
    SampleValue entry[1];
    ASSERT_EQ(reopened->readPeakEntries(1000, entry, 1), 1u);
    EXPECT_EQ(entry[0].lowFloat(), 1000.0f);

    // A proxy without override takes its target's cached limits, data range included.
    const quor::RCPtr<LogChannelProxy> proxy(new LogChannelProxy(recorded({1, 2, 3}, proxied)));
    ASSERT_TRUE(proxy->loadLimitsCache());
    EXPECT_EQ(proxy->info()->dataRange(), (ChannelRange{-1, 9}));
    EXPECT_EQ(proxy->info()->mean(), 4);

    // A maths description never uses a file.
    LogChannelInfoPtr maths = LogChannelInfo::create();
    maths->setName(L"calc");
    maths->setFlag(FlagMaths, true);
    const auto computed = recorded({1}, maths);
    computed->setLimits(range, 4, 0.5, 1, true);
    computed->writeLimitsCache();
    EXPECT_FALSE(std::filesystem::exists(quor::toOsPath(LimitsCacheFile::pathFor(host.path, L"calc"))));
    EXPECT_FALSE(computed->loadLimitsCache());
}

TEST(LogChannel, SampleRateFollowsTheRateKind)
{
    const struct {
        LogRate rate;
        double expected;
    } rows[] = {{{LogRate::Off, 1, 1}, 0.0},        {{LogRate::Periodic, 1, 100}, 100.0},
                {{LogRate::Burst, 1, 50}, 50.0},    {{LogRate::Variable, 1, 1}, -1.0},
                {{LogRate::Undefined, 1, 1}, -1.0}, {{LogRate::Constant, 1, 1}, -1.0}};
    for (const auto& row : rows) {
        LogChannelInfoPtr info = LogChannelInfo::create();
        info->setRate(row.rate);
        const LogChannelPtr channel(new LogDataChannel(nullptr, info, 0));
        EXPECT_DOUBLE_EQ(channel->sampleRate(), row.expected) << int(row.rate.kind);
    }
    LogChannelInfoPtr broken = LogChannelInfo::create();
    broken->setRate(LogRate{LogRate::Periodic, 0, 1});
    const LogChannelPtr channel(new LogDataChannel(nullptr, broken, 0));
    EXPECT_THROW(channel->sampleRate(), std::domain_error);
}

TEST(LogChannel, AliasNameIsTheIdentityInHexadecimal)
{
    LogChannelInfoPtr info = LogChannelInfo::create();
    info->setIdentifier(quor::Uuid::fromPackedString("00112233445566778899aabbccddeeff"));
    const LogChannelPtr channel(new NullChannel(info));
    EXPECT_EQ(channel->aliasName(), quor::String(L"~{00112233445566778899AABBCCDDEEFF"));
    EXPECT_EQ(channel->identity(), info->identifier());

    LogChannelInfoPtr none = LogChannelInfo::create();
    none->setIdentifier(quor::Uuid());
    EXPECT_TRUE(LogChannelPtr(new NullChannel(none))->aliasName().empty());
}

TEST(TypedSample, ConvertsByItsTypeCode)
{
    const struct {
        TypedSample sample;
        double expected;
    } rows[] = {
        {TypedSample::fromDouble(-2.75), -2.75},
        {TypedSample::fromVar(quorcom::Var::fromInteger(quorcom::Var::Float, 0x40490FDB)), double(3.14159274f)},
        {TypedSample::fromInteger(quorcom::Var::Int8, -1), -1.0},
        {TypedSample::fromInteger(quorcom::Var::UInt8, 255), 255.0},
        {TypedSample::fromInteger(quorcom::Var::UInt8, -1), 255.0}, // an unsigned byte holds its low eight bits
        {TypedSample::fromInteger(quorcom::Var::Int16, -300), -300.0},
        {TypedSample::fromInteger(quorcom::Var::Int32, -70000), -70000.0},
        {TypedSample::fromInteger(quorcom::Var::UInt32, 4000000000LL), 4000000000.0},
        {TypedSample::fromInteger(quorcom::Var::UInt64, -1), 18446744073709551615.0},
        {TypedSample::fromInteger(quorcom::Var::Int64, INT64_MIN), -9223372036854775808.0},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(rows[i].sample.toDouble(), rows[i].expected) << "row " << i;
        EXPECT_EQ(rows[i].sample.toVar().toDouble(), rows[i].expected) << "row " << i;
        EXPECT_EQ(TypedSample::fromVar(rows[i].sample.toVar()).toDouble(), rows[i].expected) << "row " << i;
    }
    // Bytes past the size do not disturb a small integer.
    TypedSample dirty = TypedSample::fromInteger(quorcom::Var::Int16, -2);
    std::memset(dirty.bytes + 2, 0x5A, 6);
    EXPECT_EQ(dirty.toDouble(), -2.0);
}

} // namespace
