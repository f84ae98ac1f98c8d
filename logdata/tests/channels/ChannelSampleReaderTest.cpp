#include "logdata/channels/ChannelSampleReader.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "logdata/channels/BuiltinChannels.h"
#include "logdata/channels/LogSensorInfo.h"
#include "logdata/source/MathInfo.h"
#include "logdata/tests/support/ChannelTestSource.h"
#include "logdata/tests/support/MemoryChannel.h"
#include "units/units/UnitSystem.h"
#include "units/units/UnitsDocument.h"

using quor::units::UnitID;
using quorcom::Var;
using zel::ChannelSampleReader;
using zel::LCInterpolation;
using zel::TypedSample;
using zel::test::MemoryChannel;

namespace {

// Ten samples, 100 ns apart from 0, valued 0, 10, 20, ...
quor::RCPtr<MemoryChannel> tenSamples()
{
    std::vector<int64_t> times;
    std::vector<double> values;
    for (int i = 0; i < 10; ++i) {
        times.push_back(i * 100);
        values.push_back(i * 10.0);
    }
    return MemoryChannel::ofDoubles(times, values);
}

quor::RCPtr<MemoryChannel> oneSample(TypedSample sample, const quor::units::UnitID& units = {})
{
    quor::RCPtr<MemoryChannel> channel(new MemoryChannel({0}, {sample}));
    if (!units.unit.empty())
        channel->info()->setUnits(units);
    return channel;
}

// A log whose maths information converts with the given units.
class UnitsHost : public zel::test::CountingHost {
public:
    explicit UnitsHost(std::shared_ptr<quor::units::UnitsModel> units) : m_info(new zel::MathInfo)
    {
        m_info->units = std::move(units);
    }
    void currentMathInfo(zel::MathInfoPtr& info) override { info = m_info; }

private:
    zel::MathInfoPtr m_info;
};

// The built-in units with user units merged in: hectometres defined against kilometres, degrees Rankine against
// degrees Fahrenheit, and chains defined absolutely.
std::shared_ptr<quor::units::UnitsModel> unitsWithUserUnits()
{
    quor::units::UnitsModel user;
    quor::units::unitsFromXml(user, LR"(<units>
        <quantity id="distance" name="Distance">
            <unit id="distance:hm" name="Hectometre" unit="hm" rel="km" rel_m="10" rel_c="0"/>
            <unit id="distance:ch" name="Chain" unit="ch" m="0.0497096954" c="0"/>
        </quantity>
        <quantity id="temperature" name="Temperature">
            <unit id="temperature:Ra" name="Rankine" unit="Ra" rel="F" rel_m="1" rel_c="459.67"/>
        </quantity>
    </units>)");
    quor::units::UnitSystem system;
    system.setUserUnits(std::move(user));
    return std::make_shared<quor::units::UnitsModel>(system.effective);
}

// Units whose distance tree is broken: a unit defined against a unit the quantity does not have.
std::shared_ptr<quor::units::UnitsModel> brokenUnits()
{
    auto model = std::make_shared<quor::units::UnitsModel>();
    quor::units::UnitQuantity& distance = model->addQuantity(L"distance", L"Distance");
    distance.addUnit(quor::units::Unit(L"Metre", L"m", 1, 0));
    quor::units::Unit lost(L"Lost", L"lost", 0, 0);
    lost.relativeTo = L"nowhere";
    distance.addUnit(lost);
    return model;
}

} // namespace

TEST(ChannelSampleReader, WalksBlocksWithOneReadEach)
{
    auto channel = tenSamples();
    ChannelSampleReader reader(channel, 4);
    EXPECT_EQ(reader.blockStart(), -1);
    EXPECT_EQ(reader.sampleCount(), 10u);

    ASSERT_TRUE(reader.rewind());
    EXPECT_EQ(reader.blockStart(), 0);
    EXPECT_EQ(reader.blockCount(), 4u);
    std::vector<double> seen;
    do {
        seen.push_back(reader.doubleValue());
        EXPECT_EQ(reader.time(), int64_t(reader.index()) * 100);
    } while (reader.next());
    ASSERT_EQ(seen.size(), 10u);
    EXPECT_EQ(seen.back(), 90.0);
    EXPECT_EQ(channel->reads, 3); // blocks 0-3, 4-7, 8-9
    EXPECT_EQ(reader.blockStart(), -1);

    ASSERT_TRUE(reader.loadBlock(5));
    EXPECT_EQ(reader.blockStart(), 5);
    const int reads = channel->reads;
    ASSERT_TRUE(reader.loadBlock(7)); // inside the loaded block: no read
    EXPECT_EQ(channel->reads, reads);
    EXPECT_EQ(reader.position(), 2u);
    EXPECT_EQ(reader.doubleValue(), 70.0);

    EXPECT_FALSE(reader.loadBlock(10));
    EXPECT_EQ(reader.blockStart(), -1);
    EXPECT_TRUE(std::isnan(reader.doubleValue()));
    EXPECT_EQ(reader.time(), 0);
}

