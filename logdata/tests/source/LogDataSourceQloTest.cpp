// Compound log files opened through their data source: the channels the source builds, every sample read back
// through the channels and through the source, markers, notes, and damaged files.
#include "logdata/source/LogDataSourceQlo.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <thread>

#include "core/diag/Exception.h"
#include "core/tests/support/TestText.h"
#include "core/text/CodePage.h"
#include "logdata/channels/BuiltinChannels.h"
#include "logdata/channels/Var.h"
#include "logdata/tests/support/QloTestWriter.h"
#include "tools/testmain/TestSupport.h"

namespace fs = std::filesystem;
using namespace zel;
using quorcom::Var;
using zel::test::Bytes;
using zel::test::qloEightTypeChannels;
using zel::test::qloFixedRateChannel;
using zel::test::qloIrregularChannel;
using zel::test::QloTestBlock;
using zel::test::QloTestChannel;
using zel::test::QloTestFile;
using zel::test::QloTestSample;

namespace {

using SourcePtr = quor::RCPtr<LogDataSourceQlo>;

using quor::test::pathText;

uint64_t bitsOf(const TypedSample& sample, uint32_t valueSize)
{
    uint64_t bits = 0;
    std::memcpy(&bits, sample.bytes, sizeof bits);
    return valueSize >= 8 ? bits : bits & ((uint64_t{1} << (8 * valueSize)) - 1);
}

class LogDataSourceQloTest : public testing::Test {
protected:
    fs::path write(const QloTestFile& file, uint32_t blockSize = 512)
    {
        const fs::path path = m_folder / ("log" + std::to_string(m_count++) + ".qlo");
        file.write(path, blockSize);
        return path;
    }

    static SourcePtr makeSource()
    {
        SourcePtr source(new LogDataSourceQlo(nullptr));
        source->setLimitsQueue(nullptr); // no limits thread in these tests
        return source;
    }

