// The channel descriptions of compound log files: the XML description reader, and the stream descriptions and
// channel list the compound reader builds from it.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/text/CodePage.h"
#include "logdata/channels/ChannelDescriptionXml.h"
#include "logdata/channels/Var.h"
#include "logdata/formats/compound/ZelQloReader.h"
#include "logdata/tests/support/QloTestWriter.h"
#include "tools/testmain/TestSupport.h"

namespace fs = std::filesystem;
using namespace zel;
using quorcom::Var;
using zel::test::QloTestBlock;
using zel::test::QloTestChannel;
using zel::test::QloTestFile;
using zel::test::QloTestOutput;

namespace {

quor::String text(const std::u16string& s)
{
    return quor::fromUtf16le(reinterpret_cast<const uint8_t*>(s.data()), s.size() * 2);
}

TEST(QloChannelDescriptionXml, ReadsSourceFieldsAndOneDerivedDescriptionPerOutput)
{
    const std::u16string xml = zel::test::qloChannelXml(
        u"ENGINE_SPEED",
        {{u"RPM", u"rpm", -1, u"<comment>engine</comment>"},
         {u"RPM_raw", u"", Var::Int32, u""},
         {u"Spare", u"", 0, u""}},
        u"<address>0x1F40</address><size>2</size><comcode>513</comcode><comcode32>70000</comcode32>"
        u"<signed>1</signed><units>AngularVelocity:rpm</units><raw_type>130</raw_type>");

    const LogChannelInfoPtr info = LogChannelInfo::create();
    // Left over from an earlier read: removed before reading.
    LogChannelInfo::create(info);
    info->setRate(LogRate{LogRate::Periodic, 1, 100});
    info->setRawType(Var::UInt8);
    ChannelDescriptionSource source;
    ASSERT_TRUE(readChannelDescriptionXml(text(xml), info, &source));

    EXPECT_EQ(info->name(), L"ENGINE_SPEED");
    EXPECT_EQ(source.address, 0x1F40u);
    EXPECT_EQ(source.size, 2u);
    EXPECT_EQ(source.comCode, 513u);
    EXPECT_EQ(source.comCode32, 70000u);
    EXPECT_TRUE(info->hasFlag(FlagSigned));
    EXPECT_EQ(info->units().quantity, L"AngularVelocity");
    EXPECT_EQ(info->units().unit, L"rpm");
    EXPECT_EQ(info->rawType(), 0x82u);
    EXPECT_EQ(info->rawSize(), 2u);
    EXPECT_EQ(info->rate(), (LogRate{LogRate::Variable, 1, 1}));

    ASSERT_EQ(info->derived().size(), 3u);
    const LogChannelInfoPtr& rpm = info->derived()[0];
    EXPECT_EQ(rpm->name(), L"RPM");
    EXPECT_EQ(rpm->units().unit, L"rpm");
    EXPECT_EQ(rpm->comment(), L"engine");
    EXPECT_EQ(rpm->base(), info);
    EXPECT_EQ(rpm->rawType(), 0x82u) << "an output without raw type takes the description's";
    EXPECT_EQ(info->derived()[1]->name(), L"RPM_raw");
    EXPECT_EQ(info->derived()[1]->rawType(), 0x84u);
    EXPECT_EQ(info->derived()[1]->rawSize(), 4u);
    EXPECT_EQ(info->derived()[2]->rawType(), 0u) << "the compound reader completes raw type 0 from its stream";
    EXPECT_EQ(info->derived()[2]->root(), info);
}

TEST(QloChannelDescriptionXml, TextsThatAreNotADescriptionLeaveOnlyTheReset)
{
    struct Row {
        const char* what;
        std::u16string text;
        bool read;
        size_t outputs;
    };
    const Row rows[] = {
        {"empty", u"", false, 0},
        {"plain text", u"RPM channel, 2 bytes", false, 0},
        {"binary", std::u16string(u"\x01\xFFFF<\x00\xD800", 5), false, 0},
        {"cut inside an output", u"<channel><src_name>A</src_name><output><name>X</name><unit>V", false, 0},
        {"unclosed root", u"<channel><output><name>X</name></output>", false, 0},
        {"other root", u"<sensor><output><name>X</name></output></sensor>", false, 0},
        {"no outputs", u"<channel><src_name>A</src_name></channel>", true, 0},
        {"unreadable numbers keep their values",
         u"<channel><raw_type>x</raw_type><comcode>-1</comcode>"
         u"<signed>maybe</signed><output/></channel>",
         true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const LogChannelInfoPtr info = LogChannelInfo::create();
        info->setName(L"kept");
        info->setRawType(Var::Int32);
        LogChannelInfo::create(info);
        info->setRate(LogRate{LogRate::Periodic, 1, 1000});
        ChannelDescriptionSource source;
        source.comCode = 7;
        EXPECT_EQ(readChannelDescriptionXml(text(row.text), info, &source), row.read);
        EXPECT_EQ(info->derived().size(), row.outputs);
        EXPECT_EQ(info->rate().kind, LogRate::Variable);
        EXPECT_EQ(info->rawType(), 0x84u);
        EXPECT_FALSE(info->hasFlag(FlagSigned));
        EXPECT_EQ(source.comCode, 7u);
        if (!row.read) {
            EXPECT_EQ(info->name(), L"kept");
        }
    }
}

class QloChannelsTest : public testing::Test {
protected:
    quor::String write(const QloTestFile& file)
    {
        const fs::path path = m_folder / ("log" + std::to_string(m_count++) + ".qlo");
        file.write(path);
        return quor::String::fromMultiByte(quor::CP_UTF8, path.string());
    }

    fs::path m_folder = quor::test::makeTempFolder("qloch");
    int m_count = 0;
};

QloTestChannel channel(std::string stem, uint32_t valueType, uint32_t offsetWidth, size_t records,
                       std::u16string description)
{
    QloTestChannel c;
    c.stem = std::move(stem);
    c.valueType = valueType;
    c.offsetWidth = offsetWidth;
    c.description = std::move(description);
    QloTestBlock block{0, {}};
    for (size_t i = 0; i < records; ++i)
        block.records.push_back({i * 2, i});
    c.blocks.push_back(block);
    return c;
}

TEST_F(QloChannelsTest, StreamDescriptionsAndTheirOutputsBecomeTheChannels)
{
    QloTestFile file;
    // Stream 0: irregular, three outputs, one of them with raw type 0.
    file.addChannel(
        channel("Engine", Var::Int16, 2, 10,
                zel::test::qloChannelXml(u"ENG", {{u"RPM", u"rpm"}, {u"RPM2", u"", 0}, {u"RPM4", u"", 4}})));
    // Stream 1: its description is not XML: no channels, and the streams after it still map right.
    file.addChannel(channel("Broken", Var::UInt8, 1, 4, u"not a description"));
    // Stream 2: a description without outputs.
    file.addChannel(channel("Silent", Var::UInt32, 4, 3, zel::test::qloChannelXml(u"SIL", {})));
    // Stream 3: fixed rate of 10 ms, two outputs.
    QloTestChannel fixed =
        channel("Speed", Var::Float, 0, 7, zel::test::qloChannelXml(u"SPD", {{u"Speed"}, {u"Speed2"}}));
    fixed.tickDenominator = 100;
    file.addChannel(fixed);

    ZelQloReader reader;
    ASSERT_TRUE(reader.open(write(file)));
    ASSERT_EQ(reader.streamCount(), 4u);
    const auto& streams = reader.streamInfos();
    for (size_t s = 0; s < streams.size(); ++s) {
        EXPECT_EQ(streams[s].info->sourceIndex(), static_cast<int32_t>(s));
        EXPECT_EQ(static_cast<uint64_t>(streams[s].info->sampleCount()), streams[s].sampleCount);
        EXPECT_EQ(streams[s].info->rawType(), streams[s].rawType);
    }
    EXPECT_TRUE(streams[0].descriptionRead);
    EXPECT_FALSE(streams[1].descriptionRead);
    EXPECT_TRUE(streams[2].descriptionRead);
    EXPECT_EQ(streams[0].info->name(), L"ENG");
    EXPECT_EQ(streams[0].info->rate().kind, LogRate::Variable);
    EXPECT_EQ(streams[3].info->rate(), (LogRate{LogRate::Periodic, 10000, 1000000}));

    struct Expected {
        const wchar_t* name;
        size_t stream;
        uint32_t rawType;
        uint8_t rateKind;
    };
    const Expected expected[] = {
        {L"RPM", 0, Var::Int16, LogRate::Variable},    {L"RPM2", 0, Var::Int16, LogRate::Variable},
        {L"RPM4", 0, Var::UInt32, LogRate::Variable},  {L"Speed", 3, Var::Float, LogRate::Periodic},
        {L"Speed2", 3, Var::Float, LogRate::Periodic},
    };
    ASSERT_EQ(reader.channelCount(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const LogChannelInfoPtr& info = reader.channelInfo(i);
        EXPECT_EQ(info->name(), expected[i].name);
        EXPECT_EQ(info->rawType(), expected[i].rawType);
        EXPECT_EQ(info->rate().kind, expected[i].rateKind);
        EXPECT_EQ(info->timeBase().kind, expected[i].rateKind);
        EXPECT_EQ(info->root(), streams[expected[i].stream].info);
        EXPECT_EQ(info->sampleCount(), static_cast<int64_t>(streams[expected[i].stream].sampleCount));
        EXPECT_EQ(&reader.streamForChannel(i), &reader.stream(expected[i].stream));
    }
    EXPECT_EQ(reader.channelInfo(3)->rate(), streams[3].info->rate());

    reader.close();
    EXPECT_EQ(reader.channelCount(), 0u);
}

} // namespace