TEST(ChannelSampleReader, SeekStandsOnTheSampleAtOrBeforeTime)
{
    struct Row {
        int64_t time;
        bool found;
        uint64_t index;
    } rows[] = {
        {-5, false, 0}, {0, true, 0},    {150, true, 1}, {450, true, 4}, {399, true, 3},
        {900, true, 9}, {5000, true, 9}, {100, true, 1}, {799, true, 7}, {-1, false, 0},
    };
    for (bool answersAfter : {false, true}) {
        for (size_t blockSize : {1u, 4u, 256u}) {
            auto channel = tenSamples();
            channel->answersAfter = answersAfter;
            ChannelSampleReader kept(channel, blockSize); // keeps its block from row to row
            for (const Row& row : rows) {
                ChannelSampleReader fresh(channel, blockSize);
                for (ChannelSampleReader* reader : {&kept, &fresh}) {
                    const bool found = reader->seek(row.time);
                    EXPECT_EQ(found, row.found) << row.time << " block " << blockSize << " after " << answersAfter;
                    ASSERT_TRUE(reader->hasSample()) << row.time;
                    EXPECT_EQ(reader->index(), row.index) << row.time << " block " << blockSize;
                }
            }
        }
    }
}

TEST(ChannelSampleReader, SeekInBlockAnswersOnlyForTheLoadedBlock)
{
    ChannelSampleReader reader(tenSamples(), 4);
    EXPECT_FALSE(reader.seekInBlock(0)); // nothing loaded
    ASSERT_TRUE(reader.loadBlock(4));    // samples 4-7, times 400-700
    EXPECT_TRUE(reader.seekInBlock(650));
    EXPECT_EQ(reader.index(), 6u);
    EXPECT_TRUE(reader.seekInBlock(700));
    EXPECT_EQ(reader.index(), 7u);
    EXPECT_FALSE(reader.seekInBlock(750));
    EXPECT_FALSE(reader.seekInBlock(399));
    EXPECT_EQ(reader.index(), 7u);
}

TEST(ChannelSampleReader, ValueKeepsTheStoredSampleOrConvertsToTheTargetUnit)
{
    const quor::units::UnitID celsius(L"C", L"temperature");
    const quor::units::UnitID fahrenheit(L"F", L"temperature");
    struct Row {
        const char* name;
        TypedSample sample;
        bool convert;
        uint8_t type;
        double expected;
    } rows[] = {
        {"int16 unscaled keeps its type", TypedSample::fromInteger(Var::Int16, -5), false, Var::Int16, -5},
        {"uint8 200 scaled", TypedSample::fromInteger(Var::UInt8, 200), true, Var::Double, 200 * 1.8 + 32},
        {"int32 -40 scaled", TypedSample::fromInteger(Var::Int32, -40), true, Var::Double, -40},
        {"double 0 scaled", TypedSample::fromDouble(0), true, Var::Double, 32},
        {"uint64 2^63 is positive", TypedSample::fromInteger(Var::UInt64, int64_t(uint64_t(1) << 63)), false,
         Var::UInt64, 9223372036854775808.0},
        {"uint64 all ones is 2^64", TypedSample::fromInteger(Var::UInt64, -1), false, Var::UInt64,
         18446744073709551616.0},
    };
    for (const Row& row : rows) {
        ChannelSampleReader reader(oneSample(row.sample, celsius), 16);
        if (row.convert)
            reader.setUnits(fahrenheit);
        ASSERT_TRUE(reader.rewind()) << row.name;
        EXPECT_EQ(reader.value().type(), row.type) << row.name;
        EXPECT_EQ(reader.doubleValue(), row.expected) << row.name;
        EXPECT_EQ(ChannelSampleReader::valueAsDouble(reader.value()), row.expected) << row.name;
    }

    // A float sample widened.
    float f = 1.5f;
    TypedSample floatSample;
    floatSample.type = Var::Float;
    std::memcpy(floatSample.bytes, &f, sizeof f);
    ChannelSampleReader floats(oneSample(floatSample), 16);
    ASSERT_TRUE(floats.rewind());
    EXPECT_EQ(floats.value().type(), Var::Float);
    EXPECT_EQ(floats.doubleValue(), 1.5);

    // Nothing loaded: a NaN double.
    ChannelSampleReader empty;
    EXPECT_EQ(empty.value().type(), Var::Double);
    EXPECT_TRUE(std::isnan(empty.doubleValue()));
}

