#include "logdata/channels/LogChannelInfo.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/archive/ArchiveXml.h"
#include "core/diag/Exception.h"
#include "logdata/channels/ChannelDescriptionXml.h"

using quor::String;
using quor::units::UnitID;
using zel::LogChannelInfo;
using zel::LogChannelInfoPtr;
using zel::LogRate;

namespace {

// A live channel standing for a description.
class InfoChannel : public zel::ILogChannelInfoSource {
public:
    explicit InfoChannel(LogChannelInfoPtr info) : m_info(std::move(info)) {}
    LogChannelInfoPtr info() const override { return m_info; }

private:
    LogChannelInfoPtr m_info;
};

quor::RCPtr<zel::LogSensorInfo> linearSensor(double gain, double offset, const wchar_t* name = L"sensor")
{
    quor::RCPtr<zel::LogSensorInfo> sensor(new zel::LogSensorInfo());
    sensor->setLinear(gain, offset);
    sensor->setName(name);
    return sensor;
}

std::string message(const std::exception& e)
{
    return e.what();
}

std::string utf8Of(const String& text)
{
    return text.ToStdString(wxConvUTF8);
}

} // namespace

TEST(LogChannelInfo, NewDescriptionHasTheDocumentedDefaults)
{
    LogChannelInfoPtr info = LogChannelInfo::create();
    EXPECT_EQ(info->rawType(), quorcom::Var::UInt16);
    EXPECT_EQ(info->rawSize(), 2u);
    EXPECT_EQ(info->swizzle(), -1);
    EXPECT_EQ(info->rate(), (LogRate{0, 1, 1}));
    EXPECT_EQ(info->flags(), static_cast<uint32_t>(zel::FlagsDefault));
    EXPECT_TRUE(info->hasFlag(zel::FlagEnabled) && info->hasFlag(zel::FlagAutoRange));
    EXPECT_EQ(info->standardDeviation(), -1.0);
    EXPECT_EQ(info->zeroIndex(), -1);
    EXPECT_EQ(info->sourceIndex(), -1);
    EXPECT_EQ(info->filterTaps(), 51);
    EXPECT_EQ(info->resamplePeriod(), 1.0);
    EXPECT_FALSE(info->identifier().isNull());
    EXPECT_NE(info->cacheTime(), 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(info->index(i), -1);
    EXPECT_FALSE(info->identifier() == LogChannelInfo::create()->identifier());
}

TEST(LogChannelInfo, RawSizeFollowsTheRawType)
{
    const struct {
        uint32_t type;
        uint32_t size;
    } rows[] = {{quorcom::Var::Double, 8},
                {quorcom::Var::Float, 4},
                {quorcom::Var::Int32, 4},
                {quorcom::Var::UInt8, 1},
                {0x8000, 0},
                {0x8010, 16}};
    for (const auto& row : rows) {
        LogChannelInfoPtr info = LogChannelInfo::create();
        info->setRawType(row.type);
        EXPECT_EQ(info->rawSize(), row.size) << row.type;
    }
}

TEST(LogChannelInfo, ChainsCopyFromTheBaseAndRefuseCycles)
{
    LogChannelInfoPtr base = LogChannelInfo::create();
    base->setRawType(quorcom::Var::Double);
    base->setSampleCount(10);
    LogChannelInfoPtr child = LogChannelInfo::create(base);
    LogChannelInfoPtr grandChild = LogChannelInfo::create(child);
    EXPECT_EQ(child->base(), base);
    EXPECT_EQ(child->rawType(), quorcom::Var::Double);
    EXPECT_EQ(child->rawSize(), 8u);
    EXPECT_EQ(grandChild->sampleCount(), 10);
    ASSERT_EQ(base->derived().size(), 1u);
    EXPECT_EQ(base->derived()[0], child);
    EXPECT_EQ(grandChild->root(), base);
    EXPECT_TRUE(grandChild->derivesFrom(base.get()));
    EXPECT_FALSE(base->derivesFrom(grandChild.get()));

    // Two levels down.
    base->setSampleCount(99);
    EXPECT_EQ(grandChild->sampleCount(), 99);

    // A base that is the description itself or derived from it is ignored.
    base->setBase(grandChild);
    base->setBase(base);
    EXPECT_EQ(base->base(), nullptr);

    // Moving to another base leaves the old one's derived list.
    LogChannelInfoPtr other = LogChannelInfo::create();
    child->setBase(other);
    EXPECT_TRUE(base->derived().empty());
    EXPECT_EQ(grandChild->root(), other);

    // A destroyed base leaves its derived descriptions without base.
    other.reset();
    EXPECT_EQ(child->base(), nullptr);
    EXPECT_EQ(grandChild->root(), child);
}

TEST(LogChannelInfo, LoopThroughABaseChannelEndsWalksAndIsReported)
{
    LogChannelInfoPtr a = LogChannelInfo::create();
    LogChannelInfoPtr b = LogChannelInfo::create(a);
    LogChannelInfoPtr bCopy = b->cloneBare(); // same identifier as b, not derived from a
    a->setBase(bCopy);
    ASSERT_EQ(a->base(), bCopy);
    InfoChannel channel(b);
    a->attachChannel(&channel);
    EXPECT_EQ(a->base(), b); // the live channel's description now stands for the base

    // a -> b -> a: the walks stop instead of running forever.
    EXPECT_TRUE(a->root() == a || a->root() == b);
    EXPECT_NO_FATAL_FAILURE(a->timeBase());
    try {
        a->derivesFrom(nullptr);
        FAIL() << "no exception";
    } catch (const quor::Exception& e) {
        EXPECT_EQ(message(e), "Cyclic channel source graph detected.");
    }
    // A base set while a channel is attached is only recorded.
    LogChannelInfoPtr later = LogChannelInfo::create();
    a->setBase(later);
    EXPECT_EQ(a->base(), b);
    ASSERT_EQ(a->furtherBases().size(), 1u);
    EXPECT_EQ(a->furtherBases()[0].lock(), later);
}

TEST(LogChannelInfo, AttachChannelChecksBaseAndIdentifier)
{
    LogChannelInfoPtr lonely = LogChannelInfo::create();
    InfoChannel someChannel(LogChannelInfo::create());
    try {
        lonely->attachChannel(&someChannel);
        FAIL() << "no exception";
    } catch (const quor::Exception& e) {
        EXPECT_EQ(message(e), "Invalid source info in channel fixup routine");
    }
    LogChannelInfoPtr base = LogChannelInfo::create();
    LogChannelInfoPtr child = LogChannelInfo::create(base);
    try {
        child->attachChannel(&someChannel);
        FAIL() << "no exception";
    } catch (const quor::Exception& e) {
        EXPECT_EQ(message(e), "Invalid source channel fixup");
    }
    EXPECT_EQ(child->baseChannel(), nullptr);
    InfoChannel sameChannel(base->clone());
    child->attachChannel(&sameChannel);
    EXPECT_EQ(child->baseChannel(), &sameChannel);
}

TEST(LogChannelInfo, ScalarAndTimeBaseFollowTheRate)
{
    const struct {
        uint8_t kind;
        int64_t samples;
        bool scalar;
    } rows[] = {{LogRate::Constant, 100, true},
                {LogRate::Variable, 1, false},
                {LogRate::Periodic, 1, true},
                {LogRate::Periodic, 2, false},
                {LogRate::Off, 0, true}};
    for (const auto& row : rows) {
        LogChannelInfoPtr info = LogChannelInfo::create();
        info->setRate(LogRate{row.kind, 1, 100});
        info->setSampleCount(row.samples);
        EXPECT_EQ(info->isScalar(), row.scalar) << int(row.kind) << " " << row.samples;
    }

    LogChannelInfoPtr base = LogChannelInfo::create();
    base->setRate(LogRate{LogRate::Periodic, 1, 100});
    LogChannelInfoPtr child = LogChannelInfo::create(base);
    child->setRate(LogRate{LogRate::Periodic, 1, 10});
    EXPECT_EQ(child->timeBase(), base->rate());
    child->setFlag(zel::FlagMaths, true);
    EXPECT_EQ(child->timeBase(), child->rate());
    EXPECT_EQ((LogRate{LogRate::Periodic, 1, 100}).periodNanoseconds(), 10000000);
    EXPECT_EQ((LogRate{LogRate::Burst, 3, 2000000000}).periodNanoseconds(), 1);
    EXPECT_EQ((LogRate{LogRate::Variable, 1, 1}).periodNanoseconds(), 0);
}

TEST(LogChannelInfo, UnitsSetters)
{
    LogChannelInfoPtr info = LogChannelInfo::create();
    const UnitID metres(L"m", L"distance");
    EXPECT_TRUE(info->setUnits(metres));
    EXPECT_FALSE(info->setUnits(metres)); // nothing to do
    EXPECT_TRUE(info->setDisplayUnits(UnitID(L"km", L"distance")));
    EXPECT_EQ(info->effectiveUnits(), UnitID(L"km", L"distance"));
    // The same base units while display units are set: the display units go.
    EXPECT_TRUE(info->setUnits(metres));
    EXPECT_EQ(info->displayUnits(), UnitID());
    EXPECT_EQ(info->units(), metres);
    // "unitless:" clears the base units.
    EXPECT_TRUE(info->setUnits(UnitID(String(L"unitless:"))));
    EXPECT_EQ(info->units(), UnitID());

    EXPECT_TRUE(info->setUserUnits(UnitID(L"ft", L"distance"), zel::UserScale{3.28, 0}));
    EXPECT_FALSE(info->setUserUnits(UnitID(L"ft", L"distance"), zel::UserScale{3.28, 0}));
    EXPECT_EQ(info->effectiveUnits(), UnitID(L"ft", L"distance"));
}

TEST(LogChannelInfo, ClonesKeepTheIdentifierAndResetIndexes)
{
    LogChannelInfoPtr info = LogChannelInfo::create();
    info->setName(L"Speed");
    info->setIndex(0, 4);
    info->setSensorInfo(linearSensor(2, 1));
    LogChannelInfoPtr child = LogChannelInfo::create(info);
    child->setName(L"Speed child");
    (void)info->cachedDecimals();

    LogChannelInfoPtr copy = info->clone();
    EXPECT_EQ(copy->identifier(), info->identifier());
    EXPECT_EQ(copy->name(), L"Speed");
    EXPECT_EQ(copy->index(0), -1);
    ASSERT_TRUE(copy->sensorInfo());
    EXPECT_NE(copy->sensorInfo().get(), info->sensorInfo().get());
    EXPECT_EQ(copy->sensorInfo()->gain(), 2.0);
    ASSERT_EQ(copy->derived().size(), 1u);
    EXPECT_NE(copy->derived()[0], child);
    EXPECT_EQ(copy->derived()[0]->name(), L"Speed child");
    EXPECT_EQ(copy->derived()[0]->base(), copy);
    EXPECT_EQ(info->derived().size(), 1u); // the original keeps its own

    LogChannelInfoPtr bare = info->cloneBare();
    EXPECT_TRUE(bare->derived().empty());
    EXPECT_FALSE(bare->sensorInfo());

    LogChannelInfoPtr shared = info->cloneShared();
    ASSERT_EQ(shared->derived().size(), 1u);
    EXPECT_EQ(shared->derived()[0], child);
    EXPECT_EQ(shared->sensorInfo().get(), info->sensorInfo().get());

    shared.reset(); // a shared clone going away leaves the children with their own base
    EXPECT_EQ(child->base(), info);

    LogChannelInfoPtr withSensor = info->cloneWithSensor();
    EXPECT_TRUE(withSensor->derived().empty());
    EXPECT_NE(withSensor->sensorInfo().get(), info->sensorInfo().get());
}

TEST(LogChannelInfo, ScalingGoesThroughTheBaseFirst)
{
    LogChannelInfoPtr base = LogChannelInfo::create();
    base->setSensorInfo(linearSensor(2, 1));
    LogChannelInfoPtr child = LogChannelInfo::create(base);
    EXPECT_EQ(child->toEngineering(3.0), 7.0); // base only
    child->setSensorInfo(linearSensor(10, 0));
    EXPECT_EQ(child->toEngineering(3.0), 70.0);
    EXPECT_DOUBLE_EQ(child->toRaw(70.0), 3.0);
    EXPECT_EQ(child->toEngineering(quorcom::Var::fromInteger(quorcom::Var::Int32, 3)).toDouble(), 70.0);
    child->setRawType(0x8000);
    EXPECT_EQ(child->toEngineering(3.0), 3.0);
    LogChannelInfoPtr plain = LogChannelInfo::create();
    const quorcom::Var raw = quorcom::Var::fromInteger(quorcom::Var::Int16, -5);
    EXPECT_EQ(plain->toEngineering(raw), raw);
    EXPECT_EQ(raw.toDouble(), -5.0);
    EXPECT_EQ(plain->sensorName(), L"");
    EXPECT_EQ(child->sensorName(), L"sensor");
}

TEST(LogChannelInfo, RangeInUse)
{
    using zel::ChannelRange;
    const struct {
        bool autoRange;
        ChannelRange data, display, configured, expected;
    } rows[] = {
        {true, {0, 10}, {1, 2}, {3, 4}, {0, 10}},
        {true, {5, 5}, {1, 2}, {3, 4}, {1, 2}},
        {true, {5, 5}, {2, 1}, {3, 4}, {3, 4}},
        {false, {0, 10}, {1, 2}, {3, 4}, {3, 4}},
    };
    int row = 0;
    for (const auto& r : rows) {
        LogChannelInfoPtr info = LogChannelInfo::create();
        info->setFlag(zel::FlagAutoRange, r.autoRange);
        info->setDataRange(r.data);
        info->setDisplayRange(r.display);
        info->setConfiguredRange(r.configured);
        EXPECT_EQ(info->rangeInUse(), r.expected) << "row " << row;
        ++row;
    }
}

TEST(LogChannelInfo, DecimalPlaces)
{
    const struct {
        const char* name;
        double gain;
        double standardDeviation;
        int32_t stored;
        bool maths;
        double rangeMax;
        int32_t expected;
    } rows[] = {
        {"unit step", 1.0, -1, -1, false, 0, 0},
        {"quarter step", 0.25, -1, -1, false, 0, 2},
        {"eighth step", 0.125, -1, -1, false, 0, 3},
        {"tenth step", 0.1, -1, -1, false, 0, 1},
        {"large step", 100.0, -1, -1, false, 0, 0},
        {"stored caps", 0.125, -1, 1, false, 0, 1},
        {"spread", 1.0, 0.05, -1, false, 0, 3},
        {"spread capped", 1.0, 0.05, 2, false, 0, 2},
        {"maths default", 1.0, -1, -1, true, 0, 2},
        {"maths stored", 1.0, -1, 5, true, 0, 5},
        {"flat scaling, empty range", 0.0, -1, -1, false, 0, 2},
        {"flat scaling, stored", 0.0, -1, 4, false, 0, 4},
    };
    for (const auto& row : rows) {
        LogChannelInfoPtr info = LogChannelInfo::create();
        info->setSensorInfo(linearSensor(row.gain, 0));
        info->setStandardDeviation(row.standardDeviation);
        info->setDecimals(row.stored);
        info->setFlag(zel::FlagMaths, row.maths);
        EXPECT_EQ(info->cachedDecimals(), row.expected) << row.name;
    }

    // A scaling that maps 0 and 1 to the same value measures the range in use through the scaling instead.
    class DeadBandSensor : public zel::LogSensorInfo {
    public:
        double toEngineering(double raw) const override { return raw < 5 ? 0 : raw; }
    };
    const struct {
        double maximum;
        int32_t expected;
    } ranges[] = {{1000, 1}, {100, 2}, {100000, 0}, {4, 2}};
    for (const auto& range : ranges) {
        LogChannelInfoPtr info = LogChannelInfo::create();
        info->setSensorInfo(quor::RCPtr<zel::LogSensorInfo>(new DeadBandSensor()));
        info->setFlag(zel::FlagAutoRange, false);
        info->setConfiguredRange({0, range.maximum});
        EXPECT_EQ(info->cachedDecimals(), range.expected) << range.maximum;
    }
}

TEST(LogChannelInfo, ChannelRecordRoundTrip)
{
    LogChannelInfoPtr info = LogChannelInfo::create();
    info->setName(L"Oil <pressure> & \"temp\"");
    info->setRawType(quorcom::Var::Int32);
    info->setSwizzle(0x0123456789ABCDEF);
    info->setBitMask(0xFFFFFFFFFFFFFFFFull);
    info->setBitShift(-3);
    info->setBitStart(200);
    info->setBitLength(12);
    info->setEndian(1);
    info->setArithmetic(2);
    info->setDeclaredInterpolation(3);
    info->setFlag(zel::FlagSigned, true);
    info->setFlag(zel::FlagEnabled, false);
    info->setFlag(zel::FlagResample, true);
    info->setFlag(zel::FlagAdjustment, true);
    info->setResamplePeriod(2.5);
    info->setConfiguredRange({-1.5, 1e10});
    info->setCacheTime(133000000000000000ull);
    info->setScript(L"'a' * 2\n+ 1");
    info->setCanDefinition(L"0x100:8");
    info->setComment(L"line1\r\nline2");
    info->setFormatText(L"%.2f");
    info->setUnits(UnitID(L"bar", L"pressure"));
    info->setAdjustmentBase(L"Oil");
    info->setOffset(quorcom::Var::fromInteger(quorcom::Var::Int16, -7));
    info->setDeclickThreshold(quorcom::Var::fromDouble(0.125));
    info->setFilterCutOffs(5, 50);
    info->setFilterTaps(21);
    info->setDeclickMaximumWidth(4);

    quor::ArchiveXml saving(quor::Archive::Saving);
    saving.beginElement(L"channel");
    info->serialize(saving);
    saving.endElement();
    String text;
    saving.toString(text);

    quor::ArchiveXml loading(quor::Archive::Loading);
    loading.fromString(text);
    ASSERT_TRUE(loading.beginElement(L"channel"));
    LogChannelInfoPtr read = LogChannelInfo::create();
    read->serialize(loading);

    EXPECT_EQ(read->name(), info->name());
    EXPECT_EQ(read->rawType(), quorcom::Var::Int32);
    EXPECT_EQ(read->rawSize(), 4u);
    EXPECT_EQ(read->swizzle(), info->swizzle());
    EXPECT_EQ(read->bitMask(), info->bitMask());
    EXPECT_EQ(read->bitShift(), -3);
    EXPECT_EQ(read->bitStart(), 200);
    EXPECT_EQ(read->bitLength(), 12);
    EXPECT_EQ(read->endian(), 1);
    EXPECT_EQ(read->arithmetic(), 2);
    EXPECT_EQ(read->interpolation(), 3);
    EXPECT_EQ(read->declaredInterpolation(), 3);
    EXPECT_EQ(read->flags(), info->flags());
    EXPECT_EQ(read->resamplePeriod(), 2.5);
    EXPECT_EQ(read->configuredRange(), info->configuredRange());
    EXPECT_EQ(read->cacheTime(), info->cacheTime());
    EXPECT_EQ(read->script(), info->script());
    EXPECT_EQ(read->canDefinition(), info->canDefinition());
    EXPECT_EQ(read->comment(), info->comment());
    EXPECT_EQ(read->formatText(), info->formatText());
    EXPECT_EQ(read->units(), info->units());
    EXPECT_EQ(read->adjustmentBase(), L"Oil");
    EXPECT_EQ(read->offset(), info->offset());
    EXPECT_EQ(read->declickThreshold(), info->declickThreshold());
    EXPECT_EQ(read->filterCutOff1(), 5.0);
    EXPECT_EQ(read->filterCutOff2(), 50.0);
    EXPECT_EQ(read->filterTaps(), 21);
    EXPECT_EQ(read->declickMaximumWidth(), 4);
    EXPECT_EQ(read->rate(), (LogRate{LogRate::Variable, 1, 1}));

    // The settings record uses "minimum"/"maximum" and reads back the same settings.
    quor::ArchiveXml settings(quor::Archive::Saving);
    settings.beginElement(L"settings");
    info->serializeSettings(settings);
    settings.endElement();
    String settingsText;
    settings.toString(settingsText);
    EXPECT_NE(settingsText.find(L"<minimum>"), String::npos);
    EXPECT_EQ(settingsText.find(L"<min>"), String::npos);
    quor::ArchiveXml settingsLoading(quor::Archive::Loading);
    settingsLoading.fromString(settingsText);
    ASSERT_TRUE(settingsLoading.beginElement(L"settings"));
    LogChannelInfoPtr settingsRead = LogChannelInfo::create();
    settingsRead->setFlag(zel::FlagAdjustment, true);
    settingsRead->serializeSettings(settingsLoading);
    EXPECT_EQ(settingsRead->configuredRange(), info->configuredRange());
    EXPECT_EQ(settingsRead->offset(), info->offset());
    EXPECT_EQ(settingsRead->rate(), (LogRate{LogRate::Off, 1, 1})); // only the channel record sets the rate
}

// An output stored with raw type 0 has no raw format of its own: it takes its stream description's raw type, size
// and layout, whatever layout fields its record holds. An output with a raw type keeps its own.
TEST(LogChannelInfo, OutputsOfRawTypeZeroTakeTheRawFormatOfTheirStream)
{
    const LogChannelInfoPtr stream = LogChannelInfo::create();
    stream->setRawType(quorcom::Var::Int24);
    stream->setSwizzle(0x0102FFFFFFFFFF00);
    stream->setBitMask(0x0FF0);
    stream->setBitShift(-4);
    stream->setBitStart(3);
    stream->setBitLength(9);
    stream->setEndian(1);
    stream->setArithmetic(2);
    const wchar_t* const ownLayout = L"<swizzle>5</swizzle><bitmask>255</bitmask><bitshift>2</bitshift>"
                                     L"<bitstart>1</bitstart><bitlength>7</bitlength><endian>0</endian>"
                                     L"<arithmetic>1</arithmetic>";
    const String xml = String(L"<channel><src_name>S</src_name>") + L"<output><name>zero</name><raw_type>0</raw_type>" +
                       ownLayout + L"</output>" + L"<output><name>zero alone</name><raw_type>0</raw_type></output>" +
                       L"<output><name>own</name><raw_type>132</raw_type>" + ownLayout + L"</output>" +
                       L"<output><name>unstated</name></output></channel>";
    ASSERT_TRUE(zel::readChannelDescriptionXml(xml, stream));
    ASSERT_EQ(stream->derived().size(), 4u);

    const struct {
        const char* name;
        bool inherits;
        uint32_t rawType;
        uint32_t rawSize;
        int64_t swizzle;
        uint64_t bitMask;
        int16_t bitShift;
        uint8_t bitStart;
        uint8_t bitLength;
        int32_t endian;
        int32_t arithmetic;
    } rows[] = {
        {"zero", true, quorcom::Var::Int24, 3, 0x0102FFFFFFFFFF00, 0x0FF0, -4, 3, 9, 1, 2},
        {"zero alone", true, quorcom::Var::Int24, 3, 0x0102FFFFFFFFFF00, 0x0FF0, -4, 3, 9, 1, 2},
        {"own", false, quorcom::Var::Int32, 4, 5, 255, 2, 1, 7, 0, 1},
        // No raw type in the record: the type its base had when it was made, and a layout of its own.
        {"unstated", false, quorcom::Var::Int24, 3, -1, 0, 0, 0, 0, 0, 0},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(row.name);
        const LogChannelInfoPtr& output = stream->derived()[i];
        EXPECT_EQ(output->inheritRawFormat(*stream), row.inherits);
        EXPECT_EQ(output->rawType(), row.rawType);
        EXPECT_EQ(output->rawSize(), row.rawSize);
        EXPECT_EQ(output->swizzle(), row.swizzle);
        EXPECT_EQ(output->bitMask(), row.bitMask);
        EXPECT_EQ(output->bitShift(), row.bitShift);
        EXPECT_EQ(output->bitStart(), row.bitStart);
        EXPECT_EQ(output->bitLength(), row.bitLength);
        EXPECT_EQ(output->endian(), row.endian);
        EXPECT_EQ(output->arithmetic(), row.arithmetic);
        EXPECT_FALSE(output->inheritRawFormat(*stream)) << "taken once, the format is the output's own";
    }
}

TEST(LogChannelInfo, DamagedChannelRecordKeepsDefaults)
{
    const wchar_t* document = L"<channel>"
                              L"<name>Damaged</name>"
                              L"<raw_type>seventy</raw_type>"
                              L"<swizzle>12abc</swizzle>"
                              L"<bitshift>70000</bitshift>"
                              L"<bitstart>-1</bitstart>"
                              L"<bitlength>300</bitlength>"
                              L"<bitmask>-5</bitmask>"
                              L"<enabled>maybe</enabled>"
                              L"<min>not a number</min>"
                              L"<max>12.5</max>"
                              L"<resample_ms></resample_ms>"
                              L"<is_adjustment>1</is_adjustment>"
                              L"<adjustment><offset>xyz</offset><offset_t>0</offset_t>"
                              L"<declick_thold>1.5</declick_thold><declick_thold_t>999</declick_thold_t>"
                              L"<filter_taps>9999999999999</filter_taps></adjustment>"
                              L"</channel>";
    quor::ArchiveXml loading(quor::Archive::Loading);
    loading.fromString(document);
    ASSERT_TRUE(loading.beginElement(L"channel"));
    LogChannelInfoPtr read = LogChannelInfo::create();
    const LogChannelInfoPtr defaults = LogChannelInfo::create();
    EXPECT_NO_THROW(read->serialize(loading));
    EXPECT_EQ(read->name(), L"Damaged");
    EXPECT_EQ(read->rawType(), defaults->rawType());
    EXPECT_EQ(read->rawSize(), defaults->rawSize());
    EXPECT_EQ(read->swizzle(), -1);
    EXPECT_EQ(read->bitShift(), 0);
    EXPECT_EQ(read->bitStart(), 0);
    EXPECT_EQ(read->bitLength(), 0);
    EXPECT_EQ(read->bitMask(), 0u);
    EXPECT_TRUE(read->hasFlag(zel::FlagEnabled));
    EXPECT_TRUE(read->hasFlag(zel::FlagAdjustment));
    EXPECT_EQ(read->configuredRange(), (zel::ChannelRange{0, 12.5}));
    EXPECT_EQ(read->resamplePeriod(), 1.0);
    EXPECT_EQ(read->offset(), defaults->offset());
    EXPECT_EQ(read->declickThreshold(), defaults->declickThreshold());
    EXPECT_EQ(read->filterTaps(), 51);
}

TEST(LogChannelInfo, LimitsKeyFollowsTheSettings)
{
    LogChannelInfoPtr info = LogChannelInfo::create();
    info->setCacheTime(1);
    const String key = info->limitsKey();
    // Eight words in upper-case hexadecimal without leading zeros.
    wxArrayString words = wxSplit(key, L' ');
    ASSERT_EQ(words.size(), 8u) << utf8Of(key);
    for (const wxString& word : words) {
        EXPECT_FALSE(word.empty());
        EXPECT_LE(word.length(), 8u);
        EXPECT_TRUE(word == L"0" || word[0] != L'0') << utf8Of(key);
        EXPECT_EQ(word, word.Upper());
    }
    EXPECT_EQ(info->clone()->limitsKey(), key); // same settings, same key

    // Every setting of the record changes the key; a field outside it does not.
    const std::function<void(LogChannelInfo&)> changes[] = {
        [](LogChannelInfo& i) { i.setFlag(zel::FlagEnabled, false); },
        [](LogChannelInfo& i) { i.setFlag(zel::FlagAutoRange, false); },
        [](LogChannelInfo& i) {
            i.setConfiguredRange({0, 1});
        },
        [](LogChannelInfo& i) { i.setFlag(zel::FlagResample, true); },
        [](LogChannelInfo& i) { i.setResamplePeriod(2.0); },
        [](LogChannelInfo& i) { i.setCacheTime(2); },
        [](LogChannelInfo& i) { i.setScript(L"1"); },
        [](LogChannelInfo& i) { i.setCanDefinition(L"x"); },
        [](LogChannelInfo& i) { i.setComment(L"x"); },
        [](LogChannelInfo& i) { i.setFlag(zel::FlagAdjustment, true); },
    };
    int index = 0;
    for (const auto& change : changes) {
        LogChannelInfoPtr copy = info->clone();
        change(*copy);
        EXPECT_NE(copy->limitsKey(), key) << "change " << index;
        ++index;
    }
    LogChannelInfoPtr renamed = info->clone();
    renamed->setName(L"other");
    EXPECT_EQ(renamed->limitsKey(), key);

    // The adjustment group counts only for adjustment channels.
    LogChannelInfoPtr adjustment = info->clone();
    adjustment->setFlag(zel::FlagAdjustment, true);
    const String adjustmentKey = adjustment->limitsKey();
    adjustment->setFilterTaps(3);
    EXPECT_NE(adjustment->limitsKey(), adjustmentKey);
}

TEST(LogChannelInfo, ConfigureReaderChoosesWhoScales)
{
    // Records the calls a description makes on a reader.
    class Recorder : public zel::SampleReaderScaling {
    public:
        void setScaling(double gain, double) override { calls += "set" + std::to_string(int(gain)) + " "; }
        void appendScaling(double gain, double) override { calls += "add" + std::to_string(int(gain)) + " "; }
        void noSensorInfo() override { calls += "none "; }
        std::string calls;
    };
    const struct {
        const char* name;
        bool baseSensor;
        bool baseInherits;
        bool childSensor;
        bool childMaths;
        const char* calls;
    } rows[] = {
        {"base then own", true, false, true, false, "set2 add3 "},
        {"base only", true, false, false, false, "set2 "},
        {"inheriting base: own only", true, true, true, false, "set3 "},
        {"inheriting base, no own sensor", true, true, false, false, "none "},
        {"maths: own only", true, false, true, true, "set3 "},
        {"nothing anywhere", false, false, false, false, "none "},
    };
    for (const auto& row : rows) {
        LogChannelInfoPtr base = LogChannelInfo::create();
        if (row.baseSensor)
            base->setSensorInfo(linearSensor(2, 0));
        base->setFlag(zel::FlagInheritsScaling, row.baseInherits);
        LogChannelInfoPtr child = LogChannelInfo::create(base);
        child->setFlag(zel::FlagMaths, row.childMaths);
        if (row.childSensor)
            child->setSensorInfo(linearSensor(3, 0));
        Recorder recorder;
        child->configureReader(recorder);
        EXPECT_EQ(recorder.calls, row.calls) << row.name;
    }
    // Without a base the description configures the reader itself.
    Recorder alone;
    LogChannelInfo::create()->configureReader(alone);
    EXPECT_EQ(alone.calls, "none ");

    // The inherits-scaling flag follows the base and the own sensor information.
    LogChannelInfoPtr base = LogChannelInfo::create();
    base->setFlag(zel::FlagInheritsScaling, true);
    LogChannelInfoPtr child = LogChannelInfo::create(base);
    child->updateDerivedFlag();
    EXPECT_TRUE(child->hasFlag(zel::FlagInheritsScaling));
    child->setSensorInfo(linearSensor(3, 0));
    EXPECT_FALSE(child->hasFlag(zel::FlagInheritsScaling));
    child->setSensorInfo(nullptr);
    EXPECT_TRUE(child->hasFlag(zel::FlagInheritsScaling));
}
