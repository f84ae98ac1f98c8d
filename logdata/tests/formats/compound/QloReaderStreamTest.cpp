// Decoding the records of compound log channels: every value type with every offset width through every read, in
// runs that cross the blocks of the channel and of the container, from files decoded in place through their mapping
// and from files read ahead with system calls; files cut short under an open reader; exact times of ticks that are
// no whole number of microseconds; a broken link in a data stream's chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

#include "core/io/CompoundFile.h"
#include "core/tests/support/TestText.h"
#include "logdata/channels/BuiltinChannels.h"
#include "logdata/channels/Var.h"
#include "logdata/formats/compound/ZelQloReader.h"
#include "logdata/source/LogDataSourceQlo.h"
#include "logdata/tests/support/QloTestWriter.h"
#include "tools/testmain/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using quorcom::Var;
using zel::QloReaderStream;
using zel::TypedSample;
using zel::ZelQloReader;
using zel::test::QloTestChannel;
using zel::test::QloTestFile;
using zel::test::QloTestLayout;
using zel::test::QloTestSample;

// The two ways runs are decoded: streams in blocks smaller than a page, taking turns through the file, in place from
// its mapping; streams in runs of page-sized blocks, read ahead with system calls.
struct DecodePath {
    const char* what;
    QloTestLayout layout;
};
const DecodePath kDecodePaths[] = {{"small blocks in place", QloTestLayout{96, {}, true}},
                                   {"page blocks read ahead", QloTestLayout{4096}}};

// Ticks as numerator / denominator seconds: a whole number of microseconds, and fractions of one.
struct TickFraction {
    uint64_t numerator;
    uint64_t denominator;
};
constexpr TickFraction kTickFractions[] = {{1, 1000}, {1, 1024}, {1, 3000}, {7, 10}};

// Channel number `index`: three blocks of 700 records of a value type, with tick offsets of a width (0: a fixed
// rate) whose last offsets come near the largest the width holds, and one of the tick fractions.
QloTestChannel decodedChannel(uint32_t type, uint32_t offsetWidth, size_t index)
{
    const std::string stem = "V" + std::to_string(index);
    QloTestChannel c;
    if (offsetWidth == 0) {
        c = zel::test::qloFixedRateChannel(stem, type, 3, 700, index);
    } else {
        const uint64_t step = offsetWidth == 1   ? 0
                              : offsetWidth == 2 ? 90
                              : offsetWidth == 3 ? 20000
                              : offsetWidth == 4 ? 6000000
                                                 : uint64_t{1} << 30;
        c = zel::test::qloIrregularChannel(stem, type, offsetWidth, {5, 1000003, uint64_t{1} << 33}, 700, step, index);
    }
    const TickFraction tick = kTickFractions[index % std::size(kTickFractions)];
    c.tickNumerator = tick.numerator;
    c.tickDenominator = tick.denominator;
    return c;
}

uint64_t littleEndianBits(const uint8_t* bytes, unsigned width)
{
    uint64_t bits = 0;
    for (unsigned i = 0; i < width; ++i)
        bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return bits;
}