TEST(ChannelSampleReader, ResetTargetsMetres)
{
    // Units that do not name their quantity are not converted: the units model converts only within a quantity.
    struct Row {
        const char* units;
        double gain;
    } rows[] = {{"", 1},  {"km", 1}, {"distance:km", 1000},  {"distance:m", 1},
                {"C", 1}, {"mm", 1}, {"distance:mm", 0.001}, {"temperature:C", 1}};
    for (const Row& row : rows) {
        auto channel = MemoryChannel::ofDoubles({0, 10}, {1, 2});
        channel->info()->setUnits(quor::units::UnitID(quor::String(row.units)));
        ChannelSampleReader reader(channel, 8);
        ASSERT_TRUE(reader.rewind());
        reader.reset();
        EXPECT_EQ(reader.blockStart(), -1) << row.units;
        EXPECT_EQ(reader.position(), 0u) << row.units;
        EXPECT_EQ(reader.interpolationOverride(), LCInterpolation::Linear) << row.units;
        EXPECT_NEAR(reader.gain(), row.gain, 1e-12) << row.units;
        EXPECT_EQ(reader.offset(), 0.0) << row.units;
        ASSERT_TRUE(reader.rewind());
        EXPECT_NEAR(reader.doubleValue(), row.gain, 1e-12) << row.units;
    }

    // Binding another channel starts unscaled again.
    auto metres = MemoryChannel::ofDoubles({0}, {1});
    metres->info()->setUnits(quor::units::UnitID(L"m", L"distance"));
    ChannelSampleReader reader(metres, 8);
    reader.setUnits(quor::units::UnitID(L"km", L"distance"));
    EXPECT_DOUBLE_EQ(reader.gain(), 0.001);
    reader.setChannel(MemoryChannel::ofDoubles({0}, {1}));
    EXPECT_EQ(reader.gain(), 1.0);
}

