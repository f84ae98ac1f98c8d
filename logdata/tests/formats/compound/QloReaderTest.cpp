#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <unistd.h>

#include "core/diag/Exception.h"
#include "core/tests/support/TestText.h"
#include "core/text/CodePage.h"
#include "logdata/channels/Var.h"
#include "logdata/formats/compound/ZelQloReader.h"
#include "logdata/tests/support/QloTestWriter.h"
#include "tools/testmain/TestSupport.h"

namespace fs = std::filesystem;
using namespace zel;
using quorcom::Var;
using zel::test::Bytes;
using zel::test::qloEightTypeChannels;
using zel::test::qloExpectedSamples;
using zel::test::qloFixedRateChannel;
using zel::test::qloIrregularChannel;
using zel::test::QloTestBlock;
using zel::test::QloTestChannel;
using zel::test::QloTestFile;
using zel::test::QloTestRecord;
using zel::test::QloTestSample;
using zel::test::qloTickMicros;

namespace {

using quor::test::pathText;

// Reads up to count records with the operation whose element width equals the value size.
uint32_t readNative(QloReaderStream& s, uint64_t* values, int64_t* times, uint32_t count)
{
    std::vector<uint8_t> raw(static_cast<size_t>(count) * 8);
    uint32_t n = 0;
    switch (s.valueSize()) {
    case 1:
        n = s.readValues8(raw.data(), times, count);
        break;
    case 2:
        n = s.readValues16(raw.data(), times, count);
        break;
    case 3:
        n = s.readValues24(raw.data(), times, count);
        break;
    case 4:
        n = s.readValues32(raw.data(), times, count);
        break;
    default:
        n = s.readValues64(raw.data(), times, count);
        break;
    }
    for (uint32_t i = 0; i < n; ++i) {
        values[i] = 0;
        std::memcpy(&values[i], raw.data() + static_cast<size_t>(i) * s.valueSize(), s.valueSize());
    }
    return n;
}

class QloReaderTest : public testing::Test {
protected:
    fs::path write(const QloTestFile& file, const zel::test::QloTestLayout& layout = {})
    {
        const fs::path path = m_folder / ("log" + std::to_string(m_count++) + ".qlo");
        file.write(path, layout);
        return path;
    }

    // Writes a file with one channel and answers the reader (open or not).
    bool openOne(ZelQloReader& reader, const QloTestChannel& channel)
    {
        QloTestFile file;
        file.addChannel(channel);
        return reader.open(pathText(write(file)));
    }