// Every record of the stream through each read: typed samples with nanoseconds in runs of 97, elements of the
// value's size with microseconds in runs of 1000, 8-byte elements with nanoseconds in one read that asks for more
// than there is, and 5-byte elements with microseconds in runs of 7 from the last record of the first block on.
void expectEveryRead(QloReaderStream& s, const std::vector<QloTestSample>& expected)
{
    const size_t count = expected.size();
    const unsigned size = s.valueSize();

    std::vector<TypedSample> samples(count + 97);
    std::vector<int64_t> times(count + 97);
    ASSERT_TRUE(s.seekBytePosition(0));
    size_t got = 0;
    for (uint32_t n; (n = s.readTypedSamples(samples.data() + got, 0x5A, times.data() + got, 97)) > 0;)
        got += n;
    ASSERT_EQ(got, count);
    for (size_t i = 0; i < count; ++i) {
        uint64_t bits;
        std::memcpy(&bits, samples[i].bytes, sizeof bits);
        ASSERT_EQ(samples[i].type, 0x5A) << "typed sample " << i;
        ASSERT_EQ(bits, expected[i].bits) << "typed sample " << i;
        ASSERT_EQ(times[i], expected[i].nanos) << "typed sample " << i;
    }

    std::vector<uint8_t> elements((count + 1000) * 8);
    ASSERT_TRUE(s.seekBytePosition(0));
    got = 0;
    for (uint32_t n; (n = s.readValues(elements.data() + got * size, size, times.data() + got, 1000)) > 0;)
        got += n;
    ASSERT_EQ(got, count);
    for (size_t i = 0; i < count; ++i) {
        ASSERT_EQ(littleEndianBits(elements.data() + i * size, size), expected[i].bits) << "element " << i;
        ASSERT_EQ(times[i], expected[i].micros) << "element " << i;
    }

    ASSERT_TRUE(s.seekBytePosition(0));
    ASSERT_EQ(s.readValuesNanos(elements.data(), 8, times.data(), static_cast<uint32_t>(count + 5)), count);
    for (size_t i = 0; i < count; ++i) {
        ASSERT_EQ(littleEndianBits(elements.data() + i * 8, 8), expected[i].bits) << "wide element " << i;
        ASSERT_EQ(times[i], expected[i].nanos) << "wide element " << i;
    }
    EXPECT_EQ(s.readValuesNanos(elements.data(), 8, times.data(), 1), 0u) << "nothing after the end";

    const size_t from = 699;
    ASSERT_TRUE(s.seekBytePosition(from * s.recordSize()));
    got = 0;
    for (uint32_t n; (n = s.readValues(elements.data() + got * 5, 5, times.data() + got, 7)) > 0;)
        got += n;
    ASSERT_EQ(got, count - from);
    for (size_t i = 0; i < got; ++i) {
        ASSERT_EQ(littleEndianBits(elements.data() + i * 5, 5), expected[from + i].bits & 0xFFFFFFFFFFull)
            << "5-byte element " << i;
        ASSERT_EQ(times[i], expected[from + i].micros) << "5-byte element " << i;
    }
}

