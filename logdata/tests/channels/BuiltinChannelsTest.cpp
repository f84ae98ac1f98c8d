#include "logdata/channels/BuiltinChannels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/diag/Exception.h"
#include "logdata/source/MathInfo.h"
#include "logdata/tests/support/ChannelTestSource.h"

using namespace zel;
using zel::test::CountingHost;
using zel::test::SeriesSource;

namespace {

constexpr int64_t kMs = 1000000;

LogChannelInfoPtr describe(const quor::String& name, LogRate rate, int64_t count,
                           uint32_t rawType = quorcom::Var::Double)
{
    LogChannelInfoPtr info = LogChannelInfo::create();
    info->setName(name);
    info->setRate(rate);
    info->setRawType(rawType);
    info->setSampleCount(count);
    return info;
}

// A block read of up to max samples from start into fresh outputs.
struct Block {
    std::vector<int64_t> times;
    std::vector<TypedSample> samples;
    uint64_t produced = 0;
    uint64_t next = 0;

    Block(LogChannel& channel, uint64_t start, uint64_t max, uint32_t expectedType = quorcom::Var::Double)
        : times(max, -7), samples(max)
    {
        SampleRequest request;
        request.start = start;
        request.times = times.data();
        request.timesCapacity = times.size();
        request.samples = samples.data();
        request.samplesCapacity = samples.size();
        request.maxCount = max;
        request.expectedType = expectedType;
        next = 12345;
        produced = channel.readSamples(request, next);
    }
    double value(size_t k) const { return samples[k].toDouble(); }
};

// A maths channel made by the test factory: three samples of its expression's length, for identification.
class TestMathChannel : public LogChannel {
public:
    TestMathChannel(LogChannelInfoPtr info, LogDataSource* source, std::vector<std::string>* log)
        : LogChannel(std::move(info), source), m_log(log)
    {
    }
    ~TestMathChannel() override
    {
        if (m_log)
            m_log->push_back("override");
    }
    uint64_t readSamples(SampleRequest& request, uint64_t& nextIndex) override
    {
        const uint64_t n = requestLimit(request, request.start < 3 ? 3 - request.start : 0);
        for (uint64_t k = 0; k < n; ++k) {
            if (request.samples && request.samplesCapacity)
                request.samples[k] = TypedSample::fromDouble(-1.5);
            if (request.times && request.timesCapacity)
                request.times[k] = int64_t(request.start + k) * kMs;
        }
        nextIndex = request.start + n;
        return n;
    }
    bool indexAtTime(int64_t, uint64_t& index) override
    {
        index = 0;
        return true;
    }
    int64_t timeAtIndex(uint64_t index) override { return int64_t(index) * kMs; }
    Status prepare() override
    {
        ++prepared;
        return {};
    }
    bool hasData() override { return true; }
    bool onChannelChanged(LogChannel&) override { return false; }
    int64_t duration() override { return 3 * kMs; }
    bool sourceRange(int64_t*, int64_t*) override { return false; }
    bool isComputed() override { return true; }

    int prepared = 0;

private:
    std::vector<std::string>* m_log;
};

class TestMathFactory : public MathChannelFactory {
public:
    LogChannelPtr createMathChannel(const LogChannelInfoPtr& info, LogDataSource* source) override
    {
        ++made;
        return LogChannelPtr(new TestMathChannel(info, source, log));
    }
    bool usesLayers(const LogChannelInfoPtr&, const MathInfoPtr&) override { return false; }