TEST(ChannelSampleReader, SetUnitsConvertsByTheUnitsOfTheChannelsLog)
{
    enum Units { BuiltIn, User, Broken };
    struct Row {
        const char* what;
        Units units;
        const char* from;
        const char* to;
        bool converts;
        double gain;
        double offset;
    } rows[] = {
        {"same quantity", BuiltIn, "distance:km", "distance:m", true, 1000, 0},
        {"with an offset", BuiltIn, "temperature:C", "temperature:F", true, 1.8, 32},
        {"other quantity", BuiltIn, "distance:km", "speed:km/h", false, 0, 0},
        {"source names no quantity", BuiltIn, "km", "distance:m", false, 0, 0},
        {"target names no quantity", BuiltIn, "distance:km", "m", false, 0, 0},
        {"neither names a quantity", BuiltIn, "km", "m", false, 0, 0},
        {"unknown unit", BuiltIn, "distance:furlong", "distance:m", false, 0, 0},
        {"user unit unknown to the built-in units", BuiltIn, "distance:hm", "distance:m", false, 0, 0},
        {"user unit against a built-in unit", User, "distance:hm", "distance:m", true, 100, 0},
        {"into a user unit", User, "distance:m", "distance:hm", true, 0.01, 0},
        {"absolute user unit", User, "distance:ch", "distance:m", true, 1 / 0.0497096954, 0},
        {"relative unit with an offset", User, "temperature:Ra", "temperature:C", true, 1 / 1.8, -(459.67 + 32) / 1.8},
        {"built-in units stay", User, "distance:km", "distance:mm", true, 1e6, 0},
        {"user unit without quantity", User, "hm", "distance:m", false, 0, 0},
        {"broken unit tree", Broken, "distance:lost", "distance:m", false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::shared_ptr<quor::units::UnitsModel> model;
        if (row.units == User)
            model = unitsWithUserUnits();
        else if (row.units == Broken)
            model = brokenUnits();
        // Without maths information the source answers the built-in units.
        UnitsHost host(model);
        quor::RCPtr<zel::test::SeriesSource> source(new zel::test::SeriesSource(&host));
        zel::LogChannelInfoPtr info = zel::LogChannelInfo::create();
        info->setRawType(Var::Double);
        info->setUnits(UnitID(quor::String(row.from)));
        info->setSampleCount(1);
        const zel::LogChannelPtr channel(new zel::LogDataChannel(source.get(), info, source->addDoubles({0}, {10})));

        ChannelSampleReader reader(channel, 8);
        // A conversion that fails keeps the gain and offset the reader had.
        reader.setUnits(UnitID(L"distance:mm"));
        const double gainBefore = reader.gain();
        const double offsetBefore = reader.offset();
        reader.setUnits(UnitID(quor::String(row.to)));
        const double gain = row.converts ? row.gain : gainBefore;
        const double offset = row.converts ? row.offset : offsetBefore;
        EXPECT_NEAR(reader.gain(), gain, 1e-9 * std::abs(gain));
        EXPECT_NEAR(reader.offset(), offset, 1e-9);
        ASSERT_TRUE(reader.rewind());
        EXPECT_NEAR(reader.doubleValue(), 10 * gain + offset, 1e-9 * std::abs(10 * gain + offset) + 1e-9);
    }
}

TEST(ChannelSampleReader, SensorScalingGivesEngineeringValues)
{
    zel::LogChannelInfoPtr info = zel::LogChannelInfo::create();
    info->setRawType(Var::UInt16);
    quor::RCPtr<zel::LogSensorInfo> sensor(new zel::LogSensorInfo);
    sensor->setLinear(0.5, 10);
    info->setSensorInfo(sensor);
    quor::RCPtr<MemoryChannel> channel(new MemoryChannel(
        {0, 100}, {TypedSample::fromInteger(Var::UInt16, 4), TypedSample::fromInteger(Var::UInt16, 8)}, info));
    ChannelSampleReader reader(channel, 8);
    ASSERT_TRUE(reader.rewind());
    EXPECT_EQ(reader.doubleValue(), 12.0);
    ASSERT_TRUE(reader.next());
    EXPECT_EQ(reader.doubleValue(), 14.0);
}

TEST(ChannelSampleReader, ValueAtInterpolatesByMode)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        LCInterpolation mode;
        int64_t time;
        double expected;
    } rows[] = {
        {LCInterpolation::Linear, 150, 15},  {LCInterpolation::Linear, 200, 20}, {LCInterpolation::Linear, 375, 37.5},
        {LCInterpolation::Hold, 150, 10},    {LCInterpolation::Cosine, 150, 15}, {LCInterpolation::Cosine, 125, 0},
        {LCInterpolation::Linear, 5000, 90}, {LCInterpolation::Linear, -1, nan},
    };
    for (const Row& row : rows) {
        ChannelSampleReader reader(tenSamples(), 4);
        reader.setInterpolationOverride(row.mode);
        const double value = reader.doubleValueAt(row.time);
        if (std::isnan(row.expected)) {
            EXPECT_TRUE(std::isnan(value)) << row.time;
        } else if (row.mode == LCInterpolation::Cosine && row.time == 125) {
            EXPECT_NEAR(value, 10 + 10 * (1 - std::cos(0.25 * 3.14159265358979)) / 2, 1e-9);
        } else {
            EXPECT_DOUBLE_EQ(value, row.expected) << int(row.mode) << " at " << row.time;
        }
    }

    // Without an override the channel's own mode counts (0, hold, by default).
    ChannelSampleReader reader(tenSamples(), 4);
    EXPECT_EQ(reader.interpolationMode(), 0);
    EXPECT_EQ(reader.doubleValueAt(150), 10.0);
}