    fs::path m_folder = quor::test::makeTempFolder("qlosrc");
    int m_count = 0;
};

// Reads a whole channel through its readSamples in requests of `run` samples.
struct ReadBack {
    std::vector<TypedSample> samples;
    std::vector<int64_t> times;
};

ReadBack readAll(LogChannel& channel, uint64_t run)
{
    ReadBack out;
    std::vector<TypedSample> samples(run);
    std::vector<int64_t> times(run);
    const uint32_t type = channel.info()->rawType();
    uint64_t next = 0;
    for (;;) {
        SampleRequest request;
        request.start = next;
        request.samples = samples.data();
        request.samplesCapacity = run;
        request.times = times.data();
        request.timesCapacity = run;
        request.maxCount = run;
        request.expectedType = type;
        uint64_t after = 0;
        const uint64_t n = channel.readSamples(request, after);
        if (n == 0)
            break;
        EXPECT_EQ(after, next + n);
        out.samples.insert(out.samples.end(), samples.begin(), samples.begin() + static_cast<ptrdiff_t>(n));
        out.times.insert(out.times.end(), times.begin(), times.begin() + static_cast<ptrdiff_t>(n));
        next = after;
    }
    return out;
}

TEST_F(LogDataSourceQloTest, OpensIntoChannelsThatReadBackEverySampleAndBlockBoundary)
{
    const std::vector<QloTestChannel> channels = qloEightTypeChannels();
    QloTestFile file;
    file.setEcuInfo(u"M150", u"1.2");
    for (const QloTestChannel& c : channels)
        file.addChannel(c);
    file.setNotes(u"Practice 2, wet");
    file.setMetaNotes(u"<notes/>");
    file.setMarkers({{98000, 3, 7, u"Pit"}, {1500, 0, 0, u"Lap"}, {500, 1, 0, u""}});

    SourcePtr source = makeSource();
    quor::String error;
    ASSERT_TRUE(source->open(pathText(write(file)), &error)) << error.ToStdString();
    EXPECT_TRUE(source->isStreamed());
    EXPECT_EQ(source->sourceName(), L".qlo");

    const LogDataSource::ChannelsState state = source->channelsState();
    ASSERT_EQ(state->recordedChannels.size(), channels.size());
    int64_t duration = 0;
    for (size_t ci = 0; ci < channels.size(); ++ci) {
        const QloTestChannel& c = channels[ci];
        SCOPED_TRACE(c.stem);
        const std::vector<QloTestSample> expected = zel::test::qloExpectedSamples(c);
        const LogChannelPtr channel = source->channelByName(quor::String(c.stem));
        ASSERT_TRUE(channel);
        const LogChannelInfoPtr info = channel->info();
        EXPECT_EQ(info->units().unit, L"u" + quor::String(c.stem));
        EXPECT_EQ(info->rawType(), c.valueType);
        EXPECT_EQ(info->sampleCount(), static_cast<int64_t>(expected.size()));
        const bool fixed = c.offsetWidth == 0;
        EXPECT_EQ(dynamic_cast<LogDataChannelFixedRate*>(channel.get()) != nullptr, fixed);
        ASSERT_TRUE(dynamic_cast<LogDataChannel*>(channel.get()));
        const uint64_t index = dynamic_cast<LogDataChannel&>(*channel).channelIndex();

        // Everything through the channel, in runs that cross the block boundaries at odd places.
        const ReadBack all = readAll(*channel, 97);
        ASSERT_EQ(all.samples.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(all.samples[i].type, c.valueType) << i;
            ASSERT_EQ(bitsOf(all.samples[i], c.valueSize()), expected[i].bits) << i;
            ASSERT_EQ(all.times[i], expected[i].micros * 1000) << i;
        }

        // Everything through the source, as raw elements of the value size, in one request.
        std::vector<uint8_t> raw(expected.size() * c.valueSize() + 1, 0xCC);
        SampleRequest request;
        request.raw = raw.data();
        request.rawLength = expected.size() * c.valueSize();
        request.rawSize = c.valueSize();
        request.maxCount = expected.size() + 10;
        request.expectedType = c.valueType;
        uint64_t next = 0;
        ASSERT_EQ(source->readSamples(index, request, next), expected.size());
        EXPECT_EQ(next, expected.size());
        EXPECT_EQ(raw.back(), 0xCC) << "nothing past the raw buffer";
        for (size_t i = 0; i < expected.size(); ++i) {
            uint64_t bits = 0;
            std::memcpy(&bits, raw.data() + i * c.valueSize(), c.valueSize());
            ASSERT_EQ(bits, expected[i].bits) << i;
        }
        request.start = expected.size();
        EXPECT_EQ(source->readSamples(index, request, next), 0u);
        EXPECT_EQ(next, expected.size());

        // The first and last sample of every block and the step across each boundary, by start index; the time
        // and index conversions agree at each block start.
        size_t first = 0;
        for (size_t b = 0; b < c.blocks.size(); ++b) {
            SCOPED_TRACE(b);
            const size_t last = first + c.blocks[b].records.size() - 1;
            for (size_t at : {first, last}) {
                TypedSample pair[2];
                int64_t times[2];
                SampleRequest r;
                r.start = at;
                r.samples = pair;
                r.samplesCapacity = 2;
                r.times = times;
                r.timesCapacity = 2;
                r.maxCount = 2;
                r.expectedType = c.valueType;
                uint64_t after = 0;
                const uint64_t n = channel->readSamples(r, after);
                ASSERT_EQ(n, at + 1 < expected.size() ? 2u : 1u);
                EXPECT_EQ(after, at + n);
                for (uint64_t k = 0; k < n; ++k) {
                    EXPECT_EQ(bitsOf(pair[k], c.valueSize()), expected[at + k].bits);
                    EXPECT_EQ(times[k], expected[at + k].micros * 1000);
                }
            }
            EXPECT_EQ(channel->timeAtIndex(first), expected[first].micros * 1000);
            EXPECT_EQ(source->timeAtIndex(index, last), expected[last].micros * 1000);
            uint64_t found = 0;
            ASSERT_TRUE(channel->indexAtTime(expected[first].micros * 1000, found));
            EXPECT_EQ(found, first);
            if (!fixed) {
                // Between two samples: the one before.
                ASSERT_TRUE(source->indexAtTime(index, expected[last].micros * 1000 + 1, found));
                EXPECT_EQ(found, last);
            }
            first = last + 1;
        }
        uint64_t found = 99;
        ASSERT_TRUE(source->indexAtTime(index, -5, found));
        EXPECT_EQ(found, 0u);

        const int64_t end = fixed ? zel::test::qloTickMicros(c, expected.size()) * 1000 : expected.back().micros * 1000;
        if (!fixed) {
            EXPECT_EQ(channel->duration(), end);
        }
        duration = std::max(duration, end);
    }

    LogFileInfoRecord record;
    source->fileInfoLocked(record);
    EXPECT_EQ(record.channelCount, channels.size());
    EXPECT_EQ(record.endTime, duration);
    EXPECT_EQ(record.lapMarkerKind, 32);
    EXPECT_EQ(source->lapMarkerKind(), 32);

    // Markers in time order: type 0 is the lap marker (id 255, the lap marker kind), type t is id t - 1.
    const LogDataMarkerInfoPtr markers = source->markerInfo();
    ASSERT_TRUE(markers);
    ASSERT_EQ(markers->markers.size(), 3u);
    EXPECT_EQ(markers->markers[0].time, 500 * 1000000ll);
    EXPECT_EQ(markers->markers[0].id, 0u);
    EXPECT_EQ(markers->markers[1].id, 255u);
    EXPECT_EQ(markers->markers[1].kind, 32);
    EXPECT_EQ(markers->markers[1].comment, L"Lap");
    EXPECT_EQ(markers->markers[2].id, 2u);
    EXPECT_EQ(markers->markers[2].kind, 0);
    EXPECT_EQ(markers->markers[2].time, 98000 * 1000000ll);
    EXPECT_EQ(source->savedMarkers().size(), 3u);
    const LogDataLapInfoPtr laps = source->lapInfo();
    ASSERT_TRUE(laps);
    ASSERT_EQ(laps->laps.size(), 2u);
    EXPECT_EQ(laps->laps[0].end, 1500 * 1000000ll);

    EXPECT_EQ(source->notes(), L"Practice 2, wet");
    source->setNotes(L"dry");
    EXPECT_EQ(source->notes(), L"dry");
    EXPECT_EQ(source->metaNotes(), L"<notes/>");

    quor::String saveError;
    EXPECT_FALSE(source->save(&saveError, pathText(m_folder / "copy.qlo")));
    EXPECT_EQ(saveError, L"Cannot save QLO files yet.");
    EXPECT_FALSE(source->saveAs(pathText(m_folder / "copy.qlo"), nullptr));
    EXPECT_FALSE(fs::exists(m_folder / "copy.qlo"));
    LogChannelInfoPtr maths = LogChannelInfo::create();
    source->storedMathsAt(maths, 0);
    EXPECT_FALSE(maths);

    // After closing, the channels read nothing.
    const LogChannelPtr rpm = source->channelByName(L"RPM");
    source->close();
    EXPECT_EQ(readAll(*rpm, 64).samples.size(), 0u);
    uint64_t index = 0;
    EXPECT_FALSE(source->indexAtTime(0, 0, index));
    EXPECT_EQ(source->timeAtIndex(0, 1), 0);
}

TEST_F(LogDataSourceQloTest, RequestsStayWithinEveryOutputAndTheData)
{
    QloTestChannel lambda = qloIrregularChannel("Lambda", Var::Double, 2, {0}, 150, 2, 1);
    QloTestFile file;
    file.addChannel(lambda);
    const fs::path path = write(file);
    const std::vector<QloTestSample> expected = zel::test::qloExpectedSamples(lambda);

    SourcePtr source = makeSource();
    TypedSample samples[160];
    int64_t times[160];
    SampleRequest request;
    request.samples = samples;
    request.samplesCapacity = 160;
    request.maxCount = 150;
    request.expectedType = 72;
    uint64_t next = 77;
    EXPECT_EQ(source->readSamples(0, request, next), 0u) << "before loading";
    EXPECT_EQ(next, 77u);
    EXPECT_EQ(source->timeAtIndex(0, 3), 0);

    ASSERT_TRUE(source->open(pathText(path), nullptr));
    // Doubles for 150 samples, in file order.
    ASSERT_EQ(source->readSamples(0, request, next), 150u);
    EXPECT_EQ(next, 150u);
    for (size_t i = 0; i < 150; ++i) {
        ASSERT_EQ(samples[i].type, 72);
        ASSERT_EQ(bitsOf(samples[i], 8), expected[i].bits);
        ASSERT_EQ(samples[i].toDouble(), std::bit_cast<double>(expected[i].bits));
    }

    // The smallest output bounds the count.
    std::fill(std::begin(times), std::end(times), -1);
    request.start = 20;
    request.maxCount = 1000;
    request.times = times;
    request.timesCapacity = 30;
    EXPECT_EQ(source->readSamples(0, request, next), 30u);
    EXPECT_EQ(next, 50u);
    EXPECT_EQ(times[29], expected[49].micros * 1000);
    EXPECT_EQ(times[30], -1);

    // A raw size outside 1 to 8 reads nothing and leaves the buffer alone.
    uint8_t raw[64];
    std::memset(raw, 0xAB, sizeof raw);
    SampleRequest bad;
    bad.raw = raw;
    bad.rawLength = sizeof raw;
    bad.rawSize = 9;
    bad.maxCount = 4;
    EXPECT_EQ(source->readSamples(0, bad, next), 0u);
    EXPECT_EQ(raw[0], 0xAB);
    // Narrow raw elements keep the low-order bytes.
    bad.rawSize = 2;
    bad.start = 3;
    ASSERT_EQ(source->readSamples(0, bad, next), 4u);
    EXPECT_EQ(raw[0] | raw[1] << 8, static_cast<int>(expected[3].bits & 0xFFFF));
    EXPECT_EQ(raw[8], 0xAB);

    // Unknown channels and starts at or beyond the end.
    request.start = 0;
    EXPECT_EQ(source->readSamples(1, request, next), 0u);
    for (uint64_t start : {150ull, 151ull, ~0ull / 2, ~0ull}) {
        request.start = start;
        next = 0;
        EXPECT_EQ(source->readSamples(0, request, next), 0u) << start;
        EXPECT_EQ(next, start);
        EXPECT_EQ(source->timeAtIndex(0, start), 0) << start;
    }
    uint64_t index = 0;
    ASSERT_TRUE(source->indexAtTime(0, std::numeric_limits<int64_t>::max(), index));
    EXPECT_EQ(index, 149u);
    EXPECT_FALSE(source->indexAtTime(5, 0, index));
}

// Damaged files: each gives the reader's answer for it, and whatever opens reads safely.
TEST_F(LogDataSourceQloTest, DamagedFilesFailCleanlyOrOpenWhatIsSound)
{
    struct Row {
        const char* what;
        void (*edit)(QloTestFile&);
        bool opens;
        std::optional<const wchar_t*> error; // the exception's message when open throws
        size_t channels;                     // channels when it opens
        size_t rpmSamples;                   // samples of "RPM" when it opens (0: no such channel)
    };
    const Row rows[] = {
        {"intact", [](QloTestFile&) {}, true, {}, 3, 60},
        {"wrong magic", [](QloTestFile& f) { f.stream("RPM.qcf")[3] = 'X'; }, false, {}, 0, 0},
        {"format stream cut in its header", [](QloTestFile& f) { f.stream("RPM.qcf").resize(40); }, false, {}, 0, 0},
        {"data stream missing", [](QloTestFile& f) { f.removeStream("Speed.qcd"); }, false, {}, 0, 0},
        {"unsupported version", [](QloTestFile& f) { f.stream("Speed.qcf")[31] = 3; }, false,
         L"QLO version not supported by this application (version=3).", 0, 0},
        {"position record version 1",
         [](QloTestFile& f) {
             Bytes& b = f.stream("RPM.qcf");
             b[b.size() - 3 * 24 - 4] = 1;
         },
         false, L"Unsupported 'Position Record' version: 1", 0, 0},
        {"data stream cut inside a record",
         [](QloTestFile& f) { f.stream("RPM.qcd").resize(59 * 4 + 1); },
         true,
         {},
         3,
         59},
        {"position record beyond the data stream",
         [](QloTestFile& f) {
             Bytes& b = f.stream("RPM.qcf");
             const size_t at = b.size() - 24 + 8; // data offset of the last block
             for (int i = 0; i < 8; ++i)
                 b[at + i] = 0x7F;
         },
         true,
         {},
         3,
         60}, // the block before it runs to the end of the data
        {"zero tick length",
         [](QloTestFile& f) {
             QloTestChannel c = qloIrregularChannel("Zero", Var::UInt16, 2, {0}, 5, 1, 9);
             c.tickNumerator = 0;
             f.addChannel(c);
         },
         false,
         {},
         0,
         0},
        {"description is not XML",
         [](QloTestFile& f) {
             QloTestChannel c = qloIrregularChannel("Odd", Var::UInt16, 2, {0}, 5, 1, 9);
             c.description = u"<channel><output><name>Odd</name>";
             f.addChannel(c);
         },
         true,
         {},
         3,
         60},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QloTestFile file;
        file.addChannel(qloIrregularChannel("RPM", Var::Int16, 2, {0, 1000, 2000}, 20, 10, 1));
        file.addChannel(qloFixedRateChannel("Speed", Var::Float, 2, 30, 2));
        file.addChannel(qloIrregularChannel("Gear", Var::UInt8, 1, {5}, 10, 3, 3));
        row.edit(file);
        const fs::path path = write(file);

        SourcePtr source = makeSource();
        bool opened = false;
        try {
            opened = source->open(pathText(path), nullptr);
            EXPECT_FALSE(row.error.has_value()) << "expected an exception";
        } catch (const quor::Exception& e) {
            ASSERT_TRUE(row.error.has_value()) << e.message().ToStdString();
            EXPECT_EQ(e.message(), *row.error);
        }
        EXPECT_EQ(opened, row.opens);
        EXPECT_EQ(source->isOpen(), row.opens);
        if (!opened) {
            EXPECT_TRUE(source->channelsState()->recordedChannels.empty());
            SampleRequest request;
            TypedSample sample;
            request.samples = &sample;
            request.samplesCapacity = 1;
            request.maxCount = 1;
            uint64_t next = 0;
            EXPECT_EQ(source->readSamples(0, request, next), 0u);
            // A failed open leaves the source ready for another file.
            QloTestFile good;
            good.addChannel(qloIrregularChannel("RPM", Var::Int16, 2, {0}, 4, 10, 1));
            EXPECT_TRUE(source->open(pathText(write(good)), nullptr));
            continue;
        }
        EXPECT_EQ(source->channelsState()->recordedChannels.size(), row.channels);
        const LogChannelPtr rpm = source->channelByName(L"RPM");
        ASSERT_TRUE(rpm);
        EXPECT_EQ(readAll(*rpm, 7).samples.size(), row.rpmSamples);
        // Every channel reads completely and every conversion stays in range.
        for (const LogChannelPtr& channel : source->channelsState()->recordedChannels) {
            const ReadBack all = readAll(*channel, 13);
            EXPECT_EQ(static_cast<int64_t>(all.samples.size()), channel->info()->sampleCount())
                << channel->name().ToStdString();
            for (uint64_t i : {0ull, 1ull, 19ull, 20ull, 59ull, 60ull, 1000ull, ~0ull})
                channel->timeAtIndex(i);
            for (int64_t t :
                 {int64_t{0}, int64_t{1000000}, int64_t{15000000000}, std::numeric_limits<int64_t>::max()}) {
                uint64_t index;
                channel->indexAtTime(t, index);
            }
            channel->duration();
        }
    }
}

TEST_F(LogDataSourceQloTest, ExtremeTimeBasesSaturateInsteadOfOverflowing)
{
    // A tick of 10^12 seconds on an irregular channel, and a fixed-rate channel whose tick is below a microsecond.
    QloTestChannel slow = qloIrregularChannel("Slow", Var::Int16, 8, {0, 1ull << 40}, 3, 1ull << 30, 1);
    slow.tickNumerator = 1000000000000ull;
    slow.tickDenominator = 1;
    QloTestChannel fast = qloFixedRateChannel("Fast", Var::UInt16, 1, 50, 2);
    fast.tickNumerator = 1;
    fast.tickDenominator = 10000000; // 0.1 microseconds
    QloTestFile file;
    file.addChannel(slow);
    file.addChannel(fast);
    SourcePtr source = makeSource();
    ASSERT_TRUE(source->open(pathText(write(file)), nullptr));

    const LogChannelPtr channel = source->channelByName(L"Slow");
    ASSERT_TRUE(channel);
    const ReadBack all = readAll(*channel, 4);
    ASSERT_EQ(all.times.size(), 6u);
    EXPECT_EQ(all.times[0], 0);
    EXPECT_EQ(all.times.back(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(channel->duration(), std::numeric_limits<int64_t>::max());
    LogFileInfoRecord record;
    source->fileInfoLocked(record);
    EXPECT_EQ(record.endTime, std::numeric_limits<int64_t>::max());

    // The sub-microsecond channel has no usable rate, so no channel; the source still answers by seeking.
    EXPECT_FALSE(source->channelByName(L"Fast"));
    ASSERT_EQ(source->reader().channelCount(), 2u);
    uint64_t index = 0;
    ASSERT_TRUE(source->indexAtTime(1, 2000, index)); // 2 microseconds: tick 20
    EXPECT_EQ(index, 20u);
    EXPECT_EQ(source->timeAtIndex(1, 20), 2000);
}

TEST_F(LogDataSourceQloTest, ThreadsReadingOneStreamEachGetTheirOwnSamples)
{
    // Two outputs of one stream and a second stream, read by several threads at once: each read positions the
    // shared stream for itself.
    QloTestChannel shared = qloIrregularChannel("Shared", Var::Int32, 2, {0, 4000, 8000}, 1000, 3, 1);
    shared.description = zel::test::qloChannelXml(u"SRC", {{u"A"}, {u"B"}});
    QloTestFile file;
    file.addChannel(shared);
    file.addChannel(qloFixedRateChannel("Other", Var::UInt16, 4, 700, 2));
    SourcePtr source = makeSource();
    ASSERT_TRUE(source->open(pathText(write(file)), nullptr));
    const std::vector<QloTestSample> expected = zel::test::qloExpectedSamples(shared);

    std::vector<LogChannelPtr> channels = {source->channelByName(L"A"), source->channelByName(L"B"),
                                           source->channelByName(L"Other")};
    for (const LogChannelPtr& channel : channels)
        ASSERT_TRUE(channel);
    std::vector<ReadBack> results(6);
    {
        std::vector<std::thread> threads;
        for (size_t t = 0; t < results.size(); ++t)
            threads.emplace_back([&, t] { results[t] = readAll(*channels[t % 3], 17 + t); });
        for (std::thread& thread : threads)
            thread.join();
    }
    for (size_t t = 0; t < results.size(); ++t) {
        SCOPED_TRACE(t);
        if (t % 3 == 2) {
            EXPECT_EQ(results[t].samples.size(), 2800u);
            continue;
        }
        ASSERT_EQ(results[t].samples.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(bitsOf(results[t].samples[i], 4), expected[i].bits) << i;
            ASSERT_EQ(results[t].times[i], expected[i].micros * 1000) << i;
        }
    }
}

} // namespace