TEST(QloReaderStream, EveryValueTypeWithEveryOffsetWidthDecodesExactly)
{
    constexpr uint32_t kValueTypes[] = {Var::UInt8,  Var::UInt16, Var::UInt24, Var::UInt32, Var::UInt64, Var::Float,
                                        Var::Double, Var::Int8,   Var::Int16,  Var::Int24,  Var::Int32,  Var::Int64};
    constexpr uint32_t kOffsetWidths[] = {0, 1, 2, 3, 4, 8};
    std::vector<QloTestChannel> channels;
    QloTestFile file;
    for (uint32_t type : kValueTypes) {
        for (uint32_t width : kOffsetWidths) {
            channels.push_back(decodedChannel(type, width, channels.size()));
            file.addChannel(channels.back());
        }
    }
    const fs::path folder = quor::test::makeTempFolder("qlodecode");
    for (const DecodePath& path : kDecodePaths) {
        SCOPED_TRACE(path.what);
        const fs::path log = folder / (std::to_string(path.layout.blockSize) + ".qlo");
        file.write(log, path.layout);
        ZelQloReader reader;
        ASSERT_TRUE(reader.open(quor::test::pathText(log)));
        ASSERT_EQ(reader.streamCount(), channels.size());
        for (size_t i = 0; i < channels.size(); ++i) {
            const QloTestChannel& c = channels[i];
            SCOPED_TRACE("value type " + std::to_string(c.valueType) + ", offset width " +
                         std::to_string(c.offsetWidth) + ", tick " + std::to_string(c.tickNumerator) + "/" +
                         std::to_string(c.tickDenominator));
            expectEveryRead(reader.stream(i), zel::test::qloExpectedSamples(c));
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
}

// The eight-type log cut in half while a reader has it open, on either path: each stream delivers its samples up to
// where its bytes end now and stops there, and nothing crashes.
TEST(QloReaderStream, FileCutShortUnderTheReaderEndsTheReadsOnEitherPath)
{
    const std::vector<QloTestChannel> channels = zel::test::qloEightTypeChannels();
    QloTestFile file;
    for (const QloTestChannel& c : channels)
        file.addChannel(c);
    const fs::path folder = quor::test::makeTempFolder("qlocut");
    const long page = ::sysconf(_SC_PAGESIZE);
    for (const DecodePath& path : kDecodePaths) {
        SCOPED_TRACE(path.what);
        const fs::path log = folder / (std::to_string(path.layout.blockSize) + ".qlo");
        file.write(log, path.layout);
        ZelQloReader reader;
        ASSERT_TRUE(reader.open(quor::test::pathText(log)));
        ASSERT_EQ(reader.streamCount(), channels.size());
        fs::resize_file(log, fs::file_size(log) / 2 / page * page);
        size_t shortened = 0;
        for (size_t ci = 0; ci < channels.size(); ++ci) {
            SCOPED_TRACE(channels[ci].stem);
            const std::vector<QloTestSample> expected = zel::test::qloExpectedSamples(channels[ci]);
            QloReaderStream& s = reader.stream(ci);
            std::vector<TypedSample> samples(expected.size() + 64);
            std::vector<int64_t> times(expected.size() + 64);
            size_t got = 0;
            if (s.seekBytePosition(0)) {
                for (uint32_t n; (n = s.readTypedSamples(samples.data() + got, 1, times.data() + got, 64)) > 0;)
                    got += n;
            }
            ASSERT_LE(got, expected.size());
            for (size_t i = 0; i < got; ++i) {
                uint64_t bits;
                std::memcpy(&bits, samples[i].bytes, sizeof bits);
                ASSERT_EQ(bits, expected[i].bits) << "sample " << i;
                ASSERT_EQ(times[i], expected[i].nanos) << "sample " << i;
            }
            shortened += got < expected.size();
        }
        EXPECT_GT(shortened, 0u);
    }
}

// A link in the chain of a data stream that points back (damage) makes its block unreadable: the stream's reads end
// with the whole records of the blocks before it, on either path.
TEST(QloReaderStream, BrokenLinkEndsTheReadsAfterTheRecordsBeforeIt)
{
    const std::vector<QloTestChannel> channels = zel::test::qloEightTypeChannels();
    QloTestFile file;
    for (const QloTestChannel& c : channels)
        file.addChannel(c);
    constexpr size_t kLambda = 2; // 1500 records of 12 bytes: five blocks of a page or more
    constexpr size_t kDamagedBlock = 3;
    const fs::path folder = quor::test::makeTempFolder("qlolink");
    for (const DecodePath& path : kDecodePaths) {
        SCOPED_TRACE(path.what);
        const fs::path log = folder / (std::to_string(path.layout.blockSize) + ".qlo");
        file.write(log, path.layout);
        // The link at the start of block 3 of the data stream, found by walking the chain, points back.
        int64_t block = -1;
        uint32_t blockSize = 0;
        {
            quor::CompoundFile compound;
            ASSERT_TRUE(compound.open(quor::test::pathText(log)));
            for (const quor::CompoundFileEntry& entry : compound.entries()) {
                if (entry.name == channels[kLambda].stem + ".qcd") {
                    block = entry.firstBlock;
                    blockSize = entry.blockSize;
                }
            }
        }
        ASSERT_GT(block, 0);
        std::fstream bytes(log, std::ios::in | std::ios::out | std::ios::binary);
        for (size_t i = 0; i < kDamagedBlock; ++i) {
            bytes.seekg(block);
            bytes.read(reinterpret_cast<char*>(&block), sizeof block);
        }
        const int64_t backwards = 8;
        bytes.seekp(block);
        bytes.write(reinterpret_cast<const char*>(&backwards), sizeof backwards);
        bytes.close();

        ZelQloReader reader;
        ASSERT_TRUE(reader.open(quor::test::pathText(log)));
        QloReaderStream& s = reader.stream(kLambda);
        const std::vector<QloTestSample> expected = zel::test::qloExpectedSamples(channels[kLambda]);
        const size_t intact = kDamagedBlock * (blockSize - 8) / s.recordSize();
        ASSERT_LT(intact, expected.size());
        std::vector<TypedSample> samples(expected.size());
        std::vector<int64_t> times(expected.size());
        ASSERT_TRUE(s.seekBytePosition(0));
        size_t got = 0;
        for (uint32_t n; (n = s.readTypedSamples(samples.data() + got, 1, times.data() + got, 64)) > 0;)
            got += n;
        ASSERT_EQ(got, intact);
        for (size_t i = 0; i < got; ++i) {
            uint64_t bits;
            std::memcpy(&bits, samples[i].bytes, sizeof bits);
            ASSERT_EQ(bits, expected[i].bits) << "sample " << i;
            ASSERT_EQ(times[i], expected[i].nanos) << "sample " << i;
        }
    }
}

// Reads a whole channel through its readSamples in requests of 11 samples.
std::vector<int64_t> channelTimes(zel::LogChannel& channel)
{
    std::vector<int64_t> all;
    TypedSample samples[11];
    int64_t times[11];
    for (uint64_t next = 0;;) {
        zel::SampleRequest request;
        request.start = next;
        request.samples = samples;
        request.samplesCapacity = 11;
        request.times = times;
        request.timesCapacity = 11;
        request.maxCount = 11;
        request.expectedType = channel.info()->rawType();
        const uint64_t n = channel.readSamples(request, next);
        if (n == 0)
            break;
        all.insert(all.end(), times, times + n);
    }
    return all;
}

// Three ticks per millisecond on a fixed-rate channel and ticks of 1/1024 s on an irregular one: the stream's rate is
// the tick's exact fraction, and every time the channels and the data source give is the exact tick time, floored to
// whole nanoseconds.
TEST(ZelQloReader, TicksOfNoWholeNumberOfMicrosecondsGiveExactRatesAndTimes)
{
    QloTestChannel third = zel::test::qloFixedRateChannel("Third", Var::Int16, 2, 40, 1);
    third.tickDenominator = 3000;
    QloTestChannel binary = zel::test::qloIrregularChannel("Binary", Var::UInt16, 2, {0, 3001}, 30, 7, 2);
    binary.tickDenominator = 1024;
    QloTestFile file;
    file.addChannel(third);
    file.addChannel(binary);
    const fs::path log = quor::test::makeTempFolder("qlotick") / "log.qlo";
    file.write(log);

    ZelQloReader reader;
    ASSERT_TRUE(reader.open(quor::test::pathText(log)));
    const zel::QloRate rate = reader.streamInfos()[0].rate;
    EXPECT_EQ(rate.kind, 1);
    EXPECT_EQ(rate.numerator, 1);
    EXPECT_EQ(rate.denominator, 3000);
    EXPECT_EQ(reader.stream(1).ticksToNanos(3), 2929687) << "3/1024 s";

    quor::RCPtr<zel::LogDataSourceQlo> source(new zel::LogDataSourceQlo(nullptr));
    source->setLimitsQueue(nullptr);
    ASSERT_TRUE(source->open(quor::test::pathText(log), nullptr));
    int64_t end = 0;
    for (const QloTestChannel* c : {&third, &binary}) {
        SCOPED_TRACE(c->stem);
        const std::vector<QloTestSample> expected = zel::test::qloExpectedSamples(*c);
        const zel::LogChannelPtr channel = source->channelByName(quor::String(c->stem));
        ASSERT_TRUE(channel);
        const uint64_t index = dynamic_cast<zel::LogDataChannel&>(*channel).channelIndex();
        EXPECT_EQ(channelTimes(*channel), [&] {
            std::vector<int64_t> nanos;
            for (const QloTestSample& sample : expected)
                nanos.push_back(sample.nanos);
            return nanos;
        }());
        for (size_t i : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{7}, expected.size() - 1}) {
            EXPECT_EQ(channel->timeAtIndex(i), expected[i].nanos) << i;
            EXPECT_EQ(source->timeAtIndex(index, i), expected[i].nanos) << i;
            uint64_t found = 0;
            ASSERT_TRUE(source->indexAtTime(index, expected[i].nanos, found));
            EXPECT_EQ(found, i);
            ASSERT_TRUE(channel->indexAtTime(expected[i].nanos, found));
            EXPECT_EQ(found, i);
            if (i > 0 && expected[i - 1].nanos < expected[i].nanos) {
                ASSERT_TRUE(source->indexAtTime(index, expected[i].nanos - 1, found));
                EXPECT_EQ(found, i - 1) << "a nanosecond before sample " << i;
            }
        }
        const int64_t last = c->offsetWidth == 0 ? zel::test::qloTickNanos(*c, expected.size()) : expected.back().nanos;
        EXPECT_EQ(channel->duration(), last);
        end = std::max(end, last);
    }
    EXPECT_EQ(source->channelByName(L"Third")->info()->rate(), (zel::LogRate{zel::LogRate::Periodic, 1, 3000}));
    zel::LogFileInfoRecord record;
    source->fileInfoLocked(record);
    EXPECT_EQ(record.endTime, end);
}

} // namespace