TEST(ChannelSampleReader, DetachedOrMissingChannelHasNoData)
{
    auto channel = tenSamples();
    ChannelSampleReader reader(channel, 4);
    ASSERT_TRUE(reader.rewind());
    channel->setDetached(true);
    EXPECT_FALSE(reader.hasData());
    EXPECT_EQ(reader.sampleCount(), 0u);
    EXPECT_FALSE(reader.seek(500));
    EXPECT_FALSE(reader.rewind());
    EXPECT_FALSE(reader.loadBlock(3));
    EXPECT_TRUE(std::isnan(reader.doubleValue()));

    ChannelSampleReader unbound;
    EXPECT_FALSE(unbound.hasData());
    EXPECT_FALSE(unbound.rewind());
    EXPECT_FALSE(unbound.seek(0));
    EXPECT_EQ(unbound.sampleCount(), 0u);
}

TEST(ChannelSampleReader, RebindAndUnbind)
{
    ChannelSampleReader reader(tenSamples(), 4);
    ASSERT_TRUE(reader.loadBlock(6));
    auto other = MemoryChannel::ofDoubles({0, 6}, {-1, -2});
    ASSERT_TRUE(reader.rebind(other));
    EXPECT_EQ(reader.blockStart(), 0);
    EXPECT_EQ(reader.doubleValue(), -1.0);
    EXPECT_EQ(reader.sampleCount(), 2u);

    reader.unbind();
    EXPECT_FALSE(reader.channel());
    EXPECT_EQ(reader.blockStart(), -1);
    EXPECT_TRUE(std::isnan(reader.doubleValue()));

    // Moving a reader keeps its position.
    ChannelSampleReader source(tenSamples(), 4);
    ASSERT_TRUE(source.loadBlock(5));
    ChannelSampleReader moved(std::move(source));
    EXPECT_EQ(moved.doubleValue(), 50.0);
}

TEST(ChannelSampleReader, FollowsANewDescription)
{
    auto channel = MemoryChannel::ofDoubles({0, 100}, {1, 2});
    channel->info()->setUnits(quor::units::UnitID(L"m", L"distance"));
    ChannelSampleReader reader(channel, 8);
    reader.reset();
    EXPECT_EQ(reader.gain(), 1.0);
    channel->setUnits(quor::units::UnitID(L"km", L"distance")); // publishes a new description
    ASSERT_TRUE(reader.rewind());
    EXPECT_EQ(reader.gain(), 1000.0);
    EXPECT_EQ(reader.doubleValue(), 1000.0);
}

namespace {

// A memory channel that also hands out the raw bytes of its samples (their low bytes), as a log's streams do.
class RawMemoryChannel : public MemoryChannel {
public:
    using MemoryChannel::MemoryChannel;
    uint64_t readSamples(zel::SampleRequest& request, uint64_t& nextIndex) override
    {
        const uint64_t n = MemoryChannel::readSamples(request, nextIndex);
        for (uint64_t i = 0; i < n && request.raw; ++i)
            std::memcpy(request.raw + i * request.rawSize, samples()[request.start + i].bytes, request.rawSize);
        timesAsked += request.times && request.timesCapacity ? 1 : 0;
        return n;
    }
    int timesAsked = 0;
};

// count samples, period ns apart from 0, valued 0, 1, 2, ... on a fixed rate of period ns.
quor::RCPtr<RawMemoryChannel> fixedRate(int count, int64_t period)
{
    std::vector<int64_t> times;
    std::vector<TypedSample> values;
    for (int i = 0; i < count; ++i) {
        times.push_back(i * period);
        values.push_back(TypedSample::fromDouble(i));
    }
    zel::LogChannelInfoPtr info = MemoryChannel::defaultInfo(values);
    info->setRate(zel::LogRate{zel::LogRate::Periodic, period, 1000000000});
    return quor::RCPtr<RawMemoryChannel>(new RawMemoryChannel(times, values, info));
}

} // namespace