    int made = 0;
    std::vector<std::string>* log = nullptr;
};

// Installs a factory for the lifetime of the guard.
class FactoryGuard {
public:
    explicit FactoryGuard(MathChannelFactory* factory) : m_previous(MathChannelFactory::install(factory)) {}
    ~FactoryGuard() { MathChannelFactory::install(m_previous); }

private:
    MathChannelFactory* m_previous;
};

// A recorded channel that notes its destruction.
class LoggedChannel : public LogDataChannel {
public:
    LoggedChannel(LogDataSource* source, LogChannelInfoPtr info, uint64_t index, std::vector<std::string>* log)
        : LogDataChannel(source, std::move(info), index), m_log(log)
    {
    }
    ~LoggedChannel() override { m_log->push_back("target"); }

private:
    std::vector<std::string>* m_log;
};

class BuiltinChannels : public ::testing::Test {
protected:
    CountingHost host;
    quor::RCPtr<SeriesSource> source{new SeriesSource(&host)};
};

// ---- null channel ----

TEST(NullChannel, ReadsZerosAtFixedTimes)
{
    const LogChannelPtr channel(new NullChannel(describe(L"n", {LogRate::Periodic, 1, 100}, 5)));
    uint8_t raw[16];
    std::memset(raw, 0xAB, sizeof raw);
    uint64_t entries[3] = {1, 2, 3};
    std::vector<int64_t> times(10, -1);
    std::vector<TypedSample> samples(10, TypedSample::fromDouble(9));
    SampleRequest request;
    request.start = 3;
    request.times = times.data();
    request.timesCapacity = times.size();
    request.samples = samples.data();
    request.samplesCapacity = samples.size();
    request.raw = raw;
    request.rawLength = sizeof raw;
    request.entries = entries;
    request.entriesBytes = sizeof entries;
    request.maxCount = 10;
    uint64_t next = 0;
    EXPECT_EQ(channel->readSamples(request, next), 2u);
    EXPECT_EQ(next, 5u);
    EXPECT_EQ(times[0], 30 * kMs);
    EXPECT_EQ(times[1], 40 * kMs);
    EXPECT_EQ(times[2], 0); // the rest of the outputs is zeroed
    for (const TypedSample& sample : samples) {
        EXPECT_EQ(sample.type, 0);
        EXPECT_EQ(sample.toDouble(), 0.0);
    }
    for (uint8_t byte : raw)
        EXPECT_EQ(byte, 0);
    EXPECT_EQ(entries[2], 0u);

    Block atEnd(*channel, 5, 4);
    EXPECT_EQ(atEnd.produced, 0u);
    EXPECT_EQ(atEnd.next, 5u);

    EXPECT_TRUE(channel->hasData());
    EXPECT_EQ(channel->duration(), 50 * kMs);
    EXPECT_EQ(channel->timeAtIndex(4), 40 * kMs);
    int64_t first = 9, last = 9;
    EXPECT_TRUE(channel->sourceRange(&first, &last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
    EXPECT_FALSE(channel->isComputed());
}

TEST(NullChannel, FixedRateTimeLookup)
{
    const LogChannelPtr channel(new NullChannel(describe(L"n", {LogRate::Periodic, 1, 100}, 5)));
    const struct {
        int64_t time;
        bool found;
        uint64_t index;
    } rows[] = {{0, true, 0},        {9 * kMs, true, 0},   {10 * kMs, true, 1},
                {49 * kMs, true, 4}, {50 * kMs, false, 0}, {-1, false, 0}};
    for (const auto& row : rows) {
        uint64_t index = 0;
        EXPECT_EQ(channel->indexAtTime(row.time, index), row.found) << row.time;
        if (row.found) {
            EXPECT_EQ(index, row.index) << row.time;
        }
    }
}

TEST(NullChannel, RefusesVariableRate)
{
    try {
        NullChannel channel(describe(L"n", {LogRate::Variable, 1, 1}, 5));
        ADD_FAILURE() << "no exception";
    } catch (const quor::Exception& e) {
        EXPECT_EQ(e.message(), quor::String(L"NullChannel: Cannot be a variable rate channel."));
    }
}

// ---- internal channels ----

TEST_F(BuiltinChannels, InternalChannelDescriptions)
{
    source->endTime = 1000 * kMs;
    const LogChannelPtr time(new InternalChannelTime(source.get(), 100 * kMs));
    const LogChannelPtr lap(new InternalChannelLap(source.get(), 100 * kMs));
    const LogChannelInfoPtr info = time->info();
    EXPECT_EQ(info->name(), quor::String(L":Time"));
    EXPECT_TRUE(info->hasFlag(FlagInternal));
    EXPECT_EQ(info->rawType(), quorcom::Var::Double);
    EXPECT_EQ(info->rawSize(), 8u);
    EXPECT_TRUE(info->sensorInfo());
    EXPECT_EQ(info->rate(), (LogRate{LogRate::Periodic, 100 * kMs, 1000000000}));
    EXPECT_EQ(info->sampleCount(), 10);
    ASSERT_TRUE(info->formatter());
    EXPECT_EQ(info->formatter()->format(61.5), quor::String(L"0:01:01.500"));
    EXPECT_EQ(lap->name(), quor::String(L":Lap"));
    EXPECT_EQ(lap->info()->cachedDecimals(), 0);
    EXPECT_EQ(lap->info()->formatter()->format(3), quor::String(L"3"));
    EXPECT_EQ(time->duration(), 1000 * kMs);
    EXPECT_TRUE(time->hasData());
    EXPECT_FALSE(time->isComputed());
    EXPECT_FALSE(time->sourceRange(nullptr, nullptr));

    // No log length: no samples. No period: sampling off.
    source->endTime = 0;
    const LogChannelPtr empty(new InternalChannelTime(source.get(), 100 * kMs));
    EXPECT_FALSE(empty->hasData());
    EXPECT_EQ(Block(*empty, 0, 4).produced, 0u);
    source->endTime = 1000 * kMs;
    const LogChannelPtr off(new InternalChannelLapTime(source.get(), 0));
    EXPECT_EQ(off->info()->rate().kind, LogRate::Off);
    EXPECT_FALSE(off->hasData());
}

TEST_F(BuiltinChannels, InternalChannelsFollowTheLaps)
{
    source->endTime = 1000 * kMs;
    LogDataLapInfoPtr laps(new LogDataLapInfo);
    laps->laps.resize(2);
    laps->laps[0].start = 250 * kMs;
    laps->laps[0].end = 600 * kMs;
    laps->laps[1].start = 600 * kMs;
    laps->laps[1].end = 1000 * kMs;
    host.laps = laps;

    const LogChannelPtr time(new InternalChannelTime(source.get(), 100 * kMs));
    const LogChannelPtr lap(new InternalChannelLap(source.get(), 100 * kMs));
    const LogChannelPtr lapTime(new InternalChannelLapTime(source.get(), 100 * kMs));

    // Read from index 1 in blocks of 4, so that the lap walk starts inside the laps as well.
    const double expectedLap[] = {0, 0, 0, 0, 0, 1, 1, 1, 1}; // before the first lap counts as lap 0
    const double expectedLapTime[] = {-0.15, -0.05, 0.05, 0.15, 0.25, 0.0, 0.1, 0.2, 0.3};
    for (uint64_t start = 1; start < 10; start += 4) {
        const Block t(*time, start, 4), l(*lap, start, 4), lt(*lapTime, start, 4);
        ASSERT_EQ(t.produced, std::min<uint64_t>(4, 10 - start));
        EXPECT_EQ(t.next, start + t.produced);
        for (uint64_t k = 0; k < t.produced; ++k) {
            const uint64_t i = start + k;
            EXPECT_EQ(t.times[k], int64_t(i) * 100 * kMs);
            EXPECT_DOUBLE_EQ(t.value(k), i * 0.1);
            EXPECT_EQ(l.samples[k].type, quorcom::Var::Int32);
            EXPECT_EQ(l.value(k), expectedLap[i - 1]) << i;
            EXPECT_NEAR(lt.value(k), expectedLapTime[i - 1], 1e-12) << i;
        }
    }

    // Lap information without laps, and none at all.
    host.laps = LogDataLapInfoPtr(new LogDataLapInfo);
    EXPECT_EQ(Block(*lap, 3, 1).value(0), -1.0);
    EXPECT_EQ(Block(*lapTime, 3, 1).value(0), 0.0);
    host.laps = nullptr;
    EXPECT_EQ(Block(*lap, 3, 1).value(0), -1.0);
    EXPECT_DOUBLE_EQ(Block(*lapTime, 3, 1).value(0), 0.3);

    uint64_t index = 0;
    EXPECT_TRUE(lap->indexAtTime(550 * kMs, index));
    EXPECT_EQ(index, 5u);
    EXPECT_EQ(lap->timeAtIndex(7), 700 * kMs);
}

// ---- recorded channels ----

TEST_F(BuiltinChannels, RecordedChannelsReadThroughTheirSource)
{
    source->addDoubles({0, 1}, {1, 2});
    const uint64_t index = source->addDoubles({5 * kMs, 7 * kMs, 20 * kMs}, {10, 20, 30});
    const LogChannelPtr channel(new LogDataChannel(source.get(), describe(L"r", {LogRate::Variable, 1, 1}, 3), index));

    const Block block(*channel, 1, 8);
    ASSERT_EQ(block.produced, 2u);
    EXPECT_EQ(block.next, 3u);
    EXPECT_EQ(block.times[1], 20 * kMs);
    EXPECT_EQ(block.value(0), 20.0);
    uint64_t at = 0;
    EXPECT_TRUE(channel->indexAtTime(8 * kMs, at));
    EXPECT_EQ(at, 1u);
    EXPECT_EQ(channel->timeAtIndex(2), 20 * kMs);
    EXPECT_EQ(channel->duration(), 4242);
    int64_t first = 0, last = 0;
    EXPECT_TRUE(channel->sourceRange(&first, &last));
    EXPECT_EQ(last, 22);
    EXPECT_TRUE(channel->hasData());
    EXPECT_FALSE(channel->isComputed());
}

TEST_F(BuiltinChannels, FixedRateRecordedChannelsComputeTimesThemselves)
{
    const uint64_t index = source->addDoubles({0, 10 * kMs, 20 * kMs}, {1, 2, 3});
    const LogChannelPtr channel(
        new LogDataChannelFixedRate(source.get(), describe(L"f", {LogRate::Periodic, 1, 100}, 3), index));
    uint64_t at = 0;
    EXPECT_TRUE(channel->indexAtTime(25 * kMs, at));
    EXPECT_EQ(at, 2u);
    EXPECT_FALSE(channel->indexAtTime(30 * kMs, at));
    EXPECT_EQ(channel->timeAtIndex(5), 50 * kMs);
    EXPECT_EQ(channel->duration(), 30 * kMs);
    EXPECT_EQ(Block(*channel, 0, 8).produced, 3u);

    EXPECT_THROW(LogDataChannelFixedRate(source.get(), describe(L"v", {LogRate::Variable, 1, 1}, 3), index),
                 quor::Exception);
}

// Ticks of a damaged or crafted file: times, durations and look-ups hold at the end of the time range.
TEST_F(BuiltinChannels, FixedRateChannelsWithExtremeTicksSaturate)
{
    constexpr int64_t kMaxTime = std::numeric_limits<int64_t>::max();
    constexpr int64_t kCount = int64_t(1) << 40;
    const uint64_t index = source->addDoubles({0, 1, 2}, {1, 2, 3});
    const struct {
        LogRate rate;
        uint64_t lastAtEnd; // the last sample at or before the end of the time range
    } rows[] = {{{LogRate::Periodic, int64_t(1) << 40, 1}, 1}, {{LogRate::Periodic, 0xFFFFFFFF, 400}, 858}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.rate.numerator << "/" << row.rate.denominator);
        const LogChannelPtr channels[] = {
            LogChannelPtr(new NullChannel(describe(L"n", row.rate, kCount))),
            LogChannelPtr(new LogDataChannelFixedRate(source.get(), describe(L"f", row.rate, kCount), index))};
        for (const LogChannelPtr& channel : channels) {
            EXPECT_EQ(channel->timeAtIndex(0), 0);
            EXPECT_EQ(channel->timeAtIndex(kCount - 1), kMaxTime);
            EXPECT_EQ(channel->timeAtIndex(std::numeric_limits<uint64_t>::max()), kMaxTime);
            EXPECT_EQ(channel->duration(), kMaxTime);
            uint64_t at = 0;
            ASSERT_TRUE(channel->indexAtTime(kMaxTime, at));
            EXPECT_EQ(at, row.lastAtEnd);
            ASSERT_TRUE(channel->indexAtTime(channel->timeAtIndex(row.lastAtEnd) - 1, at));
            EXPECT_EQ(at, row.lastAtEnd - 1);
            EXPECT_GT(channel->sampleRate(), 0);
        }
        const Block end(*channels[0], kCount - 2, 4);
        ASSERT_EQ(end.produced, 2u);
        EXPECT_EQ(end.times[0], kMaxTime);
        EXPECT_EQ(end.times[1], kMaxTime);
    }
}

// Ticks that are not a whole number of microseconds or nanoseconds: each sample's time is rounded down, and that
// time leads back to the sample (a cursor on a sample shows that sample, not the one before).
TEST_F(BuiltinChannels, FixedRateSampleTimesLeadBackToTheirSamples)
{
    constexpr uint64_t kCount = 3000;
    const uint64_t index = source->addDoubles({}, {});
    const LogRate rates[] = {{LogRate::Periodic, 1, 1024},
                             {LogRate::Periodic, 3, 1024},
                             {LogRate::Periodic, 1, 44100},
                             {LogRate::Periodic, 1, 100}};
    for (const LogRate& rate : rates) {
        SCOPED_TRACE(testing::Message() << rate.numerator << "/" << rate.denominator);
        const LogChannelPtr null(new NullChannel(describe(L"n", rate, kCount)));
        const LogChannelPtr recorded(new LogDataChannelFixedRate(source.get(), describe(L"f", rate, kCount), index));
        const Block block(*null, 0, kCount);
        ASSERT_EQ(block.produced, kCount);
        int failures = 0;
        for (uint64_t i = 0; i < kCount && failures < 5; ++i) {
            const int64_t exact = int64_t((unsigned __int128)i * rate.numerator * 1000000000 / rate.denominator);
            for (const LogChannelPtr& channel : {null, recorded}) {
                uint64_t back = kCount;
                const int64_t time = channel->timeAtIndex(i);
                if (time != exact || block.times[i] != exact || !channel->indexAtTime(time, back) || back != i) {
                    ++failures;
                    ADD_FAILURE() << channel->name() << " sample " << i << " at " << time << " leads to " << back;
                }
            }
        }
    }
}

// ---- derived channels ----

TEST_F(BuiltinChannels, DerivedChannelsReadThroughTheirMathsParent)
{
    LogChannelInfoPtr mathsInfo = describe(L"calc", {LogRate::Periodic, 1, 100}, 2);
    mathsInfo->setFlag(FlagMaths, true);
    const uint64_t index = source->addDoubles({0, 10 * kMs}, {4, 5});
    const LogChannelPtr parent(new LogDataChannel(source.get(), mathsInfo, index));
    LogChannelInfoPtr middle = LogChannelInfo::create(mathsInfo); // a plain description in between
    middle->setName(L"middle");
    LogChannelInfoPtr derivedInfo = LogChannelInfo::create(middle);
    derivedInfo->setName(L"derived");
    const quor::RCPtr<DerivedMathChannel> derived(new DerivedMathChannel(source.get(), derivedInfo));
    EXPECT_EQ(derived->parentId(), mathsInfo->identifier());

    // The parent is not in the source yet: the derived channel is empty.
    EXPECT_EQ(Block(*derived, 0, 4).produced, 0u);
    EXPECT_FALSE(derived->hasData());
    EXPECT_EQ(derived->duration(), 0);

    source->setChannels({parent, derived});
    const Block block(*derived, 0, 4);
    ASSERT_EQ(block.produced, 2u);
    EXPECT_EQ(block.value(1), 5.0);
    EXPECT_TRUE(derived->hasData());
    EXPECT_EQ(derived->duration(), 4242);
    EXPECT_TRUE(derived->isComputed());
    EXPECT_FALSE(derived->sourceRange(nullptr, nullptr));
}

TEST_F(BuiltinChannels, DerivedChannelFollowsItsBaseChannel)
{
    LogChannelInfoPtr baseInfo = describe(L"base", {LogRate::Periodic, 1, 100}, 2);
    baseInfo->setFlag(FlagMaths, true);
    const uint64_t index = source->addDoubles({0, 10 * kMs}, {4, 5});
    const quor::RCPtr<LogDataChannel> base(new LogDataChannel(source.get(), baseInfo, index));
    LogChannelInfoPtr derivedInfo = LogChannelInfo::create(baseInfo);
    derivedInfo->setName(L"derived");
    const quor::RCPtr<DerivedMathChannel> derived(new DerivedMathChannel(source.get(), derivedInfo));
    const LogChannelPtr other(new NullChannel(describe(L"other", {LogRate::Periodic, 1, 10}, 1)));
    source->setChannels({base, derived});

    EXPECT_FALSE(derived->onChannelChanged(*other));
    const int changes = host.channelChanges;

    // The base channel publishes new sampling and ranges (as a maths channel does after a recompute).
    LogChannelInfoPtr changed = baseInfo->clone();
    changed->setRate(LogRate{LogRate::Periodic, 1, 50});
    changed->setSampleCount(40);
    changed->setConfiguredRange(ChannelRange{-1, 1});
    changed->setFlag(FlagAutoRange, false);
    const quor::RCPtr<LogDataChannel> republished(new LogDataChannel(source.get(), changed, index));
    const uint32_t version = derived->descriptionVersion();
    EXPECT_TRUE(derived->onChannelChanged(*republished));
    const LogChannelInfoPtr now = derived->info();
    EXPECT_EQ(now->rate(), (LogRate{LogRate::Periodic, 1, 50}));
    EXPECT_EQ(now->sampleCount(), 40);
    EXPECT_EQ(now->configuredRange(), (ChannelRange{-1, 1}));
    EXPECT_FALSE(now->hasFlag(FlagAutoRange));
    EXPECT_EQ(derived->descriptionVersion(), version + 1);
    EXPECT_EQ(host.channelChanges, changes + 1);
}

// ---- proxies ----

class ProxyTest : public BuiltinChannels {
protected:
    // A recorded unsigned 16-bit target "oil" with a zero channel "~Z:oil" in the log (when withZero).
    LogChannelPtr makeTarget(bool withZero, std::vector<std::string>* log = nullptr)
    {
        const uint64_t index = source->addDoubles({0, kMs, 2 * kMs}, {100, 101, 102});
        LogChannelInfoPtr info = describe(L"oil", {LogRate::Variable, 1, 1}, 3, quorcom::Var::UInt16);
        info->setZeroIndex(0);
        info->setSensorInfo(quor::RCPtr<LogSensorInfo>(new LogSensorInfo()));
        info->setConfiguredRange(ChannelRange{0, 200});
        LogChannelPtr target = log ? LogChannelPtr(new LoggedChannel(source.get(), info, index, log))
                                   : LogChannelPtr(new LogDataChannel(source.get(), info, index));
        std::vector<LogChannelPtr> channels;
        if (withZero) {
            const uint64_t zeroIndex = source->addDoubles({0}, {100});
            channels.push_back(LogChannelPtr(
                new LogDataChannel(source.get(), describe(L"~Z:oil", {LogRate::Variable, 1, 1}, 1), zeroIndex)));
        }
        source->setChannels(channels);
        return target;
    }
};

TEST_F(ProxyTest, WithoutZeroChannelShowsTheTargetUnchanged)
{
    const LogChannelPtr target = makeTarget(false);
    const quor::RCPtr<LogChannelProxy> proxy(new LogChannelProxy(target));
    const LogChannelInfoPtr info = proxy->info();
    EXPECT_TRUE(info->hasFlag(FlagProxy));
    EXPECT_EQ(info->name(), quor::String(L"oil"));
    EXPECT_FALSE(info->sensorInfo());
    EXPECT_EQ(proxy->dataSource(), source.get());

    TestMathFactory factory;
    FactoryGuard guard(&factory);
    proxy->notifyDataChanged();
    EXPECT_EQ(factory.made, 0);
    EXPECT_FALSE(proxy->overrideChannel());

    const Block block(*proxy, 0, 8, 2);
    ASSERT_EQ(block.produced, 3u);
    EXPECT_EQ(block.value(2), 102.0);
    EXPECT_EQ(Block(*proxy, 0, 8, quorcom::Var::Double).produced, 0u); // another expected type
    EXPECT_EQ(proxy->duration(), 4242);
    EXPECT_TRUE(proxy->hasData());
}

TEST_F(ProxyTest, WithoutMathsFactoryHasNoOverride)
{
    ASSERT_EQ(MathChannelFactory::installed(), nullptr);
    const LogChannelPtr target = makeTarget(true);
    const quor::RCPtr<LogChannelProxy> proxy(new LogChannelProxy(target));
    EXPECT_FALSE(proxy->recompute());
    proxy->notifyDataChanged();
    EXPECT_FALSE(proxy->overrideChannel());
    EXPECT_EQ(Block(*proxy, 0, 8, 2).value(0), 100.0);
}

TEST_F(ProxyTest, ZeroChannelInstallsAnOverrideThatSubtractsIt)
{
    TestMathFactory factory;
    FactoryGuard guard(&factory);
    const LogChannelPtr target = makeTarget(true);
    const quor::RCPtr<LogChannelProxy> proxy(new LogChannelProxy(target));
    const int changes = host.channelChanges;

    proxy->notifyDataChanged();
    ASSERT_EQ(factory.made, 1);
    const LogChannelPtr override = proxy->overrideChannel();
    ASSERT_TRUE(override);
    EXPECT_EQ(override->expression(),
              quor::String(L"'") + target->aliasName() + L"' - if (is_valid('~Z:oil'),'~Z:oil',0)");
    const LogChannelInfoPtr mathsInfo = override->info();
    EXPECT_TRUE(mathsInfo->isMaths());
    EXPECT_FALSE(mathsInfo->hasFlag(FlagNotOverride));
    EXPECT_EQ(mathsInfo->name(), override->aliasName());
    EXPECT_EQ(static_cast<TestMathChannel&>(*override).prepared, 1);
    EXPECT_EQ(source->channelByName(override->aliasName()), override); // attached to the source
    EXPECT_GT(host.channelChanges, changes);

    // The proxy now describes and reads the override.
    const LogChannelInfoPtr info = proxy->info();
    EXPECT_EQ(info->rawType(), quorcom::Var::Double);
    EXPECT_FALSE(info->sensorInfo());
    EXPECT_EQ(info->configuredRange(), (ChannelRange{}));
    EXPECT_EQ(Block(*proxy, 0, 8, quorcom::Var::UInt16).produced, 0u); // the target's type is refused now
    const Block block(*proxy, 0, 8, quorcom::Var::Double);
    ASSERT_EQ(block.produced, 3u);
    EXPECT_EQ(block.value(0), -1.5);
    EXPECT_FALSE(proxy->loadLimitsCache()); // an override has no cache file

    // Nothing to do again: the same text keeps the override.
    EXPECT_FALSE(proxy->recompute());
    EXPECT_EQ(factory.made, 1);

    // Switching the zero offset off drops the override and detaches it from the source.
    EXPECT_TRUE(proxy->setZeroFlags(false, true));
    EXPECT_FALSE(proxy->overrideChannel());
    EXPECT_TRUE(override->isDetached());
    EXPECT_FALSE(source->channelByName(override->aliasName()));
    EXPECT_EQ(proxy->info()->rawType(), quorcom::Var::UInt16);
    EXPECT_TRUE(proxy->info()->sensorInfo());
    EXPECT_EQ(Block(*proxy, 0, 8, 2).value(1), 101.0);
}

TEST_F(ProxyTest, ChangeOfTheTargetRecomputesTheProxy)
{
    const LogChannelPtr target = makeTarget(false);
    const quor::RCPtr<LogChannelProxy> proxy(new LogChannelProxy(target));
    const LogChannelPtr unrelated(new NullChannel(describe(L"u", {LogRate::Periodic, 1, 10}, 1)));
    EXPECT_FALSE(proxy->onChannelChanged(*proxy));
    EXPECT_TRUE(proxy->onChannelChanged(*unrelated));

    const uint32_t version = proxy->descriptionVersion();
    EXPECT_TRUE(proxy->onChannelChanged(*target));
    EXPECT_GT(proxy->descriptionVersion(), version); // refreshed from the target
    EXPECT_EQ(proxy->info()->sampleCount(), 3);
    EXPECT_TRUE(proxy->info()->sensorInfo()); // a copy of the target's
}

TEST_F(ProxyTest, ReleasingAProxyReleasesTheOverrideThenTheTarget)
{
    std::vector<std::string> log;
    {
        TestMathFactory factory;
        factory.log = &log;
        FactoryGuard guard(&factory);
        quor::RCPtr<LogChannelProxy> proxy(new LogChannelProxy(makeTarget(true, &log)));
        proxy->notifyDataChanged();
        ASSERT_TRUE(proxy->overrideChannel());
        source->detachChannel(proxy->overrideChannel()); // the proxy holds the last references now
        EXPECT_TRUE(log.empty());
        proxy.reset();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"override", "target"}));

    log.clear();
    quor::RCPtr<LogChannelProxy> plain(new LogChannelProxy(makeTarget(false, &log)));
    plain.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"target"}));
}

} // namespace