    fs::path m_folder = quor::test::makeTempFolder("qlo");
    int m_count = 0;
};

TEST_F(QloReaderTest, ReadsBackEveryChannelSampleTimeAndBlockBoundary)
{
    const std::vector<QloTestChannel> channels = qloEightTypeChannels();
    QloTestFile file;
    file.setEcuInfo(u"M150", u"1.2.3");
    for (const QloTestChannel& c : channels)
        file.addChannel(c);
    file.setNotes(u"Practice 2, wet");
    file.setMetaNotes(u"<notes/>");
    file.setMarkers({{1500, 0, 0, u"Pit in"}, {98000, 3, 7, u""}});

    // Each stream in one run of blocks; and the streams taking turns through the file in blocks of 64 to 512 bytes,
    // as a logger writes them.
    zel::test::QloTestLayout scattered{128, {}, true};
    for (uint32_t i = 0; i < 2 * channels.size() + 4; ++i)
        scattered.streamBlockSizes.push_back(64 + i * 149 % 449);
    for (const zel::test::QloTestLayout& layout : {zel::test::QloTestLayout{512}, scattered}) {
        SCOPED_TRACE(layout.interleaved ? "scattered" : "in runs");
        ZelQloReader reader;
        ASSERT_TRUE(reader.open(pathText(write(file, layout))));
        EXPECT_EQ(reader.ecuType(), L"M150");
        EXPECT_EQ(reader.ecuVersion(), L"1.2.3");
        EXPECT_EQ(reader.notes(), L"Practice 2, wet");
        EXPECT_EQ(reader.metaNotes(), L"<notes/>");
        ASSERT_EQ(reader.markers().size(), 2u);
        EXPECT_EQ(reader.markers()[0].timeMillis, 1500);
        EXPECT_EQ(reader.markers()[0].text, L"Pit in");
        EXPECT_EQ(reader.markers()[1].type, 3u);
        EXPECT_EQ(reader.markers()[1].second, 7u);
        ASSERT_EQ(reader.streamCount(), channels.size());

        int64_t duration = 0;
        for (size_t ci = 0; ci < channels.size(); ++ci) {
            const QloTestChannel& c = channels[ci];
            SCOPED_TRACE(c.stem);
            QloReaderStream& s = reader.stream(ci);
            const QloStreamInfo& info = reader.streamInfos()[ci];
            const std::vector<QloTestSample> expected = qloExpectedSamples(c);
            EXPECT_EQ(info.streamIndex, ci);
            EXPECT_EQ(info.rawType, c.valueType);
            EXPECT_EQ(info.rawSize, c.valueSize());
            EXPECT_EQ(info.sampleCount, expected.size());
            EXPECT_EQ(quor::toUtf16(info.description), c.description);
            if (c.offsetWidth == 0) {
                EXPECT_EQ(info.rate.kind, 1);
                EXPECT_EQ(info.rate.numerator, static_cast<int64_t>(s.tickLengthMicros()));
                EXPECT_EQ(info.rate.denominator, 1000000);
            } else {
                EXPECT_EQ(info.rate.kind, 255);
            }

            // Everything, in runs of 64 as the data source reads.
            ASSERT_TRUE(s.seekBytePosition(0));
            std::vector<uint64_t> values(expected.size() + 64);
            std::vector<int64_t> times(expected.size() + 64);
            size_t got = 0;
            for (uint32_t n; (n = readNative(s, values.data() + got, times.data() + got, 64)) > 0;)
                got += n;
            ASSERT_EQ(got, expected.size());
            for (size_t i = 0; i < got; ++i) {
                ASSERT_EQ(values[i], expected[i].bits) << "sample " << i;
                ASSERT_EQ(times[i], expected[i].micros) << "sample " << i;
            }
            EXPECT_EQ(s.position() / s.recordSize(), expected.size());

            // The first and last sample of every block, and the step across each boundary.
            size_t first = 0;
            for (size_t b = 0; b < c.blocks.size(); ++b) {
                const size_t last = first + c.blocks[b].records.size() - 1;
                uint64_t value;
                int64_t time;
                ASSERT_TRUE(s.seekBytePosition(first * s.recordSize())) << "block " << b;
                ASSERT_EQ(readNative(s, &value, &time, 1), 1u);
                EXPECT_EQ(value, expected[first].bits) << "block " << b;
                EXPECT_EQ(time, expected[first].micros) << "block " << b;
                ASSERT_TRUE(s.seekBytePosition(last * s.recordSize()));
                uint64_t pair[2];
                int64_t pairTimes[2];
                const uint32_t n = readNative(s, pair, pairTimes, 2);
                EXPECT_EQ(pair[0], expected[last].bits) << "block " << b;
                EXPECT_EQ(pairTimes[0], expected[last].micros) << "block " << b;
                if (last + 1 < expected.size()) {
                    ASSERT_EQ(n, 2u);
                    EXPECT_EQ(pair[1], expected[last + 1].bits) << "block " << b;
                    EXPECT_EQ(pairTimes[1], expected[last + 1].micros) << "block " << b;
                } else {
                    EXPECT_EQ(n, 1u);
                }
                // Seeking by the time of each block's first sample lands on it.
                s.seekTimeMicros(static_cast<uint64_t>(expected[first].micros));
                int64_t next;
                ASSERT_TRUE(s.nextTime(next));
                EXPECT_EQ(next, expected[first].micros) << "block " << b;
                first = last + 1;
            }
            EXPECT_FALSE(s.seekBytePosition(expected.size() * s.recordSize()));

            // Times one by one from the start.
            s.seekTick(0);
            int64_t t;
            size_t count = 0;
            while (s.nextTime(t)) {
                ASSERT_LT(count, expected.size());
                ASSERT_EQ(t, expected[count].micros) << "sample " << count;
                ++count;
            }
            EXPECT_EQ(count, expected.size());
            duration =
                std::max(duration, c.offsetWidth == 0 ? qloTickMicros(c, expected.size()) : expected.back().micros);
        }
        EXPECT_EQ(reader.duration(), duration);

        reader.close();
        EXPECT_EQ(reader.streamCount(), 0u);
        EXPECT_TRUE(reader.streamInfos().empty());
        EXPECT_EQ(reader.duration(), 0);
        EXPECT_TRUE(reader.ecuType().empty());
    }
}

TEST_F(QloReaderTest, StreamsAreMatchedByPatternAndStayDense)
{
    QloTestFile file;
    file.addChannel(qloIrregularChannel("RPM", Var::Int16, 2, {0}, 5, 1, 1));
    file.addChannel(qloIrregularChannel("Throttle", Var::UInt16, 2, {0}, 5, 1, 2));
    QloTestChannel lambda = qloIrregularChannel("Lambda", Var::Double, 4, {}, 0, 1, 3); // indexes no block
    file.addChannel(lambda);
    QloTestChannel upper = qloIrregularChannel("Oil", Var::UInt8, 1, {0}, 3, 1, 4);
    file.addStream("logs/Oil.QCF", zel::test::qcfBytes(upper)); // data stream named from the stem alone
    file.addStream("Oil.qcd", zel::test::qcdBytes(upper));
    file.addStream("readme.qcfx", {1, 2, 3});

    ZelQloReader reader;
    ASSERT_TRUE(reader.open(pathText(write(file))));
    ASSERT_EQ(reader.streamCount(), 3u);
    EXPECT_EQ(reader.stream(0).header().streamIndex(), 0u);
    EXPECT_EQ(reader.stream(1).header().streamIndex(), 1u);
    EXPECT_EQ(reader.stream(2).header().streamIndex(), 2u);
    EXPECT_EQ(reader.stream(2).valueSize(), 1u);
    EXPECT_TRUE(reader.ecuType().empty());
    EXPECT_TRUE(reader.ecuVersion().empty());
    EXPECT_TRUE(reader.markers().empty());

    EXPECT_TRUE(ZelQloReader::matchesPattern("a.b.QcF", "*.qcf"));
    EXPECT_FALSE(ZelQloReader::matchesPattern("a.qcf.bak", "*.qcf"));
    EXPECT_TRUE(ZelQloReader::matchesPattern("ab", "?b"));
    EXPECT_EQ(ZelQloReader::dataStreamName("dir\\sub/x.y.qcf"), "x.y.qcd");

    // A format stream without its data stream fails the whole file and leaves the reader closed.
    file.removeStream("Throttle.qcd");
    EXPECT_FALSE(reader.open(pathText(write(file))));
    EXPECT_EQ(reader.streamCount(), 0u);
    EXPECT_TRUE(reader.path().empty());
}

TEST_F(QloReaderTest, FormatStreamFieldsAndRejections)
{
    struct Row {
        const char* what;
        void (*edit)(QloTestChannel&);
        std::optional<const wchar_t*> error; // thrown message; none: no throw
        bool opens;
        uint64_t tickNumerator, tickDenominator;
        uint32_t valueType;
    };
    const Row rows[] = {
        {"defaults", [](QloTestChannel&) {}, {}, true, 1, 1000, Var::Int16},
        {"version 0", [](QloTestChannel& c) { c.formatVersion = 0; }, {}, true, 1, 1000, Var::Int16},
        {"version 3", [](QloTestChannel& c) { c.formatVersion = 3; },
         L"QLO version not supported by this application (version=3).", false, 0, 0, 0},
        {"structure 20, ticks/s 0",
         [](QloTestChannel& c) {
             c.structureSize = 20;
             c.tickNumerator = 7; // not written
         },
         {},
         true,
         1,
         1000,
         Var::Int16},
        {"structure 20, ticks/s 250",
         [](QloTestChannel& c) {
             c.structureSize = 20;
             c.ticksPerSecond = 250;
         },
         {},
         true,
         1,
         250,
         Var::Int16},
        {"structure 36, denominator 0",
         [](QloTestChannel& c) {
             c.tickNumerator = 5;
             c.tickDenominator = 0;
         },
         {},
         true,
         1,
         1000,
         Var::Int16},
        {"structure 36, 3/1000000",
         [](QloTestChannel& c) { c.tickNumerator = 3, c.tickDenominator = 1000000; },
         {},
         true,
         3,
         1000000,
         Var::Int16},
        {"structure 37", [](QloTestChannel& c) { c.structureSize = 37; }, L"Unsupported record format structure size",
         false, 0, 0, 0},
        {"value type 0, size 4",
         [](QloTestChannel& c) {
             c.valueType = 0;
             c.dataSize = 4;
         },
         {},
         true,
         1,
         1000,
         Var::UInt32},
        {"Int32 with size 2",
         [](QloTestChannel& c) {
             c.valueType = Var::Int32;
             c.dataSize = 2;
         },
         L"Data field size mismatch with value type size", false, 0, 0, 0},
        {"position version 1", [](QloTestChannel& c) { c.positionVersion = 1; },
         L"Unsupported 'Position Record' version: 1", false, 0, 0, 0},
        {"offset width 5", [](QloTestChannel& c) { c.offsetWidth = 5; }, L"Invalid offset size", false, 0, 0, 0},
        {"offset width 0x102 (low byte 2)", [](QloTestChannel& c) { c.offsetWidth = 0x102; }, {}, false, 0, 0, 0},
        {"value type 0x05", [](QloTestChannel& c) { c.valueType = 0x05; }, {}, false, 0, 0, 0},
        {"value type 0, size 0",
         [](QloTestChannel& c) {
             c.valueType = 0;
             c.dataSize = 0;
         },
         {},
         false,
         0,
         0,
         0},
        {"zero tick", [](QloTestChannel& c) { c.tickNumerator = 0; }, {}, false, 0, 0, 0},
        {"tick beyond 63 bits", [](QloTestChannel& c) { c.tickNumerator = 1ull << 63; }, {}, false, 0, 0, 0},
        {"tick that cannot be scaled", [](QloTestChannel& c) { c.tickNumerator = 1ull << 62; }, {}, false, 0, 0, 0},
        {"denominator beyond 63 bits", [](QloTestChannel& c) { c.tickDenominator = ~0ull; }, {}, false, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QloTestChannel c = qloIrregularChannel("Ch", Var::Int16, 2, {0, 100}, 4, 10, 1);
        row.edit(c);
        // Records follow the edited layout so that good rows read back.
        ZelQloReader reader;
        if (row.error) {
            try {
                openOne(reader, c);
                ADD_FAILURE() << "no exception";
            } catch (const quor::Exception& e) {
                EXPECT_EQ(e.message(), *row.error);
            }
            EXPECT_EQ(reader.streamCount(), 0u);
            continue;
        }
        const bool opened = openOne(reader, c);
        if (std::string(row.what).starts_with("offset width 0x102")) {
            // Only the low byte counts: width 2.
            ASSERT_TRUE(opened);
            EXPECT_EQ(reader.stream(0).offsetWidth(), 2u);
            continue;
        }
        ASSERT_EQ(opened, row.opens);
        if (!opened) {
            EXPECT_EQ(reader.streamCount(), 0u);
            continue;
        }
        const QloChannelHeader& h = reader.stream(0).header();
        EXPECT_EQ(h.tickNumerator(), row.tickNumerator);
        EXPECT_EQ(h.tickDenominator(), row.tickDenominator);
        EXPECT_EQ(h.valueType(), row.valueType);
        EXPECT_EQ(h.positions().size(), 2u);
    }
}

TEST_F(QloReaderTest, DamagedFormatStreams)
{
    const QloTestChannel c = qloIrregularChannel("Ch", Var::Int16, 2, {0, 100, 200}, 4, 10, 1);
    const Bytes full = zel::test::qcfBytes(c);
    const size_t recordsStart = full.size() - 3 * QloChannelHeader::kPositionRecordSize;

    // Cut anywhere before the position records: the channel (and so the file) does not open, and nothing throws.
    for (size_t length = 0; length < recordsStart; ++length) {
        QloTestFile file;
        file.addChannel(c);
        file.stream("Ch.qcf").resize(length);
        ZelQloReader reader;
        EXPECT_FALSE(reader.open(pathText(write(file)))) << "cut at " << length;
    }
    // Cut inside the position records: the complete ones stay.
    for (size_t length = recordsStart; length <= full.size(); ++length) {
        QloTestFile file;
        file.addChannel(c);
        file.stream("Ch.qcf").resize(length);
        ZelQloReader reader;
        const size_t records = (length - recordsStart) / QloChannelHeader::kPositionRecordSize;
        if (records == 0) {
            ASSERT_TRUE(reader.open(pathText(write(file))));
            EXPECT_EQ(reader.streamCount(), 0u) << "a channel without blocks is skipped";
            continue;
        }
        ASSERT_TRUE(reader.open(pathText(write(file)))) << "cut at " << length;
        EXPECT_EQ(reader.stream(0).header().positions().size(), records) << "cut at " << length;
    }

    // A partial last record in a stream that ends exactly on a 4096-byte window boundary.
    QloTestChannel padded = qloIrregularChannel("Ch", Var::Int16, 2, {0, 100, 200, 300}, 4, 10, 1);
    padded.description.assign(1967, u'x');
    QloTestFile file;
    file.addChannel(padded);
    file.stream("Ch.qcf").resize(4096);
    ASSERT_EQ(zel::test::qcfBytes(padded).size(), 4096u + 13);
    ZelQloReader reader;
    ASSERT_TRUE(reader.open(pathText(write(file))));
    EXPECT_EQ(reader.stream(0).header().positions().size(), 3u);
    EXPECT_EQ(reader.stream(0).header().description().length(), 1967u);

    // A description length far beyond the stream, and a wrong magic.
    QloTestFile huge;
    huge.addChannel(c);
    Bytes& bytes = huge.stream("Ch.qcf");
    std::memset(bytes.data() + 35, 0xFF, 4);
    EXPECT_FALSE(reader.open(pathText(write(huge))));
    QloTestFile magic;
    magic.addChannel(c);
    magic.stream("Ch.qcf")[4] = 'X';
    EXPECT_FALSE(reader.open(pathText(write(magic))));
}

TEST_F(QloReaderTest, BlockLookup)
{
    struct Row {
        const char* what;
        uint32_t offsetWidth;
        std::vector<uint64_t> keys;
        uint64_t tick;
        int64_t block;
        uint32_t step;
        bool sorted;
    };
    const Row rows[] = {
        {"sorted, on a key", 2, {0, 100, 200}, 100, 1, 0, true},
        {"sorted, before a key", 2, {0, 100, 200}, 99, 0, 0, true},
        {"sorted, beyond the last", 2, {0, 100, 200}, 1000, 2, 0, true},
        {"sorted, before the first", 2, {50, 100, 200}, 10, 0, 0, true},
        {"uniform, inside the third", 0, {0, 500, 1000, 1500}, 1499, 2, 500, true},
        {"uniform, beyond the last", 0, {0, 500, 1000, 1500}, 10000, 3, 500, true},
        {"uniform, before the first", 0, {100, 600, 1100}, 20, 0, 500, true},
        {"not uniform", 0, {0, 500, 1200}, 1100, 1, 0, true},
        {"irregular channels have no step", 2, {0, 500, 1000}, 600, 1, 0, true},
        {"one record", 2, {300}, 5, 0, 0, true},
        {"unsorted, stops at a greater key", 2, {0, 300, 100, 200}, 250, 0, 0, false},
        {"unsorted, keeps the last not greater", 2, {0, 300, 100, 200}, 350, 3, 0, false},
        {"unsorted, first greater", 2, {400, 300}, 10, 0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QloTestChannel c;
        c.stem = "Ch";
        c.offsetWidth = row.offsetWidth;
        for (uint64_t key : row.keys)
            c.blocks.push_back({key, {{key, 1}}});
        ZelQloReader reader;
        ASSERT_TRUE(openOne(reader, c));
        const QloChannelHeader& h = reader.stream(0).header();
        EXPECT_EQ(h.uniformStep(), row.step);
        EXPECT_EQ(h.sorted(), row.sorted);
        EXPECT_EQ(h.firstKey(), row.keys.front());
        EXPECT_EQ(h.findBlock(row.tick), row.block);
    }
}

TEST_F(QloReaderTest, SeekingByTick)
{
    // Irregular channel: offsets 0, 10, 25 from key 1000, then a second block at 3000.
    QloTestChannel c;
    c.stem = "Ch";
    c.valueType = Var::Int16;
    c.offsetWidth = 2;
    c.blocks = {{1000, {{1000, 1}, {1010, 2}, {1025, 3}}}, {3000, {{3000, 4}, {3004, 5}}}};
    ZelQloReader reader;
    ASSERT_TRUE(openOne(reader, c));
    QloReaderStream& s = reader.stream(0);
    EXPECT_EQ(s.recordSize(), 4u);
    struct Row {
        uint64_t tick;
        int64_t micros; // time of the next record read
    };
    const Row rows[] = {{1010, 1010000}, {1020, 1010000}, {1000, 1000000}, {1025, 1025000}, {2999, 1025000},
                        {500, 1000000},  {3000, 3000000}, {3003, 3000000}, {5000, 3004000}};
    for (const Row& row : rows) {
        s.seekTick(row.tick);
        int64_t t;
        ASSERT_TRUE(s.nextTime(t)) << row.tick;
        EXPECT_EQ(t, row.micros) << row.tick;
    }
    EXPECT_EQ(s.endTick(), 3004u);
    EXPECT_EQ(reader.duration(), 3004000);

    // Fixed-rate float channel, one block from key 0.
    QloTestChannel f = qloFixedRateChannel("F", Var::Float, 1, 20, 1);
    ZelQloReader fixed;
    ASSERT_TRUE(openOne(fixed, f));
    QloReaderStream& fs = fixed.stream(0);
    fs.seekTick(7);
    EXPECT_EQ(fs.position(), 28u);
    fs.seekTick(500); // beyond the data: the block's start
    EXPECT_EQ(fs.position(), 0u);
    ASSERT_TRUE(fs.seekBytePosition(0));
    int64_t t = -1;
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(fs.nextTime(t));
    EXPECT_EQ(t, 6000);
    EXPECT_EQ(fs.endTick(), 20u);
    EXPECT_EQ(fs.position(), 28u) << "asking the end leaves the position";
    EXPECT_EQ(fixed.duration(), 20000);
}

TEST_F(QloReaderTest, ElementWidthsAndShortRuns)
{
    // Every value size, with and without tick offsets; the first value's bytes are 01 02 03 ... (its low bytes).
    QloTestFile file;
    std::vector<uint32_t> sizes;
    for (uint32_t size : {8u, 1u, 2u, 3u, 4u}) {
        for (uint32_t offsetWidth : {1u, 0u}) {
            const std::string stem = "V" + std::to_string(size) + "_" + std::to_string(offsetWidth);
            QloTestChannel c = offsetWidth == 0 ? qloFixedRateChannel(stem, size, 1, 6, 1)
                                                : qloIrregularChannel(stem, size, 1, {0}, 6, 1, 1);
            c.blocks[0].records[0].value = 0x0807060504030201ull;
            file.addChannel(c);
            sizes.push_back(size);
        }
    }
    ZelQloReader reader;
    ASSERT_TRUE(reader.open(pathText(write(file))));
    ASSERT_EQ(reader.streamCount(), sizes.size());

    // Each named width, and the same width given at run time. (A table of plain functions: gcc 12's bounds check
    // misreads calls through a table of member-function pointers.)
    using Read = uint32_t (*)(QloReaderStream&, void*);
    const Read reads[] = {nullptr,
                          [](QloReaderStream& s, void* e) { return s.readValues8(e, nullptr, 1); },
                          [](QloReaderStream& s, void* e) { return s.readValues16(e, nullptr, 1); },
                          [](QloReaderStream& s, void* e) { return s.readValues24(e, nullptr, 1); },
                          [](QloReaderStream& s, void* e) { return s.readValues32(e, nullptr, 1); },
                          [](QloReaderStream& s, void* e) { return s.readValues40(e, nullptr, 1); },
                          [](QloReaderStream& s, void* e) { return s.readValues48(e, nullptr, 1); },
                          [](QloReaderStream& s, void* e) { return s.readValues56(e, nullptr, 1); },
                          [](QloReaderStream& s, void* e) { return s.readValues64(e, nullptr, 1); }};
    for (unsigned width = 1; width <= 8; ++width) {
        for (size_t si = 0; si < sizes.size(); ++si) {
            for (bool named : {true, false}) {
                QloReaderStream& s = reader.stream(si);
                ASSERT_TRUE(s.seekBytePosition(0));
                uint8_t element[9];
                std::memset(element, 0xCC, sizeof element);
                ASSERT_EQ(named ? reads[width](s, element) : s.readValues(element, width, nullptr, 1), 1u);
                for (unsigned b = 0; b < width; ++b)
                    EXPECT_EQ(element[b], b < sizes[si] ? b + 1 : 0)
                        << "size " << sizes[si] << " offset width " << s.offsetWidth() << " width " << width << " byte "
                        << b;
                EXPECT_EQ(element[width], 0xCC) << "width " << width << ": nothing written past the element";
            }
        }
    }
    // Widths outside 1 to 8 read nothing and leave the position.
    QloReaderStream& w = reader.stream(0);
    ASSERT_TRUE(w.seekBytePosition(0));
    uint8_t none[16];
    EXPECT_EQ(w.readValues(none, 0, nullptr, 1), 0u);
    EXPECT_EQ(w.readValues(none, 9, nullptr, 1), 0u);
    EXPECT_EQ(w.position(), 0u);

    // Ten asked, four left.
    QloReaderStream& s = reader.stream(0);
    ASSERT_TRUE(s.seekBytePosition(2 * s.recordSize()));
    uint64_t values[10];
    int64_t times[10];
    std::fill(std::begin(times), std::end(times), -1);
    EXPECT_EQ(s.readValues64(values, times, 10), 4u);
    EXPECT_NE(times[3], -1);
    EXPECT_EQ(times[4], -1);
    EXPECT_EQ(s.readValues64(values, times, 10), 0u);
    EXPECT_EQ(s.readValues64(values, times, 0), 0u);
    int64_t t;
    ASSERT_TRUE(s.seekBytePosition(5 * s.recordSize()));
    EXPECT_TRUE(s.nextTime(t));
    EXPECT_FALSE(s.nextTime(t));
}

TEST_F(QloReaderTest, DamagedDataStreamsAndBlockIndexStayInRange)
{
    // A data stream cut inside its last record: the file opens, the cut record is not delivered.
    {
        QloTestChannel c = qloIrregularChannel("Ch", Var::Int32, 4, {0, 1000}, 10, 10, 1);
        QloTestFile file;
        file.addChannel(c);
        file.stream("Ch.qcd").resize(20 * 8 - 3);
        ZelQloReader reader;
        ASSERT_TRUE(reader.open(pathText(write(file))));
        QloReaderStream& s = reader.stream(0);
        EXPECT_EQ(reader.streamInfos()[0].sampleCount, 19u);
        const std::vector<QloTestSample> expected = qloExpectedSamples(c);
        ASSERT_TRUE(s.seekBytePosition(0));
        uint64_t values[32];
        int64_t times[32];
        ASSERT_EQ(readNative(s, values, times, 32), 19u);
        EXPECT_EQ(values[18], expected[18].bits);
        EXPECT_EQ(reader.duration(), expected[18].micros);
    }

    // Position records pointing beyond the data stream, backwards, or at its very end: reads stay inside the
    // stream and deliver each record's bytes at most once per pass; the rest of the file opens.
    struct Row {
        const char* what;
        std::vector<uint64_t> offsets; // data offsets of the three blocks (records are 10 x 4 bytes each)
    };
    const Row rows[] = {
        {"last beyond", {0, 40, 1ull << 40}}, {"middle beyond", {0, ~0ull, 80}}, {"first beyond", {~0ull - 3, 40, 80}},
        {"backwards", {0, 80, 40}},           {"at the end", {0, 40, 120}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QloTestChannel c = qloIrregularChannel("Ch", Var::Int16, 2, {0, 1000, 2000}, 10, 10, 1);
        QloTestChannel other = qloFixedRateChannel("Other", Var::UInt8, 2, 10, 2);
        QloTestFile file;
        file.addChannel(c);
        file.addChannel(other);
        Bytes& qcf = file.stream("Ch.qcf");
        const size_t recordsAt = qcf.size() - 3 * QloChannelHeader::kPositionRecordSize;
        for (size_t b = 0; b < 3; ++b) {
            for (unsigned i = 0; i < 8; ++i)
                qcf[recordsAt + b * 24 + 8 + i] = static_cast<uint8_t>(row.offsets[b] >> (8 * i));
        }
        ZelQloReader reader;
        ASSERT_TRUE(reader.open(pathText(write(file))));
        ASSERT_EQ(reader.streamCount(), 2u);
        QloReaderStream& s = reader.stream(0);
        uint64_t values[200];
        int64_t times[200];
        s.seekTick(0);
        const uint32_t n = readNative(s, values, times, 200);
        EXPECT_LE(n, 60u);
        for (uint64_t at = 0; at <= 130; ++at) {
            if (s.seekBytePosition(at)) {
                EXPECT_LE(readNative(s, values, times, 200), 60u);
            }
        }
        for (uint64_t tick : {0ull, 5ull, 1000ull, 2500ull, ~0ull}) {
            s.seekTick(tick);
            int64_t t;
            while (s.nextTime(t)) {
            }
        }
        s.endTimeMicros();
        // The undamaged channel reads completely.
        QloReaderStream& o = reader.stream(1);
        ASSERT_TRUE(o.seekBytePosition(0));
        EXPECT_EQ(readNative(o, values, times, 200), 20u);
    }
}

// A file cut short while the reader has it open (its streams taking turns in small blocks, read through the file's
// mapping): each stream delivers its samples up to where its bytes end now and stops there, and nothing crashes.
TEST_F(QloReaderTest, FileCutShortWhileOpen)
{
    const std::vector<QloTestChannel> channels = qloEightTypeChannels();
    QloTestFile file;
    for (const QloTestChannel& c : channels)
        file.addChannel(c);
    const fs::path path = write(file, {128, std::vector<uint32_t>(2 * channels.size(), 96), true});
    const long page = ::sysconf(_SC_PAGESIZE);
    const auto cut = static_cast<uintmax_t>(fs::file_size(path) / 2 / page * page);
    ZelQloReader reader;
    ASSERT_TRUE(reader.open(pathText(path)));
    ASSERT_EQ(reader.streamCount(), channels.size());
    fs::resize_file(path, cut);

    size_t shortened = 0;
    for (size_t ci = 0; ci < channels.size(); ++ci) {
        SCOPED_TRACE(channels[ci].stem);
        const std::vector<QloTestSample> expected = qloExpectedSamples(channels[ci]);
        QloReaderStream& s = reader.stream(ci);
        std::vector<uint64_t> values(expected.size() + 64);
        std::vector<int64_t> times(expected.size() + 64);
        size_t got = 0;
        if (s.seekBytePosition(0)) {
            for (uint32_t n; (n = s.readValues64(values.data() + got, times.data() + got, 64)) > 0;)
                got += n;
        }
        ASSERT_LE(got, expected.size());
        for (size_t i = 0; i < got; ++i) {
            ASSERT_EQ(values[i], expected[i].bits) << "sample " << i;
            ASSERT_EQ(times[i], expected[i].micros) << "sample " << i;
        }
        shortened += got < expected.size();
        s.seekTick(0);
        for (int64_t t; s.nextTime(t);) {
        }
        s.endTick();
    }
    EXPECT_GT(shortened, 0u);
}

TEST_F(QloReaderTest, HugeTicksSaturateInsteadOfWrapping)
{
    QloTestChannel c = qloIrregularChannel("Ch", Var::Int16, 8, {0, 1ull << 62}, 3, 1ull << 58, 1);
    c.tickNumerator = 1000000000000ull; // 10^12 seconds per tick
    c.tickDenominator = 1;
    ZelQloReader reader;
    ASSERT_TRUE(openOne(reader, c));
    QloReaderStream& s = reader.stream(0);
    EXPECT_EQ(s.ticksToMicros(2), 2000000000000000000);
    EXPECT_EQ(s.ticksToMicros(1ull << 62), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(reader.duration(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(s.microsToTicks(3000000000000000000ull), 3u);
    s.seekTimeMicros(~0ull);
    int64_t t;
    EXPECT_TRUE(s.nextTime(t));
}

TEST_F(QloReaderTest, FileLevelStreamsAndContainerDamage)
{
    const QloTestChannel c = qloIrregularChannel("Ch", Var::Int16, 2, {0, 100}, 20, 3, 1);
    struct Row {
        const char* what;
        void (*edit)(QloTestFile&);
        const wchar_t* ecuType;
        const wchar_t* ecuVersion;
        const wchar_t* notes;
        size_t markers;
    };
    const Row rows[] = {
        {"complete", [](QloTestFile&) {}, L"ECU", L"V1", L"Notes", 2},
        {"ecu version cut", [](QloTestFile& f) { f.stream("ecu_info").resize(4 + 6 + 3); }, L"ECU", L"", L"Notes", 2},
        {"ecu type cut", [](QloTestFile& f) { f.stream("ecu_info").resize(5); }, L"", L"", L"Notes", 2},
        {"notes count huge", [](QloTestFile& f) { std::memset(f.stream("notes").data(), 0xFF, 4); }, L"ECU", L"V1", L"",
         2},
        {"last marker cut", [](QloTestFile& f) { f.stream("markers.qlm").pop_back(); }, L"ECU", L"V1", L"Notes", 1},
        {"marker version 1", [](QloTestFile& f) { f.stream("markers.qlm")[24] = 1; }, L"ECU", L"V1", L"Notes", 0},
        {"marker header only", [](QloTestFile& f) { f.stream("markers.qlm").resize(20); }, L"ECU", L"V1", L"Notes", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QloTestFile file;
        file.setEcuInfo(u"ECU", u"V1");
        file.addChannel(c);
        file.setNotes(u"Notes");
        file.setMarkers({{10, 0, 0, u"a"}, {20, 1, 2, u"bc"}});
        row.edit(file);
        ZelQloReader reader;
        ASSERT_TRUE(reader.open(pathText(write(file))));
        EXPECT_EQ(reader.ecuType(), row.ecuType);
        EXPECT_EQ(reader.ecuVersion(), row.ecuVersion);
        EXPECT_EQ(reader.notes(), row.notes);
        EXPECT_EQ(reader.markers().size(), row.markers);
        EXPECT_EQ(reader.streamCount(), 1u);
    }

    ZelQloReader reader;
    EXPECT_FALSE(reader.open(pathText(m_folder / "missing.qlo")));
    {
        std::ofstream(m_folder / "plain.qlo") << "not a compound file at all, just some text that is long enough";
    }
    EXPECT_FALSE(reader.open(pathText(m_folder / "plain.qlo")));

    // The whole file cut at many lengths: open answers (or reports a bad format) and every read stays in range.
    QloTestFile file;
    file.addChannel(c);
    file.addChannel(qloFixedRateChannel("F", Var::Double, 2, 30, 2));
    file.setNotes(u"Notes");
    const fs::path whole = write(file, {128});
    const auto size = fs::file_size(whole);
    std::vector<char> bytes(size);
    std::ifstream(whole, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(size));
    for (size_t length = 0; length < size; length += 37) {
        const fs::path cut = m_folder / "cut.qlo";
        std::ofstream(cut, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(length));
        ZelQloReader r;
        bool opened = false;
        try {
            opened = r.open(pathText(cut));
        } catch (const quor::Exception&) {
        }
        if (!opened)
            continue;
        for (size_t i = 0; i < r.streamCount(); ++i) {
            uint64_t values[128];
            int64_t times[128];
            r.stream(i).seekTick(0);
            EXPECT_LE(r.stream(i).readValues64(values, times, 128), 60u);
        }
    }
}

} // namespace