TEST(ChannelSampleReader, LateFirstSampleReadsAsALeadingNaNSample)
{
    const int64_t second = 1000000000;
    auto channel = MemoryChannel::ofDoubles({3 * second, 4 * second, 5 * second}, {30, 40, 50});
    ChannelSampleReader reader(channel, 2);
    EXPECT_TRUE(reader.hasLeadingSample());
    EXPECT_EQ(reader.sampleCount(), 4u);
    ASSERT_TRUE(reader.seek(second));
    EXPECT_EQ(reader.index(), 0u);
    EXPECT_EQ(reader.time(), 0);
    EXPECT_TRUE(std::isnan(reader.doubleValue()));
    reader.setInterpolationOverride(LCInterpolation::Linear);
    EXPECT_TRUE(std::isnan(reader.doubleValueAt(second)));
    EXPECT_FALSE(reader.seek(-1));

    // Reader indices are channel indices plus one: every real sample is read once, in order.
    std::vector<double> seen;
    std::vector<int64_t> times;
    ASSERT_TRUE(reader.rewind());
    while (reader.next()) {
        seen.push_back(reader.doubleValue());
        times.push_back(reader.time());
        EXPECT_EQ(reader.timeAtIndex(reader.index()), reader.time());
    }
    EXPECT_EQ(seen, (std::vector<double>{30, 40, 50}));
    EXPECT_EQ(times, (std::vector<int64_t>{3 * second, 4 * second, 5 * second}));
    EXPECT_EQ(reader.indexAtTime(4 * second + 1), 2);
    EXPECT_EQ(reader.indexAtTime(second), 0);
    ASSERT_TRUE(reader.seek(4 * second + 1));
    EXPECT_EQ(reader.index(), 2u);
    EXPECT_EQ(reader.doubleValue(), 40);

    // A distance reader holds the first value instead.
    ChannelSampleReader distance(channel, 2);
    distance.reset();
    EXPECT_FALSE(distance.hasLeadingSample());
    EXPECT_EQ(distance.sampleCount(), 3u);
    EXPECT_FALSE(distance.seek(second));
    EXPECT_EQ(distance.doubleValue(), 30);
}

TEST(ChannelSampleReader, FixedRateTimesAreComputed)
{
    const int64_t ms = 1000000;
    auto channel = fixedRate(1000, 10 * ms);
    ChannelSampleReader reader(channel, 16);
    EXPECT_EQ(reader.period(), 10 * ms);
    EXPECT_DOUBLE_EQ(reader.sampleRate(), 100.0);
    ASSERT_TRUE(reader.seek(25 * ms));
    EXPECT_EQ(reader.index(), 2u);
    EXPECT_EQ(reader.time(), 20 * ms);
    ASSERT_TRUE(reader.seek(995 * ms)); // in another block
    EXPECT_EQ(reader.index(), 99u);
    EXPECT_EQ(reader.time(), 990 * ms);
    EXPECT_EQ(reader.indexAtTime(5000 * ms), 500);
    EXPECT_EQ(reader.indexAtTime(50000 * ms), 999);
    EXPECT_EQ(reader.timeAtIndex(500), 5000 * ms);
    EXPECT_FALSE(reader.seek(-ms));
    ASSERT_TRUE(reader.rewind());
    int64_t walked = 0;
    do {
        EXPECT_EQ(reader.time(), int64_t(reader.index()) * 10 * ms);
        ++walked;
    } while (reader.next());
    EXPECT_EQ(walked, 1000);
    EXPECT_EQ(channel->timesAsked, 0); // no times were read

    // A tick of 1/1024 s is no whole number of nanoseconds: times are read from the channel.
    auto fractional = fixedRate(10, 976562);
    fractional->info()->setRate(zel::LogRate{zel::LogRate::Periodic, 1, 1024});
    ChannelSampleReader read(fractional, 4);
    EXPECT_EQ(read.period(), 0);
    ASSERT_TRUE(read.rewind());
    EXPECT_GT(fractional->timesAsked, 0);
}

TEST(ChannelSampleReader, KeepsTheBlockBeforeAStepBack)
{
    auto channel = fixedRate(1000, 10);
    ChannelSampleReader reader(channel, 256);
    ASSERT_TRUE(reader.loadBlock(500));
    ASSERT_TRUE(reader.loadBlock(300)); // the block before the loaded one
    EXPECT_EQ(reader.blockStart(), 244);
    EXPECT_EQ(reader.previousBlockStart(), 500);
    EXPECT_EQ(reader.doubleValue(), 300);
    const int reads = channel->reads;
    ASSERT_TRUE(reader.loadBlock(600)); // back without a read
    EXPECT_EQ(channel->reads, reads);
    EXPECT_EQ(reader.blockStart(), 500);
    EXPECT_EQ(reader.doubleValue(), 600);
    ASSERT_TRUE(reader.loadBlock(300));
    ASSERT_TRUE(reader.skip(255)); // across the end of block 244: the kept block 500
    EXPECT_EQ(reader.doubleValue(), 555);
    EXPECT_EQ(channel->reads, reads);
    ASSERT_TRUE(reader.loadLast());
    EXPECT_EQ(reader.index(), 999u);
    EXPECT_FALSE(reader.next());
}

TEST(ChannelSampleReader, CubicInterpolation)
{
    // Samples 0, 10, 20 and 40: fixed rate uses the four-point cubic, other rates the Hermite form with tangents
    // scaled by the neighbouring spans.
    const std::vector<double> values{0, 10, 20, 40};
    auto fixed = fixedRate(4, 100);
    for (size_t i = 0; i < values.size(); ++i)
        fixed->samples()[i] = TypedSample::fromDouble(values[i]);
    ChannelSampleReader onFixed(fixed, 2);
    onFixed.setInterpolationOverride(LCInterpolation::Cubic);
    // y0..y3 = 0, 10, 20, 40, g = 0.25: c = (40 - 20) - 0 + 10 = 30
    const double g = 0.25;
    const double c = 30;
    EXPECT_DOUBLE_EQ(onFixed.doubleValueAt(125), (0 - 10 - c) * g * g + c * g * g * g + (20 - 0) * g + 10);

    auto variable = MemoryChannel::ofDoubles({0, 100, 200, 300}, values);
    ChannelSampleReader onVariable(variable, 2);
    onVariable.setInterpolationOverride(LCInterpolation::Cubic);
    const double m0 = (20 - 0) / 2.0;
    const double d = (40 - 10) / 2.0 - m0;
    const double k = 3 * (20 - 10 - m0) - d;
    EXPECT_DOUBLE_EQ(onVariable.doubleValueAt(125), (d - 2 * k) / 3 * g * g * g + k * g * g + m0 * g + 10);
    // A straight line stays straight.
    auto line = MemoryChannel::ofDoubles({0, 100, 200, 300}, {0, 1, 2, 3});
    ChannelSampleReader onLine(line, 2);
    onLine.setInterpolationOverride(LCInterpolation::Cubic);
    EXPECT_DOUBLE_EQ(onLine.doubleValueAt(175), 1.75);
    // The last interval has no sample after it: linear there.
    EXPECT_DOUBLE_EQ(onVariable.doubleValueAt(250), 30);
}

TEST(ChannelSampleReader, RawValuesDecodeByTheStorageCode)
{
    struct Row {
        uint32_t code;
        uint64_t bits;
        uint8_t type;
        double expected;
    } rows[] = {
        {1, 0xff, Var::UInt8, 255},
        {129, 0xff, Var::UInt8, 255}, // one byte reads unsigned under the signed code too
        {2, 0xfffe, Var::UInt16, 65534},
        {130, 0xfffe, Var::Int16, -2},
        {3, 0xfffffe, Var::UInt32, 16777214},
        {131, 0xfffffe, Var::Int32, -2},
        {131, 0x7ffffe, Var::Int32, 8388606},
        {132, 0xfffffffe, Var::Int32, -2},
        {136, ~uint64_t(1), Var::Int64, -2},
        {0x8003, 0x010203, Var::UInt64, 0x010203},
    };
    for (const Row& row : rows) {
        TypedSample sample;
        sample.type = Var::UInt64;
        std::memcpy(sample.bytes, &row.bits, 8);
        zel::LogChannelInfoPtr info = MemoryChannel::defaultInfo({sample});
        info->setRawType(row.code);
        quor::RCPtr<RawMemoryChannel> channel(new RawMemoryChannel({0}, {sample}, info));
        ChannelSampleReader reader(channel, 4);
        ASSERT_TRUE(reader.rewind()) << row.code;
        EXPECT_EQ(reader.rawValue().type(), row.type) << row.code;
        EXPECT_EQ(reader.rawValue().toDouble(), row.expected) << row.code;
    }
    // Doubles have no decoder.
    ChannelSampleReader doubles(tenSamples(), 4);
    ASSERT_TRUE(doubles.rewind());
    EXPECT_EQ(doubles.rawValue().type(), 0);
}
